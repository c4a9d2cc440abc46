// The search commands, the searches through nodes and documents behind
// them, incremental search, and the dropping of file texts after a search.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/report.h"
#include "commands/handlers.h"
#include "commands/isearch.h"
#include "commands/search.h"
#include "document/search.h"
#include "session/echo-area.h"
#include "testing/fake-terminal.h"
#include "testing/loop-test.h"
#include "testing/testfiles.h"

namespace {

// The name in the header line of a node's text.
std::string name_of(const std::string &node) {
  std::string header = node.substr(0, node.find('\n'));
  std::string name = header.substr(header.find("Node: ") + 6);
  return name.substr(0, name.find(','));
}

// A file text with a correct tag table for the nodes (texts after their
// separators, as node_text makes them).
std::string info_with_tags(const std::vector<std::string> &nodes) {
  std::vector<int64_t> positions;
  std::string text = assemble("Preamble.\n", nodes, &positions);
  std::string lines;
  for (size_t i = 0; i < nodes.size(); i++)
    lines += tag_line(name_of(nodes[i]), positions[i]);
  return text + tag_table(lines);
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_messages();
    use_regex = 0;
    isearch_is_active = 0;
    min_search_length = 1;
    gc_compressed_files = 0;
    auto_footnotes_p = 0;
    last_search_direction = 0;
    if (search_string) search_string[0] = '\0';
  }
  void TearDown() override {
    alarm(0);
    use_regex = 1;
    min_search_length = 1;
  }

  std::string write(const std::vector<std::string> &nodes, const std::string &name = "doc.info") {
    path = tmp.write(name, info_with_tags(nodes));
    return path;
  }
  NODE *get(const char *name) {
    NODE *node = info_get_node(path.c_str(), name, NODE_NAME_DEFAULT);
    EXPECT_NE(nullptr, node) << name;
    return node;
  }
  // The reader showing the node at point, recorded in the window's history.
  void show(const char *name, int64_t point = 0) {
    NODE *node = get(name);
    ASSERT_NE(nullptr, node);
    loop_test::start_session(node);
    remember_window_and_node(windows, node);
    windows->point = point;
  }
  std::string shown() const { return windows->node->nodename; }
  // The offset of the nth occurrence of what in the text of the node shown.
  static int64_t nth(const std::string &what, int n = 0) {
    std::string text(windows->node->contents, static_cast<size_t>(windows->node->nodelen));
    size_t at = text.find(what);
    for (; n > 0 && at != std::string::npos; n--)
      at = text.find(what, at + 1);
    return at == std::string::npos ? -1 : static_cast<int64_t>(at);
  }
  // Runs command in the window as if typed with keys for its prompt.
  void run(COMMAND_FUNCTION *command, const std::string &keys, int count = 1) {
    loop_test::feed(keys);
    info_error_was_printed = 0;
    command(windows, count, 0);
    info_initialize_numeric_arg();
  }
  static std::string echo() { return fake.row(fake.rows - 1); }

  TempDir tmp;
  std::string path;
};

