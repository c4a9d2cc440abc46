#include "document/nodes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/filesys.h"
#include "testing/testfiles.h"

namespace {

std::string str(const char *s) {
  return s ? std::string(s) : std::string("<null>");
}

std::string node_body(const NODE *n) {
  return std::string(n->contents, n->nodelen);
}

// Every test looks its files up by absolute path inside its own directory.
class NodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zap_infopath();
    info_add_path(tmp.dir().c_str(), PATH_IN_FRONT);
    strict_node_location_p = 0;
  }
  void TearDown() override { strict_node_location_p = 0; }

  NODE *get(const std::string &file, const char *node) {
    return info_get_node(tmp.path(file).c_str(), node, NODE_NAME_DEFAULT);
  }

  TempDir tmp;
};

TEST(ParseNode, Table) {
  struct Case {
    const char *text;
    int mode;
    const char *file;
    const char *node;
    int line;
  } cases[] = {
      {"(foo)", NODE_NAME_DEFAULT, "foo", nullptr, 0},
      {"()bar", NODE_NAME_DEFAULT, "", "bar", 0},
      {"  (foo(bar))Baz", NODE_NAME_DEFAULT, "foo(bar)", "Baz", 0},
      {"(unclosed", NODE_NAME_DEFAULT, "unclosed", nullptr, 0},
      {"Intro, Next: x", NODE_NAME_DEFAULT, nullptr, "Intro", 0},
      {"Intro. And more", NODE_NAME_PERIODS, nullptr, "Intro. And more", 0},
      {".hidden", NODE_NAME_DEFAULT, nullptr, nullptr, 0},
      {"  a   b\t", NODE_NAME_VERBATIM, nullptr, "a b", 0},
      {"Some\n   name.\n", NODE_NAME_MULTILINE, nullptr, "Some name", 0},
      {"Some\n   name.\n", NODE_NAME_DEFAULT, nullptr, "Some", 0},
      {"(file)Node. (line 12)", NODE_NAME_DEFAULT, "file", "Node", 12},
      {"Node.  (line 0x1A)", NODE_NAME_DEFAULT, nullptr, "Node", 26},
      {"Node. (line 017)", NODE_NAME_DEFAULT, nullptr, "Node", 15},
      {"Node.\n    (line 7)", NODE_NAME_DEFAULT, nullptr, "Node", 7},
      {"Node. (Line 12)", NODE_NAME_DEFAULT, nullptr, "Node", 0},
      {"Node.\n\n(line 7)", NODE_NAME_DEFAULT, nullptr, "Node", 0},
  };
  for (const Case &c : cases) {
    info_parsed_line_number = -1;
    info_parse_node(c.text, c.mode);
    EXPECT_EQ(str(c.file), str(info_parsed_filename)) << c.text;
    EXPECT_EQ(str(c.node), str(info_parsed_nodename)) << c.text;
    EXPECT_EQ(c.line, info_parsed_line_number) << c.text;
  }
  // An absent or empty text clears the names and keeps the line number.
  info_parse_node("x. (line 3)", NODE_NAME_DEFAULT);
  info_parse_node("", NODE_NAME_DEFAULT);
  EXPECT_EQ(nullptr, info_parsed_nodename);
  EXPECT_EQ(3, info_parsed_line_number);
  // The bounded form never reads past its length.
  info_parse_node_bounded("(fi", 2, NODE_NAME_DEFAULT);
  EXPECT_EQ("f", str(info_parsed_filename));
}

