/*
 * Checks the table of user variables: its order and starting values, how set_variable_to_value
 * reads a text, and the completion list made from the names. The tests change the program's real
 * settings, so the fixture copies the value of every row before a test and writes the copies back
 * after it. Walks over info_variables end at the row whose name is null.
 */
#include "variables.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "info-utils.h"
#include "info.h"

namespace {

class VariablesTest : public ::testing::Test {
 protected:
  std::vector<int> saved;
  void SetUp() override {
    for (INFO_VARIABLE *v = info_variables; v->name; v++)
      saved.push_back(*v->value);
  }
  // Values go back by position, in the order SetUp read them. The two scroll-behaviour rows share
  // one int, which is saved twice with the same value, so writing it twice does no harm.
  void TearDown() override {
    size_t i = 0;
    for (INFO_VARIABLE *v = info_variables; v->name; v++)
      *v->value = saved[i++];
  }
};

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
    // Compares addresses: a row must point to this very array, or to none for a numeric setting.
    EXPECT_EQ(row.choices, v.choices) << row.name;
    EXPECT_NE(nullptr, v.doc);
  }
  // After 13 rows i is 13, which must be the end row, so a setting added to the table needs a row
  // here too.
  EXPECT_EQ(nullptr, info_variables[i].name);
  EXPECT_EQ(info_variables[6].value, info_variables[7].value);  // two names of one setting
}

// The cases run in order without a reset, and a rejected one expects the value left before it:
// "page only" keeps the 1 set by "Next Only", and the last two keep INT_MIN.
TEST_F(VariablesTest, SettingFromText) {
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

TEST_F(VariablesTest, CompletionsAreTheNamesInOrder) {
  REFERENCE **items = make_variable_completions_array();
  int i = 0;
  for (; items[i]; i++) {
    EXPECT_STREQ(info_variables[i].name, items[i]->label);
    EXPECT_EQ(nullptr, items[i]->nodename);
    free(items[i]->label);
    free(items[i]);
  }
  // Both lists must end at the same index, so no name is left out.
  EXPECT_EQ(nullptr, info_variables[i].name);
  free(items);
}

}  // namespace
