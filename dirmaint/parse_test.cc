/*
 * Checks the parsers, the deletion marks and the name comparisons on small texts written into the
 * tests. Each text is split by findlines, handed to the function under test, and the resulting
 * lists, line numbers or surviving lines are compared with literal values. The tests share two
 * pieces of process-wide state, the locale and remove_exactly, and each test that changes one sets
 * it back at its end. Lists built newest first are checked in that order.
 */
#include "parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A text split into lines, kept alive for the test.
struct Lines {
  // The line array is built from this buffer, so the two must live equally long. Copying a Lines
  // would make two destructors free the same array.
  std::string text;
  FILE_LINE *lines;
  long count;
  explicit Lines(std::string t) : text(std::move(t)) {
    lines = findlines(text.data(), static_cast<long>(text.size()), &count);
  }
  ~Lines() { free(lines); }
  // The lines not marked deleted, joined again.
  std::string kept() const {
    // A newline is added after each kept line, so the result equals the input only when the input
    // ended with one.
    std::string out;
    for (long i = 0; i < count; i++)
      if (!lines[i].delete_p) out.append(lines[i].start, lines[i].size).append("\n");
    return out;
  }
};

// Walks the list up to but excluding tail, in the same way as entry_in_section reads an entry's
// range. Without a tail it lists everything.
std::vector<std::string> names(const INPUT_SECTION *s, const INPUT_SECTION *tail = nullptr) {
  std::vector<std::string> out;
  for (; s && s != tail; s = s->next)
    out.push_back(s->name);
  return out;
}

using Names = std::vector<std::string>;

TEST(ParseInput, EntriesAndTheirSections) {
  Lines doc(
      "junk\n"
      "INFO-DIR-SECTION X\n"
      "INFO-DIR-SECTION Y\n"
      "START-INFO-DIR-ENTRY\n"
      "* a: (doc)A.\n"
      "  more a\n"
      "* b: (doc)B.\n"
      "  more b\n"
      "END-INFO-DIR-ENTRY\n"
      "INFO-DIR-SECTION Z\n"
      "START-INFO-DIR-ENTRY\n"
      "* c: (doc)C.\n"
      "END-INFO-DIR-ENTRY\n"
      "START-INFO-DIR-ENTRY \n"  // a trailing blank opens no block
      "* d: (doc)D.\n");
  INPUT_SECTION *sections = nullptr;
  INPUT_ENTRY *entries = nullptr;
  // The result is three, not four: the marker with the trailing blank is ordinary text, so the "*
  // d" line lies outside any block and makes no entry.
  ASSERT_EQ(3, parse_input(doc.lines, doc.count, &sections, &entries));
  EXPECT_EQ((Names{"Z", "Y", "X"}), names(sections));
  // Newest first: c, then b, then a, each with its continuation line.
  INPUT_ENTRY *c = entries, *b = c->next, *a = b->next;
  ASSERT_TRUE(a);
  EXPECT_EQ(nullptr, a->next);
  EXPECT_EQ("* c: (doc)C.\n", std::string(c->text));
  EXPECT_EQ("* b: (doc)B.\n  more b\n", std::string(b->text));
  EXPECT_EQ("* a: (doc)A.\n  more a\n", std::string(a->text));
  EXPECT_EQ(static_cast<int64_t>(strlen(a->text)), a->text_len);
  // The range for a and b ends at the list end, while c's stops before Y. Z was added in front
  // later and must not show up in the earlier ranges.
  EXPECT_EQ((Names{"Y", "X"}), names(a->entry_sections, a->entry_sections_tail));
  EXPECT_EQ((Names{"Y", "X"}), names(b->entry_sections, b->entry_sections_tail));
  EXPECT_EQ((Names{"Z"}), names(c->entry_sections, c->entry_sections_tail));
  EXPECT_TRUE(entry_in_section(a, "X"));
  EXPECT_FALSE(entry_in_section(a, "Z"));
  EXPECT_FALSE(entry_in_section(c, "X"));
}

