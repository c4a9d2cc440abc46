/*
 * Checks three layers in turn: the printed form and width of single characters, the breaking of
 * text into rows by process_node_text, and the drawing of those rows by display_update_display.
 * The layout tests gather rows through a callback and compare them with hand-counted ones. The
 * redisplay tests change a window, redraw it, and then compare the screen image in the_display
 * with what the recording terminal, fake, was sent. Settings, windows and terminal are globals, so
 * each fixture sets the screen up before its test, and the counters of fake are reset just before
 * the step being measured.
 */
#include "display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "escape.h"
#include "fake-terminal.h"
#include "info.h"
#include "mbiter.h"
#include "nodes.h"
#include "render.h"
#include "settings.h"
#include "terminal.h"
#include "window.h"

namespace {

// One row as the layout hands it out, including a wrap or truncation mark but not the newline that
// ended it.
struct Line {
  std::string text;
  // Counted in screen columns, not bytes: two CJK characters are 6 bytes and 4 columns, a colour
  // sequence adds nothing, and a mark at the margin adds one.
  size_t width;
  size_t start;    // offset of the line's first byte
  size_t logical;  // logical line number
};

// What collect works on. The base must be the first byte of the same text that is being laid out,
// because row starts are stored as their distance from it.
struct Collected {
  const char *base;
  std::vector<Line> lines;
};

// The callback for process_node_text. It copies the row by its byte count, so the row outlives the
// layout's buffer, and turns the start pointer into an offset while the text still exists.
// Returning 0 lets the layout go on to the next row.
int collect(void *closure, size_t, size_t ll, const char *start, char *printed, size_t bytes,
            size_t width) {
  Collected *c = static_cast<Collected *>(closure);
  c->lines.push_back(
      {std::string(printed, bytes), width, static_cast<size_t>(start - c->base), ll});
  return 0;
}

// Lays text out in a window of the width (on row first_row of a 24-row screen).
std::vector<Line> layout(std::string text, uint64_t width, bool truncated = false,
                         uint64_t first_row = 0) {
  // The node points into text rather than holding a copy, so text has to live as long as node and
  // win are in use. The rows returned hold copies and offsets, and nothing in them refers to these
  // locals.
  NODE node = make_node(text);
  WINDOW win{};
  win.width = width;
  win.height = 22;
  win.first_row = first_row;
  win.node = &node;
  win.flags = truncated ? WINDOW_TRUNCATED : 0u;
  Collected c{text.data(), {}};
  // The return value is the number of rows produced, which has to equal the number of callback
  // calls.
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
    // Matters for a tab, whose form runs to the next multiple of 8: from column 75 it is 80 - 75 =
    // 5 spaces, from column 79 just one.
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
    // Both settings are globals read while the form is made, so each case sets the two of them
    // before the call.
    ISO_Latin_p = c.iso_latin;
    raw_escapes_p = c.raw;
    size_t len = 0;
    const char *form = printed_representation(c.bytes.data(), c.bytes.size(), c.column, &len);
    EXPECT_EQ(c.want, std::string(form, len)) << c.bytes << " at " << c.column;
    // The form is also terminated right after its counted length, so it can be used as a C string.
    EXPECT_EQ('\0', form[len]);
  }
}

TEST_F(Rendering, CharacterAndStringWidths) {
  EXPECT_EQ(1, character_width('a', 0));
  EXPECT_EQ(2, character_width(1, 0));
  EXPECT_EQ(2, character_width(127, 0));
  // From column 3 the next tab stop is 8, hence 5 columns.
  EXPECT_EQ(5, character_width('\t', 3));
  // A newline counts as the rest of the 80-column row: 80 - 10 = 70.
  EXPECT_EQ(70, character_width('\n', 10));
  ISO_Latin_p = 0;
  EXPECT_EQ(3, character_width(233, 0));
  ISO_Latin_p = 1;
  EXPECT_EQ(1, character_width(233, 0));
  EXPECT_EQ(4, character_width(0x9b, 0));  // shown in octal

  // The same coloured text is measured under both settings. Raw, the sequences take no room and
  // "ab" is 2 columns. Otherwise each escape shows as "^[", which gives 2 + 4 for the first
  // sequence, 2 for "ab" and 2 + 3 for the last: 13.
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
  // The length covers the whole sequence from the escape byte to the final "m", 5 bytes here. With
  // raw_escapes_p at 0 the same bytes are not taken as a colour sequence.
  EXPECT_TRUE(ansi_escape(it, &len));
  EXPECT_EQ(5u, len);
  raw_escapes_p = 0;
  EXPECT_FALSE(ansi_escape(it, &len));

  struct Case {
    std::string text;
    // The length includes both markers: 3 bytes of opener, 11 of "image src=x" and 3 of closer
    // make 17, and "rest" is not counted. The empty tag is 3 + 3 = 6.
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
    // Reset so that a length left by the case before cannot pass for this one's; a text that is no
    // tag must end with 0.
    len = 0;
    EXPECT_EQ(c.want != 0, info_tag(it, false, &len));
    EXPECT_EQ(c.want, len);
  }
}

