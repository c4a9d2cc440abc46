#include "session.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "doc.h"
#include "dribble.h"
#include "filesys.h"
#include "gc.h"
#include "nodes.h"
#include "session-fixture.h"
#include "testfiles.h"
#include "xalloc.h"

namespace {

std::string take(char *s) {
  std::string r = s;
  free(s);
  return r;
}

class FollowMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string top = node_text("Top",
                                "* Menu:\n* Alpha::\n* alphabet::\n* Beta: Second.\n"
                                "* Missing::\n* Elsewhere: (nofile)Top.\n");
    tmp.write("fm.info", assemble("", {top, node_text("Alpha", "* Menu:\n* Deep::\n"),
                                       node_text("alphabet", "a"), node_text("Second", "s"),
                                       node_text("Deep", "no menu here")}));
    mkdir(tmp.path("sub").c_str(), 0755);
    tmp.write("sub/other.info", assemble("", {node_text("Top", "other top")}));
    zap_infopath();
    info_add_path(tmp.dir().c_str(), PATH_IN_FRONT);
  }

  // Follows items from Top; returns the node name reached, or the error text.
  std::string follow(std::vector<const char *> items, const char *start = "Top") {
    NODE *node = info_get_node(tmp.path("fm.info").c_str(), start, NODE_NAME_DEFAULT);
    EXPECT_NE(nullptr, node);
    std::vector<char *> args;
    for (const char *i : items)
      args.push_back(const_cast<char *>(i));
    args.push_back(nullptr);
    NODE *err = nullptr;
    NODE *reached = info_follow_menus(node, args.data(), &err);
    std::string result = reached->nodename;
    if (err) {
      result = std::string(err->contents, err->nodelen);
      free(err->contents);
      free(err);
    }
    free(reached);
    return result;
  }

  TempDir tmp;
};

// Runs first in this program: the file fallback applies to the first
// menu argument of the run only.
TEST_F(FollowMenus, FirstArgumentMayNameAFile) {
  EXPECT_EQ("Top", follow({"sub/other"}));
  EXPECT_EQ(tmp.path("sub") + ":" + tmp.dir(), infopath);
  EXPECT_EQ("No menu item `other' in node `(fm.info)Top'.\n", follow({"other"}));
  // The same name again is a later argument.
  EXPECT_EQ("No menu item `sub/other' in node `(fm.info)Top'.\n", follow({"sub/other"}));
}