TEST(ParseInput, DefaultAndGivenSections) {
  Lines doc("START-INFO-DIR-ENTRY\n* a: (a).\nEND-INFO-DIR-ENTRY\n");
  INPUT_SECTION *sections = nullptr;
  INPUT_ENTRY *entries = nullptr;
  ASSERT_EQ(1, parse_input(doc.lines, doc.count, &sections, &entries));
  EXPECT_EQ((Names{"Miscellaneous"}), names(sections));
  // The default section is flagged as missing, like the sections a document names.
  EXPECT_TRUE(sections->missing);

  // Sections from the command line replace the document's section lines.
  Lines doc2("INFO-DIR-SECTION Mine\nSTART-INFO-DIR-ENTRY\n* a: (a).\nEND-INFO-DIR-ENTRY\n");
  // A non-empty list on entry is what makes parse_input skip the "Mine" line. The name is
  // allocated because the section keeps the pointer.
  INPUT_SECTION *given = new_input_section(strdup("Given"), 1);
  entries = nullptr;
  ASSERT_EQ(1, parse_input(doc2.lines, doc2.count, &given, &entries));
  EXPECT_EQ((Names{"Given"}), names(given));
  EXPECT_EQ((Names{"Given"}), names(entries->entry_sections, entries->entry_sections_tail));
}

TEST(ParseInput, MalformedBlocks) {
  // In order: a block that is never closed, a second start inside an open block, an end without a
  // start, and a start marker as the last line with nothing after it.
  const char *bad[] = {
      "START-INFO-DIR-ENTRY\n* a: (a).\n",
      "START-INFO-DIR-ENTRY\n* a: (a).\nSTART-INFO-DIR-ENTRY\nEND-INFO-DIR-ENTRY\n",
      "* a: (a).\nEND-INFO-DIR-ENTRY\n",
      "START-INFO-DIR-ENTRY",
  };
  for (const char *text : bad) {
    Lines doc(text);
    INPUT_SECTION *sections = nullptr;
    INPUT_ENTRY *entries = nullptr;
    EXPECT_EQ(-1, parse_input(doc.lines, doc.count, &sections, &entries)) << text;
  }
}

TEST(ParseDirFile, NodesAndSections) {
  Lines dir(
      "preamble\n"                           // 0
      "\x1f\n"                               // 1
      "File: dir,\tNode: Top,\tUp: (dir)\n"  // 2
      "* Menu:\n"                            // 3
      "\n"                                   // 4
      "Alpha\n"                              // 5
      "* a: (a).\n"                          // 6
      "\n"                                   // 7
      "Beta\n"                               // 8
      "* b: (b).\n"                          // 9
      "\x1f\n"                               // 10
      "Node: Other\n"                        // 11
      "Text line\n");                        // 12: no menu, so no section
  DIR_NODE *nodes = parse_dir_file(dir.lines, dir.count);
  // Both nodes must exist before the pointers below are followed; the list runs backwards, so
  // Other comes first. The preamble line makes no node.
  ASSERT_TRUE(nodes && nodes->next);
  DIR_NODE *other = nodes, *top = nodes->next;
  EXPECT_EQ(nullptr, top->next);
  EXPECT_STREQ("Top", top->name);
  EXPECT_STREQ("Other", other->name);
  EXPECT_EQ(1, top->start_line);
  EXPECT_EQ(10, top->end_line);
  EXPECT_EQ(3, top->menu_line);
  // The menu starts on the line after "* Menu:", even when that line is empty.
  EXPECT_EQ(dir.lines[4].start, top->menu_start);
  EXPECT_EQ(10, other->start_line);
  // The last node has no separator after it, so its end is the line count, 13.
  EXPECT_EQ(13, other->end_line);
  EXPECT_EQ(nullptr, other->sections);
  ASSERT_TRUE(top->sections && top->sections->next);
  DIR_SECTION *alpha = top->sections, *beta = alpha->next;
  EXPECT_STREQ("Alpha", alpha->name);
  EXPECT_EQ(6, alpha->start_line);
  EXPECT_EQ(8, alpha->end_line);
  EXPECT_STREQ("Beta", beta->name);
  EXPECT_EQ(9, beta->start_line);
  // The last section of a node ends at the separator that closes the node.
  EXPECT_EQ(10, beta->end_line);
  EXPECT_EQ(beta, top->last_section);
}

