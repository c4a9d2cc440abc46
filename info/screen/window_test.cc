/*
 * Checks the window chain, the line layout, the mode line, the echo area and scrolling by driving
 * the real window functions against a fake terminal. Every test works on shared globals such as
 * windows, active_window and the_echo_area, so each one begins with setup_screen, directly or
 * through make_chain, to get back to a single fresh window. Tests of geometry build a chain of
 * known heights, run one operation, then compare the heights and confirm that the rows are still
 * covered. Tests of display first bring the fake terminal up to date and then read its rows,
 * cursor or scroll count. Most expectations are tables of cases whose numbers follow from an
 * 80-column, 24-row screen, which leaves 22 text rows for one window.
 */
#include "screen/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake-terminal.h"

namespace {

// The node below refers to these very bytes, as tests get offsets by subtracting hundred.data().
// The string therefore has to be declared before the node and must not be modified.
std::string hundred = numbered_lines(100);
NODE hundred_node = make_node(hundred);

// Returns a snapshot: after a split or a deletion it must be taken again, since it may lack a
// window or hold a pointer to a deleted one.
std::vector<WINDOW *> chain() {
  std::vector<WINDOW *> all;
  for (WINDOW *w = windows; w; w = w->next)
    all.push_back(w);
  return all;
}

// Counts text rows only; each window takes one more screen row for its mode line, so heights {5,
// 16} fill 23 rows.
std::vector<uint64_t> heights() {
  std::vector<uint64_t> h;
  for (WINDOW *w : chain())
    h.push_back(w->height);
  return h;
}

// Windows tile the rows above the echo area without gaps or overlap.
void expect_tiled() {
  uint64_t row = 0;
  for (WINDOW *w : chain()) {
    EXPECT_EQ(row, w->first_row);
    // The extra row is the mode line. One window of 22 rows gives 0 + 22 + 1 = 23, which is the
    // echo area's row on a 24-row screen.
    row = w->first_row + w->height + 1;
  }
  EXPECT_EQ(row, the_echo_area->first_row);
}

// A chain of windows with the given heights filling an 80-column screen,
// each showing the hundred-line node.
void make_chain(const std::vector<uint64_t> &want) {
  // Starts at 1 for the echo area and adds a mode line per window: {4, 5, 10} needs 1 + 5 + 6 + 11
  // = 23 rows.
  uint64_t rows = 1;
  for (uint64_t h : want)
    rows += h + 1;
  setup_screen(80, static_cast<int>(rows));
  window_set_node_of_window(windows, &hundred_node);
  // Splitting the largest window each time avoids the refusal that a window of five rows or fewer
  // would give. Every round adds a window or leaves the helper through the failed assertion, so
  // the loop ends.
  while (chain().size() < want.size()) {
    WINDOW *largest = windows;
    for (WINDOW *w : chain())
      if (w->height > largest->height) largest = w;
    active_window = largest;
    ASSERT_NE(nullptr, window_make_window(nullptr));
  }
  active_window = windows;
  uint64_t row = 0;
  size_t i = 0;
  // The heights are written straight into the records, past the resizing code under test. This is
  // sound because the screen was sized for exactly this sum; the widths don't change, so the line
  // starts stay valid.
  for (WINDOW *w : chain()) {
    w->height = want[i++];
    w->first_row = row;
    row += w->height + 1;
    w->pagetop = 0;
    w->point = 0;
  }
  expect_tiled();
}

TEST(Windows, InitialLayout) {
  setup_screen(80, 24);
  EXPECT_EQ(windows, active_window);
  EXPECT_EQ(nullptr, windows->next);
  EXPECT_EQ(0u, windows->first_row);
  // 24 rows less one for the mode line and one for the echo area.
  EXPECT_EQ(22u, windows->height);
  EXPECT_EQ(80u, windows->width);
  EXPECT_EQ(23u, the_echo_area->first_row);
  EXPECT_EQ(1u, the_echo_area->height);
  EXPECT_EQ(80u, the_echo_area->width);
  // 14 is WINDOW_PERMANENT, WINDOW_VISIBLE and WINDOW_NO_MODELINE together (2 + 4 + 8).
  EXPECT_EQ(14u, the_echo_area->flags & 14u);
  EXPECT_EQ(24u, the_screen->height);

  // Text rows are the screen rows less two, but a screen of three rows hides the window instead of
  // giving it a single row. Zero and negative sizes must also end at height 0 and not wrap around
  // in the unsigned field.
  struct Case {
    int rows;
    uint64_t height;
  } small[] = {{4, 2}, {5, 3}, {3, 0}, {0, 0}, {-5, 0}};
  for (const Case &c : small) {
    setup_screen(80, c.rows);
    EXPECT_EQ(c.height, windows->height) << c.rows << " rows";
  }
}

TEST(Windows, Split) {
  // The new lower window gets half the rows, rounded down, less one for the added mode line: 7 / 2
  // - 1 = 2, and the upper one keeps 7 - 2 - 1 = 4. With 5 rows the lower window would get just
  // one, so the split is refused and the height stays.
  struct Case {
    uint64_t active;
    bool splits;
    uint64_t above, below;
  } cases[] = {{7, true, 4, 2}, {6, true, 3, 2}, {5, false, 5, 0}, {22, true, 11, 10}};
  for (const Case &c : cases) {
    setup_screen(80, static_cast<int>(c.active + 2));
    window_set_node_of_window(windows, &hundred_node);
    WINDOW *w = window_make_window(nullptr);
    ASSERT_EQ(c.splits, w != nullptr) << c.active;
    EXPECT_EQ(c.above, windows->height) << c.active;
    if (!w) continue;
    EXPECT_EQ(c.below, w->height);
    EXPECT_EQ(windows->next, w);
    EXPECT_EQ(windows, active_window);
    EXPECT_EQ(&hundred_node, w->node);
    EXPECT_EQ(81u, strlen(w->modeline) + 1);
    expect_tiled();
  }
}

// Shrinking 5 by 4 would leave one row, so nothing changes, while shrinking by 3 leaves 2 and is
// done. Growing takes rows from the neighbour with more to spare until both are level, then from
// each in turn, the lower one first: {8, 5, 6} grown by 5 loses two above, giving 6 and 6, then
// one above and two below, giving {5, 10, 4}. A request that the neighbours can't meet is refused
// whole, not met in part.
TEST(Windows, ChangeHeight) {
  struct Case {
    const char *what;
    std::vector<uint64_t> before;
    size_t which;
    int amount;
    std::vector<uint64_t> after;
  } cases[] = {
      {"shrink that would keep one line", {4, 5, 10}, 1, -4, {4, 5, 10}},
      {"shrink gives to the smaller neighbour", {4, 5, 10}, 1, -3, {7, 2, 10}},
      {"shrink gives to the one below on a tie", {6, 5, 6}, 1, -2, {6, 3, 8}},
      {"shrink of the last window", {10, 10}, 1, -4, {14, 6}},
      {"grow from the neighbour below", {6, 5, 12}, 1, 4, {6, 9, 8}},
      {"grow from the neighbour above", {12, 5, 6}, 1, 4, {8, 9, 6}},
      {"grow alternating between equal spares", {6, 5, 6}, 1, 5, {4, 10, 3}},
      {"grow evening out the spares first", {8, 5, 6}, 1, 5, {5, 10, 4}},
      {"grow beyond the spares", {6, 5, 6}, 1, 7, {6, 5, 6}},
      {"only window", {22}, 0, 3, {22}},
  };
  for (const Case &c : cases) {
    make_chain(c.before);
    window_change_window_height(chain()[c.which], c.amount);
    EXPECT_EQ(c.after, heights()) << c.what;
    expect_tiled();
  }
}

TEST(Windows, Tile) {
  make_chain({10, 5, 5});
  window_tile_windows(1);
  // The 10 + 5 + 5 = 20 text rows give 20 / 3 = 6 each, and the remainder of 2 goes to the last
  // window.
  EXPECT_EQ((std::vector<uint64_t>{6, 6, 8}), heights());
  expect_tiled();

  // Style 0 leaves windows of generated nodes alone.
  make_chain({10, 5, 5});
  std::string text = numbered_lines(3);
  NODE generated = make_node(text, "*Help*", "");
  // This flag is what makes style 0 skip the window and lets the lookup by name find it.
  generated.flags = NF_GENERATED;
  window_set_node_of_window(chain()[1], &generated);
  window_tile_windows(0);
  // The generated window keeps its 5 rows; the other two share 10 + 5 = 15 as 7 and 7, with the
  // odd row going to the last.
  EXPECT_EQ((std::vector<uint64_t>{7, 5, 8}), heights());
  expect_tiled();
  EXPECT_EQ(chain()[1], get_internal_info_window("*Help*"));
  EXPECT_EQ(nullptr, get_internal_info_window("*Footnotes*"));
  EXPECT_EQ(chain()[1], get_window_of_node(&generated));
}

TEST(Windows, Delete) {
  // The lower window takes over the upper one's 10 rows and mode line, so its top moves up by 11.
  // Moving pagetop back by the same 11 keeps the text where it was on the screen: 15 - 11 = 4.
  // From 5 the result would be negative, so it stops at 0.
  struct Case {
    int32_t pagetop, want;
  } cases[] = {{15, 4}, {5, 0}};
  for (const Case &c : cases) {
    make_chain({10, 11});
    WINDOW *lower = chain()[1];
    lower->pagetop = c.pagetop;
    active_window = lower;
    window_delete_window(windows);
    ASSERT_EQ(lower, windows);
    EXPECT_EQ(nullptr, lower->next);
    EXPECT_EQ(0u, lower->first_row);
    EXPECT_EQ(22u, lower->height);
    EXPECT_EQ(c.want, lower->pagetop);
    EXPECT_TRUE(lower->flags & WINDOW_NEEDS_UPDATE);
  }

  // The only window and a permanent window stay.
  window_delete_window(windows);
  EXPECT_EQ(1u, chain().size());
  make_chain({10, 11});
  windows->flags |= WINDOW_PERMANENT;
  window_delete_window(windows);
  EXPECT_EQ(2u, chain().size());

  // Deleting the active window makes its successor active.
  make_chain({5, 5, 10});
  // Both pointers are taken before the deletion; afterwards only last may still be used.
  WINDOW *middle = chain()[1], *last = chain()[2];
  active_window = middle;
  window_delete_window(middle);
  EXPECT_EQ(last, active_window);
  // The successor gains the deleted window's 5 rows and its mode line: 10 + 5 + 1 = 16.
  EXPECT_EQ((std::vector<uint64_t>{5, 16}), heights());
  expect_tiled();
}

// Kept at namespace scope because window_deletion_notifier is a plain function pointer, so the
// lambda assigned to it can't capture a local. The recorded windows are deleted right after the
// call, so their addresses may be compared but not followed.
std::vector<WINDOW *> notified;

TEST(Windows, NewScreenSize) {
  // Six windows do not fit on 24 rows: the first one goes, through the notifier.
  make_chain({8, 8, 8, 8, 8, 8});
  WINDOW *first = windows;
  notified.clear();
  window_deletion_notifier = [](WINDOW *w) { notified.push_back(w); };
  window_new_screen_size(80, 24);
  EXPECT_EQ((std::vector<WINDOW *>{first}), notified);
  EXPECT_EQ(5u, chain().size());
  expect_tiled();
  for (WINDOW *w : chain())
    EXPECT_GE(w->height, 2u);

  // The change in rows is divided among the windows and the remainder goes to the last: {11, 10}
  // from 24 to 27 rows gives 3 / 2 = 1 each plus 1, hence {12, 12}. If a window would end up with
  // no rows, all are tiled afresh: {19, 2} losing 4 would become {17, 0}, so the 17 remaining text
  // rows are shared as 8 and 9. With {20, 2, 2} losing 2, the share is 0 but the remainder of -2
  // would empty the last window.
  struct Case {
    const char *what;
    std::vector<uint64_t> before;
    int cols, rows;
    std::vector<uint64_t> after;
  } cases[] = {
      {"shared shrink", {11, 10}, 80, 12, {5, 4}},
      {"shared growth, the remainder to the last", {11, 10}, 80, 27, {12, 12}},
      {"a window that would vanish re-tiles", {19, 2}, 80, 20, {8, 9}},
      // A share of 0: the remainder alone would leave the last window no lines.
      {"a negative remainder re-tiles too", {20, 2, 2}, 80, 26, {7, 7, 8}},
      {"width only", {11, 10}, 40, 24, {11, 10}},
  };
  for (const Case &c : cases) {
    make_chain(c.before);
    window_new_screen_size(c.cols, c.rows);
    EXPECT_EQ(c.after, heights()) << c.what;
    expect_tiled();
    for (WINDOW *w : chain()) {
      EXPECT_EQ(static_cast<uint64_t>(c.cols), w->width) << c.what;
      window_make_modeline(w);
      EXPECT_EQ(static_cast<size_t>(c.cols), strlen(w->modeline)) << c.what;
    }
  }

  // A permanent first window stays; the next one goes.
  make_chain({8, 8, 8, 8, 8, 8});
  windows->flags |= WINDOW_PERMANENT;
  WINDOW *second = windows->next;
  notified.clear();
  window_deletion_notifier = [](WINDOW *w) { notified.push_back(w); };
  window_new_screen_size(80, 24);
  EXPECT_EQ((std::vector<WINDOW *>{second}), notified);
  EXPECT_EQ(5u, chain().size());
  EXPECT_TRUE(windows->flags & WINDOW_PERMANENT);
  expect_tiled();
  // Resizes in other tests also delete windows and would otherwise go on adding to the list.
  window_deletion_notifier = nullptr;

  // The same size changes nothing and marks nothing.
  make_chain({11, 10});
  // The flags are cleared first so that one found set afterwards must come from the resize.
  window_unmark_chain(windows, WINDOW_NEEDS_UPDATE);
  window_new_screen_size(80, 24);
  for (WINDOW *w : chain())
    EXPECT_FALSE(w->flags & WINDOW_NEEDS_UPDATE);
}

TEST(Windows, TinyScreenHidesAndRestores) {
  setup_screen(80, 24);
  window_set_node_of_window(windows, &hundred_node);
  // The sizes follow one another on the same window, so this also covers going from one hidden
  // state to another.
  for (int rows : {3, 1, 0, 2}) {
    window_new_screen_size(80, rows);
    EXPECT_EQ(0u, windows->height) << rows;
    // A hidden window has no line array at all, unlike a window on an empty node, which has an
    // array holding just the terminator. The calls below must cope with the null pointer.
    EXPECT_EQ(nullptr, windows->line_starts);
    EXPECT_EQ(0, window_line_of_point(windows));
    window_adjust_pagetop(windows);
    EXPECT_EQ(0, windows->pagetop);
  }
  window_new_screen_size(1, 24);
  EXPECT_EQ(22u, windows->height);
  ASSERT_NE(nullptr, windows->line_starts);
  EXPECT_EQ(hundred.size() - 100,
            windows->line_count);  // one column: one byte per row, newlines vanish
  window_new_screen_size(80, 24);
  EXPECT_EQ(22u, windows->height);
  EXPECT_EQ(100u, windows->line_count);
  expect_tiled();

  // A narrower-then-wider screen keeps pagetop on a line that exists.
  std::string long_lines;
  // Each line of 150 characters takes two rows at 80 columns (79 + 71) but one at 200, so the
  // count falls from 100 to 50 and a pagetop of 95 would index past the array.
  for (int i = 0; i < 50; i++)
    long_lines += std::string(150, 'x') + "\n";
  NODE n = make_node(long_lines);
  window_set_node_of_window(windows, &n);
  ASSERT_EQ(100u, windows->line_count);
  windows->pagetop = 95;
  window_new_screen_size(200, 24);
  EXPECT_EQ(50u, windows->line_count);
  EXPECT_LT(windows->pagetop, 50);
}

// Random sequences of splits, deletions, height changes, tiling, resizes,
// wrap switches and scrolling: the chain always tiles the rows above the
// echo area, the screen shows what the image says, and the cursor lands in
// the active window.
TEST(Windows, AnySequenceOfOperationsKeepsTheLayoutSound) {
  // The line lengths run from 0 to 120 letters, so that some wrap and some don't at most widths;
  // the tab and the control byte take more columns than bytes.
  std::string text;
  for (int i = 0; i < 300; i++)
    text +=
        std::string(static_cast<size_t>(i % 7 * 20), static_cast<char>('a' + i % 26)) + "\t\x01x\n";
  NODE n = make_node(text);
  // The fixed seed makes every run repeat the same sequence, so the run and step numbers in a
  // failure are enough to find it again. The unsigned arithmetic wraps by definition, and the
  // result is taken from the upper bits because the low bits of such a generator repeat after
  // short periods. The argument must not be 0, as it is a divisor.
  unsigned state = 1;
  auto random = [&](unsigned below) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % below);
  };
  for (int run = 0; run < 150; run++) {
    setup_screen(20 + random(100), 5 + random(60));
    window_set_node_of_window(windows, &n);
    for (int step = 0; step < 40; step++) {
      std::vector<WINDOW *> all = chain();
      // The operation may hit a window other than the active one, so that height changes,
      // scrolling and wrapping are tried there too.
      WINDOW *w = all[static_cast<size_t>(random(static_cast<unsigned>(all.size())))];
      switch (random(8)) {
        case 0:
          active_window = w;
          window_make_window(nullptr);
          break;
        case 1:
          active_window = w;
          window_delete_window(w);
          break;
        case 2:
          window_change_window_height(w, random(21) - 10);
          break;
        case 3:
          window_tile_windows(random(2));
          break;
        case 4: {
          // Small steps too: a shrink by fewer rows than there are windows.
          int cols = random(120),
              rows = random(2) ? random(70) : static_cast<int>(the_screen->height) + random(7) - 4;
          // The terminal, the windows and the screen image each hold the size, so all are changed
          // before the next update; otherwise the comparison row by row below would set images of
          // different shapes against each other. Rows may come out as zero or negative here, since
          // the small step ranges from -4 to +2.
          fake.reset(cols, rows);
          window_new_screen_size(cols, rows);
          display_initialize_display(cols, rows);
          break;
        }
        case 5:
          window_toggle_wrap(w);
          break;
        case 6:
          w->point = random(static_cast<unsigned>(text.size()));
          window_adjust_pagetop(w);
          break;
        case 7:
          // Up to 399, which can lie past the end when lines are truncated, as the node has 300
          // logical lines. Writing the field directly doesn't mark the window, so the flag is set
          // by hand.
          w->pagetop = random(400);
          w->flags |= WINDOW_NEEDS_UPDATE;
          break;
      }
      SCOPED_TRACE("run " + std::to_string(run) + " step " + std::to_string(step));
      // Hidden windows don't cover the rows above the echo area, so the tiling rule is checked
      // only while the first window has rows.
      if (windows->height) {
        expect_tiled();
        // EXPECT failures don't end a test, so without this return one broken layout would be
        // reported again at the many steps that follow.
        if (HasFailure()) return;
      }
      display_update_display(windows);
      for (int r = 0; r < fake.rows; r++)
        ASSERT_EQ(the_display[r]->text, fake.raw[static_cast<size_t>(r)]) << "row " << r;
      display_cursor_at_point(active_window);
      // A window without rows, or one that starts below the screen, has no row where the cursor
      // could be expected.
      if (active_window->height && active_window->first_row < the_screen->height) {
        ASSERT_GE(static_cast<uint64_t>(fake.cy), active_window->first_row);
        ASSERT_LT(static_cast<uint64_t>(fake.cy), active_window->first_row + active_window->height);
      }
    }
  }
}

