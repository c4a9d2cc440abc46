/*
 * Runs redisplay against a fake terminal that records what it is sent, and checks both the
 * resulting screen and how little was sent to get there. Most tests draw once, reset the counters,
 * change the window or its node, update again and then compare. On the 24-row screen the window's
 * text takes rows 0 to 21, its mode line row 22 and the echo area row 23, which is where the
 * expected counts come from.
 */
#include "screen/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake-terminal.h"
#include "testing/layout-lines.h"

namespace {

class Redisplay : public ::testing::Test {
 protected:
  std::string text = numbered_lines(100);
  // Built from text, so it must be declared after it; the window is given its address and it has
  // to outlive the drawing.
  NODE node = make_node(text);

  void SetUp() override {
    setup_screen(80, 24);
    window_set_node_of_window(windows, &node);
  }

  // Every row of the screen shows what the image says it shows.
  void expect_image_true() {
    for (int r = 0; r < 24; r++) {
      EXPECT_EQ(image_row(r), fake.row(r)) << "row " << r;
      EXPECT_EQ(the_display[r]->inverse != 0, fake.row_inverse(r)) << "row " << r;
      // Compares the bytes too, so a stored escape sequence that the visible text would hide is
      // checked as well.
      EXPECT_EQ(the_display[r]->text, fake.raw[r]) << "row " << r;
    }
  }
  // The window's rows show the numbered lines from pagetop.
  void expect_lines_from(int top) {
    for (int k = 0; k < 22; k++) {
      std::string want = top + k < 100 ? "line " + std::to_string(top + k) : "";
      EXPECT_EQ(want, fake.row(k)) << "row " << k << " from " << top;
    }
  }
  // Sets the flag by hand, because display_update_display passes over windows without it.
  void move_pagetop(int top) {
    windows->pagetop = top;
    windows->flags |= WINDOW_NEEDS_UPDATE;
  }
};

TEST_F(Redisplay, FindDiff) {
  struct Case {
    const char *a, *b;
    size_t want;
  } cases[] = {
      {"abc", "abc", 3},
      {"abc", "abd", 2},
      {"", "x", 0},
      {"ab", "abc", 2},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa8", 3},
  };
  for (const Case &c : cases) {
    // Starts at a value that no case expects, so an offset left unset is noticed.
    size_t off = 99;
    EXPECT_EQ(0, find_diff(c.a, strlen(c.a), c.b, strlen(c.b), &off));
    EXPECT_EQ(c.want, off) << c.a << " / " << c.b;
  }
}

// Texts of the pieces that stress the layout: delimiters, tags, escapes,

TEST_F(Redisplay, FullRedrawThenNothingToSend) {
  display_update_display(windows);
  expect_lines_from(0);
  EXPECT_TRUE(fake.row_inverse(22));
  EXPECT_EQ(0u, fake.row(22).find("-----Info: (demo.info)Top, 100 lines --Top--"));
  EXPECT_EQ("", fake.row(23));
  expect_image_true();
  EXPECT_FALSE(windows->flags & WINDOW_NEEDS_UPDATE);

  fake.reset_counts();
  // The window is marked again, so silence here comes from the row comparison and not from a
  // skipped window.
  windows->flags |= WINDOW_NEEDS_UPDATE;
  display_update_display(windows);
  EXPECT_TRUE(fake.rows_written.empty());
  EXPECT_EQ(0u, fake.text_bytes);
}

TEST_F(Redisplay, OneLineMoveSendsOnlyTheNewRows) {
  display_update_display(windows);
  fake.reset_counts();
  move_pagetop(1);
  display_update_display(windows);
  expect_lines_from(1);
  expect_image_true();
  EXPECT_EQ(1, fake.scrolls);
  EXPECT_EQ((std::vector<int>{21, 22}), fake.rows_written);  // the new last row, the mode line

  // Without line insertion every row is sent again.
  terminal_can_scroll = 0;
  fake.reset_counts();
  move_pagetop(2);
  display_update_display(windows);
  expect_lines_from(2);
  expect_image_true();
  EXPECT_EQ(0, fake.scrolls);
  // The 22 text rows all carry a new number, and the mode line is the 23rd; the blank echo area
  // row is not sent.
  EXPECT_EQ(23u, fake.rows_written.size());
}

TEST_F(Redisplay, ScrollingKeepsTheImageTrue) {
  display_update_display(windows);
  for (int top : {1, 0, 5, 26, 21, 3, 60, 95, 80, 81, 99, 98, 0}) {
    move_pagetop(top);
    display_update_display(windows);
    expect_lines_from(top);
    expect_image_true();
  }
}

TEST_F(Redisplay, PagetopAtTheLineCountShowsNothing) {
  display_update_display(windows);
  move_pagetop(100);
  display_update_display(windows);
  expect_lines_from(100);
  expect_image_true();
  EXPECT_TRUE(fake.row_inverse(22));
  // Nothing is expected of the cursor's place; the call just has to cope with a pagetop past the
  // last line.
  display_cursor_at_point(windows);
}

TEST_F(Redisplay, RowsBelowTheNodeAreClearedOnce) {
  display_update_display(windows);
  std::string small_text = numbered_lines(5);
  NODE small = make_node(small_text, "Small");
  window_set_node_of_window(windows, &small);
  fake.reset_counts();
  display_update_display(windows);
  for (int r = 5; r < 22; r++)
    EXPECT_EQ("", fake.row(r)) << r;
  EXPECT_EQ("line 4", fake.row(4));
  // Rows 5 to 21 are cleared once each; rows 0 to 4 hold the same text in both nodes and are not
  // touched.
  EXPECT_EQ(17, fake.clears_to_eol);
  expect_image_true();

  fake.reset_counts();
  windows->flags |= WINDOW_NEEDS_UPDATE;
  display_update_display(windows);
  EXPECT_EQ(0, fake.clears_to_eol);
}

TEST_F(Redisplay, ModeLineRowTurnedTextLosesStandout) {
  WINDOW *lower = window_make_window(nullptr);
  ASSERT_NE(nullptr, lower);
  display_update_display(windows);
  // Taken before the deletion, since this window is the one that goes away.
  int modeline_row = static_cast<int>(windows->first_row + windows->height);
  ASSERT_TRUE(fake.row_inverse(modeline_row));
  window_delete_window(windows);
  display_update_display(windows);
  EXPECT_FALSE(fake.row_inverse(modeline_row));
  EXPECT_EQ("line " + std::to_string(modeline_row), fake.row(modeline_row));
  expect_image_true();
}

// The coloured row is 12 bytes but 3 columns, so its width alone does not show that it holds
// sequences.
TEST_F(Redisplay, RowWithColourSequenceIsClearedBeforeRewrite) {
  std::string coloured = "\x1b[31mred\x1b[0m\n";
  NODE c = make_node(coloured);
  window_set_node_of_window(windows, &c);
  display_update_display(windows);
  EXPECT_EQ("red", fake.row(0));
  window_set_node_of_window(windows, &node);
  fake.reset_counts();
  display_update_display(windows);
  // "line 0" is wider than "red": only the colour rule clears the row.
  EXPECT_EQ(1, fake.clears_to_eol);
  EXPECT_EQ("line 0", fake.row(0));
  expect_image_true();
}

TEST_F(Redisplay, TypeaheadCutsTheUpdateShort) {
  window_message_in_echo_area("%s", "old");
  // A new message that is not drawn yet.
  free_echo_area();
  echo_area_node = format_message_node("%s", "hello");
  window_set_node_of_window(the_echo_area, echo_area_node);
  display_typeahead_p = [] { return 1; };
  fake.reset_counts();
  windows->flags |= WINDOW_NEEDS_UPDATE;
  display_update_display(windows);
  EXPECT_TRUE(display_was_interrupted_p);
  // The flag has to survive, or the second update below would leave the window unfinished.
  EXPECT_TRUE(windows->flags & WINDOW_NEEDS_UPDATE);
  EXPECT_EQ((std::vector<int>{0, 23}), fake.rows_written);  // one row, then the echo area
  EXPECT_EQ("hello", fake.row(23));

  // Nor is anything scrolled while keys wait.
  display_scroll_display(0, 10, -1);
  EXPECT_EQ(0, fake.scrolls);

  display_typeahead_p = [] { return 0; };
  display_update_display(windows);
  EXPECT_FALSE(display_was_interrupted_p);
  expect_lines_from(0);
  expect_image_true();
}

TEST_F(Redisplay, InhibitedDisplayDrawsNothing) {
  display_inhibited = 1;
  display_update_display(windows);
  display_inhibited = 0;
  EXPECT_TRUE(display_was_interrupted_p);
  EXPECT_TRUE(fake.rows_written.empty());
}

TEST_F(Redisplay, ClearedImageRewritesEverything) {
  display_update_display(windows);
  display_clear_display(the_display);
  fake.reset_counts();
  window_mark_chain(windows, WINDOW_NEEDS_UPDATE);
  display_update_display(windows);
  // Again 22 text rows and the mode line: an emptied image no longer matches any row that has
  // something to show.
  EXPECT_EQ(23u, fake.rows_written.size());
  expect_image_true();
}

TEST_F(Redisplay, HiddenWindowIsNeverDrawn) {
  window_new_screen_size(80, 3);
  ASSERT_EQ(0u, windows->height);
  fake.reset_counts();
  windows->flags |= WINDOW_NEEDS_UPDATE;
  display_update_display(windows);
  // Called directly as well, because display_update_display already filters out windows of height
  // 0 and would not reach this function's own check.
  display_update_one_window(windows);
  display_cursor_at_point(windows);
  EXPECT_TRUE(fake.rows_written.empty());
}

TEST_F(Redisplay, WrapToggleKeepsTheImageTrue) {
  std::string wide;
  // Every third line has 130 characters: wrapped at 80 columns it takes two rows, 79 characters
  // and a mark, then 51. Toggling therefore moves the lines below it.
  for (int i = 0; i < 40; i++)
    wide += std::string(i % 3 ? 30 : 130, 'a' + i % 26) + "\n";
  NODE w = make_node(wide);
  window_set_node_of_window(windows, &w);
  display_update_display(windows);
  for (int i = 0; i < 3; i++) {
    window_toggle_wrap(windows);
    display_update_display(windows);
    expect_image_true();
    Collected c{wide.data(), {}};
    // The expected rows come from a separate walk with tags left alone, so they do not depend on
    // what redisplay scrolled or skipped.
    process_node_text(windows, windows->line_starts[windows->pagetop], 0, collect, &c);
    for (int r = 0; r < 22; r++)
      EXPECT_EQ(c.lines[r].text, fake.row(r)) << "row " << r;
  }
}

TEST_F(Redisplay, CursorGoesToPoint) {
  std::string tabbed = "first\nab\tcd\n";
  NODE t = make_node(tabbed);
  window_set_node_of_window(windows, &t);
  // Offset 6 starts the second line, and the tab after "ab" fills columns 2 to 7, so "c" is in
  // column 8 and "d" in column 9.
  windows->point = 10;  // the "d" after the tab
  display_cursor_at_point(windows);
  EXPECT_EQ(1, fake.cy);
  EXPECT_EQ(9, fake.cx);
  windows->point = 8;  // the tab: its last column, point on its byte
  display_cursor_at_point(windows);
  EXPECT_EQ(7, fake.cx);
  EXPECT_EQ(8, windows->point);
}

}  // namespace
