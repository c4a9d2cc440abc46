#include "session/dispatch.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "testing/session-fixture.h"
#include "testing/testfiles.h"

namespace {

std::string hundred_text = numbered_lines(100);
NODE hundred = make_node(hundred_text, "Hundred");
std::string empty_text;
NODE empty_node = make_node(empty_text, "Empty");

struct Call {
  int count;
  unsigned char key;
};
std::vector<Call> calls;
void record_command(WINDOW *, int count, unsigned char key) {
  calls.push_back({count, key});
}
void push_back_command(WINDOW *, int, unsigned char) {
  info_set_pending_input('w');
}
COMMAND recorder = {record_command, "test-record", nullptr, ""};
COMMAND pusher = {push_back_command, "test-push-back", nullptr, ""};

void bind(const char *keys, COMMAND *command) {
  KEYMAP_ENTRY entry{};
  entry.kind = KM_COMMAND;
  entry.command = command;
  keymap_bind_keyseq(info_keymap, keys, &entry);
}

// Reads one key and dispatches it as the loop does.
void dispatch_one() {
  info_initialize_numeric_arg();
  initialize_keyseq();
  unsigned char key = info_get_input_char();
  info_dispatch_on_key(key, active_window->keymap);
}

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    start_reader();
    window_set_node_of_window(active_window, &hundred);
    calls.clear();
    bind("w", &recorder);
    bind("\xf7", &recorder);  // M-w
  }
  void TearDown() override {
    bind("w", nullptr);
    bind("\xf7", nullptr);
  }
  KeyPipe keys;
};

TEST_F(Dispatch, NumericArgument) {
  struct Case {
    const char *typed;
    int count;
  } cases[] = {
      {"w", 1},
      {"\025w", 4},       // C-u
      {"\025\025w", 16},  // C-u C-u
      {"\025-w", -1},     // C-u -
      {"\0253w", 3},      // the digit replaces the 4
      {"\02512w", 12},    //
      {"\xb5\xb2w", 52},  // M-5 M-2
      {"\0335"
       "2w",
       52},               // ESC 5 2
      {"\033-5w", -5},    // ESC - 5
      {"\xad\xb3w", -3},  // M-- M-3
      {"\0339"
       "99999999999999999999w",
       INT_MAX},  // saturates
      {"\025\025\025\025\025\025\025\025\025\025\025\025\025\025\025\025\025\025w", INT_MAX},
  };
  for (const Case &c : cases) {
    calls.clear();
    keys.type(c.typed);
    dispatch_one();
    ASSERT_EQ(1u, calls.size()) << c.typed;
    EXPECT_EQ(c.count, calls[0].count) << c.typed;
    EXPECT_EQ('w', calls[0].key) << c.typed;
  }
}

TEST_F(Dispatch, MinusAfterDigitsRunsItsCommandWithTheCount) {
  bind("-", &recorder);
  keys.type("\03315-");
  dispatch_one();
  bind("-", nullptr);
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(15, calls[0].count);
  EXPECT_EQ('-', calls[0].key);
}

TEST_F(Dispatch, KeysBoundToTheDigitLoopNeverReenterIt) {
  // As in the vi-like style: "-" adds to the argument too. After a digit it
  // can neither count nor be run, so the argument ends there; a key bound
  // to the loop that is no digit ends it as well.
  COMMAND *add_digit = &function_doc_array[CMD_info_add_digit_to_numeric_arg];
  bind("-", add_digit);
  bind("j", add_digit);
  keys.type(
      "\0331-w"
      "jw"
      "-7w");
  for (int i = 0; i < 5; i++)
    dispatch_one();
  bind("-", nullptr);
  bind("j", nullptr);
  // Each w runs on its own after the argument ended; a leading minus still counts.
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ(1, calls[0].count);
  EXPECT_EQ(1, calls[1].count);
  EXPECT_EQ(-7, calls[2].count);
}

TEST_F(Dispatch, UpperCaseKeysRunTheLowerCaseBinding) {
  keys.type("W\xd7");  // W, M-W
  dispatch_one();
  dispatch_one();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ('w', calls[0].key);
  EXPECT_EQ(0xf7, calls[1].key);
  // N has its own binding after C-x: search-previous, not C-x n.
  bind("\030N", &recorder);
  keys.type("\030N");
  dispatch_one();
  bind("\030N", &function_doc_array[CMD_info_search_previous]);
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ('N', calls[2].key);
}

TEST_F(Dispatch, UnboundKeysAreReported) {
  struct Case {
    std::string typed;
    const char *message;
  } cases[] = {
      {"\030z", "Unknown command (C-x z)."},
      {"\033\033z", "Unknown command (ESC ESC z)."},
      {"%", "Unknown command (%)."},  // a key name is never a format
      {"~", "Unknown command (~)."},  // do-lowercase-version without a lower case
      // The key C-@ is a NUL byte: it is named, not taken for the end.
      {std::string(1, '\0'), "Unknown command (C-@)."},
      {std::string("\030\0", 2), "Unknown command (C-x C-@)."},
  };
  bind("~", &function_doc_array[CMD_info_do_lowercase_version]);
  for (const Case &c : cases) {
    fake.reset_counts();
    keys.type(c.typed);
    dispatch_one();
    EXPECT_EQ(c.message, echo_row()) << c.typed;
    EXPECT_EQ(1, fake.bells) << c.typed;
  }
  bind("~", nullptr);
  EXPECT_TRUE(calls.empty());
}

TEST_F(Dispatch, LastCommand) {
  // A command that leaves a key pushed back is not recorded.
  bind("j", &pusher);
  keys.type("wj");
  dispatch_one();
  EXPECT_EQ(record_command, info_last_executed_command);
  dispatch_one();
  EXPECT_EQ(record_command, info_last_executed_command);
  EXPECT_EQ('w', info_input_pending_p());
  dispatch_one();  // the pushed-back w
  EXPECT_EQ(2u, calls.size());
  bind("j", nullptr);
  // The command a numeric argument ends with is the last command, so that
  // a count before quit still quits.
  keys.type("\025q");
  dispatch_one();
  EXPECT_EQ(info_quit, info_last_executed_command);
  // Abort resets the argument and the pushed-back key.
  info_numeric_arg = 7;
  info_set_pending_input('x');
  info_abort_key(active_window, 1, 7);
  EXPECT_EQ(1, info_numeric_arg);
  EXPECT_EQ(0, info_input_pending_p());
  EXPECT_EQ(nullptr, info_last_executed_command);
  EXPECT_EQ("Quit", echo_row());
}

// Window lines, redraw and the first line shown.

}  // namespace