TEST_F(FollowMenus, ChoosesExactThenCaseThenPrefix) {
  struct Case {
    std::vector<const char *> items;
    const char *reached;
  } cases[] = {
      {{"Alpha"}, "Alpha"},        {{"alphabet"}, "alphabet"},
      {{"ALPHA"}, "Alpha"},        {{"alph"}, "Alpha"},
      {{"ALPHAB"}, "alphabet"},    {{" Beta"}, "Second"},
      {{"Alpha", "Deep"}, "Deep"}, {{}, "Top"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.reached, follow(c.items)) << c.items.size();
}

TEST_F(FollowMenus, FailuresGiveAnErrorNodeAndTheNodeReached) {
  EXPECT_EQ("No menu item `Nope' in node `(fm.info)Alpha'.\n", follow({"Alpha", "Nope"}));
  EXPECT_EQ("No menu in node `(fm.info)Deep'.\n", follow({"x"}, "Deep"));
  EXPECT_EQ("Unable to find node referenced by `Missing' in `(fm.info)Top'.\n",
            follow({"Missing"}));
  EXPECT_EQ("Unable to find node referenced by `Elsewhere' in `(fm.info)Top'.\n",
            follow({"Elsewhere"}));
}

TEST(PrintedRep, AlwaysANewString) {
  NODE n{};
  char name[] = "Node";
  n.nodename = name;
  n.filename = "/usr/share/info/manual-2";
  n.main_file = "/usr/share/info/manual.info";
  EXPECT_EQ("(manual.info)Node", take(node_printed_rep(&n)));
  n.main_file = nullptr;
  EXPECT_EQ("(manual-2)Node", take(node_printed_rep(&n)));
  // A node without a file gives a copy of its name, which the caller frees.
  n.filename = nullptr;
  char *rep = node_printed_rep(&n);
  EXPECT_NE(name, rep);
  EXPECT_EQ("Node", take(rep));
  n.filename = "";
  EXPECT_EQ("Node", take(node_printed_rep(&n)));
}

TEST(ProgramName, FromFileName) {
  for (auto [in, out] : {std::pair{"foo.info", "foo"},
                         {"/usr/info/foo.inf", "foo"},
                         {"foo.info-3", "foo"},
                         {"foo.info.gz", "foo"},
                         {"editor-29.1", "editor-29"},
                         {"foo.2.info", "foo.2"},
                         {"a.b.info", "a.b"},
                         {".info", ".info"},
                         {"notes.txt", "notes.txt"},
                         {"manual", "manual"},
                         {"dir/", ""}})
    EXPECT_EQ(out, take(program_name_from_file_name(in))) << in;
}

// Input and typeahead.

std::string keys_handed_out(int n) {
  std::string got;
  for (int i = 0; i < n; i++)
    got += static_cast<char>(info_get_input_char());
  return got;
}

TEST(Typeahead, OrderCtrlGAndPushedBackKeys) {
  KeyPipe keys;
  struct Case {
    const char *typed;
    int pushed;  // key pushed back before reading, or 0
    const char *handed_out;
  } cases[] = {
      {"abc", 0, "abc"},
      // C-g drops what was typed before it and comes first.
      {"ab\007cd", 0, "\007cd"},
      {"a\007b\007c", 0, "\007c"},
      // A pushed-back key comes before the ring.
      {"ab", 'x', "xab"},
  };
  for (const Case &c : cases) {
    keys.type(c.typed);
    info_gather_typeahead();
    if (c.pushed) info_set_pending_input(static_cast<unsigned char>(c.pushed));
    EXPECT_EQ(c.handed_out, keys_handed_out(static_cast<int>(strlen(c.handed_out)))) << c.typed;
    EXPECT_EQ(0, info_any_buffered_input_p()) << c.typed;
  }
}

TEST(Typeahead, RingHolds511KeysAndLeavesTheRestUnread) {
  KeyPipe keys;
  keys.type(std::string(600, 'k'));
  EXPECT_EQ(1, info_any_buffered_input_p());
  EXPECT_EQ(0, info_input_buffer_space_available());
  unsigned char k;
  int taken = 0;
  while (info_get_key_from_typeahead(&k))
    taken++;
  EXPECT_EQ(511, taken);
  info_gather_typeahead();
  EXPECT_EQ(511 - 89, info_input_buffer_space_available());
  EXPECT_EQ(std::string(89, 'k'), keys_handed_out(89));
}

TEST(Dribble, RecordsEachKeyOnceInTheOrderHandedOut) {
  TempDir tmp;
  std::string record = tmp.path("keys");
  KeyPipe keys;
  open_dribble_file(record.c_str());
  ASSERT_NE(nullptr, info_dribble_file);
  keys.type("ab");
  EXPECT_EQ('a', info_get_input_char());
  // A key given back by a command is handed out again but recorded once,
  // so that a replay does not run it twice.
  info_set_pending_input('a');
  EXPECT_EQ("ab", keys_handed_out(2));
  // A C-g taken from the typeahead was never handed out: it is recorded.
  keys.type("x\007y");
  info_gather_typeahead();
  EXPECT_EQ("\007y", keys_handed_out(2));
  close_dribble_file();
  EXPECT_EQ(nullptr, info_dribble_file);
  std::ifstream in(record, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ("ab\007y", data);
  // A record that cannot be created is no record, and no crash.
  open_dribble_file(tmp.path("no/such/dir").c_str());
  EXPECT_EQ(nullptr, info_dribble_file);
  dribble('z');
}

TEST(Restore, ReplaysEveryKeyThenReadsTheTerminal) {
  TempDir tmp;
  ensure_stdin_open();
  KeyPipe::drain_input();
  display_inhibited = 0;
  // Standard input stands for the terminal: a pipe with one key waiting.
  int term[2];
  ASSERT_EQ(0, pipe(term));
  int saved_stdin = dup(0);
  dup2(term[0], 0);
  close(term[0]);
  if (write(term[1], "z", 1) != 1) FAIL();

  info_set_input_from_file(tmp.path("missing").c_str());
  EXPECT_EQ(nullptr, info_input_stream);  // ignored, silently
  EXPECT_EQ(0, display_inhibited);
  tmp.write("keys", "a\007b\007");
  info_set_input_from_file(tmp.path("keys").c_str());
  EXPECT_EQ(1, display_inhibited);
  // A recorded C-g is replayed in its place; it drops nothing.
  info_gather_typeahead();
  EXPECT_EQ(0, info_input_pending_p());
  EXPECT_EQ("a\007b\007", keys_handed_out(4));
  EXPECT_EQ(1, display_inhibited);
  EXPECT_EQ('z', info_get_input_char());
  EXPECT_EQ(stdin, info_input_stream);
  EXPECT_EQ(0, display_inhibited);

  dup2(saved_stdin, 0);
  close(saved_stdin);
  close(term[1]);
  info_input_stream = nullptr;
}

TEST(InputDeathTest, EndOfTerminalInputRestoresTheTerminalAndExitsZero) {
  EXPECT_EXIT(
      {
        KeyPipe keys;
        close(keys.fds[1]);
        keys.fds[1] = -1;
        terminal_unprep_terminal_hook = [] { fputs("terminal restored\n", stderr); };
        info_get_input_char();
      },
      ::testing::ExitedWithCode(0), "terminal restored");
}

TEST(InputDeathTest, RunningOutOfMemoryInASessionRestoresTheTerminal) {
  EXPECT_EXIT(
      {
        start_reader();
        std::string text = "a node\n";
        NODE node = make_node(text);
        initialize_info_session(&node, 1);
        terminal_unprep_terminal_hook = [] { fputs("terminal restored\n", stderr); };
        xalloc_die();
      },
      ::testing::ExitedWithCode(1), "memory exhausted.*terminal restored");
}

// Dispatch and the numeric argument.

std::string hundred_text = numbered_lines(100);
NODE hundred = make_node(hundred_text, "Hundred");
std::string empty_text;
NODE empty_node = make_node(empty_text, "Empty");

struct Call {
  int count;
  unsigned char key;
};
std::vector<Call> calls;
void record_command(WINDOW *, int count, unsigned char key) {
  calls.push_back({count, key});
}
void push_back_command(WINDOW *, int, unsigned char) {
  info_set_pending_input('w');
}
COMMAND recorder = {record_command, "test-record", nullptr, ""};
COMMAND pusher = {push_back_command, "test-push-back", nullptr, ""};

void bind(const char *keys, COMMAND *command) {
  KEYMAP_ENTRY entry{};
  entry.kind = KM_COMMAND;
  entry.command = command;
  keymap_bind_keyseq(info_keymap, keys, &entry);
}

// Reads one key and dispatches it as the loop does.
void dispatch_one() {
  info_initialize_numeric_arg();
  initialize_keyseq();
  unsigned char key = info_get_input_char();
  info_dispatch_on_key(key, active_window->keymap);
}

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    start_reader();
    window_set_node_of_window(active_window, &hundred);
    calls.clear();
    bind("w", &recorder);
    bind("\xf7", &recorder);  // M-w
  }
  void TearDown() override {
    bind("w", nullptr);
    bind("\xf7", nullptr);
  }
  KeyPipe keys;
};

