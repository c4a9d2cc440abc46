// Unit tests of the navigation commands: node lookup, cursor movement,
// traversal and scrolling, pointers, menus and cross references. They run
// the commands on the fake terminal over small manuals written here.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/report.h"
#include "commands/handlers.h"
#include "commands/links.h"
#include "commands/lookup.h"
#include "commands/scroll.h"
#include "document/references.h"
#include "session/echo-area.h"
#include "testing/session-fixture.h"
#include "testing/testfiles.h"
#include "xalloc.h"

namespace {

// Node text with a header of our own file name.
std::string nav_node(const std::string &name, const std::string &links, const std::string &body) {
  return "File: nav.info,  Node: " + name + links + "\n\n" + body;
}

std::string menu(const std::vector<std::string> &items) {
  std::string text = "\n* Menu:\n\n";
  for (const std::string &item : items)
    text += "* " + item + "\n";
  return text;
}

// Reading order: Top, Chap1, Sec11, Sec12, Chap2. Sec11 and Sec12 are
// longer than the window.
std::vector<std::string> manual_nodes() {
  return {
      nav_node("Top", ",  Next: Chap1,  Up: (dir)", "Top text.\n" + menu({"Chap1::", "Chap2::"})),
      nav_node("Chap1", ",  Next: Chap2,  Prev: Top,  Up: Top",
               "Chapter one.\n" + menu({"Sec11::", "Sec12::"})),
      nav_node("Sec11", ",  Next: Sec12,  Prev: Chap1,  Up: Chap1", numbered_lines(40)),
      nav_node("Sec12", ",  Prev: Sec11,  Up: Chap1", numbered_lines(40)),
      nav_node("Chap2", ",  Prev: Chap1,  Up: Top", "Chapter two.\n"),
  };
}

class Nav : public ::testing::Test {
 protected:
  void SetUp() override {
    init_messages();
    start_reader(80, 24);
    info_scroll_behaviour = 0;
    scroll_last_node = 0;
    cursor_movement_scrolls_p = 1;
    default_window_size = -1;
    default_scroll_size = -1;
    path = write("nav.info", manual_nodes());
    zap_infopath();
    info_add_path(tmp.dir().c_str(), PATH_IN_FRONT);
    alarm(20);  // a traversal that loops ends the test instead of hanging it
  }
  void TearDown() override {
    alarm(0);
    cursor_movement_scrolls_p = 1;
    info_scroll_behaviour = 0;
    scroll_last_node = 0;
    default_window_size = -1;
    default_scroll_size = -1;
  }

  std::string write(const char *name, const std::vector<std::string> &nodes) {
    return tmp.write(name, assemble("Preamble.\n", nodes));
  }

  NODE *get(const char *name, const std::string &file = "") {
    return info_get_node((file.empty() ? path : file).c_str(), name, NODE_NAME_DEFAULT);
  }

  // Shows the node in the active window, recording it.
  void show(const char *name, const std::string &file = "") {
    NODE *node = get(name, file);
    ASSERT_NE(nullptr, node) << name;
    info_set_node_of_window(1, active_window, node);
  }

  // Runs a command as the loop would, with a fresh error state.
  void run(COMMAND_FUNCTION *command, int count = 1, bool explicit_arg = false,
           unsigned char key = 0) {
    info_error_was_printed = 0;
    info_explicit_arg = explicit_arg ? 1 : 0;
    window_clear_echo_area();
    command(active_window, count, key);
  }

  std::string name() const {
    const NODE *node = active_window->node;
    return node && node->nodename ? node->nodename : "";
  }
  int64_t line_of_point() const { return window_line_of_point(active_window); }
  int history_size() const {
    INFO_WINDOW *iw = get_info_window_of_window(active_window);
    return iw ? iw->nodes_index : 0;
  }

