/*
 * Checks Info file lookup, search-path editing, name classification and file reading against real
 * files in temporary directories, with both real and scripted decompressors. Much of what it
 * drives is process-wide: the search path, the cache of located names, filesys_error_number, the
 * notice hooks, and the environment's PATH. Lookup tests therefore set the search path before they
 * search and use names no other test here uses, since a cached name is answered without looking at
 * the disk. Tests that replace PATH, the working directory, a signal action or a hook keep the old
 * value and put it back. Results are copied into std::string and compared with paths built from
 * the temporary directory.
 */
#include "document/filesys.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testing/testfiles.h"

namespace {

// Building a std::string from a null pointer is undefined, so null becomes a visible marker that
// can be compared and printed when a check fails.
std::string str(const char *s) {
  return s ? std::string(s) : std::string("<null>");
}

// Copies the result at once, because info_find_fullpath's return value lasts only until its next
// call.
std::string find(const std::string &name) {
  return str(info_find_fullpath(name.c_str()));
}

// The path is emptied first because info_add_path adds to what is there; without that, directories
// from an earlier test would still be searched.
void set_path(const std::string &path) {
  zap_infopath();
  info_add_path(path.c_str(), PATH_IN_FRONT);
}

// The shell's "command -v" exits with 0 when it can resolve the name, so the answer follows the
// PATH in force at the call.
bool have_program(const char *name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

// A failed ASSERT_ leaves only this function, not the test that called it, so the caller goes on
// after a failed command.
void run(const std::string &cmd) {
  ASSERT_EQ(0, system(cmd.c_str())) << cmd;
}

// For foo1 the second directory holds the preferred foo1.info and the first just the bare name,
// yet the first directory wins: all suffixes are tried in one directory before the next is looked
// at. For foo2 even a compressed file in the first directory beats a plain one in the second.
TEST(Locate, FirstDirectoryWinsOverABetterSuffix) {
  TempDir t;
  mkdir(t.path("a").c_str(), 0755);
  mkdir(t.path("b").c_str(), 0755);
  t.write("b/foo1.info", "x");
  t.write("a/foo1", "x");
  t.write("b/foo2.info", "x");
  t.write("a/foo2.info.gz", "x");
  set_path(t.path("a") + ":" + t.path("b"));
  EXPECT_EQ(t.path("a/foo1"), find("foo1"));
  EXPECT_EQ(t.path("a/foo2.info.gz"), find("foo2"));
}

// The rows pin a nested order: for each name suffix the plain file, then its compressed variants,
// and only then the next name suffix. So s3.info.bz2 beats s3-info, s4-info.lz beats s4.inf, and
// the bare s5 loses to s5.inf. Matching is case-sensitive, which is why s7.info.GZ is not found.
TEST(Locate, SuffixAndCompressionOrder) {
  TempDir t;
  set_path(t.dir());
  struct Case {
    std::vector<const char *> files;
    const char *name;
    const char *found;  // null: the name comes back as it is
  } cases[] = {
      {{"s1.info", "s1.info.gz", "s1"}, "s1", "s1.info"},
      {{"s2.info.gz", "s2.info.xz"}, "s2", "s2.info.gz"},
      {{"s3.info.bz2", "s3-info"}, "s3", "s3.info.bz2"},
      {{"s4-info.lz", "s4.inf"}, "s4", "s4-info.lz"},
      {{"s5.inf", "s5"}, "s5", "s5.inf"},
      {{"s6.Z", "s6.z"}, "s6", "s6.z"},
      {{"s7.info.GZ"}, "s7", nullptr},
      {{"s8.lzma", "s8.Y"}, "s8", "s8.lzma"},
  };
  for (const Case &c : cases) {
    for (const char *f : c.files)
      t.write(f, "x");
    std::string want = c.found ? t.path(c.found) : c.name;
    EXPECT_EQ(want, find(c.name)) << c.name;
  }
  EXPECT_EQ("", find(""));
  // Called directly rather than through find, where str would hide the null this line expects.
  EXPECT_EQ(nullptr, info_find_fullpath(nullptr));
}

TEST(Locate, DirectoryCandidatesAreSearchedInside) {
  TempDir t;
  mkdir(t.path("manual.info").c_str(), 0755);
  t.write("manual.info/manual-info", "x");
  mkdir(t.path("loop.info").c_str(), 0755);
  // A link to "." resolves to the directory that holds it, so loop.info/loop.info is loop.info
  // again and every step inward meets the same candidate.
  ASSERT_EQ(0, symlink(".", t.path("loop.info/loop.info").c_str()));
  ASSERT_EQ(0, symlink(".", t.path("loop.info/loop").c_str()));
  set_path(t.dir());
  EXPECT_EQ(t.path("manual.info/manual-info"), find("manual"));
  // A directory that contains itself is searched once, not for ever.
  EXPECT_EQ("loop", find("loop"));
}

TEST(Locate, AbsoluteDotSlashAndTheCache) {
  TempDir t;
  // With a search path that leads nowhere, the finds below can only come from the directory given
  // in the name itself.
  set_path("/nonexistent-dir");
  t.write("abs.info", "x");
  EXPECT_EQ(t.path("abs.info"), find(t.path("abs")));
  // A second lookup of the same name does not look at the disk again.
  unlink(t.path("abs.info").c_str());
  EXPECT_EQ(t.path("abs.info"), find(t.path("abs")));

  char *old = getcwd(nullptr, 0);
  ASSERT_EQ(0, chdir(t.dir().c_str()));
  // Asked for again after the chdir, because getcwd gives the resolved path, which differs from
  // t.dir() when the temporary directory is reached through a symbolic link.
  char *cwd = getcwd(nullptr, 0);
  t.write("here.info", "x");
  EXPECT_EQ(std::string(cwd) + "/./here.info", find("./here"));
  // A "./" name that matches nothing still comes back with the working directory in front, whereas
  // the absolute name below comes back unchanged.
  EXPECT_EQ(std::string(cwd) + "/./nothing", find("./nothing"));
  EXPECT_EQ("/top-level-file", find("/top-level-file"));
  ASSERT_EQ(0, chdir(old));
  free(cwd);
  free(old);
}

TEST(SearchPath, ColonUnits) {
  const char *list = "a::b:";
  uint32_t idx = 0;
  std::vector<std::string> got;
  // An empty element must come back as an allocated empty string, since null ends the loop. In
  // "a::b:" the index goes 0, 2, 3, 5: the empty element between the colons counts, but nothing
  // follows the last colon, so there is no fourth element.
  while (char *e = extract_colon_unit(list, &idx)) {
    got.push_back(e);
    free(e);
  }
  EXPECT_EQ((std::vector<std::string>{"a", "", "b"}), got);
  idx = 0;
  EXPECT_EQ(nullptr, extract_colon_unit(nullptr, &idx));
}

TEST(SearchPath, AddAndExpandPath) {
  TempDir t;
  for (const char *d : {"p1", "p1/bin", "p1/sbin", "p1/share", "p1/share/info", "p2", "p2/bin",
                        "p2/info", "p3", "p3/bin"})
    mkdir(t.path(d).c_str(), 0755);
  const char *saved = getenv("PATH");
  std::string old = saved ? saved : "";
  // Two entries are expected from these seven: p1/bin yields p1/share/info, and p2/bin, having no
  // share directory beside it, yields p2/info. p1/sbin leads to p1/share/info again and must not
  // list it twice; p3 has no info directory, and /bin, the relative "bin" and "p2/." add nothing.
  std::string path = t.path("p1/bin") + ":/bin:bin:" + t.path("p2/bin") + ":" + t.path("p1/sbin") +
                     ":" + t.path("p3/bin") + ":" + t.path("p2/.");
  setenv("PATH", path.c_str(), 1);
  char *derived = build_infopath_from_path();
  EXPECT_EQ(t.path("p1/share/info") + ":" + t.path("p2/info"), derived);
  free(derived);

  zap_infopath();
  info_add_path("x", PATH_IN_FRONT);
  info_add_path("y", PATH_AT_END);
  info_add_path("z", PATH_IN_FRONT);
  // A position that is neither PATH_IN_FRONT nor PATH_AT_END adds nothing, so "w" is absent from
  // the expected path.
  info_add_path("w", 7);
  EXPECT_EQ("z:x:y", str(infopath));
  info_add_path("a:PATH:b", PATH_AT_END);
  EXPECT_EQ("z:x:y:a:" + t.path("p1/share/info") + ":" + t.path("p2/info") + ":b", str(infopath));

  // No Info directory is derived from /bin alone, so the PATH element expands to an empty string
  // between its two colons.
  setenv("PATH", "/bin", 1);
  zap_infopath();
  info_add_path("a:PATH:b", PATH_IN_FRONT);
  EXPECT_EQ("a::b", str(infopath));  // the empty element stands for "/"
  zap_infopath();
  maybe_initialize_infopath();
  EXPECT_EQ(std::string(default_infopath), str(infopath));
  // This is reached even when a check above fails, because EXPECT_ lets the test go on; an ASSERT_
  // in its place could leave PATH as "/bin" for later tests.
  setenv("PATH", old.c_str(), 1);
}

// The suffix must match in case (".z" and ".Z" name different commands, ".GZ" none), must follow a
// non-empty name, and must end the last path component, so "a.gz/f" has none.
TEST(Names, DecompressorsAndDirNames) {
  struct Case {
    const char *name;
    const char *command;
  } cases[] = {
      {"f.gz", "gzip -d"}, {"f.lz", "lzip -d"},  {"f.xz", "unxz"},      {"f.bz2", "bunzip2"},
      {"f.z", "gunzip"},   {"f.lzma", "unlzma"}, {"f.Z", "uncompress"}, {"f.Y", "unyabba"},
      {"f.GZ", nullptr},   {".gz", nullptr},     {"f", nullptr},        {"a.gz/f", nullptr},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(str(c.command), str(filesys_decompressor_for_file(c.name))) << c.name;
    EXPECT_EQ(c.command ? 1 : 0, compressed_filename_p(c.name)) << c.name;
  }
  for (const char *yes : {"dir", "DIR", "dir.info", "dir-info", "dir/index", "dir.inf", "dir.gz",
                          "DIR.INFO.GZ", "dir.inf.Z"})
    EXPECT_EQ(1, is_dir_name(yes)) << yes;
  // The whole string is matched, without first cutting it to its last component, so
  // "/usr/info/dir" is refused; so is a second compression suffix.
  for (const char *no : {"/usr/info/dir", "dirt", "dir.txt", "adir", "dir.info.gz.gz"})
    EXPECT_EQ(0, is_dir_name(no)) << no;
  EXPECT_EQ(nullptr, filesys_error_string("f", 0));
  EXPECT_EQ(std::string("f: ") + strerror(ENOENT), str(filesys_error_string("f", ENOENT)));
}

TEST(Read, LineEndsAndImageTags) {
  char text[] = "a\r\nb\rc\r\n\r\r\n";
  // Three CR LF pairs lose one byte each, so 11 becomes 8. In the final CR CR LF only the second
  // CR belongs to a pair and the first stays.
  EXPECT_EQ(8, convert_eols(text, 11));  // a lone CR stays
  EXPECT_EQ("a\nb\rc\n\r\n", std::string(text, 8));

  TempDir t;
  static const char raw[] = "x\r\n\0\b[image alt=\"pic\"\0\b]y\r\n";
  // The length is given because the data holds NUL bytes, at which a plain C-string copy would
  // stop; the 1 taken off is the literal's own terminator.
  std::string data(raw, sizeof raw - 1);
  std::string p = t.write("crlf.info", data);
  struct stat st;
  ASSERT_EQ(0, stat(p.c_str(), &st));
  int64_t len = -1;
  int compressed = -1;
  char *got = filesys_read_info_file(p.c_str(), &len, &st, &compressed);
  ASSERT_NE(nullptr, got);
  EXPECT_EQ("x\npicy\n", std::string(got, len));
  EXPECT_EQ('\0', got[len]);
  EXPECT_EQ(0, compressed);
  free(got);
}

TEST(Read, ShortFileEndsTheRead) {
  TempDir t;
  std::string p = t.write("short.info", "only this");
  struct stat st;
  ASSERT_EQ(0, stat(p.c_str(), &st));
  // The 9 bytes present must end the read and set the length, not the 1000 promised here.
  st.st_size = 1000;  // the file shrank after its status was taken
  int64_t len = -1;
  int compressed;
  char *got = filesys_read_info_file(p.c_str(), &len, &st, &compressed);
  ASSERT_NE(nullptr, got);
  EXPECT_EQ("only this", std::string(got, len));
  free(got);
}

TEST(Read, NonRegularFilesAreRefusedWithoutBlocking) {
  TempDir t;
  std::string fifo = t.path("pipe.info");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  struct stat st;
  ASSERT_EQ(0, stat(fifo.c_str(), &st));
  int64_t len;
  int compressed;
  EXPECT_EQ(nullptr, filesys_read_info_file(fifo.c_str(), &len, &st, &compressed));
  EXPECT_EQ(EINVAL, filesys_error_number);
  // Even a status that claims a regular file does not make it block.
  struct stat fake;
  ASSERT_EQ(0, stat(t.write("plain", "x").c_str(), &fake));
  // The status passed in says "regular file", so the refusal has to come from the file itself; a
  // plain blocking open of a FIFO with no writer would hang here.
  EXPECT_EQ(nullptr, filesys_read_info_file(fifo.c_str(), &len, &fake, &compressed));
  EXPECT_EQ(EINVAL, filesys_error_number);
  ASSERT_EQ(0, stat(t.dir().c_str(), &st));
  EXPECT_EQ(nullptr, filesys_read_info_file(t.dir().c_str(), &len, &st, &compressed));
  EXPECT_EQ(EISDIR, filesys_error_number);
  EXPECT_EQ(nullptr, filesys_read_info_file(t.path("absent").c_str(), &len, &fake, &compressed));
  EXPECT_EQ(ENOENT, filesys_error_number);
}

TEST(Read, EveryDecompressorOnTheMachine) {
  TempDir t;
  const std::string text = "\x1f\nFile: z,  Node: Top\n\ncompressed text\r\n";
  t.write("plain", text);
  struct Tool {
    const char *program;
    const char *suffix;
    const char *compress;  // command compressing "plain" to standard output
  } tools[] = {
      {"gzip", ".gz", "gzip -c"},
      {"lzip", ".lz", "lzip -c"},
      {"xz", ".xz", "xz -c"},
      {"bzip2", ".bz2", "bzip2 -c"},
      {"gzip", ".z", "gzip -c"},
      {"xz", ".lzma", "xz --format=lzma -c"},
      {"compress", ".Z", "compress -c"},
  };
  int tried = 0;
  for (const Tool &tool : tools) {
    if (!have_program(tool.program)) continue;
    // A name with a blank and a quote reaches the decompressor as one word.
    std::string name = std::string("it's a file") + tool.suffix;
    // The directory is in single quotes and the file name in double quotes, since the name itself
    // holds a single quote.
    run("cd '" + t.dir() + "' && " + tool.compress + " plain > \"" + name + "\"");
    std::string p = t.path(name);
    struct stat st;
    ASSERT_EQ(0, stat(p.c_str(), &st));
    int64_t len = -1;
    int compressed = 0;
    char *got = filesys_read_info_file(p.c_str(), &len, &st, &compressed);
    ASSERT_NE(nullptr, got) << name;
    // The CR of the last line is gone, so decompressed text goes through the same line-end
    // conversion as a plain file.
    EXPECT_EQ("\x1f\nFile: z,  Node: Top\n\ncompressed text\n", std::string(got, len)) << name;
    EXPECT_EQ(1, compressed);
    free(got);
    tried++;
  }
  // Tools that are not installed are skipped, so without this check a machine with none of them
  // would pass having tested nothing.
  EXPECT_GT(tried, 0);
}

// Puts a directory first on PATH (or makes it the whole PATH) for the
// life of the object, so that tests choose the decompressor that runs.
class PathOverride {
 public:
  // The old value is copied before setenv, which may invalidate the pointer getenv returned. With
  // alone set, programs outside dir cannot be found by name.
  explicit PathOverride(const std::string &dir, bool alone = false) {
    const char *saved = getenv("PATH");
    old_ = saved ? saved : "/usr/bin:/bin";
    setenv("PATH", (alone ? dir : dir + ":" + old_).c_str(), 1);
  }
  ~PathOverride() { setenv("PATH", old_.c_str(), 1); }
  // Copying is ruled out because the destructor of a copy would restore PATH while the original
  // was still meant to hold it.
  PathOverride(const PathOverride &) = delete;
  PathOverride &operator=(const PathOverride &) = delete;

 private:
  std::string old_;
};

TEST(Read, FailingDecompressorGivesNoText) {
  TempDir t;
  const std::string gz = t.write("file.gz", "this is no gzip data");
  mkdir(t.path("fake").c_str(), 0755);
  mkdir(t.path("empty").c_str(), 0755);
  struct Case {
    const char *script;  // the "gzip" that runs: null the real one, "" none at all
    const char *how;
  } cases[] = {
      {nullptr, "decompressor `gzip -d' failed with status 1"},
      // Whatever came out before the failure is no text to show.
      {"printf 'partial text'; exit 3", "decompressor `gzip -d' failed with status 3"},
      {"printf 'partial text'; kill -9 $$", "decompressor `gzip -d' was killed by signal 9"},
      {"", "decompressor `gzip -d' could not be started"},
  };
  for (const Case &c : cases) {
    // An empty directory in front of PATH changes nothing, so a null script runs the real gzip;
    // the same directory as the whole PATH leaves no gzip to find.
    std::string dir = t.path("empty");
    if (c.script && *c.script) {
      dir = t.path("fake");
      t.write("fake/gzip", std::string("#!/bin/sh\n") + c.script + "\n");
      ASSERT_EQ(0, chmod(t.path("fake/gzip").c_str(), 0755));
    }
    std::string how = c.how;
    int64_t len = -1;
    char *got;
    {
      // The inner block ends the override right after the read, so the rest of the loop runs with
      // the usual PATH.
      PathOverride path(dir, c.script && !*c.script);
      got = filesys_read_compressed(gz.c_str(), &len);
    }
    EXPECT_EQ(nullptr, got) << how;
    EXPECT_EQ(0, len) << how;
    EXPECT_EQ(FILESYS_DECOMPRESSOR_FAILED, filesys_error_number) << how;
    EXPECT_EQ("x.gz: " + how, str(filesys_error_string("x.gz", filesys_error_number)));
    free(got);
  }
  // Through the whole read as well; an empty output that ends well is a text.
  struct stat st;
  ASSERT_EQ(0, stat(gz.c_str(), &st));
  int64_t len;
  int compressed = 0;
  EXPECT_EQ(nullptr, filesys_read_info_file(gz.c_str(), &len, &st, &compressed));
  EXPECT_EQ(FILESYS_DECOMPRESSOR_FAILED, filesys_error_number);
  // There is no chmod here: the script counts on the execute permission set in the loop above
  // outlasting the rewrite.
  t.write("fake/gzip", "#!/bin/sh\nexit 0\n");
  PathOverride path(t.path("fake"));
  char *empty = filesys_read_info_file(gz.c_str(), &len, &st, &compressed);
  ASSERT_NE(nullptr, empty);
  EXPECT_EQ(0, len);
  // A successful read clears the error number that the failure just before it had set.
  EXPECT_EQ(0, filesys_error_number);
  free(empty);
}

TEST(Read, LargeCompressedTextReadsAsItsPlainCopy) {
  if (!have_program("gzip")) GTEST_SKIP() << "no gzip";
  // Several megabytes come out of the pipe in many pieces; a CR LF pair or an
  // embedded tag in any one piece, the first or the last, must still be seen.
  std::string lines;
  for (int i = 0; lines.size() < (3u << 20); i++)
    lines += "line " + std::to_string(i) + " of a long text that fills many pipe buffers\n";
  static const char image[] = "\0\b[image alt=\"pic\"\0\b]";
  const std::string tag(image, sizeof image - 1);
  struct Case {
    const char *what;
    std::vector<std::pair<double, std::string>> inserts;  // (where, what) by fraction
  } cases[] = {
      {"neither", {}},
      {"CR LF at the start", {{0.0, "\r\n"}}},
      {"CR LF only at the end", {{1.0, "last\r\n"}}},
      {"a lone CR in the middle", {{0.5, "\r"}}},
      {"a tag only at the end", {{1.0, tag}}},
      {"a tag far in, CR LF at the start", {{0.0, "\r\n"}, {0.9, tag}}},
      {"a NUL that starts no tag", {{0.7, std::string("a\0b", 3)}}},
  };
  TempDir t;
  for (const Case &c : cases) {
    std::string text = lines;
    // Inserted from the end backwards, so that earlier positions stay put.
    for (auto it = c.inserts.rbegin(); it != c.inserts.rend(); ++it) {
      // Positions are taken from the length of lines, not of the growing text, so 1.0 always means
      // the end of the original lines. The backward walk relies on each row listing its inserts by
      // rising fraction.
      size_t at = static_cast<size_t>(it->first * static_cast<double>(lines.size()));
      text.insert(at, it->second);
    }
    std::string plain = t.write("big.info", text);
    run("gzip -c '" + plain + "' > '" + plain + ".gz'");
    std::string zipped = plain + ".gz";
    struct stat pst, zst;
    ASSERT_EQ(0, stat(plain.c_str(), &pst));
    ASSERT_EQ(0, stat(zipped.c_str(), &zst));
    int64_t plen = -1, zlen = -1;
    int compressed = 0;
    char *want = filesys_read_info_file(plain.c_str(), &plen, &pst, &compressed);
    char *got = filesys_read_info_file(zipped.c_str(), &zlen, &zst, &compressed);
    ASSERT_NE(nullptr, want) << c.what;
    ASSERT_NE(nullptr, got) << c.what;
    EXPECT_EQ(1, compressed) << c.what;
    // Megabytes of text make no readable message: where they part is enough.
    std::string expected(want, plen), out(got, zlen);
    // The form with both end iterators stops at the shorter text. A result equal to
    // expected.size() shows only that the expected text is a prefix, hence the separate size check
    // below.
    size_t differs = std::mismatch(expected.begin(), expected.end(), out.begin(), out.end()).first -
                     expected.begin();
    EXPECT_EQ(expected.size(), differs) << c.what << ": texts part at " << differs;
    EXPECT_EQ(expected.size(), out.size()) << c.what;
    EXPECT_EQ('\0', got[zlen]) << c.what;
    // The two reads are compared with each other, so a CR LF or tag left in both would go
    // unnoticed without this check and the next.
    EXPECT_EQ(std::string::npos, out.find("\r\n")) << c.what;
    EXPECT_EQ(std::string::npos, out.find("\b[")) << c.what;
    free(want);
    free(got);
  }
}

// Empty on purpose: an ignored signal would not interrupt a read, and the default action of
// SIGALRM would end the process.
void on_alarm(int) {}

TEST(Read, InterruptedReadsAreRetried) {
  // A slow "gzip" found first on PATH; timer signals without SA_RESTART
  // interrupt the reads of its output.
  TempDir t;
  t.write("gzip", "#!/bin/sh\nsleep 0.3\nprintf 'slow text'\n");
  ASSERT_EQ(0, chmod(t.path("gzip").c_str(), 0755));
  t.write("slow.gz", "x");
  PathOverride path(t.dir());
  struct sigaction sa = {};
  sa.sa_handler = on_alarm;
  sigemptyset(&sa.sa_mask);
  struct sigaction prev;
  sigaction(SIGALRM, &sa, &prev);
  // A signal every 20 ms against a script that sleeps 300 ms gives about 15 interruptions before
  // the first output. Interval timers are not inherited across fork, so the script itself is not
  // hit.
  struct itimerval every {
    {0, 20000}, { 0, 20000 }
  };
  setitimer(ITIMER_REAL, &every, nullptr);
  int64_t len = -1;
  char *got = filesys_read_compressed(t.path("slow.gz").c_str(), &len);
  struct itimerval off {};
  // The timer stops before the old action returns, since a late SIGALRM could otherwise meet the
  // default action and kill the process. The assertions wait until both are done.
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &prev, nullptr);
  ASSERT_NE(nullptr, got);
  EXPECT_EQ("slow text", std::string(got, len));
  free(got);
}

// The hooks are plain function pointers and can carry no state, so calls are logged here; the
// marker for a removal lets one list show both order and pairing.
std::vector<std::string> notices;
void record_show(const char *text) {
  notices.push_back(text);
}
void record_remove() {
  notices.push_back("<removed>");
}

TEST(Read, DecompressionNoticeIsAlwaysTakenDown) {
  notices.clear();
  TempDir t;
  t.write("plain", "text");
  run("gzip -c '" + t.path("plain") + "' > '" + t.path("n.gz") + "'");
  auto saved_show = filesys_show_notice;
  auto saved_remove = filesys_remove_notice;
  filesys_show_notice = record_show;
  filesys_remove_notice = record_remove;
  int64_t len;
  char *got = filesys_read_compressed(t.path("n.gz").c_str(), &len);
  EXPECT_NE(nullptr, got);
  free(got);
  ASSERT_EQ(2u, notices.size());
  EXPECT_EQ("gzip -d < '" + t.path("n.gz") + "'...", notices[0]);
  EXPECT_EQ("<removed>", notices[1]);
  // Closing the pipe fails when children are reaped behind our back.
  notices.clear();
  signal(SIGCHLD, SIG_IGN);
  got = filesys_read_compressed(t.path("n.gz").c_str(), &len);
  // Restored before anything else starts a child: while SIGCHLD is ignored, exit statuses are
  // discarded, and the bad.gz case below needs one to report FILESYS_DECOMPRESSOR_FAILED rather
  // than ECHILD.
  signal(SIGCHLD, SIG_DFL);
  EXPECT_EQ(nullptr, got);
  EXPECT_EQ(ECHILD, filesys_error_number);
  ASSERT_EQ(2u, notices.size());
  EXPECT_EQ("<removed>", notices[1]);
  // So does a decompressor that fails.
  notices.clear();
  t.write("bad.gz", "no gzip data");
  got = filesys_read_compressed(t.path("bad.gz").c_str(), &len);
  EXPECT_EQ(nullptr, got);
  EXPECT_EQ(FILESYS_DECOMPRESSOR_FAILED, filesys_error_number);
  ASSERT_EQ(2u, notices.size());
  EXPECT_EQ("<removed>", notices[1]);
  filesys_show_notice = saved_show;
  filesys_remove_notice = saved_remove;
}

}  // namespace
