/*
 * Checks how node text becomes screen rows, from the bytes of one character up to generated texts
 * drawn on a recording terminal. The first tests take printed forms, widths, colour sequences and
 * tags one at a time. The next ones lay out small texts through a helper that runs the node-text
 * walk on a hand-built window, and compare each row's text, width, start offset and logical
 * number. The last test gives up exact answers for properties that must hold at several widths.
 * Settings such as raw_escapes_p are globals changed between calls, so the order of statements
 * within a test matters.
 */
#include "screen/render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/escape.h"
#include "testing/fake-terminal.h"
#include "testing/layout-lines.h"

namespace {

// Lays text out in a window of the width (on row first_row of a 24-row screen).
std::vector<Line> layout(std::string text, uint64_t width, bool truncated = false,
                         uint64_t first_row = 0) {
  NODE node = make_node(text);
  WINDOW win{};
  win.width = width;
  win.height = 22;
  win.first_row = first_row;
  win.node = &node;
  win.flags = truncated ? WINDOW_TRUNCATED : 0u;
  // The collector gets the same pointer that the walk starts from, so a row's start can be given
  // as a byte offset: after 79 plain characters the next row starts at 79.
  Collected c{text.data(), {}};
  size_t n = process_node_text(&win, text.data(), 0, collect, &c);
  EXPECT_EQ(n, c.lines.size());
  return c.lines;
}

class Rendering : public ::testing::Test {
 protected:
  void SetUp() override { setup_screen(80, 24); }
};

TEST_F(Rendering, PrintedForms) {
  struct Case {
    std::string bytes;
    // Only the tab cases depend on it: a tab at column 75 of the 80-column screen gives 80 - 75 =
    // 5 blanks, and one at column 79 gives a single blank.
    size_t column;
    int iso_latin, raw;
    std::string want;
  } cases[] = {
      {"\x01", 0, 1, 1, "^A"},
      {std::string(1, '\0'), 0, 1, 1, "^@"},
      {"\x7f", 0, 1, 1, "^?"},
      {"\t", 0, 1, 1, std::string(8, ' ')},
      {"\t", 75, 1, 1, std::string(5, ' ')},
      {"\t", 79, 1, 1, " "},
      {"\n", 4, 1, 1, "\n"},
      {"\xe9", 0, 0, 1, "\\351"},
      {"\xe9", 0, 1, 1, "\xe9"},
      // A lone escape never goes out raw, whatever the raw-escapes setting.
      {"\x1b", 0, 1, 1, "^["},
      {"\x1b", 0, 1, 0, "^["},
      // Nor does a byte of the C1 control range (0x9b starts a control
      // sequence on terminals that read 8-bit controls); 0xa0 on is text.
      {"\x9b", 0, 1, 1, "\\233"},
      {"\x80", 0, 1, 1, "\\200"},
      {"\x9f", 0, 1, 0, "\\237"},
      {"\x9b", 0, 0, 1, "\\233"},
      {"\xa0", 0, 1, 1, "\xa0"},
      {"a", 0, 1, 1, "a"},
  };
  for (const Case &c : cases) {
    ISO_Latin_p = c.iso_latin;
    raw_escapes_p = c.raw;
    size_t len = 0;
    const char *form = printed_representation(c.bytes.data(), c.bytes.size(), c.column, &len);
    // The string is built from the returned length, so a wrong length fails here even when the
    // bytes before it are right.
    EXPECT_EQ(c.want, std::string(form, len)) << c.bytes << " at " << c.column;
    EXPECT_EQ('\0', form[len]);
  }
}

TEST_F(Rendering, CharacterAndStringWidths) {
  EXPECT_EQ(1, character_width('a', 0));
  EXPECT_EQ(2, character_width(1, 0));
  EXPECT_EQ(2, character_width(127, 0));
  // The next tab stop after column 3 is 8, hence 8 - 3 = 5 columns.
  EXPECT_EQ(5, character_width('\t', 3));
  // A newline counts as the rest of the 80-column screen: 80 - 10 = 70.
  EXPECT_EQ(70, character_width('\n', 10));
  ISO_Latin_p = 0;
  EXPECT_EQ(3, character_width(233, 0));
  ISO_Latin_p = 1;
  EXPECT_EQ(1, character_width(233, 0));
  EXPECT_EQ(4, character_width(0x9b, 0));  // shown in octal

  // The tab case runs to column 8 and the c makes 9. With raw escapes off the same coloured text
  // costs 13: the escapes show as ^[ (2 columns each), their remaining bytes [31m and [0m take 4
  // and 3, and ab takes 2.
  struct Case {
    const char *s;
    int raw, want;
  } cases[] = {
      {"ab\tc", 1, 9},
      {"\x1b[31mab\x1b[0m", 1, 2},
      {"\x1b[31mab\x1b[0m", 0, 13},
      {"\xe6\x97\xa5\xe6\x9c\xac", 1, 4},  // two CJK characters, two columns each
      {"e\xcc\x81", 1, 1},                 // e and a combining acute accent
      {"", 1, 0},
  };
  for (const Case &c : cases) {
    raw_escapes_p = c.raw;
    EXPECT_EQ(c.want, string_width(c.s, 0)) << c.s;
  }
}

TEST_F(Rendering, ColourSequencesAndTags) {
  std::string text = "\x1b[31mX";
  mbi_iterator it;
  mbi_init(it, text.data(), text.size());
  size_t len = 0;
  EXPECT_TRUE(ansi_escape(it, &len));
  // The length covers the escape through its final m and leaves out the X.
  EXPECT_EQ(5u, len);
  raw_escapes_p = 0;
  EXPECT_FALSE(ansi_escape(it, &len));

  // The strings hold NUL bytes, so each is built with an explicit length; it must be changed along
  // with the text. In the first case the tag is 3 bytes of opener, 11 of text and 3 of closer, 17
  // in all, and the 4 bytes of "rest" stay outside.
  struct Case {
    std::string text;
    size_t want;  // 0: not a tag
  } cases[] = {
      {std::string("\0\b[image src=x\0\b]rest", 21), 17},
      {std::string("\0\b[x", 4), 0},
      // The first NUL after the opener must begin the closing marker.
      {std::string("\0\b[img\0zz\0\b]q", 13), 0},
      {std::string("\0\b[\0\b]", 6), 6},
  };
  for (const Case &c : cases) {
    mbi_init(it, c.text.data(), c.text.size());
    // Cleared for each case because a text that is no tag must also leave a length of 0.
    len = 0;
    EXPECT_EQ(c.want != 0, info_tag(it, false, &len));
    EXPECT_EQ(c.want, len);
  }
}

TEST_F(Rendering, WrappingAndTruncation) {
  // An 80-column window gives text 79 columns and keeps the last for the wrap or truncation mark,
  // so these two lengths lie on either side of the limit.
  const std::string a79(79, 'a'), a80(80, 'a');
  struct Case {
    const char *what;
    std::string text;
    uint64_t width;
    bool truncated;
    uint64_t first_row;
    // Each expected row lists printed text, width with any mark included, start offset and logical
    // line number. For the split caret form, 78 letters and ^ fill 79 columns, the mark takes the
    // last, and A opens the next row, whose start is still 78, the control byte itself.
    std::vector<Line> want;
  } cases[] = {
      {"79 columns fit", a79 + "\n", 80, false, 0, {{a79, 79, 0, 0}}},
      {"80 columns wrap", a80, 80, false, 0, {{a79 + "\\", 80, 0, 0}, {"a", 1, 79, 0}}},
      {"tab that does not fit vanishes",
       std::string(75, 'a') + "\tb\n",
       80,
       false,
       0,
       {{std::string(75, 'a'), 75, 0, 0}, {"b", 1, 76, 0}}},
      {"tab that fits", "ab\tc\n", 80, false, 0, {{"ab      c", 9, 0, 0}}},
      {"caret form split at the margin",
       std::string(78, 'a') + "\x01z",
       80,
       false,
       0,
       {{std::string(78, 'a') + "^\\", 80, 0, 0}, {"Az", 2, 78, 0}}},
      {"truncated line",
       std::string(100, 'a') + "\nnext\n",
       80,
       true,
       0,
       {{a79 + "$", 80, 0, 0}, {"next", 4, 101, 1}}},
      {"no mark on the last screen row",
       std::string(85, 'a'),
       80,
       false,
       23,
       {{a79, 79, 0, 0}, {"aaaaaa", 6, 79, 0}}},
      {"logical lines and a last line without newline",
       "x\r\ny\nz",
       80,
       false,
       0,
       {{"x", 1, 0, 0}, {"", 0, 2, 1}, {"y", 1, 3, 2}, {"z", 1, 5, 3}}},
      {"embedded tag takes no room",
       std::string("ab\0\b[image src=x\0\b]cd\n", 22),
       80,
       false,
       0,
       {{"abcd", 4, 0, 0}}},
      {"unclosed tag in caret form",
       std::string("a\0\b[x", 5),
       80,
       false,
       0,
       {{"a^@^H[x", 7, 0, 0}}},
      {"colour sequences pass with no width",
       "\x1b[1mX\x1b[31mY\n",
       80,
       false,
       0,
       {{"\x1b[1mX\x1b[31mY", 2, 0, 0}}},
      {"other escape sequences in caret form",
       "\x1b[1;31mZ\n",
       80,
       false,
       0,
       {{"^[[1;31mZ", 9, 0, 0}}},
      {"wide characters move to the next line whole",
       "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c\xac",
       10,
       false,
       0,
       {{"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\\", 9, 0, 0},
        {"\xe6\x9c\xac", 2, 12, 0}}},
      {"combining characters add no column",
       "e\xcc\x81x\n",
       80,
       false,
       0,
       {{"e\xcc\x81x", 2, 0, 0}}},
      {"C1 control in octal",
       "\xc2\x9b"
       "1m\n",
       80,
       false,
       0,
       {{"\\302\\2331m", 10, 0, 0}}},
      {"lone C1 byte in octal",
       "\x9b"
       "2J\n",
       80,
       false,
       0,
       {{"\\2332J", 6, 0, 0}}},
      {"incomplete character at the end is hidden",
       "a\xe6\x97",
       80,
       false,
       0,
       {{"a\xe6\x97", 1, 0, 0}}},
      {"one column: one character per row",
       "abc",
       1,
       false,
       0,
       {{"a", 1, 0, 0}, {"b", 1, 1, 0}, {"c", 1, 2, 0}}},
      {"no columns still ends", "ab\n", 0, false, 0, {{"a", 1, 0, 0}, {"b", 1, 1, 0}}},
      {"two columns and a wide character",
       "\xe6\x97\xa5\xe6\x9c\xac\n",
       2,
       false,
       0,
       {{"\xe6\x97\xa5", 2, 0, 0}, {"\xe6\x9c\xac", 2, 3, 0}}},
      {"two columns: one character and the mark per row",
       "abc",
       2,
       false,
       0,
       {{"a\\", 2, 0, 0}, {"b\\", 2, 1, 0}, {"c", 1, 2, 0}}},
      {"plain text around a character that is not ASCII",
       "ab\xc3\xa9"
       "cd\nef",
       4,
       false,
       0,
       {{"ab\xc3\xa9\\", 4, 0, 0}, {"cd", 2, 4, 0}, {"ef", 2, 7, 1}}},
      {"empty node", "", 80, false, 0, {}},
  };
  for (const Case &c : cases) {
    std::vector<Line> got = layout(c.text, c.width, c.truncated, c.first_row);
    // Stops here on a different row count, since the loop below indexes the expected rows by the
    // rows obtained.
    ASSERT_EQ(c.want.size(), got.size()) << c.what;
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(c.want[i].text, got[i].text) << c.what << ", line " << i;
      EXPECT_EQ(c.want[i].width, got[i].width) << c.what << ", line " << i;
      EXPECT_EQ(c.want[i].start, got[i].start) << c.what << ", line " << i;
      EXPECT_EQ(c.want[i].logical, got[i].logical) << c.what << ", line " << i;
    }
  }
}

