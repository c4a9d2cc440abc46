#include "document/search.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "document/nodes.h"

namespace {

SEARCH_BINDING range(std::string &text, int64_t start, int64_t end, uint32_t flags = 0) {
  return SEARCH_BINDING{text.data(), start, end, flags};
}

TEST(Separator, FormsAndNonForms) {
  struct Case {
    const char *text;
    int len;
  } cases[] = {
      {"\x1f\nFile:", 2},   {"\x1f\f\nFile:", 3},
      {"\f\x1f\nFile:", 3}, {"\f\x1f\f\nFile:", 4},
      {"\x1f File", 0},     {"\x1f", 0},
      {"\f\f\x1f\n", 0},    {"\x1f\f\f\n", 0},
      {"\f\n", 0},          {"", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.len, skip_node_separator(c.text)) << c.text;
}

TEST(Separator, FindHonoursTheRange) {
  std::string t = "ab\x1f x\f\x1f\f\nNode";  // a 0x1F without newline, then a 4-byte separator at 5
  SEARCH_BINDING b = range(t, 0, static_cast<int64_t>(t.size()));
  EXPECT_EQ(5, find_node_separator(&b));
  // Its first byte must lie at or before end - 2; later bytes may lie beyond.
  b = range(t, 0, 7);
  EXPECT_EQ(5, find_node_separator(&b));
  b = range(t, 0, 6);
  EXPECT_EQ(-1, find_node_separator(&b));
  // Starting inside it, its tail is a separator of the form 1F 0C 0A.
  b = range(t, 6, static_cast<int64_t>(t.size()));
  EXPECT_EQ(6, find_node_separator(&b));
}

TEST(NodeCharacters, EndsByMode) {
  struct Case {
    const char *text;
    int mode;
    const char *name;
  } cases[] = {
      {"Intro, Next: x", NODE_NAME_DEFAULT, "Intro"},
      {"Intro. And more", NODE_NAME_DEFAULT, "Intro"},
      {"Intro. And more", NODE_NAME_PERIODS, "Intro. And more"},
      {".hidden", NODE_NAME_DEFAULT, ""},
      {"a.b", NODE_NAME_DEFAULT, "a.b"},
      {"Intro.", NODE_NAME_DEFAULT, "Intro."},
      {"Some\n   name.\n", NODE_NAME_MULTILINE, "Some\n   name"},
      {"Some\n   name.\n", NODE_NAME_DEFAULT, "Some"},
      {"tab\there", NODE_NAME_DEFAULT, "tab"},
      {"del\x7fhere", NODE_NAME_DEFAULT, "del"},
      {"x.)y", NODE_NAME_DEFAULT, "x"},
      {"(foo)bar. baz", NODE_NAME_DEFAULT, "(foo)bar"},
      {"(foo) bar", NODE_NAME_DEFAULT, "(foo)"},
      {"(a, b\tc)d, e", NODE_NAME_DEFAULT, "(a, b\tc)d"},
      {"(a(b)c)d", NODE_NAME_DEFAULT, "(a(b)c)d"},
      {"(a)b)c(d, e)f", NODE_NAME_DEFAULT, "(a)b)c(d"},
      {"(unclosed, more", NODE_NAME_DEFAULT, "(unclosed, more"},
      {"a) b", NODE_NAME_DEFAULT, "a) b"},
      {"all, of\tit. here", NODE_NAME_VERBATIM, "all, of\tit. here"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(std::string(c.name), std::string(c.text, skip_node_characters(c.text, c.mode)))
        << c.text << " mode " << c.mode;
  EXPECT_EQ(0, skip_node_characters(nullptr, NODE_NAME_DEFAULT));
  EXPECT_EQ(0, skip_node_characters(nullptr, NODE_NAME_VERBATIM));
  // The bounded form stops at its bound even in the middle of a name.
  EXPECT_EQ(3, skip_node_characters_bounded("abcdef", 3, NODE_NAME_VERBATIM));
  EXPECT_EQ(4, skip_node_characters_bounded("abc.  def", 4, NODE_NAME_DEFAULT));
}

TEST(Search, ForwardStaysWithinTheRange) {
  std::string t = "xxFOOxxfoo";
  int64_t off = -1;
  SEARCH_BINDING b = range(t, 0, 10);
  ASSERT_EQ(0, search_forward("foo", &b, &off));
  EXPECT_EQ(7, off);
  b.flags = SB_FOLD_CASE;
  ASSERT_EQ(0, search_forward("foo", &b, &off));
  EXPECT_EQ(2, off);
  b.flags = SB_FOLD_CASE | SB_FAR_END;
  ASSERT_EQ(0, search_forward("foo", &b, &off));
  EXPECT_EQ(5, off);
  // A match that would end past end is not found.
  b = range(t, 3, 9);
  EXPECT_EQ(1, search_forward("foo", &b, &off));
  b = range(t, 3, 3);
  ASSERT_EQ(0, search_forward("", &b, &off));
  EXPECT_EQ(3, off);
  // search() chooses the direction from the binding.
  b = range(t, 10, 0);
  ASSERT_EQ(0, search("foo", &b, &off));
  EXPECT_EQ(10, off);
}

TEST(Search, BackwardFindsTheMatchNearestStart) {
  std::string t = "fooxxFOOxx";
  int64_t off = -1;
  SEARCH_BINDING b = range(t, 10, 0, SB_FOLD_CASE);
  ASSERT_EQ(0, search_backward("foo", &b, &off));
  EXPECT_EQ(8, off);  // just past the match
  b.flags |= SB_FAR_END;
  ASSERT_EQ(0, search_backward("foo", &b, &off));
  EXPECT_EQ(5, off);  // its first byte
  // A match beginning exactly at end is found; one crossing start is not.
  b = range(t, 4, 0);
  ASSERT_EQ(0, search_backward("foo", &b, &off));
  EXPECT_EQ(3, off);
  b = range(t, 7, 1, SB_FOLD_CASE);
  EXPECT_EQ(1, search_backward("foo", &b, &off));
}

// The literal search as its rules state it, candidate by candidate: the
// offset of the match nearest to the binding's start, or -1.
int64_t candidate_search(const std::string &pat, const std::string &text, int64_t start,
                         int64_t end, bool fold) {
  auto matches = [&](int64_t c) {
    for (size_t i = 0; i < pat.size(); i++) {
      unsigned char t = static_cast<unsigned char>(text[c + i]);
      unsigned char p = static_cast<unsigned char>(pat[i]);
      int swapped = toupper(p) != p ? toupper(p) : tolower(p);
      if (t != p && !(fold && t == swapped)) return false;
    }
    return true;
  };
  int64_t n = static_cast<int64_t>(pat.size());
  if (start <= end) {
    for (int64_t c = start; c + n <= end; c++)
      if (matches(c)) return c;
  } else {
    for (int64_t c = start - n; c >= end; c--)
      if (matches(c)) return c;
  }
  return -1;
}

TEST(Search, AgreesWithTheCandidateByCandidateRule) {
  const char *texts[] = {"\n* Menu:\n* a::\n*NOTE x*note", "aaab:aab:AB:ab",
                         "File: x,  Node: Top\n"};
  const char *patterns[] = {"\n* Menu:", "\n* ", "*note", "node:", "aab", "ab:", ":", "Top", "x"};
  for (std::string text : texts) {
    const int64_t len = static_cast<int64_t>(text.size());
    for (const char *pat : patterns) {
      const int64_t n = static_cast<int64_t>(strlen(pat));
      for (uint32_t flags : {0u, static_cast<uint32_t>(SB_FOLD_CASE)}) {
        for (int64_t a = 0; a <= len; a++) {
          for (int64_t b = 0; b <= len; b++) {
            int64_t want = candidate_search(pat, text, a, b, flags != 0);
            SEARCH_BINDING bind = range(text, a, b, flags);
            int64_t off = -1;
            int found = search(pat, &bind, &off);
            std::string where = std::string(pat) + " in [" + std::to_string(a) + ", " +
                                std::to_string(b) + ") of " + text;
            ASSERT_EQ(want < 0 ? 1 : 0, found) << where;
            if (want >= 0) {
              EXPECT_EQ(a <= b ? want : want + n, off) << where;
            }
          }
        }
      }
    }
  }
}

TEST(Search, LineAndLookingAt) {
  EXPECT_EQ(15, string_in_line("node:", "File: x,  Node: Top\nNext: y"));
  EXPECT_EQ(-1, string_in_line("Next:", "File: x,  Node: Top\nNext: y"));
  std::string t = "  Tag Table:\n";
  SEARCH_BINDING b = range(t, 2, static_cast<int64_t>(t.size()), SB_FOLD_CASE);
  EXPECT_EQ(1, looking_at("tag table:\n", &b));
  b.start = 0;
  EXPECT_EQ(0, looking_at("Tag Table:", &b));
  b = range(t, 2, 8, SB_FOLD_CASE);
  EXPECT_EQ(0, looking_at("Tag Table:", &b));
}

TEST(Search, SkipFunctions) {
  EXPECT_EQ(3, skip_whitespace(" \t x"));
  EXPECT_EQ(0, skip_whitespace(nullptr));
  EXPECT_EQ(4, skip_whitespace_and_newlines(" \n\t\nx"));
  EXPECT_EQ(5, skip_non_whitespace("ab\ncd e"));  // a newline is no white space here
  EXPECT_EQ(3, skip_line("ab\ncd"));
  EXPECT_EQ(2, skip_line("ab"));
}

TEST(Search, TagTableAndNodeFinders) {
  std::string t =
      "\x1f\nFile: f,  Node: Top\n\n\x1f\nNode: Intro Part\n\x1f\nFile: f,  Node: Intro\n"
      "\x1f\ntag table:\n";
  SEARCH_BINDING b = range(t, 0, static_cast<int64_t>(t.size()));
  EXPECT_EQ(static_cast<int64_t>(t.find("\x1f\ntag")), find_tags_table(&b));
  // "Intro Part" is not "Intro": the next separator's header names it.
  EXPECT_EQ(static_cast<int64_t>(t.find("\x1f\nFile: f,  Node: Intro")),
            find_node_in_binding("Intro", &b));
  EXPECT_EQ(-1, find_node_in_binding("Missing", &b));
  b.end = 30;
  EXPECT_EQ(-1, find_tags_table(&b));
}

// Runs regexp_search; returns "rc:offset" or "rc" so that tables read well.
std::string rx(const char *pattern, std::string &text, int64_t start, int64_t end,
               uint32_t flags = 0) {
  SEARCH_BINDING b = range(text, start, end, flags);
  int64_t off = -1;
  int rc = regexp_search(pattern, &b, &off, nullptr);
  return rc == 0 ? "0:" + std::to_string(off) : std::to_string(rc);
}

TEST(RegexpSearch, PatternsAndDirections) {
  std::string t = "one\ttwo\nthree (x) a\\b two";
  int64_t n = static_cast<int64_t>(t.size());
  struct Case {
    const char *pattern;
    int64_t start, end;
    uint32_t flags;
    const char *want;
  } cases[] = {
      {"e\\tt", 0, n, 0, "0:2"},     // backslash-t is a tab
      {"two\\nth", 0, n, 0, "0:4"},  // backslash-n is a newline
      {"\\(x\\)", 0, n, 0, "0:14"},  // other escapes reach the compiler
      {"a\\\\b", 0, n, 0, "0:18"},   // two backslashes match one
      {"o.t", 0, n, 0, "1"},         // "." never matches a newline
      {"^th", 0, n, 0, "0:8"},       // "^" matches after a newline
      {"two", 10, n, 0, "0:22"},     // from the second half: the later match
      {"two", 10, n, SB_FAR_END, "0:25"},
      {"TWO", 0, n, 0, "1"},
      {"TWO", 0, n, SB_FOLD_CASE, "0:4"},
      {"two", n, 0, 0, "0:22"},           // backward: the nearest match before start
      {"two", n, 0, SB_FAR_END, "0:22"},  // its start either way
      {"two", 23, 0, 0, "0:22"},          // from inside a match: that match
      {"two", 21, 0, 0, "0:4"},
      {"two", 3, 0, 0, "1"},
      {"q*", 0, n, 0, "1"},  // empty matches at a try's start are not kept
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.want, rx(c.pattern, t, c.start, c.end, c.flags))
        << c.pattern << " from " << c.start << " to " << c.end << " flags " << c.flags;
}

TEST(RegexpSearch, MatchBindingAndAnchoredRepeats) {
  std::string t = "aaa";
  SEARCH_BINDING b = range(t, 0, 3, SB_FOLD_CASE);
  SEARCH_BINDING m{nullptr, -1, -1, 0};
  int64_t off = -1;
  // Each try starts a line, so "^a" matches three times in a row.
  for (int64_t want = 0; want < 3; want++) {
    b.start = want;
    ASSERT_EQ(0, regexp_search("^a", &b, &off, &m));
    EXPECT_EQ(want, off);
    EXPECT_EQ(t.data(), m.buffer);
    EXPECT_EQ(want, m.start);
    EXPECT_EQ(want + 1, m.end);
    EXPECT_EQ(static_cast<uint32_t>(SB_FOLD_CASE), m.flags);
  }
  b.start = 3;
  EXPECT_EQ(1, regexp_search("^a", &b, &off, &m));
  EXPECT_EQ(3, m.end);  // untouched when nothing was found
}

TEST(RegexpSearch, TableIsKeptForTheSameTextAndPattern) {
  std::string t = "foo bar foo bar foo";
  int64_t n = static_cast<int64_t>(t.size());
  EXPECT_EQ("0:0", rx("fo+", t, 0, n));
  // The text changes under the table: the next step still reads the table,
  // so it was not matched again.
  t[8] = 'X';
  EXPECT_EQ("0:8", rx("fo+", t, 3, n));
  // Another case rule compiles anew and rebuilds the table.
  EXPECT_EQ("0:16", rx("FO+", t, 3, n, SB_FOLD_CASE));
  // So does another pattern.
  EXPECT_EQ("0:12", rx("ba*r", t, 5, n));
}

TEST(RegexpSearch, OtherDirectionInTheSameTextSeesEveryMatch) {
  // A forward search from the middle must not leave a table that hides the
  // matches before that point from a backward search, nor a later forward
  // search from further back.
  std::string t = "ab ab ab ab";
  int64_t n = static_cast<int64_t>(t.size());
  EXPECT_EQ("0:6", rx("ab", t, 5, n));
  EXPECT_EQ("0:3", rx("ab", t, 5, 0));
  EXPECT_EQ("0:0", rx("ab", t, 0, n));
  EXPECT_EQ("0:9", rx("ab", t, n, 0));
}

TEST(RegexpSearch, BadPatternIsReportedAndNotHeld) {
  std::string t = "a\\b";
  for (int round = 0; round < 2; round++) {
    testing::internal::CaptureStderr();
    EXPECT_EQ("2", rx("a\\", t, 0, 3));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("regexp error: Trailing backslash\n")) << err;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ("2", rx("(", t, 0, 3));
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("regexp error: "));
  EXPECT_EQ("0:0", rx("a\\\\", t, 0, 3));
}

TEST(RegexpSearch, MatchesAfterANulAndInLargeTexts) {
  // Node text may hold NUL bytes (embedded tags); the search goes on past them.
  std::string t("x\0y x", 5);
  EXPECT_EQ("0:4", rx("x", t, 1, 5));
  // Many matches: the table grows as needed.
  std::string big;
  for (int i = 0; i < 100000; i++)
    big += "ab\n";
  int64_t n = static_cast<int64_t>(big.size());
  EXPECT_EQ("0:" + std::to_string(n - 3), rx("^ab$", big, n, 0));
  EXPECT_EQ("0:150000", rx("^ab$", big, 149999, n));
}

}  // namespace
