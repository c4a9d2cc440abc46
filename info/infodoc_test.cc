/*
 * Compares key names, replaced command references, describe-key and the help window with literal
 * expected text. Many cases are rows of a table, run by a loop that names the failing row. The
 * KeyNames tests call the naming functions directly, while the two fixtures start a reader first,
 * since what they test works on global key maps and windows. These globals outlive a test, so a
 * test that rebinds keys, swaps terminal strings or changes directory puts them back before it
 * ends.
 */
#include "infodoc.h"

#include <gtest/gtest.h>

#include <string>

#include "doc.h"
#include "filesys.h"
#include "gc.h"
#include "info.h"
#include "nodes.h"
#include "report.h"
#include "session-fixture.h"
#include "terminal.h"
#include "testfiles.h"
#include "window.h"

namespace {

// The number is the row's index in function_doc_array, so the result can be compared by address
// with what named_function returns.
COMMAND *command(int number) {
  return &function_doc_array[number];
}

TEST(KeyNames, OneKey) {
  struct Case {
    // An int, so that a failing row prints the key as a number and not as a raw character.
    int key;
    const char *name;
  } cases[] = {
      {1, "C-a"},      {0, "C-@"},    {31, "C-_"},     {9, "TAB"},      {10, "LFD"},
      {13, "RET"},     {27, "ESC"},   {32, "SPC"},     {127, "DEL"},    {'a', "a"},
      {'%', "%"},      {0xe6, "M-f"}, {0x86, "M-C-f"}, {0x9b, "M-ESC"}, {0xff, "M-DEL"},
      {0xa0, "M-SPC"}, {128, "\x80"},
  };
  // A key above 127 is M- and the name of its low seven bits: 0x86 is 0x80 + 6, hence M-C-f. 128
  // is the exception, as its low bits are 0: it comes back as the bare byte, not as M-C-@.
  for (const Case &c : cases)
    EXPECT_EQ(c.name, std::string(pretty_keyname(static_cast<unsigned char>(c.key)))) << c.key;
}

TEST(KeyNames, SequencesWithTheTerminalsKeys) {
  // These globals decide which byte strings count as function keys, so fixed values make the
  // expected names independent of the terminal.
  const char *saved_ku = term_ku, *saved_kx = term_kx, *saved_kP = term_kP;
  term_ku = "\033[A";
  term_kx = "\033[3~";
  term_kP = "\033[5~";
  // In "\033\033[A" the first ESC does not begin a key string, because another ESC follows it; it
  // is named alone and the match then succeeds one byte later, giving "ESC Up".
  struct Case {
    const char *keys;
    const char *name;
  } cases[] = {
      {"", ""},
      {"\030o", "C-x o"},
      {"\033[A", "Up"},
      {"\033\033[A", "ESC Up"},
      {"\033[3~", "DEL"},
      {"\177", "DEL"},
      {"\033[5~x", "PgUp x"},
      {"\033[", "ESC ["},  // a key string cut short is only its bytes
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.name, std::string(pretty_keyseq(c.keys))) << c.keys;
  // Reached even after a mismatch, since EXPECT_EQ does not leave the test.
  term_ku = saved_ku;
  term_kx = saved_kx;
  term_kP = saved_kP;
}

class Documentation : public ::testing::Test {
 protected:
  void SetUp() override { start_reader(); }
};

TEST_F(Documentation, ReferencesBecomeKeys) {
  // Widths work as in printf: %-10 pads "q" to ten columns, before the two blanks of the text
  // itself; %4 pads on the left; %-4.2 cuts "M-x" to "M-" and then pads it to four. A number
  // before the name becomes a numeric argument, so 5 gives "M-5 n", while 0 adds nothing.
  struct Case {
    const char *text;
    // Makes a difference only to quit-help: 0 gives x, the key of delete-window, and 1 gives l,
    // the key of history-node.
    int help_is_only_window_p;
    const char *result;
  } cases[] = {
      {"Type \\[get-help-window] for help, \\[menu-item] for menu item.", 0,
       "Type h for help, m for menu item."},
      {"\\%-10[quit]  Quit", 0, "q           Quit"},
      {"[\\%4[quit]]", 0, "[   q]"},
      {"[\\%-4.2[execute-command]]", 0, "[M-  ]"},
      {"\\[5next-node]", 0, "M-5 n"},
      {"\\[-3next-node]", 0, "M--3 n"},
      {"\\[0next-node]", 0, "n"},
      {"\\[quit-help]", 0, "x"},
      {"\\[quit-help]", 1, "l"},
      {"\\[describe-variable]", 0, "M-x describe-variable"},
      {"\\[do-lowercase-version]", 0, "M-x do-lowercase-version"},
      {"\\[no-such-command]", 0, "N/A"},
      {"100\\% \\x \\", 0, "100\\% \\x \\"},  // not references
      {"\\[quit", 0, "q"},                    // runs to the end
      {"a %s %n b", 0, "a %s %n b"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.result, std::string(replace_in_documentation(c.text, c.help_is_only_window_p)))
        << c.text;
}

TEST_F(Documentation, CommandDocumentation) {
  EXPECT_EQ("Internally used by C-u",
            std::string(function_documentation(command(CMD_info_numeric_arg_digit_loop))));
  EXPECT_EQ("Go to the next matching index item from the last `i' command",
            std::string(function_documentation(command(CMD_info_next_index_match))));
  EXPECT_EQ(command(CMD_info_quit), named_function("quit"));
  // The match is exact: neither another case nor a mere beginning of a name finds a row.
  EXPECT_EQ(nullptr, named_function("Quit"));
  EXPECT_EQ(nullptr, named_function("qui"));
  EXPECT_EQ(std::string("next-line"), function_name(command(CMD_info_next_line)));
}

TEST_F(Documentation, WhereIs) {
  EXPECT_EQ("C-x o", std::string(where_is(info_keymap, command(CMD_info_next_window))));
  // The sequence bound most recently: M-x after ESC x.
  EXPECT_EQ("M-x", std::string(where_is(info_keymap, command(CMD_info_execute_command))));
  // Only real bindings count here; the fallback "M-x describe-variable" is added by where_is.
  EXPECT_EQ(nullptr, where_is_internal(info_keymap, command(CMD_describe_variable)));
  // Without keys for execute-command either, nothing.
  KEYMAP *bare = keymap_make_keymap();
  EXPECT_EQ("", std::string(where_is(bare, command(CMD_info_next_window))));
  keymap_discard_keymap(bare, nullptr);
  // Both l's and the e of "hello" are in the set; the last of them is at index 3, which leaves
  // "lo".
  EXPECT_STREQ("lo", strrpbrk("hello", "le"));
  EXPECT_EQ(nullptr, strrpbrk("hello", "xyz"));
}

TEST_F(Documentation, DescribeKey) {
  KeyPipe keys;
  struct Case {
    // A std::string because the last row holds a zero byte, which a C string would take as its
    // end.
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
    // The keys must be in the pipe before the call, because describe_key reads the key to describe
    // from the input.
    keys.type(c.typed);
    describe_key(active_window, 1, 'k');
    EXPECT_EQ(c.shown, echo_row()) << c.typed;
  }
  // An entry with a null command unbinds "~" again, as info_keymap is shared with the tests that
  // follow.
  KEYMAP_ENTRY unbound{};
  unbound.kind = KM_COMMAND;
  keymap_bind_keyseq(info_keymap, "~", &unbound);
}

// The help window.

class HelpWindow : public ::testing::Test {
 protected:
  // The key listing is gathered in the message buffer, so that is set up first. The reader is left
  // to start, because the tests need screens of different sizes.
  void SetUp() override { init_messages(); }
  // A reader of rows lines showing the test node in its only window.
  void start(int rows, int cols = 80) {
    // Note the order: start takes rows first, start_reader columns first.
    start_reader(cols, rows);
    window_set_node_of_window(windows, &node);
    // Puts the node into the window's history, where SmallWindowShowsHelpInPlace expects it as the
    // first entry.
    remember_window_and_node(windows, &node);
    active_window = windows;
  }
  // Copies nodelen bytes, so the result stays valid when the help node is rebuilt.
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
  // Must stay above node: members are initialised in order of declaration, and node is made from
  // body.
  std::string body = numbered_lines(40);
  NODE node = make_node(body, "Body");
};

TEST_F(HelpWindow, NodeListsTheBindingsInForce) {
  start(24);
  // Empties the search path first, so that the listing shows exactly the two directories added
  // next.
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
  // Tabs stop at every eighth column: "C-x o" is followed by column 8, "(next-window)" ends at 21,
  // and three tabs reach 40. The text for A .. F has 49 characters, too many after column 40 of
  // 80, so it goes on the next line. A run ends where the next key is not bound alike.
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
  // The last blank line is also the very end of the text.
  EXPECT_EQ(text.size() - 2, text.rfind("\n\n"));

  NODE *help = internal_info_help_node;
  EXPECT_STREQ("*Info Help*", help->nodename);
  EXPECT_FALSE(help->flags & NF_GENERATED);
  EXPECT_EQ(help->contents, internal_info_help_node_contents);
  // The index is one past the newest entry, so the text just built must be the pointer registered
  // last.
  EXPECT_EQ(help->contents, gcable_pointers[gcable_pointers_index - 1]);

  create_internal_info_help_node(1);
  EXPECT_EQ(0u,
            help_text().find("Basic Info command keys\n\nl           Close this help window.\n"));
}

TEST_F(HelpWindow, NarrowScreenPutsDocumentationOnItsOwnLine) {
  start(24, 60);
  create_internal_info_help_node(0);
  std::string text = help_text();
  // From column 40, these 22 characters would reach 62 on a screen of 60, while the 15 of "Quit
  // using Info" end at 55.
  EXPECT_NE(std::string::npos, text.find("\nC-x o\t(next-window)\n     Select the next window\n"));
  EXPECT_NE(std::string::npos, text.find("\nq\t(quit)\t\t\t\tQuit using Info\n"));
}

TEST_F(HelpWindow, WithoutKeysForExecuteCommand) {
  start(24);
  // M-x can be typed as ESC x or as the single byte 0370, which is 'x' + 0x80. Both must be
  // unbound, or execute-command would still have a key.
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
  // Confirms that the shared map is back as WhereIs expects it.
  EXPECT_EQ("M-x", std::string(where_is(info_keymap, command(CMD_info_execute_command))));
}

TEST_F(HelpWindow, SmallWindowShowsHelpInPlace) {
  start(24);  // one window of 22 lines
  info_get_help_window(windows, 1, 'h');
  EXPECT_EQ(1, window_count());
  EXPECT_EQ(windows, active_window);
  EXPECT_EQ(internal_info_help_node, windows->node);
  // The help took over the only window, so closing it means going back in the history: l, not x.
  EXPECT_NE(std::string::npos, help_text().find("\nl           Close this help window.\n"));
  // The node left is kept in the history, before the help.
  INFO_WINDOW *iw = get_info_window_of_window(windows);
  // An ASSERT, because the entries are read next.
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
  // With a second window on the screen, the help is closed by deleting its window, hence x.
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
  // The order of the rows matters: the tutorial file is written at the second row and stays for
  // the later ones. The first row therefore finds no file, while the last finds the file but not
  // the node meant for small screens.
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
    // Tells node names from reports by the first letter, so a new row with a report must not begin
    // with H.
    if (c.shown[0] != 'H') {
      EXPECT_EQ(&node, windows->node);
      // Compares only the beginning, as the row may hold more than the expected text.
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
  // The working directory belongs to the whole process, so later tests would inherit the change.
  EXPECT_EQ(0, chdir(cwd));
  free(cwd);
}

// A window that shows the tutorial already is chosen whatever suffixes the
// tutorial's file name carries; no lookup is made for it.
TEST_F(HelpWindow, InfoTutorialShownAlreadyUnderAnyOfItsNames) {
  // Letter case and suffixes are ignored: "info.info.gz" loses .gz and .info and leaves "info",
  // whereas "infobase.info" leaves "infobase" and .texi is not dropped. The node must also be one
  // of the two help nodes, so Top does not count.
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
      {"/usr/doc/info.texi", "Help", false},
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
    // Starting from the upper window makes reuse visible as a change of active_window. Without
    // reuse the lookup finds no tutorial, and the upper window stays active.
    EXPECT_EQ(c.reused ? lower : windows, active_window) << c.file << " " << c.node;
    EXPECT_EQ(2, window_count()) << c.file;
    EXPECT_EQ(&tutorial, lower->node) << c.file;
  }
}

}  // namespace
