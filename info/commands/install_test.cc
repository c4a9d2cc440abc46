/*
 * Checks the command table against sample rows written out by hand, then its closing entry, then
 * every pair of rows for duplicates. The handlers compared include those that install_commands
 * stores, so it must have run before the test.
 */
#include "commands/install.h"

#include <gtest/gtest.h>

#include "commands/handlers.h"
#include "session/command-table.h"

namespace {

TEST(CommandTable, RowsAreNumberedInOrder) {
  struct Row {
    int number;
    const char *name;
    COMMAND_FUNCTION *handler;
    // Compared as stored, with sequences such as \[index-search] still unexpanded.
    const char *doc;
  } rows[] = {
      {0, "next-line", info_next_line, "Move down to the next line"},
      {61, "isearch-forward", isearch_forward, "Search interactively for a string as you type it"},
      {73, "numeric-arg-digit-loop", info_numeric_arg_digit_loop,
       "Internally used by \\[universal-argument]"},
      {85, "echo-area-insert", ea_insert, "Insert this character"},
      {105, "next-index-match", info_next_index_match,
       "Go to the next matching index item from the last `\\[index-search]' command"},
      {112, "set-variable", set_variable, "Set the value of an Info variable"},
  };
  for (const Row &row : rows) {
    const COMMAND &c = function_doc_array[row.number];
    EXPECT_STREQ(row.name, c.name);
    EXPECT_EQ(row.handler, c.handler) << row.name;
    EXPECT_STREQ(row.doc, c.doc);
    // Holds only while nothing has yet filled in keys for these rows.
    EXPECT_EQ(nullptr, c.keys);
  }
  // The array has one entry beyond the last command, at index COMMAND_COUNT, and its handler, name
  // and doc must stay null.
  const COMMAND &end = function_doc_array[COMMAND_COUNT];
  EXPECT_EQ(nullptr, end.handler);
  EXPECT_EQ(nullptr, end.name);
  EXPECT_EQ(nullptr, end.doc);
  // Every row has its own handler and name.
  for (int i = 0; i < COMMAND_COUNT; i++) {
    // Stops at the first empty row, so two null handlers are never reported as duplicates.
    ASSERT_NE(nullptr, function_doc_array[i].handler) << i;
    // Looking only at earlier rows meets each pair once: row 3 is compared with 0, 1 and 2.
    for (int j = 0; j < i; j++) {
      EXPECT_NE(function_doc_array[j].handler, function_doc_array[i].handler) << i;
      EXPECT_STRNE(function_doc_array[j].name, function_doc_array[i].name) << i;
    }
  }
}

}  // namespace
