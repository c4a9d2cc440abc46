#include "commands/footnotes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "commands/handlers.h"
#include "commands/scroll.h"
#include "testing/wincmd-fixture.h"

namespace {

using wincmd_test::chain_length;

const char kHeading[] = "*** Footnotes appearing in the node `%s' ***\n";

std::string heading(const std::string &name) {
  std::string h = kHeading;
  return h.replace(h.find("%s"), 2, name);
}

class Footnotes : public wincmd_test::Reader {
 protected:
  void SetUp() override { start_manual(); }
  void start_manual(int rows = 24) {
    start(
        {
            node_text("Marked",
                      "Text with a note (1).\n---------- FOOTNOTES ----------\n\n"
                      "(1) The first note.\n(2) The second."),
            node_text("Sep", "See *Note Sep-Footnote-1:: for it."),
            node_text("Sep-Footnotes", "(1) A separate note."),
            node_text("Exact", "See *Note Exact-Footnotes::."),
            node_text("Exact-Footnotes", "(1) Named exactly."),
            node_text("NoDigit", "See *Note NoDigit-Footnote-x::."),
            node_text("NoDigit-Footnotes", "(x) Not a footnote reference."),
            node_text("Missing", "See *Note Missing-Footnote-1::."),
            node_text("Plain", "No notes here."),
            node_text("Long", "A\nlonger\nnode\nwith\nseveral\nlines."),
        },
        80, rows);
  }
  static std::string text_of(const NODE *n) { return std::string(n->contents, n->nodelen); }
  static bool registered(const char *text) {
    for (int i = 0; i < gcable_pointers_index; i++)
      if (gcable_pointers[i] == text) return true;
    return false;
  }
};

TEST_F(Footnotes, MarkerLineOrSeparateNode) {
  struct Case {
    const char *node;
    const char *text;  // after the heading; null: no footnotes
  } cases[] = {
      {"Marked", "\n(1) The first note.\n(2) The second.\n"},
      {"Sep", "\n(1) A separate note.\n"},  // without its header line
      {"Exact", "\n(1) Named exactly.\n"},
      {"NoDigit", nullptr},
      {"Missing", nullptr},
      {"Plain", nullptr},
  };
  for (const Case &c : cases) {
    NODE *n = node(c.node);
    NODE *notes = make_footnotes_node(n);
    if (!c.text) {
      EXPECT_EQ(nullptr, notes) << c.node;
    } else if (notes) {
      EXPECT_EQ(heading(c.node) + c.text, text_of(notes)) << c.node;
      EXPECT_TRUE(internal_info_node_p(notes));
      EXPECT_STREQ("*Footnotes*", notes->nodename);
      EXPECT_STREQ("", notes->filename);
      EXPECT_EQ(nullptr, notes->main_file);
      EXPECT_EQ(0, notes->initial_point);
      free(notes->contents);
      free(notes);
    } else {
      ADD_FAILURE() << c.node << ": no footnotes";
    }
    free(n);
  }
  EXPECT_EQ(nullptr, make_footnotes_node(nullptr));
}

TEST_F(Footnotes, ShownInAWindowAtTheBottomThatFitsThem) {
  show(windows, "Long");
  show(windows, "Marked");
  split(windows, "Plain");
  active_window = windows;
  info_show_footnotes(windows, 1, 0);
  ASSERT_EQ(3, chain_length());
  WINDOW *fw = find_footnotes_window();
  ASSERT_NE(nullptr, fw);
  EXPECT_EQ(nullptr, fw->next);
  EXPECT_EQ(windows, active_window);
  EXPECT_EQ(4u, fw->line_count);
  EXPECT_EQ(4u, fw->height);
  INFO_WINDOW *history = get_info_window_of_window(fw);
  ASSERT_NE(nullptr, history);
  EXPECT_EQ(fw->node, history->nodes[history->current]);
  EXPECT_TRUE(registered(fw->node->contents));

  // The next footnotes reuse the window and join its history.
  show(windows, "Sep");
  EXPECT_EQ(0, info_get_or_remove_footnotes(windows));
  EXPECT_EQ(3, chain_length());
  EXPECT_EQ(fw, find_footnotes_window());
  EXPECT_EQ(heading("Sep") + "\n(1) A separate note.\n", text_of(fw->node));
  EXPECT_EQ(2, history->nodes_index);
  // In the footnotes window itself nothing happens.
  NODE *shown = fw->node;
  EXPECT_EQ(0, info_get_or_remove_footnotes(fw));
  EXPECT_EQ(shown, fw->node);
}

TEST_F(Footnotes, ANodeWithoutFootnotesRemovesTheWindow) {
  show(windows, "Marked");
  info_show_footnotes(windows, 1, 0);
  ASSERT_EQ(2, chain_length());
  show(windows, "Plain");
  info_show_footnotes(windows, 1, 0);
  EXPECT_EQ("No footnotes in this node.", echo_row());
  EXPECT_EQ(1, chain_length());
  EXPECT_EQ(nullptr, find_footnotes_window());
  consistency_check_info_windows();
}

TEST_F(Footnotes, NegativeCountOnlyRemoves) {
  show(windows, "Marked");
  info_show_footnotes(windows, -1, 0);
  EXPECT_EQ(1, chain_length());
  info_show_footnotes(windows, 1, 0);
  ASSERT_EQ(2, chain_length());
  info_show_footnotes(windows, -1, 0);
  EXPECT_EQ(1, chain_length());
  EXPECT_EQ(nullptr, find_footnotes_window());
}

TEST_F(Footnotes, NoRoomForTheWindow) {
  start_manual(7);  // one window of 5 lines cannot be split
  show(windows, "Marked");
  EXPECT_EQ(FN_UNABLE, info_get_or_remove_footnotes(windows));
  info_show_footnotes(windows, 1, 0);
  EXPECT_EQ("Resulting window would be too small.", echo_row());
  EXPECT_EQ(1, chain_length());
  // With automatic footnotes the failure is a notice after any move; a
  // key typed ahead ends its pause at once.
  KeyPipe keys;
  keys.type("x");
  auto_footnotes_p = 1;
  show(windows, "Sep");
  EXPECT_EQ("[Footnotes could not be displayed]", echo_row().substr(0, 34));
  EXPECT_EQ(1, chain_length());
}

TEST_F(Footnotes, AutomaticFootnotesFollowNodesAndWindows) {
  auto_footnotes_p = 1;
  show(windows, "Marked");
  ASSERT_EQ(2, chain_length());
  WINDOW *fw = find_footnotes_window();
  ASSERT_NE(nullptr, fw);
  show(windows, "Exact");
  EXPECT_EQ(fw, find_footnotes_window());
  EXPECT_EQ(heading("Exact") + "\n(1) Named exactly.\n", text_of(fw->node));
  show(windows, "Plain");
  EXPECT_EQ(1, chain_length());

  // Moving to another window shows that window's footnotes.
  show(windows, "Sep");
  split(windows, "Marked");
  active_window = windows;
  fw = find_footnotes_window();
  ASSERT_NE(nullptr, fw);
  info_next_window(windows, 1, 0);
  EXPECT_EQ(windows->next, active_window);
  EXPECT_EQ(fw, find_footnotes_window());
  EXPECT_EQ(heading("Marked"), text_of(fw->node).substr(0, heading("Marked").size()));
  info_prev_window(active_window, 1, 0);
  EXPECT_EQ(heading("Sep") + "\n(1) A separate note.\n", text_of(fw->node));
  // Deleting a window shows the footnotes of the one that becomes active.
  info_delete_window(windows, 1, 0);
  EXPECT_EQ("Marked", name_of(active_window));
  EXPECT_EQ(fw, find_footnotes_window());
  EXPECT_EQ(heading("Marked"), text_of(fw->node).substr(0, heading("Marked").size()));
}

TEST_F(Footnotes, AClimbTakenBackShowsTheFootnotesOfTheNodeItLeft) {
  // Leaf has footnotes and no Next; its parents have neither, and the
  // climb runs out at the directory, back to Leaf.
  start({node_text("Top", "Top.\n\n* Menu:\n\n* Chap::\n", ",  Up: (dir)"),
         node_text("Chap", "Chapter.\n\n* Menu:\n\n* Leaf::\n", ",  Up: Top"),
         node_text("Leaf", "Leaf (1).\n---------- Footnotes ----------\n(1) The note.",
                   ",  Up: Chap")});
  auto_footnotes_p = 1;
  show(windows, "Leaf");
  ASSERT_NE(nullptr, find_footnotes_window());
  WINDOW *leaf = windows;
  info_error_was_printed = 0;
  EXPECT_EQ(1, forward_move_node_structure(leaf, 0));
  EXPECT_EQ("No more nodes within this document.", echo_row());
  EXPECT_EQ("Leaf", name_of(leaf));
  WINDOW *fw = find_footnotes_window();
  ASSERT_NE(nullptr, fw);
  EXPECT_EQ(heading("Leaf") + "(1) The note.\n", text_of(fw->node));
  consistency_check_info_windows();
}

TEST_F(Footnotes, MovingIntoTheEchoAreaLeavesThemAlone) {
  // The echo area shows the line being read, not a node whose footnotes
  // could be shown or removed.
  auto_footnotes_p = 1;
  show(windows, "Marked");
  WINDOW *fw = find_footnotes_window();
  ASSERT_NE(nullptr, fw);
  echo_area_is_active = 1;
  info_prev_window(windows, 1, 0);
  EXPECT_EQ(the_echo_area, active_window);
  EXPECT_EQ(fw, find_footnotes_window());
  EXPECT_EQ(FN_UNFOUND, info_get_or_remove_footnotes(the_echo_area));
  EXPECT_EQ(2, chain_length());
}

}  // namespace
