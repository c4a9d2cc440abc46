// The window commands: moving between windows, splitting, deleting and
// keeping one window, scrolling the other window, growing, tiling, wrapping
// and the search-mode switch.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "commands/search.h"
#include "commands/handlers.h"
#include "testing/wincmd-fixture.h"

namespace {

using wincmd_test::chain_length;
using wincmd_test::generated_node;
using wincmd_test::nth_window;

std::string lines(int n) {
  std::string text;
  for (int i = 0; i < n; i++)
    text += "line " + std::to_string(i) + "\n";
  return text;
}

class WindowCommands : public wincmd_test::Reader {
 protected:
  void SetUp() override {
    start({node_text("Top", "The top.\n* Menu:\n* Long::\n"), node_text("Long", lines(60)),
           node_text("Short", "short\n")});
    show(windows, "Top");
  }
  // Three windows: Top, Long, Short from the top; the first is active.
  void three_windows() {
    split(windows, "Long");
    split(windows->next, "Short");
    active_window = windows;
  }
  // Puts the window's first line shown and point at line.
  static void scroll_to(WINDOW *w, int line) {
    w->pagetop = line;
    w->point = w->line_starts[line] - w->node->contents;
  }
};

TEST_F(WindowCommands, NextAndPrevWindowGoRoundTheChainAndTheEchoArea) {
  three_windows();
  const int echo = 3;  // the echo area in the table
  struct Case {
    int from;
    COMMAND_FUNCTION *command;
    int count;
    bool reading;
    int to;
  } cases[] = {
      {0, info_next_window, 1, false, 1},
      {0, info_next_window, 3, false, 0},  // a full turn changes nothing
      {0, info_next_window, 0, false, 0},
      {0, info_next_window, -1, false, 2},
      {0, info_prev_window, 1, false, 2},
      {1, info_prev_window, 1, false, 0},
      {2, info_next_window, 1, false, 0},
      {0, info_next_window, INT_MAX, false, 1},  // INT_MAX % 3 == 1, at once
      {0, info_prev_window, INT_MIN, false, 1},
      {2, info_next_window, 1, true, echo},
      {echo, info_next_window, 1, true, 0},
      {0, info_prev_window, 1, true, echo},
      {echo, info_prev_window, 1, true, 2},
      {0, info_next_window, 4, true, 0},
  };
  for (const Case &c : cases) {
    echo_area_is_active = c.reading ? 1 : 0;
    WINDOW *from = c.from == echo ? the_echo_area : nth_window(c.from);
    WINDOW *to = c.to == echo ? the_echo_area : nth_window(c.to);
    active_window = from;
    window_unmark_chain(windows, WINDOW_NEEDS_UPDATE);
    c.command(from, c.count, 0);
    EXPECT_EQ(to, active_window) << c.from << " " << c.count << " " << c.reading;
    if (to != from && to != the_echo_area) {
      EXPECT_TRUE(to->flags & WINDOW_NEEDS_UPDATE);
    }
  }
}

TEST_F(WindowCommands, WithOneWindowThereIsNoOtherWindow) {
  for (COMMAND_FUNCTION *command : {info_next_window, info_prev_window, info_scroll_other_window,
                                    info_scroll_other_window_backward}) {
    window_clear_echo_area();
    command(windows, 1, 0);
    EXPECT_EQ("Only one window.", echo_row());
    EXPECT_EQ(windows, active_window);
  }
  // While a line is read the echo area is the other window.
  echo_area_is_active = 1;
  info_next_window(windows, 1, 0);
  EXPECT_EQ(the_echo_area, active_window);
}

TEST_F(WindowCommands, SplitKeepsTheOldWindowActiveAboveTheSamePlace) {
  show(windows, "Long");
  scroll_to(windows, 10);
  const int64_t point = windows->point + 3;
  windows->point = point;
  info_split_window(windows, 1, 0);
  ASSERT_EQ(2, chain_length());
  WINDOW *made = windows->next;
  EXPECT_EQ(windows, active_window);
  EXPECT_EQ(11u, windows->height);
  EXPECT_EQ(10u, made->height);
  EXPECT_EQ(12u, made->first_row);
  EXPECT_EQ(windows->node, made->node);
  EXPECT_EQ(10, made->pagetop);
  EXPECT_EQ(point, made->point);
  INFO_WINDOW *history = get_info_window_of_window(made);
  ASSERT_NE(nullptr, history);
  EXPECT_EQ(1, history->nodes_index);
  EXPECT_EQ(made->node, history->nodes[0]);
}

TEST_F(WindowCommands, SplitOfAGeneratedNodeShowsTheOldestDocumentNode) {
  show(windows, "Long");
  NODE *help = generated_node("help text\n");
  info_set_node_of_window(1, windows, help);
  info_split_window(windows, 1, 0);
  ASSERT_EQ(2, chain_length());
  EXPECT_EQ(help, windows->node);
  // Top was the first node of the first history: looked up afresh.
  NODE *top = get_info_window_of_window(windows)->nodes[0];
  EXPECT_EQ("Top", name_of(windows->next));
  EXPECT_NE(top, windows->next->node);
  EXPECT_EQ(top->contents, windows->next->node->contents);
}

TEST_F(WindowCommands, SplitOfAGeneratedNodeWithNothingElseShowsItTwice) {
  forget_window_and_nodes(windows);
  NODE *help = generated_node("help text\n");
  info_set_node_of_window(1, windows, help);
  info_split_window(windows, 1, 0);
  ASSERT_EQ(2, chain_length());
  EXPECT_EQ(help, windows->next->node);
}

TEST_F(WindowCommands, SplitOfASmallWindowIsRefused) {
  start({node_text("Top", "top\n")}, 80, 9);  // one window of 7 lines
  show(windows, "Top");
  info_split_window(windows, 1, 0);  // 4 and 2
  ASSERT_EQ(2, chain_length());
  info_split_window(windows->next, 1, 0);
  EXPECT_EQ(2, chain_length());
  EXPECT_EQ("Resulting window would be too small.", echo_row());
}

TEST_F(WindowCommands, AutomaticTilingEvensOutDocumentWindows) {
  auto_tiling_p = 1;
  info_split_window(windows, 1, 0);
  info_split_window(windows, 1, 0);
  ASSERT_EQ(3, chain_length());
  // The 23 rows above the echo area hold three mode lines and 20 text lines.
  EXPECT_EQ(6u, nth_window(0)->height);
  EXPECT_EQ(6u, nth_window(1)->height);
  EXPECT_EQ(8u, nth_window(2)->height);
  info_delete_window(nth_window(1), 1, 0);
  EXPECT_EQ(10u, nth_window(0)->height);
  EXPECT_EQ(11u, nth_window(1)->height);
  // A window showing a generated node keeps its size.
  info_set_node_of_window(1, nth_window(1), generated_node("help\n"));
  info_split_window(windows, 1, 0);  // 5 and 4, tiled to 4 and 5
  EXPECT_EQ(4u, nth_window(0)->height);
  EXPECT_EQ(5u, nth_window(1)->height);
  EXPECT_EQ(11u, nth_window(2)->height);
}

TEST_F(WindowCommands, DeleteWindowRefusals) {
  info_delete_window(windows, 1, 0);
  EXPECT_EQ("Cannot delete the last window.", echo_row());
  EXPECT_EQ(1, chain_length());
  split(windows, "Long");
  windows->flags |= WINDOW_PERMANENT;
  info_delete_window(windows, 1, 0);
  EXPECT_EQ("Cannot delete a permanent window", echo_row());
  EXPECT_EQ(2, chain_length());
  windows->flags &= ~WINDOW_PERMANENT;
}

TEST_F(WindowCommands, DeleteWindowDropsItsHistoryAndGivesItsRows) {
  three_windows();
  WINDOW *middle = nth_window(1);
  active_window = middle;
  ASSERT_EQ(3, info_windows_index);
  info_delete_window(middle, 1, 0);
  ASSERT_EQ(2, chain_length());
  EXPECT_EQ(2, info_windows_index);
  consistency_check_info_windows();
  // The active window was deleted: the one below takes over its rows.
  EXPECT_EQ(nth_window(1), active_window);
  EXPECT_EQ("Short", name_of(active_window));
  EXPECT_EQ(windows->height + 1, active_window->first_row);
  EXPECT_EQ(21u, windows->height + active_window->height);
}

TEST_F(WindowCommands, DeletingTheCallingWindowOfAReadKeepsItsPointerValid) {
  split(windows, "Long");
  WINDOW *lower = windows->next;
  echo_area_is_active = 1;
  remember_calling_window(lower);
  info_delete_window_internal(lower);
  EXPECT_EQ(windows, calling_window);
  EXPECT_EQ(nullptr, windows->next);
}

TEST_F(WindowCommands, KeepOneWindowKeepsPermanentWindows) {
  three_windows();
  split(windows, "Top");
  nth_window(1)->flags |= WINDOW_PERMANENT;
  WINDOW *permanent = nth_window(1), *kept = nth_window(3);
  info_keep_one_window(kept, 1, 0);
  ASSERT_EQ(2, chain_length());
  EXPECT_EQ(permanent, windows);
  EXPECT_EQ(kept, windows->next);
  EXPECT_EQ(2, info_windows_index);  // the permanent window's and the kept one's
  consistency_check_info_windows();
  permanent->flags &= ~WINDOW_PERMANENT;
  // From the echo area, which is off the chain, it stops at the last window.
  split(windows, "Short");
  info_keep_one_window(the_echo_area, 1, 0);
  EXPECT_EQ(1, chain_length());
}

TEST_F(WindowCommands, KeepOneWindowMovesTheLinesOnTheScreen) {
  split(windows, "Long");
  WINDOW *lower = windows->next;
  scroll_to(lower, 5);
  display_update_display(windows);
  ASSERT_EQ("line 3", fake.row(12));  // node lines 0 and 1 are the header
  info_keep_one_window(lower, 1, 0);
  // The window moved up 12 rows but its first line shown only by 5: the
  // rows it showed move up by 7 on the terminal, and only the rest is drawn.
  ASSERT_EQ(windows, lower);
  EXPECT_EQ(0, lower->pagetop);
  EXPECT_EQ(1, fake.scrolls);
  fake.reset_counts();
  display_update_display(windows);
  for (int row = 2; row < 22; row++)
    EXPECT_EQ("line " + std::to_string(row - 2), fake.row(row)) << row;
  for (int row : fake.rows_written)
    EXPECT_FALSE(row >= 5 && row <= 14) << row;
}

TEST_F(WindowCommands, ScrollOtherWindowScrollsTheNextOrThePreviousWindow) {
  show(windows, "Long");
  split(windows, "Long");
  WINDOW *upper = windows, *lower = windows->next;
  info_scroll_other_window(upper, 1, 0);
  EXPECT_GT(lower->pagetop, 0);
  EXPECT_EQ(0, upper->pagetop);
  // From the last window, the window above it.
  info_scroll_other_window(lower, 1, 0);
  EXPECT_GT(upper->pagetop, 0);
  info_scroll_other_window_backward(lower, 1, 0);
  EXPECT_EQ(0, upper->pagetop);
  // From the echo area, which has no neighbour on the chain, the first window.
  info_scroll_other_window(the_echo_area, 1, 0);
  EXPECT_GT(upper->pagetop, 0);
}

TEST_F(WindowCommands, GrowWindowTakesLinesFromItsNeighbour) {
  split(windows, "Long");
  WINDOW *upper = windows, *lower = windows->next;
  info_grow_window(upper, 3, 0);
  EXPECT_EQ(14u, upper->height);
  EXPECT_EQ(7u, lower->height);
  EXPECT_EQ(15u, lower->first_row);
  info_grow_window(upper, -5, 0);
  EXPECT_EQ(9u, upper->height);
  EXPECT_EQ(12u, lower->height);
  // Refused without a word: the neighbour would keep fewer than 3 lines.
  window_clear_echo_area();
  info_grow_window(upper, 11, 0);
  EXPECT_EQ(9u, upper->height);
  EXPECT_EQ("", echo_row());
}

TEST_F(WindowCommands, TileWindowsIncludesGeneratedNodes) {
  three_windows();
  info_set_node_of_window(1, nth_window(1), generated_node("help\n"));
  info_grow_window(nth_window(1), 3, 0);
  info_tile_windows(windows, 1, 0);
  EXPECT_EQ(6u, nth_window(0)->height);
  EXPECT_EQ(6u, nth_window(1)->height);
  EXPECT_EQ(8u, nth_window(2)->height);
  EXPECT_EQ(14u, nth_window(2)->first_row);
}

TEST_F(WindowCommands, ToggleWrapAndToggleRegexp) {
  info_toggle_wrap(windows, 1, 0);
  EXPECT_TRUE(windows->flags & WINDOW_TRUNCATED);
  info_toggle_wrap(windows, 1, 0);
  EXPECT_FALSE(windows->flags & WINDOW_TRUNCATED);

  ASSERT_EQ(1, use_regex);
  fake.reset_counts();
  info_toggle_regexp(windows, 1, 0);
  EXPECT_EQ(0, use_regex);
  EXPECT_EQ("Using literal strings for searches.", echo_row());
  info_toggle_regexp(windows, 1, 0);
  EXPECT_EQ(1, use_regex);
  EXPECT_EQ("Using regular expressions for searches.", echo_row());
  EXPECT_EQ(0, fake.bells);
}

}  // namespace