// Searching one node.
TEST_F(SearchTest, InOneNode) {
  std::string text = "File: abc.info,  Node: Top\n\nabc foo FOO\nfoo abc end\n";
  NODE node = make_node(text);
  node_set_body_start(&node);
  const int64_t body = node.body_start;
  struct Case {
    const char *string;
    int64_t start;
    int dir, case_sensitive, regexp, isearch;
    int result;
    int64_t offset;
  } cases[] = {
      // The header line is never searched, even from offset 0.
      {"abc", 0, 1, 0, 0, 0, 0, static_cast<int64_t>(text.find("abc", body))},
      {"FOO", body + 4, 1, 1, 0, 0, 0, static_cast<int64_t>(text.find("FOO"))},
      {"FOO", body + 1, 1, 0, 0, 0, 0, static_cast<int64_t>(text.find("foo"))},
      {"foo", body + 5, 1, 0, 0, 0, 0, static_cast<int64_t>(text.find("FOO"))},
      {"zzz", 0, 1, 0, 0, 0, 1, -1},
      // Backward: the start of the nearest match before the start.
      {"foo", static_cast<int64_t>(text.size()), -1, 0, 0, 0, 0,
       static_cast<int64_t>(text.rfind("foo"))},
      {"abc", static_cast<int64_t>(text.rfind("abc")), -1, 0, 0, 0, 0, body},
      {"abc", body + 2, -1, 0, 0, 0, 1, -1},
      // An incremental search forward reports the end of the match.
      {"foo", 0, 1, 0, 0, 1, 0, static_cast<int64_t>(text.find("foo") + 3)},
      {"foo", static_cast<int64_t>(text.size()), -1, 0, 0, 1, 0,
       static_cast<int64_t>(text.rfind("foo"))},
      {"f.o$", 0, 1, 0, 1, 0, 0, static_cast<int64_t>(text.find("FOO"))},
      {"F.O$", 0, 1, 1, 1, 0, 0, static_cast<int64_t>(text.find("FOO"))},
      {"f.o$", 0, 1, 1, 1, 0, 1, -1},
      {"foo", -1, 1, 0, 0, 0, -1, -1},
  };
  for (const Case &c : cases) {
    isearch_is_active = c.isearch;
    int64_t offset = -1;
    int r = info_search_in_node_internal(c.string, &node, c.start, nullptr, c.dir, c.case_sensitive,
                                         0, c.regexp, &offset, nullptr);
    EXPECT_EQ(c.result, r) << c.string << " from " << c.start;
    if (c.result == 0) {
      EXPECT_EQ(c.offset, offset) << c.string << " from " << c.start;
    }
  }
  isearch_is_active = 0;
  EXPECT_EQ(static_cast<int64_t>(text.find("FOO")),
            info_search_in_node("FOO", &node, body + 5, nullptr, 1, 1, 0));
  EXPECT_EQ(-1, info_search_in_node("nothing", &node, 0, nullptr, 1, 0, 0));
}

TEST_F(SearchTest, NodeNameAndBadExpressions) {
  std::string text = "File: a.info,  Node: Overview\n\nThe Overview, again.\n";
  NODE node = make_node(text, "Overview");
  node_set_body_start(&node);
  int64_t offset = -1;
  // The name counts before the text, at the place the header shows it.
  ASSERT_EQ(0,
            info_search_in_node_internal("view", &node, 0, nullptr, 1, 0, 1, 0, &offset, nullptr));
  EXPECT_EQ(static_cast<int64_t>(text.find("view")), offset);
  ASSERT_EQ(0,
            info_search_in_node_internal("again", &node, 0, nullptr, 1, 0, 1, 0, &offset, nullptr));
  EXPECT_EQ(static_cast<int64_t>(text.find("again")), offset);

  // A regular expression that does not compile is reported once, as 2.
  loop_test::start_session(&node);
  info_error_was_printed = 0;
  EXPECT_EQ(2,
            info_search_in_node_internal("a\\", &node, 0, nullptr, 1, 0, 1, 1, &offset, nullptr));
  EXPECT_EQ(1, info_error_was_printed);
  EXPECT_EQ(0, echo().find("regexp error: ")) << echo();
}

TEST_F(SearchTest, ReferenceLabels) {
  std::string text = "File: a.info,  Node: Top\n\nSee alpha and gamma, delta here.\n";
  NODE node = make_node(text);
  node_set_body_start(&node);
  struct Case {
    const char *label;
    int64_t expected;
  } cases[] = {
      {"gamma, delta", static_cast<int64_t>(text.find("gamma"))},
      {"alpha, beta", static_cast<int64_t>(text.find("alpha"))},
      {"alpha beta gamma", static_cast<int64_t>(text.find("alpha"))},
      {"", 0},
      {"nothing here", -1},
      // Cut back to nothing: the empty label, found at the body's start.
      {" nothing", node.body_start},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.expected, info_target_search_node(&node, c.label, 0, 0)) << c.label;
  // From a later start only a later match counts.
  EXPECT_EQ(-1, info_target_search_node(&node, "alpha", node.body_start + 5, 0));
  // The label is a regular expression only when regexps are in use too.
  EXPECT_EQ(-1, info_target_search_node(&node, "g.mma", 0, 1));
  use_regex = 1;
  EXPECT_EQ(static_cast<int64_t>(text.find("gamma")),
            info_target_search_node(&node, "g.mma", 0, 1));
}

// Searching the document: through the tag table in either direction.
class DocumentSearch : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    write({node_text("Top", "Top text: alpha, then foo twice: foo.\n"),
           node_text("Middle", "Nothing much.\n"),
           node_text("Overview", "An overview of things; alpha again.\n"),
           node_text("Last", "The last node holds omega.\n")});
  }
  int search(const char *string, int dir, int case_sensitive = 0) {
    return info_search_internal(string, windows, dir, case_sensitive, nullptr);
  }
};

