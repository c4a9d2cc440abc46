
/*
 * Checks how keys and sequences are named, how references in texts turn into keys, and how
 * commands are looked up. The KeyNames tests work on bytes and the terminal's key strings alone,
 * while the Documentation tests start the reader first, because their expected keys come from
 * info_keymap. Most results are wrapped in std::string so that the text is compared and not the
 * pointer.
 */
#include "session/documentation.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/session-fixture.h"
#include "testing/testfiles.h"

namespace {

COMMAND *command(int number) {
  return &function_doc_array[number];
}

TEST(KeyNames, OneKey) {
  struct Case {
    // An int, so that bytes above 127 can be listed as plain numbers whatever the sign of char;
    // the call casts them back.
    int key;
    const char *name;
  } cases[] = {
      {1, "C-a"},      {0, "C-@"},    {31, "C-_"},     {9, "TAB"},      {10, "LFD"},
      {13, "RET"},     {27, "ESC"},   {32, "SPC"},     {127, "DEL"},    {'a', "a"},
      {'%', "%"},      {0xe6, "M-f"}, {0x86, "M-C-f"}, {0x9b, "M-ESC"}, {0xff, "M-DEL"},
      {0xa0, "M-SPC"}, {128, "\x80"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.name, std::string(pretty_keyname(static_cast<unsigned char>(c.key)))) << c.key;
}

TEST(KeyNames, SequencesWithTheTerminalsKeys) {
  // These strings are global to the program, so they are put back at the end for the tests that
  // follow. The EXPECT macros do not leave the function on a failure, so the restoring lines are
  // still reached.
  const char *saved_ku = term_ku, *saved_kx = term_kx, *saved_kP = term_kP;
  term_ku = "\033[A";
  term_kx = "\033[3~";
  term_kP = "\033[5~";
  // Two different inputs give "DEL": the terminal's delete key and the byte 127. In the case with
  // two ESC bytes no key string matches at the first one, so it is named alone and "Up" is found
  // from the second.
  struct Case {
    const char *keys;
    const char *name;
  } cases[] = {
      {"", ""},
      {"\030o", "C-x o"},
      {"\033[A", "Up"},
      {"\033\033[A", "ESC Up"},
      {"\033[3~", "DEL"},
      {"\177", "DEL"},
      {"\033[5~x", "PgUp x"},
      {"\033[", "ESC ["},  // a key string cut short is only its bytes
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.name, std::string(pretty_keyseq(c.keys))) << c.keys;
  term_ku = saved_ku;
  term_kx = saved_kx;
  term_kP = saved_kP;
}

class Documentation : public ::testing::Test {
 protected:
  void SetUp() override { start_reader(); }
};

TEST_F(Documentation, ReferencesBecomeKeys) {
  // In the case with width 10, "q" is padded with nine blanks and the two blanks of the text
  // follow, eleven in all. The number 0 counts as no argument, so that case gives just "n".
  struct Case {
    const char *text;
    int help_is_only_window_p;
    const char *result;
  } cases[] = {
      {"Type \\[get-help-window] for help, \\[menu-item] for menu item.", 0,
       "Type h for help, m for menu item."},
      {"\\%-10[quit]  Quit", 0, "q           Quit"},
      {"[\\%4[quit]]", 0, "[   q]"},
      {"[\\%-4.2[execute-command]]", 0, "[M-  ]"},
      {"\\[5next-node]", 0, "M-5 n"},
      {"\\[-3next-node]", 0, "M--3 n"},
      {"\\[0next-node]", 0, "n"},
      {"\\[quit-help]", 0, "x"},
      {"\\[quit-help]", 1, "l"},
      {"\\[describe-variable]", 0, "M-x describe-variable"},
      {"\\[do-lowercase-version]", 0, "M-x do-lowercase-version"},
      {"\\[no-such-command]", 0, "N/A"},
      {"100\\% \\x \\", 0, "100\\% \\x \\"},  // not references
      {"\\[quit", 0, "q"},                    // runs to the end
      {"a %s %n b", 0, "a %s %n b"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.result, std::string(replace_in_documentation(c.text, c.help_is_only_window_p)))
        << c.text;
}

TEST_F(Documentation, CommandDocumentation) {
  EXPECT_EQ("Internally used by C-u",
            std::string(function_documentation(command(CMD_info_numeric_arg_digit_loop))));
  EXPECT_EQ("Go to the next matching index item from the last `i' command",
            std::string(function_documentation(command(CMD_info_next_index_match))));
  EXPECT_EQ(command(CMD_info_quit), named_function("quit"));
  // Names must match in full and in case: neither a capital nor a mere prefix finds the row.
  EXPECT_EQ(nullptr, named_function("Quit"));
  EXPECT_EQ(nullptr, named_function("qui"));
  EXPECT_EQ(std::string("next-line"), function_name(command(CMD_info_next_line)));
}

TEST_F(Documentation, WhereIs) {
  EXPECT_EQ("C-x o", std::string(where_is(info_keymap, command(CMD_info_next_window))));
  // The sequence bound most recently: M-x after ESC x.
  EXPECT_EQ("M-x", std::string(where_is(info_keymap, command(CMD_info_execute_command))));
  EXPECT_EQ(nullptr, where_is_internal(info_keymap, command(CMD_describe_variable)));
  // Without keys for execute-command either, nothing.
  KEYMAP *bare = keymap_make_keymap();
  // No recorded sequence belongs to the new map, so the lookups for the command and for
  // execute-command both fail.
  EXPECT_EQ("", std::string(where_is(bare, command(CMD_info_next_window))));
  keymap_discard_keymap(bare, nullptr);
  // The last character of the set in "hello" is the second "l", at offset 3; the order within the
  // set does not matter.
  EXPECT_STREQ("lo", strrpbrk("hello", "le"));
  EXPECT_EQ(nullptr, strrpbrk("hello", "xyz"));
}

}  // namespace
