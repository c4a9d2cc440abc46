#include "screen/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Sends what stdout receives meanwhile to a temporary file (so the window-size
// query fails as on a pipe) and hands it back.
class CaptureStdout {
 public:
  CaptureStdout() {
    fflush(stdout);
    tmp_ = tmpfile();
    saved_ = dup(1);
    dup2(fileno(tmp_), 1);
  }
  std::string finish() {
    fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    std::string out;
    rewind(tmp_);
    int c;
    while ((c = getc(tmp_)) != EOF)
      out += static_cast<char>(c);
    fclose(tmp_);
    return out;
  }
  // What has reached the file so far, without flushing stdout's buffer.
  std::string arrived() const {
    std::string out(4096, '\0');
    ssize_t n = pread(fileno(tmp_), out.data(), out.size(), 0);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
  }

 private:
  FILE *tmp_;
  int saved_;
};

void set_env(const char *name, const char *value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

// Initialises the layer for a terminal type with stdout not a terminal.
std::string initialize(const char *type) {
  CaptureStdout cap;
  terminal_initialize_terminal(type);
  return cap.finish();
}

std::vector<std::string> calls;

TEST(Terminal, EveryOperationCallsItsHook) {
  calls.clear();
  terminal_goto_xy_hook = [](int x, int y) {
    calls.push_back("goto " + std::to_string(x) + "," + std::to_string(y));
  };
  terminal_put_text_hook = [](const char *s) { calls.push_back(std::string("put ") + s); };
  terminal_write_chars_hook = [](const char *s, size_t n) {
    calls.push_back("write " + std::string(s, n));
  };
  terminal_clear_to_eol_hook = [] { calls.push_back("eol"); };
  terminal_clear_screen_hook = [] { calls.push_back("clear"); };
  terminal_up_line_hook = [] { calls.push_back("up"); };
  terminal_down_line_hook = [] { calls.push_back("down"); };
  terminal_begin_inverse_hook = [] { calls.push_back("inverse"); };
  terminal_end_inverse_hook = [] { calls.push_back("normal"); };
  terminal_ring_bell_hook = [] { calls.push_back("bell"); };
  terminal_scroll_terminal_hook = [](int s, int e, int a) {
    calls.push_back("scroll " + std::to_string(s) + "," + std::to_string(e) + "," +
                    std::to_string(a));
  };
  terminal_new_terminal_hook = [](const char *t) { calls.push_back(std::string("new ") + t); };
  terminal_get_screen_size_hook = [] { calls.push_back("size"); };
  terminal_initialize_terminal_hook = [](const char *t) {
    calls.push_back(std::string("init ") + t);
  };
  terminal_prep_terminal_hook = [] { calls.push_back("prep"); };
  terminal_unprep_terminal_hook = [] { calls.push_back("unprep"); };

  CaptureStdout cap;
  terminal_is_dumb_p = 1;
  terminal_goto_xy(3, 4);
  terminal_put_text("ab");
  terminal_write_chars("cde", 2);
  terminal_clear_to_eol();
  terminal_clear_screen();
  terminal_up_line();
  terminal_down_line();
  terminal_begin_inverse();
  terminal_end_inverse();
  terminal_ring_bell();
  terminal_scroll_terminal(1, 5, -2);
  terminal_new_terminal("vt100");
  terminal_get_screen_size();
  terminal_initialize_terminal("xterm");
  terminal_prep_terminal();
  terminal_unprep_terminal();
  EXPECT_EQ("", cap.finish());
  EXPECT_EQ((std::vector<std::string>{"goto 3,4", "put ab", "write cd", "eol", "clear", "up",
                                      "down", "inverse", "normal", "bell", "scroll 1,5,-2",
                                      "new vt100", "size", "init xterm", "prep", "unprep"}),
            calls);
  EXPECT_EQ(0, terminal_is_dumb_p);  // cleared even when a hook takes over

  for (auto *hook :
       {&terminal_clear_to_eol_hook, &terminal_clear_screen_hook, &terminal_up_line_hook,
        &terminal_down_line_hook, &terminal_begin_inverse_hook, &terminal_end_inverse_hook,
        &terminal_ring_bell_hook, &terminal_get_screen_size_hook, &terminal_prep_terminal_hook,
        &terminal_unprep_terminal_hook})
    *hook = nullptr;
  terminal_goto_xy_hook = nullptr;
  terminal_put_text_hook = nullptr;
  terminal_write_chars_hook = nullptr;
  terminal_scroll_terminal_hook = nullptr;
  terminal_new_terminal_hook = nullptr;
  terminal_initialize_terminal_hook = nullptr;
}

TEST(Terminal, DumbAndUnknownTerminals) {
  set_env("TERM", nullptr);
  initialize(nullptr);
  EXPECT_STREQ("dumb", term_name);
  EXPECT_TRUE(terminal_is_dumb_p);
  EXPECT_EQ(nullptr, term_goto);

  // Also after a known type: none of its strings linger.
  initialize("xterm");
  initialize("no-such-terminal-type");
  EXPECT_STREQ("no-such-terminal-type", term_name);
  EXPECT_TRUE(terminal_is_dumb_p);
  EXPECT_FALSE(terminal_can_scroll);
  EXPECT_EQ(nullptr, term_goto);
  EXPECT_EQ(nullptr, term_ku);

  set_env("TERM", "xterm");
  initialize(nullptr);
  EXPECT_STREQ("xterm", term_name);
  EXPECT_FALSE(terminal_is_dumb_p);
  EXPECT_TRUE(terminal_can_scroll);
  for (const char *key :
       {term_ku, term_kd, term_kr, term_kl, term_kP, term_kN, term_kh, term_ke, term_ki, term_kx})
    EXPECT_NE(nullptr, key);
  EXPECT_STREQ("\033[A", term_up);
}

TEST(Terminal, ScreenSizeFallbacks) {
  struct Case {
    const char *type, *columns, *lines;
    int width, height;
  } cases[] = {
      {"xterm", "100", "30", 100, 30},
      {"xterm", nullptr, nullptr, 80, 24},             // the description's co and li
      {"xterm", "abc", "0", 80, 24},                   // not numbers: the description
      {"no-such-terminal-type", "abc", "-3", 80, 24},  // nothing at all
      {"no-such-terminal-type", "132", nullptr, 132, 24},
      {"xterm", "65535", "2000000000", 65535, 24},  // no terminal has that many rows
  };
  for (const Case &c : cases) {
    set_env("COLUMNS", c.columns);
    set_env("LINES", c.lines);
    initialize(c.type);
    EXPECT_EQ(c.width, screenwidth) << c.type << " " << (c.columns ? c.columns : "-");
    EXPECT_EQ(c.height, screenheight) << c.type << " " << (c.lines ? c.lines : "-");
  }
  set_env("COLUMNS", nullptr);
  set_env("LINES", nullptr);
}

TEST(Terminal, ScrollingByLineInsertionAndDeletion) {
  initialize("xterm");
  ASSERT_TRUE(terminal_can_scroll);
  CaptureStdout cap;
  terminal_scroll_terminal(2, 10, 3);   // rows 2-9 down by 3
  terminal_scroll_terminal(5, 10, -2);  // rows 5-9 up by 2
  terminal_scroll_terminal(5, 10, 0);
  EXPECT_EQ(
      "\033[11;1H\033[3M\033[3;1H\033[3L"
      "\033[4;1H\033[2M\033[9;1H\033[2L",
      cap.finish());

  // Without the many-lines strings the one-line strings go once per line.
  term_AL = term_DL = nullptr;
  CaptureStdout one;
  terminal_scroll_terminal(0, 4, 2);
  EXPECT_EQ("\033[5;1H\033[M\033[M\033[1;1H\033[L\033[L", one.finish());

  terminal_can_scroll = 0;
  CaptureStdout none;
  terminal_scroll_terminal(0, 4, 2);
  EXPECT_EQ("", none.finish());
}

TEST(Terminal, StandoutAndBells) {
  initialize("xterm");
  ASSERT_NE(nullptr, term_invbeg);
  ASSERT_TRUE(terminal_has_visible_bell_p);
  CaptureStdout cap;
  terminal_begin_inverse();
  terminal_end_inverse();
  std::string both = cap.finish();
  EXPECT_EQ(std::string(term_invbeg) + term_invend, both);

  // Visible only when the terminal can and the user asks.
  terminal_use_visible_bell_p = 0;
  CaptureStdout beep;
  terminal_ring_bell();
  EXPECT_EQ("\007", beep.finish());
  terminal_use_visible_bell_p = 1;
  CaptureStdout flash;
  terminal_ring_bell();
  EXPECT_NE(std::string::npos, flash.finish().find("\033[?5h"));
  terminal_use_visible_bell_p = 0;

  // A bell reaches the terminal when it is rung, not with the next
  // redisplay's flush: a key that only rings waits for the next key.
  CaptureStdout rung;
  terminal_ring_bell();
  std::string arrived = rung.arrived();
  rung.finish();
  EXPECT_EQ("\007", arrived);

  // Missing strings make their operations send nothing.
  term_invbeg = term_invend = term_clreol = term_up = nullptr;
  CaptureStdout missing;
  terminal_begin_inverse();
  terminal_end_inverse();
  terminal_clear_to_eol();
  terminal_up_line();
  terminal_write_chars("x", 0);
  EXPECT_EQ("", missing.finish());
}

// A pseudo-terminal on standard input for the mode tests.
class Modes : public ::testing::Test {
 protected:
  int master_ = -1, saved_stdin_ = -1;
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(0, grantpt(master_));
    ASSERT_EQ(0, unlockpt(master_));
    int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    saved_stdin_ = dup(0);
    dup2(slave, 0);
    close(slave);
    struct termios t;
    tcgetattr(0, &t);
    t.c_cc[VINTR] = 127;
    t.c_cc[VLNEXT] = 22;
    t.c_lflag |= ICANON | ECHO;
    tcsetattr(0, TCSANOW, &t);
    initialize("xterm");
  }
  void TearDown() override {
    dup2(saved_stdin_, 0);
    close(saved_stdin_);
    close(master_);
  }
  static struct termios now() {
    struct termios t;
    tcgetattr(0, &t);
    return t;
  }
};

