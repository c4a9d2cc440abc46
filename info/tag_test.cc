/*
 * Checks tag expansion from the outside, by comparing whole output strings, and then the lookup
 * and attribute functions directly. Small helpers build tags and literals with embedded NULs and
 * run the expansion on a heap copy. The cases cover replaced tags, text that must survive
 * unchanged, and the caller's buffer being kept when nothing is handled.
 */
#include "tag.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "info-utils.h"

namespace {

// An embedded tag with the given content.
std::string tag(const std::string &content) {
  // The explicit length 3 is needed because the marker starts with NUL, which would otherwise end
  // the string at once.
  return std::string("\0\b[", 3) + content + std::string("\0\b]", 3);
}

// The bytes of a literal, NULs included, without its terminator.
template <size_t N>
std::string bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

std::string expand(const std::string &in) {
  // The copy must come from malloc, because tags_expand frees the old text when it replaces it.
  char *text = static_cast<char *>(malloc(in.size() + 1));
  memcpy(text, in.data(), in.size() + 1);
  int64_t len = static_cast<int64_t>(in.size());
  tags_expand(&text, &len);
  std::string out(text, static_cast<size_t>(len));
  free(text);
  return out;
}

TEST(Tags, ImageReplacements) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"a" + tag("image src=\"p.png\" alt=\"Picture\"") + "b", "aPictureb"},
      {tag("image src=\"p.png\" alt=\"A\" text=\"T\" ") + "x", "Tx"},
      {"<" + tag("image src=\"p.png\"") + ">", "<>"},
      {"<" + tag("image src=p.png") + ">", "<>"},
      {tag("image alt=\"one\" alt=\"two\""), "two"},
      {tag("image alt=\"say \\\"hi\\\" \\\\ ok\""), "say \"hi\" \\ ok"},
      {tag("image alt=\"a=b c\""), "a=b c"},
      {tag("image alt=plain text=\"t\""), "t"},
      {tag("imagemap alt=\"m\""), "m"},
      {tag("image\talt=\"tab\""), "tab"},
      {tag("image alt=\"caf\xc3\xa9\""), "caf\xc3\xa9"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.out, expand(c.in)) << c.in;
}

// Covers a tag with no handler, a stray NUL, a wrong closing byte and a tag with no end. Comparing
// std::string objects includes the bytes after each NUL.
TEST(Tags, UnhandledTextStaysByteForByte) {
  std::string other = tag("index entry");
  std::string unclosed = bytes("\0\b[image alt=\"x\"");
  std::string lone = bytes("lone\0nul");
  std::string wrong_close = bytes("\0\b[image alt=\"y\"\0\b}");
  for (const std::string &s : {other, lone, wrong_close, unclosed})
    EXPECT_EQ(s, expand(s)) << s.size();
  // Also after a handled tag.
  std::string handled = tag("image alt=\"A\"");
  EXPECT_EQ("A" + other + lone + wrong_close, expand(handled + other + lone + wrong_close));
  EXPECT_EQ("A" + unclosed, expand(handled + unclosed));
}

TEST(Tags, TextWithoutTagsKeepsItsStorage) {
  char *text = strdup("no tags here");
  char *before = text;
  int64_t len = 12;
  tags_expand(&text, &len);
  // Equal pointers show that the buffer was not reallocated, which equal contents alone would not.
  EXPECT_EQ(before, text);
  EXPECT_EQ(12, len);
  free(text);
}

TEST(Tags, HandlerLookupAndAttributes) {
  EXPECT_EQ(nullptr, find_tag_handler("imag", 4));
  ASSERT_NE(nullptr, find_tag_handler("image", 5));
  EXPECT_EQ(tag_image, find_tag_handler("imagemap", 8)->handler);
  EXPECT_EQ(nullptr, find_tag_handler("index", 5));

  TEXT_BUFFER work;
  text_buffer_init(&work);
  text_buffer_add_string(&work, "key\0value", 9);
  char *kw = nullptr;
  TAG_ATTRIBUTE *a = tag_found_keyword(&work, &kw);
  EXPECT_STREQ("key", a->key);
  EXPECT_STREQ("value", a->value);
  EXPECT_EQ(0u, work.used);
  EXPECT_EQ(work.base, kw);
  text_buffer_add_string(&work, "k2\0v2", 5);
  TAG_ATTRIBUTE *b = tag_found_keyword(&work, &kw);
  // Linking is left to the caller. Finding "key" afterwards also shows that the first attribute
  // owns its strings, as the work buffer has since been overwritten with "k2".
  b->next = a;
  EXPECT_EQ(a, info_tag_find(b, "key"));
  EXPECT_EQ(nullptr, info_tag_find(b, "missing"));
  info_tag_free(b);
  text_buffer_free(&work);
}

}  // namespace