TEST_F(DocumentSearch, ForwardThroughTheNodes) {
  show("Top");
  const int64_t first = nth("foo");
  ASSERT_EQ(0, search("foo", 1));
  EXPECT_EQ(first, windows->point);
  // Starts one byte past the point: the next one.
  ASSERT_EQ(0, search("foo", 1));
  EXPECT_EQ(nth("foo", 1), windows->point);

  // A later node's name comes before its text.
  ASSERT_EQ(0, search("overview", 1));
  EXPECT_EQ("Overview", shown());
  EXPECT_EQ(nth("Overview"), windows->point);
  ASSERT_LT(windows->point, windows->node->body_start);
  EXPECT_EQ("", echo());

  // From the last node on to the first, with the message.
  ASSERT_EQ(0, search("omega", 1));
  EXPECT_EQ("Last", shown());
  ASSERT_EQ(0, search("alpha", 1));
  EXPECT_EQ("Top", shown());
  EXPECT_EQ(nth("alpha"), windows->point);
  EXPECT_EQ("Search continued from the beginning of the document.", echo());

  // Each node found is in the history.
  INFO_WINDOW *iw = get_info_window_of_window(windows);
  ASSERT_NE(nullptr, iw);
  EXPECT_EQ(4, iw->nodes_index);
  EXPECT_EQ(-1, search("nowhere", 1));
  EXPECT_EQ("Top", shown());
}

TEST_F(DocumentSearch, BackwardAndAroundToTheStart) {
  show("Overview");
  windows->point = nth("alpha");
  ASSERT_EQ(0, search("alpha", -1));
  EXPECT_EQ("Top", shown());
  EXPECT_EQ(nth("alpha"), windows->point);
  ASSERT_EQ(0, search("omega", -1));
  EXPECT_EQ("Last", shown());
  EXPECT_EQ("Search continued from the end of the document.", echo());

  // The only match lies before the point of the node the search starts in:
  // found after a whole round, the node searched again from its start.
  show("Overview", 0);
  windows->point = nth("things");
  ASSERT_EQ(0, search("overview", 1));
  EXPECT_EQ("Overview", shown());
  EXPECT_EQ(nth("Overview"), windows->point);
}

TEST_F(DocumentSearch, WhereTheWalkStops) {
  // A C-g typed ahead stops the walk before the next node, and stays pending.
  show("Top");
  loop_test::feed("\a");
  EXPECT_EQ(-1, search("omega", 1));
  EXPECT_EQ("Top", shown());
  EXPECT_EQ('\a', info_input_pending_p());
  info_clear_pending_input();

  // The node standing for the whole file is searched only in itself.
  NODE *all = get("*");
  loop_test::start_session(all);
  EXPECT_EQ(-1, search("zzz", 1));
  ASSERT_EQ(0, search("omega", 1));
  EXPECT_EQ(all, windows->node);

  // A file without a tag table: its current node only.
  std::string plain = tmp.write(
      "plain.info", assemble("", {node_text("One", "first"), node_text("Two", "second")}));
  NODE *one = info_get_node(plain.c_str(), "One", NODE_NAME_DEFAULT);
  ASSERT_NE(nullptr, one);
  loop_test::start_session(one);
  EXPECT_EQ(-1, search("second", 1));
  EXPECT_EQ(one, windows->node);

  // A document of one node (and an anchor) is searched once.
  std::string text = assemble("", {node_text("Only", "the only text")});
  std::string single =
      tmp.write("single.info", text + tag_table(tag_line("Only", 0) + tag_line("Spot", 20, true)));
  NODE *only = info_get_node(single.c_str(), "Only", NODE_NAME_DEFAULT);
  ASSERT_NE(nullptr, only);
  loop_test::start_session(only);
  windows->point = nth("text");
  EXPECT_EQ(-1, search("only", 1));
  EXPECT_EQ(nth("text"), windows->point);
}

TEST_F(DocumentSearch, NodeThatCannotBeHadEndsTheSearch) {
  std::vector<int64_t> at;
  std::string text = assemble("", {node_text("A", "a"), node_text("B", "b")}, &at);
  path = tmp.write("broken.info", text + tag_table(tag_line("A", at[0]) + tag_line("Gone", 99999) +
                                                   tag_line("B", at[1])));
  show("A");
  EXPECT_EQ(-1, search("b", 1));
  EXPECT_EQ("Cannot find node `(broken.info)Gone'.", echo());
  EXPECT_EQ("A", shown());
}