TEST(Lines, LineStartsAndLogicalLines) {
  setup_screen(80, 24);
  std::string empty;
  NODE e = make_node(empty);
  window_set_node_of_window(windows, &e);
  EXPECT_EQ(0u, windows->line_count);
  // An empty node still gets an array, holding only the null terminator, so code may read
  // line_starts[0] but must not take it for a line.
  ASSERT_NE(nullptr, windows->line_starts);
  EXPECT_EQ(nullptr, windows->line_starts[0]);
  EXPECT_EQ(0, window_line_of_point(windows));
  EXPECT_EQ(0, window_end_of_line(windows));
  EXPECT_EQ(0, window_chars_to_goal(windows, 5));
  EXPECT_EQ(0, window_get_cursor_column(windows));

  std::string text = std::string(100, 'a') + "\nb\nlast";
  NODE n = make_node(text);
  window_set_node_of_window(windows, &n);
  ASSERT_EQ(4u, windows->line_count);
  std::vector<int64_t> starts, logical;
  for (size_t i = 0; i < windows->line_count; i++) {
    starts.push_back(windows->line_starts[i] - text.data());
    logical.push_back(windows->log_line_no[i]);
  }
  // A wrapped row in an 80-column window holds 79 characters, so the 100 letters break at 79. The
  // next line starts after them and their newline, at 101, and the last one at 101 + 2 = 103.
  EXPECT_EQ((std::vector<int64_t>{0, 79, 101, 103}), starts);
  EXPECT_EQ((std::vector<int64_t>{0, 0, 1, 2}), logical);
  EXPECT_EQ(nullptr, windows->line_starts[4]);

  struct Case {
    uint64_t logical;
    int64_t want;
  } cases[] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 4}, {5, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(c.want, window_log_to_phys_line(windows, c.logical)) << c.logical;

  struct PointCase {
    int64_t point, line;
  } points[] = {{0, 0}, {78, 0}, {79, 1}, {100, 1}, {101, 2}, {106, 3}, {500, 3}};
  for (const PointCase &c : points) {
    windows->point = c.point;
    windows->pagetop = 3;  // a pagetop past point must not mislead the search
    EXPECT_EQ(c.line, window_line_of_point(windows)) << c.point;
  }
}

