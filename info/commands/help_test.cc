#include "commands/help.h"

#include <gtest/gtest.h>

#include <string>

#include "base/report.h"
#include "commands/handlers.h"
#include "session/documentation.h"
#include "testing/session-fixture.h"
#include "testing/testfiles.h"

namespace {

COMMAND *command(int number) {
  return &function_doc_array[number];
}

class Documentation : public ::testing::Test {
 protected:
  void SetUp() override { start_reader(); }
};

TEST_F(Documentation, DescribeKey) {
  KeyPipe keys;
  struct Case {
    std::string typed;
    const char *shown;
  } cases[] = {
      {"\030o", "C-x o (next-window): Select the next window."},
      {"q", "q (quit): Quit using Info."},
      {"N", "N (do-lowercase-version): Run command bound to this key's lowercase variant."},
      {"\xda", "M-Z is undefined."},  // M-z is bound to nothing
      // A key without a lower case is its own lower-case key, bound there.
      {"~", "~ (do-lowercase-version): Run command bound to this key's lowercase variant."},
      {"\030z", "C-x z is undefined."},
      {"%", "% is undefined."},
      {std::string("\030\0", 2), "C-x C-@ is undefined."},
  };
  KEYMAP_ENTRY lowercase{};
  lowercase.kind = KM_COMMAND;
  lowercase.command = command(CMD_info_do_lowercase_version);
  keymap_bind_keyseq(info_keymap, "~", &lowercase);
  for (const Case &c : cases) {
    keys.type(c.typed);
    describe_key(active_window, 1, 'k');
    EXPECT_EQ(c.shown, echo_row()) << c.typed;
  }
  KEYMAP_ENTRY unbound{};
  unbound.kind = KM_COMMAND;
  keymap_bind_keyseq(info_keymap, "~", &unbound);
}

// The help window.

class HelpWindow : public ::testing::Test {
 protected:
  void SetUp() override { init_messages(); }
  // A reader of rows lines showing the test node in its only window.
  void start(int rows, int cols = 80) {
    start_reader(cols, rows);
    window_set_node_of_window(windows, &node);
    remember_window_and_node(windows, &node);
    active_window = windows;
  }
  static std::string help_text() {
    return std::string(internal_info_help_node->contents,
                       static_cast<size_t>(internal_info_help_node->nodelen));
  }
  static int window_count() {
    int n = 0;
    for (WINDOW *w = windows; w; w = w->next)
      n++;
    return n;
  }
  std::string body = numbered_lines(40);
  NODE node = make_node(body, "Body");
};

TEST_F(HelpWindow, NodeListsTheBindingsInForce) {
  start(24);
  zap_infopath();
  info_add_path("/first:/second", PATH_AT_END);
  create_internal_info_help_node(0);
  std::string text = help_text();
  EXPECT_EQ(0u, text.find("Basic Info command keys\n\n"
                          "x           Close this help window.\n"
                          "q           Quit Info altogether.\n"
                          "H           Invoke the Info tutorial.\n\n"));
  EXPECT_NE(std::string::npos,
            text.find("\nThe current search path is:\n/first:/second\n---------------------\n\n"
                      "Commands available in Info windows:\n\n"));
  const char *expected[] = {
      // Runs of keys bound alike; the documentation at column 40 when it fits.
      "\n1 .. 9\t(menu-digit)\t\t\tSelect this menu item\n",
      "\nA .. F\t(do-lowercase-version)\n     Run command bound to this key's lowercase "
      "variant\n",
      "\nJ .. N\t(do-lowercase-version)\n",
      "\nP .. Q\t(do-lowercase-version)\n",
      "\nT .. Z\t(do-lowercase-version)\n",
      "\nC-x o\t(next-window)\t\t\tSelect the next window\n",
      "\nC-x C-c\t(quit)\t\t\t\tQuit using Info\n",
      "---------------------\n\nCommands available in the echo area:\n\n",
      "---------------------\n\nThe following commands can only be invoked via M-x:\n\n",
      "\nM-x describe-variable\n     Explain the use of a variable\n",
  };
  for (const char *e : expected)
    EXPECT_NE(std::string::npos, text.find(e)) << e;
  // Commands with keys are not in that last list, nor do-lowercase-version.
  EXPECT_EQ(std::string::npos, text.find("M-x next-window\n"));
  EXPECT_EQ(std::string::npos, text.find("M-x do-lowercase-version\n"));
  EXPECT_EQ(text.size() - 2, text.rfind("\n\n"));

  NODE *help = internal_info_help_node;
  EXPECT_STREQ("*Info Help*", help->nodename);
  EXPECT_FALSE(help->flags & NF_GENERATED);
  EXPECT_EQ(help->contents, internal_info_help_node_contents);
  EXPECT_EQ(help->contents, gcable_pointers[gcable_pointers_index - 1]);

  create_internal_info_help_node(1);
  EXPECT_EQ(0u,
            help_text().find("Basic Info command keys\n\nl           Close this help window.\n"));
}

TEST_F(HelpWindow, NarrowScreenPutsDocumentationOnItsOwnLine) {
  start(24, 60);
  create_internal_info_help_node(0);
  std::string text = help_text();
  EXPECT_NE(std::string::npos, text.find("\nC-x o\t(next-window)\n     Select the next window\n"));
  EXPECT_NE(std::string::npos, text.find("\nq\t(quit)\t\t\t\tQuit using Info\n"));
}

TEST_F(HelpWindow, WithoutKeysForExecuteCommand) {
  start(24);
  KEYMAP_ENTRY none{};
  none.kind = KM_COMMAND;
  KEYMAP_ENTRY execute{};
  execute.kind = KM_COMMAND;
  execute.command = command(CMD_info_execute_command);
  keymap_bind_keyseq(info_keymap, "\033x", &none);
  keymap_bind_keyseq(info_keymap, "\370", &none);
  create_internal_info_help_node(0);
  std::string text = help_text();
  // Bound again in the original order, so M-x is the newest again.
  keymap_bind_keyseq(info_keymap, "\033x", &execute);
  keymap_bind_keyseq(info_keymap, "\370", &execute);
  EXPECT_NE(std::string::npos,
            text.find("---------------------\n\nThe following commands cannot be invoked at all:"
                      "\n\n scroll-forward-set-window\n"));
  EXPECT_NE(std::string::npos, text.find("\n execute-command\n"));
  EXPECT_NE(std::string::npos,
            text.find("\n describe-variable\n     Explain the use of a variable\n"));
  EXPECT_EQ("M-x", std::string(where_is(info_keymap, command(CMD_info_execute_command))));
}

TEST_F(HelpWindow, SmallWindowShowsHelpInPlace) {
  start(24);  // one window of 22 lines
  info_get_help_window(windows, 1, 'h');
  EXPECT_EQ(1, window_count());
  EXPECT_EQ(windows, active_window);
  EXPECT_EQ(internal_info_help_node, windows->node);
  EXPECT_NE(std::string::npos, help_text().find("\nl           Close this help window.\n"));
  // The node left is kept in the history, before the help.
  INFO_WINDOW *iw = get_info_window_of_window(windows);
  ASSERT_EQ(2, iw->nodes_index);
  EXPECT_EQ(&node, iw->nodes[0]);
  EXPECT_EQ(internal_info_help_node, iw->nodes[1]);

  // Again, while it is the only window: rebuilt in the same window.
  NODE *first = internal_info_help_node;
  info_get_help_window(windows, 1, 'h');
  EXPECT_NE(first, internal_info_help_node);
  EXPECT_EQ(internal_info_help_node, windows->node);
  EXPECT_NE(std::string::npos, help_text().find("\nl           Close this help window.\n"));
}

TEST_F(HelpWindow, TallWindowIsSplit) {
  start(30);  // one window of 28 lines
  WINDOW *upper = windows;
  info_get_help_window(upper, 1, 'h');
  ASSERT_EQ(2, window_count());
  WINDOW *help = upper->next;
  EXPECT_EQ(help, active_window);
  EXPECT_EQ(internal_info_help_node, help->node);
  EXPECT_EQ(&node, upper->node);
  EXPECT_NE(std::string::npos, help_text().find("\nx           Close this help window.\n"));

  // From the other window the visible help window is reused and rebuilt.
  active_window = upper;
  NODE *first = internal_info_help_node;
  info_get_help_window(upper, 1, 'h');
  EXPECT_EQ(2, window_count());
  EXPECT_EQ(help, active_window);
  EXPECT_NE(first, internal_info_help_node);
  EXPECT_EQ(internal_info_help_node, help->node);
  EXPECT_NE(std::string::npos, help_text().find("\nx           Close this help window.\n"));
}

TEST_F(HelpWindow, InfoTutorial) {
  // Nothing of the machine: no manual pages, no file named Info where we are.
  setenv("INFO_MAN_COMMAND", "/bin/false", 1);
  TempDir tmp;
  char *cwd = getcwd(nullptr, 0);
  ASSERT_EQ(0, chdir(tmp.dir().c_str()));
  struct Case {
    int rows;
    int windows;        // after the command
    const char *shown;  // the node, or the report
  } cases[] = {
      {24, 1, "Info: No such file or directory"},
      {48, 2, "Help"},  // a window of 46 lines is split
      {47, 1, "Help"},  // one of 45 shows it in place
      {24, 1, "Cannot find node `(Info)Help-Small-Screen'."},
  };
  for (const Case &c : cases) {
    if (c.rows == 48) tmp.write("Info", assemble("", {node_text("Help", "The tutorial.\n")}));
    start(c.rows);
    zap_infopath();
    info_add_path(tmp.dir().c_str(), PATH_AT_END);
    info_get_info_help_node(windows, 1, 'H');
    EXPECT_EQ(c.windows, window_count()) << c.rows;
    if (c.shown[0] != 'H') {
      EXPECT_EQ(&node, windows->node);
      EXPECT_EQ(c.shown, echo_row().substr(0, strlen(c.shown)));
      continue;
    }
    ASSERT_NE(nullptr, active_window->node);
    EXPECT_STREQ(c.shown, active_window->node->nodename) << c.rows;
    INFO_WINDOW *iw = get_info_window_of_window(active_window);
    ASSERT_NE(nullptr, iw);
    EXPECT_EQ(active_window->node, iw->nodes[iw->current]);
    // A window that shows it already is chosen instead.
    active_window = windows;
    info_get_info_help_node(windows, 1, 'H');
    EXPECT_EQ(c.windows, window_count()) << c.rows;
    EXPECT_STREQ(c.shown, active_window->node->nodename) << c.rows;
  }
  EXPECT_EQ(0, chdir(cwd));
  free(cwd);
}

// A window that shows the tutorial already is chosen whatever suffixes the
// tutorial's file name carries; no lookup is made for it.
TEST_F(HelpWindow, InfoTutorialShownAlreadyUnderAnyOfItsNames) {
  struct Case {
    const char *file, *node;
    bool reused;
  } cases[] = {
      {"/usr/doc/info", "Help", true},
      {"/usr/doc/INFO", "Help-Small-Screen", true},
      {"/usr/doc/info.info", "Help", true},
      {"/usr/doc/info.info.gz", "Help", true},
      {"doc/Info.inf.xz", "Help-Small-Screen", true},
      {"/usr/doc/info.gz", "Help", true},
      {"/usr/doc/info.info.gz", "Top", false},
      {"/usr/doc/infobase.info", "Help", false},
      {"/usr/doc/info.txt", "Help", false},
      {"/usr/doc/reader.info.gz", "Help", false},
  };
  setenv("INFO_MAN_COMMAND", "/bin/false", 1);
  TempDir tmp;  // no tutorial along the path
  std::string text = "The tutorial.\n";
  for (const Case &c : cases) {
    start(48);
    zap_infopath();
    info_add_path(tmp.dir().c_str(), PATH_AT_END);
    NODE tutorial = make_node(text, c.node, c.file);
    WINDOW *lower = window_make_window(&tutorial);
    ASSERT_NE(nullptr, lower);
    active_window = windows;
    info_get_info_help_node(windows, 1, 'H');
    EXPECT_EQ(c.reused ? lower : windows, active_window) << c.file << " " << c.node;
    EXPECT_EQ(2, window_count()) << c.file;
    EXPECT_EQ(&tutorial, lower->node) << c.file;
  }
}

}  // namespace