// The commands, with their prompt read in the echo area.
TEST_F(DocumentSearch, CommandsPromptAndRemember) {
  show("Top");
  run(info_search_next, "");
  EXPECT_EQ("No previous search string", echo());
  // Nothing searched yet: an empty answer is too short.
  run(info_search, "\r");
  EXPECT_EQ("Search string too short", echo());

  loop_test::written.clear();
  run(info_search, "omega\r");
  EXPECT_NE(std::string::npos, loop_test::written.find("Search []: "));
  EXPECT_EQ("Last", shown());
  EXPECT_EQ(nth("omega"), windows->point);
  EXPECT_EQ("", echo());

  // An empty answer takes the last string; the prompt shows it.
  show("Top");
  loop_test::written.clear();
  run(info_search, "\r");
  EXPECT_NE(std::string::npos, loop_test::written.find("Search [omega]: "));
  EXPECT_EQ("Last", shown());

  use_regex = 1;
  loop_test::written.clear();
  run(info_search_backward, "alph.\r");
  EXPECT_NE(std::string::npos, loop_test::written.find("Regexp search backward [omega]: "));
  EXPECT_EQ("Overview", shown());
  EXPECT_EQ(-1, last_search_direction);
  // search-next keeps the direction, search-previous turns it round.
  run(info_search_next, "");
  EXPECT_EQ("Top", shown());
  run(info_search_previous, "");
  EXPECT_EQ("Overview", shown());

  loop_test::written.clear();
  run(info_search_case_sensitively, "\a");
  EXPECT_NE(std::string::npos, loop_test::written.find("Regexp search case-sensitively [alph.]: "));
  EXPECT_EQ("Quit", echo());
  EXPECT_EQ(1, last_search_case_sensitive) << "recorded although the prompt was aborted";
  EXPECT_EQ("Overview", shown());
}

// A last string that fills most of the line is shown shortened in the
// next prompt, which keeps its end and room for a new string; an empty
// answer still searches for the whole of it.
TEST_F(DocumentSearch, LongLastStringIsShortenedInThePrompt) {
  const std::string word(240, 'w');
  write({node_text("Top", "Top text.\n"), node_text("Middle", "Nothing much.\n"),
         node_text("Last", word + "\n")});
  show("Top");
  run(info_search, word + "\r");
  ASSERT_EQ("Last", shown());

  show("Top");
  fake.bells = 0;
  run(info_search, "\r");
  EXPECT_EQ("Last", shown());
  std::string prompt(input_line, static_cast<size_t>(input_line_beg));
  // 175 bytes in all: 80 of the line's 255 stay free.
  EXPECT_EQ("Search [" + word.substr(0, 161) + "...]: ", prompt);

  show("Top");
  run(info_search, "Nothing much\r");
  EXPECT_EQ("Middle", shown());
  EXPECT_EQ(0, fake.bells);
  EXPECT_STREQ("Nothing much", search_string);
}

TEST_F(DocumentSearch, CaseLengthAndFailure) {
  show("Top");
  // An upper-case letter makes the search case-sensitive.
  run(info_search, "Alpha\r");
  EXPECT_EQ("Search failed.", echo());
  EXPECT_EQ("Top", shown());
  EXPECT_EQ(0, windows->point);
  run(info_search, "ALPHA\r", -1);
  EXPECT_EQ("Search failed.", echo());
  run(info_search, "alpha\r");
  EXPECT_EQ(nth("alpha"), windows->point);

  min_search_length = 3;
  run(info_search, "ab\r");
  EXPECT_EQ("Search string too short", echo());
  EXPECT_STREQ("ab", search_string) << "a refused answer still replaces the string";
  // Counted in characters, not bytes.
  run(info_search, "\xc3\xa9\xc3\xa9\r");
  EXPECT_EQ("Search string too short", echo());
  min_search_length = 1;

  // A regular expression that does not compile: its own message only.
  use_regex = 1;
  run(info_search, "(\r");
  EXPECT_EQ(0, echo().find("regexp error: ")) << echo();
}

