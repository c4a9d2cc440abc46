// The session layer's part of the reset between unit tests: no window
// histories, no texts waiting to be freed, no key maps, no typed-ahead keys
// or keystroke record, no line being read, and the handlers of the command
// table, the user variables, the numeric argument and the echo area's flags
// as they were.

#include <cstdlib>
#include <initializer_list>

#include "session/command-table.h"
#include "session/dispatch.h"
#include "session/echo-area.h"
#include "session/history.h"
#include "session/input.h"
#include "session/keymap.h"
#include "session/loop.h"
#include "session/variables.h"
#include "testing/loop-test.h"
#include "testing/reset.h"

namespace {

void reset_session() {
  loop_test::keys.reset();
  loop_test::written.clear();
  loop_test::parts.clear();
  KeyPipe::drain_input();
  close_dribble_file();

  forget_all_histories();
  free(info_windows);
  info_windows = nullptr;
  info_windows_slots = 0;
  // The texts themselves are left: a test may have freed them already.
  free(gcable_pointers);
  gcable_pointers = nullptr;
  gcable_pointers_index = gcable_pointers_slots = 0;

  if (info_keymap) keymap_discard_keymap(info_keymap, nullptr);
  if (echo_area_keymap) keymap_discard_keymap(echo_area_keymap, nullptr);
  info_keymap = echo_area_keymap = nullptr;
}

const bool registered = [] {
  for (COMMAND &row : function_doc_array)
    keep_global(row.handler);
  // Every user variable through the table that set-variable uses, so that
  // a new one needs no line here.
  for (INFO_VARIABLE *variable = info_variables; variable->name; variable++)
    keep_global(*variable->value);
  keep_global(node_change_notifier);
  keep_global(info_input_stream);
  for (int *flag :
       {&info_keyseq_index, &info_keyseq_displayed_p, &info_numeric_arg, &info_numeric_arg_sign,
        &info_explicit_arg, &echo_area_is_active, &info_aborted_echo_area,
        &echo_area_last_command_was_kill, &input_line_beg, &input_line_end, &input_line_point,
        &calling_window_pagetop, &kill_ring_index, &kill_ring_loc, &max_retained_kills,
        &echo_area_must_complete_p, &quit_info_immediately})
    keep_global(*flag);
  keep_global(input_line_prompt);
  keep_global(calling_window);
  keep_global(calling_window_node);
  keep_global(calling_window_point);
  keep_global(echo_area_completion_items);
  keep_global(echo_area_completions_window);
  keep_global(info_last_executed_command);
  keep_global(ea_last_executed_command);
  keep_global(keymap_terminal_keys);
  keep_global(user_info_keys);
  keep_global(user_info_keys_len);
  keep_global(user_ea_keys);
  keep_global(user_ea_keys_len);
  keep_global(user_vars);
  keep_global(user_vars_len);
  add_state_reset(RESET_SESSION, reset_session);
  return true;
}();

}  // namespace
