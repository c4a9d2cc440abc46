// The handlers of the commands that the session layer itself defines
// (dispatch and the numeric argument, the echo area's editing, the user
// variables), for the unit tests of session/ that run them. The program
// installs every row of the command table (install_commands, commands/).
#pragma once

#include <utility>

#include "session/command-table.h"

inline void install_session_commands() {
  const std::pair<command_number, COMMAND_FUNCTION *> rows[] = {
      {CMD_info_abort_key, info_abort_key},
      {CMD_info_quit, info_quit},
      {CMD_info_do_lowercase_version, info_do_lowercase_version},
      {CMD_info_add_digit_to_numeric_arg, info_add_digit_to_numeric_arg},
      {CMD_info_universal_argument, info_universal_argument},
      {CMD_info_numeric_arg_digit_loop, info_numeric_arg_digit_loop},
      {CMD_ea_forward, ea_forward},
      {CMD_ea_backward, ea_backward},
      {CMD_ea_beg_of_line, ea_beg_of_line},
      {CMD_ea_end_of_line, ea_end_of_line},
      {CMD_ea_forward_word, ea_forward_word},
      {CMD_ea_backward_word, ea_backward_word},
      {CMD_ea_delete, ea_delete},
      {CMD_ea_rubout, ea_rubout},
      {CMD_ea_abort, ea_abort},
      {CMD_ea_newline, ea_newline},
      {CMD_ea_quoted_insert, ea_quoted_insert},
      {CMD_ea_insert, ea_insert},
      {CMD_ea_tab_insert, ea_tab_insert},
      {CMD_ea_transpose_chars, ea_transpose_chars},
      {CMD_ea_yank, ea_yank},
      {CMD_ea_yank_pop, ea_yank_pop},
      {CMD_ea_kill_line, ea_kill_line},
      {CMD_ea_backward_kill_line, ea_backward_kill_line},
      {CMD_ea_kill_word, ea_kill_word},
      {CMD_ea_backward_kill_word, ea_backward_kill_word},
      {CMD_ea_possible_completions, ea_possible_completions},
      {CMD_ea_complete, ea_complete},
      {CMD_ea_scroll_completions_window, ea_scroll_completions_window},
      {CMD_describe_variable, describe_variable},
      {CMD_set_variable, set_variable},
  };
  for (const auto &[number, handler] : rows)
    function_doc_array[number].handler = handler;
}