TEST_F(DocumentSearch, CountsGoRoundTheDocument) {
  show("Top");
  // The only two matches lie after the point: the third search goes round.
  run(info_search, "foo\r", 3);
  EXPECT_EQ("Top", shown());
  EXPECT_EQ(nth("foo"), windows->point);
  EXPECT_EQ("Search continued from the beginning of the document.", echo());
  run(info_search_next, "", -1);
  EXPECT_EQ(nth("foo", 1), windows->point);
  EXPECT_EQ("Search continued from the end of the document.", echo());

  // A count far beyond the matches stops at a C-g typed meanwhile.
  loop_test::feed("\a");
  run(info_search_next, "", 1000000000);
  EXPECT_EQ("Search failed.", echo());
  EXPECT_EQ('\a', info_input_pending_p());
  info_clear_pending_input();
}

// Backward, the nearest match that begins before the point: also one that
// ends just there, or that runs on past it; so stepping back goes from
// each match to the one before it, also when they touch.
TEST_F(SearchTest, BackwardTakesTheNearestMatchBeforeThePoint) {
  write({node_text("Top", "x abab y abc\n"), node_text("Next", "nothing\n")});
  for (int regexp : {0, 1}) {
    use_regex = regexp;
    show("Top");
    windows->point = nth(" y");
    run(info_search_backward, regexp ? "a.\r" : "ab\r");
    EXPECT_EQ(nth("ab", 1), windows->point) << regexp;
    run(info_search_next, "");
    EXPECT_EQ(nth("ab"), windows->point) << regexp;
    EXPECT_EQ("", echo()) << regexp;
    windows->point = nth("abc") + 1;
    run(info_search_next, "");
    EXPECT_EQ(nth("abc"), windows->point) << regexp;
  }
}

// Split documents: the walk goes through the subfiles, and afterwards the
// texts that no window uses are dropped.
class SplitSearch : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    std::vector<std::vector<std::string>> files = {
        {node_text("Top", "Start here.\n"), node_text("One", "first part\n")},
        {node_text("Two", "second part\n")},
        {node_text("Three", "third part, with the needle.\n")}};
    std::string indirect = "\x1f\nIndirect:\n";
    std::string lines;
    int64_t virtual_pos = 0;
    const std::string preamble = "Split.\n";
    for (size_t i = 0; i < files.size(); i++) {
      std::string name = "split.info-" + std::to_string(i + 1);
      std::vector<int64_t> at;
      std::string text = assemble(preamble, files[i], &at);
      tmp.write(name, text);
      indirect += name + ": " + std::to_string(virtual_pos) + "\n";
      for (size_t k = 0; k < files[i].size(); k++)
        lines += tag_line(name_of(files[i][k]),
                          at[k] - static_cast<int64_t>(preamble.size()) + virtual_pos);
      virtual_pos += static_cast<int64_t>(text.size() - preamble.size());
    }
    path = tmp.write("split.info", preamble + indirect + tag_table(lines, true));
  }
  FILE_BUFFER *loaded(const std::string &name) {
    for (FILE_BUFFER **fb = info_loaded_files; fb && *fb; fb++)
      if ((*fb)->fullpath && tmp.path(name) == (*fb)->fullpath) return *fb;
    return nullptr;
  }
};

TEST_F(SplitSearch, SubfilesAreSearchedAndDroppedAfterwards) {
  show("One");
  run(info_search, "needle\r");
  EXPECT_EQ("Three", shown());
  EXPECT_EQ(nth("needle"), windows->point);
  // Shown on the way, then cleared when found.
  EXPECT_NE(std::string::npos, loop_test::written.find("Searching subfile split.info-2 ..."));
  EXPECT_NE(std::string::npos, loop_test::written.find("Searching subfile split.info-3 ..."));

  // The subfiles of nodes in the history keep their texts; the rest go.
  ASSERT_NE(nullptr, loaded("split.info-2"));
  EXPECT_EQ(nullptr, loaded("split.info-2")->contents);
  EXPECT_EQ(nullptr, loaded("split.info")->contents);
  EXPECT_NE(nullptr, loaded("split.info-1")->contents);
  EXPECT_NE(nullptr, loaded("split.info-3")->contents);
  EXPECT_NE(nullptr, loaded("split.info")->tags);

  // Dropped texts are read again when a search needs them.
  run(info_search, "second\r", -1);
  EXPECT_EQ("Two", shown());
  EXPECT_NE(nullptr, loaded("split.info-2")->contents);
}

