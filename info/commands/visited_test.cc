#include "commands/visited.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "commands/handlers.h"
#include "testing/loop-test.h"
#include "testing/wincmd-fixture.h"

namespace {

using wincmd_test::chain_length;
using wincmd_test::generated_node;

std::string take(char *s) {
  std::string r = s;
  free(s);
  return r;
}

std::string blanks(size_t n) {
  return std::string(n, ' ');
}

TEST(NodeMenuLine, ColumnsAndNames) {
  NODE n{};
  char name[] = "Top";
  char contents[] = "a\nb\nc";
  n.nodename = name;
  n.contents = contents;
  n.nodelen = 5;
  struct Case {
    const char *filename;
    const char *main_file;
    std::string line;
  } cases[] = {
      // 1 + two newlines = 3 lines of 5 bytes; the full path last.
      {"/x/y/manual.info", nullptr,
       "* (manual.info)Top::" + blanks(16) + "3" + blanks(7) + "5" + blanks(6) +
           "/x/y/manual.info"},
      // A subfile is named by its main file; the path is the subfile's.
      {"/x/manual.info-2", "/x/manual.info",
       "* (manual.info)Top::" + blanks(16) + "3" + blanks(7) + "5" + blanks(6) +
           "/x/manual.info-2"},
      {"/x/", nullptr, "* (dir)Top::" + blanks(24) + "3" + blanks(7) + "5" + blanks(6) + "/x/"},
      // A generated node: its bare name, no file column.
      {"", nullptr, "* Top::" + blanks(29) + "3" + blanks(7) + "5"},
  };
  for (const Case &c : cases) {
    n.filename = c.filename;
    n.main_file = c.main_file;
    EXPECT_EQ(c.line, take(format_node_info(&n))) << c.filename;
  }
  // A name that reaches a column is followed by one blank.
  char long_name[] = "A-node-name-long-enough-to-pass-column-36";
  n.nodename = long_name;
  n.filename = "";
  n.main_file = nullptr;
  EXPECT_EQ(std::string("* ") + long_name + ":: 3 5", take(format_node_info(&n)));
}

class NodeMenu : public wincmd_test::Reader {
 protected:
  void SetUp() override {
    start({node_text("Top", "The top."), node_text("abc", "lower"), node_text("ABC", "upper"),
           node_text("Sep", "sep")});
  }
  // The menu lines of the visited-node menu, after its heading.
  static std::string menu_lines(NODE *menu) {
    std::string text(menu->contents, menu->nodelen);
    std::string dashes = "---------------\n";
    size_t at = text.find(dashes);
    return at == std::string::npos ? text : text.substr(at + dashes.size());
  }
  std::string line_of(const char *name) {
    NODE *n = node(name);
    std::string line = take(format_node_info(n));
    free(n);
    return line + "\n";
  }
};

TEST_F(NodeMenu, NoHistoryNoMenu) {
  EXPECT_EQ(nullptr, get_visited_nodes());
}

TEST_F(NodeMenu, EveryVisitedNodeOnceInCaseBlindOrder) {
  // Lines that differ only in case stay apart but side by side, so that
  // each node is listed once however its visits interleave.
  show(windows, "abc");
  show(windows, "ABC");
  show(windows, "abc");
  show(windows, "Top");
  split(windows, "Sep");
  show(windows->next, "ABC");
  info_set_node_of_window(1, windows->next, generated_node("help\n", "*Help*"));
  NODE *menu = get_visited_nodes();
  ASSERT_NE(nullptr, menu);
  EXPECT_EQ(line_of("ABC") + line_of("abc") + line_of("Sep") + line_of("Top") +
                "* *Help*::" + blanks(26) + "2" + blanks(7) + "5\n\n",
            menu_lines(menu));
  std::string text(menu->contents, menu->nodelen);
  EXPECT_EQ(0u, text.find("Here is the menu of nodes you have recently visited.\n"
                          "Select one from this menu, or use `l' in another window.\n"
                          "\n* Menu:\n"
                          "  (File)Node                        Lines   Size   Containing File\n"));
  // The text belongs to the deferred freeing.
  EXPECT_EQ(menu->contents, gcable_pointers[gcable_pointers_index - 1]);
  free(menu);
}

TEST_F(NodeMenu, ListedInTheNextWindowOrANewOne) {
  show(windows, "Top");
  list_visited_nodes(windows, 1, 0);
  ASSERT_EQ(2, chain_length());
  WINDOW *target = windows->next;
  EXPECT_EQ(target, active_window);
  EXPECT_EQ("*Node Menu*", name_of(target));
  EXPECT_TRUE(internal_info_node_p(target->node));
  EXPECT_TRUE(target->flags & WINDOW_TRUNCATED);
  EXPECT_EQ(target->node, get_info_window_of_window(target)->nodes[0]);
  // The menu never lists itself, and a second listing refreshes its window.
  show(windows, "Sep");
  list_visited_nodes(windows, 1, 0);
  EXPECT_EQ(2, chain_length());
  EXPECT_EQ(target, active_window);
  EXPECT_EQ(line_of("Sep") + line_of("Top") + "\n", menu_lines(target->node));
  // From the last window with no menu window, the first window.
  show(windows->next, "abc");
  list_visited_nodes(windows->next, 1, 0);
  EXPECT_EQ(2, chain_length());
  EXPECT_EQ("*Node Menu*", name_of(windows));
  EXPECT_EQ(windows, active_window);
}

TEST_F(NodeMenu, OnATinyScreenTheWindowItself) {
  start({node_text("Top", "The top.")}, 80, 7);
  show(windows, "Top");
  list_visited_nodes(windows, 1, 0);
  EXPECT_EQ(1, chain_length());
  EXPECT_EQ("*Node Menu*", name_of(windows));
}

class SelectVisited : public NodeMenu {
 protected:
  void SetUp() override {
    NodeMenu::SetUp();
    loop_test::start_session(node("Top"));
    remember_window_and_node(windows, windows->node);
    show(windows, "Sep");
  }
  void TearDown() override {
    alarm(0);
    NodeMenu::TearDown();
  }
  void select(const std::string &keys) {
    loop_test::feed(keys);
    select_visited_node(windows, 1, 0);
    EXPECT_EQ(0, echo_area_is_active);
  }
};

TEST_F(SelectVisited, ChosenByItsLabel) {
  select("(" + file_name + ")To\t\r");
  EXPECT_EQ("Top", name_of(windows));
  EXPECT_EQ("", echo_row());
}

TEST_F(SelectVisited, EmptyAnswerOrAbort) {
  select("\r");
  EXPECT_EQ("Sep", name_of(windows));
  EXPECT_EQ("", echo_row());
  select("(wc\a");
  EXPECT_EQ("Sep", name_of(windows));
  EXPECT_EQ("Quit", echo_row());
}

}  // namespace
