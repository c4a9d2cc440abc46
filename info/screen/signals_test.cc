#include "screen/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "testing/fake-terminal.h"

namespace {

int usr1_seen = 0;
int prepared_when_seen = -1;
void previous_usr1(int) {
  usr1_seen++;
  prepared_when_seen = terminal_prepared_p;
}

int quit_seen = 0;
void previous_quit(int) {
  quit_seen++;
}

int ending_seen = 0;
int prepared_when_ending = -1;
void previous_ending(int) {
  ending_seen++;
  prepared_when_ending = terminal_prepared_p;
}

// What the handler writes to standard output while sig is raised.
std::string written_while_raising(int sig) {
  fflush(stdout);
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  int saved = dup(1);
  dup2(fds[1], 1);
  raise(sig);
  dup2(saved, 1);
  close(saved);
  close(fds[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0)
    out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  return out;
}

bool wakeup_readable() {
  struct pollfd p = {info_signal_wakeup_fd(), POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

class Signals : public ::testing::Test {
 protected:
  void SetUp() override {
    struct sigaction prev = {};
    prev.sa_handler = previous_usr1;
    sigemptyset(&prev.sa_mask);
    sigaction(SIGUSR1, &prev, nullptr);
    prev.sa_handler = previous_quit;
    sigaction(SIGQUIT, &prev, nullptr);
    prev.sa_handler = previous_ending;
    sigaction(SIGTERM, &prev, nullptr);
    sigaction(SIGHUP, &prev, nullptr);
    signal(SIGWINCH, SIG_DFL);
    setup_screen(80, 24);
    window_set_node_of_window(windows, &node);
    initialize_info_signal_handler();
    usr1_seen = 0;
    quit_seen = 0;
    ending_seen = 0;
  }
  void TearDown() override { terminal_prepared_p = 0; }
  StdinAtDevNull stdin_at_dev_null;
  std::string text = numbered_lines(100);
  NODE node = make_node(text, "Lines");
};

TEST_F(Signals, PreviousActionRunsWithTheTerminalHandedBackThenTheScreenIsRebuilt) {
  terminal_prepared_p = 1;
  raise(SIGUSR1);
  EXPECT_EQ(1, usr1_seen);
  EXPECT_EQ(0, prepared_when_seen);   // restored before the signal took effect
  EXPECT_EQ(1, terminal_prepared_p);  // and prepared again after
  EXPECT_TRUE(wakeup_readable());

  // The rebuild waits for the main flow, which finds the new size.
  fake.reset(100, 30);
  EXPECT_EQ(1, info_signal_pending_work());
  EXPECT_FALSE(wakeup_readable());
  EXPECT_EQ(0, info_signal_pending_work());
  EXPECT_EQ(100u, windows->width);
  EXPECT_EQ(28u, windows->height);
  EXPECT_EQ(29u, the_echo_area->first_row);
  EXPECT_EQ(1, fake.screen_clears);
  EXPECT_EQ("line 0", fake.row(0));
  EXPECT_TRUE(fake.row_inverse(28));  // the mode line at its new row

  // The handler put itself back.
  raise(SIGUSR1);
  EXPECT_EQ(2, usr1_seen);
  EXPECT_EQ(1, info_signal_pending_work());
}

TEST_F(Signals, StopAndQuitClearTheLastRowOfTheScreenHeightInForce) {
  const char *saved_goto = term_goto, *saved_clreol = term_clreol;
  term_goto = "\033[%i%p1%d;%p2%dH";
  term_clreol = "\033[K";
  // The height changes without a signal, as the command that sets it does;
  // the main flow's next wait for a key takes it up.
  screenheight = 10;
  EXPECT_EQ(0, info_signal_pending_work());
  terminal_prepared_p = 1;
  EXPECT_EQ(0u, written_while_raising(SIGQUIT).find("\033[10;1H\033[K"));
  EXPECT_EQ(1, quit_seen);
  EXPECT_EQ(1, info_signal_pending_work());
  term_goto = saved_goto;
  term_clreol = saved_clreol;
}

TEST_F(Signals, TerminationAndHangUpHandTheTerminalBackFirst) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    ending_seen = 0;
    prepared_when_ending = -1;
    terminal_prepared_p = 1;
    raise(sig);
    EXPECT_EQ(1, ending_seen);
    EXPECT_EQ(0, prepared_when_ending);  // restored before the signal took effect
    EXPECT_EQ(1, terminal_prepared_p);   // the previous action returned: prepared again
    EXPECT_EQ(1, info_signal_pending_work());
    struct sigaction now;
    sigaction(sig, nullptr, &now);
    EXPECT_EQ(&info_signal_proc, now.sa_handler);
  }
}

TEST_F(Signals, TerminationAndHangUpInheritedIgnoredStayIgnored) {
  // A second installation keeps the actions saved by the first.
  initialize_info_signal_handler();
  terminal_prepared_p = 1;
  raise(SIGTERM);
  EXPECT_EQ(1, ending_seen);

  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    signal(sig, SIG_IGN);
    initialize_info_signal_handler();
    struct sigaction now;
    sigaction(sig, nullptr, &now);
    EXPECT_EQ(SIG_IGN, now.sa_handler);
    raise(sig);  // still ignored: the test goes on
  }
  signal(SIGTERM, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
}

TEST_F(Signals, WorkArrivingBeforeTheScreenImageWaitsForIt) {
  free_display(the_display);
  the_display = nullptr;
  raise(SIGUSR1);
  EXPECT_EQ(0, info_signal_pending_work());
  display_initialize_display(80, 24);
  EXPECT_EQ(1, info_signal_pending_work());
  EXPECT_EQ(0, info_signal_pending_work());
}

}  // namespace
