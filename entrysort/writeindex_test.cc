/*
 * Runs sorted raw index lines through writelines and checks the macro text it writes, its report
 * on standard error and the write error it remembers. The first two tests go through format, which
 * prepares the global tables and need_initials and collects the output in memory. The last one
 * needs a stream that refuses data, so it repeats the setup it needs and opens that stream itself.
 */
#include "writeindex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "entrysort.h"
#include "sortkey.h"
#include "xalloc.h"

namespace {

// The formatted index of lines given in sorted order.
std::string format(std::vector<std::string> lines, int initials) {
  xalloc_init("entrysort");
  init_keyfields();
  init_char_order();
  // A global, so it is set anew on each call; otherwise the value of the previous case would carry
  // over.
  need_initials = initials;
  std::vector<char *> ptrs;
  // The pointers reach into the strings of lines, so lines must not grow or be reassigned while
  // ptrs is in use. As writelines cuts the text in place, lines is taken by value and the caller's
  // copy stays whole.
  for (std::string &l : lines)
    ptrs.push_back(l.data());
  char *buf = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&buf, &size);
  writelines(ptrs.data(), ptrs.size(), out);
  EXPECT_EQ(0, index_write_error());
  // The memory stream brings buf and size up to date only on a flush or close, so the close has to
  // come before they are read. The storage then belongs to the caller, hence the free.
  fclose(out);
  std::string result(buf, size);
  free(buf);
  return result;
}

// In the row where a primary begins the previous one, ab is a prefix of abc, so its page 2 joins
// the open list as {1, 2}; abd is no such prefix and starts its own entry.
TEST(WriteIndex, OutputFormat) {
  struct Case {
    const char *what;
    std::vector<std::string> lines;
    int initials;
    const char *want;
  } cases[] = {
      {"entries, initials, a primary with secondaries",
       {"\\entry{apple}{1}{apple}", "\\entry{apple}{3}{apple}", "\\entry{banana}{2}{banana}{ripe}",
        "\\entry{banana}{5}{banana}{ripe}"},
       1,
       "\\initial {A}\n\\entry {apple}{1, 3}\n\\initial {B}\n\\primary {banana}\n"
       "\\secondary {ripe}{2, 5}\n"},
      {"no initials when all entries start alike",
       {"\\entry{apple}{1}{apple}", "\\entry{Avocado}{2}{Avocado}"},
       0,
       "\\entry {apple}{1}\n\\entry {Avocado}{2}\n"},
      {"a duplicate line gives one page",
       {"\\entry{a}{1}{a}", "\\entry{a}{1}{a}"},
       0,
       "\\entry {a}{1}\n"},
      {"pages iv and v have the same number: v is a duplicate",
       {"\\entry{x}{iv}{x}", "\\entry{x}{v}{x}", "\\entry{x}{12--14}{x}"},
       0,
       "\\entry {x}{iv, 12--14}\n"},
      {"keys equal but for case: two entries under one initial",
       {"\\entry{apple}{1}{apple}", "\\entry{Apple}{2}{Apple}", "\\entry{b}{3}{b}"},
       1,
       "\\initial {A}\n\\entry {apple}{1}\n\\entry {Apple}{2}\n\\initial {B}\n\\entry {b}{3}\n"},
      {"a primary that begins the previous one continues it",
       {"\\entry{ab}{1}{abc}", "\\entry{ab2}{2}{ab}", "\\entry{ab3}{3}{abd}"},
       0,
       "\\entry {abc}{1, 2}\n\\entry {abd}{3}\n"},
      {"a braced initial keeps its braces",
       {"\\entry{{\\tt a}b}{1}{ab}", "\\entry{{\\tt a}c}{2}{ac}", "\\entry{b}{3}{b}"},
       1,
       "\\initial {{\\tt a}}\n\\entry {ab}{1}\n\\entry {ac}{2}\n\\initial {B}\n\\entry {b}{3}\n"},
      {"secondaries of one primary",
       {"\\entry{b}{1}{b}{x}", "\\entry{b}{4}{b}{x}", "\\entry{b}{2}{b}{y}", "\\entry{c}{3}{c}"},
       0,
       "\\primary {b}\n\\secondary {x}{1, 4}\n\\secondary {y}{2}\n\\entry {c}{3}\n"},
      {"an empty secondary right after a new primary opens its own list",
       {"\\entry{c}{3}{c}{}", "\\entry{c}{4}{c}{}", "\\entry{c}{5}{c}{d}"},
       0,
       "\\primary {c}\n\\secondary {}{3, 4}\n\\secondary {d}{5}\n"},
      {"an unclosed last group still counts",
       {"\\entry{a}{1}{a}{s"},
       0,
       "\\primary {a}\n\\secondary {s}{1}\n"},
      {"an empty primary on the first line still starts an entry",
       {"\\entry{a}{1}", "\\entry{b}{2}{}", "\\entry{c}{3}{c}"},
       0,
       "\\entry {}{1, 2}\n\\entry {c}{3}\n"},
      {"one line, no initial", {"@entry{zebra}{7}{zebra}"}, 0, "\\entry {zebra}{7}\n"},
      {"no lines, no output", {}, 1, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.want, format(c.lines, c.initials)) << c.what;
}

// The second line has no secondary although x is still open: its page joins x's list, giving {1,
// 2}, and the message quotes the line whole.
TEST(WriteIndex, EntryWithoutSecondaryAfterOneWithIsReportedAndKept) {
  testing::internal::CaptureStderr();
  std::string out = format({"\\entry{b}{1}{b}{x}", "\\entry{b}{2}{b}"}, 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ("\\primary {b}\n\\secondary {x}{1, 2}\n", out);
  EXPECT_EQ("entrysort: entry \\entry{b}{2}{b} follows an entry with a secondary name\n", err);
}

TEST(WriteIndex, FailedWritesAreRemembered) {
  init_keyfields();
  init_char_order();
  need_initials = 0;
  // On Linux this device opens normally and fails each write with ENOSPC.
  FILE *full = fopen("/dev/full", "w");
  ASSERT_NE(nullptr, full);
  static char buffer[64];
  // setvbuf must precede any other use of the stream, and the buffer must live until the close.
  setvbuf(full, buffer, _IOFBF, sizeof buffer);
  std::vector<std::string> lines;
  // The first field runs from k0 to k99, so no two raw lines are identical, though all share
  // primary k and page 1.
  for (int i = 0; i < 100; i++)
    lines.push_back("\\entry{k" + std::to_string(i) + "}{1}{k}");
  std::vector<char *> ptrs;
  for (std::string &l : lines)
    ptrs.push_back(l.data());
  writelines(ptrs.data(), ptrs.size(), full);
  // Read before fclose, so the failure must have been noticed by writelines and not by the closing
  // flush.
  EXPECT_EQ(ENOSPC, index_write_error());
  fclose(full);
}

}  // namespace
