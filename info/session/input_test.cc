#include "session/input.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "screen/signals.h"
#include "testing/session-fixture.h"
#include "testing/testfiles.h"
#include "xalloc.h"

namespace {

std::string keys_handed_out(int n) {
  std::string got;
  for (int i = 0; i < n; i++)
    got += static_cast<char>(info_get_input_char());
  return got;
}

TEST(Typeahead, OrderCtrlGAndPushedBackKeys) {
  KeyPipe keys;
  struct Case {
    const char *typed;
    int pushed;  // key pushed back before reading, or 0
    const char *handed_out;
  } cases[] = {
      {"abc", 0, "abc"},
      // C-g drops what was typed before it and comes first.
      {"ab\007cd", 0, "\007cd"},
      {"a\007b\007c", 0, "\007c"},
      // A pushed-back key comes before the ring.
      {"ab", 'x', "xab"},
  };
  for (const Case &c : cases) {
    keys.type(c.typed);
    info_gather_typeahead();
    if (c.pushed) info_set_pending_input(static_cast<unsigned char>(c.pushed));
    EXPECT_EQ(c.handed_out, keys_handed_out(static_cast<int>(strlen(c.handed_out)))) << c.typed;
    EXPECT_EQ(0, info_any_buffered_input_p()) << c.typed;
  }
}

TEST(Typeahead, RingHolds511KeysAndLeavesTheRestUnread) {
  KeyPipe keys;
  keys.type(std::string(600, 'k'));
  EXPECT_EQ(1, info_any_buffered_input_p());
  EXPECT_EQ(0, info_input_buffer_space_available());
  unsigned char k;
  int taken = 0;
  while (info_get_key_from_typeahead(&k))
    taken++;
  EXPECT_EQ(511, taken);
  info_gather_typeahead();
  EXPECT_EQ(511 - 89, info_input_buffer_space_available());
  EXPECT_EQ(std::string(89, 'k'), keys_handed_out(89));
}

TEST(Dribble, RecordsEachKeyOnceInTheOrderHandedOut) {
  TempDir tmp;
  std::string record = tmp.path("keys");
  KeyPipe keys;
  open_dribble_file(record.c_str());
  ASSERT_NE(nullptr, info_dribble_file);
  keys.type("ab");
  EXPECT_EQ('a', info_get_input_char());
  // A key given back by a command is handed out again but recorded once,
  // so that a replay does not run it twice.
  info_set_pending_input('a');
  EXPECT_EQ("ab", keys_handed_out(2));
  // A C-g taken from the typeahead was never handed out: it is recorded.
  keys.type("x\007y");
  info_gather_typeahead();
  EXPECT_EQ("\007y", keys_handed_out(2));
  close_dribble_file();
  EXPECT_EQ(nullptr, info_dribble_file);
  std::ifstream in(record, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ("ab\007y", data);
  // A record that cannot be created is no record, and no crash.
  open_dribble_file(tmp.path("no/such/dir").c_str());
  EXPECT_EQ(nullptr, info_dribble_file);
  dribble('z');
}

TEST(Restore, ReplaysEveryKeyThenReadsTheTerminal) {
  TempDir tmp;
  ensure_stdin_open();
  KeyPipe::drain_input();
  display_inhibited = 0;
  // Standard input stands for the terminal: a pipe with one key waiting.
  int term[2];
  ASSERT_EQ(0, pipe(term));
  int saved_stdin = dup(0);
  dup2(term[0], 0);
  close(term[0]);
  if (write(term[1], "z", 1) != 1) FAIL();

  info_set_input_from_file(tmp.path("missing").c_str());
  EXPECT_EQ(nullptr, info_input_stream);  // ignored, silently
  EXPECT_EQ(0, display_inhibited);
  tmp.write("keys", "a\007b\007");
  info_set_input_from_file(tmp.path("keys").c_str());
  EXPECT_EQ(1, display_inhibited);
  // A recorded C-g is replayed in its place; it drops nothing.
  info_gather_typeahead();
  EXPECT_EQ(0, info_input_pending_p());
  EXPECT_EQ("a\007b\007", keys_handed_out(4));
  EXPECT_EQ(1, display_inhibited);
  EXPECT_EQ('z', info_get_input_char());
  EXPECT_EQ(stdin, info_input_stream);
  EXPECT_EQ(0, display_inhibited);

  dup2(saved_stdin, 0);
  close(saved_stdin);
  close(term[1]);
  info_input_stream = nullptr;
}

// The terminal that keys are typed on while a drawing is under way: the
// drawing's first look for typeahead finds "q" (and stops), and "z" comes
// after that look, so that only the ring holds the "q".
int typed_during_drawing_fd = -1;

int type_during_drawing() {
  if (typed_during_drawing_fd < 0) return info_any_buffered_input_p();
  if (write(typed_during_drawing_fd, "q", 1) != 1) abort();
  int waiting = info_any_buffered_input_p();
  if (write(typed_during_drawing_fd, "z", 1) != 1) abort();
  typed_during_drawing_fd = -1;
  return waiting;
}

// The drawings that the wait for a key makes itself, after a resize and
// at the end of a replayed record, are cut short by keys typed meanwhile;
// those keys, gathered into the ring, come before the next ones read.
TEST(Typeahead, KeysTypedDuringADrawingOfTheWaitComeFirst) {
  StdinAtDevNull stdin_at_dev_null;
  std::string text = numbered_lines(100);
  NODE node = make_node(text, "Lines");
  TempDir tmp;
  tmp.write("record", "a");
  for (const char *drawing : {"resize", "end of the record"}) {
    SCOPED_TRACE(drawing);
    signal(SIGWINCH, SIG_DFL);
    start_reader();
    window_set_node_of_window(windows, &node);
    initialize_info_signal_handler();
    display_typeahead_p = type_during_drawing;
    if (strcmp(drawing, "resize") == 0) {
      KeyPipe keys;
      typed_during_drawing_fd = keys.fds[1];
      raise(SIGWINCH);
      EXPECT_EQ("qz", keys_handed_out(2));
    } else {
      // Standard input stands for the terminal after the record.
      int term[2];
      ASSERT_EQ(0, pipe(term));
      int saved_stdin = dup(0);
      dup2(term[0], 0);
      close(term[0]);
      KeyPipe::drain_input();
      info_set_input_from_file(tmp.path("record").c_str());
      typed_during_drawing_fd = term[1];
      EXPECT_EQ("aqz", keys_handed_out(3));
      dup2(saved_stdin, 0);
      close(saved_stdin);
      close(term[1]);
      info_input_stream = nullptr;
    }
    EXPECT_EQ(-1, typed_during_drawing_fd) << "no drawing looked for typeahead";
    typed_during_drawing_fd = -1;
    terminal_prepared_p = 0;
    signal(SIGWINCH, SIG_DFL);
  }
}

TEST(InputDeathTest, EndOfTerminalInputRestoresTheTerminalAndExitsZero) {
  EXPECT_EXIT(
      {
        KeyPipe keys;
        close(keys.fds[1]);
        keys.fds[1] = -1;
        terminal_unprep_terminal_hook = [] { fputs("terminal restored\n", stderr); };
        info_get_input_char();
      },
      ::testing::ExitedWithCode(0), "terminal restored");
}

TEST(InputDeathTest, RunningOutOfMemoryInASessionRestoresTheTerminal) {
  EXPECT_EXIT(
      {
        start_reader();
        std::string text = "a node\n";
        NODE node = make_node(text);
        initialize_info_session(&node, 1);
        terminal_unprep_terminal_hook = [] { fputs("terminal restored\n", stderr); };
        xalloc_die();
      },
      ::testing::ExitedWithCode(1), "memory exhausted.*terminal restored");
}

// Dispatch and the numeric argument.

}  // namespace