// Each case gives the exact rows for one text. The last column is kept for the mark, so 79
// characters fill a row of an 80-column window and an 80th goes to the next row, whose start is
// then 79 while its logical number stays 0.
TEST_F(Rendering, WrappingAndTruncation) {
  const std::string a79(79, 'a'), a80(80, 'a');
  struct Case {
    const char *what;
    std::string text;
    uint64_t width;
    bool truncated;
    // Row 23 is the bottom row of the 24-row screen, where a row that wraps gets no mark: 85
    // letters give 79 columns and then 6, instead of 80 with the mark.
    uint64_t first_row;
    // Starts count every byte of the text, shown or not. After 100 letters and a newline the next
    // line starts at 101, although the truncated row shows just 79 of the letters.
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
    // Stops the test on a different row count, since the loop below indexes both vectors with the
    // same i.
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
  // With malformed bytes shown, 0xe6 and 0xa0 take one column each after the "a", which makes 3.
  std::vector<Line> got = layout("a\xe6\xa0", 80);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(3u, got[0].width);
  // A byte of the C1 control range in it is shown in octal too.
  got = layout("a\xe6\x97", 80);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ("a\xe6\\227", got[0].text);
  // One column for "a", one for 0xe6 and four for the octal form of 0x97.
  EXPECT_EQ(6u, got[0].width);
  show_malformed_multibyte_p = 0;

  // An octal form split at the margin continues on the next row.
  setlocale(LC_ALL, "C");
  ISO_Latin_p = 0;
  // Seven letters and "\3" fill 9 columns and the mark takes the tenth. The remaining "51" starts
  // the next row, whose start is still 7, the offset of the byte being shown, because the split
  // falls inside one character's form.
  got = layout(std::string(7, 'a') + "\xe9", 10);
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ("aaaaaaa\\3\\", got[0].text);
  EXPECT_EQ("51", got[1].text);
  EXPECT_EQ(7u, got[1].start);
}

TEST_F(Rendering, FindDiff) {
  struct Case {
    const char *a, *b;
    // The length of the common beginning, moved back to the start of a character. In the last case
    // the bytes first differ at 4, inside the second accented letter, so the answer is 3. Equal
    // strings give their full length.
    size_t want;
  } cases[] = {
      {"abc", "abc", 3},
      {"abc", "abd", 2},
      {"", "x", 0},
      {"ab", "abc", 2},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa8", 3},
  };
  for (const Case &c : cases) {
    // A value no case expects, so that the test notices if find_diff leaves the offset unset.
    size_t off = 99;
    EXPECT_EQ(0, find_diff(c.a, strlen(c.a), c.b, strlen(c.b), &off));
    EXPECT_EQ(c.want, off) << c.a << " / " << c.b;
  }
}

// Texts of the pieces that stress the layout: delimiters, tags, escapes,
// control bytes, invalid bytes, wide and combining characters.
std::string random_text(unsigned seed, size_t pieces) {
  // Holds 22 entries, picked by numbers 0 to 21; 22 to 25 are the special pieces below. A new
  // entry means changing the modulus and those four numbers as well.
  static const char *const alphabet[] = {"a",        "word ",    "\n",       "\t",
                                         "\r",       "\x1b[0m",  "\b",       "[",
                                         "]",        "\x1b",     "\x1b[31m", "\x1b[1;2m",
                                         "\x7f",     "\x01",     "\xc3\xa9", "\xe6\x97\xa5",
                                         "\xcc\x81", "\xc2\x9b", "\xff",     "\xe6\x97",
                                         "9",        "m"};
  // Built with explicit lengths because they begin with a NUL, which would end a plain C string at
  // once.
  static const std::string tag_open("\0\b[", 3), tag_close("\0\b]", 3);
  std::string text;
  unsigned state = seed;
  for (size_t i = 0; i < pieces; i++) {
    // The sequence depends on nothing but the seed, so the seed printed with a failure is enough
    // to get the same text back. The pick uses the upper bits because the low bits of such a
    // generator repeat after few steps.
    state = state * 1103515245u + 12345u;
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

TEST_F(Rendering, ArbitraryTextKeepsTheLayoutSound) {
  for (unsigned seed = 1; seed <= 40; seed++) {
    std::string text = random_text(seed, 400);
    NODE node = make_node(text);
    for (uint64_t width : {0u, 1u, 2u, 3u, 7u, 80u}) {
      for (bool truncated : {false, true}) {
        // The order matters: a new screen first, then the flag on its window, then the node, since
        // setting the node lays the text out with the width and flags in force at that moment.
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
        // The array of line starts has one entry more than line_count, and that last entry is
        // null.
        ASSERT_EQ(nullptr, windows->line_starts[windows->line_count]);
        Collected c{text.data(), {}};
        process_node_text(windows, text.data(), 0, collect, &c);
        for (const Line &l : c.lines) {
          // A window narrower than 2 columns still gets one character per row, and a wide one
          // takes 2 columns, so the limit cannot hold there.
          if (width < 2) break;
          EXPECT_LE(l.width, width) << "seed " << seed << " width " << width;
        }
        // Every offset of a line maps to a column of that line's map.
        for (int64_t off = 0; off < static_cast<int64_t>(text.size()); off += 7) {
          // Sets the line for window_end_of_line below, which is given no offset of its own.
          windows->point = off;
          int64_t np = -1;
          int64_t col = window_point_to_column(windows, off, &np);
          if (windows->line_map.used == 0) continue;
          // The cast also catches a negative column, which turns into a huge number and fails the
          // comparison.
          EXPECT_LT(static_cast<size_t>(col), windows->line_map.used);
          EXPECT_LE(np, off);
          EXPECT_LE(window_end_of_line(windows), static_cast<int64_t>(text.size()) - 1);
        }
        // Drawn from any line, the screen is what the image says.
        if (width >= 2 && windows->line_count) {
          // Half the count is below line_count whenever there are any lines, so the page starts at
          // an existing row in the middle of the text.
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
class Redisplay : public ::testing::Test {
 protected:
  // Must stay declared before node: members are initialised in this order, and node points into
  // this string.
  std::string text = numbered_lines(100);
  NODE node = make_node(text);

  void SetUp() override {
    setup_screen(80, 24);
    window_set_node_of_window(windows, &node);
  }

  // Every row of the screen shows what the image says it shows.
  void expect_image_true() {
    // Covers the whole screen: 22 text rows, the mode line in row 22 and the echo area in row 23.
    // Row text, standout and raw bytes are compared separately, since a row can agree in one and
    // differ in another.
    for (int r = 0; r < 24; r++) {
      EXPECT_EQ(image_row(r), fake.row(r)) << "row " << r;
      EXPECT_EQ(the_display[r]->inverse != 0, fake.row_inverse(r)) << "row " << r;
      EXPECT_EQ(the_display[r]->text, fake.raw[r]) << "row " << r;
    }
  }
  // The window's rows show the numbered lines from pagetop.
  void expect_lines_from(int top) {
    for (int k = 0; k < 22; k++) {
      std::string want = top + k < 100 ? "line " + std::to_string(top + k) : "";
      EXPECT_EQ(want, fake.row(k)) << "row " << k << " from " << top;
    }
  }
  // Assigning pagetop marks nothing by itself, so the flag is raised by hand; a completed redraw
  // clears it again.
  void move_pagetop(int top) {
    windows->pagetop = top;
    windows->flags |= WINDOW_NEEDS_UPDATE;
  }
};

TEST_F(Redisplay, FullRedrawThenNothingToSend) {
  // No flag is raised first: giving the window a node in SetUp already leaves it due for drawing.
  display_update_display(windows);
  expect_lines_from(0);
  EXPECT_TRUE(fake.row_inverse(22));
  EXPECT_EQ(0u, fake.row(22).find("-----Info: (demo.info)Top, 100 lines --Top--"));
  EXPECT_EQ("", fake.row(23));
  expect_image_true();
  EXPECT_FALSE(windows->flags & WINDOW_NEEDS_UPDATE);

  fake.reset_counts();
  windows->flags |= WINDOW_NEEDS_UPDATE;
  display_update_display(windows);
  // The window is marked for update but its rows already match the image, so not one byte of text
  // may go out.
  EXPECT_TRUE(fake.rows_written.empty());
  EXPECT_EQ(0u, fake.text_bytes);
}

TEST_F(Redisplay, OneLineMoveSendsOnlyTheNewRows) {
  display_update_display(windows);
  fake.reset_counts();
  move_pagetop(1);
  display_update_display(windows);
  expect_lines_from(1);
  expect_image_true();
  EXPECT_EQ(1, fake.scrolls);
  EXPECT_EQ((std::vector<int>{21, 22}), fake.rows_written);  // the new last row, the mode line

  // Without line insertion every row is sent again.
  terminal_can_scroll = 0;
  fake.reset_counts();
  move_pagetop(2);
  display_update_display(windows);
  expect_lines_from(2);
  expect_image_true();
  EXPECT_EQ(0, fake.scrolls);
  // The 22 text rows and the mode line; the echo area is not touched.
  EXPECT_EQ(23u, fake.rows_written.size());
}

TEST_F(Redisplay, ScrollingKeepsTheImageTrue) {
  display_update_display(windows);
  // The steps cover single lines both ways, jumps with nothing in common, and pages running past
  // the end. From 5 to 26 the two pages share one line, number 26.
  for (int top : {1, 0, 5, 26, 21, 3, 60, 95, 80, 81, 99, 98, 0}) {
    move_pagetop(top);
    display_update_display(windows);
    expect_lines_from(top);
    expect_image_true();
  }
}

TEST_F(Redisplay, PagetopAtTheLineCountShowsNothing) {
  display_update_display(windows);
  move_pagetop(100);
  display_update_display(windows);
  expect_lines_from(100);
  expect_image_true();
  EXPECT_TRUE(fake.row_inverse(22));
  // Nothing is checked afterwards: the call just has to return when the page has no line to put
  // the cursor on.
  display_cursor_at_point(windows);
}

TEST_F(Redisplay, RowsBelowTheNodeAreClearedOnce) {
  display_update_display(windows);
  std::string small_text = numbered_lines(5);
  NODE small = make_node(small_text, "Small");
  window_set_node_of_window(windows, &small);
  fake.reset_counts();
  display_update_display(windows);
  for (int r = 5; r < 22; r++)
    EXPECT_EQ("", fake.row(r)) << r;
  EXPECT_EQ("line 4", fake.row(4));
  // Rows 5 to 21 held text and now lie below the node, which is 17 rows. Rows 0 to 4 keep the same
  // text.
  EXPECT_EQ(17, fake.clears_to_eol);
  expect_image_true();

  fake.reset_counts();
  windows->flags |= WINDOW_NEEDS_UPDATE;
  display_update_display(windows);
  EXPECT_EQ(0, fake.clears_to_eol);
}

TEST_F(Redisplay, ModeLineRowTurnedTextLosesStandout) {
  WINDOW *lower = window_make_window(nullptr);
  ASSERT_NE(nullptr, lower);
  display_update_display(windows);
  // Taken before the window is deleted, since the row is worked out from that window's place and
  // height.
  int modeline_row = static_cast<int>(windows->first_row + windows->height);
  ASSERT_TRUE(fake.row_inverse(modeline_row));
  window_delete_window(windows);
  display_update_display(windows);
  EXPECT_FALSE(fake.row_inverse(modeline_row));
  EXPECT_EQ("line " + std::to_string(modeline_row), fake.row(modeline_row));
  expect_image_true();
}

TEST_F(Redisplay, RowWithColourSequenceIsClearedBeforeRewrite) {
  std::string coloured = "\x1b[31mred\x1b[0m\n";
  NODE c = make_node(coloured);
  window_set_node_of_window(windows, &c);
  display_update_display(windows);
  EXPECT_EQ("red", fake.row(0));
  // The one-line node left every text row but the first blank, so the other numbered lines are
  // written without clearing and the count below concerns row 0 alone.
  window_set_node_of_window(windows, &node);
  fake.reset_counts();
  display_update_display(windows);
  // "line 0" is wider than "red": only the colour rule clears the row.
  EXPECT_EQ(1, fake.clears_to_eol);
  EXPECT_EQ("line 0", fake.row(0));
  expect_image_true();
}

TEST_F(Redisplay, TypeaheadCutsTheUpdateShort) {
  window_message_in_echo_area("%s", "old");
  // A new message that is not drawn yet.
  free_echo_area();
  echo_area_node = format_message_node("%s", "hello");
  window_set_node_of_window(the_echo_area, echo_area_node);
  display_typeahead_p = [] { return 1; };
  fake.reset_counts();
  windows->flags |= WINDOW_NEEDS_UPDATE;
  display_update_display(windows);
  EXPECT_TRUE(display_was_interrupted_p);
  // The flag survives an interrupted update, which is how the later call knows to finish the work
  // without being marked again.
  EXPECT_TRUE(windows->flags & WINDOW_NEEDS_UPDATE);
  EXPECT_EQ((std::vector<int>{0, 23}), fake.rows_written);  // one row, then the echo area
  EXPECT_EQ("hello", fake.row(23));

  // Nor is anything scrolled while keys wait.
  display_scroll_display(0, 10, -1);
  EXPECT_EQ(0, fake.scrolls);

  // The hook is a global that reports waiting keys for as long as it returns 1, so it has to be
  // replaced before a redraw can complete.
  display_typeahead_p = [] { return 0; };
  display_update_display(windows);
  EXPECT_FALSE(display_was_interrupted_p);
  expect_lines_from(0);
  expect_image_true();
}

TEST_F(Redisplay, InhibitedDisplayDrawsNothing) {
  display_inhibited = 1;
  display_update_display(windows);
  // Put back before the checks, so that the global does not stay set for later tests.
  display_inhibited = 0;
  EXPECT_TRUE(display_was_interrupted_p);
  EXPECT_TRUE(fake.rows_written.empty());
}

TEST_F(Redisplay, ClearedImageRewritesEverything) {
  display_update_display(windows);
  // Empties the record of what is on the screen, so no row can be taken as already right. All 22
  // text rows and the mode line, 23 in all, are then sent again.
  display_clear_display(the_display);
  fake.reset_counts();
  window_mark_chain(windows, WINDOW_NEEDS_UPDATE);
  display_update_display(windows);
  EXPECT_EQ(23u, fake.rows_written.size());
  expect_image_true();
}

TEST_F(Redisplay, HiddenWindowIsNeverDrawn) {
  // Three rows leave none for text, so the window's height is 0. Each of the three drawing calls
  // below has to cope with that.
  window_new_screen_size(80, 3);
  ASSERT_EQ(0u, windows->height);
  fake.reset_counts();
  windows->flags |= WINDOW_NEEDS_UPDATE;
  display_update_display(windows);
  display_update_one_window(windows);
  display_cursor_at_point(windows);
  EXPECT_TRUE(fake.rows_written.empty());
}

TEST_F(Redisplay, WrapToggleKeepsTheImageTrue) {
  std::string wide;
  // Every third line has 130 columns and wraps into two rows, 79 and 51; the others have 30. The
  // 40 lines make 40 rows truncated or 54 wrapped, both more than the 22 compared from the top.
  for (int i = 0; i < 40; i++)
    wide += std::string(i % 3 ? 30 : 130, 'a' + i % 26) + "\n";
  NODE w = make_node(wide);
  window_set_node_of_window(windows, &w);
  display_update_display(windows);
  for (int i = 0; i < 3; i++) {
    window_toggle_wrap(windows);
    display_update_display(windows);
    expect_image_true();
    Collected c{wide.data(), {}};
    // Lays the text out afresh from the top of the page, with the window's present flags, as an
    // independent account of what the rows should show.
    process_node_text(windows, windows->line_starts[windows->pagetop], 0, collect, &c);
    for (int r = 0; r < 22; r++)
      EXPECT_EQ(c.lines[r].text, fake.row(r)) << "row " << r;
  }
}

TEST_F(Redisplay, CursorGoesToPoint) {
  std::string tabbed = "first\nab\tcd\n";
  NODE t = make_node(tabbed);
  window_set_node_of_window(windows, &t);
  // In the second line "ab" takes columns 0 and 1, the tab 2 to 7, "c" 8 and "d" 9.
  windows->point = 10;  // the "d" after the tab
  display_cursor_at_point(windows);
  EXPECT_EQ(1, fake.cy);
  EXPECT_EQ(9, fake.cx);
  windows->point = 8;  // the tab: its last column, point on its byte
  display_cursor_at_point(windows);
  EXPECT_EQ(7, fake.cx);
  EXPECT_EQ(8, windows->point);
}

}  // namespace
