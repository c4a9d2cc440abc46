
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "testing/session-fixture.h"
#include "commands/handlers.h"
#include "testing/testfiles.h"

namespace {

std::string hundred_text = numbered_lines(100);
NODE hundred = make_node(hundred_text, "Hundred");
std::string empty_text;
NODE empty_node = make_node(empty_text, "Empty");

int64_t line_of_point() {
  return window_line_of_point(active_window);
}

TEST(WindowLine, MoveToWindowLine) {
  start_reader();  // window height 22
  struct Case {
    int pagetop, count, explicit_arg;
    int64_t line;
  } cases[] = {
      {10, 1, 0, 21},     // the middle
      {10, -1, 1, 31},    // the last line of the window
      {10, -100, 1, 10},  // never above the first line shown
      {10, 5, 1, 15},     //
      {10, 50, 1, 31},    // never below the window
      {90, -1, 1, 99},    // the node ends first
      {0, 0, 1, 0},       //
  };
  for (const Case &c : cases) {
    window_set_node_of_window(active_window, &hundred);
    active_window->pagetop = c.pagetop;
    info_explicit_arg = c.explicit_arg;
    info_move_to_window_line(active_window, c.count, 'r');
    EXPECT_EQ(c.line, line_of_point()) << c.pagetop << " " << c.count;
    EXPECT_EQ(c.pagetop, active_window->pagetop);
  }
  // A node without lines keeps point at its start.
  window_set_node_of_window(active_window, &empty_node);
  info_explicit_arg = 1;
  for (int count : {-1, 0, 5, INT_MIN, INT_MAX}) {
    info_move_to_window_line(active_window, count, 'r');
    EXPECT_EQ(0, active_window->point);
  }
  info_explicit_arg = 0;
}

TEST(WindowLine, RedrawPutsPointOnTheLineAsked) {
  start_reader();
  struct Case {
    int count;
    int64_t pagetop;
  } cases[] = {{0, 40}, {-1, 19}, {3, 37}, {-200, 40}, {200, 19}};
  for (const Case &c : cases) {
    window_set_node_of_window(active_window, &hundred);
    active_window->pagetop = 30;
    active_window->point = active_window->line_starts[40] - hundred.contents;
    info_explicit_arg = 1;
    info_redraw_display(active_window, c.count, 'l');
    EXPECT_EQ(c.pagetop, active_window->pagetop) << c.count;
    EXPECT_EQ(40, line_of_point()) << c.count;
  }
  // Without an argument the whole screen is drawn anew.
  info_explicit_arg = 0;
  fake.reset_counts();
  info_redraw_display(active_window, 1, 'l');
  EXPECT_EQ(1, fake.screen_clears);
  EXPECT_EQ("line 19", fake.row(0));
}

}  // namespace
