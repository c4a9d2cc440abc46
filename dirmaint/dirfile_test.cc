/*
 * Checks how dir files are split into lines, read from disk and written back, and how a
 * compression program is chosen from a file's first bytes. The output tests build an Output from a
 * text, queue entries or sections on its line records, then write it and compare the resulting
 * bytes. Some tests switch global flags and put them back, because later tests share them.
 */
#include "dirfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compress.h"
#include "parse.h"

namespace {

// A private directory for the files of one test.
struct TempDir {
  std::string path;
  TempDir() {
    char templ[] = "/tmp/dirmaint-test-XXXXXX";
    path = mkdtemp(templ);
  }
  // The path comes from a fixed template, so it holds no quote that would end the quoted shell
  // word early.
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string file(const char *name) const { return path + "/" + name; }
};

void write_file(const std::string &name, const std::string &data) {
  // The unnamed stream is closed at the end of the statement, so the data is flushed before a test
  // reads the file or runs a program on it.
  std::ofstream(name, std::ios::binary) << data;
}

std::string read_file(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

INPUT_ENTRY *entry(const char *text, INPUT_SECTION *section = nullptr) {
  INPUT_ENTRY *e = new_input_entry();
  set_entry_text(e, text, static_cast<int64_t>(strlen(text)));
  e->entry_sections = section;
  return e;
}

TEST(FindLines, LineRule) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb", {"a", "b"}},
      {"\n\nb\n", {"", "", "b"}},
      {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
  };
  for (const Case &c : cases) {
    long count = -1;
    FILE_LINE *lines = findlines(c.text.data(), static_cast<long>(c.text.size()), &count);
    std::vector<std::string> got;
    for (long i = 0; i < count; i++)
      got.emplace_back(lines[i].start, lines[i].size);
    EXPECT_EQ(c.lines, got);
    EXPECT_EQ(nullptr, lines[count].start);  // the end record
    free(lines);
  }
  // Growth past the first capacity keeps every line.
  std::string many;
  for (int i = 0; i < 5000; i++)
    many += std::to_string(i) + "\n";
  long count;
  FILE_LINE *lines = findlines(many.data(), static_cast<long>(many.size()), &count);
  ASSERT_EQ(5000, count);
  EXPECT_EQ("4999", std::string(lines[4999].start, lines[4999].size));
  free(lines);
}

TEST(Compression, ProgramFromFirstBytes) {
  struct Case {
    std::string head;
    const char *want;
  } cases[] = {
      {"\x1f\x8b", "gzip"},
      {std::string("\xfd"
                   "7zXZ\0",
                   6),
       "xz"},
      {"BZh91AY", "bzip2"},
      {"BZ0", "bzip"},
      {"LZIP\x01", "lzip"},
      {std::string("\x5d\0\0\x80\0\xff\xff\xff\xff\xff\xff\xff\xff", 13), "lzma"},
      {std::string("plain tex\0\0\0\0", 13), "lzma"},  // zeros at 9-12 are taken for lzma
      {std::string("\xff"
                   "LZMA\0",
                   6),
       "lzma"},
      {"LZIP\x02", nullptr},
      {"BZ1", nullptr},
      {"This is the file", nullptr},
  };
  for (const Case &c : cases) {
    std::string head = c.head;
    // Padding with 'x' matters: resize fills with zeros by default, and zeros at bytes 9 to 12 are
    // taken for lzma, so "BZ1" would no longer give null.
    head.resize(COMPRESSION_MAGIC_SIZE, 'x');
    const char *got = compression_program_for(reinterpret_cast<const unsigned char *>(head.data()));
    EXPECT_STREQ(c.want, got) << c.head;
  }
}

TEST(ReadFile, SuffixesTemplateAndErrors) {
  TempDir dir;
  std::string opened;
  const char *program = nullptr;
  long size = 0;

  // A missing dir file is made from the template, then read.
  std::string name = dir.file("dir");
  char *text = readfile(name.c_str(), &size, ensure_dirfile_exists, &opened, &program);
  ASSERT_TRUE(text);
  EXPECT_EQ(dirfile_template(), std::string(text, size));
  EXPECT_EQ(nullptr, program);
  EXPECT_EQ(name, opened);
  free(text);

  // Test mode creates nothing.
  chicken_flag = 1;
  std::string other = dir.file("other");
  EXPECT_EQ(nullptr, readfile(other.c_str(), &size, ensure_dirfile_exists, &opened, &program));
  // The flag is global and would otherwise stay set for the rest of this test and the tests after
  // it.
  chicken_flag = 0;
  EXPECT_NE(0, access(other.c_str(), F_OK));

  // A compressed file is found under its suffix and read through its program.
  std::string plain = "Some text that is long enough.\nSecond line\n";
  write_file(dir.file("doc.info"), plain);
  // gzip replaces doc.info with doc.info.gz, so the plain name no longer exists and readfile has
  // to try suffixes.
  ASSERT_EQ(0, std::system(("gzip '" + dir.file("doc.info") + "'").c_str()));
  std::string doc = dir.file("doc.info");
  text = readfile(doc.c_str(), &size, nullptr, &opened, &program);
  ASSERT_TRUE(text);
  EXPECT_EQ(plain, std::string(text, size));
  EXPECT_STREQ("gzip", program);
  EXPECT_EQ(doc + ".gz", opened);
  free(text);

  // Short files, directories and garbage that looks compressed are errors.
  write_file(dir.file("short"), "tiny\n");
  std::string short_name = dir.file("short");
  EXPECT_EQ(nullptr, readfile(short_name.c_str(), &size, nullptr, &opened, &program));
  std::string subdir = dir.file("subdir");
  mkdir(subdir.c_str(), 0755);
  EXPECT_EQ(nullptr, readfile(subdir.c_str(), &size, nullptr, &opened, &program));
  // The first two bytes select gzip, which then rejects the rest, so the failure comes from
  // running the program and not from choosing it.
  write_file(dir.file("fake"), std::string("\x1f\x8b not really gzip at all\n"));
  std::string fake = dir.file("fake");
  EXPECT_EQ(nullptr, readfile(fake.c_str(), &size, nullptr, &opened, &program));
  std::string missing = dir.file("missing");
  EXPECT_EQ(nullptr, readfile(missing.c_str(), &size, nullptr, &opened, &program));
}

// Writes a dir text back with what is queued before its lines.
struct Output {
  TempDir dir;
  std::string text;
  FILE_LINE *lines;
  long count;
  // The line records point into text, so that member must stay in place and unchanged while they
  // are used; an Output is not to be copied or moved.
  explicit Output(std::string t) : text(std::move(t)) {
    lines = findlines(text.data(), static_cast<long>(text.size()), &count);
  }
  std::string write(INPUT_ENTRY *entries, int n) {
    std::string name = dir.file("dir");
    EXPECT_TRUE(output_dirfile(name.c_str(), count, lines, n, entries, nullptr));
    return read_file(name);
  }
  // The first call for a line allocates n zeroed slots and later calls ignore n, so n must cover
  // all entries queued on that line. The new entry takes the first null slot.
  void queue_entry(long line, INPUT_ENTRY *e, int n) {
    if (!lines[line].add_entries_before)
      lines[line].add_entries_before =
          static_cast<INPUT_ENTRY **>(calloc(static_cast<size_t>(n), sizeof(INPUT_ENTRY *)));
    int k = 0;
    while (lines[line].add_entries_before[k])
      k++;
    lines[line].add_entries_before[k] = e;
  }
  void queue_section(long line, INPUT_SECTION *s) {
    FILE_LINE &l = lines[line];
    l.add_sections_before = static_cast<INPUT_SECTION **>(
        realloc(l.add_sections_before, sizeof(INPUT_SECTION *) * (l.num_sections_to_add + 1)));
    l.add_sections_before[l.num_sections_to_add++] = s;
  }
};

TEST(OutputDirfile, QueuedEntriesAndSections) {
  Output out("a\n* one: (one).\nb");  // no final newline: one is added
  INPUT_SECTION *zeta = new_input_section(strdup("Zeta"), 1);
  INPUT_SECTION *alpha = new_input_section(strdup("Alpha"), 1);
  alpha->next = zeta;
  INPUT_ENTRY *x = entry("* x: (x).", alpha);  // no newline: one is added
  INPUT_ENTRY *w = entry("* W: (w).\n", alpha);
  INPUT_ENTRY *z = entry("* z: (z).\n", zeta);
  // The tail is where an entry's section list stops, itself excluded: z runs from Zeta to the end
  // of the list, while x and w start at Alpha and stop before Zeta.
  z->entry_sections_tail = nullptr;
  x->entry_sections_tail = zeta;  // in Alpha only
  w->entry_sections_tail = zeta;
  x->next = w;
  w->next = z;
  out.queue_entry(1, x, 3);
  out.queue_section(3, zeta);  // the end record
  // Alpha is queued after Zeta yet comes out first, and W is written before x although x leads the
  // list.
  out.queue_section(3, alpha);
  EXPECT_EQ(
      "a\n* x: (x).\n* one: (one).\nb\n"
      "\nAlpha\n* W: (w).\n* x: (x).\n"
      "\nZeta\n* z: (z).\n",
      out.write(x, 3));
  EXPECT_EQ(0, alpha->missing);
}

TEST(OutputDirfile, AddOnceWritesOnlyTheFirstInsertion) {
  Output out("s1\n* a: (a).\ns2\n* b: (b).\n");
  INPUT_SECTION *sec = new_input_section(strdup("New"), 1);
  INPUT_ENTRY *e = entry("* e: (e).\n", sec);
  out.queue_entry(2, e, 1);
  out.queue_entry(4, e, 1);
  out.queue_section(4, sec);
  out.lines[1].delete_p = 1;
  add_entries_into_all_matching_sections = 0;
  EXPECT_EQ("s1\n* e: (e).\ns2\n* b: (b).\n", out.write(e, 1));
  add_entries_into_all_matching_sections = 1;
}

TEST(OutputDirfile, FailingCompressorLeavesTheOldFile) {
  TempDir dir;
  std::string name = dir.file("dir.gz");
  write_file(name, "old contents\n");
  std::string text = "new\n";
  long count;
  FILE_LINE *lines = findlines(text.data(), 4, &count);
  // "false" starts and exits with a failure, while the second name cannot be started at all; both
  // must leave the target untouched.
  EXPECT_FALSE(output_dirfile(name.c_str(), count, lines, 0, nullptr, "false"));
  EXPECT_FALSE(output_dirfile(name.c_str(), count, lines, 0, nullptr, "no-such-compressor"));
  EXPECT_EQ("old contents\n", read_file(name));
  // No temporary file is left behind.
  EXPECT_EQ(0, std::system(("test $(ls -A '" + dir.path + "' | wc -l) -eq 1").c_str()));
  free(lines);
}

}  // namespace
