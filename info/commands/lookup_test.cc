
/*
 * Checks menu following against a small Info file written to a temporary directory, then the
 * printed name of a node and the program name cut from a file name. The fixture turns a walk into
 * one string, a node name or a whole error message, so success and failure compare alike. Whether
 * the file fallback applies depends on a process-wide flag in the code under test, so the order of
 * walks inside a test matters.
 */
#include "commands/lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/session-fixture.h"
#include "testing/testfiles.h"

namespace {

std::string take(char *s) {
  std::string r = s;
  free(s);
  return r;
}

class FollowMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    // Missing has no node and Elsewhere names a file that is not written, so both entries fail to
    // resolve. Alpha stands before alphabet, which decides prefixes that both share.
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
    // Copied before the node is freed; an error replaces it with the message, whose nodelen counts
    // the newline but not the final null.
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

// The file fallback applies to the first menu argument of the run only;
// each test starts as a run of its own.
TEST_F(FollowMenus, FirstArgumentMayNameAFile) {
  EXPECT_EQ("Top", follow({"sub/other"}));
  EXPECT_EQ(tmp.path("sub") + ":" + tmp.dir(), infopath);
  // The walk above put sub in front of the path, so other could now be found as a file; the error
  // shows that later arguments get no such lookup.
  EXPECT_EQ("No menu item `other' in node `(fm.info)Top'.\n", follow({"other"}));
  // The same name again is a later argument.
  EXPECT_EQ("No menu item `sub/other' in node `(fm.info)Top'.\n", follow({"sub/other"}));
}

TEST_F(FollowMenus, ChoosesExactThenCaseThenPrefix) {
  // alph begins both labels and takes the first, ALPHAB fits only alphabet, and the blank before
  // Beta is skipped.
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
  // Alpha above used up the first argument, so x is not tried as a manual page.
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

// The scan runs from the right and stops at the first cut: foo.2.info loses .info and keeps .2.
// Index 0 is not examined, so .info stays whole.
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

}  // namespace