TEST(Lines, AdjustPagetop) {
  struct Case {
    int step;
    int32_t pagetop;
    int point_line;
    int32_t want;
  } cases[] = {
      {1, 0, 10, 0}, {1, 0, 22, 1},  {1, 0, 23, 13},  {1, 10, 9, 9},    {1, 10, 5, 0},
      {5, 0, 24, 5}, {5, 0, 29, 19}, {22, 0, 22, 12}, {30, 50, 49, 39}, {1, 90, 99, 90},
  };
  setup_screen(80, 24);
  window_set_node_of_window(windows, &hundred_node);
  for (const Case &c : cases) {
    window_scroll_step = c.step;
    windows->pagetop = c.pagetop;
    windows->point = windows->line_starts[c.point_line] - hundred.data();
    window_adjust_pagetop(windows);
    EXPECT_EQ(c.want, windows->pagetop)
        << "step " << c.step << " pagetop " << c.pagetop << " line " << c.point_line;
  }
}

TEST(Lines, LineMap) {
  setup_screen(80, 24);
  // Offsets used below: the tab line starts at 100, the line with the escape sequence at 104, the
  // wide character at 114, the run of w at 119 with its newline at 239, and the last line at 240.
  std::string text = std::string(99, 'x') + "\na\tb\n" + "ab\x1b[31mcd\n" + "\xe6\x97\xa5z\n" +
                     std::string(120, 'w') + "\nlast";
  NODE n = make_node(text);
  window_set_node_of_window(windows, &n);

  windows->point = 101;
  window_compute_line_map(windows);
  // The letter takes column 0 and the tab repeats its offset over columns 1 to 7, up to the next
  // multiple of 8. The newline gets a column as well, so the cursor can stand on it.
  EXPECT_EQ(
      (std::vector<int64_t>{100, 101, 101, 101, 101, 101, 101, 101, 102, 103}),
      std::vector<int64_t>(windows->line_map.map, windows->line_map.map + windows->line_map.used));
  int64_t np = 0;
  // A character over several columns reports its last one, so the tab gives 7, not 1. An offset
  // before the line, such as 50, gives column 0.
  EXPECT_EQ(7, window_point_to_column(windows, 101, &np));
  EXPECT_EQ(101, np);
  EXPECT_EQ(8, window_point_to_column(windows, 102, &np));
  EXPECT_EQ(0, window_point_to_column(windows, 50, nullptr));
  EXPECT_EQ(103, window_end_of_line(windows));

  // Goal columns: past the end lands on the newline.
  EXPECT_EQ(3, window_chars_to_goal(windows, 50));
  // A goal of -1 means no column and goes to the newline, as a goal past the end does. Column 4
  // lies within the tab, so it gives the tab's own distance of 1.
  EXPECT_EQ(3, window_chars_to_goal(windows, -1));
  EXPECT_EQ(1, window_chars_to_goal(windows, 4));

  // Moving within the line reuses the map; another line rebuilds it.
  windows->line_map.map[9] = -7;
  windows->point = 102;
  window_compute_line_map(windows);
  // The value planted in the map survives, which shows that it was not rebuilt; moving to offset
  // 104 on another line then replaces it.
  EXPECT_EQ(-7, windows->line_map.map[9]);
  windows->point = 104;
  window_compute_line_map(windows);
  // The escape sequence at offsets 106 to 110 takes no columns, so the map goes from 105 straight
  // to 111.
  EXPECT_EQ(
      (std::vector<int64_t>{104, 105, 111, 112, 113}),
      std::vector<int64_t>(windows->line_map.map, windows->line_map.map + windows->line_map.used));

  // A wide character repeats its offset in both its columns.
  windows->point = 114;
  window_compute_line_map(windows);
  EXPECT_EQ(
      (std::vector<int64_t>{114, 114, 117, 118}),
      std::vector<int64_t>(windows->line_map.map, windows->line_map.map + windows->line_map.used));
  windows->point = 117;
  EXPECT_EQ(2, window_get_cursor_column(windows));
  windows->point = 115;  // inside the wide character: the cursor goes to its first byte
  // Both columns record offset 114, and the last of them is reported; point itself is moved back
  // to the character's first byte.
  EXPECT_EQ(1, window_get_cursor_column(windows));
  EXPECT_EQ(114, windows->point);

  // On a wrapped continuation the logical line ends at its newline.
  windows->point = 119 + 100;
  // Offset 219 is on the second row of the run, yet the result is the newline of the whole logical
  // line.
  EXPECT_EQ(119 + 120, window_end_of_line(windows));
  // A last line without newline ends at the node's last byte.
  windows->point = static_cast<int64_t>(text.size()) - 2;
  EXPECT_EQ(static_cast<int64_t>(text.size()) - 1, window_end_of_line(windows));

  // Recomputing the line starts invalidates the map.
  recalculate_line_starts(windows);
  EXPECT_EQ(0u, windows->line_map.used);
}

