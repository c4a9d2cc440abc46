#include "session/loop.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/report.h"
#include "base/settings.h"
#include "base/text-buffer.h"
#include "document/man.h"
#include "i18n.h"
#include "screen/display.h"
#include "screen/signals.h"
#include "screen/terminal.h"
#include "screen/window.h"
#include "session/command-table.h"
#include "session/dispatch.h"
#include "session/documentation.h"
#include "session/echo-area.h"
#include "session/history.h"
#include "session/input.h"

int quit_info_immediately = 0;
COMMAND_FUNCTION *info_last_executed_command = nullptr;
COMMAND_FUNCTION *ea_last_executed_command = nullptr;

namespace {

// The terminal's key strings, as the key maps expect them.
void copy_terminal_keys() {
  keymap_terminal_keys[TK_RIGHT] = term_kr;
  keymap_terminal_keys[TK_LEFT] = term_kl;
  keymap_terminal_keys[TK_UP] = term_ku;
  keymap_terminal_keys[TK_DOWN] = term_kd;
  keymap_terminal_keys[TK_PGUP] = term_kP;
  keymap_terminal_keys[TK_PGDN] = term_kN;
  keymap_terminal_keys[TK_HOME] = term_kh;
  keymap_terminal_keys[TK_END] = term_ke;
  keymap_terminal_keys[TK_DELETE] = term_kx;
  keymap_terminal_keys[TK_INSERT] = term_ki;
}

// Puts the terminal back as the user had it when the program ends with the
// reader's modes in force: running out of memory ends it from anywhere.
void restore_terminal_at_exit() {
  terminal_unprep_terminal();
}

// Shows message in the echo area, runs the session with the windows made so
// far and exits with status 0.
[[noreturn]] void run_with_windows_so_far(const char *message) {
  display_update_display(windows);
  info_error("%s", message);
  info_session();
  exit(0);
}

}  // namespace

namespace {

// Shows a report in the echo area: after the typed text while a line is
// read, else as the echo area's message; not while display is inhibited.
bool show_report(const char *text, size_t len) {
  if (display_inhibited) return false;
  if (info_error_rings_bell_p) terminal_ring_bell();
  if (echo_area_is_active) {
    inform_in_echo_area(std::string(text, len).c_str());
  } else {
    window_message_in_echo_area("%.*s", static_cast<int>(len), text);
  }
  return true;
}

void show_decompression_notice(const char *text) {
  message_in_echo_area("%s", text);
}

}  // namespace

void info_install_session_hooks() {
  info_report_sink = show_report;
  filesys_show_notice = show_decompression_notice;
  filesys_remove_notice = unmessage_in_echo_area;
  display_typeahead_p = info_any_buffered_input_p;
  manpage_text_moved_hook = renew_manpage_nodes;
}

void initialize_info_session(NODE *node, int clear_screen) {
  const char *term = getenv("TERM");
  terminal_initialize_terminal(term);
  if (terminal_is_dumb_p) {
    info_error(msg_term_too_dumb, term ? term : "dumb");
    exit(1);
  }
  static bool restore_registered = false;
  if (!restore_registered) {
    atexit(restore_terminal_at_exit);
    restore_registered = true;
  }
  if (clear_screen) {
    terminal_prep_terminal();
    terminal_clear_screen();
  }
  copy_terminal_keys();
  initialize_info_keymaps();
  window_default_keymap = info_keymap;
  window_echo_area_keymap = echo_area_keymap;
  window_initialize_windows(screenwidth, screenheight);
  initialize_info_signal_handler();
  display_initialize_display(screenwidth, screenheight);
  info_set_node_of_window(0, active_window, node);
  window_deletion_notifier = forget_window_and_nodes;
  if (!info_input_stream) {
    setvbuf(stdin, nullptr, _IONBF, 0);
    info_input_stream = stdin;
  }
  info_install_session_hooks();
}

void begin_info_session(NODE *node) {
  initialize_info_session(node, 1);
  display_startup_message_and_start();
}

void begin_multiple_window_info_session(const char *filename, char **nodenames) {
  bool started = false;
  for (char **name = nodenames; name && *name; name++) {
    NODE *node = info_get_node(filename, *name, NODE_NAME_DEFAULT);
    if (!node) break;
    if (!started) {
      initialize_info_session(node, 1);
      started = true;
      continue;
    }
    WINDOW *tallest = nullptr;
    for (WINDOW *w = windows; w; w = w->next)
      if (!tallest || w->height > tallest->height) tallest = w;
    if (!tallest || tallest->height == 0) {
      free(node);
      run_with_windows_so_far(msg_cant_find_window);
    }
    active_window = tallest;
    WINDOW *made = window_make_window(node);
    if (!made) {
      free(node);
      run_with_windows_so_far(msg_win_too_small);
    }
    window_tile_windows(1);
    remember_window_and_node(made, node);
  }
  if (!started) {
    // The first name was found before; it can only vanish with its file.
    info_error(msg_cant_find_node, nodenames && *nodenames ? *nodenames : "Top");
    exit(1);
  }
  display_startup_message_and_start();
}

void display_startup_message_and_start() {
  if (const char *report = key_file_first_message()) {
    // A damaged key file was reported on standard error, beneath the
    // screen: the user learns of it here instead of being welcomed.
    window_message_in_echo_area("%s", report);
  } else {
    // The version goes into the catalogue's text first; the key names then
    // replace the references, and the result is shown as plain text, so
    // that no key name is ever read as a format.
    TEXT_BUFFER text;
    text_buffer_init(&text);
    text_buffer_printf(&text,
                       _("Welcome to Info version %s. Type \\[get-help-window] for help, "
                         "\\[menu-item] for menu item."),
                       info_version);
    window_message_in_echo_area("%s", replace_in_documentation(text.base, 0));
    text_buffer_free(&text);
  }
  info_session();
}

void info_session() {
  display_update_display(windows);
  info_last_executed_command = nullptr;
  info_read_and_dispatch();
  info_end_session();
}

void info_end_session() {
  terminal_goto_xy(0, screenheight - 1);
  terminal_clear_to_eol();
  fflush(stdout);
  terminal_unprep_terminal();
  close_dribble_file();
}

void info_read_and_dispatch() {
  while (!quit_info_immediately) {
    if (!info_last_executed_command ||
        (info_last_executed_command != command_handler(CMD_info_next_line) &&
         info_last_executed_command != command_handler(CMD_info_prev_line)))
      active_window->goal_column = -1;
    int kills = 0;
    if (echo_area_is_active) {
      kills = echo_area_last_command_was_kill;
      echo_area_prep_read();
    }
    if (!info_any_buffered_input_p()) display_update_display(windows);
    display_cursor_at_point(active_window);
    info_initialize_numeric_arg();
    initialize_keyseq();
    unsigned char key = info_get_input_char();
    if (!echo_area_is_active) window_clear_echo_area();
    info_error_was_printed = 0;
    info_dispatch_on_key(key, active_window->keymap);
    bool done = false;
    if (echo_area_is_active) {
      if (echo_area_last_command_was_kill == kills) echo_area_last_command_was_kill = 0;
      if (ea_last_executed_command == ea_newline || info_aborted_echo_area) {
        ea_last_executed_command = nullptr;
        done = true;
      }
      if (info_last_executed_command == info_quit) quit_info_immediately = 1;
    } else if (info_last_executed_command == info_quit) {
      done = true;
    }
    if (done) break;
  }
}