TEST_F(Dispatch, NumericArgument) {
  struct Case {
    const char *typed;
    int count;
  } cases[] = {
      {"w", 1},
      {"\025w", 4},       // C-u
      {"\025\025w", 16},  // C-u C-u
      {"\025-w", -1},     // C-u -
      {"\0253w", 3},      // the digit replaces the 4
      {"\02512w", 12},    //
      {"\xb5\xb2w", 52},  // M-5 M-2
      {"\0335"
       "2w",
       52},               // ESC 5 2
      {"\033-5w", -5},    // ESC - 5
      {"\xad\xb3w", -3},  // M-- M-3
      {"\0339"
       "99999999999999999999w",
       INT_MAX},  // saturates
      {"\025\025\025\025\025\025\025\025\025\025\025\025\025\025\025\025\025\025w", INT_MAX},
  };
  for (const Case &c : cases) {
    calls.clear();
    keys.type(c.typed);
    dispatch_one();
    ASSERT_EQ(1u, calls.size()) << c.typed;
    EXPECT_EQ(c.count, calls[0].count) << c.typed;
    EXPECT_EQ('w', calls[0].key) << c.typed;
  }
}

TEST_F(Dispatch, MinusAfterDigitsRunsItsCommandWithTheCount) {
  bind("-", &recorder);
  keys.type("\03315-");
  dispatch_one();
  bind("-", nullptr);
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(15, calls[0].count);
  EXPECT_EQ('-', calls[0].key);
}