TEST(ModeLine, Texts) {
  struct Case {
    const char *what;
    int lines;
    const char *file, *main_file, *name;
    uint32_t node_flags, window_flags;
    int32_t pagetop;
    std::string want;  // before the padding dashes
  } cases[] = {
      {"top", 100, "/a/b/demo.info.gz", nullptr, "Top", NF_COMPRESSED, 0, 0,
       "--zz-Info: (demo.info.gz)Top, 100 lines --Top--"},
      {"bottom", 100, "/a/b/demo.info", nullptr, "Top", 0, 0, 78,
       "-----Info: (demo.info)Top, 100 lines --Bot--"},
      {"percentage", 100, "/a/b/demo.info", nullptr, "Top", 0, 0, 7,
       "-----Info: (demo.info)Top, 100 lines -- 7%--"},
      {"all", 10, "/a/b/demo.info", nullptr, "Top", 0, 0, 0,
       "-----Info: (demo.info)Top, 10 lines --All--"},
      {"generated", 5, "", nullptr, "*Completions*", NF_GENERATED, WINDOW_TRUNCATED, 0,
       "-$---Info: *Completions*, 5 lines --All--"},
      {"subfile", 10, "/x/m.info-2", "/x/m.info", "Top", 0, 0, 0,
       "-----Info: (m.info)Top, 10 lines --All-- Subfile: m.info-2"},
      {"out of date", 10, "/x/m.info", nullptr, "Top", NF_RELOCATED, 0, 0,
       "-----Info: (m.info)Top, 10 lines --All----*** Tags out of Date ***"},
      {"control bytes in caret form", 10, "/x/m\x1b.info", nullptr, "a\tb\x1b[2J", 0, 0, 0,
       "-----Info: (m^[.info)a^Ib^[[2J, 10 lines --All--"},
  };
  for (const Case &c : cases) {
    setup_screen(80, 24);
    std::string text = numbered_lines(c.lines);
    NODE n = make_node(text, c.name, c.file);
    n.main_file = c.main_file;
    n.flags = c.node_flags;
    // Set before the node, because the layout made when the node is set depends on whether lines
    // wrap.
    windows->flags |= c.window_flags;
    window_set_node_of_window(windows, &n);
    windows->pagetop = c.pagetop;
    window_make_modeline(windows);
    // Each expected text must be shorter than 80 bytes, or this unsigned subtraction would wrap
    // around.
    std::string want = c.want + std::string(80 - c.want.size(), '-');
    EXPECT_EQ(want, windows->modeline) << c.what;
  }

  // No node at all.
  setup_screen(80, 24);
  window_make_modeline(windows);
  EXPECT_EQ(
      0u, std::string(windows->modeline).find("-----Info: (*no file*)*no node*, 0 lines --All--"));

  // Too long: cut at the width, without a closing dash.
  std::string name(100, 'n');
  std::string text = numbered_lines(3);
  NODE n = make_node(text, name.c_str());
  window_set_node_of_window(windows, &n);
  EXPECT_EQ(("-----Info: (demo.info)" + name).substr(0, 80), windows->modeline);

  // Padded by columns: two-byte and two-column characters in the name.
  NODE wide = make_node(text, "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac");
  window_set_node_of_window(windows, &wide);
  // Columns and bytes differ here: the two accented letters add one byte each and the two wide
  // characters one each, so 80 columns take 84 bytes and strlen would mislead.
  EXPECT_EQ(80, string_width(windows->modeline, 0));
  EXPECT_EQ(0u, std::string(windows->modeline).find("-----Info: (demo.info)\xc3\xa9t\xc3\xa9 "));
}