// A NUL within the bound ends the text: nothing after it is part of the
// file name, the node name or the line number.
TEST(ParseNode, NulWithinBoundEndsText) {
  struct Case {
    std::string text;
    int mode;
    const char *file;
    const char *node;
    int line;
  } cases[] = {
      {std::string("(fo\0o)Bar", 10), NODE_NAME_DEFAULT, "fo", nullptr, 0},
      {std::string("(foo)\0Bar", 10), NODE_NAME_DEFAULT, "foo", nullptr, 0},
      {std::string("Na\0me. (line 4)", 16), NODE_NAME_DEFAULT, nullptr, "Na", 0},
      {std::string("Name.\0(line 4)", 15), NODE_NAME_DEFAULT, nullptr, "Name.", 0},
      {std::string("Name. \0\n(line 4)", 17), NODE_NAME_DEFAULT, nullptr, "Name", 0},
      {std::string("Name. (li\0ne 4)", 16), NODE_NAME_DEFAULT, nullptr, "Name", 0},
      {std::string("Name. (line 4\0"
                   "2)",
                   16),
       NODE_NAME_DEFAULT, nullptr, "Name", 4},
      {std::string("Name\0 more", 10), NODE_NAME_VERBATIM, nullptr, "Name", 0},
      {std::string("Some\n na\0me", 12), NODE_NAME_MULTILINE, nullptr, "Some na", 0},
      // A NUL after the whole reference changes nothing.
      {std::string("(f)Node.  (line 9)\n* next\0", 27), NODE_NAME_DEFAULT, "f", "Node", 9},
  };
  for (const Case &c : cases) {
    info_parsed_line_number = -1;
    info_parse_node_bounded(c.text.data(), static_cast<int64_t>(c.text.size()), c.mode);
    EXPECT_EQ(str(c.file), str(info_parsed_filename)) << c.text;
    EXPECT_EQ(str(c.node), str(info_parsed_nodename)) << c.text;
    EXPECT_EQ(c.line, info_parsed_line_number) << c.text;
  }
}

TEST_F(NodesTest, FileWithoutTagTableIsScanned) {
  std::string text = "preamble\n";
  text += "\x1f\nFile: f,  node: One\n\nbody one\n";
  text += "\f\x1f\nFile: f,  Node: Two\n\ntwo\fafter form feed\n";
  text += "\x1f\f\nRef: Spot\n";
  text += "\f\x1f\f\nFile: f,  Node: Three, Next: x\n\nthree\n";
  text += "\x1f\nno label here\n";
  tmp.write("scan.info", text);

  NODE *one = get("scan.info", "One");
  ASSERT_NE(nullptr, one);
  EXPECT_EQ("File: f,  node: One\n\nbody one\n", node_body(one));
  EXPECT_EQ(0u, one->flags & NF_TAG_TABLE);
  EXPECT_EQ(21, one->body_start);
  NODE *two = get("scan.info", "Two");
  ASSERT_NE(nullptr, two);
  EXPECT_EQ("File: f,  Node: Two\n\ntwo", node_body(two));  // a form feed ends a node
  NODE *three = get("scan.info", "Three");
  ASSERT_NE(nullptr, three);
  EXPECT_EQ("File: f,  Node: Three, Next: x\n\nthree\n", node_body(three));
  NODE *spot = get("scan.info", "Spot");
  ASSERT_NE(nullptr, spot);
  EXPECT_EQ(std::string("Two"), spot->nodename);
  EXPECT_TRUE(spot->flags & NF_ANCHOR);
  free(one);
  free(two);
  free(three);
  free(spot);
}

TEST_F(NodesTest, TagTableExactAndRelocated) {
  std::vector<int64_t> pos;
  std::string pad(300, 'p');
  std::string text = assemble(
      "pre\n",
      {node_text("Top", "top"), node_text("Far", pad + "far"), node_text("Moved", "moved")}, &pos);
  // A position may have white space and a sign before it.
  text += tag_table(tag_line("Top", pos[0]) + "Node: Far\x7f \t+" + std::to_string(pos[1]) + "\n" +
                    tag_line("Moved", pos[2] - 250));
  tmp.write("tags.info", text);

  NODE *top = get("tags.info", "Top");
  ASSERT_NE(nullptr, top);
  EXPECT_EQ(NF_TAG_TABLE, top->flags);
  EXPECT_EQ(node_text("Top", "top"), node_body(top));
  NODE *far = get("tags.info", "Far");
  ASSERT_NE(nullptr, far);
  EXPECT_EQ(NF_TAG_TABLE, far->flags);
  EXPECT_EQ(node_text("Far", pad + "far"), node_body(far));
  free(far);

  NODE *moved = get("tags.info", "Moved");
  ASSERT_NE(nullptr, moved);
  EXPECT_EQ(NF_TAG_TABLE | NF_RELOCATED, moved->flags);
  EXPECT_EQ(node_text("Moved", "moved"), node_body(moved));
  // The tag now holds the corrected position: a second lookup is a direct hit.
  NODE *again = get("tags.info", "Moved");
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(NF_TAG_TABLE, again->flags);
  EXPECT_EQ(moved->contents, again->contents);
  EXPECT_EQ(moved->nodelen, again->nodelen);
  free(top);
  free(moved);
  free(again);
}

