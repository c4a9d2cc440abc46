#include "document/dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/filesys.h"
#include "document/nodes.h"
#include "testing/testfiles.h"
#include "xalloc.h"

namespace {

std::string merged(const std::string &dir_text, const std::string &added) {
  FILE_BUFFER *fb = make_file_buffer();
  fb->contents = xstrdup(dir_text.c_str());
  fb->filesize = static_cast<int64_t>(dir_text.size());
  fb->stat.st_size = fb->filesize;
  add_menu_to_file_buffer(added.c_str(), static_cast<int64_t>(added.size()), fb);
  std::string out(fb->contents, static_cast<size_t>(fb->filesize));
  EXPECT_EQ('\0', fb->contents[fb->filesize]);
  EXPECT_EQ(fb->filesize, fb->stat.st_size);
  free(fb->contents);
  free(fb);
  return out;
}

const char kTop[] = "\x1f\nFile: dir,  Node: Top\n\n";
const char kOther[] = "\x1f\nFile: dir,  Node: Other\n\nother\n";

TEST(DirMenu, EntriesGoAtTheEndOfTheMenuNode) {
  std::string top = kTop;
  std::string added = "This is the dir file.\n* Menu:\n\t\n\nSection\n* B: (b).\n";
  struct Case {
    std::string dir;
    std::string want;
  } cases[] = {
      // One trailing newline: an empty line is made before the entries.
      {top + "* Menu:\n\n* A: (a).\n", top + "* Menu:\n\n* A: (a).\n\nSection\n* B: (b).\n\n"},
      // More white space before the next node: the first two bytes of it
      // become the empty line, the rest follows the entries.
      {top + "* Menu:\n* A: (a). \t\n\n" + kOther,
       top + "* Menu:\n* A: (a).\n\nSection\n* B: (b).\n\n\n" + kOther},
      // No menu: a marker ends the first node, and the entries follow it.
      {std::string("Preamble\n") + kTop + "Text.\n" + kOther,
       std::string("Preamble\n") + kTop + "Text.\n\n* Menu:\n\nSection\n* B: (b).\n" + kOther},
      {top + "Only node.", top + "Only node.\n* Menu:\n\nSection\n* B: (b).\n"},
      // No node at all: nothing is added.
      {"no separator, no menu\n", "no separator, no menu\n"},
      // The marker matches in any case.
      {top + "* MENU:\n* A: (a).\n", top + "* MENU:\n* A: (a).\n\nSection\n* B: (b).\n\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.want, merged(c.dir, added)) << c.dir;

  // An added file without a menu adds nothing; one whose menu is followed by
  // further nodes gives all of it, as it stands.
  std::string dir = top + "* Menu:\n* A: (a).\n";
  EXPECT_EQ(dir, merged(dir, std::string(kTop) + "Menu: none\n"));
  std::string rest = std::string("* C: (c).\n") + kOther;
  EXPECT_EQ(top + "* Menu:\n* A: (a).\n\n" + rest + "\n",
            merged(dir, std::string(kTop) + "* menu:\n" + rest));
}

TEST(DirMenu, SeenFilesAreKnownByDeviceAndInode) {
  struct stat a {};
  a.st_dev = 7;
  a.st_ino = 12345;
  EXPECT_EQ(1, new_dir_file_p(&a));
  EXPECT_EQ(0, new_dir_file_p(&a));
  a.st_dev = 8;
  EXPECT_EQ(1, new_dir_file_p(&a));
  // An inode number of 0 says nothing: such a file always counts as new.
  struct stat zero {};
  zero.st_dev = 7;
  EXPECT_EQ(1, new_dir_file_p(&zero));
  EXPECT_EQ(1, new_dir_file_p(&zero));
}

std::string dir_file(const std::string &entries) {
  return "Preamble.\n" + std::string(kTop) + "The top.\n\n* Menu:\n\n" + entries;
}

// The files of every test stay until the end of the run: the table of dir
// files seen lives as long, and a removed file's inode could come back as
// another test's file.
TempDir files_dir;
TempDir *files = &files_dir;
int tests_run = 0;

class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = files->path("t" + std::to_string(++tests_run));
    mkdir(root.c_str(), 0755);
    for (const char *d : {"a", "b", "c", "d"})
      mkdir(path(d).c_str(), 0755);
    first = write("a/dir", dir_file("First\n* A: (a).\n") + kOther);
    write("b/dir", dir_file("Second\n* B: (b).\n"));
    write("b/localdir", "Local entries.\n* Menu:\n* L: (l).\n");
    write("c/localdir", "Local.\n* Menu:\n* C: (c).\n");
    write("d/dir", "A dir file without a menu.\n");
    if (symlink(path("b").c_str(), path("b-again").c_str()) != 0) ADD_FAILURE();
  }

  std::string path(const std::string &name) const { return root + "/" + name; }
  std::string write(const std::string &name, const std::string &data) const {
    return files->write(root.substr(files->dir().size() + 1) + "/" + name, data);
  }

  // Merges for the first dir file and returns the merged Top node's text.
  std::string merge(const std::string &path) {
    zap_infopath();
    info_add_path(path.c_str(), PATH_AT_END);
    maybe_build_dir_node(first.c_str());
    fb = info_find_file(first.c_str());
    NODE *top = info_get_node_of_file_buffer("Top", fb);
    if (!top) return "<no Top node>";
    std::string text(top->contents, static_cast<size_t>(top->nodelen));
    free(top);
    return text;
  }

  std::string root;
  std::string first;
  FILE_BUFFER *fb = nullptr;
};

TEST_F(MergeTest, EveryDirAndLocaldirOnceInPathOrder) {
  std::string d = root;
  std::string path =
      d + "/a:" + d + "/b:" + d + "/b-again/:" + d + "/missing:" + d + "/d:" + d + "/c:" + d + "/a";
  std::string want =
      "File: dir,  Node: Top\n\nThe top.\n\n* Menu:\n\nFirst\n* A: (a).\n\n"
      "Second\n* B: (b).\n\n* L: (l).\n\n* C: (c).\n\n";
  EXPECT_EQ(want, merge(path));
  ASSERT_TRUE(fb);
  EXPECT_TRUE(fb->flags & NF_KEEP_TEXT);
  EXPECT_EQ(fb->filesize, fb->stat.st_size);
  // The other node of the first file is still found after the text grew.
  NODE *other = info_get_node_of_file_buffer("Other", fb);
  ASSERT_TRUE(other);
  EXPECT_EQ("other\n", std::string(other->contents + other->body_start,
                                   static_cast<size_t>(other->nodelen - other->body_start)));
  free(other);
  // Asking again merges nothing more.
  int64_t size = fb->filesize;
  maybe_build_dir_node(first.c_str());
  EXPECT_EQ(size, fb->filesize);
}

// A dir file with a tag table: the merge moves every node after the menu by
// what it inserted, and the table's positions must follow, or those nodes
// would be looked for where they no longer are.
TEST_F(MergeTest, TagTablePositionsFollowTheInsertedEntries) {
  std::string top = std::string(kTop) + "The top.\n\n* Menu:\n\n* A: (a).\n";
  std::string other = kOther;
  std::string text = "Preamble.\n" + top + other;
  size_t top_at = text.find('\x1f');
  size_t other_at = text.find('\x1f', top_at + 1);
  size_t spot_at = text.find("The top.");
  text += "\x1f\nTag Table:\nNode: Top\x7f" + std::to_string(top_at) + "\nRef: Spot\x7f" +
          std::to_string(spot_at) + "\nNode: Other\x7f" + std::to_string(other_at) +
          "\n\x1f\nEnd Tag Table\n";
  first = write("a/dir", text);
  std::string many;
  for (int i = 0; i < 60; i++)
    many += "* Entry" + std::to_string(i) + ": (e" + std::to_string(i) + ").  A manual.\n";
  write("b/localdir", "Many.\n* Menu:\n" + many);

  strict_node_location_p = 1;
  std::string merged_top = merge(path("a") + ":" + path("b"));
  EXPECT_NE(std::string::npos, merged_top.find("* Entry59: (e59)."));
  ASSERT_TRUE(fb);
  struct Case {
    const char *name;
    const char *body;
  } cases[] = {{"Other", "other\n"}, {"Spot", "The top."}, {"Top", "The top."}};
  for (const Case &c : cases) {
    NODE *node = info_get_node_of_file_buffer(c.name, fb);
    ASSERT_TRUE(node) << c.name;
    EXPECT_EQ(0u, node->flags & NF_RELOCATED) << c.name;
    std::string from_point(node->contents + node->initial_point +
                               (c.name == std::string("Spot") ? 0 : node->body_start),
                           strlen(c.body));
    EXPECT_EQ(c.body, from_point) << c.name;
    free(node);
  }
  strict_node_location_p = 0;
}

// Positions outside the text before the merge name no place in it: they stay
// as the table gives them, and the largest one does not overflow when moved.
TEST_F(MergeTest, TagPositionsOutsideTheTextStayAsGiven) {
  std::string text = "Preamble.\n" + std::string(kTop) + "The top.\n\n* Menu:\n\n* A: (a).\n";
  size_t top_at = text.find('\x1f');
  // Beyond the whole file, whose table adds less than this.
  int64_t past = static_cast<int64_t>(text.size()) + 1000;
  text += "\x1f\nTag Table:\nNode: Top\x7f" + std::to_string(top_at) +
          "\nNode: Far\x7f"
          "9223372036854775807\nNode: Past\x7f" +
          std::to_string(past) + "\nNode: Before\x7f-3\n\x1f\nEnd Tag Table\n";
  first = write("a/dir", text);
  write("b/localdir", "More.\n* Menu:\n* M: (m).\n");
  EXPECT_NE(std::string::npos, merge(path("a") + ":" + path("b")).find("* M: (m)."));
  ASSERT_TRUE(fb);
  struct Case {
    const char *name;
    int64_t nodestart;
  } cases[] = {
      {"Top", static_cast<int64_t>(top_at)}, {"Far", INT64_MAX}, {"Past", past}, {"Before", -3}};
  for (const Case &c : cases) {
    TAG *found = nullptr;
    for (TAG **t = fb->tags; t && *t; t++)
      if (strcmp((*t)->nodename, c.name) == 0) found = *t;
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(c.nodestart, found->nodestart) << c.name;
    // Looking up a node at such a place finds nothing or a node inside the text.
    NODE *node = info_get_node_of_file_buffer(c.name, fb);
    if (node) {
      EXPECT_GE(node->contents, fb->contents) << c.name;
      EXPECT_LE(node->contents + node->nodelen, fb->contents + fb->filesize) << c.name;
      free(node);
    }
  }
}

// With no dir file anywhere along the path, the dir node is one the
// reader makes: its header and an empty menu, into which the localdir files
// of the path are merged as into a dir file.
TEST_F(MergeTest, NoDirFileGivesAnEmptyDirNode) {
  const std::string header = "File: dir,\tNode: Top,\tThis is the top of the INFO tree\n";
  // Names that no other test of this program looks up (a dir buffer is
  // merged once and kept); each spelling is a buffer of its own.
  struct Case {
    const char *name;
    std::string path;
    std::string text;
  } cases[] = {
      {"DIR", path("missing"), header + "\n* Menu:\n"},
      {"dir.info", path("missing") + ":" + path("c"), header + "\n* Menu:\n\n* C: (c).\n\n"},
  };
  setenv("INFO_MAN_COMMAND", "/nonexistent/qm-no-man", 1);
  for (const Case &c : cases) {
    zap_infopath();
    info_add_path(c.path.c_str(), PATH_AT_END);
    NODE *top = info_get_node(c.name, nullptr, NODE_NAME_DEFAULT);
    ASSERT_TRUE(top) << c.path;
    EXPECT_EQ(c.text, std::string(top->contents, static_cast<size_t>(top->nodelen)));
    EXPECT_STREQ("Top", top->nodename);
    EXPECT_EQ(0u, top->flags & NF_MANPAGE);
    free(top);
    // It is the same node on every later lookup.
    NODE *again = info_get_node(c.name, "Top", NODE_NAME_DEFAULT);
    ASSERT_TRUE(again);
    EXPECT_EQ(c.text, std::string(again->contents, static_cast<size_t>(again->nodelen)));
    free(again);
  }
}

TEST_F(MergeTest, NodesHandedOutBeforeTheMergeStayValid) {
  zap_infopath();
  info_add_path(path("a").c_str(), PATH_AT_END);
  fb = info_find_file(first.c_str());
  ASSERT_TRUE(fb);
  NODE *before = info_get_node_of_file_buffer("Top", fb);
  ASSERT_TRUE(before);
  std::string text(before->contents, static_cast<size_t>(before->nodelen));
  EXPECT_NE(std::string::npos, merge(path("a") + ":" + path("c")).find("* C: (c)."));
  // The old text is kept, not freed: the sanitizer build checks this read.
  EXPECT_EQ(text, std::string(before->contents, static_cast<size_t>(before->nodelen)));
  free(before);
}

}  // namespace