// Compressed subfiles: a node's file name carries the compression suffix,
// the tags name the subfile without it. The message comes only when the
// walk enters another subfile, also when it wraps back to the first one.
TEST_F(SplitSearch, CompressedSubfilesAreAnnouncedOnlyWhenEntered) {
  if (system("command -v gzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gzip";
  std::string gzip = "gzip";
  for (const char *sub : {"split.info-1", "split.info-2", "split.info-3"})
    gzip += " '" + tmp.path(sub) + "'";
  ASSERT_EQ(0, system(gzip.c_str()));
  show("Top");
  ASSERT_EQ(tmp.path("split.info-1.gz"), windows->node->filename);

  loop_test::written.clear();
  run(info_search, "first\r");
  EXPECT_EQ("One", shown());
  EXPECT_EQ(std::string::npos, loop_test::written.find("Searching subfile")) << loop_test::written;

  loop_test::written.clear();
  run(info_search, "needle\r");
  EXPECT_EQ("Three", shown());
  EXPECT_EQ(std::string::npos, loop_test::written.find("Searching subfile split.info-1 ..."));
  EXPECT_NE(std::string::npos, loop_test::written.find("Searching subfile split.info-2 ..."));
  EXPECT_NE(std::string::npos, loop_test::written.find("Searching subfile split.info-3 ..."));

  loop_test::written.clear();
  run(info_search, "start\r");
  EXPECT_EQ("Top", shown());
  EXPECT_NE(std::string::npos, loop_test::written.find("Searching subfile split.info-1 ..."));
  EXPECT_EQ(std::string::npos, loop_test::written.find("Searching subfile split.info-3 ..."));
  EXPECT_EQ("Search continued from the beginning of the document.", echo());
}

TEST_F(SplitSearch, TextsThatStayLoaded) {
  show("One");
  FILE_BUFFER *main = info_find_file(path.c_str());
  ASSERT_NE(nullptr, main);
  ASSERT_NE(nullptr, main->contents);

  // Decompressed texts stay unless gc-compressed-files is on; texts built
  // in memory always stay.
  main->flags |= NF_COMPRESSED;
  info_gc_file_buffers();
  EXPECT_NE(nullptr, main->contents);
  main->flags = (main->flags & ~NF_COMPRESSED) | NF_KEEP_TEXT;
  info_gc_file_buffers();
  EXPECT_NE(nullptr, main->contents);
  main->flags &= ~NF_KEEP_TEXT;
  main->flags |= NF_COMPRESSED;
  gc_compressed_files = 1;
  info_gc_file_buffers();
  EXPECT_EQ(nullptr, main->contents);

  // A node that a window shows keeps its file's text, also when no history
  // records it.
  NODE *two = get("Two");
  window_set_node_of_window(windows, two);
  info_gc_file_buffers();
  EXPECT_NE(nullptr, loaded("split.info-2")->contents);
  EXPECT_EQ("second part", std::string(two->contents + two->body_start, 11));
}

TEST(RegexpTable, ForgettingATextMatchesItsSuccessorAfresh) {
  std::string text = "one foo two\n";
  SEARCH_BINDING b{text.data(), 0, static_cast<int64_t>(text.size()), 0};
  int64_t offset = -1;
  ASSERT_EQ(0, regexp_search("t[a-z]o", &b, &offset, nullptr));
  EXPECT_EQ(8, offset);
  // Another text in the same place, as after the old one was freed.
  text.replace(0, 3, "tao");
  regexp_forget_text(text.data(), static_cast<int64_t>(text.size()));
  ASSERT_EQ(0, regexp_search("t[a-z]o", &b, &offset, nullptr));
  EXPECT_EQ(0, offset);
}

// Incremental search: the keys typed, then RET or a key that ends it.
class Isearch : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    write({node_text("Top", "Start: foo foo, then Fox; a\tb and more.\nzzz end\n"),
           node_text("Other", "The other node has foo too.\n")});
  }
  void TearDown() override {
    triggers.clear();
    SearchTest::TearDown();
  }
  // Keys typed once the echo area has shown a text (each after the one
  // before): a C-g typed together with the keys before it would drop them.
  static inline std::vector<std::pair<std::string, std::string>> triggers;
  static inline size_t seen = 0;
  static void after_write() {
    while (!triggers.empty()) {
      size_t at = loop_test::written.find(triggers.front().first, seen);
      if (at == std::string::npos) return;
      seen = at + triggers.front().first.size();
      loop_test::feed(triggers.front().second);
      triggers.erase(triggers.begin());
    }
  }
  void type_when_shown(std::vector<std::pair<std::string, std::string>> list) {
    triggers = std::move(list);
    loop_test::written.clear();
    seen = 0;
    terminal_write_chars_hook = [](const char *text, size_t n) {
      loop_test::written.append(text, n);
      fake.put(text, n);
      after_write();
    };
    terminal_put_text_hook = [](const char *text) {
      loop_test::written.append(text);
      fake.put(text, strlen(text));
      after_write();
    };
  }
  // Runs the search on keys; returns what became pending.
  int isearch(const std::string &keys, int count = 1) {
    loop_test::feed(keys);
    fake.bells = 0;
    info_clear_pending_input();
    isearch_forward(windows, count, 0);
    EXPECT_EQ(0, isearch_is_active);
    int pending = info_input_pending_p();
    info_clear_pending_input();
    return pending;
  }
  bool wrote(const std::string &text) { return loop_test::written.find(text) != std::string::npos; }
  // True when prompt was shown after the last "Failing ", without it.
  bool shown_last(const std::string &prompt) {
    const std::string &w = loop_test::written;
    size_t at = w.rfind(prompt), failing = w.rfind("Failing ");
    return at != std::string::npos && (failing == std::string::npos || at > failing + 8);
  }
};