TEST_F(Rendering, MalformedAndLatinSettings) {
  show_malformed_multibyte_p = 1;
  std::vector<Line> got = layout("a\xe6\xa0", 80);
  ASSERT_EQ(1u, got.size());
  // The letter and the two stray bytes take one column each; with the setting off, an incomplete
  // character takes none.
  EXPECT_EQ(3u, got[0].width);
  // A byte of the C1 control range in it is shown in octal too.
  got = layout("a\xe6\x97", 80);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ("a\xe6\\227", got[0].text);
  // One column for the letter, one for the first stray byte and four for the octal form of the
  // second.
  EXPECT_EQ(6u, got[0].width);
  show_malformed_multibyte_p = 0;

  // An octal form split at the margin continues on the next row.
  setlocale(LC_ALL, "C");
  ISO_Latin_p = 0;
  // Nine columns are free for text: seven letters and the first two bytes of \351 fill them, the
  // mark takes the tenth, and 51 goes to the next row. Both rows of the split form belong to
  // offset 7.
  got = layout(std::string(7, 'a') + "\xe9", 10);
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ("aaaaaaa\\3\\", got[0].text);
  EXPECT_EQ("51", got[1].text);
  EXPECT_EQ(7u, got[1].start);
}

// Builds repeatable text with its own generator, so a seed printed by a failing check brings back
// the same bytes. Neighbouring pieces may join into, or break up, escapes, tags and multibyte
// characters.
std::string random_text(unsigned seed, size_t pieces) {
  // These 22 pieces are picks 0 to 21; 22 to 25 are handled separately below. Adding a piece means
  // moving those four numbers and the modulus. A piece with a NUL cannot stand here, as it would
  // end at that byte.
  static const char *const alphabet[] = {"a",        "word ",    "\n",       "\t",
                                         "\r",       "\x1b[0m",  "\b",       "[",
                                         "]",        "\x1b",     "\x1b[31m", "\x1b[1;2m",
                                         "\x7f",     "\x01",     "\xc3\xa9", "\xe6\x97\xa5",
                                         "\xcc\x81", "\xc2\x9b", "\xff",     "\xe6\x97",
                                         "9",        "m"};
  static const std::string tag_open("\0\b[", 3), tag_close("\0\b]", 3);
  std::string text;
  unsigned state = seed;
  for (size_t i = 0; i < pieces; i++) {
    state = state * 1103515245u + 12345u;
    // The high bits are used because the low bits of such a generator repeat quickly. Seed 1 gives
    // 16838 first, and 16838 % 26 is 16, so that text opens with a combining accent that has no
    // base character.
    unsigned pick = (state >> 16) % 26;
    if (pick == 22)
      text += tag_open;
    else if (pick == 23)
      text += tag_close;
    else if (pick == 24)
      text += std::string("\0", 1);
    else if (pick == 25)
      text += std::string(90, 'x');
    else
      text += alphabet[pick];
  }
  return text;
}

