/*
 * Checks the splitting and reading of index files by calling parsefile, read_index_file and
 * sort_in_core directly. The ParseFile tests work on strings in memory through split, which clears
 * the shared initials and gathers the results in one value. The ReadFile tests write a real file
 * into a temporary directory and pass a size that may differ from its true length, which imitates
 * a file that changed after it was measured.
 */
#include "entrysort.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "xalloc.h"

namespace {

struct Split {
  bool ok;
  std::vector<std::string> lines;  // each record up to its first newline
  int need_initials;
  int first_initial;
};

// Takes a copy because parsefile wants writable text. The line pointers lead into that copy, so
// they become strings before it goes away.
Split split(std::string text) {
  need_initials = 0;
  first_initial = 0;
  std::vector<char *> lines;
  Split s;
  s.ok = parsefile(text.data(), text.size(), lines);
  // strchrnul stops at a newline or a NUL, so a last line without a newline works, and a record
  // that holds a NUL shows only the part before it.
  for (char *l : lines)
    s.lines.push_back(std::string(l, strchrnul(l, '\n')));
  s.need_initials = need_initials;
  s.first_initial = first_initial;
  return s;
}

TEST(ParseFile, SplitsLinesAndTestsTheFormat) {
  using V = std::vector<std::string>;
  // text is a std::string so that one case can hold a NUL; its explicit length of 28 is 15 bytes
  // for the first line and 13 for the second.
  struct Case {
    std::string text;
    bool ok;
    V lines;
  } cases[] = {
      {"", true, {}},
      {"\\entry{b}{1}{b}\n@entry{a}{2}{a}\n", true, {"\\entry{b}{1}{b}", "@entry{a}{2}{a}"}},
      {"\\entry{b}{1}{b}", true, {"\\entry{b}{1}{b}"}},
      // A line without a brace takes the lines up to the next brace along.
      {"\\foo\n\\bar\n\\entry{a}{1}{a}\n\\entry{b}{2}{b}\n", true, {"\\foo", "\\entry{b}{2}{b}"}},
      {"\\entry{a}{1}{a}\n\\foo\n", false, {}},
      {"\\entry{a}{1}{a}\nxentry{b}{2}{b}\n", false, {}},
      {"\\entry{a}{1}{a}\n\n", false, {}},
      {"\\entry{a}{1}{a}\n \\entry{b}{2}{b}\n", false, {}},
      // NUL bytes are text like any other.
      {std::string("\\entry{a\0b}{1}\n\\entry{c}{2}\n", 28), true, {"\\entry{a", "\\entry{c}{2}"}},
  };
  for (const Case &c : cases) {
    Split s = split(c.text);
    EXPECT_EQ(c.ok, s.ok) << c.text;
    // A refused text leaves the starts found before the failure in the vector, so lines are
    // compared only for accepted texts.
    if (c.ok) {
      EXPECT_EQ(c.lines, s.lines) << c.text;
    }
  }
}

// Case is folded, so apple and Avocado share 'A'. The first initial stays that of the first line
// even when a later one differs, and a key that opens with a brace counts as '{'.
TEST(ParseFile, NeedsInitialsWhenTheFirstLettersDiffer) {
  struct Case {
    const char *text;
    int need, first;
  } cases[] = {
      {"\\entry{apple}{1}\n\\entry{Avocado}{2}\n", 0, 'A'},
      {"\\entry{apple}{1}\n\\entry{banana}{2}\n", 1, 'A'},
      {"\\entry{_x}{1}\n\\entry{_y}{2}\n", 0, '_'},
      {"\\entry{{\\tt a}}{1}\n\\entry{{b}}{2}\n", 0, '{'},
      {"\\entry{a}{1}\n\\entry{{\\tt b}}{2}\n", 1, 'A'},
  };
  for (const Case &c : cases) {
    Split s = split(c.text);
    EXPECT_EQ(c.need, s.need_initials) << c.text;
    EXPECT_EQ(c.first, s.first_initial) << c.text;
  }
}

class ReadFile : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/entrysort-test-XXXXXX";
    // mkdtemp writes the final name into tmpl, which is why that is an array.
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = tmpl;
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so a test that leaves another file behind must add
    // its name here.
    for (const char *name : {"a.cp"})
      unlink((dir + "/" + name).c_str());
    rmdir(dir.c_str());
  }
  std::string write(const std::string &name, const std::string &data) {
    std::string path = dir + "/" + name;
    // The temporary stream closes at the end of this statement, so the data is in the file before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }
  std::string dir;
};

TEST_F(ReadFile, ReadsTheWholeFile) {
  std::string path = write("a.cp", "\\entry{a}{1}{a}\n");
  char *text;
  size_t len;
  ASSERT_EQ(READ_OK, read_index_file(path.c_str(), 16, &text, &len));
  EXPECT_EQ(16u, len);
  EXPECT_EQ('\0', text[len]);
  EXPECT_EQ("\\entry{a}{1}{a}\n", std::string(text, len));
  free(text);
}

TEST_F(ReadFile, AFileThatShrankIsReadAsItIs) {
  std::string path = write("a.cp", "\\entry{a}{1}{a}\n");
  char *text;
  size_t len;
  // Reading stops at the end of the file after 16 of the 1000 bytes asked for.
  ASSERT_EQ(READ_OK, read_index_file(path.c_str(), 1000, &text, &len));
  EXPECT_EQ(16u, len);
  EXPECT_EQ('\0', text[len]);
  free(text);
}

TEST_F(ReadFile, AFileThatGrewIsAFailure) {
  // The size taken before the read is smaller than the file now is.
  std::string path = write("a.cp", "\\entry{a}{1}{a}\n\\entry{b}{2}{b}\n");
  char *text;
  size_t len;
  EXPECT_EQ(READ_GREW, read_index_file(path.c_str(), 16, &text, &len));
  EXPECT_EQ(nullptr, text);
  // With size 0 no byte is read into the buffer, and the probe alone finds that the file has more.
  EXPECT_EQ(READ_GREW, read_index_file(path.c_str(), 0, &text, &len));
}

TEST_F(ReadFile, ReadErrorsAndMissingFiles) {
  char *text;
  size_t len;
  EXPECT_EQ(READ_REOPEN_FAILED, read_index_file((dir + "/none").c_str(), 10, &text, &len));
  errno = 0;
  // A directory opens but cannot be read; the errno check below shows that the cleanup keeps the
  // read's error.
  EXPECT_EQ(READ_FAILED, read_index_file(dir.c_str(), 10, &text, &len));
  EXPECT_EQ(EISDIR, errno);
}

TEST_F(ReadFile, SortInCoreEndsTheRunWhenTheFileCannotBeReadWhole) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  xalloc_init("entrysort");
  std::string path = write("a.cp", "\\entry{a}{1}{a}\n\\entry{b}{2}{b}\n");
  std::string out = dir + "/a.cps";
  // EXPECT_EXIT runs the call in a child process, so its exit does not end the test program.
  EXPECT_EXIT(sort_in_core(path.c_str(), 16, out.c_str()), testing::ExitedWithCode(1),
              "^entrysort: .*/a.cp: file grew while it was being read\n$");
  EXPECT_EXIT(sort_in_core((dir + "/gone").c_str(), 16, out.c_str()), testing::ExitedWithCode(1),
              "^entrysort: failure reopening .*/gone\n$");
  // Reading fails before the output is opened, so no output file may exist.
  EXPECT_NE(0, access(out.c_str(), F_OK));
}

}  // namespace
