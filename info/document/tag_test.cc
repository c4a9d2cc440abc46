/*
 * Checks tag expansion from whole texts down to the attribute helpers. Inputs are built by tag()
 * and bytes() as strings of explicit length, because they hold NUL bytes, and are handed to
 * tags_expand in malloc'd storage that it may free and replace. The tests cover replaced text,
 * text that must stay as it was, the offset map, and the ownership of buffers and attributes.
 */
#include "document/tag.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/text-buffer.h"

namespace {

// An embedded tag with the given content.
std::string tag(const std::string &content) {
  // The explicit 3 is needed: both literals begin with NUL, so a plain C-string conversion would
  // give an empty string.
  return std::string("\0\b[", 3) + content + std::string("\0\b]", 3);
}

// The bytes of a literal, NULs included, without its terminator.
template <size_t N>
std::string bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

std::string expand(const std::string &in) {
  char *text = static_cast<char *>(malloc(in.size() + 1));
  memcpy(text, in.data(), in.size() + 1);
  int64_t len = static_cast<int64_t>(in.size());
  tags_expand(&text, &len);
  // Built from len, because replaced text has no terminator.
  std::string out(text, static_cast<size_t>(len));
  free(text);
  return out;
}

// The rows fix the order of choice: "text" beats "alt" wherever it stands, and of two "alt" the
// later wins. A tag with neither vanishes, so "<" and ">" meet.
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
  // The unclosed tag comes last because a NUL anywhere after it would be examined as its closing
  // marker.
  EXPECT_EQ("A" + unclosed, expand(handled + unclosed));
}

// Offsets of the text as read are carried over to the expanded text: each
// offset after a replaced tag moves by what that tag and those before it
// changed in length; tags left in the text move nothing.
TEST(Tags, ExpansionsMapOffsetsOfTheTextAsRead) {
  std::string first = tag("image src=\"p.png\" alt=\"Pic\"");  // 29 bytes become 3
  std::string kept = tag("index entry");
  std::string second = tag("image src=\"q.png\"");  // removed
  std::string in = "ab" + first + "cd" + kept + "ef" + second + "gh";
  char *text = static_cast<char *>(malloc(in.size() + 1));
  memcpy(text, in.data(), in.size() + 1);
  int64_t len = static_cast<int64_t>(in.size());
  std::vector<TAG_EXPANSION> expansions;
  tags_expand(&text, &len, &expansions);
  std::string out(text, static_cast<size_t>(len));
  free(text);
  ASSERT_EQ("abPiccd" + kept + "efgh", out);
  // The first tag spans offsets 2 to 35 and becomes 3 bytes, a shift of -30; the second spans 56
  // to 79 and vanishes, so its entry holds -53. The kept tag adds no entry.
  ASSERT_EQ(2u, expansions.size());
  // Each byte outside the replaced tags is where the map says.
  for (size_t pos = 0; pos <= in.size(); pos++) {
    // A tag's first byte is not skipped: that offset still maps, to the place where the
    // replacement begins.
    bool in_first = pos > 2 && pos < 2 + first.size();
    size_t second_at = in.find(second);
    bool in_second = pos > second_at && pos < second_at + second.size();
    if (in_first || in_second) continue;
    int64_t mapped = tags_expanded_offset(expansions, static_cast<int64_t>(pos));
    ASSERT_LE(mapped, len) << pos;
    // There is no byte to compare at the end of the text, only the position: 81 - 53 = 28, the new
    // length.
    if (pos == in.size()) {
      EXPECT_EQ(len, mapped);
    } else if (pos == 2 || pos == second_at) {
      // The opening NUL is gone from the output, so the position is compared instead: 56 - 30 =
      // 26, where "gh" now starts.
      EXPECT_EQ(pos == 2 ? 2 : static_cast<int64_t>(out.find("gh")), mapped) << pos;
    } else {
      EXPECT_EQ(in[pos], out[static_cast<size_t>(mapped)]) << pos;
    }
  }
  // Offsets before the text or past it keep their distance from it.
  EXPECT_EQ(-5, tags_expanded_offset(expansions, -5));
  EXPECT_EQ(len + 10, tags_expanded_offset(expansions, static_cast<int64_t>(in.size()) + 10));
  // The shift is negative, so even INT64_MAX does not overflow; the expected value subtracts first
  // for the same reason.
  EXPECT_EQ(INT64_MAX - static_cast<int64_t>(in.size()) + len,
            tags_expanded_offset(expansions, INT64_MAX));
  // No tag replaced: nothing is recorded.
  std::vector<TAG_EXPANSION> none{{1, -1}};
  char *plain = strdup("plain text");
  int64_t plain_len = 10;
  tags_expand(&plain, &plain_len, &none);
  // The list began with a stale entry, so this shows that it is cleared even when no tag is
  // replaced.
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(7, tags_expanded_offset(none, 7));
  free(plain);
}

TEST(Tags, TextWithoutTagsKeepsItsStorage) {
  char *text = strdup("no tags here");
  char *before = text;
  int64_t len = 12;
  tags_expand(&text, &len);
  // An equal pointer shows that the caller's storage was neither freed nor copied.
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
  // Nine bytes: three of key, the NUL and five of value; tag_found_keyword adds the final
  // terminator itself.
  text_buffer_add_string(&work, "key\0value", 9);
  char *kw = nullptr;
  TAG_ATTRIBUTE *a = tag_found_keyword(&work, &kw);
  EXPECT_STREQ("key", a->key);
  EXPECT_STREQ("value", a->value);
  EXPECT_EQ(0u, work.used);
  EXPECT_EQ(work.base, kw);
  // The buffer is reused while the first attribute is alive, which works only because that
  // attribute holds copies.
  text_buffer_add_string(&work, "k2\0v2", 5);
  TAG_ATTRIBUTE *b = tag_found_keyword(&work, &kw);
  b->next = a;
  EXPECT_EQ(a, info_tag_find(b, "key"));
  EXPECT_EQ(nullptr, info_tag_find(b, "missing"));
  // The second attribute heads the list, so this frees both.
  info_tag_free(b);
  text_buffer_free(&work);
}

}  // namespace