  TempDir tmp;
  std::string path;
};

// Node traversal.

TEST_F(Nav, GlobalNextAndPrevWalkTheDocumentInReadingOrder) {
  show("Top");
  // Down into menus, along Next, then up from the last section of a
  // chapter to the chapter's Next.
  for (const char *expected : {"Chap1", "Sec11", "Sec12", "Chap2"}) {
    run(info_global_next_node);
    EXPECT_EQ(expected, name());
    EXPECT_EQ(0, info_error_was_printed) << echo_row();
  }
  run(info_global_next_node);
  EXPECT_EQ("Chap2", name());
  EXPECT_EQ("No more nodes within this document.", echo_row());

  // Backward: into the deepest last descendant of a Prev node, but to the
  // parent itself when Prev and Up agree.
  for (const char *expected : {"Sec12", "Sec11", "Chap1", "Top"}) {
    run(info_global_prev_node);
    EXPECT_EQ(expected, name());
  }
  run(info_global_prev_node);
  EXPECT_EQ("Top", name());
  EXPECT_EQ("No `Prev' or `Up' for this node within this document.", echo_row());

  // A count walks several steps, whatever the scroll behaviour.
  info_scroll_behaviour = 2;
  run(info_global_next_node, 3);
  EXPECT_EQ("Sec12", name());
  run(info_global_next_node, -2);
  EXPECT_EQ("Chap1", name());
}

TEST_F(Nav, PastTheLastNode) {
  show("Chap2");
  const int entries = history_size();
  active_window->point = 5;

  // Scroll: the climb goes up to Top, whose Next is its first menu item,
  // then finds no way up: the window is back where it was.
  scroll_last_node = 1;
  run(info_global_next_node);
  EXPECT_EQ("Chap2", name());
  EXPECT_EQ(5, active_window->point);
  EXPECT_EQ(entries, history_size());
  EXPECT_EQ("No more nodes within this document.", echo_row());
  EXPECT_NE(nullptr, strstr(active_window->modeline, "Chap2")) << active_window->modeline;

  scroll_last_node = 2;
  run(info_global_next_node);
  EXPECT_EQ("Top", name());
  EXPECT_EQ(0, info_error_was_printed);

  // A last node with a menu: Scroll still goes down into it.
  std::string file = write("end.info", {nav_node("End", ",  Up: (dir)", menu({"Leaf::"})),
                                        nav_node("Leaf", ",  Up: End", "leaf\n")});
  show("End", file);
  scroll_last_node = 1;
  run(info_global_next_node);
  EXPECT_EQ("Leaf", name());
}

TEST_F(Nav, LastNodeTest) {
  std::string text = nav_node("A", ",  Up: (other)", "a\n");
  std::vector<std::string> nodes = {
      nav_node("Top", ",  Up: (dir)", "t\n"),              // up to the dir node
      nav_node("B", ",  Up: (dir)Top", "b\n"),             // up to a Top
      nav_node("C", ",  Up: (other)", "c\n"),              // up to a file only
      nav_node("D", ",  Next: E,  Up: Top", "d\n"),        // a Next
      nav_node("E", ",  Up: Chapter", "e\n"),              // up to a chapter
      nav_node("F", ",  Next: (dir),  Up: (dir)", "f\n"),  // Next to the dir node
  };
  std::string file = write("last.info", nodes);
  for (auto [node, last] : {std::pair{"Top", true},
                            {"B", true},
                            {"C", true},
                            {"D", false},
                            {"E", false},
                            {"F", true}}) {
    NODE *n = get(node, file);
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(last, last_node_p(n)) << node;
    free(n);
  }
}

TEST_F(Nav, CyclesInTheStructureEndTheMove) {
  // A and B are each other's Up; Q's last menu item is Q itself; X and Y
  // are each other's Next and hold no links.
  std::string file =
      write("loop.info", {nav_node("A", ",  Up: B", "a\n"), nav_node("B", ",  Up: A", "b\n"),
                          nav_node("P", ",  Prev: Q,  Up: Top", "p\n"),
                          nav_node("Q", ",  Up: Top", menu({"Q::"})),
                          nav_node("X", ",  Next: Y", "x\n"), nav_node("Y", ",  Next: X", "y\n")});
  show("A", file);
  const int entries = history_size();
  run(info_global_next_node);
  EXPECT_EQ("A", name());
  EXPECT_EQ(entries, history_size());
  EXPECT_EQ("No more nodes within this document.", echo_row());

  show("P", file);
  run(info_global_prev_node);
  EXPECT_EQ("Q", name());

  show("X", file);
  run(info_move_to_next_xref);
  EXPECT_EQ("No cross references in this node.", echo_row());
}

TEST_F(Nav, NextOnlyAndPageOnly) {
  // Each call as one command: the result tells whether it reported.
  auto forward = [](int behaviour) {
    info_error_was_printed = 0;
    return forward_move_node_structure(active_window, behaviour);
  };
  auto backward = [](int behaviour) {
    info_error_was_printed = 0;
    return backward_move_node_structure(active_window, behaviour);
  };
  show("Chap1");
  EXPECT_EQ(0, forward(1));
  EXPECT_EQ("Chap2", name());
  EXPECT_EQ(1, forward(1));
  EXPECT_EQ("No `Next' pointer for this node.", echo_row());
  EXPECT_EQ(0, backward(1));
  EXPECT_EQ("Chap1", name());
  show("Top");
  EXPECT_EQ(1, backward(1));
  EXPECT_EQ("No `Prev' for this node.", echo_row());
  EXPECT_EQ(1, forward(2));
  EXPECT_EQ("You are already at the last page of this node.", echo_row());
  EXPECT_EQ(1, backward(2));
  EXPECT_EQ("You are already at the first page of this node.", echo_row());
  EXPECT_EQ("Top", name());
  // A Next that cannot be found counts as a failure here.
  std::string file = write("lost.info", {nav_node("Lost", ",  Next: Nowhere", "l\n")});
  show("Lost", file);
  EXPECT_EQ(1, forward(1));
}

// Paging and scrolling.

TEST_F(Nav, PagingWithinANode) {
  show("Sec11");
  WINDOW *w = active_window;
  const int page = static_cast<int>(w->height) - 2;
  const int lines = static_cast<int>(w->line_count);
  run(info_scroll_forward);
  EXPECT_EQ(page, w->pagetop);
  run(info_scroll_forward, 1, true);  // an explicit 1 is one line
  EXPECT_EQ(page + 1, w->pagetop);
  run(info_scroll_forward, 4);  // C-u alone: four lines
  EXPECT_EQ(page + 5, w->pagetop);
  w->point = w->line_starts[page + 10] - w->node->contents;
  run(info_scroll_backward);  // point goes to the first line shown
  EXPECT_EQ(5, w->pagetop);
  EXPECT_EQ(5, line_of_point());
  run(info_scroll_backward);
  EXPECT_EQ(0, w->pagetop);

  run(info_down_line, 1000);
  EXPECT_EQ(lines - 2, w->pagetop);
  run(info_down_line, 3);  // never backwards
  EXPECT_EQ(lines - 2, w->pagetop);
  run(info_up_line, 1000);
  EXPECT_EQ(0, w->pagetop);
  run(info_down_line, -1);
  EXPECT_EQ(0, w->pagetop);
  run(info_scroll_half_screen_down);
  EXPECT_EQ(12, w->pagetop);  // (24 + 1) / 2 of the whole screen
  run(info_scroll_half_screen_down, 3, true);
  EXPECT_EQ(15, w->pagetop);
  run(info_scroll_half_screen_up);  // the explicit 3 is kept
  EXPECT_EQ(12, w->pagetop);
}

TEST_F(Nav, SetWindowKeepsThePageSize) {
  show("Sec11");
  WINDOW *w = active_window;
  run(info_scroll_forward_set_window, 5, true);
  EXPECT_EQ(5, w->pagetop);
  run(info_scroll_forward);
  EXPECT_EQ(10, w->pagetop);
  run(info_scroll_backward);
  EXPECT_EQ(5, w->pagetop);
  run(info_scroll_backward_set_window, 0, true);  // back to the default page
  run(info_scroll_forward);
  EXPECT_EQ(5 + static_cast<int>(w->height) - 2, w->pagetop);
}

TEST_F(Nav, PagingPastTheEndsOfANode) {
  show("Sec11");
  WINDOW *w = active_window;
  run(info_down_line, 1000);
  run(info_scroll_forward);
  EXPECT_EQ("Sec12", name());

  // Page Only stays, with point on the node's last byte.
  run(info_down_line, 1000);
  info_scroll_behaviour = 2;
  run(info_scroll_forward);
  EXPECT_EQ("Sec12", name());
  EXPECT_EQ("You are already at the last page of this node.", echo_row());
  EXPECT_EQ(w->node->nodelen - 1, w->point);

  // Backward from the top of Chap2: the last leaf below Chap1's menu, its
  // last page shown with cursor-movement-scrolls on, its first page with it
  // off; point on the first line shown either way.
  info_scroll_behaviour = 0;
  for (int scrolls : {1, 0}) {
    cursor_movement_scrolls_p = scrolls;
    show("Chap2");
    run(info_scroll_backward);
    EXPECT_EQ("Sec12", name());
    if (scrolls)
      EXPECT_GT(w->pagetop, 0);
    else
      EXPECT_EQ(0, w->pagetop);
    EXPECT_EQ(w->pagetop, line_of_point());
  }
}

TEST_F(Nav, LowWindowsStillPage) {
  start_reader(80, 4);  // a window of 2 lines: no context lines to keep
  show("Sec11");
  run(info_scroll_forward);
  EXPECT_EQ(1, active_window->pagetop);
  run(info_scroll_backward);
  EXPECT_EQ(0, active_window->pagetop);
}

// Cursor movement.

class Cursor : public Nav {
 protected:
  // Shows text as a node of its own in a window of the given width.
  void show_text(const std::string &body, int cols = 80) {
    start_reader(cols, 24);
    text = body;
    node = make_node(text, "T", "");
    info_set_node_of_window(1, active_window, &node);
  }
  std::string text;
  NODE node{};
};

TEST_F(Cursor, LinesKeepTheGoalColumn) {
  cursor_movement_scrolls_p = 0;
  show_text("long line here\nab\nanother long line\n");
  active_window->point = 10;
  run(info_next_line);
  EXPECT_EQ(17, active_window->point);  // the newline ending "ab"
  run(info_next_line);
  EXPECT_EQ(18 + 10, active_window->point);
  run(info_prev_line, 2);
  EXPECT_EQ(10, active_window->point);
  run(info_prev_line);  // line 0, nothing to go to
  EXPECT_EQ(10, active_window->point);
  EXPECT_EQ(0, info_error_was_printed);
  // A count past either end goes nowhere, upwards as downwards.
  active_window->point = 18;
  run(info_prev_line, 4);
  EXPECT_EQ(18, active_window->point);
  run(info_next_line, 4);
  EXPECT_EQ(18, active_window->point);
}

TEST_F(Cursor, LinesGoOnIntoOtherNodes) {
  show("Sec11");
  WINDOW *w = active_window;
  const int64_t last = static_cast<int64_t>(w->line_count) - 1;
  w->point = w->line_starts[last] - w->node->contents;
  run(info_next_line, 3);
  EXPECT_EQ("Sec12", name());
  EXPECT_EQ(2, line_of_point());

  w->point = 0;
  run(info_prev_line);
  EXPECT_EQ("Sec11", name());
  EXPECT_EQ(static_cast<int64_t>(w->line_count) - 1, line_of_point());
  EXPECT_EQ(static_cast<int32_t>(w->line_count - w->height), w->pagetop);
}

TEST_F(Cursor, Characters) {
  cursor_movement_scrolls_p = 0;
  show_text(
      "a\tb\xe6\xbc\xa2"
      "c\n");
  std::vector<int64_t> forward;
  for (int i = 0; i < 6; i++) {
    run(info_forward_char);
    forward.push_back(active_window->point);
  }
  // Past the tab and the wide character in one step each; the last byte
  // stays once the node ends.
  EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 6, 7, 7}), forward);
  std::vector<int64_t> backward;
  for (int i = 0; i < 6; i++) {
    run(info_backward_char);
    backward.push_back(active_window->point);
  }
  EXPECT_EQ((std::vector<int64_t>{6, 3, 2, 1, 0, 0}), backward);
}