// Lays out 40 texts at six widths, wrapped and truncated, and checks the window's line starts, the
// walk, the line map and the drawn screen against one another.
TEST_F(Rendering, ArbitraryTextKeepsTheLayoutSound) {
  for (unsigned seed = 1; seed <= 40; seed++) {
    std::string text = random_text(seed, 400);
    NODE node = make_node(text);
    for (uint64_t width : {0u, 1u, 2u, 3u, 7u, 80u}) {
      for (bool truncated : {false, true}) {
        setup_screen(static_cast<int>(width), 24);
        if (truncated) windows->flags |= WINDOW_TRUNCATED;
        window_set_node_of_window(windows, &node);
        // Line starts rise through the text; rows fit the window.
        for (uint64_t i = 0; i < windows->line_count; i++) {
          ASSERT_GE(windows->line_starts[i], text.data());
          ASSERT_LT(windows->line_starts[i], text.data() + text.size());
          // Non-decreasing: the rows of a form split in a very narrow window
          // all start at its character.
          if (i) {
            ASSERT_LE(windows->line_starts[i - 1], windows->line_starts[i]) << seed << " " << width;
          }
        }
        // A null pointer follows the last line start, so the array has one entry more than
        // line_count.
        ASSERT_EQ(nullptr, windows->line_starts[windows->line_count]);
        Collected c{text.data(), {}};
        process_node_text(windows, text.data(), 0, collect, &c);
        for (const Line &l : c.lines) {
          // A row always takes at least one character, so below two columns it may be wider than
          // its window.
          if (width < 2) break;
          EXPECT_LE(l.width, width) << "seed " << seed << " width " << width;
        }
        // Every offset of a line maps to a column of that line's map.
        for (int64_t off = 0; off < static_cast<int64_t>(text.size()); off += 7) {
          windows->point = off;
          int64_t np = -1;
          int64_t col = window_point_to_column(windows, off, &np);
          if (windows->line_map.used == 0) continue;
          // The cast turns a negative column into a huge number, so this one check covers both
          // ends of the range.
          EXPECT_LT(static_cast<size_t>(col), windows->line_map.used);
          EXPECT_LE(np, off);
          EXPECT_LE(window_end_of_line(windows), static_cast<int64_t>(text.size()) - 1);
        }
        // Drawn from any line, the screen is what the image says.
        if (width >= 2 && windows->line_count) {
          // Starting from the middle line makes the drawing begin at a stored line start inside
          // the text, not at its first byte.
          windows->pagetop = static_cast<int32_t>(windows->line_count / 2);
          display_update_display(windows);
          // Bytes, not cells: how a terminal shows invalid bytes is its own affair.
          for (int r = 0; r < 24; r++) {
            EXPECT_EQ(the_display[r]->text, fake.raw[r]) << "seed " << seed << " row " << r;
          }
        }
      }
    }
  }
}

// Redisplay through the recording terminal.

}  // namespace