TEST_F(NodesTest, StrictLocationTrustsPositionsExactly) {
  std::vector<int64_t> pos;
  std::string text = assemble("pre\n", {node_text("Top", "t"), node_text("Off", "o")}, &pos);
  text += tag_table(tag_line("Top", pos[0]) + tag_line("Off", pos[1] - 1));
  tmp.write("strict.info", text);
  strict_node_location_p = 1;
  NODE *top = get("strict.info", "Top");
  EXPECT_NE(nullptr, top);
  EXPECT_EQ(nullptr, get("strict.info", "Off"));
  strict_node_location_p = 0;
  NODE *off = get("strict.info", "Off");
  ASSERT_NE(nullptr, off);
  EXPECT_TRUE(off->flags & NF_RELOCATED);
  free(top);
  free(off);
}

TEST_F(NodesTest, RelocationPrefersTheLowerEndOfTheWindow) {
  std::vector<int64_t> pos;
  std::string text = assemble(
      "pre\n", {node_text("Dup", "first"), node_text("Dup", "second"), node_text("End", "e")},
      &pos);
  text += tag_table(tag_line("Dup", pos[1] + 5) + tag_line("End", pos[2]));
  tmp.write("dup.info", text);
  NODE *dup = get("dup.info", "Dup");
  ASSERT_NE(nullptr, dup);
  EXPECT_EQ(node_text("Dup", "first"), node_body(dup));
  free(dup);
}

TEST_F(NodesTest, TagTableFarFromTheEndIsNotUsed) {
  std::vector<int64_t> pos;
  std::string text = assemble("pre\n", {node_text("Top", "t")}, &pos);
  text += tag_table(tag_line("Top", pos[0] + 3));
  text += std::string(1100, 'x');
  tmp.write("far.info", text);
  NODE *top = get("far.info", "Top");
  ASSERT_NE(nullptr, top);
  EXPECT_EQ(0u, top->flags & NF_TAG_TABLE);  // found by scanning the file
  free(top);
}

TEST_F(NodesTest, AnchorsPointIntoTheirNode) {
  std::vector<int64_t> pos;
  std::string body(200, 'b');
  std::string text = assemble("pre\n", {node_text("Top", body), node_text("Next", "n")}, &pos);
  text += tag_table(tag_line("Top", pos[0]) + tag_line("Spot", pos[0] + 100, true) +
                    tag_line("Beyond", pos[1] + 1, true) + tag_line("Next", pos[1]));
  tmp.write("anchor.info", text);
  NODE *spot = get("anchor.info", "Spot");
  ASSERT_NE(nullptr, spot);
  EXPECT_EQ(std::string("Top"), spot->nodename);
  EXPECT_EQ(98, spot->initial_point);
  EXPECT_TRUE(spot->flags & NF_ANCHOR);
  NODE *beyond = get("anchor.info", "Beyond");
  ASSERT_NE(nullptr, beyond);
  EXPECT_EQ(beyond->nodelen - 1, beyond->initial_point);
  free(spot);
  free(beyond);
}

// A split document: the main file's preamble, indirect table and tag table,
// and subfiles with the same preamble. positions are virtual.
class SplitTest : public NodesTest {
 protected:
  std::string preamble = std::string(49, 'P') + "\n";  // 50 bytes
};

