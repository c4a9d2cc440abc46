#include "sortkey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Keys {
  Keys() {
    init_keyfields();
    init_char_order();
  }
};

int sign(int v) {
  return (v > 0) - (v < 0);
}

std::string field(int k, const std::string &line) {
  int32_t len;
  const char *start = find_field(&keyfields[k], line.c_str(), &len);
  return std::string(start, len);
}

TEST(SortKey, LocatesTheThreeKeys) {
  Keys keys;
  struct Case {
    const char *line, *key, *page, *whole;
  } cases[] = {
      {"\\entry{apple}{12}{apple}", "apple", "12", "\\entry{apple}{12}{apple}"},
      // Nested groups belong to the key; blanks between groups do not matter.
      {"\\entry {a{b}c} {2}{x}", "a{b}c", "2", "\\entry {a{b}c} {2}{x}"},
      {"\\entry{}{3}{}", "", "3", "\\entry{}{3}{}"},
      // A line ends at its newline for every key.
      {"\\entry{a}{1}{a}\n\\entry{b}{2}{b}", "a", "1", "\\entry{a}{1}{a}"},
      {"\\entry{a\nb}{1}", "a", "", "\\entry{a"},
      // Missing and unbalanced groups.
      {"\\entry{a}", "a", "", "\\entry{a}"},
      {"\\entry", "", "", "\\entry"},
      {"\\entry{a{b}{3}", "a{b}{3}", "", "\\entry{a{b}{3}"},
      {"\\entry{a}}{4}", "a", "4", "\\entry{a}}{4}"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.key, field(0, c.line)) << c.line;
    EXPECT_EQ(c.page, field(1, c.line)) << c.line;
    EXPECT_EQ(c.whole, field(2, c.line)) << c.line;
  }
}

TEST(SortKey, FindsGroupsInOneScan) {
  Keys keys;
  const char *line = "\\entry{a{x}}{1}{}\n{not this line}";
  const char *text[4];
  int32_t len[4];
  find_groups(line, 4, text, len);
  EXPECT_EQ("a{x}", std::string(text[0], len[0]));
  EXPECT_EQ("1", std::string(text[1], len[1]));
  ASSERT_NE(nullptr, text[2]);
  EXPECT_EQ(0, len[2]);
  EXPECT_EQ(nullptr, text[3]);

  // An unbalanced group ends the groups there, also at a newline.
  find_groups("\\entry{a{b}{c}", 2, text, len);
  EXPECT_EQ("a{b}{c}", std::string(text[0], len[0]));
  EXPECT_EQ(nullptr, text[1]);
  find_groups("\\entry{a\n{b}", 2, text, len);
  EXPECT_EQ("a", std::string(text[0], len[0]));
  EXPECT_EQ(nullptr, text[1]);
}

TEST(SortKey, FindsTheFirstNumber) {
  struct Case {
    const char *text;
    int32_t length;
    const char *digits;
  } cases[] = {
      {"12--14", 6, "12"}, {"iv", 2, ""},
      {"007", 3, "7"},     {"000", 3, ""},
      {"x5y", 3, "5"},     {"", 0, ""},  // the digits may run past the length
      {"12", 1, "12"},     {"a5", 1, ""},
      {"p. 3", 4, "3"},    {"123456789012345678901234567890", 30, "123456789012345678901234567890"},
  };
  for (const Case &c : cases) {
    key_number v = find_value(c.text, c.length);
    EXPECT_EQ(c.digits, std::string(v.digits, v.len)) << c.text;
  }
}

// Lines with the given sort key and page, the primary text as the key.
std::string entry(const std::string &key, const std::string &page) {
  return "\\entry{" + key + "}{" + page + "}{" + key + "}";
}

