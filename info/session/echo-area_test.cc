#include "session/echo-area.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/report.h"
#include "testing/echo-area-fixture.h"
#include "testing/fake-terminal.h"
#include "testing/loop-test.h"

namespace {

TEST_F(EchoArea, MotionStaysInsideTheText) {
  struct Case {
    COMMAND_FUNCTION *command;
    int count;
    int from;  // point before, in the text "foo bar-baz qux"
    int want;
  };
  const Case cases[] = {
      {ea_forward, 1, 15, 15},
      {ea_backward, 1, 15, 14},
      {ea_beg_of_line, 1, 7, 0},
      {ea_end_of_line, 1, 3, 15},
      {ea_backward, 100, 5, 0},
      {ea_forward, 100, 5, 15},
      {ea_forward, -2, 5, 3},
      {ea_backward, -2, 5, 7},
      {ea_forward_word, 1, 0, 3},
      {ea_forward_word, 2, 0, 7},
      {ea_forward_word, 1, 3, 7},
      {ea_forward_word, 9, 0, 15},
      {ea_backward_word, 1, 15, 12},
      {ea_backward_word, 2, 15, 8},
      {ea_backward_word, 1, 12, 8},
      {ea_backward_word, 9, 15, 0},
      {ea_forward_word, -1, 9, 8},
      {ea_backward_word, -1, 8, 11},
      {ea_forward_word, INT32_MAX, 0, 15},
      {ea_backward_word, INT32_MIN, 0, 15},
  };
  for (const Case &c : cases) {
    start("Find file: ", "foo bar-baz qux");
    input_line_point = input_line_beg + c.from;
    run(c.command, c.count);
    EXPECT_EQ(c.want, point()) << "case " << &c - cases;
    EXPECT_EQ("foo bar-baz qux", text());
  }
}

TEST_F(EchoArea, DeleteAndRubout) {
  struct Case {
    COMMAND_FUNCTION *command;
    int count;
    int explicit_arg;
    int from;
    const char *want;
    int want_point;
    const char *killed;  // null: the ring stays empty
  };
  const Case cases[] = {
      {ea_delete, 1, 0, 0, "bcdef", 0, nullptr},  {ea_delete, 3, 0, 0, "def", 0, "abc"},
      {ea_delete, 1, 1, 0, "bcdef", 0, "a"},      {ea_delete, 9, 0, 4, "abcd", 4, "ef"},
      {ea_delete, 1, 0, 6, "abcdef", 6, nullptr}, {ea_rubout, 1, 0, 3, "abdef", 2, nullptr},
      {ea_rubout, 2, 0, 3, "adef", 1, "bc"},      {ea_rubout, 1, 0, 0, "abcdef", 0, nullptr},
      {ea_rubout, 9, 0, 2, "cdef", 0, "ab"},      {ea_delete, -2, 0, 3, "adef", 1, "bc"},
      {ea_rubout, -1, 0, 3, "abcef", 3, nullptr},
  };
  for (const Case &c : cases) {
    kill_ring_index = 0;
    start("Find file: ", "abcdef");
    input_line_point = input_line_beg + c.from;
    info_explicit_arg = c.explicit_arg;
    run(c.command, c.count);
    info_explicit_arg = 0;
    EXPECT_EQ(c.want, text());
    EXPECT_EQ(c.want_point, point());
    if (c.killed)
      EXPECT_EQ(std::vector<std::string>{c.killed}, ring());
    else
      EXPECT_TRUE(ring().empty());
  }
}

TEST_F(EchoArea, InsertTransposeAndTab) {
  start("Goto node: ", "");
  run(ea_insert, 4, 'x');
  EXPECT_EQ("x", text());  // the count has no effect
  run(ea_tab_insert);
  EXPECT_EQ("x\t", text());

  struct Case {
    const char *text;
    int from, count;
    const char *want;
    int want_point;
  };
  const Case cases[] = {
      {"ab", 2, 1, "ba", 2},      {"ab", 0, 1, "ab", 0},      {"abcd", 1, 1, "bacd", 2},
      {"abcd", 1, 2, "bcad", 3},  {"abcd", 3, -2, "adbc", 1}, {"a", 1, 1, "a", 1},
      {"abcd", 2, 0, "abcd", 2},  {"ab", 2, 3, "ba", 2},      {"abcd", 2, INT32_MAX, "acbd", 4},
      {"abcd", 1, -5, "bacd", 0},
  };
  for (const Case &c : cases) {
    start("> ", c.text);
    input_line_point = input_line_beg + c.from;
    run(ea_transpose_chars, c.count);
    EXPECT_EQ(c.want, text()) << c.text << " " << c.from << " " << c.count;
    EXPECT_EQ(c.want_point, point()) << c.text << " " << c.from << " " << c.count;
    EXPECT_EQ(std::string("> "), std::string(input_line, 2));  // the prompt is untouched
  }
}

TEST_F(EchoArea, KillsJoinOnlyWhenConsecutive) {
  start("", "one two three four");
  input_line_point = input_line_beg;
  run(ea_kill_word);
  run(ea_kill_word);
  EXPECT_EQ(std::vector<std::string>{"one two"}, ring());
  run(ea_forward);  // a motion between kills starts a new entry
  run(ea_kill_word);
  EXPECT_EQ((std::vector<std::string>{"one two", "three"}), ring());

  kill_ring_index = 0;
  start("", "alpha beta gamma");
  run(ea_backward_kill_word);
  run(ea_backward_kill_word);
  EXPECT_EQ(std::vector<std::string>{"beta gamma"}, ring());  // the newer text goes in front
  EXPECT_EQ("alpha ", text());
  run(ea_backward_kill_line);
  EXPECT_EQ(std::vector<std::string>{"alpha beta gamma"}, ring());
  EXPECT_EQ("", text());

  kill_ring_index = 0;
  start("", "head tail");
  input_line_point = input_line_beg + 5;
  run(ea_kill_line);
  EXPECT_EQ("head ", text());
  run(ea_kill_line, -1);  // from the start to point, joined in front
  EXPECT_EQ(std::vector<std::string>{"head tail"}, ring());
  EXPECT_EQ(0, point());
}

TEST_F(EchoArea, RingKeepsTheLastFifteenKills) {
  for (int i = 1; i <= 16; i++) {
    start("", "k" + std::to_string(i));
    run(ea_backward_kill_line);
    run(ea_end_of_line);
  }
  EXPECT_EQ(15, kill_ring_index);
  start("", "");
  run(ea_yank);
  EXPECT_EQ("k16", text());
  for (int i = 15; i >= 2; i--) {
    run(ea_yank_pop);
    EXPECT_EQ("k" + std::to_string(i), text());
  }
  run(ea_yank_pop);
  EXPECT_EQ("k16", text());
  run(ea_forward);
  run(ea_yank_pop);  // not after a yank: nothing
  EXPECT_EQ("k16", text());
  // A kill made after yank-pops moved the current entry still replaces the
  // oldest entry (k2), not the one after the current.
  start("", "");
  run(ea_yank);
  run(ea_yank_pop);
  EXPECT_EQ("k15", text());
  start("", "k17");
  run(ea_backward_kill_line);
  std::vector<std::string> held = ring();
  EXPECT_EQ(15u, held.size());
  EXPECT_EQ(0, std::count(held.begin(), held.end(), "k2"));
  EXPECT_EQ(1, std::count(held.begin(), held.end(), "k16"));
  EXPECT_EQ(1, std::count(held.begin(), held.end(), "k17"));
}

TEST_F(EchoArea, NoticesFollowTheTextAndLeaveItAsItWas) {
  start("Find file: ", "abc");
  echo_area_prep_read();
  EXPECT_EQ("Find file: abc", fake.row(23));
  run(ea_yank);
  // The notice was drawn after the text; the line itself is unchanged.
  EXPECT_EQ("Find file: abc [Kill ring is empty]", fake.row(23));
  EXPECT_EQ("abc", text());
  EXPECT_EQ(3, point());
  echo_area_prep_read();
  EXPECT_EQ("Find file: abc", fake.row(23));

  inform_in_echo_area("first line\nsecond line");
  EXPECT_EQ("Find file: abc [first line]", fake.row(23));

  // Outside a read the notice stands alone, without the leading blank.
  echo_area_is_active = 0;
  inform_in_echo_area("Footnotes could not be displayed");
  EXPECT_EQ("[Footnotes could not be displayed]", fake.row(23));
}

TEST_F(EchoArea, AbortClearsFirstThenEndsTheRead) {
  start("Goto node: ", "Top");
  run(ea_abort);
  EXPECT_EQ(1, fake.bells);
  EXPECT_EQ("", text());
  EXPECT_EQ(0, info_aborted_echo_area);
  run(ea_abort);
  EXPECT_EQ(1, info_aborted_echo_area);
  EXPECT_EQ(nullptr, echo_area_after_read());
  EXPECT_EQ(0, info_aborted_echo_area);

  start("Goto node: ", "");
  char *empty = echo_area_after_read();
  ASSERT_NE(nullptr, empty);  // nothing typed is an empty answer, not an abort
  EXPECT_STREQ("", empty);
  free(empty);
}

// Prompt and text share 255 bytes: a byte that does not fit is refused
// with the bell, however it comes (typed, yanked, a tab); the echo area
// shows the part of the long line that holds the cursor.
TEST_F(EchoArea, LineHoldsAtMost255Bytes) {
  std::string typed;
  for (int i = 0; i < 244; i++)
    typed += static_cast<char>('a' + i % 26);
  start("Goto node: ", typed);  // 11 + 244 bytes
  EXPECT_EQ(typed, text());
  EXPECT_EQ(0, fake.bells);
  type("XYZ");
  run(ea_tab_insert);
  EXPECT_EQ(typed, text());
  EXPECT_EQ(255, input_line_end);
  EXPECT_EQ(4, fake.bells);
  echo_area_prep_read();
  // 255 bytes in rows of 79 columns: point (at the end) is on the fourth
  // row, which holds the last 18 letters typed.
  EXPECT_EQ(23, fake.cy);
  EXPECT_EQ(18, fake.cx);
  EXPECT_EQ(typed.substr(typed.size() - 18), fake.row(23));
  run(ea_beg_of_line);
  echo_area_prep_read();
  EXPECT_EQ(("Goto node: " + typed).substr(0, 79), fake.row(23));
  EXPECT_EQ(11, fake.cx);

  // A yank inserts what fits; the rest of it rings.
  input_line_point = input_line_end;
  run(ea_backward_kill_word);  // the last word: all 244 letters
  EXPECT_EQ("", text());
  run(ea_yank);
  run(ea_yank);
  EXPECT_EQ(typed, text());
  EXPECT_EQ(255, input_line_end);
  EXPECT_EQ(4 + 244, fake.bells);
}

// A prompt longer than the line is cut to fit it, on a character boundary;
// the line then has no room for text.
TEST_F(EchoArea, LongPromptIsShortenedToFit) {
  std::string prompt;
  for (int i = 0; i < 150; i++)
    prompt += "\xc3\xa9";  // 300 bytes of two-byte characters
  start(prompt.c_str(), "x");
  EXPECT_EQ(254, input_line_beg);
  EXPECT_EQ(prompt.substr(0, 254), std::string(input_line, 254));
  EXPECT_EQ("x", text());
  type("y");
  EXPECT_EQ("x", text());
  EXPECT_EQ(1, fake.bells);
  EXPECT_EQ(prompt.c_str(), input_line_prompt);  // the caller's string is kept
}

// A default that would leave less than a row of the line for the answer
// is cut, at a character's end, and marked with "...": the prompt keeps
// its end and 80 bytes stay free.
TEST_F(EchoArea, LongDefaultIsShortenedInsideThePrompt) {
  const std::string ascii(300, 'd');
  std::string wide;
  for (int i = 0; i < 100; i++)
    wide += "\xc3\xa9";  // 200 bytes of two-byte characters
  struct Case {
    std::string def;
    size_t rest;  // the bytes of the prompt around the default
    std::string shown;
  } cases[] = {
      {"Top", 14, "Top"},
      {std::string(161, 'd'), 14, std::string(161, 'd')},  // 175 bytes in all: it fits
      {std::string(162, 'd'), 14, std::string(158, 'd') + "..."},
      {ascii, 14, std::string(158, 'd') + "..."},
      {wide, 14, wide.substr(0, 158) + "..."},
      {wide, 15, wide.substr(0, 156) + "..."},  // never half a character
      {ascii, 200, "..."},                      // the rest alone is too long
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.shown, echo_area_prompt_default(c.def.c_str(), c.rest))
        << c.def.size() << " + " << c.rest;

  // An answer of a row fits after such a prompt.
  const std::string prompt = "Menu item (" + echo_area_prompt_default(ascii.c_str(), 14) + "): ";
  const std::string answer(80, 'a');
  start(prompt.c_str(), answer);
  EXPECT_EQ(prompt, std::string(input_line, static_cast<size_t>(input_line_beg)));
  EXPECT_EQ(answer, text());
  EXPECT_EQ(0, fake.bells);
}

// A notice is cut so that it ends within the line, its brackets kept while
// they fit; the text of the line is not touched.
TEST_F(EchoArea, NoticeIsShortenedToEndWithinTheLine) {
  struct Case {
    int typed;          // bytes typed after the prompt "> "
    const char *shown;  // what follows the text on the screen
  } cases[] = {
      {10, " [Kill ring is empty]"},
      {248, " [Kil]"},
      {251, " []"},
      {252, " ["},
      {253, ""},  // only the blank before it fits
  };
  for (const Case &c : cases) {
    std::string typed(static_cast<size_t>(c.typed), 'q');
    start("> ", typed);
    kill_ring_index = 0;
    run(ea_yank);
    EXPECT_EQ(typed, text()) << c.typed;
    EXPECT_EQ('\n', input_line[256]);
    // The echo area showed the row (of 79 columns) that holds the end of the text.
    std::string line = "> " + typed;
    EXPECT_EQ(line.substr(line.size() / 79 * 79) + c.shown, fake.row(23)) << c.typed;
  }
}

std::vector<std::string> found() {
  std::vector<std::string> labels;
  for (int i = 0; i < completions_found_index; i++)
    labels.push_back(completions_found[i]->label);
  return labels;
}

TEST_F(EchoArea, BuildingCompletions) {
  setlocale(LC_ALL, "C.UTF-8");
  REFERENCE **list =
      make_list({"file-name", "Top", "filename", "Files", "Top", "top", "Top", "éclair", "Été"});
  struct Case {
    const char *typed;
    std::vector<std::string> found;
    const char *prefix;  // null: none
  };
  const Case cases[] = {
      {"fi", {"file-name", "filename", "Files"}, "file"},
      {"FI", {"file-name", "filename", "Files"}, "file"},
      {"filena", {"filename"}, "filename"},
      {"t", {"Top", "top"}, "top"},
      {"To", {"Top", "top"}, "Top"},
      {"x", {}, nullptr},
      {"éc", {"éclair"}, "éclair"},
      {"é", {"éclair", "Été"}, ""},
      {"", {"file-name", "filename", "Files", "Top", "top", "éclair", "Été"}, ""},
  };
  for (const Case &c : cases) {
    start("> ", c.typed);
    echo_area_completion_items = list;
    build_completions();
    EXPECT_EQ(c.found, found()) << c.typed;
    if (c.prefix) {
      ASSERT_NE(nullptr, LCD_completion) << c.typed;
      EXPECT_STREQ(c.prefix, LCD_completion->label) << c.typed;
    } else {
      EXPECT_EQ(nullptr, LCD_completion) << c.typed;
    }
  }
  // Two labels that differ inside a multibyte character share only the
  // bytes before it.
  REFERENCE **accents = make_list({"café", "cafè"});
  start("> ", "ca");
  echo_area_completion_items = accents;
  build_completions();
  EXPECT_STREQ("caf", LCD_completion->label);
  echo_area_completion_items = nullptr;
  completions_must_be_rebuilt();
  info_free_references(accents);
  info_free_references(list);
}

TEST_F(EchoArea, CompleteCommand) {
  REFERENCE **list = make_list({"file-name", "filename", "Files", "Top node", "Top other"});
  struct Case {
    int must;
    const char *typed;
    int from;  // point before
    unsigned char key;
    const char *want;
    int bells;
  };
  const Case cases[] = {
      {1, "fi", 0, '\t', "file", 0}, {1, "FILENA", 6, '\t', "filename", 0},
      {1, "xyz", 3, '\t', "xyz", 1}, {0, "fi", 2, ' ', "fi ", 0},
      {0, "fi", 2, '\t', "file", 0}, {1, "fi", 2, ' ', "file", 0},
      {1, "Top", 3, ' ', "Top ", 0},
  };
  for (const Case &c : cases) {
    fake.bells = 0;
    start("> ", c.typed);
    echo_area_completion_items = list;
    echo_area_must_complete_p = c.must;
    completions_must_be_rebuilt();
    input_line_point = input_line_beg + c.from;
    run(ea_complete, 1, c.key);
    EXPECT_EQ(c.want, text()) << c.typed;
    EXPECT_EQ(static_cast<int>(strlen(c.want)), point()) << c.typed;
    EXPECT_EQ(c.bells, fake.bells) << c.typed;
  }
  // A second TAB in a row lists the candidates.
  start("> ", "fi");
  echo_area_completion_items = list;
  echo_area_must_complete_p = 1;
  run(ea_complete, 1, '\t');
  possible_completions_output_node = nullptr;
  run(ea_complete, 1, '\t');
  ASSERT_NE(nullptr, possible_completions_output_node);
  EXPECT_EQ("file", text());
  // Labels that differ in the case of a letter outside ASCII share fewer
  // bytes than the text typed: the text stays whole and the candidates are
  // listed.
  setlocale(LC_ALL, "C.UTF-8");
  REFERENCE **folded = make_list({"a\xc3\x9cx", "a\xc3\xbcy"});
  for (const char *typed : {"a\xc3\xbc", "A\xc3\x9c"}) {
    start("> ", typed);
    echo_area_completion_items = folded;
    echo_area_must_complete_p = 1;
    completions_must_be_rebuilt();
    possible_completions_output_node = nullptr;
    run(ea_complete, 1, '\t');
    EXPECT_EQ(typed, text());
    EXPECT_NE(nullptr, possible_completions_output_node) << typed;
  }
  info_free_references(folded);
  // Without a list the key types itself.
  start("> ", "a");
  echo_area_completion_items = nullptr;
  run(ea_complete, 1, '\t');
  EXPECT_EQ("a\t", text());
  info_free_references(list);
}

TEST_F(EchoArea, ListingLayoutAndWindow) {
  std::vector<std::string> labels;
  for (int i = 0; i < 10; i++)
    labels.push_back("label-" + std::string(6, static_cast<char>('a' + i)));  // 12 bytes each
  REFERENCE **list = make_list(labels);
  std::string text = numbered_lines(100);
  NODE node = make_node(text);
  window_set_node_of_window(windows, &node);
  start("> ", "");
  echo_area_completion_items = list;
  echo_area_must_complete_p = 1;
  completions_must_be_rebuilt();
  run(ea_possible_completions, 1, '?');

  // 80 / 16 = 5 columns fill the width exactly, so 4 are used, in 3 rows.
  ASSERT_NE(nullptr, possible_completions_output_node);
  std::string listing(possible_completions_output_node->contents,
                      static_cast<size_t>(possible_completions_output_node->nodelen));
  EXPECT_EQ(
      "10 completions:\n"
      "label-aaaaaa    label-dddddd    label-gggggg    label-jjjjjj\n"
      "label-bbbbbb    label-eeeeee    label-hhhhhh    \n"
      "label-cccccc    label-ffffff    label-iiiiii    \n\n",
      listing);
  // The calling window (22 lines) had room: a window of 3 + 2 lines shows it.
  WINDOW *compwin = echo_area_completions_window;
  ASSERT_NE(nullptr, compwin);
  EXPECT_EQ(windows->next, compwin);
  EXPECT_TRUE(completions_window_p(compwin));
  EXPECT_EQ(5u, compwin->height);
  EXPECT_EQ(&node, windows->node);
  EXPECT_EQ(17u, compwin->first_row);
  EXPECT_EQ("10 completions:", fake.row(17));
  EXPECT_EQ("label-aaaaaa    label-dddddd    label-gggggg    label-jjjjjj", fake.row(18));

  // A second "?" in a row types itself; the end of the read removes the window.
  run(ea_possible_completions, 1, '?');
  EXPECT_EQ("?", this->text());
  echo_area_is_active = 0;
  active_window = windows;
  restore_calling_window();
  EXPECT_EQ(nullptr, windows->next);
  EXPECT_EQ(22u, windows->height);
  EXPECT_EQ("line 16", fake.row(16));
  EXPECT_EQ("line 17", fake.row(17));
  echo_area_completion_items = nullptr;
  completions_must_be_rebuilt();
  info_free_references(list);
}

TEST_F(EchoArea, ListingInASmallWindowReplacesItsNode) {
  REFERENCE **list = make_list({"aa", "ab", "ac", "ad", "ae", "af", "ag", "ah", "ai", "aj"});
  std::string text = numbered_lines(100);
  NODE node = make_node(text);
  // On 12 columns the labels stand in one column of 10 rows, and a window of
  // 10 lines is not higher than twice that.
  setup_screen(12, 12);
  window_set_node_of_window(windows, &node);
  windows->pagetop = 7;
  windows->point = 80;
  start("> ", "a");
  echo_area_completion_items = list;
  completions_must_be_rebuilt();
  run(ea_possible_completions, 1, '?');
  EXPECT_EQ(nullptr, windows->next);
  EXPECT_TRUE(completions_window_p(windows));
  EXPECT_EQ(possible_completions_output_node, windows->node);
  echo_area_is_active = 0;
  active_window = windows;
  restore_calling_window();
  EXPECT_EQ(&node, windows->node);
  EXPECT_EQ(7, windows->pagetop);
  EXPECT_EQ(80, windows->point);
  echo_area_completion_items = nullptr;
  completions_must_be_rebuilt();
  info_free_references(list);
}

TEST_F(EchoArea, SoleAndNoCompletionNotices) {
  REFERENCE **list = make_list({"alpha", "beta"});
  start("> ", "al");
  echo_area_completion_items = list;
  completions_must_be_rebuilt();
  run(ea_possible_completions, 1, '\t');
  EXPECT_EQ("> al [Sole completion]", fake.row(23));
  run(ea_end_of_line);
  type("x");
  run(ea_possible_completions, 1, '\t');
  EXPECT_EQ("> alx [No completions]", fake.row(23));
  EXPECT_EQ(1, fake.bells);
  echo_area_completion_items = nullptr;
  completions_must_be_rebuilt();
  info_free_references(list);
}

TEST_F(EchoArea, NestedReadRestoresTheOuterRead) {
  REFERENCE **list = make_list({"one", "two"});
  start("Outer: ", "abc");
  input_line_point = input_line_beg + 1;
  echo_area_completion_items = list;
  echo_area_must_complete_p = 1;
  push_echo_area();
  EXPECT_EQ(nullptr, echo_area_completion_items);  // the nested read offers none of its own
  initialize_input_line("Inner prompt that is long: ");
  echo_area_initialize_node();
  type(std::string(400, 'z'));
  echo_area_must_complete_p = 0;
  pop_echo_area();
  EXPECT_EQ("abc", text());
  EXPECT_EQ(1, point());
  EXPECT_STREQ("Outer: ", input_line_prompt);
  EXPECT_EQ(list, echo_area_completion_items);
  EXPECT_EQ(1, echo_area_must_complete_p);
  echo_area_prep_read();
  EXPECT_EQ("Outer: abc", fake.row(23));
  EXPECT_EQ(8, fake.cx);
  echo_area_completion_items = nullptr;
  completions_must_be_rebuilt();
  info_free_references(list);
}

TEST_F(EchoArea, DeletedWindowsAreForgotten) {
  std::string text = numbered_lines(100);
  NODE node = make_node(text);
  window_set_node_of_window(windows, &node);
  WINDOW *lower = window_make_window(nullptr);
  ASSERT_NE(nullptr, lower);
  start("> ", "");
  remember_calling_window(lower);
  echo_area_completions_window = lower;
  echo_area_inform_of_deleted_window(lower);
  window_delete_window(lower);
  EXPECT_EQ(windows, calling_window);
  EXPECT_EQ(nullptr, echo_area_completions_window);

  // A window that the window layer removed without notice is not used.
  active_window = windows;
  lower = window_make_window(nullptr);
  remember_calling_window(lower);
  window_delete_window(lower);
  echo_area_is_active = 0;
  active_window = the_echo_area;
  restore_calling_window();
  run(ea_scroll_completions_window);
  EXPECT_EQ(windows, calling_window);
}

TEST_F(Reads, PlainAnswers) {
  EXPECT_EQ("abc", read("abc\r"));
  EXPECT_EQ("", read("\r"));  // nothing typed: an empty answer, not an abort
  EXPECT_EQ("(null)", read("\a"));
  EXPECT_EQ("ab", read("abc\x02\x04\r"));  // C-b C-d
  EXPECT_EQ("x y", read("x y\r"));         // a blank is text when nothing completes
  // An abort command run outside a read does not end the next read.
  ea_abort(windows, 1, 0);
  EXPECT_EQ("abc", read("abc\r"));
}

TEST_F(Reads, CompletingAnswers) {
  REFERENCE **list = make_list({"file-name", "filename", "Files"});
  struct Case {
    const char *keys;
    int must;
    const char *want;
    const char *notice;  // shown after the input on the way, or null
  };
  const Case cases[] = {
      {"FILES\r", 1, "Files", nullptr},      // a spelling that differs in case
      {"filena\r", 1, "filename", nullptr},  // a unique beginning
      {"fil\rename\r", 1, "filename", "Name: fil [Not complete]"},  // refused, then completed
      {"zz\r\b\bfi\tname\r", 1, "filename", "Name: zz [No completions]"},
      {"fil\r", 0, "fil", nullptr},  // any text when completion is only offered
      {"\r", 1, "", nullptr},
      {"\a", 1, "(null)", nullptr},
  };
  for (const Case &c : cases) {
    loop_test::written.clear();
    EXPECT_EQ(c.want, read(c.keys, list, c.must)) << c.keys;
    if (c.notice) {
      EXPECT_NE(std::string::npos, loop_test::written.find(c.notice)) << c.keys;
    }
  }
  // The list belongs to the reads: nothing of it is left behind.
  EXPECT_EQ(nullptr, echo_area_completion_items);
  EXPECT_EQ(0, completions_found_index);
  info_free_references(list);
}

TEST_F(Reads, LongListsShowThatTheyAreBuilt) {
  std::vector<std::string> labels;
  for (int i = 0; i < 150; i++)
    labels.push_back("item-" + std::to_string(1000 + i));
  REFERENCE **list = make_list(labels);
  EXPECT_EQ("item-1", read("i\t\r", list, 0));
  EXPECT_NE(std::string::npos, loop_test::written.find("Building completions..."));
  // The input line came back after the message.
  EXPECT_NE(std::string::npos, loop_test::written.rfind("Name: item-1"));
  EXPECT_GT(loop_test::written.rfind("Name: item-1"),
            loop_test::written.rfind("Building completions..."));
  info_free_references(list);
}

using loop_test::bind_in_echo_area;

TEST_F(Reads, QuitEndsAMustCompleteRead) {
  REFERENCE **list = make_list({"alpha", "beta"});
  probe_action = [](WINDOW *, int, unsigned char) { quit_info_immediately = 1; };
  bind_in_echo_area("\x0f", &probe);
  // Text that names no candidate is no answer once the session quits.
  EXPECT_EQ("", read("zz\x0f", list));
  quit_info_immediately = 0;
  EXPECT_EQ("alpha", read("al\x0f", list));
  bind_in_echo_area("\x0f", nullptr);
  info_free_references(list);
}

// The shape of the commands that read a line, and each departure from it.
TEST_F(Reads, CommandsThatReadALine) {
  struct Case {
    const char *answer;  // null: the read was aborted
    unsigned flags;
    bool act_reports;   // the action reports an error
    const char *acted;  // the answer the action got, or null when it did not run
    const char *echo;   // the echo area afterwards
  };
  const Case cases[] = {
      {" two  words ", 0, false, " two  words ", ""},
      {" two  words ", READ_CANONICAL, false, "two words", ""},
      {"", 0, false, nullptr, ""},
      {" \t ", READ_CANONICAL, false, nullptr, ""},  // blanks alone are empty once canonical
      {"", READ_ACT_ON_EMPTY, false, "", ""},
      {"", READ_EMPTY_ENDS, false, nullptr, "before"},
      {"x", READ_EMPTY_ENDS, false, "x", ""},
      {"x", READ_KEEP_ECHO_AREA, false, "x", "before"},
      {"x", 0, true, "x", "failed"},  // a report made meanwhile stays shown
      {nullptr, 0, false, nullptr, "Quit"},
      {nullptr, READ_ACT_ON_EMPTY | READ_KEEP_ECHO_AREA, false, nullptr, "Quit"},
  };
  for (const Case &c : cases) {
    info_error_was_printed = 0;
    window_message_in_echo_area("%s", "before");
    std::string acted = "(not run)";
    WINDOW *asked = nullptr;
    info_read_and_act(
        windows,
        [&](WINDOW *w) {
          asked = w;
          return c.answer ? xstrdup(c.answer) : nullptr;
        },
        c.flags,
        [&](WINDOW *, char *line) {
          acted = line;
          if (c.act_reports) info_error("%s", "failed");
        });
    std::string row = fake.row(fake.rows - 1);
    row.erase(row.find_last_not_of(' ') + 1);
    const std::string label =
        std::string(c.answer ? c.answer : "(null)") + " flags " + std::to_string(c.flags);
    EXPECT_EQ(windows, asked) << label;
    EXPECT_EQ(c.acted ? c.acted : "(not run)", acted) << label;
    EXPECT_EQ(c.echo, row) << label;
  }

  // The window acted in: the one the command was run in while it is on the
  // chain, else, or when asked for, the one active after the read.
  WINDOW *lower = window_make_window(nullptr);
  ASSERT_NE(nullptr, lower);
  for (unsigned flags : {0u, unsigned{READ_IN_ACTIVE_WINDOW}}) {
    WINDOW *acted_in = nullptr;
    info_read_and_act(
        windows,
        [&](WINDOW *) {
          active_window = lower;
          return xstrdup("x");
        },
        flags, [&](WINDOW *w, char *) { acted_in = w; });
    EXPECT_EQ(flags ? lower : windows, acted_in) << flags;
  }
}

}  // namespace