TEST(Deletion, WhichFileNamesMatch) {
  // Case-insensitive matching of multibyte names needs a UTF-8 locale. The locale holds for the
  // whole process, so it is set back to "C" at the end.
  setlocale(LC_ALL, "C.UTF-8");
  char *name = strip_info_suffix("sample.info.gz");
  EXPECT_STREQ("sample", name);
  // The "a/b/sample" line stays because only its first directory is dropped, and "(sample" stays
  // because no terminator follows. In "*sample: (other)." the item name matches, but a single
  // colon makes the name in parentheses decide; with "::" the item name itself counts.
  struct Case {
    const char *line;
    bool deleted;
  } cases[] = {
      {"* S: (sample).", true},          {"* S: (Sample.info).", true},
      {"* S: (tools/sample)Top.", true}, {"* S: (sample.gz).", true},
      {"* S: (sample.inf).", true},      {"* S: (sample.info.gz).", true},
      {"* S: (sample-intro).", false},   {"* S: (a/b/sample).", false},
      {"* sample:: The file.", true},    {"* Sample:: The file.", true},
      {"* S: sample.", false},           {"* S: (sample", false},
      {"*sample: (other).", false},      {"Sample section", false},
  };
  for (const Case &c : cases) {
    Lines dir(std::string(c.line) + "\n");
    EXPECT_EQ(c.deleted, mark_entry_for_deletion(dir.lines, dir.count, name) == 1) << c.line;
    EXPECT_EQ(c.deleted, dir.lines[0].delete_p != 0) << c.line;
  }
  free(name);

  // Multibyte names compare without regard to case.
  Lines dir("* E: (\xc3\x89t\xc3\xa9).\n");
  // The line and the name have opposite case in all three letters. The name is three characters
  // but five bytes, so the closing parenthesis is found only if the offset is counted in bytes
  // after comparing characters.
  EXPECT_EQ(1, mark_entry_for_deletion(dir.lines, dir.count, "\xc3\xa9T\xc3\x89"));
  setlocale(LC_ALL, "C");
}

TEST(Deletion, ContinuationLinesGoWithTheirEntry) {
  Lines dir(
      "Section\n"
      "* doc: (doc).   One.\n"
      "    continued.\n"
      "\tand more.\n"
      "* other: (other).  Two.\n"
      "    its own.\n");
  // The two indented lines after "* doc" take its mark one from the other. The "* other" line has
  // no mark, so its own continuation line copies none.
  EXPECT_EQ(1, mark_entry_for_deletion(dir.lines, dir.count, "doc"));
  EXPECT_EQ("Section\n* other: (other).  Two.\n    its own.\n", dir.kept());
}

TEST(Deletion, RemoveExactly) {
  // The flag is global, so it has to be cleared again before other tests match names.
  remove_exactly = 1;
  Lines dir("* a: (tools/sample.info.gz).\n* b: (sample.info.gz).\n* c: (sample).\n");
  // The name is passed unstripped, with its directory and suffixes. Entry b lacks the directory
  // and c lacks both, so neither matches.
  EXPECT_EQ(1, mark_entry_for_deletion(dir.lines, dir.count, "tools/sample.info.gz"));
  EXPECT_EQ("* b: (sample.info.gz).\n* c: (sample).\n", dir.kept());
  remove_exactly = 0;
}

