#include "commands/index.h"

#include <gtest/gtest.h>

#include <string>

#include "base/report.h"
#include "commands/handlers.h"
#include "document/index.h"
#include "session/documentation.h"
#include "testing/index-files.h"
#include "testing/loop-test.h"
#include "testing/testfiles.h"

namespace {

using namespace index_files;

class Indices : public ::testing::Test {
 protected:
  void SetUp() override {
    write_files();
    // A manual that is not found is not looked for among the machine's
    // manual pages.
    setenv("INFO_MAN_COMMAND", "/bin/false", 1);
    init_messages();
    zap_infopath();
    info_add_path((files.path("one") + ":" + files.path("two")).c_str(), PATH_AT_END);
    loop_test::start_session(&blank);
    show_index_match = 1;
    min_search_length = 1;
    info_error_was_printed = 0;
  }
  void TearDown() override { alarm(0); }

  // Shows node in the window and returns it.
  NODE *show(const char *file, const char *node) {
    NODE *n = info_get_node(file, node, NODE_NAME_DEFAULT);
    EXPECT_NE(nullptr, n) << file << " " << node;
    if (n) info_set_node_of_window(1, windows, n);
    return n;
  }
  // The window's node name and the line of its point (numbered from 1).
  std::string place() const {
    NODE *n = windows->node;
    if (!n) return "(none)";
    int64_t line = 1;
    for (int64_t i = 0; i < windows->point; i++)
      line += n->contents[i] == '\n';
    return std::string(n->nodename ? n->nodename : "") + ":" + std::to_string(line);
  }
  // The echo area's text with its trailing blanks removed.
  static std::string echo() {
    std::string row = echo_row();
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }

