/*
 * Checks the parsing of menus, cross references and header labels on small node texts, then the
 * array, path, white space and text buffer helpers. Parsing cases wrap a string in a node, run one
 * scan, flatten the returned array into one line of text and free it, so that one comparison
 * covers label, file, node and line number. Header labels come back through two globals instead,
 * which have to be read before the next parse. Hand-built arrays follow the same ownership rules
 * as parsed ones.
 */
#include "document/references.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/text-buffer.h"
#include "document/filesys.h"
#include "document/nodes.h"
#include "document/search.h"

namespace {

// A node over text, its length limited to len (the rest of text follows it
// in the same buffer, as the next node would).
struct TextNode {
  // Owns the bytes that node.contents points into, so the node is usable only while this object
  // lives. A copied TextNode would still point at the buffer of the one it was copied from.
  std::string text;
  NODE node{};
  explicit TextNode(const std::string &t, int64_t len = -1) : text(t) {
    node.contents = text.data();
    node.nodelen = len < 0 ? static_cast<int64_t>(text.size()) : len;
    node.filename = "/docs/file.info";
    node.nodename = const_cast<char *>("Node");
  }
};

// "label|file|node|line" for each reference, ";"-separated.
std::string show(REFERENCE **refs) {
  // A null array and an empty one both give "", which is why the callers that must tell null apart
  // test for it first.
  std::string s;
  for (REFERENCE **r = refs; r && *r; r++) {
    if (!s.empty()) s += ";";
    s += std::string((*r)->label) + "|" + ((*r)->filename ? (*r)->filename : "-") + "|" +
         ((*r)->nodename ? (*r)->nodename : "-") + "|" + std::to_string((*r)->line_number);
  }
  return s;
}

// Formats before freeing, because the strings belong to the records. The result "<null>" pins the
// rule that a node without items yields null and not an empty array.
std::string menu_of(const std::string &text, int64_t len = -1) {
  TextNode n(text, len);
  REFERENCE **menu = info_menu_of_node(&n.node);
  std::string s = menu ? show(menu) : "<null>";
  info_free_references(menu);
  return s;
}

std::string xrefs_of(const std::string &text, int64_t len = -1) {
  TextNode n(text, len);
  REFERENCE **refs = info_xrefs_of_node(&n.node);
  std::string s = refs ? show(refs) : "<null>";
  info_free_references(refs);
  return s;
}

// "*NoBlank" lacks the blank of the opener and "* NoColon here" has no colon on its line, so
// neither yields an item, while Tail counts although plain text precedes it. In "Foo::" the label
// doubles as the node name.
TEST(Menu, Items) {
  struct Case {
    const char *text;
    const char *items;
  } cases[] = {
      {"File: f,  Node: Top\n\n* Menu:\n\n* Foo::\n* Bar: (bar)Baz.  the bar\n"
       "* Qux:\n   Next.\n*NoBlank: x.\n* NoColon here\n* Later::\n\nText\n* Tail: End.\n",
       "Foo|-|Foo|0;Bar|bar|Baz|0;Qux|-|Next|0;Later|-|Later|0;Tail|-|End|0"},
      {"Node: x\n\n* mEnU:\n*    Spaced::  x\n* Line: Target.  (line 7)\n",
       "Spaced|-|Spaced|0;Line|-|Target|7"},
      {"Node: x\n\n* Menu:\n\nno items\n", "<null>"},
      {"Node: x\n\n* Foo:: no marker\n", "<null>"},
      {"Node: x\n\n* Menu:", "<null>"},
      {"Node: x\n* Menu:\n* Far: (file)\n", "Far|file|-|0"},
      {"Node: x\n* Menu:\n* Line: T. (line 5)\n* Last:\n", "Line|-|T|5;Last|-|-|0"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.items, menu_of(c.text)) << c.text;
}

// The items of one line: only an opener inside the range counts, and the
// item reads on past the range as it does in the whole menu.
TEST(Menu, ItemsOfALineReadOnPastIt) {
  const std::string text =
      "* Menu:\n* Beta:\n    Beta.\n* .:      Builtins.\n(line  17)\n* Long label\n"
      "  wrapped: Target.\n* Next: Other.\n";
  const int64_t len = static_cast<int64_t>(text.size());
  struct Case {
    const char *line;
    const char *items;
  } cases[] = {
      {"* Beta:", "Beta|-|Beta|0"},
      {"* .:", ".|-|Builtins|17"},
      {"* Long label", ""},  // a menu label ends on its own line
      {"(line", ""},
  };
  for (const Case &c : cases) {
    // The range starts one byte early because the opener "\n* " includes the preceding newline.
    // For "* Beta:", found at 8, it is 7 to 16: "Beta." on the next line lies outside it and is
    // reached only through the read limit len.
    const int64_t start = static_cast<int64_t>(text.find(c.line));
    const int64_t end = static_cast<int64_t>(text.find('\n', static_cast<size_t>(start))) + 1;
    SEARCH_BINDING line{const_cast<char *>(text.data()), start - 1, end, 0};
    REFERENCE **items = info_menu_items_read_up_to(&line, len);
    EXPECT_EQ(c.items, show(items)) << c.line;
    info_free_references(items);
  }
}

// With two blanks after the star, start must skip both: here the label begins at 21, its colon is
// at 24, and end is 25.
TEST(Menu, OffsetsBracketTheLabel) {
  TextNode n("Node: x\n\n* Menu:\n\n*  Foo: Bar.\n");
  REFERENCE **menu = info_menu_of_node(&n.node);
  ASSERT_NE(nullptr, menu);
  EXPECT_EQ(n.text.find("Foo"), static_cast<size_t>(menu[0]->start));
  EXPECT_EQ(n.text.find(':', n.text.find("Foo")) + 1, static_cast<size_t>(menu[0]->end));
  info_free_references(menu);
}

// Unlike a menu label, a cross reference's label may wrap, its newline becoming one blank. A label
// with no colon before the next "*Note" is dropped without swallowing that next reference.
TEST(Xrefs, Forms) {
  struct Case {
    const char *text;
    const char *refs;
  } cases[] = {
      {"Node: x\n\nSee *Note Self:: and *note Other: (f)Target. too.\n",
       "Self|-|Self|0;Other|f|Target|0"},
      {"Node: x\n\n*Note Some\nlong label: Target.\n", "Some long label|-|Target|0"},
      {"Node: x\n\n*Note Wrapped: Some\n   target.\n", "Wrapped|-|Some target|0"},
      {"Node: x\n\n*Note NoColon\nat all\n*Note Ok: There.\n", "Ok|-|There|0"},
      {"Node: x\n\n*Note Lines: Target.\n  (line 12)\n", "Lines|-|Target|12"},
      {"Node: x\n\nno references\n", "<null>"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.refs, xrefs_of(c.text)) << c.text;
}

TEST(Scans, NeverReadPastTheNodeEnd) {
  // Each node ends where the next one's separator begins; without the bound
  // the scans would take text of the next node into names and labels.
  std::string next = "\x1f\nFile: f,  Node: Next, Up: x\n: more text.\n";
  // Each text breaks off inside a name or label, with no closing punctuation, so that only nodelen
  // can stop the scan. In the label case the first colon after the cut is the one in "File:" of
  // the next header.
  std::string xref = "Node: x\n\n*Note Label: Name";
  EXPECT_EQ("Label|-|Name|0", xrefs_of(xref + next, static_cast<int64_t>(xref.size())));
  std::string label = "Node: x\n\n*Note Label";
  EXPECT_EQ("<null>", xrefs_of(label + next, static_cast<int64_t>(label.size())));
  std::string menu = "Node: x\n\n* Menu:\n* Item: Target";
  EXPECT_EQ("Item|-|Target|0", menu_of(menu + next, static_cast<int64_t>(menu.size())));
  std::string header = "File: f,  Node: x,  Next: Name";
  TextNode n(header + next, static_cast<int64_t>(header.size()));
  info_parse_label("Next:", &n.node);
  EXPECT_STREQ("Name", info_parsed_nodename);
}

TEST(Labels, HeaderLineOnly) {
  TextNode n(
      "File: f,  Node: Top,  Next: Second node,  Prev: (other)Back,  Up: (dir)\n\nPrev: body\n");
  // The lower-case label shows that case is ignored when matching the header.
  info_parse_label("next:", &n.node);
  EXPECT_STREQ("Second node", info_parsed_nodename);
  EXPECT_EQ(nullptr, info_parsed_filename);
  info_parse_label("Prev:", &n.node);
  EXPECT_STREQ("other", info_parsed_filename);
  EXPECT_STREQ("Back", info_parsed_nodename);
  info_parse_label("Up:", &n.node);
  EXPECT_STREQ("dir", info_parsed_filename);
  EXPECT_EQ(nullptr, info_parsed_nodename);
  // The parse of "Up:" left "dir" in info_parsed_filename, so the null checks below also prove
  // that an absent label clears old results.
  TextNode body("File: f,  Node: Top\n\nNext: only in the body\n");
  info_parse_label("Next:", &body.node);
  EXPECT_EQ(nullptr, info_parsed_filename);
  EXPECT_EQ(nullptr, info_parsed_nodename);
}

// Builds the record and its strings on the heap because info_free_references frees them all; a
// literal stored directly could not be freed.
REFERENCE *ref(const char *label, const char *file, const char *node, int line) {
  REFERENCE *r = static_cast<REFERENCE *>(calloc(1, sizeof(REFERENCE)));
  r->label = strdup(label);
  r->filename = file ? strdup(file) : nullptr;
  r->nodename = node ? strdup(node) : nullptr;
  r->line_number = line;
  return r;
}

// The extra zeroed slot is the null terminator, so an empty list still gives a valid array. The
// records now belong to the array.
REFERENCE **array(std::initializer_list<REFERENCE *> items) {
  REFERENCE **a = static_cast<REFERENCE **>(calloc(items.size() + 1, sizeof(REFERENCE *)));
  size_t i = 0;
  for (REFERENCE *r : items)
    a[i++] = r;
  return a;
}

TEST(References, ArrayOperations) {
  REFERENCE **b = array({ref("b", nullptr, "B", 0)});
  // With null as the first array the second comes back as the same pointer, so b stays valid for
  // the next concatenation.
  EXPECT_EQ(b, info_concatenate_references(nullptr, b));
  REFERENCE **a = array({ref("a", "f", "A", 3), ref("A", nullptr, nullptr, 0)});
  // Saved now because the concatenation frees the array a, after which a[0] may not be read.
  REFERENCE *first = a[0];
  REFERENCE **both = info_concatenate_references(a, b);
  EXPECT_EQ("a|f|A|3;A|-|-|0;b|-|B|0", show(both));
  EXPECT_EQ(first, both[0]);  // the records move into the new array
  // Labels "a" and "A" differ only in case, so finding the second record proves an exact
  // comparison. "B" is a node name here, not a label.
  EXPECT_EQ(both[1], info_get_labeled_reference("A", both));
  EXPECT_EQ(nullptr, info_get_labeled_reference("B", both));
  EXPECT_EQ(nullptr, info_get_labeled_reference("a", nullptr));
  // The copy has strings of its own, so it can be freed before the original without a double free.
  // Its line number drops from 3 to 0.
  REFERENCE *copy = info_copy_reference(both[0]);
  REFERENCE **one = array({copy});
  EXPECT_EQ("a|f|A|0", show(one));
  info_free_references(one);
  info_free_references(both);
  info_free_references(nullptr);
}

TEST(Helpers, CanonicalizeAndPaths) {
  for (auto [in, out] : {std::pair{"", ""},
                         {"   ", ""},
                         {"  a,\t\n b  ", "a, b"},
                         {"a  b\n\nc", "a b c"},
                         {"x", "x"}}) {
    // The edit is made in place, so each case needs a writable copy. The string keeps its old
    // size, hence the comparison through c_str(), which stops at the new NUL: "a  b\n\nc" shrinks
    // from 7 bytes to 5.
    std::string s = in;
    canonicalize_whitespace(s.data());
    EXPECT_EQ(std::string(out), s.c_str()) << in;
  }
  canonicalize_whitespace(nullptr);
  EXPECT_STREQ("", filename_non_directory("/a/b/"));
  EXPECT_STREQ("c.info", filename_non_directory("/a/b/c.info"));
  EXPECT_STREQ("plain", filename_non_directory("plain"));

  NODE n{};
  n.filename = "/f";
  n.main_file = "/m";
  EXPECT_FALSE(internal_info_node_p(&n));
  EXPECT_FALSE(internal_info_node_p(nullptr));
  // The node stores this pointer itself, not a copy, as the pointer comparison below shows, so the
  // array has to outlive the node's use of it.
  char name[] = "*Help*";
  name_internal_node(&n, name);
  EXPECT_TRUE(internal_info_node_p(&n));
  EXPECT_STREQ("", n.filename);
  EXPECT_EQ(nullptr, n.main_file);
  EXPECT_EQ(name, n.nodename);
  name_internal_node(nullptr, name);
}

TEST(TextBuffer, GrowthSteps) {
  TEXT_BUFFER b;
  text_buffer_init(&b);
  EXPECT_EQ(3u, text_buffer_add_string(&b, "abc", 3));
  EXPECT_EQ(512u, b.size);
  std::string big(1000, 'x');
  text_buffer_add_string(&b, big.data(), big.size());
  EXPECT_EQ(1003u, b.size);  // exactly what is needed, no doubling
  text_buffer_fill(&b, '-', 2);
  text_buffer_add_char(&b, '\0');
  // 1003 bytes plus two dashes and one NUL. An added NUL counts as content, so the text must be
  // read by its used length and not as a C string.
  EXPECT_EQ(1006u, b.used);
  EXPECT_EQ(std::string("abc") + big + "--" + std::string(1, '\0'), std::string(b.base, b.used));
  text_buffer_free(&b);

  text_buffer_init(&b);
  // The text needs 1201 bytes with its NUL, so 512 doubles to 1024 and then 2048. The return value
  // and used leave the NUL out, and the next append overwrites it.
  EXPECT_EQ(1200u, text_buffer_printf(&b, "%s%s", big.c_str(), std::string(200, 'y').c_str()));
  EXPECT_EQ(2048u, b.size);  // 512 doubled until the text and its NUL fit
  EXPECT_EQ('\0', b.base[b.used]);
  EXPECT_EQ(2u, text_buffer_printf(&b, "%d", 42));
  EXPECT_EQ(big + std::string(200, 'y') + "42", std::string(b.base, b.used));
  text_buffer_free(&b);
}

TEST(TextBuffer, FormattingErrorEndsTheAppend) {
  const char *old = setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned. The locale is
  // process-wide, so it is put back at the end for the other tests.
  std::string saved = old ? old : "C";
  setlocale(LC_ALL, "C");
  TEXT_BUFFER b;
  text_buffer_init(&b);
  text_buffer_printf(&b, "%s", "ok");
  // A wide character that the C locale cannot convert makes the formatter fail.
  EXPECT_EQ(0u, text_buffer_printf(&b, "%ls", L"\x20ac"));
  // A failed format adds nothing: the size stays at 512 and the earlier "ok" is still the whole
  // content.
  EXPECT_EQ(512u, b.size);
  EXPECT_EQ("ok", std::string(b.base, b.used));
  text_buffer_free(&b);
  setlocale(LC_ALL, saved.c_str());
}

}  // namespace