TEST_F(Cursor, Words) {
  cursor_movement_scrolls_p = 0;
  struct Case {
    const char *text;
    int64_t from;
    COMMAND_FUNCTION *command;
    int64_t to;
  } cases[] = {
      {"one, two  three\n", 0, info_forward_word, 5},
      {"one, two  three\n", 1, info_forward_word, 5},
      {"one, two  three\n", 3, info_forward_word, 10},  // from separators: the next word too
      {"abc\xff"
       "def\n",
       0, info_forward_word, 3},  // an undecodable byte ends the word
      {"abc\xff"
       "def\n",
       3, info_forward_word, 4},  // and from it the next step goes past it
      {"abc\xff def\n", 3, info_forward_word, 5},
      {"ab\xff\xfe"
       "cd\n",
       2, info_forward_word, 3},  // each such byte is one stop
      {"one, two  three\n", 10, info_backward_word, 5},
      {"one, two  three\n", 2, info_backward_word, 0},
      {"one, two  three\n", 12, info_backward_word, 10},
      {"abc\xff"
       "def\n",
       4, info_backward_word, 3},  // back onto an undecodable byte: a stop of its own
      {"abc\xff"
       "def\n",
       3, info_backward_word, 0},  // and from it on to the word before
      {"ab \xe6\xbc\xa2\xe5\xad\x97\n", 3, info_backward_word, 0},  // from a word's wide first letter
      {"one\n\n  ... --\n", 0, info_forward_word, 5},  // no further word: last screen line
  };
  for (const Case &c : cases) {
    show_text(c.text);
    active_window->point = c.from;
    run(c.command);
    EXPECT_EQ(c.to, active_window->point) << c.text << " from " << c.from;
  }
}