TEST(ModeLine, PercentageAndState) {
  setup_screen(80, 24);
  window_set_node_of_window(windows, &hundred_node);
  // The percentage picks the top line, limited to the last index: 100 and 250 both give 99. Point
  // moves to the start of that line.
  struct Case {
    int percent;
    int32_t pagetop;
  } cases[] = {{0, 0}, {50, 50}, {7, 7}, {100, 99}, {250, 99}};
  for (const Case &c : cases) {
    window_goto_percentage(windows, c.percent);
    EXPECT_EQ(c.pagetop, windows->pagetop) << c.percent;
    EXPECT_EQ(windows->line_starts[c.pagetop] - hundred.data(), windows->point);
  }

  WINDOW_STATE state;
  windows->pagetop = 30;
  windows->point = 250;
  window_get_state(windows, &state);
  EXPECT_EQ(&hundred_node, state.node);
  window_set_node_of_window(windows, &hundred_node);
  window_unmark_chain(windows, WINDOW_NEEDS_UPDATE);
  // Restoring the same node must put back pagetop and point without laying out the lines again.
  // The unchanged array pointer and the clear update flag show this.
  char **starts = windows->line_starts;
  window_set_state(windows, &state);
  EXPECT_EQ(30, windows->pagetop);
  EXPECT_EQ(250, windows->point);
  EXPECT_EQ(starts, windows->line_starts);
  EXPECT_FALSE(windows->flags & WINDOW_NEEDS_UPDATE);

  std::string other_text = numbered_lines(3);
  NODE other = make_node(other_text);
  state = {&other, 1, 8};
  window_set_state(windows, &state);
  EXPECT_EQ(&other, windows->node);
  EXPECT_EQ(3u, windows->line_count);
  EXPECT_EQ(1, windows->pagetop);
  EXPECT_EQ(8, windows->point);
}

