/*
 * Turns typed keys into command calls and builds the count those commands receive.
 * info_dispatch_on_key looks a key up in a key map and either runs the bound handler, tries the
 * lower-case key, or reads another key and recurses into the map of a prefix. The numeric-argument
 * loop reads its own keys, updates the shared count and hands the key that ends the argument back
 * to the dispatcher. Both append to one key sequence, which is echoed after a pause and named in
 * error messages.
 */
#include "session/dispatch.h"

#include <sys/select.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <string>

#include "base/report.h"
#include "base/settings.h"
#include "base/text-buffer.h"
#include "i18n.h"
#include "screen/display.h"
#include "screen/terminal.h"
#include "screen/window.h"
#include "session/command-table.h"
#include "session/documentation.h"
#include "session/echo-area.h"
#include "session/input.h"
#include "session/loop.h"
#include "xalloc.h"

char *info_keyseq = nullptr;
int info_keyseq_index = 0;
int info_keyseq_size = 0;
int info_keyseq_displayed_p = 0;

// The dispatcher does not reset these after a command; they hold until info_initialize_numeric_arg
// runs, so a count survives the prefix keys typed after it.
int info_numeric_arg = 1;
int info_numeric_arg_sign = 1;
int info_explicit_arg = 0;

namespace {

// The lower-case form of a key, meta bit kept.
unsigned char lowercase_key(unsigned char key) {
  // The meta bit is taken off before tolower and put back after it: 0xC1 (meta A) becomes 0x41,
  // then 0x61, then 0xE1.
  if (key > 128) return static_cast<unsigned char>(tolower(key & 0x7f) | 0x80);
  return static_cast<unsigned char>(tolower(key));
}

bool bound_to(const KEYMAP_ENTRY &entry, COMMAND_FUNCTION *handler) {
  return entry.kind == KM_COMMAND && entry.command && entry.command->handler == handler;
}

// The numeric-argument commands dispatch the command they end with, which
// records itself; they are not recorded over it, so that a count before
// quit still quits and one before next-line keeps the goal column.
bool records_itself(COMMAND_FUNCTION *handler) {
  return handler == info_universal_argument || handler == info_add_digit_to_numeric_arg ||
         handler == info_numeric_arg_digit_loop;
}

}  // namespace

void initialize_keyseq() {
  info_keyseq_index = 0;
  info_keyseq_displayed_p = 0;
  if (info_keyseq) info_keyseq[0] = '\0';
}

void add_char_to_keyseq(unsigned char key) {
  append_terminated(&info_keyseq, &info_keyseq_index, &info_keyseq_size, 10,
                    static_cast<char>(key));
}

void display_info_keyseq(int expecting_future_input) {
  std::string rep;
  if (info_keyseq) pretty_keyseq_internal(info_keyseq, static_cast<size_t>(info_keyseq_index), rep);
  if (expecting_future_input) rep += '-';
  if (echo_area_is_active) {
    inform_in_echo_area(rep.c_str());
  } else {
    window_message_in_echo_area("%s", rep.c_str());
    display_cursor_at_point(active_window);
  }
  // From here on, each further key of the sequence is echoed at once instead of after a pause.
  info_keyseq_displayed_p = 1;
}

void dispatch_error(const char *keyseq) {
  // The current sequence is named by its length, so that a C-@ in it is
  // named too instead of ending it.
  std::string rep;
  if (keyseq == info_keyseq && keyseq)
    pretty_keyseq_internal(keyseq, static_cast<size_t>(info_keyseq_index), rep);
  else if (keyseq)
    pretty_keyseq_internal(keyseq, rep);
  if (!echo_area_is_active) {
    info_error(_("Unknown command (%s)."), rep.c_str());
    return;
  }
  terminal_ring_bell();
  TEXT_BUFFER buf;
  text_buffer_init(&buf);
  text_buffer_printf(&buf, _("`%s' is invalid"), rep.c_str());
  inform_in_echo_area(buf.base);
  text_buffer_free(&buf);
}

unsigned char info_get_another_input_char() {
  if (info_keyseq_displayed_p) {
    display_info_keyseq(1);
  } else if (!info_any_buffered_input_p() && !info_input_pending_p()) {
    int fd = info_input_fd();
    // FD_SET is undefined for a descriptor outside this range; such input is read without the
    // timed echo.
    if (fd >= 0 && fd < FD_SETSIZE) {
      fd_set readfds;
      FD_ZERO(&readfds);
      FD_SET(fd, &readfds);
      struct timeval timeout = {1, 750};
      // Only 0 means that the time ran out; a ready key or an interrupted wait goes straight to
      // the read.
      if (select(fd + 1, &readfds, nullptr, nullptr, &timeout) == 0) display_info_keyseq(1);
    }
  }
  return info_get_input_char();
}