TEST_F(Cursor, WrappedLines) {
  cursor_movement_scrolls_p = 0;
  // One text line of 50 letters and a word, wrapped in a 20-column window.
  show_text("ab " + std::string(45, 'w') + " cd\nnext\n", 20);
  WINDOW *w = active_window;
  ASSERT_GE(w->line_count, 3u);
  const int64_t second = w->line_starts[1] - w->node->contents;
  w->point = second + 2;
  run(info_beginning_of_line);
  EXPECT_EQ(0, w->point);
  w->point = second + 2;
  run(info_end_of_line);
  EXPECT_EQ(51, w->point);
  // Backward over the long word from its continuation lands on its first letter.
  w->point = second + 2;
  run(info_backward_word);
  EXPECT_EQ(3, w->point);
}

TEST_F(Cursor, WordsAndCharactersGoOnIntoOtherNodes) {
  show("Sec12");
  run(info_backward_word);
  EXPECT_EQ("Sec11", name());
  // Just past the last byte (the cursor shows on the last one), last page shown.
  EXPECT_GE(active_window->point, active_window->node->nodelen - 1);
  EXPECT_EQ(static_cast<int32_t>(active_window->line_count - active_window->height),
            active_window->pagetop);
  run(info_backward_word);
  EXPECT_EQ(active_window->node->nodelen - 3, active_window->point);  // "39" of "line 39"
  active_window->point = active_window->node->nodelen - 1;
  run(info_forward_char);
  EXPECT_EQ("Sec12", name());
  EXPECT_EQ(0, active_window->point);

  show("Chap2");  // the last node: the end stays
  active_window->point = active_window->node->nodelen - 1;
  run(info_forward_char);
  EXPECT_EQ("Chap2", name());
  EXPECT_EQ(active_window->node->nodelen - 1, active_window->point);
}

TEST_F(Cursor, EveryCommandCopesWithAnEmptyNodeAndHugeCounts) {
  COMMAND_FUNCTION *commands[] = {
      info_next_line,
      info_prev_line,
      info_forward_char,
      info_backward_char,
      info_forward_word,
      info_backward_word,
      info_end_of_line,
      info_beginning_of_line,
      info_scroll_forward,
      info_scroll_backward,
      info_scroll_forward_set_window,
      info_scroll_backward_page_only_set_window,
      info_beginning_of_node,
      info_end_of_node,
      info_down_line,
      info_up_line,
      info_scroll_half_screen_down,
      info_scroll_half_screen_up,
      info_global_next_node,
      info_global_prev_node,
      info_next_node,
      info_prev_node,
      info_up_node,
      info_first_node,
      info_last_node,
      info_last_menu_item,
      info_menu_digit,
      info_find_menu,
      info_visit_menu,
      info_move_to_next_xref,
      info_move_to_prev_xref,
      info_select_reference_this_line,
  };
  for (int scrolls : {0, 1}) {
    for (int count : {1, INT_MAX, -INT_MAX}) {
      for (COMMAND_FUNCTION *command : commands) {
        cursor_movement_scrolls_p = scrolls;
        show_text("");
        run(command, count, true, '7');
        EXPECT_EQ(0, active_window->point);
        EXPECT_EQ(0, active_window->pagetop);
      }
    }
  }
  // Far more lines than the document has: the motion ends at its end.
  cursor_movement_scrolls_p = 1;
  start_reader(80, 24);
  show("Sec11");
  run(info_next_line, INT_MAX);
  EXPECT_EQ("Chap2", name());
  EXPECT_EQ("No more nodes within this document.", echo_row());
}

// Node lookup.

TEST(SplitList, CommasCutItems) {
  struct Case {
    const char *text;
    std::vector<std::string> items;
  } cases[] = {
      {"wordmill, buffers", {"wordmill", " buffers"}},
      {"wordmill,, buffers", {"wordmill", ", buffers"}},
      {",a", {",a"}},
      {"a,", {"a", ""}},
      {"", {""}},
  };
  for (const Case &c : cases) {
    std::string text = c.text;
    char **items = split_list_of_nodenames(text.data());
    std::vector<std::string> got;
    for (char **i = items; *i; i++)
      got.push_back(*i);
    free(items);
    EXPECT_EQ(c.items, got) << c.text;
  }
}