TEST(EchoArea, MessagesAndTheStack) {
  setup_screen(80, 24);
  window_message_in_echo_area("%s\n%s", "first", "second");
  ASSERT_NE(nullptr, echo_area_node);
  // The message node ends with an added newline, so the text becomes two lines, of which the
  // one-row echo area shows the first.
  EXPECT_EQ("first\nsecond\n", std::string(echo_area_node->contents, echo_area_node->nodelen));
  EXPECT_EQ(2u, the_echo_area->line_count);
  EXPECT_EQ("first", fake.row(23));
  EXPECT_EQ(nullptr, echo_area_node->filename);
  EXPECT_EQ(nullptr, echo_area_node->nodename);

  window_message_in_echo_area("%s", "base");
  message_in_echo_area("%s", "one");
  message_in_echo_area("two %d", 2);
  EXPECT_EQ("two 2", fake.row(23));
  unmessage_in_echo_area();
  EXPECT_EQ("one", fake.row(23));
  unmessage_in_echo_area();
  EXPECT_EQ("base", fake.row(23));
  // The third call removes the base message too; with nothing left to bring back, the node becomes
  // null and the row blank.
  unmessage_in_echo_area();
  EXPECT_EQ(nullptr, echo_area_node);
  EXPECT_EQ("", fake.row(23));

  // Document text goes through "%s", so its percent signs are shown as they are.
  window_message_in_echo_area("%s", "100% %s %n");
  EXPECT_EQ("100% %s %n", fake.row(23));
  window_clear_echo_area();
  EXPECT_EQ("", fake.row(23));
  EXPECT_EQ(nullptr, the_echo_area->node);

  // A long message gets no continuation mark on the last row.
  window_message_in_echo_area("%s", std::string(90, 'm').c_str());
  EXPECT_EQ(std::string(79, 'm'), fake.row(23));
}