TEST_F(Isearch, TypingGrowsTheMatchInPlace) {
  show("Top");
  EXPECT_EQ(0, isearch("foo\r"));
  EXPECT_EQ(nth("foo") + 3, windows->point);
  EXPECT_TRUE(wrote("I-search: f") && wrote("I-search: fo") && wrote("I-search: foo"));
  EXPECT_EQ("", echo());
  EXPECT_EQ(0, fake.bells);

  // Failing: "Failing " in front, one bell; DEL takes the byte back.
  show("Top");
  loop_test::written.clear();
  EXPECT_EQ(0, isearch("foqy\r"));
  EXPECT_TRUE(wrote("Failing I-search: foq") && wrote("Failing I-search: foqy"));
  EXPECT_EQ(1, fake.bells);
  EXPECT_EQ(nth("foo") + 2, windows->point) << "stays at the last match";
  show("Top");
  loop_test::written.clear();
  EXPECT_EQ(0, isearch("foq\x7f\r"));
  EXPECT_EQ(nth("foo") + 2, windows->point);
  EXPECT_TRUE(shown_last("I-search: fo")) << "no longer failing";

  // An upper-case letter makes it case-sensitive until it is deleted.
  show("Top");
  EXPECT_EQ(0, isearch("Fo\r"));
  EXPECT_EQ(nth("Fox") + 2, windows->point);
  show("Top");
  EXPECT_EQ(0, isearch("F\x7f"
                       "fo\r"));
  EXPECT_EQ(nth("foo") + 2, windows->point);
}

TEST_F(Isearch, SearchKeysRepeatAndReverse) {
  // C-s again: the next foo, right after the blank that follows this one.
  show("Top");
  EXPECT_EQ(0, isearch("foo\x13\r"));
  EXPECT_EQ(nth("foo", 1) + 3, windows->point);
  // Once more: on into the next node.
  show("Top");
  EXPECT_EQ(0, isearch("foo\x13\x13\r"));
  EXPECT_EQ("Other", shown());
  EXPECT_EQ(nth("foo") + 3, windows->point);
  // C-r turns round and searches backward from the point.
  show("Top");
  EXPECT_EQ(0, isearch("foo\x13\x12\r"));
  EXPECT_EQ(nth("foo"), windows->point);
  // C-r again from a match: the one before, one blank away.
  show("Top");
  windows->point = nth("then");
  EXPECT_EQ(0, isearch("\x12"
                       "foo\x12\r"));
  EXPECT_EQ(nth("foo"), windows->point);

  // At once, with an empty string: the last string accepted.
  show("Top");
  EXPECT_EQ(0, isearch("Fox\r"));
  show("Top");
  EXPECT_EQ(0, isearch("\x13\r"));
  EXPECT_EQ(nth("Fox") + 3, windows->point);

  // The same with a regular expression.
  use_regex = 1;
  show("Top");
  loop_test::written.clear();
  EXPECT_EQ(0, isearch("fo+\x13\r"));
  EXPECT_TRUE(wrote("Regexp I-search: fo+"));
  EXPECT_EQ(nth("foo", 1) + 3, windows->point);
  show("Top");
  windows->point = nth("then");
  EXPECT_EQ(0, isearch("\x12"
                       "fo+\x12\r"));
  EXPECT_EQ(nth("foo"), windows->point);
}