TEST_F(Nav, EntryInMenuTakesTheLastPrefix) {
  std::string file = write(
      "m.info",
      {nav_node("Top", "", menu({"Options::", "options summary::", "Optional parts::", "Opt::"}))});
  NODE *top = get("Top", file);
  REFERENCE **items = info_menu_of_node(top);
  for (auto [label, exact, expected] : {std::tuple{"Opt", 0, "Opt"},
                                        {"OPTIONS", 0, "Options"},
                                        {"option", 0, "Optional parts"},
                                        {"Opt", 1, "Opt"},
                                        {"option", 1, ""},
                                        {"", 1, ""},
                                        {"zzz", 0, ""}}) {
    REFERENCE *r = entry_in_menu(label, items, exact);
    EXPECT_EQ(expected, std::string(r ? r->label : "")) << label;
  }
  info_free_references(items);
  free(top);
}

TEST_F(Nav, InvocationNodeIsFoundByDescending) {
  std::string file =
      write("prog.info",
            {nav_node("Top", "", "t\n" + menu({"Overview::", "Invoking prog::", "Options::"})),
             nav_node("Invoking prog", "", "i\n" + menu({"Basics::", "prog options::"})),
             nav_node("prog options", "", "o\n"), nav_node("Options", "", "general\n"),
             nav_node("Overview", "", "v\n"), nav_node("Basics", "", "b\n")});
  NODE *top = get("Top", file);
  info_intuit_options_node(active_window, top, "prog");
  EXPECT_EQ("prog options", name());
  // Another program name finds only the general pattern.
  info_intuit_options_node(active_window, get("Top", file), "other");
  EXPECT_EQ("Options", name());
  // Nothing matches: the start node itself is shown.
  info_intuit_options_node(active_window, get("Basics", file), "prog");
  EXPECT_EQ("Basics", name());
  // A menu that leads back to a node passed ends the descent there.
  std::string loop = write("loop.info", {nav_node("Top", "", menu({"Options::"})),
                                         nav_node("Options", "", menu({"Options: Top."}))});
  info_intuit_options_node(active_window, get("Top", loop), "x");
  EXPECT_EQ("Options", name());
}

TEST_F(Nav, KillNode) {
  WINDOW *w = active_window;
  show("Top");
  run(info_history_node);
  EXPECT_EQ("Cannot kill the last node", echo_row());

  show("Chap1");
  show("Chap2");
  INFO_WINDOW *iw = get_info_window_of_window(w);
  ASSERT_EQ(3, iw->nodes_index);
  iw->points[2] = 7;  // Chap2 was left at 7
  iw->current = 1;
  window_set_node_of_window(w, iw->nodes[1]);
  kill_node(w, "Chap1");
  EXPECT_EQ("Chap2", name());
  EXPECT_EQ(7, w->point);
  EXPECT_EQ(2, iw->nodes_index);
  EXPECT_EQ(1, iw->current);

  kill_node(w, "Top");  // not the current node
  EXPECT_EQ("Cannot kill node `Top'", echo_row());
  run(info_history_node);
  EXPECT_EQ("Top", name());
  EXPECT_EQ(1, iw->nodes_index);
}

TEST_F(Nav, KillingTheOnlyNodeOfAWindowBorrowsFromAnother) {
  WINDOW *first = active_window;
  show("Top");
  NODE *chap2 = get("Chap2");
  WINDOW *second = window_make_window(chap2);
  ASSERT_NE(nullptr, second);
  info_set_node_of_window(1, second, chap2);
  info_set_node_of_window(1, second, get("Sec11"));
  kill_node(first, "Top");
  // The other history's last entry is current there: the one before it.
  ASSERT_NE(nullptr, first->node);
  EXPECT_STREQ("Chap2", first->node->nodename);
  EXPECT_NE(chap2, first->node);
  EXPECT_EQ(chap2->contents, first->node->contents);
  EXPECT_EQ(1, get_info_window_of_window(first)->nodes_index);
}

// Pointers, menus and references.

TEST_F(Nav, HeaderPointers) {
  std::string other = write("other.info", {nav_node("Top", "", "other top\n")});
  std::string file = write("ptr.info", {nav_node("Top", "", "t\n"),
                                        nav_node("Old", ",  Previous: Top,  Up: (other)", "o\n"),
                                        nav_node("Lost", ",  Next: Nowhere", "l\n")});
  show("Old", file);
  run(info_prev_node);
  EXPECT_EQ("Top", name());
  run(info_prev_node);
  EXPECT_EQ("No `Prev' pointer for this node.", echo_row());
  show("Old", file);
  run(info_up_node);
  EXPECT_EQ(other, active_window->node->filename);
  EXPECT_EQ("Top", name());
  show("Lost", file);
  run(info_next_node);
  EXPECT_EQ("Lost", name());
  EXPECT_EQ("Cannot find node `(" + file + ")Nowhere'.", echo_row());
}

