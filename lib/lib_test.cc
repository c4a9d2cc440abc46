/*
 * Tests the library helpers for multibyte text, shell quoting, file replacement, allocation and
 * formatting. The multibyte tests hold a Utf8Locale while they run, because decoding follows the
 * process-wide locale. The file tests work in a temporary directory made for each test, and the
 * quoting test passes its words through a real shell.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "mbiter.h"
#include "mbstr.h"
#include "replace-file.h"
#include "shell-quote.h"
#include "strformat.h"
#include "xalloc.h"

namespace {

// Must be declared before the first multibyte call of a test; its destructor puts back "C", the
// locale a program starts in, even when an assertion leaves the test early.
struct Utf8Locale {
  Utf8Locale() { setlocale(LC_ALL, "C.UTF-8"); }
  ~Utf8Locale() { setlocale(LC_ALL, "C"); }
};

// The comparisons promise only a sign, so results are reduced to -1, 0 or 1 before they are
// checked.
int sign(int v) {
  return (v > 0) - (v < 0);
}

TEST(MbStr, CaseInsensitiveComparison) {
  Utf8Locale utf8;
  struct Case {
    const char *a, *b;
    int want;
  } cases[] = {
      {"Top", "top", 0},
      {"TOP", "tOp", 0},
      {"abc", "abd", -1},
      {"abc", "ab", 1},
      {"", "", 0},
      {"\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89", 0},
      {"a\xff", "A\xff", 0},
      {"a\xff", "a", 1},
      // A shared beginning, then a difference in case only, in a
      // character outside ASCII, or in length.
      {"* (file)Section 1.10", "* (file)section 1.10", 0},
      {"* (file)Section 1.10", "* (file)Section 1.9", -1},
      {"* (file)Section \xc3\xa9", "* (file)Section \xc3\x89", 0},
      {"* (file)Section \xc3\xa9", "* (file)Section \xc3\xa8", 1},
      {"* (file)Section", "* (file)Section 2", -1},
      {"* (file)\xff", "* (file)a", 1},
  };
  // Order is by character, not by number: "1.10" sorts before "1.9" because '1' is less than '9'.
  // An invalid byte folds to a value above the wide characters, so "\xff" sorts after "a".
  for (const Case &c : cases)
    EXPECT_EQ(c.want, sign(mbscasecmp(c.a, c.b))) << c.a << " " << c.b;
  EXPECT_EQ(0, mbsncasecmp("Manpages-x", "MANPAGES-y", 8));
  EXPECT_NE(0, mbsncasecmp("Manpages-x", "MANPAGES-y", 10));
  // The bound counts characters, also over a shared beginning.
  EXPECT_EQ(0, mbsncasecmp("same\xc3\xa9x", "same\xc3\x89y", 5));
  // The é is the fifth character, so a bound of 6 takes in the x and y. Counted in bytes, 6 would
  // stop right after the é and find no difference.
  EXPECT_NE(0, mbsncasecmp("same\xc3\xa9x", "same\xc3\x89y", 6));
  EXPECT_EQ(0, mbsncasecmp("samex", "samey", 4));
}

TEST(MbStr, ChrAndLenCountCharacters) {
  Utf8Locale utf8;
  // "é" is two bytes; the 0xa9 inside it is not a character of its own.
  const char *s = "x\xc3\xa9(y";
  EXPECT_EQ(s + 3, mbschr(s, '('));
  EXPECT_EQ(nullptr, mbschr(s, '\xa9'));
  EXPECT_EQ(4u, mbslen(s));
  // The literal is split because the hex escape would otherwise take the b as one more digit.
  EXPECT_EQ(3u, mbslen("a\xff"
                       "b"));
}

TEST(MbIter, InvalidAndIncompleteCharacters) {
  Utf8Locale utf8;
  // A valid two-byte character, an invalid byte, ASCII, and an incomplete
  // three-byte sequence at the end.
  const char text[] =
      "\xc3\xa9\xff"
      "a\xe2\x82";
  mbi_iterator it;
  // The closing NUL is left out of the length. With it, the last two bytes would be followed by a
  // wrong byte instead of the end of the text, and would no longer count as one incomplete
  // character.
  mbi_init(it, text, sizeof text - 1);
  std::vector<std::pair<size_t, bool>> seen;
  for (; mbi_avail(it); mbi_advance(it))
    seen.push_back({mbi_cur(it).bytes, mbi_cur(it).valid});
  std::vector<std::pair<size_t, bool>> want = {{2, true}, {1, false}, {1, true}, {2, false}};
  EXPECT_EQ(want, seen);
}

TEST(ShellQuote, ShellReadsOneUnchangedWord) {
  const char *words[] = {"plain", "with space", "it's", "$(echo pwned)`x`;|&", "", "a'b'c"};
  for (const char *w : words) {
    std::string cmd = "printf %s " + shell_quote(w);
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(nullptr, p);
    std::string out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
      out.append(buf, n);
    // Status 0 shows that the shell could parse the quoted word, and the next check that it
    // expanded nothing in it.
    EXPECT_EQ(0, pclose(p));
    EXPECT_EQ(w, out);
  }
}

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp puts the name it chose in place of the X's.
    char templ[] = "/tmp/replace-file-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(templ));
    dir = templ;
  }
  void TearDown() override { system(("rm -rf '" + dir + "'").c_str()); }
  std::string read(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void write(const std::string &path, const std::string &text) { std::ofstream(path) << text; }
  std::string dir;
};

TEST_F(ReplaceFileTest, KeepsModeAndFollowsSymlink) {
  std::string real = dir + "/real", link = dir + "/link";
  write(real, "old");
  chmod(real.c_str(), 0640);
  ASSERT_EQ(0, symlink("real", link.c_str()));
  replace_file rf;
  ASSERT_TRUE(replace_file_open(rf, link.c_str()));
  // The link holds the relative name "real", which is resolved against the link's own directory,
  // giving dir + "/real".
  EXPECT_EQ(real, rf.target);
  ASSERT_TRUE(replace_file_write(rf, "new", 3));
  ASSERT_TRUE(replace_file_commit(rf));
  struct stat st;
  // lstat looks at the link itself, which must survive the rename; stat below follows it to the
  // new file. That file began as a mkstemp file of mode 0600, so 0640 must have been copied from
  // the old one.
  ASSERT_EQ(0, lstat(link.c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(0, stat(real.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ("new", read(real));
}

TEST_F(ReplaceFileTest, AbortLeavesOldFileAndNoTemporary) {
  std::string file = dir + "/f";
  write(file, "old");
  replace_file rf;
  ASSERT_TRUE(replace_file_open(rf, file.c_str()));
  ASSERT_TRUE(replace_file_write(rf, "partial", 7));
  replace_file_abort(rf);
  EXPECT_EQ("old", read(file));
  // The temporary file's name begins with a dot, so only ls -A would list it. A count of 1 means
  // that f is alone.
  EXPECT_EQ(0, system(("test $(ls -A '" + dir + "' | wc -l) -eq 1").c_str()));
}

TEST_F(ReplaceFileTest, WriteErrorIsReported) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  replace_file rf;
  ASSERT_TRUE(replace_file_open(rf, (dir + "/f").c_str()));
  // The descriptor is swapped for one on which every write fails with ENOSPC. rf.temp still names
  // the real temporary file, so the abort closes the new descriptor and removes that file.
  close(rf.fd);
  rf.fd = open("/dev/full", O_WRONLY);
  std::string big(1 << 16, 'x');
  EXPECT_FALSE(replace_file_write(rf, big.data(), big.size()));
  // errno is checked before any other call can change it.
  EXPECT_EQ(ENOSPC, errno);
  replace_file_abort(rf);
}

TEST(XAlloc, GrowthHelpers) {
  size_t n = 0;
  void *p = x2realloc(nullptr, &n);
  EXPECT_GT(n, 0u);
  size_t before = n;
  // The block may move as it grows, so the returned pointer replaces p.
  p = x2realloc(p, &n);
  EXPECT_GT(n, before);
  free(p);
  char *s = xstrndup("abcdef", 3);
  EXPECT_STREQ("abc", s);
  free(s);
}

// The capacity grows by the step when entries + 2 reach it, never earlier or
// later, and the array always ends in its terminator.
TEST(XAlloc, TerminatedArrayGrowsWhenEntriesPlusTwoReachCapacity) {
  const char *names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  const char **array = nullptr;
  int count = 0, slots = 0;
  // The capacity after each append, with a step of 4: 0 + 2 >= 0 grows to
  // 4, 2 + 2 >= 4 to 8, 6 + 2 >= 8 to 12, 10 + 2 >= 12 to 16 (not reached).
  const int want_slots[] = {4, 4, 8, 8, 8, 8, 12, 12, 12, 12};
  for (int i = 0; i < 10; i++) {
    append_terminated(&array, &count, &slots, 4, names[i]);
    EXPECT_EQ(i + 1, count);
    EXPECT_EQ(want_slots[i], slots) << "after entry " << i;
    EXPECT_STREQ(names[i], array[i]);
    EXPECT_EQ(nullptr, array[count]);
  }
  free(array);

  // A byte array ends in a NUL; count and capacity may be of other types.
  char *bytes = nullptr;
  size_t used = 0;
  int32_t size = 0;
  for (char c : std::string("hello"))
    append_terminated(&bytes, &used, &size, 3, c);
  EXPECT_STREQ("hello", bytes);
  // With a step of 3 the capacity goes 0 to 3, to 6 at one entry (1 + 2 >= 3) and to 9 at four (4
  // + 2 >= 6).
  EXPECT_EQ(9, size);
  free(bytes);

  // Arrays of one capacity that the caller resizes itself.
  int32_t shared = 10;
  // 7 + 2 is below 10, so nothing changes; 8 + 2 reaches it and adds the step of 20.
  EXPECT_FALSE(grow_terminated_slots(size_t{7}, &shared, 20));
  EXPECT_EQ(10, shared);
  EXPECT_TRUE(grow_terminated_slots(size_t{8}, &shared, 20));
  EXPECT_EQ(30, shared);
}

TEST(XAlloc, ExhaustionEndsProgramWithMessage) {
  xalloc_init("tester");
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. Half
  // the range of size_t is more than can be allocated.
  EXPECT_EXIT(xmalloc(static_cast<size_t>(-1) / 2), ::testing::ExitedWithCode(1),
              "tester: memory exhausted");
}

}  // namespace

TEST(StrFormat, FormatsTextsOfAnyLength) {
  EXPECT_EQ("", string_printf("%s", ""));
  EXPECT_EQ("-7 of x", string_printf("%d of %s", -7, "x"));
  const std::string long_text(5000, 'q');
  // The result has 5002 characters; one cut to a shorter fixed buffer would lose the closing
  // bracket.
  EXPECT_EQ("<" + long_text + ">", string_printf("<%s>", long_text.c_str()));
}