TEST_F(Dispatch, KeysBoundToTheDigitLoopNeverReenterIt) {
  // As in the vi-like style: "-" adds to the argument too. After a digit it
  // can neither count nor be run, so the argument ends there; a key bound
  // to the loop that is no digit ends it as well.
  COMMAND *add_digit = &function_doc_array[CMD_info_add_digit_to_numeric_arg];
  bind("-", add_digit);
  bind("j", add_digit);
  keys.type(
      "\0331-w"
      "jw"
      "-7w");
  for (int i = 0; i < 5; i++)
    dispatch_one();
  bind("-", nullptr);
  bind("j", nullptr);
  // Each w runs on its own after the argument ended; a leading minus still counts.
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ(1, calls[0].count);
  EXPECT_EQ(1, calls[1].count);
  EXPECT_EQ(-7, calls[2].count);
}

TEST_F(Dispatch, UpperCaseKeysRunTheLowerCaseBinding) {
  keys.type("W\xd7");  // W, M-W
  dispatch_one();
  dispatch_one();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ('w', calls[0].key);
  EXPECT_EQ(0xf7, calls[1].key);
  // N has its own binding after C-x: search-previous, not C-x n.
  bind("\030N", &recorder);
  keys.type("\030N");
  dispatch_one();
  bind("\030N", &function_doc_array[CMD_info_search_previous]);
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ('N', calls[2].key);
}

TEST_F(Dispatch, UnboundKeysAreReported) {
  struct Case {
    std::string typed;
    const char *message;
  } cases[] = {
      {"\030z", "Unknown command (C-x z)."},
      {"\033\033z", "Unknown command (ESC ESC z)."},
      {"%", "Unknown command (%)."},  // a key name is never a format
      {"~", "Unknown command (~)."},  // do-lowercase-version without a lower case
      // The key C-@ is a NUL byte: it is named, not taken for the end.
      {std::string(1, '\0'), "Unknown command (C-@)."},
      {std::string("\030\0", 2), "Unknown command (C-x C-@)."},
  };
  bind("~", &function_doc_array[CMD_info_do_lowercase_version]);
  for (const Case &c : cases) {
    fake.reset_counts();
    keys.type(c.typed);
    dispatch_one();
    EXPECT_EQ(c.message, echo_row()) << c.typed;
    EXPECT_EQ(1, fake.bells) << c.typed;
  }
  bind("~", nullptr);
  EXPECT_TRUE(calls.empty());
}