TEST_F(Nav, FirstAndLastNodes) {
  std::vector<int64_t> at;
  std::vector<std::string> nodes = {nav_node("A", "", "a\n"), nav_node("B", "", "b\n"),
                                    nav_node("C", "", "c here\n")};
  std::string text = assemble("Preamble.\n", nodes, &at);
  const int64_t in_c = at[2] + 2 + static_cast<int64_t>(nodes[2].find("here"));
  text += tag_table(tag_line("A", at[0]) + tag_line("Early", at[0] + 4, true) +
                    tag_line("B", at[1]) + tag_line("C", at[2]) + tag_line("Late", in_c, true));
  std::string file = tmp.write("tags.info", text);
  show("A", file);
  struct Case {
    COMMAND_FUNCTION *command;
    int count;
    bool explicit_arg;
    const char *expected;
  } cases[] = {
      {info_first_node, 3, true, "C"}, {info_first_node, 10, true, "C"},
      {info_first_node, 0, true, "A"}, {info_first_node, 2, true, "B"},
      {info_last_node, 1, false, "C"}, {info_last_node, 1, true, "A"},
      {info_last_node, -1, true, "C"},
  };
  for (const Case &c : cases) {
    run(c.command, c.count, c.explicit_arg);
    EXPECT_EQ(c.expected, name()) << c.count;
  }
  run(info_last_node);  // the last entry is an anchor: point rests on it
  EXPECT_EQ(in_c - at[2] - 2, active_window->point);
}

TEST_F(Nav, MenuDigits) {
  std::string file = write(
      "digits.info", {nav_node("Top", "",
                               "t\n" + menu({"Gone: Nowhere. (line 3)",
                                             "Two::", "Three::", "Far: Long. (line 12)"})),
                      nav_node("One", "", "1\n"), nav_node("Two", "", "2\n"),
                      nav_node("Three", "", "3\n"), nav_node("Long", "", numbered_lines(30))});
  show("Top", file);
  run(info_menu_digit, 1, false, '5');
  EXPECT_EQ("There aren't 5 items in this menu.", echo_row());
  // A target that is missing: the line number does not move point here.
  run(info_menu_digit, 1, false, '1');
  EXPECT_EQ("Top", name());
  EXPECT_EQ("Cannot find node `Nowhere'.", echo_row());
  EXPECT_EQ(0, line_of_point());
  run(info_menu_digit, 1, false, '2');
  EXPECT_EQ("Two", name());
  run(info_menu_digit, 1, false, '2');
  EXPECT_EQ("No menu in this node.", echo_row());
  show("Top", file);
  run(info_last_menu_item);
  EXPECT_EQ("Long", name()) << echo_row();
  EXPECT_EQ(11, line_of_point());
}

TEST_F(Nav, NearestReference) {
  char a[] = "a", b[] = "b";
  REFERENCE ra{a, nullptr, a, 10, 20, 0}, rb{b, nullptr, b, 41, 50, 0};
  REFERENCE *refs[] = {&ra, &rb, nullptr};
  // Outside a reference, the distance to its end or to its "*Note".
  for (auto [offset, expected] : {std::pair{15, "a"},
                                  {0, "a"},
                                  {22, "a"},
                                  {33, "b"},
                                  {27, "a"},  // 7 from a's end, 9 from b's "*Note"
                                  {28, "b"},  // 8 from both: the later one
                                  {60, "b"}}) {
    REFERENCE **one = nearest_xref(refs, offset);
    ASSERT_NE(nullptr, one);
    EXPECT_STREQ(expected, one[0]->label) << offset;
    EXPECT_EQ(nullptr, one[1]);
    info_free_references(one);
  }
  REFERENCE *none[] = {nullptr};
  EXPECT_EQ(nullptr, nearest_xref(none, 3));
}

class References : public Nav {
 protected:
  void SetUp() override {
    Nav::SetUp();
    // Names found along the path are remembered for the run: each test has
    // a file name of its own.
    static int tests = 0;
    far = "far" + std::to_string(++tests);
    write((far + ".info").c_str(), {nav_node("Top", "", "far top\n"),
                                    nav_node("Target", "", "first line\n\nSee the tool here.\n"),
                                    nav_node("Other", "", "nothing to match\n")});
    file = write("refs.info",
                 {nav_node("Top", "",
                           "Read *note Tool: (" + far + ")Target. first.\n" + std::string(50, '.') +
                               "\n*note Other: (" + far + ")Other. and *Note tool: (" + far +
                               ")Other.\n" + menu({"One::", far + "::"})),
                  nav_node("One", "", "1\n")});
  }
  int64_t offset_of(const std::string &text) const {
    const char *at = strstr(active_window->node->contents, text.c_str());
    return at ? at - active_window->node->contents : -1;
  }
  std::string file, far;
};

TEST_F(References, ThisLineFollowsTheNearestReference) {
  show("Top", file);
  active_window->point = offset_of("first");
  run(info_select_reference_this_line);
  EXPECT_EQ("Target", name());
  // Point rests where the label occurs in the new node.
  EXPECT_EQ(static_cast<int64_t>(strstr(active_window->node->contents, "tool here") -
                                 active_window->node->contents),
            active_window->point);
  EXPECT_EQ("", echo_row());

  show("Top", file);
  active_window->point = offset_of("Other:");
  run(info_select_reference_this_line);
  EXPECT_EQ("Other", name());
  // No label found in the new node: point at its body.
  EXPECT_EQ(active_window->node->body_start, active_window->point);
}

TEST_F(References, MenuLinesAndFiles) {
  show("Top", file);
  active_window->point = offset_of("* One");
  run(info_select_reference_this_line);
  EXPECT_EQ("One", name());
  // An item whose label is its node name, with no such node here, takes
  // the file of that name.
  show("Top", file);
  active_window->point = offset_of("* " + far);
  run(info_select_reference_this_line);
  EXPECT_EQ("Top", name());
  EXPECT_NE(std::string::npos, std::string(active_window->node->filename).find(far + ".info"))
      << active_window->node->filename;
  // The marker line offers no item: nothing happens, the echo area stays.
  show("Top", file);
  window_message_in_echo_area("%s", "kept");
  active_window->point = offset_of("* Menu:") + 1;
  info_error_was_printed = 0;
  info_select_reference_this_line(active_window, 1, 0);
  EXPECT_EQ("Top", name());
  EXPECT_EQ("kept", echo_row());
}

