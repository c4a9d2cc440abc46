#include "document/dump.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "document/nodes.h"
#include "xalloc.h"

namespace {

// Prints a node with the given text through command; returns what was
// reported on standard error.
std::string print_through(const char *command, const std::string &text) {
  setenv("INFO_PRINT_COMMAND", command, 1);
  xalloc_init("info");
  NODE node{};
  node.filename = "/docs/f.info";
  node.nodename = const_cast<char *>("Top");
  node.contents = const_cast<char *>(text.data());
  node.nodelen = static_cast<int64_t>(text.size());
  testing::internal::CaptureStderr();
  print_node(&node);
  std::string reports = testing::internal::GetCapturedStderr();
  unsetenv("INFO_PRINT_COMMAND");
  return reports;
}

// A command that ends without reading its input makes the write of a node
// larger than any pipe's buffer fail with EPIPE every time. The command's own
// failure is what the user must learn; the broken pipe is only reported when
// the command claims success. This test runs without the reader's SIGPIPE
// handler, so print_node must keep the signal from ending the program itself.
TEST(PrintNode, CommandThatStopsReading) {
  const std::string large = "File: f.info,  Node: Top\n\n" + std::string(4 << 20, 'x') + "\n";
  const std::string small = "File: f.info,  Node: Top\n\nThe text.\n";
  const std::string printing = "info: Printing node (f.info)Top...\n";
  struct Case {
    const char *command;
    const std::string &text;
    const char *report;
  } cases[] = {
      {"exit 3", large, "info: Printing command `exit 3' failed with status 3.\n"},
      {"exit 3", small, "info: Printing command `exit 3' failed with status 3.\n"},
      // Killed by a signal: 128 plus the signal's number, as a shell says.
      {"kill -9 $$", large, "info: Printing command `kill -9 $$' failed with status 137.\n"},
      // The command gets SIGPIPE at its default, not ignored: a shell cannot
      // undo an ignored signal, and would then exit 0 here.
      {"kill -PIPE $$", small, "info: Printing command `kill -PIPE $$' failed with status 141.\n"},
      {"exit 0", large, "info: exit 0: Broken pipe\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.command) + " with " + std::to_string(c.text.size()) + " bytes");
    EXPECT_EQ(printing + c.report, print_through(c.command, c.text));
  }
  struct sigaction after;
  sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(SIG_DFL, after.sa_handler);
}

}  // namespace