void info_dispatch_on_key(unsigned char key, KEYMAP *map) {
  if (!map) {
    add_char_to_keyseq(key);
    dispatch_error(info_keyseq);
    return;
  }
  const KEYMAP_ENTRY &entry = map->entries[key];
  if (entry.kind == KM_COMMAND) {
    COMMAND *command = entry.command;
    if (!command || !command->handler) {
      add_char_to_keyseq(key);
      dispatch_error(info_keyseq);
      return;
    }
    COMMAND_FUNCTION *handler = command->handler;
    if (handler == info_do_lowercase_version) {
      unsigned char lower = lowercase_key(key);
      // Ends the recursion: a key that is already lower case would come back here for ever. The
      // capital is not added to the sequence, the recursive call adds the lower-case key.
      if (lower == key) {
        add_char_to_keyseq(key);
        dispatch_error(info_keyseq);
        return;
      }
      info_dispatch_on_key(lower, map);
      return;
    }
    add_char_to_keyseq(key);
    if (info_keyseq_displayed_p) display_info_keyseq(0);
    // The handler may change the active window, so the window the command was run from is noted
    // first.
    WINDOW *where = active_window;
    handler(active_window, info_numeric_arg * info_numeric_arg_sign, key);
    if (!info_input_pending_p() && !records_itself(handler)) {
      if (where == the_echo_area)
        ea_last_executed_command = handler;
      else
        info_last_executed_command = handler;
    }
    return;
  }
  if (entry.kind == KM_KEYMAP) {
    add_char_to_keyseq(key);
    if (!entry.keymap) {
      dispatch_error(info_keyseq);
      return;
    }
    KEYMAP *next_map = entry.keymap;
    info_dispatch_on_key(info_get_another_input_char(), next_map);
  }
}

void info_initialize_numeric_arg() {
  info_numeric_arg = 1;
  info_numeric_arg_sign = 1;
  info_explicit_arg = 0;
}

void info_numeric_arg_digit_loop(WINDOW *window, int, unsigned char key) {
  KEYMAP *map = window && window->keymap ? window->keymap : info_keymap;
  // Zero means that a key must be read. A digit command passes the key that started it, which the
  // dispatcher has already added to the sequence.
  int current = key;
  for (;;) {
    if (!current) {
      // Finishes a redisplay that typeahead cut short, before waiting for the user.
      if (display_was_interrupted_p && !info_any_buffered_input_p())
        display_update_display(windows);
      if (active_window != the_echo_area) display_cursor_at_point(active_window);
      current = info_get_another_input_char();
      add_char_to_keyseq(static_cast<unsigned char>(current));
    }
    unsigned char typed = static_cast<unsigned char>(current);
    current = 0;
    const KEYMAP_ENTRY &entry = map->entries[typed];
    if (bound_to(entry, info_universal_argument)) {
      info_numeric_arg = saturate(static_cast<int64_t>(info_numeric_arg) * 4);
      continue;
    }
    int c = typed > 128 ? typed & 0x7f : typed;
    if (isdigit(c)) {
      int digit = c - '0';
      // The first digit replaces the value so far and later ones append: universal-argument, 1, 2
      // gives 4, then 1, then 12.
      info_numeric_arg =
          info_explicit_arg ? saturate(static_cast<int64_t>(info_numeric_arg) * 10 + digit) : digit;
      info_explicit_arg = 1;
      continue;
    }
    // A minus counts only before the first digit. It also drops the 4 of universal-argument, so a
    // lone minus means -1, and minus then 5 means -5.
    if (c == '-' && !info_explicit_arg) {
      info_numeric_arg_sign = -1;
      info_numeric_arg = 1;
      continue;
    }
    // The dispatcher adds the key itself; left in place, it would stand in the sequence twice.
    if (info_keyseq_index > 0) info_keyseq[--info_keyseq_index] = '\0';
    // A key that would enter this loop again (a minus bound to
    // add-digit-to-numeric-arg after digits, or any key bound to it that is
    // no digit) ends the argument instead of recursing without end.
    if (bound_to(entry, info_add_digit_to_numeric_arg)) return;
    info_dispatch_on_key(typed, map);
    return;
  }
}

void info_add_digit_to_numeric_arg(WINDOW *window, int count, unsigned char key) {
  info_numeric_arg_digit_loop(window, count, key);
}

void info_universal_argument(WINDOW *window, int count, unsigned char) {
  // Repeats multiply, the later ones inside the loop: 4, then 16.
  info_numeric_arg = saturate(static_cast<int64_t>(info_numeric_arg) * 4);
  info_numeric_arg_digit_loop(window, count, 0);
}

void info_abort_key(WINDOW *, int, unsigned char) {
  // The report rings the bell when errors-ring-bell is on: once either way.
  if (!info_error_rings_bell_p) terminal_ring_bell();
  info_error("%s", _("Quit"));
  info_initialize_numeric_arg();
  info_clear_pending_input();
  info_last_executed_command = nullptr;
}

void info_quit(WINDOW *, int, unsigned char) {}

// Empty because info_dispatch_on_key recognises this handler by its address and dispatches the
// lower-case key instead of calling it.
void info_do_lowercase_version(WINDOW *, int, unsigned char) {}

// An int product or sum that saturates instead of overflowing.
int saturate(int64_t value) {
  // Callers must widen to 64 bits before multiplying: 2147483647 * 4 arrives as 8589934588 and is
  // cut to 2147483647.
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}