TEST_F(Dispatch, LastCommand) {
  // A command that leaves a key pushed back is not recorded.
  bind("j", &pusher);
  keys.type("wj");
  dispatch_one();
  EXPECT_EQ(record_command, info_last_executed_command);
  dispatch_one();
  EXPECT_EQ(record_command, info_last_executed_command);
  EXPECT_EQ('w', info_input_pending_p());
  dispatch_one();  // the pushed-back w
  EXPECT_EQ(2u, calls.size());
  bind("j", nullptr);
  // The command a numeric argument ends with is the last command, so that
  // a count before quit still quits.
  keys.type("\025q");
  dispatch_one();
  EXPECT_EQ(info_quit, info_last_executed_command);
  // Abort resets the argument and the pushed-back key.
  info_numeric_arg = 7;
  info_set_pending_input('x');
  info_abort_key(active_window, 1, 7);
  EXPECT_EQ(1, info_numeric_arg);
  EXPECT_EQ(0, info_input_pending_p());
  EXPECT_EQ(nullptr, info_last_executed_command);
  EXPECT_EQ("Quit", echo_row());
}

// Window lines, redraw and the first line shown.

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

TEST(Pagetop, ScrollsTheTerminalOnlyWhenThatSavesRedrawing) {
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
    start_reader(80, c.rows);
    window_set_node_of_window(active_window, &hundred);
    active_window->pagetop = c.from;
    active_window->point = active_window->line_starts[c.from] - hundred.contents;
    display_update_display(windows);
    fake.reset_counts();
    set_window_pagetop(active_window, c.to);
    EXPECT_EQ(c.to, active_window->pagetop);
    EXPECT_EQ(c.scrolls ? 1 : 0, fake.scrolls) << c.rows << " " << c.from << "->" << c.to;
    display_update_display(windows);
    EXPECT_EQ("line " + std::to_string(c.to), fake.row(0));
    // Point stays visible.
    EXPECT_GE(line_of_point(), c.to);
    EXPECT_LT(line_of_point(), c.to + static_cast<int64_t>(active_window->height));
  }
}

TEST(Pagetop, ClampsToTheNodesLines) {
  start_reader();
  window_set_node_of_window(active_window, &hundred);
  struct Case {
    int desired, pagetop;
  } cases[] = {{-5, 0}, {1000, 99}, {100, 99}, {99, 99}, {INT_MIN, 0}, {INT_MAX, 99}};
  for (const Case &c : cases) {
    active_window->pagetop = 50;
    set_window_pagetop(active_window, c.desired);
    EXPECT_EQ(c.pagetop, active_window->pagetop) << c.desired;
    EXPECT_EQ(c.pagetop, line_of_point()) << c.desired;
  }
  window_set_node_of_window(active_window, &empty_node);
  for (int desired : {-1, 1, 5}) {
    set_window_pagetop(active_window, desired);
    EXPECT_EQ(0, active_window->pagetop);
    EXPECT_EQ(0, active_window->point);
  }
}

// Window histories.

std::string other_text = numbered_lines(30);
NODE other = make_node(other_text, "Other");

// A generated node over a text of its own, as help or footnotes make them.
NODE *generated_node(const char *text) {
  NODE *node = static_cast<NODE *>(xzalloc(sizeof(NODE)));
  node->filename = "";
  node->contents = xstrdup(text);
  node->nodelen = static_cast<int64_t>(strlen(text));
  node->flags = NF_GENERATED;
  return node;
}

TEST(History, EntriesArePlacesAndGoingBackRestoresThem) {
  start_reader();
  WINDOW *w = active_window;
  info_set_node_of_window(0, w, &hundred);
  INFO_WINDOW *iw = get_info_window_of_window(w);
  ASSERT_NE(nullptr, iw);
  // The same node at its initial place adds nothing; after moving it does.
  info_set_node_of_window(1, w, &hundred);
  EXPECT_EQ(1, iw->nodes_index);
  set_window_pagetop(w, 50);
  info_set_node_of_window(1, w, &hundred);
  EXPECT_EQ(2, iw->nodes_index);
  EXPECT_EQ(50, iw->pagetops[0]);  // the place left was saved

  // Moving on saves the place even when the caller did not ask for it.
  set_window_pagetop(w, 70);
  info_set_node_of_window(0, w, &other);
  ASSERT_EQ(3, iw->nodes_index);
  EXPECT_EQ(70, iw->pagetops[1]);
  EXPECT_EQ(w->line_starts[0], other.contents);
  EXPECT_EQ(&other, iw->nodes[2]);
  EXPECT_EQ(nullptr, iw->nodes[3]);

  // Back to entry 1, then another node: it is appended, nothing is dropped.
  iw->current = 1;
  window_set_node_of_window(w, iw->nodes[1]);
  info_set_node_of_window(1, w, &other);
  EXPECT_EQ(4, iw->nodes_index);
  EXPECT_EQ(3, iw->current);
  EXPECT_EQ(&other, iw->nodes[2]);

  // A fresh record of the node shown, at the same place, becomes the
  // entry's record, so that its place is saved when the window moves on.
  NODE again = other;
  info_set_node_of_window(1, w, &again);
  EXPECT_EQ(4, iw->nodes_index);
  EXPECT_EQ(&again, iw->nodes[3]);
  set_window_pagetop(w, 9);
  info_set_node_of_window(1, w, &hundred);
  EXPECT_EQ(9, iw->pagetops[3]);
}

