// The screen layer's part of the reset between unit tests: no windows, no
// screen image, no message in the echo area, the terminal's hooks, settings
// and strings as they were, and a blank fake terminal.

#include <initializer_list>

#include "screen/display.h"
#include "screen/signals.h"
#include "screen/terminal.h"
#include "screen/window.h"
#include "testing/fake-terminal.h"
#include "testing/reset.h"

namespace {

void reset_screen() {
  // The records of the windows are left to leak: a test may still name them
  // in structures of its own that go with it.
  free_echo_area();
  old_echo_area_nodes_index = 0;
  windows = active_window = the_screen = the_echo_area = nullptr;
  free_display(the_display);
  the_display = nullptr;
  fake.reset(0, 0);
  signals_reset_for_tests();
}

const bool registered = [] {
  keep_global(terminal_goto_xy_hook);
  keep_global(terminal_put_text_hook);
  keep_global(terminal_write_chars_hook);
  keep_global(terminal_clear_to_eol_hook);
  keep_global(terminal_clear_screen_hook);
  keep_global(terminal_up_line_hook);
  keep_global(terminal_down_line_hook);
  keep_global(terminal_begin_inverse_hook);
  keep_global(terminal_end_inverse_hook);
  keep_global(terminal_ring_bell_hook);
  keep_global(terminal_scroll_terminal_hook);
  keep_global(terminal_new_terminal_hook);
  keep_global(terminal_get_screen_size_hook);
  keep_global(terminal_initialize_terminal_hook);
  keep_global(terminal_prep_terminal_hook);
  keep_global(terminal_unprep_terminal_hook);
  for (int *flag :
       {&screenwidth, &screenheight, &terminal_is_dumb_p, &terminal_can_scroll,
        &terminal_has_visible_bell_p, &terminal_use_visible_bell_p, &terminal_prepared_p,
        &display_inhibited, &display_was_interrupted_p, &window_scroll_step})
    keep_global(*flag);
  for (const char **string :
       {&term_name,    &term_goto,      &term_clreol,     &term_clrpag,  &term_AL,
        &term_al,      &term_DL,        &term_dl,         &term_invbeg,  &term_invend,
        &term_up,      &term_dn,        &visible_bell,    &audible_bell, &term_begin_use,
        &term_end_use, &term_keypad_on, &term_keypad_off, &term_ku,      &term_kd,
        &term_kr,      &term_kl,        &term_kP,         &term_kN,      &term_kh,
        &term_ke,      &term_ki,        &term_kx})
    keep_global(*string);
  keep_global(original_termios);
  keep_global(ttybuff);
  keep_global(display_typeahead_p);
  keep_global(window_deletion_notifier);
  keep_global(window_default_keymap);
  keep_global(window_echo_area_keymap);
  add_state_reset(RESET_SCREEN, reset_screen);
  return true;
}();

}  // namespace