TEST_F(SplitTest, NodesLiveInTheirSubfiles) {
  std::string sub1 = assemble(preamble, {node_text("Top", std::string(200, 'a'))});
  // The second subfile starts at virtual 900; its node at local 150 is at virtual 1000.
  std::string sub2 = preamble + std::string(99, 'x') + "\n" +
                     assemble("", {node_text("Deep", "deep"), node_text("Deeper", "d")});
  tmp.write("split-1", sub1);
  tmp.write("split-2", sub2);
  int64_t deeper = 1000 + 2 + static_cast<int64_t>(node_text("Deep", "deep").size());
  std::string main = preamble + "\x1f\nIndirect:\nsplit-1: 0\nsplit-2: 900\n" +
                     tag_table(tag_line("Top", 0) + tag_line("Deep", 1000) +
                                   tag_line("Deeper", deeper) + tag_line("Lost", 2000),
                               true);
  tmp.write("split.info", main);

  NODE *deep = get("split.info", "Deep");
  ASSERT_NE(nullptr, deep);
  EXPECT_EQ(tmp.path("split-2"), deep->filename);
  EXPECT_EQ(tmp.path("split.info"), str(deep->main_file));
  EXPECT_EQ(NF_TAG_TABLE | NF_INDIRECT, deep->flags);
  EXPECT_EQ(node_text("Deep", "deep"), node_body(deep));
  FILE_BUFFER *holder = info_find_file(tmp.path("split-2").c_str());
  ASSERT_NE(nullptr, holder);
  EXPECT_EQ(152, deep->contents - holder->contents);  // separator at 150
  NODE *top = get("split.info", "Top");
  ASSERT_NE(nullptr, top);
  EXPECT_EQ(tmp.path("split-1"), top->filename);
  // A position past its subfile's end is not found; the rest still works.
  EXPECT_EQ(nullptr, get("split.info", "Lost"));
  NODE *d2 = get("split.info", "Deeper");
  ASSERT_NE(nullptr, d2);
  free(deep);
  free(top);
  free(d2);
}

TEST_F(SplitTest, BrokenIndirectTablesGiveNoNodes) {
  std::string sub = assemble(preamble, {node_text("Top", "t")});
  tmp.write("b-1", sub);
  // "(Indirect)" without an indirect table.
  tmp.write("noind.info", preamble + tag_table(tag_line("Top", 50), true));
  EXPECT_EQ(nullptr, get("noind.info", "Top"));
  // A tag before the first subfile's offset drops every tag.
  tmp.write("before.info", preamble + "\x1f\nIndirect:\nb-1: 100\n" +
                               tag_table(tag_line("Top", 150) + tag_line("Early", 10), true));
  EXPECT_EQ(nullptr, get("before.info", "Top"));
  // A subfile that is missing: its nodes are not found.
  tmp.write("missing.info", preamble + "\x1f\nIndirect:\nb-1: 0\nb-9: 500\n" +
                                tag_table(tag_line("Top", 0) + tag_line("Gone", 600), true));
  NODE *top = get("missing.info", "Top");
  EXPECT_NE(nullptr, top);
  EXPECT_EQ(nullptr, get("missing.info", "Gone"));
  free(top);
}

TEST_F(SplitTest, AnchorResolvesFromItsOwnEntry) {
  // Subfile A holds node First and anchor Mark at local position 90; subfile
  // B holds node Third with anchor Spot at the same local position 90.
  std::string body(100, 'z');
  std::string a = assemble(preamble, {node_text("First", body)});
  std::string b = assemble(preamble, {node_text("Third", body)});
  tmp.write("anc-a", a);
  tmp.write("anc-b", b);
  // Virtual positions leave out the 50-byte preamble; B starts at 1000.
  std::string main = preamble + "\x1f\nIndirect:\nanc-a: 0\nanc-b: 1000\n" +
                     tag_table(tag_line("First", 0) + tag_line("Mark", 40, true) +
                                   tag_line("Third", 1000) + tag_line("Spot", 1040, true),
                               true);
  tmp.write("anc.info", main);
  NODE *spot = get("anc.info", "Spot");
  ASSERT_NE(nullptr, spot);
  EXPECT_EQ(std::string("Third"), spot->nodename);
  EXPECT_EQ(tmp.path("anc-b"), spot->filename);
  EXPECT_EQ(38, spot->initial_point);
  free(spot);
}