TEST(History, GeneratedNodesAreFreedOnceAndNotWhileHeld) {
  start_reader();
  NODE *help = generated_node("help text\n");
  info_set_node_of_window(1, active_window, help);
  info_set_node_of_window(1, active_window, &hundred);
  info_set_node_of_window(1, active_window, help);  // twice in one history
  WINDOW *second = window_make_window(nullptr);     // shows the same record
  ASSERT_NE(nullptr, second);
  remember_window_and_node(second, help);
  ASSERT_EQ(2, info_windows_index);

  forget_window_and_nodes(windows);
  EXPECT_EQ(1, info_windows_index);
  EXPECT_EQ(nullptr, get_info_window_of_window(windows));
  window_delete_window(windows);
  EXPECT_EQ(help, second->node);
  EXPECT_EQ('h', second->node->contents[0]);  // still held: not freed
  char *text = help->contents;
  forget_window_and_nodes(second);  // frees the record once
  EXPECT_EQ(0, info_windows_index);
  free(text);
}

TEST(HistoryDeathTest, AHistoryWithoutItsWindowIsAnInternalError) {
  EXPECT_DEATH(
      {
        start_reader();
        WINDOW gone{};
        remember_window_and_node(&gone, &hundred);
        consistency_check_info_windows();
      },
      "internal error");
}

// Deferred freeing.

bool registered(const char *text) {
  for (int i = 0; i < gcable_pointers_index; i++)
    if (gcable_pointers[i] == text) return true;
  return false;
}

TEST(DeferredFreeing, TextsGoOnceNoHistoryUsesThem) {
  start_reader();
  info_set_node_of_window(1, active_window, &hundred);
  NODE *help = generated_node("help\n");
  add_gcable_pointer(help->contents);
  WINDOW *help_window = window_make_window(help);
  ASSERT_NE(nullptr, help_window);
  remember_window_and_node(help_window, help);
  NODE *list = generated_node("list\n");
  add_gcable_pointer(list->contents);
  EXPECT_TRUE(registered(help->contents));

  // Closing the help window: the next registration frees its text, also
  // when no other generated text is in use.
  const char *help_text = help->contents;
  forget_window_and_nodes(help_window);
  window_delete_window(help_window);
  NODE *notes = generated_node("notes\n");
  add_gcable_pointer(notes->contents);
  EXPECT_FALSE(registered(help_text));
  EXPECT_FALSE(registered(list->contents));  // never shown
  EXPECT_TRUE(registered(notes->contents));

  // A text shown in two windows goes only after both stopped showing it.
  info_set_node_of_window(1, active_window, notes);
  WINDOW *two = window_make_window(notes);
  ASSERT_NE(nullptr, two);
  remember_window_and_node(two, notes);
  const char *notes_text = notes->contents;
  forget_window_and_nodes(two);
  window_delete_window(two);
  gc_pointers();
  EXPECT_TRUE(registered(notes_text));
  forget_window_and_nodes(active_window);
  gc_pointers();
  EXPECT_FALSE(registered(notes_text));
  free(list);
}

}  // namespace
