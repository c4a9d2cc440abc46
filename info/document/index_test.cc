#include "document/index.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text-buffer.h"
#include "document/filesys.h"
#include "document/nodes.h"
#include "testing/index-files.h"

namespace {

using namespace index_files;

class IndexFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    write_files();
    // A manual that is not found is not looked for among the machine's
    // manual pages.
    setenv("INFO_MAN_COMMAND", "/bin/false", 1);
    zap_infopath();
    info_add_path((files.path("one") + ":" + files.path("two")).c_str(), PATH_AT_END);
  }
};

TEST_F(IndexFiles, CollectionConcatenatesTheIndexNodesInTagOrder) {
  FILE_BUFFER *fb = info_find_file("alpha");
  ASSERT_NE(nullptr, fb);
  REFERENCE **index = info_indices_of_file_buffer(fb);
  EXPECT_EQ("foobar|foo|Foo|bar-fn|foo <1>|gadget|nolines|far|elsewhere", labels(index));
  // Entries without a file get the file's requested name; others keep theirs.
  EXPECT_STREQ("alpha", index[0]->filename);
  EXPECT_STREQ("beta", index[8]->filename);
  EXPECT_EQ(25, index[0]->line_number);
  // Only index nodes with entries have spans; the last readable one is
  // the initial index node, entries or not.
  ASSERT_EQ(2, index_nodenames_index);
  EXPECT_STREQ("Concept Index", index_nodenames[0]->name);
  EXPECT_EQ(0, index_nodenames[0]->first);
  EXPECT_EQ(2, index_nodenames[0]->last);
  EXPECT_STREQ("Function index", index_nodenames[1]->name);
  EXPECT_EQ(3, index_nodenames[1]->first);
  EXPECT_EQ(8, index_nodenames[1]->last);
  EXPECT_EQ(nullptr, index_nodenames[2]);
  EXPECT_STREQ("alpha", initial_index_filename);
  EXPECT_STREQ("Last index", initial_index_nodename);
  info_free_references(index);

  // A file without index nodes has no index; a null file changes nothing.
  FILE_BUFFER *beta = info_find_file("beta");
  ASSERT_NE(nullptr, beta);
  index = info_indices_of_file_buffer(beta);
  EXPECT_EQ("foo in beta|other|a long entry that runs past the fortieth column", labels(index));
  info_free_references(index);
  EXPECT_STREQ("beta", initial_index_filename);
  EXPECT_EQ(nullptr, info_indices_of_file_buffer(info_find_file(files.path("one/dir").c_str())));
  EXPECT_EQ(nullptr, info_indices_of_file_buffer(nullptr));
  EXPECT_EQ(nullptr, initial_index_filename);
}

TEST_F(IndexFiles, ExactMatches) {
  struct Case {
    const char *label;
    int exact;
  } cases[] = {
      {"foo", 1},   {"foo <2>", 1}, {"foo <12>", 1}, {"foo <>", 1},  {"Foo", 0}, {"foobar", 0},
      {"foo 2", 0}, {"foo <2", 0},  {"foo <2>x", 0}, {"foo <a>", 0}, {"fo", 0},  {"foo  <2>", 0},
  };
  for (const Case &c : cases) {
    REFERENCE ref{};
    ref.label = const_cast<char *>(c.label);
    EXPECT_EQ(c.exact, index_entry_matches(&ref, "foo", 3)) << c.label;
  }
}

TEST_F(IndexFiles, VirtualIndexLines) {
  TEXT_BUFFER buf;
  struct Case {
    const char *label, *file, *node;
    int line;
    std::string want;
  } cases[] = {
      {"foo", "alpha", "Intro", 5,
       "* foo: " + std::string(34, ' ') + "Intro. " + std::string(14, ' ') + "(line    5)\n"},
      // A label of 50 bytes: no padding; the line-number part goes on a
      // line of its own once the line reaches 62 bytes.
      {"0123456789012345678901234567890123456789012345678x", "alpha", "NodeName", 12345,
       "* 0123456789012345678901234567890123456789012345678x: NodeName. \n" + std::string(62, ' ') +
           "(line 12345)\n"},
      {"moved", "beta", "Top", 0,
       "* moved: " + std::string(32, ' ') + "(beta)Top. " + std::string(10, ' ') + "(line    0)\n"},
  };
  for (const Case &c : cases) {
    text_buffer_init(&buf);
    REFERENCE ref{};
    ref.label = const_cast<char *>(c.label);
    ref.filename = const_cast<char *>(c.file);
    ref.nodename = const_cast<char *>(c.node);
    ref.line_number = c.line;
    format_reference(&ref, "alpha", &buf);
    EXPECT_EQ(c.want, std::string(buf.base, buf.used)) << c.label;
    text_buffer_free(&buf);
  }
}

}  // namespace