TEST(EchoArea, MessageBuffer) {
  setup_screen(80, 24);
  initialize_message_buffer();
  EXPECT_EQ(0, message_buffer_length_this_line());
  printf_to_message_buffer("%s\n", "abc");
  printf_to_message_buffer("de\t");
  // Only the text after the last newline counts: two letters, then the tab reaches column 8.
  EXPECT_EQ(8, message_buffer_length_this_line());
  NODE *node = message_buffer_to_node();
  EXPECT_EQ("abc\nde\t\n", std::string(node->contents, node->nodelen + 1).substr(0, 8));
  EXPECT_EQ('\0', node->contents[node->nodelen]);
  // The caller owns both the text and the record, and frees the text first because its pointer is
  // stored in the record.
  free(node->contents);
  free(node);

  char buf[32] = "abc";
  EXPECT_EQ(10, pad_to(10, buf));
  EXPECT_EQ("abc       ", std::string(buf));
  strcpy(buf, "abc");
  // The string is already longer than 2, so it still gets one blank, which keeps it apart from
  // whatever is appended next.
  EXPECT_EQ(4, pad_to(2, buf));
  EXPECT_EQ("abc ", std::string(buf));
}

// The one place where a window's first line shown changes.

std::string empty_text;
// Refers to the string above, which must therefore be constructed first.
NODE empty_node = make_node(empty_text, "Empty");