TEST_F(Modes, PrepareAndRestore) {
  struct sigaction before;
  sigaction(SIGWINCH, nullptr, &before);
  CaptureStdout cap;
  terminal_prep_terminal();
  std::string sent = cap.finish();
  EXPECT_TRUE(terminal_prepared_p);
  EXPECT_NE(std::string::npos, sent.find(term_keypad_on));
  EXPECT_NE(std::string::npos, sent.find(term_begin_use));
  struct sigaction after;
  sigaction(SIGWINCH, nullptr, &after);
  EXPECT_EQ(before.sa_handler, after.sa_handler);

  struct termios t = now();
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
  EXPECT_FALSE(t.c_iflag & (ICRNL | IXON | ISTRIP));
  EXPECT_EQ(1, t.c_cc[VMIN]);
  EXPECT_EQ(0, t.c_cc[VTIME]);
  EXPECT_EQ(_POSIX_VDISABLE, t.c_cc[VINTR]);
  EXPECT_EQ(_POSIX_VDISABLE, t.c_cc[VLNEXT]);

  CaptureStdout back;
  terminal_unprep_terminal();
  sent = back.finish();
  EXPECT_NE(std::string::npos, sent.find(term_end_use));
  t = now();
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_EQ(127, t.c_cc[VINTR]);
  EXPECT_EQ(22, t.c_cc[VLNEXT]);

  // Restoring again, without a prepare in between, changes and sends nothing.
  t.c_cc[VINTR] = 3;
  tcsetattr(0, TCSANOW, &t);
  CaptureStdout again;
  terminal_unprep_terminal();
  EXPECT_EQ("", again.finish());
  EXPECT_EQ(3, now().c_cc[VINTR]);
}

TEST_F(Modes, PreparingTwiceRestoresTheSecondSettings) {
  CaptureStdout cap;
  terminal_prep_terminal();
  terminal_prep_terminal();
  terminal_unprep_terminal();
  cap.finish();
  EXPECT_FALSE(now().c_lflag & ICANON);
}

}  // namespace
