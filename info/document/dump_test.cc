#include "document/dump.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "document/nodes.h"
#include "testing/testfiles.h"
#include "xalloc.h"

namespace {

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Prints a node of /docs/f.info with INFO_PRINT_COMMAND set to command (or
// unset when null); returns what was reported on standard error.
std::string print_with(const char *command, const std::string &text) {
  if (command)
    setenv("INFO_PRINT_COMMAND", command, 1);
  else
    unsetenv("INFO_PRINT_COMMAND");
  xalloc_init("info");
  NODE node{};
  node.filename = "/docs/f.info";
  node.nodename = const_cast<char *>("Top");
  node.contents = const_cast<char *>(text.data());
  node.nodelen = static_cast<int64_t>(text.size());
  testing::internal::CaptureStderr();
  print_node(&node);
  return testing::internal::GetCapturedStderr();
}

TEST(PrintNode, CommandsAndFiles) {
  TempDir tmp;
  const std::string text = "File: f.info,  Node: Top\n\nThe text.\n";
  const std::string done = "info: Printing node (f.info)Top...\ninfo: Done.\n";
  // ">" names a file, created or truncated, that receives the node's text.
  std::string file = tmp.write("out", "old text that is longer than the node's own text\n\n\n");
  EXPECT_EQ(done, print_with((">" + file).c_str(), text));
  EXPECT_EQ(text, read_file(file));
  // Any other command gets the text on its standard input, through the shell.
  std::string piped = tmp.path("piped");
  EXPECT_EQ(done, print_with(("cat > '" + piped + "'").c_str(), text));
  EXPECT_EQ(text, read_file(piped));
  // Unset or empty: "lpr", found along PATH.
  std::string lpr = tmp.write("lpr", "#!/bin/sh\ncat >> \"$0.out\"\n");
  chmod(lpr.c_str(), 0755);
  std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (tmp.dir() + ":" + path).c_str(), 1);
  EXPECT_EQ(done, print_with(nullptr, text));
  EXPECT_EQ(done, print_with("", text));
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(text + text, read_file(lpr + ".out"));
}

TEST(PrintNode, FailuresAreReported) {
  const std::string text = "File: f.info,  Node: Top\n\nThe text.\n";
  EXPECT_EQ("info: Cannot open pipe to `/nonexistent-dir/out'.\n",
            print_with(">/nonexistent-dir/out", text));
  EXPECT_EQ(
      "info: Printing node (f.info)Top...\n"
      "info: Printing command `cat >/dev/null; exit 3' failed with status 3.\n",
      print_with("cat >/dev/null; exit 3", text));
  unsetenv("INFO_PRINT_COMMAND");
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
    EXPECT_EQ(printing + c.report, print_with(c.command, c.text));
  }
  struct sigaction after;
  sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(SIG_DFL, after.sa_handler);
}

}  // namespace
