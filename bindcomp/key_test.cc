/*
 * Checks the key-binding compiler from source text to file bytes, in two separate halves. The
 * compile tests pass a source string through a temporary stream to the compiler, then compare the
 * three resulting sections and the captured error output with expected values. The writer tests
 * skip the compiler: they fill the sections by hand, have them written to a descriptor and compare
 * the bytes read back. Both halves keep the sections in the order Info, echo area, variables, and
 * the expected strings may hold NUL bytes, so they are compared as counted strings.
 */
#include "key.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

#include "replace-file.h"
#include "testing/keyfile-test.h"
#include "xalloc.h"

namespace {

using namespace keyfile_test;

struct Compiled {
  int ok;
  std::string info, ea, vars;  // section data as compiled (stop flag first)
  std::string err;
};

// Runs one compile over an in-memory source and gathers what the tests compare. The source is
// written by its size, so a NUL inside it reaches the compiler.
Compiled compile_source(const std::string &source) {
  // Error messages begin with this name, and the expected texts contain it.
  program_name = "bindcomp";
  FILE *f = tmpfile();
  fwrite(source.data(), 1, source.size(), f);
  // Without going back to the start, the compiler would begin reading at the end of what was just
  // written.
  rewind(f);
  BINDCOMP_SECTION sections[3];
  // googletest allows one stderr capture at a time, so each one begun here is ended right after
  // the compile.
  testing::internal::CaptureStderr();
  Compiled c;
  c.ok = compile(f, "keys.src", sections);
  c.err = testing::internal::GetCapturedStderr();
  fclose(f);
  // Built from pointer and length because a NUL ends the key in each record; a plain C-string copy
  // would stop there.
  auto data = [&](int i) {
    return std::string(reinterpret_cast<char *>(sections[i].data), sections[i].length);
  };
  c.info = data(0);
  c.ea = data(1);
  c.vars = data(2);
  return c;
}

// A key section without bindings is still one byte long: the stop flag, clear. The variables
// section has no such flag, so its empty form is the empty string.
const std::string NO_KEYS = bytes({0});

// Each row gives a source and the exact sections expected from it. Octal \101 is 64 + 1 = 65, "A";
// \777 is 511, which modulo 256 leaves 0xFF. The \m prefix adds 0x80, so ^f (6) becomes 0x86. Byte
// 11 introduces the \k keys, numbered 1 to 9, so a literal C-k is stored as 11, 40 to stay
// distinct from them. Sources with an embedded NUL pass their length explicitly, since the string
// would otherwise end at the NUL.
TEST(Compile, SourceLinesAndTheRecordsTheyGive) {
  struct Case {
    const char *what;
    std::string source, info, ea, vars;
  } cases[] = {
      {"empty source", "", NO_KEYS, NO_KEYS, ""},
      {"terminal key Down", "\\kd next-line\n", NO_KEYS + rec(bytes({0x0B, 4}), 0), NO_KEYS, ""},
      {"every \\k letter", "\\kr\\kl\\ku\\kd\\kU\\kD\\kh\\ke\\kx quit\n",
       NO_KEYS + rec(bytes({11, 1, 11, 2, 11, 3, 11, 4, 11, 5, 11, 6, 11, 7, 11, 8, 11, 9}), 69),
       NO_KEYS, ""},
      {"\\k with another letter is C-k, and the letter starts the next key", "\\kq quit\n",
       NO_KEYS + rec(bytes({0x0B, 40, 'q'}), 69), NO_KEYS, ""},
      {"meta function key", "\\m\\kr quit\n", NO_KEYS + rec(bytes({0x8B, 1}), 69), NO_KEYS, ""},
      {"meta control", "\\m^f show-footnotes\n", NO_KEYS + rec(bytes({0x86}), 110), NO_KEYS, ""},
      {"control-x prefix", "^x^b list-visited-nodes\n", NO_KEYS + rec(bytes({0x18, 0x02}), 108),
       NO_KEYS, ""},
      {"caret takes the low five bits", "^A^?^a quit\n", NO_KEYS + rec(bytes({1, 0x1F, 1}), 69),
       NO_KEYS, ""},
      {"octal", "\\101 quit\n", NO_KEYS + rec("A", 69), NO_KEYS, ""},
      {"octal ends after three digits", "\\1012 quit\n", NO_KEYS + rec("A2", 69), NO_KEYS, ""},
      {"octal ends at a non-digit", "\\18 quit\n", NO_KEYS + rec(bytes({1, '8'}), 69), NO_KEYS, ""},
      {"octal is taken modulo 256", "\\777 quit\n", NO_KEYS + rec(bytes({0xFF}), 69), NO_KEYS, ""},
      {"octal C-k takes the two-byte form", "\\013 quit\n", NO_KEYS + rec(bytes({11, 40}), 69),
       NO_KEYS, ""},
      {"letter escapes", "\\e\\b\\n\\r\\t quit\n", NO_KEYS + rec(bytes({27, 8, 10, 13, 9}), 69),
       NO_KEYS, ""},
      {"escaped blank, backslash and newline belong to the key", "a\\ \\\\\\\nb quit\n",
       NO_KEYS + rec("a \\\nb", 69), NO_KEYS, ""},
      {"caret newline is LFD", "^\n quit\n", NO_KEYS + rec(bytes({10}), 69), NO_KEYS, ""},
      {"C-k alone", "^K quit\n", NO_KEYS + rec(bytes({0x0B, 0x28}), 69), NO_KEYS, ""},
      {"C-k then x", "^Kx quit\n", NO_KEYS + rec(bytes({0x0B, 0x28, 'x'}), 69), NO_KEYS, ""},
      {"meta C-k", "\\m^K quit\n", NO_KEYS + rec(bytes({0x8B, 0x28}), 69), NO_KEYS, ""},
      {"invalid unbinds", "q invalid\n", NO_KEYS + rec("q", 121), NO_KEYS, ""},
      {"blanks and a comment after the action", "q \t quit \t# leave\n", NO_KEYS + rec("q", 69),
       NO_KEYS, ""},
      {"20 ordinary characters", "aaaaaaaaaaaaaaaaaaaa quit\n",
       NO_KEYS + rec(std::string(20, 'a'), 69), NO_KEYS, ""},
      {"18 characters and a C-k make 20 bytes", "aaaaaaaaaaaaaaaaaa^K quit\n",
       NO_KEYS + rec(std::string(18, 'a') + bytes({11, 40}), 69), NO_KEYS, ""},
      {"last line without newline is dropped", "q quit", NO_KEYS, NO_KEYS, ""},
      {"last line with a trailing blank is kept", "q quit ", NO_KEYS + rec("q", 69), NO_KEYS, ""},
      {"empty lines and comments", "\n# a comment\n#\n\nq quit\n", NO_KEYS + rec("q", 69), NO_KEYS,
       ""},
      {"sections and stop", "#stop\nq quit\n#echo-area\n#stop\n^a echo-area-beg-of-line\n",
       bytes({1}) + rec("q", 69), bytes({1}) + rec(bytes({1}), 76), ""},
      {"#info and a blank is a comment", "#echo-area\n#info \nq quit\n", NO_KEYS,
       NO_KEYS + rec("q", 69), ""},
      {"only nine characters of a directive count", "#echo-areas\nq quit\n#informal\nx quit\n",
       NO_KEYS, NO_KEYS + rec("q", 69) + rec("x", 69), ""},
      {"#info returns to the Info section", "#echo-area\n#info\nq quit\n", NO_KEYS + rec("q", 69),
       NO_KEYS, ""},
      {"variables, empty value, stop ignored there",
       "#var\n#stop\nscroll-step=\nscroll-behaviour=Page Only\nx= a b \n", NO_KEYS, NO_KEYS,
       var("scroll-step", "") + var("scroll-behaviour", "Page Only") + var("x", " a b ")},
      {"a setting without its newline is dropped", "#var\nscroll-step=3", NO_KEYS, NO_KEYS, ""},
      {"a NUL in a comment is harmless", std::string("# a\0b\nq quit\n", 13),
       NO_KEYS + rec("q", 69), NO_KEYS, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Compiled got = compile_source(c.source);
    EXPECT_EQ(1, got.ok);
    // A successful compile must also be silent, so a stray warning fails the row.
    EXPECT_EQ("", got.err);
    EXPECT_EQ(c.info, got.info);
    EXPECT_EQ(c.ea, got.ea);
    EXPECT_EQ(c.vars, got.vars);
  }
}

TEST(Compile, ErrorsNameTheFileAndLine) {
  const std::string long_name(80, 'n');
  // Serves twice, as a variable name and as a value, each of which must be refused at this length.
  const std::string long_var(81, 'v');
  struct Case {
    std::string source;
    const char *message;
  } cases[] = {
      {" quit\n", "\"keys.src\", line 1: missing key sequence"},
      {"q\n", "\"keys.src\", line 1: missing action name"},
      {"q \n", "\"keys.src\", line 1: missing action name"},
      {"q quitt\n", "\"keys.src\", line 1: unknown action `quitt'"},
      {"q Quit\n", "\"keys.src\", line 1: unknown action `Quit'"},
      {"q quit#x\n", "\"keys.src\", line 1: unknown action `quit#x'"},
      {"q " + long_name + "\n", "\"keys.src\", line 1: action name too long"},
      {"q quit x\n", "\"keys.src\", line 1: extra characters following action `quit'"},
      {"#var\n=1\n", "\"keys.src\", line 2: missing variable name"},
      {"#var\nx 1\n", "\"keys.src\", line 2: missing `=' immediately after variable name"},
      {"#var\n x=1\n", "\"keys.src\", line 2: missing `=' immediately after variable name"},
      {"#var\nx\n", "\"keys.src\", line 2: missing `=' immediately after variable name"},
      {"#var\n" + long_var + "=1\n", "\"keys.src\", line 2: variable name too long"},
      {"#var\nx=" + long_var + "\n", "\"keys.src\", line 2: value too long"},
      {std::string(21, 'a') + " quit\n", "\"keys.src\", line 1: key sequence too long"},
      // A C-k takes two bytes; the limit holds for the second one too.
      {std::string(19, 'a') + "^K quit\n", "\"keys.src\", line 1: key sequence too long"},
      {std::string(19, 'a') + "\\kr quit\n", "\"keys.src\", line 1: key sequence too long"},
      {"^@ quit\n", "\"keys.src\", line 1: NUL character (^@) not permitted"},
      {"^  quit\n", "\"keys.src\", line 1: NUL character (^ ) not permitted"},
      {"\\08 quit\n", "\"keys.src\", line 1: NUL character (\\000) not permitted"},
      {"\\000 quit\n", "\"keys.src\", line 1: NUL character (\\000) not permitted"},
      // A NUL read from the source would cut a record short.
      {std::string("a\0b quit\n", 9), "\"keys.src\", line 1: NUL character (\\000) not permitted"},
      {std::string("a qu\0it\n", 8), "\"keys.src\", line 1: NUL character (\\000) not permitted"},
      {std::string("\\1\0 quit\n", 9), "\"keys.src\", line 1: NUL character (\\000) not permitted"},
      {std::string("#var\nx\0=1\n", 10),
       "\"keys.src\", line 2: NUL character (\\000) not permitted"},
      {std::string("#var\nx=1\0\n", 10),
       "\"keys.src\", line 2: NUL character (\\000) not permitted"},
      // Comment and empty lines count; a newline inside a key does not.
      {"# c\n\nq quit\nz\n", "\"keys.src\", line 4: missing action name"},
      {"a\\\nb quit\nz\n", "\"keys.src\", line 2: missing action name"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    Compiled got = compile_source(c.source);
    EXPECT_EQ(0, got.ok);
    // The whole captured text is compared, so a second message after the first would fail too.
    EXPECT_EQ(std::string("bindcomp: ") + c.message + "\n", got.err);
  }
}

TEST(Compile, SectionHoldsAtMost500Bytes) {
  // Each record "xx\0<action>" takes 4 bytes; the stop flag takes 1.
  std::string source;
  // Builds 124 distinct two-letter keys: i = 0 gives "aa", i = 27 gives "bb" and i = 123 gives
  // "et". None of them equals the "zz" or "z" added below.
  for (int i = 0; i < 124; i++)
    source += std::string(1, 'a' + i / 26) + char('a' + i % 26) + " quit\n";
  Compiled full = compile_source(source);
  EXPECT_EQ(1, full.ok);
  // 1 + 124 * 4 = 497.
  EXPECT_EQ(497u, full.info.size());
  // 497 + 4 would pass 500.
  Compiled over = compile_source(source + "zz quit\n");
  EXPECT_EQ(0, over.ok);
  EXPECT_EQ("bindcomp: \"keys.src\", line 125: section too long\n", over.err);
  // A record that just fits.
  Compiled fits = compile_source(source + "z quit\n");
  EXPECT_EQ(1, fits.ok);
  // "z", its NUL and the action byte add 3 to 497, so a section of exactly 500 bytes is accepted.
  EXPECT_EQ(500u, fits.info.size());
}

TEST(Compile, FirstErrorStopsReading) {
  Compiled got = compile_source("q quit\nx\ny foo\n");
  EXPECT_EQ(0, got.ok);
  EXPECT_EQ("bindcomp: \"keys.src\", line 2: missing action name\n", got.err);
}

// Names must match in full and in case. Failure is -1, because 0 is the number of a real action;
// "invalid" is likewise a known name with its own number, not a failed lookup.
TEST(LookupAction, NamesAndNumbers) {
  EXPECT_EQ(0, lookup_action("next-line"));
  EXPECT_EQ(85, lookup_action("echo-area-insert"));
  EXPECT_EQ(112, lookup_action("set-variable"));
  EXPECT_EQ(121, lookup_action("invalid"));
  EXPECT_EQ(-1, lookup_action("Next-line"));
  EXPECT_EQ(-1, lookup_action("next-lin"));
  EXPECT_EQ(-1, lookup_action(""));
}

// Writes the sections to a new file and returns its bytes.
std::string written(BINDCOMP_SECTION sections[3], int *result = nullptr) {
  // A writable array, because mkstemp replaces the X characters in place and unlink needs the
  // resulting name.
  char path[] = "/tmp/qm-key-test-XXXXXX";
  int fd = mkstemp(path);
  replace_file file;
  // Only the descriptor is filled in here, so the bytes go straight to the temporary file, and
  // closing and removing it is left to this function.
  file.fd = fd;
  int ok = write_bindcomp_file(file, sections);
  if (result) *result = ok;
  std::string out;
  // The write left the offset at the end of the file, where a read would return nothing.
  lseek(fd, 0, SEEK_SET);
  char buf[8192];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0)
    out.append(buf, static_cast<size_t>(n));
  close(fd);
  unlink(path);
  return out;
}

// Copies without a bounds check, so the data must fit the section's array; the longest used here
// is 500 bytes.
void set_section(BINDCOMP_SECTION &section, const std::string &data) {
  section.length = static_cast<unsigned>(data.size());
  memcpy(section.data, data.data(), data.size());
}

// A section is written as its letter, two length digits and its data: C-x C-b gives 'i', 5, 0,
// then the clear flag, two key bytes, a NUL and 108. A key section holding just a clear flag is
// left out, as is an empty variables section, but a set stop flag alone is written.
TEST(Writer, GoldenBytes) {
  struct Case {
    const char *what;
    std::string info, ea, vars, file;
  } cases[] = {
      {"nothing: the 12-byte file", NO_KEYS, NO_KEYS, "", HEAD + TAIL},
      {"stop flag only", bytes({1}), NO_KEYS, "", HEAD + bytes({'i', 1, 0, 1}) + TAIL},
      {"C-x C-b", NO_KEYS + rec(bytes({0x18, 0x02}), 108), NO_KEYS, "",
       HEAD + bytes({'i', 5, 0, 0, 0x18, 0x02, 0x00, 0x6C}) + TAIL},
      {"Right alone", NO_KEYS + rec(bytes({0x0B, 1}), 4), NO_KEYS, "",
       HEAD + bytes({'i', 5, 0, 0, 0x0B, 0x01, 0x00, 4}) + TAIL},
      {"sections in the order i, e, v", NO_KEYS + rec("q", 69), bytes({1}), var("scroll-step", ""),
       HEAD + bytes({'i', 4, 0, 0, 'q', 0, 69}) + bytes({'e', 1, 0, 1}) + bytes({'v', 13, 0}) +
           var("scroll-step", "") + TAIL},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    BINDCOMP_SECTION sections[3];
    set_section(sections[0], c.info);
    set_section(sections[1], c.ea);
    set_section(sections[2], c.vars);
    int ok = 0;
    EXPECT_EQ(c.file, written(sections, &ok));
    EXPECT_EQ(1, ok);
  }
}

TEST(Writer, LengthDigitsAreBase64LeastSignificantFirst) {
  // The length is low + 64 * high: 500 is 52 + 64 * 7, while 63 still fits in the first digit and
  // 64 is the first to need the second.
  for (auto [length, low, high] : {std::tuple{64, 0, 1}, {500, 52, 7}, {63, 63, 0}}) {
    BINDCOMP_SECTION sections[3];
    // Key sections without bindings are omitted, which puts the variables section directly after
    // the 8-byte head.
    set_section(sections[0], NO_KEYS);
    set_section(sections[1], NO_KEYS);
    set_section(sections[2], std::string(static_cast<size_t>(length), 'x'));
    std::string file = written(sections);
    // The 12 bytes of an empty file, plus the letter and two digits, plus the data. This is an
    // ASSERT because the indexing below relies on the size.
    ASSERT_EQ(12u + 3 + static_cast<size_t>(length), file.size());
    EXPECT_EQ('v', file[8]);
    EXPECT_EQ(low, file[9]);
    EXPECT_EQ(high, file[10]);
  }
}

TEST(Writer, FailedWriteReturnsZero) {
  BINDCOMP_SECTION sections[3];
  set_section(sections[0], NO_KEYS + rec("q", 69));
  set_section(sections[1], NO_KEYS);
  set_section(sections[2], "");
  replace_file file;
  // On Linux this device opens normally but fails each write with ENOSPC, like a full disk.
  file.fd = open("/dev/full", O_WRONLY);
  // If the open failed, the write would fail on a bad descriptor and the next check would pass
  // without testing a full device.
  ASSERT_GE(file.fd, 0);
  EXPECT_EQ(0, write_bindcomp_file(file, sections));
  close(file.fd);
  // With -1 a write fails with EBADF, which covers an unusable descriptor as a second kind of
  // failure.
  file.fd = -1;
  EXPECT_EQ(0, write_bindcomp_file(file, sections));
}

}  // namespace