// The main file is found through a relative directory of the search path:
// its subfiles are found beside it, compressed or not, and never looked for
// along the path, where another file of the same name may lie.
TEST_F(SplitTest, SubfilesLieBesideARelativeMainFile) {
  ASSERT_EQ(0, mkdir(tmp.path("docs").c_str(), 0755));
  ASSERT_EQ(0, mkdir(tmp.path("docs/docs").c_str(), 0755));
  // docs/BASE.info and its subfiles, the first and third compressed.
  auto write_manual = [&](const std::string &base) {
    std::string sub1 = assemble(preamble, {node_text("Top", "top")});
    std::string sub2 = assemble(preamble, {node_text("Two", "second")});
    std::string sub3 = assemble(preamble, {node_text("Three", "third")});
    std::string sub = "docs/" + base + ".info-";
    tmp.write(sub + "1", sub1);
    tmp.write(sub + "2", sub2);
    tmp.write(sub + "3", sub3);
    ASSERT_EQ(0,
              system(("gzip '" + tmp.path(sub + "1") + "' '" + tmp.path(sub + "3") + "'").c_str()));
    // What a search along the path would find first for the second subfile.
    tmp.write("docs/" + sub + "2", assemble(preamble, {node_text("Two", "a stranger")}));
    int64_t two = static_cast<int64_t>(sub1.size()) - 50;
    int64_t three = two + static_cast<int64_t>(sub2.size()) - 50;
    std::string b = base + ".info-";
    tmp.write(
        "docs/" + base + ".info",
        preamble + "\x1f\nIndirect:\n" + b + "1: 0\n" + b + "2: " + std::to_string(two) + "\n" + b +
            "3: " + std::to_string(three) + "\n" +
            tag_table(tag_line("Top", 0) + tag_line("Two", two) + tag_line("Three", three), true));
  };

  char *cwd = getcwd(nullptr, 0);
  ASSERT_NE(nullptr, cwd);
  // The main file by a relative element of the path, and by its bare name
  // in the current directory.
  struct Case {
    const char *base;
    const char *dir;
    const char *path;
    const char *file;
  } cases[] = {{"rel", ".", "docs", "rel"}, {"here", "docs", "/nowhere", "here.info"}};
  for (const Case &c : cases) {
    write_manual(c.base);
    ASSERT_EQ(0, chdir(tmp.path(c.dir).c_str()));
    zap_infopath();
    info_add_path(c.path, PATH_IN_FRONT);
    struct Want {
      const char *name;
      const char *body;
      uint32_t compressed;
    } wants[] = {
        {"Top", "top", NF_COMPRESSED}, {"Two", "second", 0}, {"Three", "third", NF_COMPRESSED}};
    for (const Want &w : wants) {
      NODE *n = info_get_node(c.file, w.name, NODE_NAME_DEFAULT);
      ASSERT_NE(nullptr, n) << c.file << " " << w.name;
      EXPECT_EQ(node_text(w.name, w.body), node_body(n)) << c.file;
      EXPECT_EQ(w.compressed, n->flags & NF_COMPRESSED) << c.file << " " << w.name;
      free(n);
    }
  }
  EXPECT_EQ(0, chdir(cwd));
  free(cwd);
}

// An embedded image tag is replaced when its file is read, while the tag
// table counts the bytes as written: the nodes and anchors after it are
// found at the place the table gives, as in the expanded text, with no
// relocation. A position that really is wrong is still relocated.
class ImageTest : public SplitTest {
 protected:
  std::string image(size_t src_len) {
    return std::string("\0\b[image src=\"", 14) + std::string(src_len, 's') + "\" alt=\"[pic]\"" +
           std::string("\0\b]", 3);
  }
  // Pics holds a short image and a long one (more is removed than a node
  // is ever looked for around its position); Later and Last follow.
  std::vector<std::string> nodes() {
    return {node_text("Pics", "a " + image(4) + " b " + image(1500) + " c"),
            node_text("Later", "The spot is here."), node_text("Last", "last")};
  }
  // Checks Later, the anchor Spot in it and Last, with exact positions.
  void check(const std::string &file) {
    strict_node_location_p = 1;
    for (const char *name : {"Later", "Last"}) {
      NODE *n = get(file, name);
      ASSERT_NE(nullptr, n) << file << " " << name;
      EXPECT_EQ(0u, n->flags & NF_RELOCATED) << file << " " << name;
      EXPECT_EQ(node_text(name, name == std::string("Later") ? "The spot is here." : "last"),
                node_body(n));
      free(n);
    }
    NODE *spot = get(file, "Spot");
    ASSERT_NE(nullptr, spot) << file;
    EXPECT_EQ("spot is here.", std::string(spot->contents + spot->initial_point, 13)) << file;
    free(spot);
    NODE *pics = get(file, "Pics");
    ASSERT_NE(nullptr, pics) << file;
    EXPECT_EQ(node_text("Pics", "a [pic] b [pic] c"), node_body(pics));
    free(pics);
    strict_node_location_p = 0;
  }
};

