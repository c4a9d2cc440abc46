#include "layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "parse.h"

namespace {

std::string blanks(size_t n) {
  return std::string(n, ' ');
}

// Lays out one entry, as reformat_new_entries does for a list of one.
std::string layout(const std::string &text, long c1 = -1, long c2 = -1, long w = -1,
                   const char *section = nullptr) {
  INPUT_ENTRY *e = new_input_entry();
  set_entry_text(e, text.data(), static_cast<int64_t>(text.size()));
  INPUT_SECTION *sec = nullptr;
  if (section) {
    sec = new_input_section(const_cast<char *>(section), 0);
    e->entry_sections = sec;
  }
  reformat_new_entries(e, c1, c2, w);
  std::string out(e->text, static_cast<size_t>(e->text_len));
  free(e->text);
  free(e);
  free(sec);
  return out;
}

TEST(Layout, Columns) {
  struct Case {
    std::string in;
    long c1, c2, w;
    const char *section;
    std::string want;
  } cases[] = {
      // The description starts at column 33 after a 13-byte name.
      {"* Foo: (foo).  Does things.\n", -1, -1, -1, nullptr,
       "* Foo: (foo)." + blanks(19) + "Does things.\n"},
      // A name that leaves no room goes on a line of its own.
      {"* Averyveryverylongname: (averylong).  Does.\n", -1, -1, -1, nullptr,
       "* Averyveryverylongname: (averylong).\n" + blanks(32) + "Does.\n"},
      // Empty and one-character descriptions are dropped.
      {"* Foo: (foo).\n", -1, -1, -1, nullptr, "* Foo: (foo).\n"},
      {"* Foo: (foo).  x\n", -1, -1, -1, nullptr, "* Foo: (foo).\n"},
      {"* Averyveryverylongname: (averylong).  x\n", -1, -1, -1, nullptr,
       "* Averyveryverylongname: (averylong).\n" + blanks(32) + "\n"},
      // Without a period followed by white space the entry stays as it came.
      {"* Foo: (foo)\n", -1, -1, -1, nullptr, "* Foo: (foo)\n"},
      // Continuation lines are joined; a sentence end gets two blanks.
      {"* Foo: (foo).  First line.\n   second\n   third.\n", -1, -1, -1, nullptr,
       "* Foo: (foo)." + blanks(19) + "First line.  second third.\n"},
      // Wrapping at the default width: the broken line keeps its blank.
      {"* Foo: (foo).  aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk\n", -1, -1, -1,
       nullptr,
       "* Foo: (foo)." + blanks(19) + "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii \n" +
           blanks(34) + "jjjj kkkk\n"},
      // A narrower width, and a continuation column of its own.
      {"* Foo: (foo).  aaaa bbbb cccc dddd eeee ffff\n", -1, 5, 60, nullptr,
       "* Foo: (foo)." + blanks(19) + "aaaa bbbb cccc dddd eeee \n" + blanks(4) + "ffff\n"},
      // A word longer than the room left is broken where it stands.
      {"* Foo: (foo).  " + std::string(50, 'w') + "\n", -1, -1, -1, nullptr,
       "* Foo: (foo)." + blanks(19) + std::string(47, 'w') + "\n" + std::string(3, 'w') + "\n"},
      // A tab advances to the next multiple of 8.
      {"* Foo: (foo).  a\tb\n", -1, -1, 41, nullptr, "* Foo: (foo)." + blanks(19) + "a\tb\n"},
      {"* Foo: (foo).  a\tb\n", -1, -1, 40, nullptr,
       "* Foo: (foo)." + blanks(19) + "a\t\n" + blanks(34) + "b\n"},
      {"* Foo: (foo).  a\tbcdefgh\n", -1, -1, 44, nullptr,
       "* Foo: (foo)." + blanks(19) + "a\t\n" + blanks(34) + "bcdefgh\n"},
      // Individual utilities use columns 49 and 51; a given first column wins.
      {"* Foo: (foo).  Does things.\n", -1, -1, -1, "Individual utilities",
       "* Foo: (foo)." + blanks(35) + "Does things.\n"},
      {"* Foo: (foo).  aaaa bbbb cccc dddd eeee\n", 20, -1, 40, "Individual utilities",
       "* Foo: (foo)." + blanks(6) + "aaaa bbbb cccc dddd \n" + blanks(50) + "eeee\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.want, layout(c.in, c.c1, c.c2, c.w, c.section)) << c.in;
}

TEST(Layout, SplitEntry) {
  std::string_view name;
  std::string desc;
  EXPECT_TRUE(split_entry("* a: (b). x y.\n\tz\n", &name, &desc));
  EXPECT_EQ("* a: (b).", name);
  EXPECT_EQ("x y.  z\n", desc);
  // A one-byte line is joined without a separator; "(a.b)" is no period end.
  EXPECT_TRUE(split_entry("* a: (a.b).\tp\nq\n", &name, &desc));
  EXPECT_EQ("* a: (a.b).", name);
  EXPECT_EQ("pq\n", desc);
  EXPECT_FALSE(split_entry("* a: (b).", &name, &desc));
  EXPECT_EQ("* a: (b).", name);
  EXPECT_FALSE(split_entry("", &name, &desc));
  EXPECT_TRUE(name.empty());
}

TEST(Layout, AdjustColumn) {
  EXPECT_EQ(8, adjust_column(0, '\t'));
  EXPECT_EQ(16, adjust_column(9, '\t'));
  EXPECT_EQ(0, adjust_column(0, '\b'));
  EXPECT_EQ(4, adjust_column(5, '\b'));
  EXPECT_EQ(0, adjust_column(30, '\r'));
  EXPECT_EQ(31, adjust_column(30, 'x'));
}

// Entries given in parts on the command line, completed from the document.
TEST(Layout, Completion) {
  INPUT_ENTRY *named = new_input_entry();
  set_entry_text(named, "* Foo: (). ", 11);
  named->missing_basename = 1;
  named->missing_description = 1;
  INPUT_ENTRY *bare = new_input_entry();  // a description came first
  set_entry_text(bare, " Helps.\n", 8);
  bare->missing_name = 1;
  bare->missing_basename = 1;
  named->next = bare;

  add_missing_names(named, "doc");
  add_missing_descriptions(named, "Does.\n");
  add_missing_basenames(named, "doc");
  EXPECT_EQ("* Foo: (doc). Does.\n", std::string(named->text));
  EXPECT_EQ("* doc: (doc). Helps.\n", std::string(bare->text));
  EXPECT_EQ(static_cast<int64_t>(strlen(bare->text)), bare->text_len);

  INPUT_ENTRY *star = new_input_entry();
  star->missing_name = 1;
  add_missing_names(star, "* Doc: (doc).");
  EXPECT_EQ("* Doc: (doc).\n", std::string(star->text));
  // A description of one byte gets a newline of its own.
  INPUT_ENTRY *d = new_input_entry();
  set_entry_text(d, "* X: (x). ", 10);
  d->missing_description = 1;
  add_missing_descriptions(d, "\n");
  EXPECT_EQ("* X: (x). \n\n", std::string(d->text));
}

}  // namespace
