#include "base/report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "xalloc.h"

namespace {

std::vector<std::string> shown;
bool accept = true;

bool sink(const char *text, size_t len) {
  if (!accept) return false;
  shown.emplace_back(text, len);
  return true;
}

// What a report writes on standard error.
template <typename F>
std::string stderr_of(F report) {
  testing::internal::CaptureStderr();
  report();
  return testing::internal::GetCapturedStderr();
}

// Before the session has a sink, reports go to standard error after the
// program's name; afterwards to the sink, without the final newline, unless
// the sink cannot show them. Every report marks that one was made.
TEST(Report, StandardErrorOrTheSink) {
  program_name = "info";
  info_report_sink = nullptr;
  shown.clear();
  info_error_was_printed = 0;
  EXPECT_EQ("info: No menu 7.\n", stderr_of([] { info_error("No %s %d.", "menu", 7); }));
  EXPECT_EQ(1, info_error_was_printed);
  EXPECT_EQ("info: a text\n", stderr_of([] { info_report_text("a text\n", 7); }));
  EXPECT_EQ("info: no newline\n", stderr_of([] { info_report_text("no newline", 10); }));

  info_report_sink = sink;
  accept = true;
  info_error_was_printed = 0;
  EXPECT_EQ("", stderr_of([] {
              info_error("%s", "on the screen");
              info_report_text("a node's text\n", 14);
            }));
  EXPECT_EQ((std::vector<std::string>{"on the screen", "a node's text"}), shown);
  EXPECT_EQ(1, info_error_was_printed);
  accept = false;
  EXPECT_EQ("info: refused\n", stderr_of([] { info_error("refused"); }));
  info_report_sink = nullptr;
}

// write_all hands over every byte, also when a pipe takes them in parts,
// and gives up when the descriptor fails instead of trying for ever.
TEST(Report, WriteAllWritesEverythingOrStops) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  const std::string data(300000, 'q');  // more than a pipe holds
  size_t received = 0;
  std::thread reader([&] {
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
      received += static_cast<size_t>(n);
  });
  write_all(fds[1], data.data(), data.size());
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(data.size(), received);

  ASSERT_EQ(0, pipe(fds));
  close(fds[0]);
  void (*old)(int) = signal(SIGPIPE, SIG_IGN);
  write_all(fds[1], data.data(), data.size());  // EPIPE: returns
  signal(SIGPIPE, old);
  close(fds[1]);
}

}  // namespace