TEST_F(ImageTest, OneFile) {
  std::vector<int64_t> pos;
  std::string text = assemble(preamble, nodes(), &pos);
  int64_t spot = static_cast<int64_t>(text.find("spot is here"));
  std::string table = tag_line("Pics", pos[0]) + tag_line("Later", pos[1]) +
                      tag_line("Spot", spot, true) + tag_line("Last", pos[2]);
  tmp.write("one.info", text + tag_table(table));
  check("one.info");
  // A text dropped and read again is expanded again: the nodes already
  // located are still where their tags say.
  FILE_BUFFER *fb = info_find_file(tmp.path("one.info").c_str());
  ASSERT_NE(nullptr, fb);
  info_retire_memory(fb->contents);
  fb->contents = nullptr;
  check("one.info");

  // The same file with Last's position 30 bytes off.
  std::string wrong = tag_line("Pics", pos[0]) + tag_line("Later", pos[1]) +
                      tag_line("Spot", spot, true) + tag_line("Last", pos[2] + 30);
  tmp.write("wrong.info", text + tag_table(wrong));
  NODE *last = get("wrong.info", "Last");
  ASSERT_NE(nullptr, last);
  EXPECT_EQ(NF_TAG_TABLE | NF_RELOCATED, last->flags);
  EXPECT_EQ(node_text("Last", "last"), node_body(last));
  free(last);
}

TEST_F(ImageTest, SplitDocument) {
  std::string sub1 = assemble(preamble, {node_text("Top", "top")});
  std::vector<int64_t> pos;
  std::string sub2 = assemble(preamble, nodes(), &pos);
  tmp.write("pics-1", sub1);
  tmp.write("pics-2", sub2);
  int64_t base = static_cast<int64_t>(sub1.size()) - 50;  // virtual offset of pics-2
  int64_t spot = static_cast<int64_t>(sub2.find("spot is here")) - 50 + base;
  std::string table = tag_line("Top", 0) + tag_line("Pics", pos[0] - 50 + base) +
                      tag_line("Later", pos[1] - 50 + base) + tag_line("Spot", spot, true) +
                      tag_line("Last", pos[2] - 50 + base);
  tmp.write("pics.info", preamble + "\x1f\nIndirect:\npics-1: 0\npics-2: " + std::to_string(base) +
                             "\n" + tag_table(table, true));
  check("pics.info");
}

TEST_F(NodesTest, TopFallbackAndMissingNodes) {
  tmp.write("top.info", assemble("", {node_text("Top", "t"), node_text("Other", "o")}));
  tmp.write("upper.info", assemble("", {node_text("TOP", "t")}));
  NODE *n = get("top.info", "top");
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(std::string("Top"), n->nodename);
  free(n);
  n = get("upper.info", nullptr);
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(std::string("TOP"), n->nodename);
  free(n);
  EXPECT_EQ(nullptr, get("top.info", "Intro"));
  EXPECT_EQ(nullptr, info_recent_file_error);
  // A file name in parentheses in the node text overrides the file.
  n = info_get_node("ignored", ("(" + tmp.path("top.info") + ")Other").c_str(), NODE_NAME_DEFAULT);
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(std::string("Other"), n->nodename);
  free(n);
}

TEST_F(NodesTest, MissingFileRecordsTheError) {
  EXPECT_EQ(nullptr, get("nowhere", "Top"));
  EXPECT_EQ(tmp.path("nowhere") + ": " + strerror(ENOENT), str(info_recent_file_error));
}

TEST_F(NodesTest, WholeFileNode) {
  std::string text = assemble("pre\n", {node_text("Top", "t")});
  tmp.write("whole.info", text);
  NODE *n = get("whole.info", "*");
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(text, node_body(n));
  EXPECT_EQ(4, n->body_start);
  free(n->nodename);
  free(n);
}

TEST_F(NodesTest, LowerCaseRetryKeepsTheAskedName) {
  tmp.write("lower.info", assemble("", {node_text("Top", "t")}));
  FILE_BUFFER *fb = info_find_file(tmp.path("LOWER").c_str());
  ASSERT_NE(nullptr, fb);
  EXPECT_EQ(tmp.path("LOWER"), fb->filename);
  EXPECT_EQ(tmp.path("lower.info"), fb->fullpath);
}

