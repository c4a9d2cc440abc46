/*
 * Checks the variable table, the setting of variables from text, and the two interactive commands.
 * The base fixture saves every setting before a test and puts it back afterwards, so tests can
 * change the global settings freely. The derived fixture adds a session on a fake terminal, feeds
 * keys, calls a command directly and then looks at the settings, the echo area row or the output
 * written.
 */
#include "session/variables.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/references.h"
#include "testing/fake-terminal.h"
#include "testing/loop-test.h"

namespace {

class VariablesTest : public ::testing::Test {
 protected:
  // One value per table row, in table order. The setting shared by two rows is saved twice with
  // the same value, so restoring it twice does no harm.
  std::vector<int> saved;
  void SetUp() override {
    for (INFO_VARIABLE *v = info_variables; v->name; v++)
      saved.push_back(*v->value);
  }
  void TearDown() override {
    size_t i = 0;
    for (INFO_VARIABLE *v = info_variables; v->name; v++)
      *v->value = saved[i++];
  }
};

// The initial values hold only while no earlier test leaves a setting changed, which the fixture's
// restore ensures.
TEST_F(VariablesTest, TableInOrderWithInitialValues) {
  struct Row {
    const char *name;
    int initial;
    const char *const *choices;
  } rows[] = {
      {"automatic-footnotes", 0, on_off_choices},
      {"automatic-tiling", 0, on_off_choices},
      {"visible-bell", 0, on_off_choices},
      {"errors-ring-bell", 1, on_off_choices},
      {"gc-compressed-files", 0, on_off_choices},
      {"show-index-match", 1, on_off_choices},
      {"scroll-behaviour", 0, info_scroll_choices},
      {"scroll-behavior", 0, info_scroll_choices},
      {"scroll-step", 1, nullptr},
      {"cursor-movement-scrolls", 1, on_off_choices},
      {"ISO-Latin", 1, on_off_choices},
      {"scroll-last-node", 0, scroll_last_node_choices},
      {"min-search-length", 1, nullptr},
  };
  int i = 0;
  for (const Row &row : rows) {
    const INFO_VARIABLE &v = info_variables[i++];
    EXPECT_STREQ(row.name, v.name);
    EXPECT_EQ(row.initial, *v.value) << row.name;
    EXPECT_EQ(row.choices, v.choices) << row.name;
    EXPECT_NE(nullptr, v.doc);
  }
  // After the loop i is the number of expected rows, so a row added to the table without being
  // listed above fails here.
  EXPECT_EQ(nullptr, info_variables[i].name);
  EXPECT_EQ(info_variables[6].value, info_variables[7].value);  // two names of one setting
}

TEST_F(VariablesTest, SettingFromText) {
  // The cases run in order and build on each other. "page only" expects the 1 stored by "Next
  // Only" just before it, and the last two expect the INT_MIN left by the long negative number,
  // which shows that an unmatched name changes nothing.
  struct Case {
    const char *name, *value;
    int *variable;
    int expected;
  } cases[] = {
      {"scroll-behavior", "Page Only", &info_scroll_behaviour, 2},
      {"scroll-behaviour", "Next Only", &info_scroll_behaviour, 1},
      {"scroll-behaviour", "page only", &info_scroll_behaviour, 1},  // no such choice
      {"scroll-last-node", "Top", &scroll_last_node, 2},
      {"ISO-Latin", "on", &ISO_Latin_p, 1},
      {"ISO-Latin", "Off", &ISO_Latin_p, 0},
      {"errors-ring-bell", "Off", &info_error_rings_bell_p, 0},
      {"min-search-length", "12abc", &min_search_length, 12},
      {"min-search-length", "abc", &min_search_length, 0},
      {"min-search-length", " -3", &min_search_length, -3},
      {"scroll-step", "", &window_scroll_step, 0},
      {"scroll-step", "99999999999999999999", &window_scroll_step, INT_MAX},
      {"scroll-step", "-99999999999999999999", &window_scroll_step, INT_MIN},
      {"Scroll-step", "7", &window_scroll_step, INT_MIN},  // names match exactly
      {"scroll-speed", "3", &window_scroll_step, INT_MIN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    set_variable_to_value(c.name, c.value);
    EXPECT_EQ(c.expected, *c.variable);
  }
}

// The caller owns the result: each label, each item and then the array itself are freed here.
TEST_F(VariablesTest, CompletionsAreTheNamesInOrder) {
  REFERENCE **items = make_variable_completions_array();
  int i = 0;
  for (; items[i]; i++) {
    EXPECT_STREQ(info_variables[i].name, items[i]->label);
    EXPECT_EQ(nullptr, items[i]->nodename);
    free(items[i]->label);
    free(items[i]);
  }
  EXPECT_EQ(nullptr, info_variables[i].name);
  free(items);
}

// The commands, on keys fed to the interactive loop.
class VariableCommands : public VariablesTest {
 protected:
  // Must stay declared before node, since members are initialized in order of declaration and node
  // is made from this text.
  std::string body = numbered_lines(10);
  NODE node = make_node(body);
  void SetUp() override {
    // The settings are saved before the session starts, so anything the start changes is undone as
    // well.
    VariablesTest::SetUp();
    loop_test::start_session(&node);
  }
  void TearDown() override {
    // Cancels a pending alarm so that it cannot go off in a later test.
    alarm(0);
    VariablesTest::TearDown();
  }
  // The keys are queued first because the command reads its answers from them while it runs. The
  // command is called without the dispatcher, so the explicit-argument flag is set by hand; the
  // numeric argument is then initialized again, as the loop does before each key.
  void run(COMMAND_FUNCTION *command, const std::string &keys, int count = 1,
           int explicit_arg = 0) {
    loop_test::feed(keys);
    info_explicit_arg = explicit_arg;
    command(windows, count, 0);
    info_initialize_numeric_arg();
  }
};

TEST_F(VariableCommands, DescribeShowsTheValue) {
  run(describe_variable, "errors-ring-bell\r");
  EXPECT_EQ("errors-ring-bell (On): When \"On\", errors cause the bell to ring.", fake.row(23));
  // The tab completes "min-s" to the only name that begins so.
  run(describe_variable, "min-s\t\r");
  EXPECT_EQ("min-search-length (1): Minimal length of a search string.", fake.row(23));
  run(describe_variable, "\r");  // nothing read: nothing shown
  EXPECT_EQ("", fake.row(23));
}

TEST_F(VariableCommands, SetANumber) {
  struct Case {
    const char *keys;
    int count, explicit_arg;
    int want;
    const char *prompt;
  };
  // Each key string answers two prompts, first the name and then the value. With an empty value, 5
  // is taken as an explicit argument, 3 because it differs from 1, and a plain 1 gives way to the
  // current value, which is also 1.
  const Case cases[] = {
      {"min-search-length\r12abc\r", 1, 0, 12, "Set min-search-length to value (1): "},
      {"min-search-length\rabc\r", 1, 0, 0, nullptr},
      {"min-search-length\r  7  \r", 1, 0, 7, nullptr},
      {"min-search-length\r\r", 5, 1, 5, "Set min-search-length to value (5): "},
      {"min-search-length\r\r", 3, 0, 3, nullptr},
      {"min-search-length\r\r", 1, 0, 1, nullptr},
      {"scroll-step\r\x0f", 1, 0, 1, nullptr},  // the value read is aborted
  };
  loop_test::bind_in_echo_area("\x0f", &loop_test::next_part_command);
  for (const Case &c : cases) {
    min_search_length = 1;
    window_scroll_step = 1;
    loop_test::parts = {"\a"};
    // Emptied for each case, so that a prompt found below was written by this case.
    loop_test::written.clear();
    run(set_variable, c.keys, c.count, c.explicit_arg);
    int *value = strncmp(c.keys, "scroll-step", 11) == 0 ? &window_scroll_step : &min_search_length;
    EXPECT_EQ(c.want, *value) << c.keys;
    if (c.prompt) {
      EXPECT_NE(std::string::npos, loop_test::written.find(c.prompt)) << c.keys;
    }
  }
  // Unbinds the key again, so the binding does not outlast this test.
  loop_test::bind_in_echo_area("\x0f", nullptr);
}

TEST_F(VariableCommands, SetAChoice) {
  loop_test::written.clear();
  // Completion turns "page" into "Page Only", the name at index 2; the command itself compares
  // only full names.
  run(set_variable, "scroll-behavior\rpage\r");  // a unique beginning, any case
  EXPECT_NE(std::string::npos,
            loop_test::written.find("Set scroll-behavior to value (Continuous): "));
  EXPECT_EQ(2, info_scroll_behaviour);
  // The value set under one spelling is read back under the other, as both rows point to the same
  // setting. Finding the text at position 0 checks only how the row begins.
  run(describe_variable, "scroll-behaviour\r");
  EXPECT_EQ(0u, fake.row(23).find("scroll-behaviour (Page Only): Controls what happens"));
  run(set_variable, "automatic-tiling\ron\r");  // completes to the choice On
  EXPECT_EQ(1, auto_tiling_p);
  run(set_variable, "automatic-tiling\r\r");  // nothing typed: unchanged
  EXPECT_EQ(1, auto_tiling_p);
  // The read is aborted at the name prompt, so no value is asked for and the abort's report is
  // left on the row.
  run(set_variable, "\a");
  EXPECT_EQ("Quit", fake.row(23));
}

}  // namespace
