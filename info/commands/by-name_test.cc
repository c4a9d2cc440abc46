#include "commands/by-name.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "commands/handlers.h"
#include "testing/echo-area-fixture.h"
#include "testing/fake-terminal.h"
#include "testing/loop-test.h"

namespace {

class ByName : public ::testing::Test {
 protected:
  std::string body = numbered_lines(100);
  NODE node = make_node(body);
  void SetUp() override { loop_test::start_session(&node); }
  void TearDown() override { alarm(0); }
  // Runs command in the node window on the keys, as if typed with the count.
  void run(COMMAND_FUNCTION *command, const std::string &keys, int count = 1,
           int explicit_arg = 0) {
    loop_test::feed(keys);
    info_explicit_arg = explicit_arg;
    command(windows, count, 0);
    info_initialize_numeric_arg();
  }
};

TEST_F(ByName, ExecuteCommand) {
  run(info_execute_command, "echo-area-yank\r");
  EXPECT_EQ("Cannot execute an `echo-area' command here.", fake.row(23));
  // The count and the keys of execute-command make the prompt.
  loop_test::written.clear();
  run(info_execute_command, "\a", 4, 1);
  EXPECT_NE(std::string::npos, loop_test::written.find("4 M-x "));
  EXPECT_EQ("Quit", fake.row(23));
  loop_test::written.clear();
  run(info_execute_command, "\a", -1, 0);
  EXPECT_NE(std::string::npos, loop_test::written.find("-1 M-x "));
  // The command runs in the active window with the count.
  run(info_execute_command, "move-to-window-line\r", 5, 1);
  EXPECT_EQ(5 * 7, windows->point);
  run(info_execute_command, "\r");  // nothing typed: nothing happens
  EXPECT_EQ("", fake.row(23));
}

TEST_F(ByName, DescribeCommandAndWhereIs) {
  run(describe_command, "tile-w\r");
  EXPECT_EQ("tile-windows: Divide the available screen space among the visible windows.",
            fake.row(23));
  run(info_where_is, "describe-variable\r");
  EXPECT_EQ("describe-variable can only be invoked via M-x describe-variable.", fake.row(23));
  run(info_where_is, "split-window\r");
  EXPECT_EQ("split-window can be invoked via C-x 2.", fake.row(23));
  // In a map where neither the command nor execute-command has keys.
  KEYMAP *saved = windows->keymap;
  windows->keymap = keymap_make_keymap();
  run(info_where_is, "split-window\r");
  EXPECT_EQ("`split-window' is not on any keys", fake.row(23));
  windows->keymap = saved;
  run(info_where_is, "\a");
  EXPECT_EQ("Quit", fake.row(23));
}

TEST_F(ByName, SetScreenHeight) {
  struct Case {
    int count, explicit_arg;
    const char *keys;
    int want;
  };
  const Case cases[] = {
      {20, 1, "", 20},
      {1, 0, "\r", 24},
      {1, 0, "18\r", 18},
      {1, 0, "3\r", 6},
      {1, 0, "-4\r", 6},
      {1, 1, "", 6},
      {1, 0, "22abc\r", 22},
      // No terminal has more lines; more would fill memory with screen rows.
      {1, 0, "2000000000\r", 65535},
      {INT_MAX, 1, "", 65535},
  };
  for (const Case &c : cases) {
    loop_test::start_session(&node);
    fake.reset_counts();
    run(set_screen_height, c.keys, c.count, c.explicit_arg);
    EXPECT_EQ(c.want, screenheight) << c.keys;
    EXPECT_EQ(static_cast<uint64_t>(c.want), the_screen->height) << c.keys;
    EXPECT_EQ(static_cast<uint64_t>(c.want - 1), the_echo_area->first_row) << c.keys;
    EXPECT_EQ(static_cast<uint64_t>(c.want - 2), windows->height) << c.keys;
    EXPECT_EQ(1, fake.screen_clears) << c.keys;
  }
  // The same height redraws the windows as they were.
  loop_test::start_session(&node);
  run(set_screen_height, "\r");
  EXPECT_EQ("line 0", fake.row(0));
  EXPECT_EQ("line 21", fake.row(21));
  run(set_screen_height, "\a");
  EXPECT_EQ("Quit", fake.row(23));
  EXPECT_EQ(24, screenheight);
}

// execute-command run from within a read: a nested read, after which the
// outer read goes on as it was.

using loop_test::bind_in_echo_area;

TEST_F(Reads, NestedReadRestoresTheOuterOne) {
  // M-x in the echo area runs a command by name from within the read.
  bind_in_echo_area("\033x", &function_doc_array[CMD_info_execute_command]);
  // C-u M-x echo-area-forward RET: the count reaches the command, which
  // moves point in the outer read's line.
  EXPECT_EQ("abcdXef", read("abcdef\x01\x15\033xecho-area-forward\rX\r"));
  // The nested read's first TAB completes (echo-area-k to echo-area-kill-):
  // it does not follow the outer read's TAB. Then the killed text is yanked.
  REFERENCE **list = make_list({"alpha", "beta"});
  EXPECT_EQ("alphaX", read("a\t\x01\033xecho-area-k\tline\r\x19X\r", list, 0));
  info_free_references(list);
  // An aborted nested read leaves the outer line, prompt and point as they
  // were (C-o feeds the keys after each C-g).
  bind_in_echo_area("\x0f", &loop_test::next_part_command);
  loop_test::parts = {"\a\x0f", "\aX\r"};
  EXPECT_EQ("abXc", read("abc\x02\033xecho\x0f"));
  bind_in_echo_area("\033x", nullptr);
  bind_in_echo_area("\x0f", nullptr);
}

TEST_F(Reads, NestedListingKeepsTheOuterWindow) {
  REFERENCE **outer = make_list({"alpha", "beta"});
  bind_in_echo_area("\033x", &function_doc_array[CMD_info_execute_command]);
  static std::vector<bool> window_seen;
  window_seen.clear();
  probe_action = [](WINDOW *, int, unsigned char) {
    window_seen.push_back(echo_area_completions_window != nullptr);
  };
  bind_in_echo_area("\x0f", &probe);  // C-o
  // The outer read lists, a nested read lists and ends with an empty answer,
  // the outer read still has its window, then it ends and the window goes.
  EXPECT_EQ("beta", read("?\033xecho-area-y?\x01\x0b\r\x0f"
                         "b\r",
                         outer));
  EXPECT_EQ(std::vector<bool>{true}, window_seen);
  EXPECT_EQ(nullptr, windows->next);
  EXPECT_EQ(&node, windows->node);
  bind_in_echo_area("\033x", nullptr);
  bind_in_echo_area("\x0f", nullptr);
  info_free_references(outer);
}

}  // namespace