TEST_F(NodesTest, StaleBufferIsReloadedAndTheOldTextStaysValid) {
  std::string first = assemble("", {node_text("Top", "old text")});
  std::string path = tmp.write("stale.info", first);
  NODE *old = get("stale.info", "Top");
  ASSERT_NE(nullptr, old);
  tmp.write("stale.info", assemble("", {node_text("Top", "the new, longer text")}));
  NODE *fresh = get("stale.info", "Top");
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(node_text("Top", "the new, longer text"), node_body(fresh));
  // The node taken before still points at readable text and name.
  EXPECT_EQ(node_text("Top", "old text"), node_body(old));
  EXPECT_STREQ("Top", old->nodename);
  int count = 0;
  for (FILE_BUFFER **f = info_loaded_files; *f; f++)
    count += (*f)->fullpath && path == (*f)->fullpath;
  EXPECT_EQ(1, count);
  // While the loaded files are trusted (nodes are written out), the file is
  // used as it was read; afterwards the change on disk is seen again.
  tmp.write("stale.info", assemble("", {node_text("Top", "a third text, longer still")}));
  info_trust_loaded_files_p = 1;
  NODE *trusted = get("stale.info", "Top");
  info_trust_loaded_files_p = 0;
  ASSERT_NE(nullptr, trusted);
  EXPECT_EQ(node_text("Top", "the new, longer text"), node_body(trusted));
  NODE *third = get("stale.info", "Top");
  ASSERT_NE(nullptr, third);
  EXPECT_EQ(node_text("Top", "a third text, longer still"), node_body(third));
  free(old);
  free(fresh);
  free(trusted);
  free(third);
}

TEST_F(NodesTest, RebuiltTagsLeaveHeldNamesValid) {
  std::vector<std::string> nodes;
  for (int i = 0; i < 40; i++)
    nodes.push_back(node_text("N" + std::to_string(i), "b"));
  nodes.push_back(node_text("Same", "first"));
  nodes.push_back(node_text("Same", "second"));
  tmp.write("many.info", assemble("", nodes));
  NODE *same = get("many.info", "Same");
  ASSERT_NE(nullptr, same);
  EXPECT_EQ(node_text("Same", "first"), node_body(same));
  FILE_BUFFER *fb = info_find_file(tmp.path("many.info").c_str());
  ASSERT_NE(nullptr, fb);
  build_tags_and_nodes(fb);
  EXPECT_STREQ("Same", same->nodename);
  // Past the first few tags the lookup goes through the index by name.
  for (int i = 0; i < 40; i++) {
    std::string name = "N" + std::to_string(i);
    NODE *n = get("many.info", name.c_str());
    ASSERT_NE(nullptr, n) << name;
    EXPECT_EQ(node_text(name, "b"), node_body(n));
    free(n);
  }
  EXPECT_EQ(nullptr, get("many.info", "N40"));
  EXPECT_EQ(nullptr, get("many.info", "n39"));
  free(same);
}

TEST_F(NodesTest, AbsurdPositionsAreNotFound) {
  std::vector<int64_t> pos;
  std::string text = assemble("", {node_text("Top", "t")}, &pos);
  text += tag_table(tag_line("Top", pos[0]) + tag_line("Huge", 999999999999) +
                    "Node: Max\x7f"
                    "9223372036854775807\n" +
                    tag_line("Neg", -5) + tag_line("Ank", -9000000000000000000LL, true));
  tmp.write("absurd.info", text);
  for (const char *name : {"Huge", "Max", "Neg", "Ank"})
    EXPECT_EQ(nullptr, get("absurd.info", name));
  NODE *top = get("absurd.info", "Top");
  EXPECT_NE(nullptr, top);
  free(top);
  std::string split = "\x1f\nIndirect:\nabs-1: -9223372036854775807\n" +
                      tag_table(tag_line("Top", 9223372036854775807LL), true);
  tmp.write("abs-1", "x");
  tmp.write("abssplit.info", split);
  EXPECT_EQ(nullptr, get("abssplit.info", "Top"));
}

TEST_F(NodesTest, BodyStartNeverPassesTheNodeEnd) {
  tmp.write("nonl.info", "\x1f\nNode: Top");
  NODE *n = get("nonl.info", "Top");
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(9, n->nodelen);
  EXPECT_EQ(9, n->body_start);
  free(n);
  NODE fake{};
  char text[] = "Node: x\n\nbody";
  fake.contents = text;
  fake.nodelen = 8;  // the node ends on its header's newline
  node_set_body_start(&fake);
  EXPECT_EQ(8, fake.body_start);
}

}  // namespace