TEST(Parse, StripInfoSuffix) {
  // "x.gz.gz" shows that just one compression suffix is removed, and ".info" and ".gz" that a name
  // is never stripped to nothing.
  struct Case {
    const char *in, *want;
  } cases[] = {
      {"doc.info", "doc"}, {"doc.info.gz", "doc"}, {"doc.inf.xz", "doc"},    {"doc.bz2", "doc"},
      {"doc.lz", "doc"},   {"doc.lzma", "doc"},    {"doc", "doc"},           {".info", ".info"},
      {".gz", ".gz"},      {"x.gz.gz", "x.gz"},    {"doc.INFO", "doc.INFO"}, {"a.info.lzma", "a"},
  };
  for (const Case &c : cases) {
    char *got = strip_info_suffix(c.in);
    EXPECT_STREQ(c.want, got) << c.in;
    free(got);
  }
}

TEST(Parse, MenuLineComparisons) {
  auto eq = [](const char *a, const char *b) {
    return menu_line_equal(a, static_cast<long>(strlen(a)), b, static_cast<long>(strlen(b)));
  };
  auto lt = [](const char *a, const char *b) {
    return menu_line_lessp(a, static_cast<long>(strlen(a)), b, static_cast<long>(strlen(b)));
  };
  // The names end at the same colon, so the differing file names after it do not count. In the
  // "Foobar" case a colon meets "b" at index 5, which is a mismatch.
  EXPECT_EQ(1, eq("* Foo: (foo).", "* Foo: (bar).  Other."));
  EXPECT_EQ(0, eq("* Foo: (foo).", "* foo: (foo)."));
  EXPECT_EQ(0, eq("* Foo: (foo).", "* Foobar: (foo)."));
  // An empty entry names nothing, so it replaces nothing.
  EXPECT_EQ(0, eq("", "* Foo: (foo)."));

  EXPECT_EQ(1, lt("* a: (a).", "* ab: (ab)."));
  EXPECT_EQ(0, lt("* ab: (ab).", "* a: (a)."));
  // Case is significant here, unlike in compare_entries_text: "A" is 65 and "a" is 97.
  EXPECT_EQ(1, lt("* A: (a).", "* a: (a)."));
  EXPECT_EQ(0, lt("* a: (a).", "* A: (a)."));
  EXPECT_EQ(1, lt("* \xc3\xa9: (e).", "* a: (a)."));  // bytes from 0x80 sort first
  EXPECT_EQ(0, lt("* a: (a).", "* a: (a)."));
}

TEST(Parse, NewEntriesOrder) {
  setlocale(LC_ALL, "C.UTF-8");
  // "* a: (a)." and "* a:: x" have the same name, so they compare equal and only the stable sort
  // keeps their input order. "* B" precedes "* b" through the byte-order tie-break, and "* A-b"
  // precedes "* Ab" because "-" is lower than "b".
  std::vector<std::string> texts = {"* ab: (ab).", "* B: (b).", "* a: (a).", "* A-b: (x).",
                                    "* b: (b2).",  "* a:: x",   "* Ab: (x)."};
  std::vector<INPUT_ENTRY *> entries;
  for (const std::string &t : texts) {
    INPUT_ENTRY *e = new_input_entry();
    set_entry_text(e, t.data(), static_cast<int64_t>(t.size()));
    entries.push_back(e);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](INPUT_ENTRY *a, INPUT_ENTRY *b) { return compare_entries_text(a, b) < 0; });
  std::vector<std::string> got;
  for (INPUT_ENTRY *e : entries)
    got.push_back(e->text);
  // A name sorts before the longer names that begin with it; case is ignored.
  EXPECT_EQ((std::vector<std::string>{"* a: (a).", "* a:: x", "* A-b: (x).", "* Ab: (x).",
                                      "* ab: (ab).", "* B: (b).", "* b: (b2)."}),
            got);
  // Irreflexive and asymmetric on a name and its extension.
  EXPECT_GT(0, compare_entries_text(entries[0], entries[4]));
  // Swapping the arguments must flip the sign, which sorting relies on.
  EXPECT_LT(0, compare_entries_text(entries[4], entries[0]));
  setlocale(LC_ALL, "C");
}

}  // namespace