TEST(SortKey, CollationOrder) {
  Keys keys;
  struct Case {
    std::string a, b;
    int want;  // sign of compare_full(a, b)
  } cases[] = {
      // Other bytes before digits before letters.
      {entry("_foo", "1"), entry("1foo", "1"), -1},
      {entry("1foo", "1"), entry("foo", "1"), -1},
      {entry("~", "1"), entry("0", "1"), -1},
      {entry("\xc3\xa9t\xc3\xa9", "1"), entry("0", "1"), -1},
      {entry("\x7f", "1"), entry("\xc3\xa9", "1"), -1},
      // Case is ignored first, then lower case comes first.
      {entry("a", "3"), entry("b", "1"), -1},
      {entry("b", "1"), entry("B", "2"), -1},
      {entry("B", "1"), entry("c", "1"), -1},
      {entry("apple", "9"), entry("Apple", "1"), -1},
      {entry("Ab", "1"), entry("aC", "1"), -1},
      {entry("ab", "1"), entry("aB", "1"), -1},
      {entry("a", "1"), entry("ab", "1"), -1},
      {entry("", "1"), entry("!", "1"), -1},
      // Keys that share their first eight bytes.
      {entry("abcdefghij", "1"), entry("abcdefghik", "1"), -1},
      {entry("abcdefgh", "1"), entry("abcdefghi", "1"), -1},
      {entry("abcdefghiJ", "1"), entry("abcdefghij", "1"), 1},
      // A braced group in the key sorts by its brace, before any letter.
      {entry("{a}b", "1"), entry("a", "1"), -1},
      // Pages by number, of any length.
      {entry("x", "9"), entry("x", "10"), -1},
      {entry("x", "12--14"), entry("x", "13"), -1},
      {entry("x", "99999999999999999999"), entry("x", "9999999999"), 1},
      {entry("x", "18446744073709551617"), entry("x", "18446744073709551616"), 1},
      {entry("x", "18446744073709551616"), entry("x", "5"), 1},
      {entry("x", "100000000000000000000"), entry("x", "7766279631452241920"), 1},
      {entry("x", "1234567890123456789012"), entry("x", "1234567890123456789013"), -1},
      {entry("x", "999999999999999999"), entry("x", "1000000000000000000"), -1},
      // Equal numbers: the whole line decides, in the same text order.
      {entry("x", "iv"), entry("x", "v"), -1},
      {entry("x", "007"), entry("x", "7"), -1},
      {"\\entry{x}{1}{x}{b}", "\\entry{x}{1}{x}{a}", 1},
      {entry("x", "1"), entry("x", "1"), 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    int forward = compare_full(c.a.c_str(), c.b.c_str());
    EXPECT_EQ(c.want, sign(forward));
    EXPECT_EQ(-c.want, sign(compare_full(c.b.c_str(), c.a.c_str())));
    PREPARED_LINE pa, pb;
    prepare_line(&pa, c.a.c_str());
    prepare_line(&pb, c.b.c_str());
    EXPECT_EQ(forward, compare_prepared(pa, pb));
    EXPECT_EQ(compare_full(c.b.c_str(), c.a.c_str()), compare_prepared(pb, pa));
  }
}

TEST(SortKey, DuplicatesAreDecidedByTheFirstTwoKeys) {
  Keys keys;
  // Pages 'iv' and 'v' both have the number 0.
  EXPECT_EQ(0, compare_general(entry("x", "iv").c_str(), entry("x", "v").c_str(), 2));
  EXPECT_EQ(0, compare_general(entry("x", "7").c_str(), "\\entry{x}{07}{y}", 2));
  EXPECT_NE(0, compare_general(entry("x", "1").c_str(), entry("X", "1").c_str(), 2));
  located_keys a, b;
  locate_keys("\\entry{x}{7}{a}", 2, &a);
  locate_keys("\\entry{x}{007}{b}", 2, &b);
  EXPECT_EQ(0, compare_located(a, b, 2));
  locate_keys("\\entry{x}{8}{a}", 2, &b);
  EXPECT_GT(0, compare_located(a, b, 2));
}

// The order written out independently: per key, the order values as a
// sequence (a shorter one first), then the bytes in reverse; then the page
// as a number; then the whole line like the first key.
struct Reference {
  std::vector<int> order(const std::string &s) {
    std::vector<int> v;
    for (unsigned char c : s) {
      int o = c;
      if (c >= '0' && c <= '9') o += 512;
      if (c >= 'a' && c <= 'z') o += 512;
      if (c >= 'A' && c <= 'Z') o = c - 'A' + 'a' + 512;
      v.push_back(o);
    }
    return v;
  }
  std::vector<int> reversed_bytes(const std::string &s) {
    std::vector<int> v;
    for (unsigned char c : s)
      v.push_back(-c);
    return v;
  }
  std::pair<size_t, std::string> number(const std::string &s) {
    size_t i = s.find_first_of("0123456789");
    if (i == std::string::npos) return {0, ""};
    size_t j = s.find_first_not_of("0123456789", i);
    std::string d = s.substr(i, j == std::string::npos ? j : j - i);
    d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
    return {d.size(), d};
  }
  auto key(const std::string &line) {
    std::string k = field(0, line), p = field(1, line), w = field(2, line);
    return std::make_tuple(order(k), reversed_bytes(k), number(p), order(w), reversed_bytes(w));
  }
};

TEST(SortKey, PreparedAndFullSortsAgreeWithTheReference) {
  Keys keys;
  std::mt19937 rnd(7);
  const std::vector<std::string> pieces = {"a",        "A",        "b",        "B",   "z",
                                           "_",        "1",        "9",        "-",   " ",
                                           "abcdefgh", "ABCDEFGH", "\xc3\xa9", "{x}", "~"};
  auto pick = [&](int n) {
    std::string s;
    for (int i = std::uniform_int_distribution<>(0, n)(rnd); i > 0; i--)
      s += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rnd)];
    return s;
  };
  std::vector<std::string> text;
  for (int i = 0; i < 3000; i++) {
    std::string page = std::to_string(std::uniform_int_distribution<>(0, 30)(rnd));
    if (i % 17 == 0) page = "1" + std::string(25, '0') + page;
    if (i % 23 == 0) page = "xv";
    std::string key = pick(4);
    text.push_back("\\entry{" + key + "}{" + page + "}{" + pick(2) + "}");
  }
  std::vector<char *> prepared, full;
  for (std::string &s : text)
    prepared.push_back(s.data());
  full = prepared;
  ASSERT_TRUE(sort_lines_prepared(prepared.data(), prepared.size()));
  sort_lines_full(full.data(), full.size());

  Reference ref;
  for (size_t i = 0; i < text.size(); i++) {
    ASSERT_STREQ(full[i], prepared[i]) << i;
    if (i > 0) {
      ASSERT_FALSE(ref.key(prepared[i]) < ref.key(prepared[i - 1])) << prepared[i];
    }
  }
}

}  // namespace