TEST_F(References, MovingFromLinkToLink) {
  show("Top", file);
  cursor_movement_scrolls_p = 0;
  std::vector<int64_t> stops;
  for (int i = 0; i < 6; i++) {
    run(info_move_to_next_xref);
    stops.push_back(active_window->point);
  }
  const int64_t one = offset_of("* One"), last = offset_of("* " + far);
  const std::vector<int64_t> expected = {
      offset_of("*note Tool"), offset_of("*note Other"), offset_of("*Note tool"), one, last,
      offset_of("*note Tool")};
  EXPECT_EQ(expected, stops);  // never the "* Menu:" line; wraps at the end
  run(info_move_to_prev_xref);
  EXPECT_EQ(last, active_window->point);

  run(info_find_menu);
  EXPECT_EQ(offset_of("* Menu:") + 7, active_window->point);
  show("One", file);
  run(info_move_to_next_xref);
  EXPECT_EQ("No cross references in this node.", echo_row());
}

TEST_F(Nav, MovingToLinksGoesOnIntoTheNextNode) {
  std::string file =
      write("links.info", {nav_node("L1", ",  Next: L2", "See *Note a: L2.\n"),
                           nav_node("L2", ",  Prev: L1", "*Note b: L1. *Note c: L1.\n")});
  for (int scrolls : {1, 0}) {
    cursor_movement_scrolls_p = scrolls;
    show("L1", file);
    const char *at = strstr(active_window->node->contents, "*Note a");
    active_window->point = at - active_window->node->contents;
    run(info_move_to_next_xref);
    // On: the first link after point's column on L2's first line. Off: L1's
    // first link again.
    const char *want = scrolls ? "*Note b" : "*Note a";
    EXPECT_EQ(scrolls ? "L2" : "L1", name());
    EXPECT_EQ(strstr(active_window->node->contents, want) - active_window->node->contents,
              active_window->point)
        << scrolls;
  }
}

TEST_F(References, VisitMenuOpensWindowsUntilNoneFits) {
  std::vector<std::string> items;
  for (int i = 0; i < 12; i++)
    items.push_back("N" + std::to_string(i) + ": One.");
  std::string many =
      write("many.info", {nav_node("Top", "", menu(items)), nav_node("One", "", "1\n")});
  show("Top", many);
  run(info_visit_menu);
  EXPECT_EQ("Resulting window would be too small.", echo_row());
  int windows_made = 0;
  for (WINDOW *w = windows; w; w = w->next)
    windows_made++;
  EXPECT_GT(windows_made, 2);
  EXPECT_LT(windows_made, 13);
  EXPECT_EQ("One", name());
}

TEST_F(Nav, VisitMenuWindowThatCannotLeaveTheMenuHoldsIt) {
  // A generated listing whose only item leads nowhere, as an index entry of
  // a damaged manual may.
  char *text = xstrdup("Listing\n\n* Menu:\n\n* Gone: (no-such-manual)Nowhere.\n");
  NODE *listing = static_cast<NODE *>(xzalloc(sizeof(NODE)));
  listing->contents = text;
  listing->nodelen = static_cast<int64_t>(strlen(text));
  name_internal_node(listing, const_cast<char *>("*Listing*"));
  info_set_node_of_window(1, active_window, listing);
  add_gcable_pointer(text);
  WINDOW *first = active_window;
  run(info_visit_menu);
  WINDOW *made = active_window;
  ASSERT_NE(first, made);
  ASSERT_EQ(listing, made->node);
  INFO_WINDOW *iw = get_info_window_of_window(made);
  ASSERT_NE(nullptr, iw);
  EXPECT_EQ(listing, iw->nodes[iw->current]);
  // The window the menu came from goes, and the next registration of a
  // text frees what no history holds: not the text the new window shows.
  info_delete_window_internal(first);
  add_gcable_pointer(xstrdup("another listing"));
  bool kept = false;
  for (int i = 0; i < gcable_pointers_index; i++)
    kept = kept || gcable_pointers[i] == text;
  EXPECT_TRUE(kept);
  EXPECT_EQ(listing, made->node);
}

}  // namespace

// Commands that read a line: the keys are typed ahead through a pipe.

class Reads : public References {
 protected:
  void SetUp() override {
    References::SetUp();
    setenv("INFO_MAN_COMMAND", "/nonexistent/qm-no-man", 1);
  }
  KeyPipe keys;
};

TEST_F(Reads, TypedLabelsChooseTheNearestOfTheirName) {
  // "TOOL" names two references in either case: the one ending nearer to
  // point is followed.
  show("Top", file);
  active_window->point = 0;
  keys.type("TOOL\r");
  run(info_xref_item);
  EXPECT_EQ("Target", name());
  show("Top", file);
  active_window->point = offset_of("(" + far + ")Other. and");
  keys.type("TOOL\r");
  run(info_xref_item);
  EXPECT_EQ("Other", name());

  // An empty answer takes the default, the reference at point.
  show("Top", file);
  active_window->point = offset_of("Other:");
  keys.type("\r");
  run(info_xref_item);
  EXPECT_EQ("Other", name());
  EXPECT_EQ("", echo_row());

  // An aborted read changes nothing.
  show("Top", file);
  keys.type("\x07");
  run(info_menu_item);
  EXPECT_EQ("Top", name());
  EXPECT_EQ("Quit", echo_row());
}