int64_t line_of_point() {
  return window_line_of_point(active_window);
}

TEST(Pagetop, ScrollsTheTerminalOnlyWhenThatSavesRedrawing) {
  // A 24-row screen shows 22 lines and a 102-row screen 100. Going from 0 to 95 would keep only 5
  // of 100 lines, so the window is redrawn, while going to 90 keeps 10, exactly a tenth, and
  // scrolls. Going from 10 to 40 moves by more than 22, so no line would stay.
  struct Case {
    int rows, from, to;
    bool scrolls;
  } cases[] = {
      {24, 10, 11, false},  // one line is always redrawn
      {24, 11, 10, false},  //
      {24, 10, 21, true},   // half the window
      {24, 21, 10, true},   //
      {24, 10, 40, false},  // the whole window
      {102, 0, 95, false},  // fewer than a tenth would stay
      {102, 0, 90, true},   //
      {102, 95, 5, true},   //
  };
  for (const Case &c : cases) {
    setup_screen(80, c.rows);
    window_set_node_of_window(active_window, &hundred_node);
    active_window->pagetop = c.from;
    active_window->point = active_window->line_starts[c.from] - hundred_node.contents;
    // The old page has to be on the terminal first, since scrolling reuses rows already shown. The
    // counts are reset afterwards so that only the change of top is measured.
    display_update_display(windows);
    fake.reset_counts();
    set_window_pagetop(active_window, c.to);
    EXPECT_EQ(c.to, active_window->pagetop);
    EXPECT_EQ(c.scrolls ? 1 : 0, fake.scrolls) << c.rows << " " << c.from << "->" << c.to;
    // Scrolling only moves old rows; this update fills in the rest before the text is checked.
    display_update_display(windows);
    EXPECT_EQ("line " + std::to_string(c.to), fake.row(0));
    // Point stays visible.
    EXPECT_GE(line_of_point(), c.to);
    EXPECT_LT(line_of_point(), c.to + static_cast<int64_t>(active_window->height));
  }
}

TEST(Pagetop, ClampsToTheNodesLines) {
  setup_screen(80, 24);
  window_set_node_of_window(active_window, &hundred_node);
  // The last index is 99, so 100 is already out of range. INT_MIN and INT_MAX check that the
  // distance to the new top can't overflow before the limits are applied.
  struct Case {
    int desired, pagetop;
  } cases[] = {{-5, 0}, {1000, 99}, {100, 99}, {99, 99}, {INT_MIN, 0}, {INT_MAX, 99}};
  for (const Case &c : cases) {
    active_window->pagetop = 50;
    set_window_pagetop(active_window, c.desired);
    EXPECT_EQ(c.pagetop, active_window->pagetop) << c.desired;
    // Point goes along to the line shown first, because its old line is no longer on the screen or
    // is that line already.
    EXPECT_EQ(c.pagetop, line_of_point()) << c.desired;
  }
  window_set_node_of_window(active_window, &empty_node);
  // With no lines there is no last index to limit to; both fields must stay 0 and not become -1.
  for (int desired : {-1, 1, 5}) {
    set_window_pagetop(active_window, desired);
    EXPECT_EQ(0, active_window->pagetop);
    EXPECT_EQ(0, active_window->point);
  }
}

// Window histories.

}  // namespace