TEST_F(Isearch, HowItEnds) {
  // A key bound to a command ends the search and then runs.
  show("Top");
  EXPECT_EQ('\x0e', isearch("foo\x0e"));
  EXPECT_EQ(nth("foo") + 3, windows->point);
  // ESC alone only ends it; an ESC with more keys after it is given back.
  show("Top");
  EXPECT_EQ(0, isearch("foo\x1b"));
  show("Top");
  EXPECT_EQ('\x1b', isearch("foo\x1bx"));
  info_get_input_char();  // the x

  // C-g puts the window back where the search started.
  show("Top", 3);
  type_when_shown({{"I-search: zzz", "\a"}});
  EXPECT_EQ('\a', isearch("zzz"));
  EXPECT_EQ("Top", shown());
  EXPECT_EQ(3, windows->point);

  // C-g while failing goes back to the last match found; another ends it.
  show("Top");
  type_when_shown({{"Failing I-search: foqy", "\a"}, {"I-search: fo", "\r"}});
  EXPECT_EQ(0, isearch("foqy"));
  EXPECT_EQ(nth("foo") + 2, windows->point);
  EXPECT_EQ(2, fake.bells) << "one as it fails, one for the C-g";
  // A byte that fails again right after the C-g: the search was failing at
  // the turn before, so no bell.
  show("Top");
  type_when_shown({{"Failing I-search: foqy", "\a"}, {"I-search: fo", "q\r"}});
  EXPECT_EQ(0, isearch("foqy"));
  EXPECT_EQ(nth("foo") + 2, windows->point);
  EXPECT_EQ(2, fake.bells);
  show("Top");
  type_when_shown({{"Failing I-search: foq", "\a"}, {"I-search: fo", "\a"}});
  EXPECT_EQ('\a', isearch("foq"));
  EXPECT_EQ(0, windows->point);
}

TEST_F(Isearch, SteppingBackToTheStartingNodeRecordsItInTheHistory) {
  // "no" is first found in Other; taking the search back (DEL, or C-g)
  // shows Top again, and history-node from there leaves Top for Other.
  struct Case {
    const char *keys;
    const char *abort_when_shown;  // C-g once this is shown, or null
  };
  for (const Case &c : {Case{"node\x7f\x7f\x7f\x7f\r", nullptr}, Case{"node", "I-search: node"}}) {
    SCOPED_TRACE(c.keys);
    show("Top", 3);
    if (c.abort_when_shown) type_when_shown({{c.abort_when_shown, "\a"}});
    isearch(c.keys);
    ASSERT_EQ("Top", shown());
    EXPECT_EQ(3, windows->point);
    info_error_was_printed = 0;
    info_history_node(windows, 1, 'l');
    EXPECT_EQ(0, info_error_was_printed) << echo();
    EXPECT_EQ("Other", shown());
  }
}

TEST_F(Isearch, QuotedAndUnboundKeysAreText) {
  // A TAB that the window's map leaves unbound is text, shown as \t; a
  // bound one ends the search.
  show("Top");
  const KEYMAP_ENTRY tab = info_keymap->entries['\t'];
  ASSERT_EQ(KM_COMMAND, tab.kind);
  ASSERT_NE(nullptr, tab.command);
  EXPECT_EQ('\t', isearch("a\tb\r"));
  info_keymap->entries['\t'].command = nullptr;
  show("Top");
  loop_test::written.clear();
  EXPECT_EQ(0, isearch("a\tb\r"));
  info_keymap->entries['\t'] = tab;
  EXPECT_TRUE(wrote("I-search: a\\tb"));
  EXPECT_EQ(nth("a\tb") + 3, windows->point);
  // C-q adds the next key whatever it is.
  show("Top");
  loop_test::written.clear();
  EXPECT_EQ(0, isearch("more.\x11\r\r"));
  EXPECT_TRUE(wrote("Failing I-search: more.RET"));
  // A RET in the string fails here: the node has no CR.
  EXPECT_EQ(1, fake.bells);
}

}  // namespace