  std::string body = "nothing";
  NODE blank = make_node(body);
};

TEST_F(Indices, SearchShowsExactMatchesFirstThenSubstrings) {
  show("alpha", "Top");
  do_info_index_search(windows, 1, "foo");
  struct Step {
    const char *message;
    const char *place;
  } forward[] = {
      {"Found `foo' in Concept Index. (`,' tries to find next.)", "Intro:5"},
      {"Found `foo <1>' in Function index. (`,' tries to find next.)", "Usage:20"},
      {"Found `FOObar' in Concept Index. (`,' tries to find next.)", "Usage:25"},
      {"Found `foo' in Concept Index. (`,' tries to find next.)", "Usage:3"},
      {"No more index entries containing `foo'.", "Usage:3"},
      // The next one starts over with the exact pass.
      {"Found `foo' in Concept Index. (`,' tries to find next.)", "Intro:5"},
  };
  for (size_t i = 0; i < std::size(forward); i++) {
    if (i > 0) info_next_index_match(windows, 1, ',');
    EXPECT_EQ(forward[i].message, echo()) << i;
    EXPECT_EQ(forward[i].place, place()) << i;
  }

  // Backward, the passes keep their order and run from the last entry.
  do_info_index_search(windows, -1, "foo");
  const char *backward[] = {"Usage:20", "Intro:5", "Usage:3", "Usage:25"};
  for (size_t i = 0; i < std::size(backward); i++) {
    if (i > 0) info_next_index_match(windows, -1, ',');
    EXPECT_EQ(backward[i], place()) << i;
  }
  info_next_index_match(windows, -1, ',');
  EXPECT_EQ("No more index entries containing `foo'.", echo());
}

TEST_F(Indices, FirstAndLastEntriesAreReachableInBothPasses) {
  show("alpha", "Top");
  struct Case {
    const char *string;
    int count;
    const char *message;
  } cases[] = {
      {"foobar", 1, "Found `foobar' in Concept Index. (`,' tries to find next.)"},
      {"foobar", -1, "Found `foobar' in Concept Index. (`,' tries to find next.)"},
      {"oobar", 1, "Found `fOOBAR' in Concept Index. (`,' tries to find next.)"},
      {"elsewhere", -1, "Found `elsewhere' in Function index. (`,' tries to find next.)"},
      {"lsewher", 1, "Found `eLSEWHERe' in Function index. (`,' tries to find next.)"},
      {"zzz", 1, "No index entries containing `zzz'."},
  };
  for (const Case &c : cases) {
    show("alpha", "Top");
    do_info_index_search(windows, c.count, c.string);
    EXPECT_EQ(c.message, echo()) << c.string << " " << c.count;
  }
}

TEST_F(Indices, HighlightFlipsTheCaseOfTheMatchedPart) {
  show("alpha", "Top");
  // The substring matches of FOO in order: a part that starts in lower
  // case is raised, one that starts with a capital lowered.
  do_info_index_search(windows, 1, "FOO");
  for (const char *shown : {"FOObar", "FOO", "foo", "FOO <1>"}) {
    EXPECT_EQ(std::string("Found `") + shown, echo().substr(0, echo().find('\''))) << shown;
    info_next_index_match(windows, 1, ',');
  }
  show_index_match = 0;
  do_info_index_search(windows, 1, "bar");
  EXPECT_EQ("Found `foobar' in Concept Index. (`,' tries to find next.)", echo());
}

TEST_F(Indices, PointGoesToTheEntrysLine) {
  show("alpha", "Top");
  ASSERT_NE(nullptr, show("alpha", "Intro"));
  ASSERT_EQ(33u, windows->line_count) << "the fixture's Intro has 32 lines and an empty end";
  show("alpha", "Top");
  struct Case {
    const char *string;
    const char *place;
  } cases[] = {
      {"bar-fn", "Intro:7"},
      {"nolines", "Usage:1"},  // no line number: the node's first line
      {"far", "Intro:1"},      // beyond the node
      {"gadget", "Intro:20"},  // past the last line: the label is looked for
  };
  for (const Case &c : cases) {
    do_info_index_search(windows, 1, c.string);
    EXPECT_EQ(c.place, place()) << c.string;
  }
  do_info_index_search(windows, 1, "gadget");
  EXPECT_EQ(windows->node->contents + windows->point, strstr(windows->node->contents, "gadget"));
  // A point far down the node is shown.
  do_info_index_search(windows, 1, "foobar");
  int64_t line = window_line_of_point(windows);
  EXPECT_GE(line, windows->pagetop);
  EXPECT_LT(line, windows->pagetop + static_cast<int64_t>(windows->height));
}

TEST_F(Indices, FailuresLeaveTheWindowAsItWas) {
  show("alpha", "Top");
  min_search_length = 3;
  do_info_index_search(windows, 1, "fo");
  EXPECT_EQ("Search string too short", echo());
  EXPECT_STREQ("Top", windows->node->nodename);
  info_next_index_match(windows, 1, ',');
  EXPECT_EQ("No previous index search string.", echo());
  min_search_length = 1;
  // An entry whose node does not exist: its report replaces the message.
  show("gamma", "Top");
  do_info_index_search(windows, 1, "Lost");
  EXPECT_EQ("Cannot find node `(gamma)Nowhere'.", echo());
  EXPECT_STREQ("Top", windows->node->nodename);
  show("beta", "Top");
  do_info_index_search(windows, 1, "nothing");
  EXPECT_EQ("No index entries containing `nothing'.", echo());
  EXPECT_STREQ("Top", windows->node->nodename);
  // Generated nodes have no file, so no index.
  window_set_node_of_window(windows, &blank);
  do_info_index_search(windows, 1, "foo");
  EXPECT_EQ("No indices found.", echo());
}

// The cache of one file's index is not taken for a window without a file:
// afterwards the file's index is collected again instead of reading as empty.

TEST_F(Indices, WindowWithoutAFileDropsTheCache) {
  show("alpha", "Top");
  ASSERT_TRUE(index_entry_exists(windows, "foo"));
  window_set_node_of_window(windows, &blank);
  EXPECT_FALSE(index_entry_exists(windows, "foo"));
  show("alpha", "Top");
  EXPECT_TRUE(index_entry_exists(windows, "foo"));
  do_info_index_search(windows, 1, "foo");
  EXPECT_EQ("Intro:5", place());
}

TEST_F(Indices, EntryExists) {
  show("alpha", "Top");
  struct Case {
    const char *string;
    int exists;
  } cases[] = {{"foo <1>", 1}, {"GADG", 1}, {"o", 1}, {"zzz", 0}, {"", 1}, {nullptr, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(c.exists, index_entry_exists(windows, c.string)) << (c.string ? c.string : "null");
}

TEST_F(Indices, PromptAnswers) {
  show("alpha", "Top");
  // An empty answer goes to the initial index node.
  loop_test::feed("\r");
  info_index_search(windows, 1, 'i');
  EXPECT_EQ("Last index:1", place());
  // A typed answer searches; completion offers the labels.
  loop_test::feed("gad\t\r");
  info_index_search(windows, 1, 'i');
  EXPECT_EQ("Intro:20", place());
  // Aborted: nothing changes but the report.
  loop_test::feed("\a");
  info_index_search(windows, 1, 'i');
  EXPECT_EQ("Quit", echo());
  EXPECT_EQ("Intro:20", place());
  info_next_index_match(windows, 1, ',');
  EXPECT_EQ("No previous index search string.", echo());
}

TEST_F(Indices, AproposScansEveryManualOnceAndKeepsTheSearch) {
  show("alpha", "Top");
  do_info_index_search(windows, 1, "foo");
  REFERENCE **saved_index = index_index;

  REFERENCE **found = apropos_in_all_indices("FOO", 0);
  // alpha once although two dir entries name it; gamma through its label.
  EXPECT_EQ("foobar|foo|Foo|foo <1>|foo in beta|Food", labels(found));
  ASSERT_NE(nullptr, found);
  EXPECT_STREQ("alpha", found[0]->filename);
  EXPECT_STREQ("Usage", found[0]->nodename);
  EXPECT_STREQ("gamma", found[5]->filename);
  info_free_references(found);
  EXPECT_EQ(nullptr, apropos_in_all_indices("no such entry", 0));

  // The search goes on in alpha's index, with its node names.
  EXPECT_EQ(saved_index, index_index);
  EXPECT_STREQ("alpha", initial_index_filename);
  EXPECT_STREQ("Last index", initial_index_nodename);
  info_next_index_match(windows, 1, ',');
  EXPECT_EQ("Found `foo <1>' in Function index. (`,' tries to find next.)", echo());
  // An index search in another manual collects that manual's index.
  show("beta", "Top");
  do_info_index_search(windows, 1, "other");
  EXPECT_EQ("Found `other' in Index. (`,' tries to find next.)", echo());
}

TEST_F(Indices, AproposCommandShowsAMenuBelow) {
  show("alpha", "Top");
  WINDOW *upper = windows;
  loop_test::feed("in beta\r");
  info_index_apropos(windows, 1, 0);
  ASSERT_NE(nullptr, upper->next);
  WINDOW *lower = upper->next;
  EXPECT_EQ(lower, active_window);
  EXPECT_TRUE(lower->flags & WINDOW_TRUNCATED);
  NODE *node = lower->node;
  ASSERT_NE(nullptr, node);
  EXPECT_STREQ("*Apropos*", node->nodename);
  EXPECT_FALSE(node->flags & NF_GENERATED);
  EXPECT_EQ(
      "\n* Menu: Nodes whose indices contain `in beta':\n"
      "* foo in beta [beta]:                   (beta)Top.\n\n",
      std::string(node->contents, static_cast<size_t>(node->nodelen)));
  EXPECT_EQ("alpha", std::string(filename_non_directory(upper->node->filename)).substr(0, 5));

  // Again from the upper window: the window below is reused.
  active_window = upper;
  loop_test::feed("lsewher\r");
  info_index_apropos(upper, 1, 0);
  EXPECT_EQ(lower, upper->next);
  EXPECT_EQ(nullptr, lower->next);
  EXPECT_NE(std::string::npos, std::string(lower->node->contents).find("* elsewhere [beta]: "));

  // Nothing found: reported, the windows as they were, also after the
  // message buffer was used.
  NODE *shown = lower->node;
  loop_test::feed("zzz\r");
  info_index_apropos(lower, 1, 0);
  EXPECT_EQ("No available info files have `zzz' in their indices.", echo());
  EXPECT_EQ(shown, lower->node);
  EXPECT_EQ(lower, active_window);
}

TEST_F(Indices, AproposLinesAreNeverCut) {
  // Padded to column 40 when shorter, one blank when longer; never cut.
  show("alpha", "Top");
  loop_test::feed("ortieth\r");
  info_index_apropos(windows, 1, 0);
  EXPECT_EQ(
      "\n* Menu: Nodes whose indices contain `ortieth':\n"
      "* a long entry that runs past the fortieth column [beta]:  (beta)Top.\n\n",
      std::string(active_window->node->contents));
}

// A key name is text of the user's: it never acts as a format.

TEST_F(Indices, KeyNamesInTheMessageAreNoFormat) {
  KEYMAP_ENTRY next{};
  next.kind = KM_COMMAND;
  next.command = &function_doc_array[CMD_info_next_index_match];
  keymap_bind_keyseq(info_keymap, "%", &next);
  show("alpha", "Top");
  do_info_index_search(windows, 1, "bar-fn");
  KEYMAP_ENTRY none{};
  none.kind = KM_COMMAND;
  keymap_bind_keyseq(info_keymap, "%", &none);
  EXPECT_EQ("Found `bar-fn' in Function index. (`%' tries to find next.)", echo());
  EXPECT_EQ(",", std::string(where_is(info_keymap, next.command)));
}

TEST_F(Indices, VirtualIndexNode) {
  show("alpha", "Top");
  loop_test::feed("FOO\r");
  info_virtual_index(windows, 1, 'I');
  NODE *node = windows->node;
  ASSERT_NE(nullptr, node);
  EXPECT_STREQ("Index for `FOO'", node->nodename);
  EXPECT_STREQ("alpha", node->filename);
  EXPECT_EQ(0, node->flags);
  EXPECT_EQ(nullptr, node->main_file);
  std::string want =
      "File: alpha,  Node: Index for `FOO',  Up: Top\n\nInfo Virtual Index\n"
      "******************\n\nIndex entries that match `FOO':\n\n* Menu:\n\n"
      "* foobar: " +
      std::string(31, ' ') + "Usage. " + std::string(14, ' ') + "(line   25)\n" +
      "* foo: " + std::string(34, ' ') + "Intro. " + std::string(14, ' ') + "(line    5)\n" +
      "* Foo: " + std::string(34, ' ') + "Usage. " + std::string(14, ' ') + "(line    3)\n" +
      "* foo <1>: " + std::string(30, ' ') + "Usage. " + std::string(14, ' ') + "(line   20)\n";
  EXPECT_EQ(want, std::string(node->contents, static_cast<size_t>(node->nodelen)));
  EXPECT_EQ(46, node->body_start);
  // Its menu leads into the indexed file.
  REFERENCE **menu = info_menu_of_node(node);
  EXPECT_EQ("foobar|foo|Foo|foo <1>", labels(menu));
  info_free_references(menu);

  // The window's history holds it, and the previous node comes back.
  INFO_WINDOW *iw = get_info_window_of_window(windows);
  ASSERT_NE(nullptr, iw);
  EXPECT_EQ(node, iw->nodes[iw->current]);

  loop_test::feed("qqq\r");
  show("alpha", "Top");
  info_virtual_index(windows, 1, 'I');
  EXPECT_EQ("No index entries containing `qqq'.", echo());
  EXPECT_STREQ("Top", windows->node->nodename);
  min_search_length = 2;
  loop_test::feed("\r");
  info_virtual_index(windows, 1, 'I');
  EXPECT_EQ("Search string too short", echo());
  window_set_node_of_window(windows, &blank);
  info_virtual_index(windows, 1, 'I');
  EXPECT_EQ("No index", echo());
}

}  // namespace