// The item on point's line reads as it does in the whole menu: its target,
// its line number or the colon of its label may lie past that line. RET
// takes it at once, `m' offers it and takes it for an empty answer.
TEST_F(Reads, ItemOnPointsLineReadsOnPastThatLine) {
  const std::string wide(90, 'w');
  const std::string items =
      "t\n\n* Menu:\n\n* Beta:\n    Beta.\n"
      "* .:                                      Long.\n(line  17)\n* " +
      wide + ": Beta.\n";
  const std::string idx =
      write("idx.info", {nav_node("Top", "", items), nav_node("Beta", "", "b\n"),
                         nav_node("Long", "", numbered_lines(30))});
  struct Case {
    std::string line;  // the start of point's line
    const char *node;
    int64_t line_of_point;
  } cases[] = {
      {"* Beta:", "Beta", 0},    // the target on the next line
      {"* .:", "Long", 16},      // the line number on the next line
      {"* " + wide, "Beta", 0},  // the label's colon on the next screen line
  };
  for (const Case &c : cases) {
    for (bool ask : {false, true}) {
      show("Top", idx);
      active_window->point = offset_of(c.line);
      if (ask) {
        keys.type("\r");
        run(info_menu_item);
      } else {
        run(info_select_reference_this_line);
      }
      EXPECT_EQ(c.node, name()) << c.line << (ask ? " m" : " RET");
      EXPECT_EQ(c.line_of_point, line_of_point()) << c.line << (ask ? " m" : " RET");
      EXPECT_EQ("", echo_row()) << c.line << (ask ? " m" : " RET");
    }
  }
}

// A default as long as the line is shown shortened in the prompt, which
// keeps its end and room for another answer; RET alone takes the default
// whole.
TEST_F(Reads, LongDefaultIsShortenedInThePrompt) {
  std::string label;
  for (int i = 0; i < 300; i++)
    label += static_cast<char>('a' + i % 26);
  const std::string items = "t\n" + menu({label + ": One.", "Beta::"});
  const std::string idx =
      write("long.info",
            {nav_node("Top", "", items), nav_node("One", "", "1\n"), nav_node("Beta", "", "b\n")});
  struct Case {
    const char *typed;
    const char *node;
  } cases[] = {
      {"\r", "One"},       // the default, though the prompt shows only its start
      {"Beta\r", "Beta"},  // an answer of its own fits after the prompt
  };
  for (const Case &c : cases) {
    show("Top", idx);
    active_window->point = offset_of("* " + label);
    fake.bells = 0;
    keys.type(c.typed);
    run(info_menu_item);
    EXPECT_EQ(c.node, name()) << c.typed;
    EXPECT_EQ(0, fake.bells) << c.typed;
    const std::string prompt(input_line, static_cast<size_t>(input_line_beg));
    EXPECT_EQ(0u, prompt.rfind("Menu item (" + label.substr(0, 20), 0)) << prompt;
    ASSERT_GT(prompt.size(), 6u);
    EXPECT_EQ("...): ", prompt.substr(prompt.size() - 6)) << prompt;
    EXPECT_LE(prompt.size() + 80, 255u);
  }
}

TEST_F(Reads, GotoNodeManAndViewFile) {
  show("Top");
  keys.type("Cha\t1\r");  // completes among the bare names of this file
  run(info_goto_node);
  EXPECT_EQ("Chap1", name());
  keys.type("(" + file + ")One\r");  // another file
  run(info_goto_node);
  EXPECT_EQ("One", name());
  keys.type("Nowhere\r");
  run(info_goto_node);
  EXPECT_EQ("One", name());
  EXPECT_EQ("Cannot find node `Nowhere'.", echo_row());

  keys.type("no-such-page\r");
  run(info_man);
  EXPECT_EQ("One", name());
  EXPECT_EQ("Cannot find node `no-such-page'.", echo_row());

  keys.type(path + "\r");
  run(info_view_file);
  EXPECT_EQ("*", name());
  EXPECT_EQ(0, info_error_was_printed);
  keys.type(tmp.path("missing.info") + "\r");
  run(info_view_file);
  EXPECT_EQ("*", name());
  EXPECT_EQ(tmp.path("missing.info") + ": No such file or directory", echo_row());
}

TEST_F(Reads, KillNodeReadsTheName) {
  show("Top");
  show("Chap1");
  keys.type("\r");  // the default: the node shown
  run(info_kill_node);
  EXPECT_EQ("Top", name());
  EXPECT_EQ(1, history_size());
}

// The dir node is merged once per run; each test starts as a run of its
// own, with this test's dir file on the path.
TEST_F(Reads, MenuSequenceFollowsMenusFromTheDirNode) {
  tmp.write("dir", "\x1f\nFile: dir,  Node: Top\n\n* Menu:\n\n* Wordmill: (" + path + ").\n");
  show("Chap2");
  keys.type("wordmill, chap1,  SEC12\r");
  run(info_menu_sequence);
  EXPECT_EQ("Sec12", name());
  // Two commas: the second step looks for an item beginning with one.
  keys.type("wordmill,, Chap1\r");
  run(info_menu_sequence);
  EXPECT_EQ("Sec12", name());
  EXPECT_EQ("No menu item `, Chap1' in node `(nav.info)Top'.", echo_row());
}
