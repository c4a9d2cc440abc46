#include "session.h"

#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <unordered_set>
#include <vector>

#include "display.h"
#include "doc.h"
#include "dribble.h"
#include "echo-area.h"
#include "filesys.h"
#include "footnotes.h"
#include "i18n.h"
#include "info-utils.h"
#include "info.h"
#include "infodoc.h"
#include "infomap.h"
#include "man.h"
#include "mbiter.h"
#include "mbstr.h"
#include "nodes.h"
#include "report.h"
#include "search.h"
#include "settings.h"
#include "signals.h"
#include "terminal.h"
#include "variables.h"
#include "window.h"
#include "xalloc.h"

int quit_info_immediately = 0;
COMMAND_FUNCTION *info_last_executed_command = nullptr;
COMMAND_FUNCTION *ea_last_executed_command = nullptr;

FILE *info_input_stream = nullptr;

char *info_keyseq = nullptr;
int info_keyseq_index = 0;
int info_keyseq_size = 0;
int info_keyseq_displayed_p = 0;

int info_numeric_arg = 1;
int info_numeric_arg_sign = 1;
int info_explicit_arg = 0;

INFO_WINDOW **info_windows = nullptr;
int info_windows_index = 0;
int info_windows_slots = 0;

// Input and typeahead.

namespace {

const int kRingSize = 512;

// The pushed-back key (0: none), and whether it still has to go into the
// keystroke record: a key that a command gives back was recorded when it
// was first handed out, a C-g taken from the typeahead was not.
int pending_input_character = 0;
bool pending_input_unrecorded = false;

unsigned char info_input_buffer[kRingSize];
int push_index = 0, pop_index = 0;

// True while the input stream is a --restore file.
bool input_from_file = false;

int input_fd() {
  return fileno(info_input_stream ? info_input_stream : stdin);
}

void store_in_ring(unsigned char key) {
  info_input_buffer[push_index] = key;
  push_index = (push_index + 1) % kRingSize;
}

// True when fd has input (or its end) to read now: a poll with a zero
// time-out, so the descriptor never leaves blocking mode.
bool readable_now(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  int n;
  do
    n = poll(&p, 1, 0);
  while (n < 0 && errno == EINTR);
  return n > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

// Reads one byte from the input stream, waiting for it; the waits watch the
// signal handler's wake-up descriptor too, so that a resize or a return from
// a stop is redrawn at once. Switches from a --restore file to standard
// input at its end; ends the program when the terminal's input ends.
unsigned char read_key_waiting() {
  for (;;) {
    info_signal_pending_work();
    int fd = input_fd();
    struct pollfd p[2] = {{fd, POLLIN, 0}, {info_signal_wakeup_fd(), POLLIN, 0}};
    int n = poll(p, p[1].fd >= 0 ? 2 : 1, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0 && !(p[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
    unsigned char c;
    ssize_t got = read(fd, &c, 1);
    if (got == 1) return c;
    if (got < 0 && errno == EINTR) continue;
    if (input_from_file) {
      fclose(info_input_stream);
      info_input_stream = stdin;
      input_from_file = false;
      display_inhibited = 0;
      if (windows) {
        display_update_display(windows);
        display_cursor_at_point(active_window);
      }
      continue;
    }
    terminal_unprep_terminal();
    close_dribble_file();
    exit(0);
  }
}

}  // namespace

int info_input_buffer_space_available() {
  return (pop_index - push_index - 1 + kRingSize) % kRingSize;
}

void info_push_typeahead(unsigned char key) {
  if (key == 7) {
    // C-g drops what was typed before it and is handed out next.
    push_index = pop_index;
    pending_input_character = key;
    pending_input_unrecorded = true;
    return;
  }
  store_in_ring(key);
}

int info_get_key_from_typeahead(unsigned char *key) {
  if (push_index == pop_index) return 0;
  *key = info_input_buffer[pop_index];
  pop_index = (pop_index + 1) % kRingSize;
  return 1;
}

void info_gather_typeahead() {
  int space = info_input_buffer_space_available();
  if (space <= 0) return;
  int fd = input_fd();
  if (!readable_now(fd)) return;
  unsigned char buf[kRingSize];
  ssize_t n = read(fd, buf, static_cast<size_t>(space));
  for (ssize_t i = 0; i < n; i++) {
    // A keystroke record is replayed as it stands: its C-g was handed out
    // in the recorded run and must not drop the keys around it.
    if (input_from_file)
      store_in_ring(buf[i]);
    else
      info_push_typeahead(buf[i]);
  }
}

int info_any_buffered_input_p() {
  info_gather_typeahead();
  return push_index != pop_index;
}

void info_set_pending_input(unsigned char key) {
  pending_input_character = key;
  pending_input_unrecorded = false;
}

int info_input_pending_p() {
  return pending_input_character;
}

void info_clear_pending_input() {
  pending_input_character = 0;
  pending_input_unrecorded = false;
}

unsigned char info_get_input_char() {
  info_gather_typeahead();
  unsigned char key;
  bool record = true;
  if (pending_input_character) {
    key = static_cast<unsigned char>(pending_input_character);
    // A key given back by a command is already in the record once; writing
    // it again would make a replay run it twice.
    record = pending_input_unrecorded;
    info_clear_pending_input();
  } else if (!info_get_key_from_typeahead(&key)) {
    key = read_key_waiting();
  }
  if (record) dribble(key);
  return key;
}

void info_set_input_from_file(const char *filename) {
  FILE *f = fopen(filename, "r");
  if (!f) return;
  if (info_input_stream && info_input_stream != stdin) fclose(info_input_stream);
  info_input_stream = f;
  input_from_file = true;
  display_inhibited = 1;
}

// Key sequences and dispatch.

namespace {

// An int product or sum that saturates instead of overflowing.
int saturate(int64_t value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// The lower-case form of a key, meta bit kept.
unsigned char lowercase_key(unsigned char key) {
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
    int fd = input_fd();
    if (fd >= 0 && fd < FD_SETSIZE) {
      fd_set readfds;
      FD_ZERO(&readfds);
      FD_SET(fd, &readfds);
      struct timeval timeout = {1, 750};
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

// The numeric argument.

void info_initialize_numeric_arg() {
  info_numeric_arg = 1;
  info_numeric_arg_sign = 1;
  info_explicit_arg = 0;
}

void info_numeric_arg_digit_loop(WINDOW *window, int, unsigned char key) {
  KEYMAP *map = window && window->keymap ? window->keymap : info_keymap;
  int current = key;
  for (;;) {
    if (!current) {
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
      info_numeric_arg =
          info_explicit_arg ? saturate(static_cast<int64_t>(info_numeric_arg) * 10 + digit) : digit;
      info_explicit_arg = 1;
      continue;
    }
    if (c == '-' && !info_explicit_arg) {
      info_numeric_arg_sign = -1;
      info_numeric_arg = 1;
      continue;
    }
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
  info_numeric_arg = saturate(static_cast<int64_t>(info_numeric_arg) * 4);
  info_numeric_arg_digit_loop(window, count, 0);
}

// The small commands of dispatch.

void info_abort_key(WINDOW *, int, unsigned char) {
  // The report rings the bell when errors-ring-bell is on: once either way.
  if (!info_error_rings_bell_p) terminal_ring_bell();
  info_error("%s", _("Quit"));
  info_initialize_numeric_arg();
  info_clear_pending_input();
  info_last_executed_command = nullptr;
}

void info_move_to_window_line(WINDOW *window, int count, unsigned char) {
  // A node without lines has nowhere to go.
  if (!window->node || window->line_count == 0 || !window->line_starts) return;
  const int64_t top = window->pagetop, height = static_cast<int64_t>(window->height);
  int64_t line;
  if (!info_explicit_arg && count == 1)
    line = top + height / 2;
  else if (count < 0)
    line = top + height + count;
  else
    line = top + count;
  if (line > top + height - 1) line = top + height - 1;
  if (line < top) line = top;
  const int64_t last = static_cast<int64_t>(window->line_count) - 1;
  if (line > last) line = last;
  if (line < 0) line = 0;
  window->point = window->line_starts[line] - window->node->contents;
}

void info_redraw_display(WINDOW *window, int count, unsigned char) {
  if ((!info_explicit_arg && count == 1) || echo_area_is_active) {
    terminal_clear_screen();
    display_clear_display(the_display);
    window_mark_chain(windows, WINDOW_NEEDS_UPDATE);
    display_update_display(windows);
    return;
  }
  const int64_t height = static_cast<int64_t>(window->height);
  int64_t desired = count >= 0 ? count : height + count;
  if (desired > height - 1) desired = height - 1;
  if (desired < 0) desired = 0;
  const int64_t point_line = window_line_of_point(window) - window->pagetop;
  if (point_line != desired)
    set_window_pagetop(window, saturate(window->pagetop + (point_line - desired)));
}

void info_quit(WINDOW *, int, unsigned char) {}

void info_do_lowercase_version(WINDOW *, int, unsigned char) {}

// Window histories.

namespace {

// True when a history other than except, or a window other than
// except_window, holds node.
bool node_held_elsewhere(const NODE *node, const INFO_WINDOW *except, const WINDOW *except_window) {
  for (int i = 0; i < info_windows_index; i++) {
    const INFO_WINDOW *iw = info_windows[i];
    if (iw == except) continue;
    for (int j = 0; j < iw->nodes_index; j++)
      if (iw->nodes[j] == node) return true;
  }
  for (const WINDOW *w = windows; w; w = w->next)
    if (w != except_window && w->node == node) return true;
  return false;
}

// Frees a generated node record that entry index of iw held, unless another
// entry of iw, another history or another window still holds it.
void release_generated_node(INFO_WINDOW *iw, int index, NODE *node) {
  if (!internal_info_node_p(node)) return;
  for (int j = 0; j < iw->nodes_index; j++)
    if (j != index && iw->nodes[j] == node) return;
  if (node_held_elsewhere(node, iw, nullptr)) return;
  free(node);
}

}  // namespace

INFO_WINDOW *get_info_window_of_window(WINDOW *window) {
  for (int i = 0; i < info_windows_index; i++)
    if (info_windows[i]->window == window) return info_windows[i];
  return nullptr;
}

void remember_window_and_node(WINDOW *window, NODE *node) {
  INFO_WINDOW *iw = get_info_window_of_window(window);
  if (!iw) {
    iw = static_cast<INFO_WINDOW *>(xzalloc(sizeof(INFO_WINDOW)));
    iw->window = window;
    append_terminated(&info_windows, &info_windows_index, &info_windows_slots, 10, iw);
  }
  if (iw->nodes_index > 0 && iw->current >= 0 && iw->current < iw->nodes_index) {
    NODE *shown = iw->nodes[iw->current];
    if (shown && node && shown->contents == node->contents &&
        iw->pagetops[iw->current] == window->pagetop && iw->points[iw->current] == window->point) {
      // The same place again. The entry takes the window's record, so that
      // the place is saved into it when the window moves on.
      if (shown != node) {
        iw->nodes[iw->current] = node;
        release_generated_node(iw, iw->current, shown);
      }
      return;
    }
  }
  if (grow_terminated_slots(iw->nodes_index, &iw->nodes_slots, 20)) {
    size_t n = static_cast<size_t>(iw->nodes_slots);
    iw->nodes = xresize_array(iw->nodes, n);
    iw->pagetops = xresize_array(iw->pagetops, n);
    iw->points = xresize_array(iw->points, n);
  }
  int i = iw->nodes_index;
  iw->nodes[i] = node;
  iw->pagetops[i] = window->pagetop;
  iw->points[i] = static_cast<long>(window->point);
  iw->current = i;
  iw->nodes_index = i + 1;
  iw->nodes[i + 1] = nullptr;
  iw->pagetops[i + 1] = 0;
  iw->points[i + 1] = 0;
}

void set_remembered_pagetop_and_point(WINDOW *window) {
  INFO_WINDOW *iw = get_info_window_of_window(window);
  if (!iw || iw->nodes_index == 0 || iw->current < 0 || iw->current >= iw->nodes_index) return;
  if (iw->nodes[iw->current] != window->node) return;
  iw->pagetops[iw->current] = window->pagetop;
  iw->points[iw->current] = static_cast<long>(window->point);
}

void info_set_node_of_window(int, WINDOW *window, NODE *node) {
  // Whatever the caller asked, the place left is saved, so that going back
  // to this entry returns to it.
  set_remembered_pagetop_and_point(window);
  window_set_node_of_window(window, node);
  remember_window_and_node(window, node);
  if (auto_footnotes_p) info_get_or_remove_footnotes(window);
}

void info_show_listing(WINDOW *window, WINDOW *target, NODE *node) {
  set_remembered_pagetop_and_point(window);
  if (!target) {
    WINDOW *was_active = active_window;
    active_window = window;
    target = window_make_window(node);
    active_window = was_active;
  }
  if (!target) target = window;
  target->flags |= WINDOW_TRUNCATED;
  if (!node) return;
  window_set_node_of_window(target, node);
  remember_window_and_node(target, node);
  active_window = target;
}

void forget_window_and_nodes(WINDOW *window) {
  int index = -1;
  for (int i = 0; i < info_windows_index; i++)
    if (info_windows[i]->window == window) index = i;
  if (index >= 0) {
    INFO_WINDOW *iw = info_windows[index];
    for (int i = index; i < info_windows_index; i++)
      info_windows[i] = info_windows[i + 1];
    info_windows_index--;
    // Each generated record once, and only when no other history or window
    // holds it; the window itself is about to go.
    for (int j = 0; j < iw->nodes_index; j++) {
      NODE *node = iw->nodes[j];
      if (!internal_info_node_p(node)) continue;
      bool earlier = false;
      for (int k = 0; k < j && !earlier; k++)
        earlier = iw->nodes[k] == node;
      if (earlier || node_held_elsewhere(node, iw, window)) continue;
      free(node);
    }
    free(iw->nodes);
    free(iw->pagetops);
    free(iw->points);
    free(iw);
  }
  consistency_check_info_windows();
}

void renew_manpage_nodes(FILE_BUFFER *fb, const char *old_text, int64_t old_len) {
  if (!info_windows) return;
  const uintptr_t lo = reinterpret_cast<uintptr_t>(old_text);
  for (INFO_WINDOW **iw = info_windows; *iw; iw++) {
    INFO_WINDOW *history = *iw;
    for (int i = 0; i < history->nodes_index; i++) {
      NODE *old = history->nodes[i];
      if (!old || !old->filename || strcmp(old->filename, fb->filename) != 0) continue;
      const uintptr_t begin = reinterpret_cast<uintptr_t>(old->contents);
      if (begin < lo || begin + static_cast<uint64_t>(old->nodelen) > lo + old_len) continue;
      NODE *renewed = manpage_node_of_file_buffer(fb, old->nodename);
      if (!renewed) continue;
      history->nodes[i] = renewed;
      for (WINDOW *w = windows; w; w = w->next) {
        if (w->node != old) continue;
        w->node = renewed;
        recalculate_line_starts(w);
      }
      info_retire_memory(old->nodename);
      info_retire_memory(old);
    }
  }
}

void consistency_check_info_windows() {
  for (int i = 0; i < info_windows_index; i++) {
    if (window_in_chain(info_windows[i]->window)) continue;
    fprintf(stderr, "%s: internal error: a window history outlived its window\n", program_name);
    abort();
  }
}

void set_window_pagetop(WINDOW *window, int desired_top) {
  const int64_t count = static_cast<int64_t>(window->line_count);
  const bool has_lines = window->node && window->line_starts && count > 0;
  int64_t top = desired_top;
  // Past the node's end the last line is shown; a node without lines has
  // only line 0.
  if (has_lines && top > count - 1) top = count - 1;
  if (!has_lines) top = 0;
  if (top < 0) top = 0;
  const int64_t old_top = window->pagetop;
  if (top == old_top) return;
  window->pagetop = static_cast<int32_t>(top);
  const int64_t height = static_cast<int64_t>(window->height);
  if (has_lines) {
    int64_t line = window_line_of_point(window);
    if (line < top || line > top + height - 1)
      window->point = window->line_starts[top] - window->node->contents;
  }
  window->flags |= WINDOW_NEEDS_UPDATE;

  const int64_t shift = top > old_top ? top - old_top : old_top - top;
  if (shift != 1 && shift < height && (height - shift) * 10 >= height) {
    const int first = static_cast<int>(window->first_row), h = static_cast<int>(height),
              s = static_cast<int>(shift);
    if (top > old_top)
      display_scroll_display(first + s, first + h, -s);
    else
      display_scroll_display(first, first + h - s, s);
  }
}

// Session start and the loop.

namespace {

const char kVersion[] = "5.1";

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
                       kVersion);
    window_message_in_echo_area("%s", replace_in_documentation(text.base, 0));
    text_buffer_free(&text);
  }
  info_session();
}

void info_session() {
  display_update_display(windows);
  info_last_executed_command = nullptr;
  info_read_and_dispatch();
  terminal_goto_xy(0, screenheight - 1);
  terminal_clear_to_eol();
  fflush(stdout);
  terminal_unprep_terminal();
  close_dribble_file();
}

void info_read_and_dispatch() {
  while (!quit_info_immediately) {
    if (info_last_executed_command != info_next_line &&
        info_last_executed_command != info_prev_line)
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

char *node_printed_rep(const NODE *node) {
  const char *file = node->main_file ? node->main_file : node->filename;
  const char *name = node->nodename ? node->nodename : "";
  if (!file || !*file) return xstrdup(name);
  std::string rep = std::string("(") + filename_non_directory(file) + ")" + name;
  return xstrdup(rep.c_str());
}

char *program_name_from_file_name(const char *file_name) {
  char *name = xstrdup(filename_non_directory(file_name));
  for (size_t i = strlen(name); i-- > 1;) {
    if (name[i] != '.') continue;
    if (strncmp(name + i, ".inf", 4) == 0 || isdigit(static_cast<unsigned char>(name[i + 1]))) {
      name[i] = '\0';
      break;
    }
  }
  return name;
}

namespace {

// A message node as the echo area shows them: the formatted text and a
// newline, no file, no name, no flags. The caller frees the text and node.
NODE *make_message_node(const char *format, ...) __attribute__((format(printf, 1, 2)));
NODE *make_message_node(const char *format, ...) {
  TEXT_BUFFER buf;
  text_buffer_init(&buf);
  va_list ap;
  va_start(ap, format);
  text_buffer_vprintf(&buf, format, ap);
  va_end(ap);
  text_buffer_add_char(&buf, '\n');
  text_buffer_add_char(&buf, '\0');
  NODE *node = static_cast<NODE *>(xzalloc(sizeof(NODE)));
  node->contents = buf.base;
  node->nodelen = static_cast<int64_t>(buf.used) - 1;
  return node;
}

// The menu item that name chooses: an exact label, else a label equal
// ignoring case, else the first label that begins with name ignoring case.
REFERENCE *choose_menu_item(REFERENCE **menu, const char *name) {
  if (REFERENCE *exact = info_get_labeled_reference(name, menu)) return exact;
  for (REFERENCE **r = menu; *r; r++)
    if (mbscasecmp((*r)->label, name) == 0) return *r;
  size_t n = mbslen(name);
  for (REFERENCE **r = menu; *r; r++)
    if (mbsncasecmp((*r)->label, name, n) == 0) return *r;
  return nullptr;
}

// What the first menu argument names when no menu item does: the Top node
// of an Info file of that name (its directory then goes in front of the
// search path), else a manual page of that name; null for neither.
NODE *file_or_manpage_node(const char *arg) {
  NODE *next = info_get_node(arg, nullptr, NODE_NAME_DEFAULT);
  if (next)
    add_file_directory_to_path(next->main_file ? next->main_file : next->filename);
  else
    next = make_manpage_node(arg);
  return next;
}

// Set once the first menu argument of the run was taken: the file and
// manual-page fallbacks apply to that one argument only, not to a later one
// that happens to have the same name.
bool first_menu_arg_taken = false;

}  // namespace

NODE *info_follow_menus(NODE *node, char **menus, NODE **err_node) {
  if (err_node) *err_node = nullptr;
  for (; menus && *menus; menus++) {
    const char *arg = *menus;
    if (*arg == ' ') arg++;
    bool first = !first_menu_arg_taken;
    first_menu_arg_taken = true;
    NODE *next = nullptr;
    REFERENCE **menu = info_menu_of_node(node);
    if (!menu) {
      // The dir node without entries (the one the reader makes when there is
      // no dir file) lets the first argument name a file as its menu would;
      // any other node without a menu, only a manual page.
      if (first)
        next = node->filename && is_dir_name(filename_non_directory(node->filename))
                   ? file_or_manpage_node(arg)
                   : make_manpage_node(arg);
      if (!next) {
        if (err_node) {
          char *rep = node_printed_rep(node);
          *err_node = make_message_node(_("No menu in node `%s'."), rep);
          free(rep);
        }
        return node;
      }
    } else if (REFERENCE *entry = choose_menu_item(menu, arg)) {
      if (!entry->filename)
        entry->filename = xstrdup(node->main_file ? node->main_file : node->filename);
      next = info_get_node(entry->filename, entry->nodename, NODE_NAME_VERBATIM);
      if (!next && first) next = make_manpage_node(arg);
      if (!next && entry->nodename && strcmp(entry->label, entry->nodename) == 0)
        next = info_get_node(entry->label, nullptr, NODE_NAME_DEFAULT);
      if (!next) {
        if (err_node) {
          char *rep = node_printed_rep(node);
          *err_node = make_message_node(_("Unable to find node referenced by `%s' in `%s'."),
                                        entry->label, rep);
          free(rep);
        }
        info_free_references(menu);
        return node;
      }
    } else {
      if (first) next = file_or_manpage_node(arg);
      if (!next) {
        if (err_node) {
          char *rep = node_printed_rep(node);
          *err_node = make_message_node(_("No menu item `%s' in node `%s'."), arg, rep);
          free(rep);
        }
        info_free_references(menu);
        return node;
      }
    }
    info_free_references(menu);
    free(node);
    node = next;
  }
  return node;
}

// Node lookup commands.

char **split_list_of_nodenames(char *text) {
  std::vector<char *> items;
  char *item = text;
  items.push_back(item);
  for (char *p = text; *p; p++) {
    // A comma that begins an item belongs to it.
    if (*p != ',' || p == item) continue;
    *p = '\0';
    item = p + 1;
    items.push_back(item);
  }
  char **array = xresize_array<char *>(nullptr, items.size() + 1);
  std::copy(items.begin(), items.end(), array);
  array[items.size()] = nullptr;
  return array;
}

REFERENCE *entry_in_menu(const char *label, REFERENCE **menu, int exact_only) {
  if (REFERENCE *exact = info_get_labeled_reference(label, menu)) return exact;
  if (exact_only) return nullptr;
  REFERENCE *prefix = nullptr;
  size_t n = mbslen(label);
  for (REFERENCE **r = menu; r && *r; r++) {
    if (mbscasecmp((*r)->label, label) == 0) return *r;
    if (mbsncasecmp((*r)->label, label, n) == 0) prefix = *r;
  }
  return prefix;
}

namespace {

// The labels of the menu items that lead to a program's invocation node,
// most specific first; "%s" stands for the program name.
const char *const invocation_patterns[] = {
    "%s invocation", "Invoking %s", "Preliminaries", "Invocation", "Command Arguments",
    "Invoking `%s'", "%s options",  "Options",       "Option ",    "Invoking",
    "All options",   "Arguments",   "%s cmdline",    "%s",
};

// pattern with "%s" replaced by program, leading blanks dropped (so that an
// empty program name leaves "invocation" of "%s invocation").
std::string invocation_label(const char *pattern, const char *program) {
  std::string label = pattern;
  size_t at = label.find("%s");
  if (at != std::string::npos) label.replace(at, 2, program);
  size_t start = label.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : label.substr(start);
}

// The file a window's node comes from: the main file of a split document,
// else its own file; "" for a window without a node.
const char *file_of_node(const NODE *node) {
  if (!node) return "";
  if (node->main_file) return node->main_file;
  return node->filename ? node->filename : "";
}

// The catalogue's text with arg filled in, for prompts.
std::string format_prompt(const char *format, const char *arg) {
  TEXT_BUFFER buf;
  text_buffer_init(&buf);
  text_buffer_printf(&buf, format, arg);
  std::string prompt(buf.base, buf.used);
  text_buffer_free(&buf);
  return prompt;
}

}  // namespace

void info_intuit_options_node(WINDOW *window, NODE *node, const char *program) {
  if (!node) return;
  NODE *start = node;
  // Contents of the nodes passed, so that a menu leading back up stops the descent.
  std::unordered_set<const char *> seen = {node->contents};
  const size_t npatterns = sizeof invocation_patterns / sizeof invocation_patterns[0];
  for (;;) {
    REFERENCE **menu = info_menu_of_node(node);
    if (!menu) break;
    REFERENCE *item = nullptr;
    for (size_t i = 0; i < npatterns && !item; i++) {
      std::string label = invocation_label(invocation_patterns[i], program);
      item = entry_in_menu(label.c_str(), menu, i == npatterns - 1);
    }
    if (!item) {
      info_free_references(menu);
      break;
    }
    if (!item->filename) item->filename = xstrdup(file_of_node(node));
    NODE *next = info_get_node(item->filename, item->nodename, NODE_NAME_VERBATIM);
    info_free_references(menu);
    if (!next) break;
    if (!seen.insert(next->contents).second) {
      free(next);
      break;
    }
    // The start node is the caller's; the ones passed on the way are ours.
    if (node != start) free(node);
    node = next;
  }
  info_set_node_of_window(1, window, node);
}

void info_goto_node(WINDOW *window, int, unsigned char) {
  REFERENCE **items = nullptr;
  size_t index = 0, slots = 0;
  FILE_BUFFER *current = file_buffer_of_window(window);
  std::string label;
  for (FILE_BUFFER **fb = info_loaded_files; fb && *fb; fb++) {
    const char *name = (*fb)->filename ? (*fb)->filename : "";
    label = std::string("(") + name + ")*";
    add_completion_item(&items, &index, &slots, 10, label.c_str());
    for (TAG **tag = (*fb)->tags; tag && *tag; tag++) {
      if (*fb == current) {
        add_completion_item(&items, &index, &slots, 100, (*tag)->nodename);
      } else {
        label = std::string("(") + name + ")" + (*tag)->nodename;
        add_completion_item(&items, &index, &slots, 100, label.c_str());
      }
    }
  }
  auto ask = [&](WINDOW *w) {
    char *line = info_read_maybe_completing(w, _("Goto node: "), items);
    info_free_references(items);
    return line;
  };
  info_read_and_act(window, ask, READ_CANONICAL,
                    [](WINDOW *w, char *line) { info_parse_and_select(line, w); });
}

void info_menu_sequence(WINDOW *window, int, unsigned char) {
  auto ask = [](WINDOW *w) { return info_read_in_echo_area(w, _("Follow menus: ")); };
  info_read_and_act(window, ask, READ_CANONICAL, [](WINDOW *w, char *line) {
    NODE *start = info_get_node(nullptr, nullptr, NODE_NAME_DEFAULT);
    if (!start && w->node) start = info_get_node(file_of_node(w->node), "Top", NODE_NAME_DEFAULT);
    char **items = split_list_of_nodenames(line);
    if (!start) {
      info_error(msg_cant_find_node, "Top");
    } else {
      NODE *err_node = nullptr;
      NODE *node = info_follow_menus(start, items, &err_node);
      if (err_node) {
        show_error_node(err_node);
        free(err_node->contents);
        free(err_node);
        free(node);
      } else {
        info_set_node_of_window(1, w, node);
      }
    }
    free(items);
  });
}

void info_goto_invocation_node(WINDOW *window, int, unsigned char) {
  const char *file = file_of_node(window->node);
  char *program = program_name_from_file_name(file);
  std::string prompt = format_prompt(_("Find Invocation node of [%s]: "), program);
  auto ask = [&](WINDOW *w) { return info_read_in_echo_area(w, prompt.c_str()); };
  info_read_and_act(window, ask, READ_ACT_ON_EMPTY, [&](WINDOW *w, char *line) {
    NODE *top = info_get_node(file, "Top", NODE_NAME_DEFAULT);
    if (!top) info_error(msg_cant_find_node, "Top");
    info_intuit_options_node(w, top, *line ? line : program);
    // Top was only the start of the descent unless it is what is shown.
    if (top && w->node != top) free(top);
  });
  free(program);
}

void info_man(WINDOW *window, int, unsigned char) {
  auto ask = [](WINDOW *w) { return info_read_in_echo_area(w, _("Get Manpage: ")); };
  info_read_and_act(window, ask, READ_CANONICAL, [](WINDOW *w, char *line) {
    std::string target = std::string("(*manpages*)") + line;
    info_parse_and_select(target.c_str(), w);
  });
}

void info_top_node(WINDOW *window, int, unsigned char) {
  info_parse_and_select("Top", window);
}

void info_dir_node(WINDOW *window, int, unsigned char) {
  info_parse_and_select("(dir)Top", window);
}

void info_view_file(WINDOW *window, int, unsigned char) {
  auto ask = [](WINDOW *w) { return info_read_in_echo_area(w, _("Find file: ")); };
  info_read_and_act(window, ask, 0, [](WINDOW *w, char *line) {
    NODE *node = info_get_node(line, "*", NODE_NAME_DEFAULT);
    if (node)
      info_set_node_of_window(1, w, node);
    else if (info_recent_file_error)
      info_error("%s", info_recent_file_error);
    else
      info_error(_("Cannot find `%s'."), line);
  });
}

char *read_nodename_to_kill(WINDOW *window) {
  const NODE *shown = active_window ? active_window->node : nullptr;
  char *def = xstrdup(shown && shown->nodename ? shown->nodename : "");
  REFERENCE **items = nullptr;
  size_t index = 0, slots = 0;
  for (int i = 0; i < info_windows_index; i++) {
    const NODE *node = info_windows[i]->window->node;
    if (node && node->nodename) add_completion_item(&items, &index, &slots, 10, node->nodename);
  }
  std::string prompt = format_prompt(_("Kill node (%s): "), def);
  char *answer = info_read_completing_in_echo_area(window, prompt.c_str(), items);
  info_free_references(items);
  if (answer && !*answer) {
    free(answer);
    return def;
  }
  free(def);
  return answer;
}

void kill_node(WINDOW *window, const char *nodename) {
  if (!nodename) {
    info_abort_key(window, 0, 0);
    return;
  }
  INFO_WINDOW *iw = nullptr;
  int which = -1;
  for (int i = 0; i < info_windows_index && !iw; i++) {
    INFO_WINDOW *candidate = info_windows[i];
    if (candidate->window != window || candidate->current < 0 ||
        candidate->current >= candidate->nodes_index)
      continue;
    const NODE *node = candidate->nodes[candidate->current];
    if (node && node->nodename && strcmp(node->nodename, nodename) == 0) {
      iw = candidate;
      which = i;
    }
  }
  if (!iw) {
    if (*nodename)
      info_error(_("Cannot kill node `%s'"), nodename);
    else
      window_clear_echo_area();
    return;
  }
  if (info_windows_index == 1 && iw->nodes_index == 1) {
    info_error("%s", _("Cannot kill the last node"));
    return;
  }

  // Take the current entry out; the later ones (and the terminator) move down.
  const int gone = iw->current;
  NODE *removed = iw->nodes[gone];
  for (int j = gone; j < iw->nodes_index; j++) {
    iw->nodes[j] = iw->nodes[j + 1];
    iw->pagetops[j] = iw->pagetops[j + 1];
    iw->points[j] = iw->points[j + 1];
  }
  iw->nodes_index--;
  iw->current = iw->nodes_index - 1;

  if (iw->nodes_index > 0) {
    NODE *node = iw->nodes[iw->current];
    node->initial_point = iw->points[iw->current];
    window_set_node_of_window(window, node);
  } else {
    // Nothing left here: show a node of the next window's history.
    INFO_WINDOW *other = info_windows[which + 1] ? info_windows[which + 1] : info_windows[0];
    if (other != iw && other->nodes_index > 0) {
      int e = other->nodes_index - 1;
      if (e == other->current && e > 0) e--;
      NODE *copy = static_cast<NODE *>(xmalloc(sizeof(NODE)));
      *copy = *other->nodes[e];
      window_set_node_of_window(window, copy);
      window->pagetop = other->pagetops[e];
      window->point = other->points[e];
      window->flags |= WINDOW_NEEDS_UPDATE;
      remember_window_and_node(window, copy);
    }
  }
  // A generated record goes once nothing else holds it; the window shows
  // another node now.
  if (window->node != removed) {
    iw->nodes[iw->nodes_index] = removed;  // counted as held by no entry
    release_generated_node(iw, iw->nodes_index, removed);
    iw->nodes[iw->nodes_index] = nullptr;
  }
  if (!info_error_was_printed) window_clear_echo_area();
  if (auto_footnotes_p) info_get_or_remove_footnotes(window);
}

void info_kill_node(WINDOW *window, int, unsigned char) {
  char *name = read_nodename_to_kill(window);
  kill_node(window_after_read(window), name);
  free(name);
}

void info_history_node(WINDOW *window, int, unsigned char) {
  const NODE *shown = active_window ? active_window->node : nullptr;
  std::string name = shown && shown->nodename ? shown->nodename : "";
  kill_node(window, name.c_str());
}

// Cursor movement.

namespace {

int64_t line_start_offset(const WINDOW *window, int64_t line) {
  return window->line_starts[line] - window->node->contents;
}

// The character that decodes at offset of the window's node.
mbchar_t char_at(const WINDOW *window, int64_t offset) {
  const NODE *node = window->node;
  return mb_decode(node->contents + offset, static_cast<size_t>(node->nodelen - offset));
}

enum CharClass { WORD_CHAR, SEPARATOR, UNDECODED };

CharClass classify(const WINDOW *window, int64_t offset) {
  if (offset < 0 || offset >= window->node->nodelen) return UNDECODED;
  mbchar_t c = char_at(window, offset);
  if (!c.valid) return UNDECODED;
  return iswalnum(static_cast<wint_t>(c.wc)) ? WORD_CHAR : SEPARATOR;
}

bool is_word_column(const WINDOW *window, int64_t column) {
  return classify(window, window->line_map.map[column]) == WORD_CHAR;
}

int64_t map_columns(const WINDOW *window) {
  return static_cast<int64_t>(window->line_map.used);
}

// True when point may move at all: the window shows a node laid out in lines.
bool has_lines(const WINDOW *window) {
  return window->node && window->line_starts && window->line_count > 0;
}

// Moves on through the node structure in direction dir with the current
// behaviour; true when it got to another node without a report.
bool traverse(WINDOW *window, int dir) {
  int result = dir > 0 ? forward_move_node_structure(window, info_scroll_behaviour)
                       : backward_move_node_structure(window, info_scroll_behaviour);
  return result == 0 && !info_error_was_printed;
}

// Shows the last page of a node longer than the window.
void show_last_page(WINDOW *window) {
  if (window->line_count > window->height)
    set_window_pagetop(window, static_cast<int>(window->line_count - window->height));
}

int _looking_at_newline(WINDOW *window, int64_t offset) {
  if (!window->node || offset < 0 || offset >= window->node->nodelen) return 0;
  mbchar_t c = char_at(window, offset);
  return c.valid && c.wc == L'\n';
}

int point_next_line(WINDOW *window) {
  if (!has_lines(window)) return 1;
  int64_t line = window_line_of_point(window);
  if (line + 1 >= static_cast<int64_t>(window->line_count)) return 1;
  window->point = line_start_offset(window, line + 1);
  window_compute_line_map(window);
  return 0;
}

int point_prev_line(WINDOW *window) {
  if (!has_lines(window)) return 1;
  int64_t line = window_line_of_point(window);
  if (line <= 0) return 1;
  window->point = line_start_offset(window, line - 1);
  window_compute_line_map(window);
  return 0;
}

int point_forward_char(WINDOW *window) {
  if (!has_lines(window)) return 1;
  window_compute_line_map(window);
  int64_t at = window->point;
  int64_t k = window_point_to_column(window, at, &at) + 1;
  if (k >= map_columns(window)) {
    if (point_next_line(window)) return 1;
    k = 0;
  }
  if (map_columns(window) == 0) return 1;
  window->point = window->line_map.map[k];
  return 0;
}

int point_backward_char(WINDOW *window) {
  if (!has_lines(window)) return 1;
  window_compute_line_map(window);
  if (map_columns(window) == 0) return 1;
  int64_t at = window->point;
  int64_t k = window_point_to_column(window, at, &at);
  while (k >= 0 && window->line_map.map[k] == at)
    k--;
  if (k < 0) {
    if (point_prev_line(window)) return 1;
    k = map_columns(window) - 1;
    if (k < 0) return 1;
  }
  window->point = window->line_map.map[k];
  return 0;
}

int point_skip_ws_forward(WINDOW *window, int64_t *column) {
  int64_t k = *column;
  for (;;) {
    for (; k < map_columns(window); k++) {
      if (classify(window, window->line_map.map[k]) != SEPARATOR) {
        *column = k;
        return 0;
      }
    }
    if (point_next_line(window)) return 1;
    k = 0;
  }
}

int point_skip_ws_backward(WINDOW *window, int64_t *column) {
  int64_t k = *column;
  for (;;) {
    if (k >= map_columns(window)) k = map_columns(window) - 1;
    for (; k >= 0; k--) {
      if (classify(window, window->line_map.map[k]) != SEPARATOR) {
        *column = k;
        return 0;
      }
    }
    if (point_prev_line(window)) return 1;
    k = map_columns(window) - 1;
  }
}

int point_forward_word(WINDOW *window) {
  if (!has_lines(window)) return 1;
  window_compute_line_map(window);
  int64_t k = window_point_to_column(window, window->point, &window->point);
  if (point_skip_ws_forward(window, &k)) return 1;
  if (classify(window, window->line_map.map[k]) == UNDECODED) {
    // A byte that does not decode is a stop of its own: from it, the next
    // word starts after its columns.
    const int64_t byte = window->line_map.map[k];
    while (k < map_columns(window) && window->line_map.map[k] == byte)
      k++;
    if (k >= map_columns(window)) {
      if (point_next_line(window)) return 1;
      k = 0;
    }
  } else {
    for (;;) {
      while (k < map_columns(window) && is_word_column(window, k))
        k++;
      if (k < map_columns(window)) break;
      if (point_next_line(window)) return 1;
      k = 0;
    }
  }
  if (point_skip_ws_forward(window, &k)) return 1;
  window->point = window->line_map.map[k];
  return 0;
}

int point_backward_word(WINDOW *window) {
  if (!has_lines(window)) return 1;
  window_compute_line_map(window);
  int64_t k = window_point_to_column(window, window->point, &window->point);
  // From the first column of point's character, so that the step below
  // leaves it even when it takes several columns (a wide letter, or the
  // octal form of a byte that does not decode, which is a stop of its own).
  while (k > 0 && window->line_map.map[k - 1] == window->point)
    k--;
  for (;;) {
    if (k <= 0) {
      if (point_prev_line(window)) return 1;
      k = map_columns(window);
    }
    k--;
    if (point_skip_ws_backward(window, &k)) return 1;
    if (classify(window, window->line_map.map[k]) == UNDECODED) {
      window->point = window->line_map.map[k];
      return 0;
    }
    for (; k >= 0; k--) {
      if (!is_word_column(window, k)) {
        // Just after the character that ends the word, within this line.
        int64_t after = k + 1 < map_columns(window) ? k + 1 : k;
        window->point = window->line_map.map[after];
        return 0;
      }
    }
    // The word reaches the start of its screen line: it begins there unless
    // the line continues a wrapped one.
    int64_t first = window->line_map.map[0];
    if (first == 0 || _looking_at_newline(window, first - 1)) {
      window->point = first;
      return 0;
    }
    k = -1;
  }
}

}  // namespace

void info_show_point(WINDOW *window) {
  const int32_t old_top = window->pagetop;
  window_adjust_pagetop(window);
  if (window->pagetop != old_top) {
    const int32_t new_top = window->pagetop;
    window->pagetop = old_top;
    set_window_pagetop(window, new_top);
  }
  if (window->flags & WINDOW_NEEDS_UPDATE) display_update_one_window(window);
  display_cursor_at_point(window);
}

void move_to_new_line(int64_t, int64_t new_line, WINDOW *window) {
  if (!has_lines(window) || new_line < 0 || new_line >= static_cast<int64_t>(window->line_count))
    return;
  const int64_t goal = window_get_goal_column(window);
  window->goal_column = goal;
  window->point = line_start_offset(window, new_line);
  window->point += window_chars_to_goal(window, static_cast<int>(goal));
  info_show_point(window);
}

void internal_next_line(WINDOW *window, int n, unsigned char key) {
  if (n >= 0 && static_cast<uint64_t>(n) < window->line_count) info_next_line(window, n, key);
}

void info_next_line(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_prev_line(window, -count, key);
    return;
  }
  if (!window->node) return;
  int64_t c = count;
  while (c > 0) {
    const int64_t l = window_line_of_point(window);
    const int64_t lines = static_cast<int64_t>(window->line_count);
    const int64_t d = std::min(c, lines - l);
    if (l + d < lines) {
      c -= d;
      move_to_new_line(l, l + d, window);
      continue;
    }
    // Past the last line: the step into the next node counts as one line,
    // also out of a node without lines.
    c -= d > 0 ? d : 1;
    if (!cursor_movement_scrolls_p || !traverse(window, 1)) break;
    move_to_new_line(0, 0, window);
  }
}

void info_prev_line(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_next_line(window, -count, key);
    return;
  }
  if (!window->node) return;
  int64_t c = count;
  while (c > 0) {
    const int64_t l = window_line_of_point(window);
    const int64_t d = std::min(c, l + 1);
    c -= d;
    if (l - d >= 0) {
      move_to_new_line(l, l - d, window);
      continue;
    }
    // Above the first line: on into the previous node, or, as next-line
    // does past the last line, no further at all (a count larger than the
    // line number would otherwise go round and round in place).
    if (!cursor_movement_scrolls_p || !traverse(window, -1)) break;
    show_last_page(window);
    move_to_new_line(0, static_cast<int64_t>(window->line_count) - 1, window);
  }
}

void info_forward_char(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_backward_char(window, -count, key);
    return;
  }
  if (!window->node) return;
  for (int i = 0; i < count; i++) {
    if (!point_forward_char(window)) continue;
    if (!cursor_movement_scrolls_p || !traverse(window, 1)) {
      window->point = window->node->nodelen > 0 ? window->node->nodelen - 1 : 0;
      break;
    }
    window->point = 0;
  }
  info_show_point(window);
}

void info_backward_char(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_forward_char(window, -count, key);
    return;
  }
  if (!window->node) return;
  for (int i = 0; i < count; i++) {
    if (!point_backward_char(window)) continue;
    if (!cursor_movement_scrolls_p || !traverse(window, -1)) {
      window->point = 0;
      break;
    }
    window->point = window->node->nodelen > 0 ? window->node->nodelen - 1 : 0;
    show_last_page(window);
  }
  info_show_point(window);
}

void info_forward_word(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_backward_word(window, -count, key);
    return;
  }
  if (!window->node) return;
  for (int i = 0; i < count; i++) {
    if (!point_forward_word(window)) continue;
    if (!cursor_movement_scrolls_p || !traverse(window, 1)) break;
    window->point = 0;
  }
  info_show_point(window);
}

void info_backward_word(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_forward_word(window, -count, key);
    return;
  }
  if (!window->node) return;
  for (int i = 0; i < count; i++) {
    if (!point_backward_word(window)) continue;
    if (!cursor_movement_scrolls_p || !traverse(window, -1)) break;
    show_last_page(window);
    window->point = window->node->nodelen;
  }
  info_show_point(window);
}

void info_end_of_line(WINDOW *window, int, unsigned char) {
  if (!has_lines(window)) return;
  int64_t end = window_end_of_line(window);
  if (end < 0) end = 0;
  if (end == window->point) return;
  window->point = end;
  info_show_point(window);
}

void info_beginning_of_line(WINDOW *window, int, unsigned char) {
  if (!has_lines(window)) return;
  const int64_t old_point = window->point;
  int64_t start;
  for (;;) {
    window_compute_line_map(window);
    start = map_columns(window) > 0 ? window->line_map.map[0]
                                    : line_start_offset(window, window_line_of_point(window));
    if (start == 0 || _looking_at_newline(window, start - 1)) break;
    if (point_prev_line(window)) break;
  }
  window->point = start;
  if (start != old_point) info_show_point(window);
}

// Node traversal and scrolling.

int default_window_size = -1;
int default_scroll_size = -1;

namespace {

const char *msg_no_more_nodes() {
  return _("No more nodes within this document.");
}

// True when the pointer just parsed leads somewhere within the document: it
// names a node, or names only a file that is not a directory file.
bool pointer_within_document() {
  if (info_parsed_nodename) return true;
  return info_parsed_filename && !is_dir_name(info_parsed_filename);
}

bool pointer_present() {
  return info_parsed_filename || info_parsed_nodename;
}

// Parses the node's Prev pointer, written "Prev:" or "Previous:".
void parse_prev(NODE *node) {
  info_parse_label("Prev:", node);
  if (!pointer_present()) info_parse_label("Previous:", node);
}

bool has_menu(NODE *node) {
  REFERENCE **menu = info_menu_of_node(node);
  info_free_references(menu);
  return menu != nullptr;
}

// Notes the node as passed; false when it was passed already.
bool first_visit(std::unordered_set<const char *> &seen, const NODE *node) {
  return seen.insert(node->contents).second;
}

// Takes back a climb: drops the history entries from first_added on (their
// records too, which only this climb made), and shows entry back_to again
// at its place.
void undo_climb(WINDOW *window, INFO_WINDOW *iw, int first_added, int back_to) {
  NODE *node = iw->nodes[back_to];
  window->node = node;
  window->pagetop = iw->pagetops[back_to];
  window->point = iw->points[back_to];
  recalculate_line_starts(window);
  window_make_modeline(window);
  window->flags |= WINDOW_NEEDS_UPDATE;
  while (iw->nodes_index > first_added) {
    int last = --iw->nodes_index;
    NODE *climbed = iw->nodes[last];
    iw->nodes[last] = nullptr;
    iw->pagetops[last] = 0;
    iw->points[last] = 0;
    if (climbed && !node_held_elsewhere(climbed, nullptr, nullptr)) free(climbed);
  }
  iw->current = back_to;
}

// The climb of continuous forward traversal: up until a node whose Next
// pointer leads on. 0 when it moved on, 1 after a report.
int climb_and_go_next(WINDOW *window) {
  INFO_WINDOW *iw = get_info_window_of_window(window);
  const int back_to = iw ? iw->current : -1;
  const int first_added = iw ? iw->nodes_index : 0;
  // Nodes passed, so that an Up chain that loops ends like one that stops.
  std::unordered_set<const char *> seen = {window->node->contents};
  for (;;) {
    if (info_error_was_printed) return 1;
    info_parse_label("Up:", window->node);
    bool up = pointer_within_document();
    if (up) {
      info_handle_pointer("Up", window);
      if (info_error_was_printed) return 1;
      up = first_visit(seen, window->node);
    }
    if (!up) {
      if (iw && back_to >= 0 && back_to < iw->nodes_index) {
        undo_climb(window, iw, first_added, back_to);
        // The climb moved the footnotes on with every node passed; they
        // follow the node shown again.
        if (auto_footnotes_p) info_get_or_remove_footnotes(window);
      }
      info_error("%s", msg_no_more_nodes());
      return 1;
    }
    info_parse_label("Next:", window->node);
    if (!pointer_within_document()) continue;
    if (info_parsed_filename) {
      info_handle_pointer("Next", window);
      return 0;
    }
    // A Next that is also the first menu item was read already (typically
    // the Top node's): climb on.
    std::string next = info_parsed_nodename;
    REFERENCE **menu = info_menu_of_node(window->node);
    bool read_already = menu && menu[0]->nodename && next == menu[0]->nodename;
    info_free_references(menu);
    if (read_already) continue;
    info_parse_label("Next:", window->node);
    info_handle_pointer("Next", window);
    return 0;
  }
}

}  // namespace

bool last_node_p(NODE *node) {
  info_parse_label("Next:", node);
  if (pointer_within_document()) return false;
  info_parse_label("Up:", node);
  if (!pointer_within_document()) return true;
  return !info_parsed_nodename || strcmp(info_parsed_nodename, "Top") == 0;
}

int forward_move_node_structure(WINDOW *window, int behaviour) {
  if (!window->node) return 1;
  switch (behaviour) {
    case 2:
      info_error("%s", msg_at_node_bottom);
      return 1;
    case 1:
      info_parse_label("Next:", window->node);
      if (pointer_present()) {
        info_handle_pointer("Next", window);
        return info_error_was_printed ? 1 : 0;
      }
      info_error(msg_no_pointer, _("Next"));
      return 1;
    default:
      break;
  }
  if (last_node_p(window->node)) {
    if (scroll_last_node == 0) {
      info_error("%s", msg_no_more_nodes());
      return 1;
    }
    if (scroll_last_node == 2) {
      info_top_node(window, 1, 0);
      return 0;
    }
  }
  if (has_menu(window->node)) {
    info_menu_digit(window, 1, '1');
    return 0;
  }
  info_parse_label("Next:", window->node);
  if (pointer_within_document()) {
    info_handle_pointer("Next", window);
    return 0;
  }
  return climb_and_go_next(window);
}

int backward_move_node_structure(WINDOW *window, int behaviour) {
  if (!window->node) return 1;
  switch (behaviour) {
    case 2:
      info_error("%s", msg_at_node_top);
      return 1;
    case 1:
      parse_prev(window->node);
      if (!pointer_present()) {
        info_error("%s", _("No `Prev' for this node."));
        return 1;
      }
      info_handle_pointer("Prev", window);
      return 0;
    default:
      break;
  }
  parse_prev(window->node);
  if (pointer_within_document()) {
    bool parent = false;
    if (info_parsed_nodename && !info_parsed_filename) {
      std::string prev = info_parsed_nodename;
      info_parse_label("Up:", window->node);
      parent = info_parsed_nodename && !info_parsed_filename && prev == info_parsed_nodename;
      if (!parent) parse_prev(window->node);
    }
    info_handle_pointer("Prev", window);
    if (!parent && !info_error_was_printed) {
      // Down to the deepest last descendant; a menu whose last items lead
      // back to a node passed already ends the descent.
      std::unordered_set<const char *> seen = {window->node->contents};
      while (!info_error_was_printed && has_menu(window->node)) {
        info_menu_digit(window, 1, '0');
        if (info_error_was_printed || !first_visit(seen, window->node)) break;
      }
    }
    return 0;
  }
  info_parse_label("Up:", window->node);
  if (pointer_within_document()) {
    info_handle_pointer("Up", window);
    return 0;
  }
  info_error("%s", _("No `Prev' or `Up' for this node within this document."));
  return 1;
}

namespace {

// The lines a default page moves: the window's height less two lines of
// context, but at least one line, so that a very low window still pages.
int64_t page_lines(const WINDOW *window) {
  int64_t lines = static_cast<int64_t>(window->height) - 2;
  return lines > 0 ? lines : 1;
}

int clamp_to_int(int64_t value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

void point_to_pagetop(WINDOW *window) {
  if (window->node && window->line_starts && window->line_count > 0)
    window->point = line_start_offset(window, window->pagetop);
}

}  // namespace

void _scroll_forward(WINDOW *window, int count, unsigned char key, int behaviour) {
  if (count < 0) {
    _scroll_backward(window, count == INT_MIN ? INT_MAX : -count, key, behaviour);
    return;
  }
  if (!window->node) return;
  const int64_t top = window->pagetop, lines = static_cast<int64_t>(window->line_count);
  int64_t desired;
  if (default_window_size > 0) {
    desired = top + default_window_size;
  } else if (info_explicit_arg || count != 1) {
    desired = top + count;
  } else {
    desired = top + page_lines(window);
    if (desired > lines) {
      if (forward_move_node_structure(window, behaviour)) info_end_of_node(window, 1, key);
      return;
    }
  }
  if (desired >= lines) desired = lines - 2;
  if (desired >= top) set_window_pagetop(window, clamp_to_int(desired));
}

void _scroll_backward(WINDOW *window, int count, unsigned char key, int behaviour) {
  if (count < 0) {
    _scroll_forward(window, count == INT_MIN ? INT_MAX : -count, key, behaviour);
    return;
  }
  if (!window->node) return;
  const int64_t top = window->pagetop;
  int64_t desired;
  if (default_window_size > 0) {
    desired = top - default_window_size;
  } else if (info_explicit_arg || count != 1) {
    desired = top - count;
  } else {
    desired = top - page_lines(window);
    if (desired < 0 && top == 0) {
      if (backward_move_node_structure(window, behaviour) == 0 && cursor_movement_scrolls_p)
        info_end_of_node(window, 1, key);
      point_to_pagetop(window);
      return;
    }
  }
  if (desired < 0) desired = 0;
  set_window_pagetop(window, clamp_to_int(desired));
  point_to_pagetop(window);
}

void info_global_next_node(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_global_prev_node(window, -count, key);
    return;
  }
  for (int i = 0; i < count && !info_error_was_printed; i++)
    if (forward_move_node_structure(window, 0)) break;
}

void info_global_prev_node(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_global_next_node(window, -count, key);
    return;
  }
  for (int i = 0; i < count && !info_error_was_printed; i++)
    if (backward_move_node_structure(window, 0)) break;
}

void info_scroll_forward(WINDOW *window, int count, unsigned char key) {
  _scroll_forward(window, count, key, info_scroll_behaviour);
}

void info_scroll_forward_page_only(WINDOW *window, int count, unsigned char key) {
  _scroll_forward(window, count, key, 2);
}

void info_scroll_backward(WINDOW *window, int count, unsigned char key) {
  _scroll_backward(window, count, key, info_scroll_behaviour);
}

void info_scroll_backward_page_only(WINDOW *window, int count, unsigned char key) {
  _scroll_backward(window, count, key, 2);
}

namespace {

// An explicit count given to a set-window command becomes the page size.
void set_window_size_from(int count) {
  if (info_explicit_arg) default_window_size = count;
}

}  // namespace

void info_scroll_forward_set_window(WINDOW *window, int count, unsigned char key) {
  set_window_size_from(count);
  info_scroll_forward(window, count, key);
}

void info_scroll_forward_page_only_set_window(WINDOW *window, int count, unsigned char key) {
  set_window_size_from(count);
  info_scroll_forward_page_only(window, count, key);
}

void info_scroll_backward_set_window(WINDOW *window, int count, unsigned char key) {
  set_window_size_from(count);
  info_scroll_backward(window, count, key);
}

void info_scroll_backward_page_only_set_window(WINDOW *window, int count, unsigned char key) {
  set_window_size_from(count);
  info_scroll_backward_page_only(window, count, key);
}

void info_beginning_of_node(WINDOW *window, int, unsigned char) {
  window->point = 0;
  window->pagetop = 0;
  window->flags |= WINDOW_NEEDS_UPDATE;
}

void info_end_of_node(WINDOW *window, int, unsigned char) {
  if (!window->node) return;
  window->point = window->node->nodelen > 0 ? window->node->nodelen - 1 : 0;
  info_show_point(window);
}

namespace {

// The half-screen step: an explicit count is kept for later ones.
int64_t half_screen_step(int count) {
  if (info_explicit_arg) default_scroll_size = count;
  if (default_scroll_size > 0) return default_scroll_size;
  return (static_cast<int64_t>(the_screen->height) + 1) / 2;
}

void scroll_down_by(WINDOW *window, int64_t step) {
  if (!window->node) return;
  const int64_t top = window->pagetop, lines = static_cast<int64_t>(window->line_count);
  int64_t desired = top + step;
  if (desired >= lines) desired = lines - 2;
  if (desired >= top) set_window_pagetop(window, clamp_to_int(desired));
}

void scroll_up_by(WINDOW *window, int64_t step) {
  if (!window->node) return;
  int64_t desired = window->pagetop - step;
  set_window_pagetop(window, desired < 0 ? 0 : clamp_to_int(desired));
}

}  // namespace

void info_down_line(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_up_line(window, -count, key);
    return;
  }
  scroll_down_by(window, count);
}

void info_up_line(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_down_line(window, -count, key);
    return;
  }
  scroll_up_by(window, count);
}

void info_scroll_half_screen_down(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_scroll_half_screen_up(window, -count, key);
    return;
  }
  scroll_down_by(window, half_screen_step(count));
}

void info_scroll_half_screen_up(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_scroll_half_screen_down(window, -count, key);
    return;
  }
  scroll_up_by(window, half_screen_step(count));
}

// Window commands.

int use_regex = 1;

void info_delete_window_internal(WINDOW *window) {
  if (!window || !windows || !windows->next || (window->flags & WINDOW_PERMANENT)) return;
  forget_window_and_nodes(window);
  // The echo area looks at the window's neighbours to choose a new calling
  // window, so it is told while the window is still on the chain.
  if (echo_area_is_active) echo_area_inform_of_deleted_window(window);
  window_delete_window(window);
}

namespace {

// -count, kept within an int.
int negated(int count) {
  return count == INT_MIN ? INT_MAX : -count;
}

WINDOW *last_window() {
  WINDOW *w = windows;
  while (w && w->next)
    w = w->next;
  return w;
}

int window_count() {
  int n = 0;
  for (WINDOW *w = windows; w; w = w->next)
    n++;
  return n;
}

// With automatic footnotes, the footnotes follow a change of window.
void footnotes_follow(WINDOW *window) {
  if (auto_footnotes_p) info_get_or_remove_footnotes(window);
}

// One step around the ring of windows, which holds the echo area too while
// a line is read there.
WINDOW *next_in_ring(WINDOW *w) {
  if (w == the_echo_area) return windows;
  if (w->next) return w->next;
  return echo_area_is_active ? the_echo_area : windows;
}

WINDOW *prev_in_ring(WINDOW *w) {
  if (w == the_echo_area) return last_window();
  if (w == windows) return echo_area_is_active ? the_echo_area : last_window();
  return w->prev ? w->prev : last_window();
}

void move_among_windows(WINDOW *window, int count, bool forward) {
  if (!windows->next && !echo_area_is_active) {
    info_error("%s", msg_one_window);
    return;
  }
  // Steps beyond a full turn of the ring only come back round.
  int ring = window_count() + (echo_area_is_active ? 1 : 0);
  count %= ring;
  WINDOW *w = window;
  for (int i = 0; i < count; i++)
    w = forward ? next_in_ring(w) : prev_in_ring(w);
  if (w == active_window) return;
  footnotes_follow(w);
  w->flags |= WINDOW_NEEDS_UPDATE;
  active_window = w;
}

// The first file node of any history that can still be found, looked up
// afresh; null when there is none.
NODE *first_file_node_of_histories() {
  for (int i = 0; i < info_windows_index; i++) {
    INFO_WINDOW *iw = info_windows[i];
    for (int j = 0; j < iw->nodes_index; j++) {
      NODE *node = iw->nodes[j];
      if (!node || internal_info_node_p(node)) continue;
      NODE *fresh = info_get_node(node->main_file ? node->main_file : node->filename,
                                  node->nodename, NODE_NAME_DEFAULT);
      if (fresh) return fresh;
    }
  }
  return nullptr;
}

}  // namespace

void info_next_window(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_prev_window(window, negated(count), key);
    return;
  }
  move_among_windows(window, count, true);
}

void info_prev_window(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_next_window(window, negated(count), key);
    return;
  }
  move_among_windows(window, count, false);
}

void info_split_window(WINDOW *window, int, unsigned char) {
  WINDOW *was_active = active_window;
  active_window = window;
  WINDOW *split = window_make_window(nullptr);
  active_window = was_active;
  if (!split) {
    info_error("%s", msg_win_too_small);
    return;
  }
  info_show_point(window);
  // A generated node (help, a listing) is rarely wanted twice: the new
  // window shows the oldest document node of the histories instead.
  if (internal_info_node_p(window->node)) {
    if (NODE *node = first_file_node_of_histories()) window_set_node_of_window(split, node);
  }
  // The same node is shown at the same place in both windows.
  if (split->node == window->node) split->point = window->point;
  split->pagetop = window->pagetop;
  if (auto_tiling_p)
    window_tile_windows(0);
  else
    window_adjust_pagetop(split);
  remember_window_and_node(split, split->node);
}

void info_delete_window(WINDOW *window, int, unsigned char) {
  if (!windows->next) {
    info_error("%s", msg_cant_kill_last);
    return;
  }
  if (window->flags & WINDOW_PERMANENT) {
    info_error("%s", _("Cannot delete a permanent window"));
    return;
  }
  info_delete_window_internal(window);
  footnotes_follow(active_window);
  if (auto_tiling_p) window_tile_windows(0);
}

void info_keep_one_window(WINDOW *window, int, unsigned char) {
  const int p0 = window->pagetop;
  const int64_t r0 = static_cast<int64_t>(window->first_row);
  const int64_t h0 = static_cast<int64_t>(window->height);
  bool deleted = false;
  for (;;) {
    WINDOW *victim = windows;
    while (victim && (victim == window || (victim->flags & WINDOW_PERMANENT)))
      victim = victim->next;
    if (!victim) break;
    int before = window_count();
    info_delete_window_internal(victim);
    // The last window of the chain is never deleted: stop rather than
    // try it again (the echo area is not on the chain).
    if (window_count() == before) break;
    deleted = true;
  }
  if (deleted) {
    // The lines already on the screen move to where the enlarged window
    // shows them, instead of being drawn again.
    int64_t amount = (static_cast<int64_t>(window->first_row) - r0) - (window->pagetop - p0);
    display_scroll_display(static_cast<int>(r0), static_cast<int>(r0 + h0),
                           static_cast<int>(amount));
  }
  window->flags |= WINDOW_NEEDS_UPDATE;
}

void info_scroll_other_window(WINDOW *window, int count, unsigned char key) {
  if (!windows->next) {
    info_error("%s", msg_one_window);
    return;
  }
  WINDOW *other = window->next ? window->next : window->prev;
  // From the echo area, which is off the chain, the other window is the first.
  if (!other) other = windows;
  info_scroll_forward(other, count, key);
}

void info_scroll_other_window_backward(WINDOW *window, int count, unsigned char key) {
  info_scroll_other_window(window, negated(count), key);
}

void info_grow_window(WINDOW *window, int count, unsigned char) {
  window_change_window_height(window, count);
}

void info_tile_windows(WINDOW *, int, unsigned char) {
  window_tile_windows(1);
}

void info_toggle_wrap(WINDOW *window, int, unsigned char) {
  window_toggle_wrap(window);
}

void info_toggle_regexp(WINDOW *, int, unsigned char) {
  use_regex = !use_regex;
  window_message_in_echo_area("%s", use_regex ? _("Using regular expressions for searches.")
                                              : _("Using literal strings for searches."));
}

// Node pointers, menu items and cross references.

void info_select_reference(WINDOW *window, REFERENCE *ref) {
  const std::string file = ref->filename ? ref->filename : file_of_node(window->node);
  const std::string name = ref->nodename ? ref->nodename : "Top";
  NODE *node = info_get_node(file.c_str(), name.c_str(), NODE_NAME_VERBATIM);
  if (!node) {
    std::string error;
    if (info_recent_file_error) error = info_recent_file_error;
    // An item whose label is its node name may name a file instead.
    if (ref->nodename && ref->label && strcmp(ref->nodename, ref->label) == 0) {
      node = info_get_node(ref->label, "Top", NODE_NAME_DEFAULT);
      if (!node && info_recent_file_error) error = info_recent_file_error;
    }
    if (!node) {
      if (!error.empty())
        info_error("%s", error.c_str());
      else
        info_error(msg_cant_find_node, name.c_str());
      return;
    }
  }
  info_set_node_of_window(1, window, node);
}

void info_parse_and_select(const char *line, WINDOW *window) {
  info_parse_node(line, NODE_NAME_DEFAULT);
  char label[] = "*info-parse-and-select*";
  REFERENCE ref{};
  ref.label = label;
  ref.filename = info_parsed_filename ? xstrdup(info_parsed_filename) : nullptr;
  ref.nodename = info_parsed_nodename ? xstrdup(info_parsed_nodename) : nullptr;
  info_select_reference(window, &ref);
  free(ref.filename);
  free(ref.nodename);
}

void info_handle_pointer(const char *word, WINDOW *window) {
  if (!info_parsed_filename && !info_parsed_nodename) {
    info_error(msg_no_pointer, word);
    return;
  }
  const std::string file = info_parsed_filename ? info_parsed_filename : file_of_node(window->node);
  const std::string name = info_parsed_nodename ? info_parsed_nodename : "Top";
  NODE *node = info_get_node(file.c_str(), name.c_str(), NODE_NAME_DEFAULT);
  if (!node) {
    if (info_recent_file_error)
      info_error("%s", info_recent_file_error);
    else
      info_error(msg_cant_file_node, file.c_str(), name.c_str());
    return;
  }
  set_remembered_pagetop_and_point(window);
  info_set_node_of_window(1, window, node);
}

void info_next_node(WINDOW *window, int, unsigned char) {
  if (!window->node) return;
  info_parse_label("Next:", window->node);
  info_handle_pointer("Next", window);
}

void info_prev_node(WINDOW *window, int, unsigned char) {
  if (!window->node) return;
  parse_prev(window->node);
  info_handle_pointer("Prev", window);
}

void info_up_node(WINDOW *window, int, unsigned char) {
  if (!window->node) return;
  info_parse_label("Up:", window->node);
  info_handle_pointer("Up", window);
}

namespace {

// first-node and last-node: the n-th real node of the file's tag table
// (fewer: the last real one), or for a negative n its very last entry.
void select_nth_node(WINDOW *window, int64_t n) {
  FILE_BUFFER *fb = file_buffer_of_window(window);
  NODE *node = nullptr;
  if (fb && fb->tags) {
    int64_t k = 0, last_real = -1;
    for (; n != 0 && fb->tags[k]; k++) {
      if (fb->tags[k]->nodelen == 0) continue;  // an anchor
      n--;
      last_real = k;
    }
    if (n > 0) k = last_real + 1;
    if (k >= 1) node = info_get_node(fb->filename, fb->tags[k - 1]->nodename, NODE_NAME_DEFAULT);
  }
  if (!node) {
    info_error("%s", _("This window has no additional nodes"));
    return;
  }
  info_set_node_of_window(1, window, node);
}

}  // namespace

void info_first_node(WINDOW *window, int count, unsigned char) {
  select_nth_node(window, count == 0 ? 1 : count);
}

void info_last_node(WINDOW *window, int count, unsigned char) {
  select_nth_node(window, count == 0 || (count == 1 && !info_explicit_arg) ? -1 : count);
}

void info_menu_digit(WINDOW *window, int, unsigned char key) {
  REFERENCE **menu = window->node ? info_menu_of_node(window->node) : nullptr;
  if (!menu) {
    info_error("%s", msg_no_menu_node);
    return;
  }
  const int n = key - '0';
  REFERENCE *item = nullptr;
  if (n == 0) {
    for (REFERENCE **r = menu; *r; r++)
      item = *r;
  } else {
    for (int i = 0; menu[i]; i++) {
      if (i == n - 1) {
        item = menu[i];
        break;
      }
    }
  }
  if (item) {
    const NODE *before = window->node;
    info_select_reference(window, item);
    // The line number counts in the node reached, not in the one left.
    if (item->line_number > 0 && window->node != before)
      internal_next_line(window, item->line_number - 1, key);
  } else {
    info_error(ngettext("There isn't %d item in this menu.", "There aren't %d items in this menu.",
                        static_cast<unsigned long>(n < 0 ? -static_cast<long>(n) : n)),
               n);
  }
  info_free_references(menu);
}

void info_last_menu_item(WINDOW *window, int count, unsigned char) {
  info_menu_digit(window, count, '0');
}

REFERENCE **nearest_xref(REFERENCE **refs, int64_t offset) {
  if (!refs || !refs[0]) return nullptr;
  REFERENCE *best = nullptr;
  int64_t best_distance = INT64_MAX;
  for (REFERENCE **r = refs; *r; r++) {
    if ((*r)->start <= offset && (*r)->end >= offset) {
      best = *r;
      break;
    }
    // Before a reference, the distance counts from its "*Note".
    const int64_t to_start = std::llabs(offset - ((*r)->start - 5));
    const int64_t to_end = std::llabs(offset - (*r)->end);
    const int64_t distance = std::min(to_start, to_end);
    if (distance <= best_distance) {
      best_distance = distance;
      best = *r;
    }
  }
  REFERENCE **result = xresize_array<REFERENCE *>(nullptr, 2);
  result[0] = info_copy_reference(best);
  result[1] = nullptr;
  return result;
}

namespace {

// The reference a menu or cross-reference reader offers for an empty
// answer: owned copies of the chosen record's names and its line number.
REFERENCE *copy_default(const REFERENCE *ref) {
  REFERENCE *copy = info_copy_reference(ref);
  copy->line_number = ref->line_number;
  return copy;
}

void free_reference(REFERENCE *ref) {
  if (!ref) return;
  free(ref->label);
  free(ref->filename);
  free(ref->nodename);
  free(ref);
}

// The candidates for the default on the screen line of point.
REFERENCE **candidates_on_point_line(WINDOW *window, REFERENCE **list, bool menu_mode) {
  if (!has_lines(window)) return nullptr;
  NODE *node = window->node;
  const int64_t line = window_line_of_point(window);
  const int64_t start = line_start_offset(window, line);
  const int64_t end = line + 1 < static_cast<int64_t>(window->line_count)
                          ? line_start_offset(window, line + 1)
                          : node->nodelen;
  if (menu_mode) {
    // The newline before the line belongs to its item's "\n* ". The item
    // reads on as in the whole menu: its target and line number may follow
    // on the next line.
    if (line == 0) return nullptr;
    SEARCH_BINDING range{node->contents, start - 1, end, 0};
    return info_menu_items_read_up_to(&range, node->nodelen);
  }
  if (node->flags & NF_MANPAGE) {
    SEARCH_BINDING range{node->contents, start, end, 0};
    return manpage_xrefs_in_binding(node, &range);
  }
  return nearest_xref(list, window->point);
}

// The default among the candidates, or null.
REFERENCE *choose_default(REFERENCE **candidates, int64_t point, bool menu_mode) {
  if (!candidates || !candidates[0]) return nullptr;
  REFERENCE *chosen = candidates[0];
  if (!menu_mode && candidates[1]) {
    int i = 0;
    chosen = nullptr;
    for (; candidates[i]; i++) {
      if (candidates[i]->start <= point && candidates[i]->end >= point) {
        chosen = candidates[i];
        break;
      }
      if (candidates[i]->start > point) break;
    }
    if (!chosen) chosen = i > 0 ? candidates[i - 1] : candidates[0];
  }
  // The marker line itself is no item.
  if (menu_mode && strcmp(chosen->label, "Menu") == 0) return nullptr;
  return copy_default(chosen);
}

}  // namespace

void info_menu_or_ref_item(WINDOW *window, int, unsigned char key, REFERENCE **(*builder)(NODE *),
                           int ask) {
  const bool menu_mode = builder == info_menu_of_node;
  REFERENCE **list = window->node ? builder(window->node) : nullptr;
  if (!list) {
    info_error("%s", menu_mode ? msg_no_menu_node : msg_no_xref_node);
    return;
  }
  REFERENCE **candidates = candidates_on_point_line(window, list, menu_mode);
  REFERENCE *defentry = choose_default(candidates, window->point, menu_mode);
  info_free_references(candidates);

  char *answer;
  if (ask) {
    std::string prompt;
    if (defentry)
      prompt = format_prompt(menu_mode ? _("Menu item (%s): ") : _("Follow xref (%s): "),
                             defentry->label);
    else
      prompt = menu_mode ? _("Menu item: ") : _("Follow xref: ");
    answer = info_read_completing_in_echo_area(window, prompt.c_str(), list);
    window = active_window;
    if (!answer) {
      free_reference(defentry);
      info_free_references(list);
      info_abort_key(window, 0, 0);
      return;
    }
    if (!*answer && defentry) {
      free(answer);
      answer = xstrdup(defentry->label);
    }
  } else {
    if (!defentry) {
      info_free_references(list);
      return;
    }
    answer = xstrdup(defentry->label);
  }

  if (*answer) {
    REFERENCE *entry = nullptr;
    if (defentry && strcmp(answer, defentry->label) == 0) {
      entry = defentry;
    } else {
      // Of the items of that label, the one ending nearest to point.
      int64_t best = window->node ? window->node->nodelen : 0;
      for (REFERENCE **r = list; *r; r++) {
        if (mbscasecmp((*r)->label, answer) != 0) continue;
        const int64_t distance = std::llabs(window->point - (*r)->end);
        if (distance < best) {
          best = distance;
          entry = *r;
        }
      }
    }
    if (!entry) {
      info_error(_("The reference disappeared! (%s)."), answer);
    } else {
      const NODE *before = window->node;
      info_select_reference(window, entry);
      const bool moved = window->node != before;
      if (moved && !menu_mode && !(window->node->flags & NF_ANCHOR)) {
        // Point goes to where the label occurs in the new node, below its
        // first screen line, else to the node's body.
        int64_t found = -1;
        if (window->line_count > 1)
          found =
              info_target_search_node(window->node, entry->label, line_start_offset(window, 1), 0);
        window->point = found >= 0 ? found : window->node->body_start;
        window_adjust_pagetop(window);
      }
      if (moved && entry->line_number > 0) internal_next_line(window, entry->line_number - 1, key);
    }
  }
  free(answer);
  free_reference(defentry);
  info_free_references(list);
  finish_read_command();
}

void info_menu_item(WINDOW *window, int count, unsigned char key) {
  info_menu_or_ref_item(window, count, key, info_menu_of_node, 1);
}

void info_xref_item(WINDOW *window, int count, unsigned char key) {
  info_menu_or_ref_item(window, count, key, info_xrefs_of_node, 1);
}

void info_select_reference_this_line(WINDOW *window, int count, unsigned char key) {
  bool menu_line = false;
  if (has_lines(window)) {
    const int64_t start = line_start_offset(window, window_line_of_point(window));
    menu_line =
        window->node->nodelen - start >= 2 && strncmp(window->node->contents + start, "* ", 2) == 0;
  }
  info_menu_or_ref_item(window, count, key, menu_line ? info_menu_of_node : info_xrefs_of_node, 0);
}

void info_find_menu(WINDOW *window, int, unsigned char) {
  int64_t past = -1;
  if (window->node) {
    SEARCH_BINDING whole{window->node->contents, 0, window->node->nodelen,
                         SB_FOLD_CASE | SB_FAR_END};
    if (search("\n* Menu:", &whole, &past) != 0) past = -1;
  }
  if (past < 0) {
    info_error("%s", msg_no_menu_node);
    return;
  }
  window->point = past;
  window_adjust_pagetop(window);
  window->flags |= WINDOW_NEEDS_UPDATE;
}

void info_visit_menu(WINDOW *window, int, unsigned char) {
  REFERENCE **menu = window->node ? info_menu_of_node(window->node) : nullptr;
  if (!menu) {
    info_error("%s", msg_no_menu_node);
    return;
  }
  NODE *node = window->node;
  for (REFERENCE **item = menu; *item && !info_error_was_printed; item++) {
    WINDOW *made = window_make_window(node);
    window_tile_windows(1);
    if (!made) {
      info_error("%s", msg_win_too_small);
      break;
    }
    active_window = made;
    info_select_reference(made, *item);
    // When the item could not be followed the new window goes on showing
    // the menu's node: its history holds it, so that the node and its text
    // live as long as the window shows them, whatever becomes of the
    // window the menu came from.
    if (made->node == node) remember_window_and_node(made, node);
  }
  info_free_references(menu);
}

namespace {

// Offset of the next menu item's "\n* " from start in direction dir (never
// the menu's marker line), or -1.
int64_t find_menu_item(NODE *node, int64_t start, int dir) {
  int64_t at = info_search_in_node("\n* ", node, start, nullptr, dir, 0, 0);
  if (at >= 0 && node->nodelen - at >= 8 && strncmp(node->contents + at, "\n* Menu:", 8) == 0)
    at = info_search_in_node("\n* ", node, at + dir, nullptr, dir, 0, 0);
  return at;
}

// Where a move in direction dir goes: the nearer of a menu item (at its
// asterisk) and a cross reference, or -1 when neither was found.
int64_t choose_link(int64_t menu_at, int64_t xref_at, int dir) {
  if (menu_at >= 0 && xref_at >= 0) {
    const bool menu = dir > 0 ? menu_at < xref_at : menu_at > xref_at;
    return menu ? menu_at + 1 : xref_at;
  }
  if (menu_at >= 0) return menu_at + 1;
  return xref_at;
}

}  // namespace

int info_move_to_xref(WINDOW *window, int, unsigned char, int dir) {
  NODE *node = window->node;
  if (!node) return 0;
  const bool manpage = node->flags & NF_MANPAGE;
  const int64_t from = dir > 0 ? 0 : node->nodelen;
  const int64_t first_menu = find_menu_item(node, from, dir);
  int64_t first_xref = info_search_in_node("*Note", node, from, nullptr, dir, 0, 0);
  if (first_xref < 0 && manpage) first_xref = locate_manpage_xref(node, from, dir);
  if (first_menu < 0 && first_xref < 0) {
    if (cursor_movement_scrolls_p) return 1;
    info_error("%s", msg_no_xref_node);
    return 0;
  }
  const int64_t start = window->point + dir;
  const int64_t next_menu = find_menu_item(node, start, dir);
  int64_t next_xref = info_search_in_node("*Note", node, start, nullptr, dir, 0, 0);
  if (next_xref < 0 && manpage && first_xref >= 0)
    next_xref = locate_manpage_xref(node, start, dir);
  int64_t target = choose_link(next_menu, next_xref, dir);
  if (target < 0) {
    if (cursor_movement_scrolls_p) return 1;
    target = choose_link(first_menu, first_xref, dir);
  }
  window->point = target;
  window_adjust_pagetop(window);
  window->flags |= WINDOW_NEEDS_UPDATE;
  return 0;
}

namespace {

// move-to-next-xref (dir 1) and move-to-prev-xref (-1): on through the node
// structure while the node holds no further link. A traversal that reports
// an error, or that comes back to a node searched already, ends the move.
void move_to_link(WINDOW *window, int dir) {
  std::unordered_set<const char *> seen;
  if (window->node) seen.insert(window->node->contents);
  while (info_move_to_xref(window, 1, 0, dir) == 1) {
    info_error_was_printed = 0;
    if (!traverse(window, dir)) break;
    if (!first_visit(seen, window->node)) {
      info_error("%s", msg_no_xref_node);
      break;
    }
    move_to_new_line(0, dir > 0 ? 0 : static_cast<int64_t>(window->line_count) - 1, window);
  }
}

}  // namespace

void info_move_to_next_xref(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_move_to_prev_xref(window, -count, key);
    return;
  }
  move_to_link(window, 1);
}

void info_move_to_prev_xref(WINDOW *window, int count, unsigned char key) {
  if (count < 0) {
    info_move_to_next_xref(window, -count, key);
    return;
  }
  move_to_link(window, -1);
}

// Search commands.

char *search_string = nullptr;
int search_string_size = 0;
int last_search_direction = 0;
int last_search_case_sensitive = 0;

namespace {

bool has_upper_case(const char *string) {
  for (const char *p = string; *p; p++)
    if (isupper(static_cast<unsigned char>(*p))) return true;
  return false;
}

// Where a literal search backward starts so that it takes the nearest match
// that begins before offset, as a regular-expression search does: the
// literal search takes only a match that ends by its start, so the start
// lies one match length on. Also a match that ends just where the next one
// begins is then found.
int64_t literal_start_before(const WINDOW *window, int64_t offset, const char *string) {
  const int64_t start = offset - 1 + static_cast<int64_t>(strlen(string));
  return window->node ? std::min(start, window->node->nodelen) : start;
}

// The index of the last tag named name, or -1.
int64_t last_tag_named(TAG **tags, const char *name) {
  int64_t found = -1;
  for (int64_t i = 0; tags[i]; i++)
    if (strcmp(tags[i]->nodename, name) == 0) found = i;
  return found;
}

}  // namespace

FILE_BUFFER *file_buffer_of_window(WINDOW *window) {
  if (!window || !window->node) return nullptr;
  const NODE *node = window->node;
  const char *name = node->main_file && *node->main_file ? node->main_file : node->filename;
  if (!name || !*name) return nullptr;
  return info_find_file(name);
}

int info_search_in_node_internal(const char *string, NODE *node, int64_t start, WINDOW *window,
                                 int dir, int case_sensitive, int match_nodename, int match_regexp,
                                 int64_t *poff, SEARCH_BINDING *resbnd) {
  if (start < 0) return -1;
  uint32_t flags = case_sensitive ? 0u : static_cast<uint32_t>(SB_FOLD_CASE);
  if (isearch_is_active) flags |= SB_FAR_END;

  int result = 1;
  int64_t offset = 0;
  if (match_nodename && node->nodename && node->contents) {
    int64_t label = string_in_line("Node:", node->contents);
    if (label != -1) {
      label += skip_whitespace(node->contents + label);
      SEARCH_BINDING name{node->nodename, 0, static_cast<int64_t>(strlen(node->nodename)), flags};
      int64_t in_name;
      int r = match_regexp ? regexp_search(string, &name, &in_name, resbnd)
                           : search(string, &name, &in_name);
      if (r == 2) return 2;
      if (r == 0) {
        // The header line shows the name: report the match where it is
        // shown, and keep it inside the node.
        offset = std::min(label + in_name, node->nodelen);
        if (resbnd) {
          resbnd->buffer = node->contents;
          resbnd->start = std::min(resbnd->start + label, node->nodelen);
          resbnd->end = std::min(resbnd->end + label, node->nodelen);
        }
        result = 0;
      }
    }
  }

  if (result != 0) {
    // The header line is never searched here: the text runs from the body.
    int64_t from = std::min(std::max(start, node->body_start), node->nodelen);
    SEARCH_BINDING text{node->contents, from, node->nodelen, flags};
    if (dir < 0) {
      text.end = node->body_start;
      text.flags |= SB_FAR_END;  // the start of the match, as going forward
      if (match_regexp) {
        // The matches are collected from the body to the node's end, as for
        // a search forward, so that a match that begins at the start but
        // runs past it is taken, and stepping back from match to match
        // finds each one whatever searches came before.
        SEARCH_BINDING all{node->contents, node->body_start, node->nodelen, flags};
        int64_t ignored;
        if (regexp_search(string, &all, &ignored, nullptr) == 2) return 2;
      }
    }
    int r = match_regexp ? regexp_search(string, &text, &offset, resbnd)
                         : search(string, &text, &offset);
    if (r == 2) return 2;
    result = r == 0 ? 0 : 1;
  }

  if (result != 0) return result;
  *poff = offset;
  if (window) {
    set_remembered_pagetop_and_point(window);
    if (window->node != node) window_set_node_of_window(window, node);
    window->point = offset;
    window_adjust_pagetop(window);
    window->flags |= WINDOW_NEEDS_UPDATE;
  }
  return 0;
}

int64_t info_search_in_node(const char *string, NODE *node, int64_t start, WINDOW *window, int dir,
                            int case_sensitive, int match_regexp) {
  int64_t offset;
  if (info_search_in_node_internal(string, node, start, window, dir, case_sensitive, 0,
                                   match_regexp, &offset, nullptr) == 0)
    return offset;
  return -1;
}

int64_t info_target_search_node(NODE *node, const char *label, int64_t start, int match_regexp) {
  std::string target = label ? label : "";
  if (target.empty()) return 0;
  const int regexp = match_regexp && use_regex;
  for (;;) {
    int64_t offset = info_search_in_node(target.c_str(), node, start, nullptr, 1, 0, regexp);
    if (offset != -1) return offset;
    // Try the label without its last word: "alpha, beta", "alpha,", "alpha".
    // A cut at the very start leaves the empty label, found where the
    // search starts.
    size_t cut = target.find_last_of(" \t,");
    if (cut == std::string::npos) return -1;
    target.resize(cut);
  }
}

int info_search_internal(const char *string, WINDOW *window, int dir, int case_sensitive,
                         SEARCH_BINDING *resbnd) {
  if (!window || !window->node) return -1;
  FILE_BUFFER *file_buffer = file_buffer_of_window(window);
  NODE *node = window->node;
  const std::string initial_nodename = node->nodename ? node->nodename : "";

  int64_t start = resbnd && resbnd->start != -1 ? resbnd->start : window->point + dir;
  int64_t offset;
  int result = info_search_in_node_internal(string, node, start, window, dir, case_sensitive, 0,
                                            use_regex, &offset, resbnd);
  if (result == 0) {
    if (!echo_area_is_active && !isearch_is_active) window_clear_echo_area();
    return 0;
  }
  if (result == 2) return -1;

  if (!file_buffer || initial_nodename == "*" || !(file_buffer->flags & NF_TAG_TABLE) ||
      !file_buffer->tags)
    return -1;
  // The walk works on the tags as they are now; a file that changes on disk
  // meanwhile is loaded afresh with new tags, and the walk then stops.
  TAG **tags = file_buffer->tags;
  const std::string filename = file_buffer->filename ? file_buffer->filename : "";
  int64_t current = last_tag_named(tags, initial_nodename.c_str());
  if (current < 0) return -1;
  int64_t count = 0;
  while (tags[count])
    count++;

  const char *wrap_message = nullptr;
  // The subfile searched last, named as the tags name it: the node's own
  // file name may carry a compression suffix that the tag's path lacks.
  std::string last_file = tags[current]->filename ? tags[current]->filename : "";
  // Each step visits one further entry; after a whole round every node
  // has been searched, so the walk cannot go on for ever.
  for (int64_t steps = 0; steps <= count; steps++) {
    info_gather_typeahead();
    if (info_input_pending_p() == '\a') return -1;
    if (file_buffer->tags != tags) return -1;

    int64_t previous = current;
    int64_t skipped = 0;
    do {
      current += dir;
      if (current < 0) {
        current = count - 1;
        wrap_message = N_("Search continued from the end of the document.");
      } else if (current >= count) {
        current = 0;
        wrap_message = N_("Search continued from the beginning of the document.");
      }
      if (++skipped > count) return -1;  // nothing but anchors
    } while (tags[current]->nodelen == 0);
    if (current == previous) return -1;  // a single node: already searched

    TAG *tag = tags[current];
    if (last_file != tag->filename) {
      last_file = tag->filename;
      if (!echo_area_is_active)
        window_message_in_echo_area(_("Searching subfile %s ..."),
                                    filename_non_directory(tag->filename));
    }

    // The buffer is at hand, so the node is taken from it by its exact
    // name; only when that fails does the general lookup run, which also
    // says why.
    NODE *next = info_get_node_of_file_buffer(tag->nodename, file_buffer);
    if (!next) next = info_get_node(filename.c_str(), tag->nodename, NODE_NAME_VERBATIM);
    if (!next) {
      if (!echo_area_is_active) {
        if (info_recent_file_error)
          info_error("%s", info_recent_file_error);
        else
          info_error(msg_cant_file_node, filename_non_directory(filename.c_str()), tag->nodename);
      }
      return -1;
    }

    result = info_search_in_node_internal(string, next, dir > 0 ? 0 : next->nodelen, window, dir,
                                          case_sensitive, 1, use_regex, &offset, resbnd);
    if (result == 0) {
      remember_window_and_node(window, next);
      if (!echo_area_is_active) {
        if (wrap_message)
          window_message_in_echo_area("%s", _(wrap_message));
        else
          window_clear_echo_area();
      }
      return 0;
    }
    const bool back_at_start = next->nodename && initial_nodename == next->nodename;
    free(next);
    if (result == 2 || back_at_start) return -1;
  }
  return -1;
}

void info_search_1(WINDOW *window, int count, unsigned char, int case_sensitive, int prompt) {
  int dir = 1;
  int64_t times = count;
  if (count < 0) {
    dir = -1;
    times = -times;
  }
  if (times == 0) times = 1;

  if (!search_string) {
    search_string_size = 100;
    search_string = static_cast<char *>(xmalloc(static_cast<size_t>(search_string_size)));
    search_string[0] = '\0';
  }

  if (prompt) {
    TEXT_BUFFER text;
    text_buffer_init(&text);
    text_buffer_printf(&text, _("%s%s%s [%s]: "), use_regex ? _("Regexp search") : _("Search"),
                       case_sensitive ? _(" case-sensitively") : "", dir < 0 ? _(" backward") : "",
                       search_string);
    char *line = info_read_in_echo_area(window, text.base);
    text_buffer_free(&text);
    if (!line) {
      info_abort_key(window, 0, 0);
      return;
    }
    if (*line) {
      size_t len = strlen(line);
      if (len + 1 > static_cast<size_t>(search_string_size)) {
        search_string_size = saturate(static_cast<int64_t>(len) + search_string_size + 50);
        search_string = static_cast<char *>(
            xrealloc(search_string, std::max(len + 1, static_cast<size_t>(search_string_size))));
      }
      memcpy(search_string, line, len + 1);
    }
    free(line);
  }

  if (mbslen(search_string) < static_cast<size_t>(std::max(min_search_length, 0))) {
    info_error("%s", _("Search string too short"));
    return;
  }
  if (!case_sensitive && has_upper_case(search_string)) case_sensitive = 1;

  WINDOW *win = active_window;
  const int32_t old_pagetop = win->pagetop;
  bool found = true;
  for (int64_t i = 0; i < times; i++) {
    SEARCH_BINDING from{nullptr, literal_start_before(win, win->point, search_string), 0, 0};
    SEARCH_BINDING *start = dir < 0 && !use_regex ? &from : nullptr;
    if (info_search_internal(search_string, win, dir, case_sensitive, start) != 0) {
      found = false;
      break;
    }
  }

  if (found || info_error_was_printed) {
    if (win->pagetop != old_pagetop) {
      const int32_t new_pagetop = win->pagetop;
      win->pagetop = old_pagetop;
      set_window_pagetop(win, new_pagetop);
    }
    if (auto_footnotes_p) info_get_or_remove_footnotes(active_window);
  } else {
    info_error("%s", _("Search failed."));
  }
  info_gc_file_buffers();
}

void info_search(WINDOW *window, int count, unsigned char key) {
  last_search_direction = count > 0 ? 1 : -1;
  last_search_case_sensitive = 0;
  info_search_1(window, count, key, 0, 1);
}

void info_search_case_sensitively(WINDOW *window, int count, unsigned char key) {
  last_search_direction = count > 0 ? 1 : -1;
  last_search_case_sensitive = 1;
  info_search_1(window, count, key, 1, 1);
}

void info_search_backward(WINDOW *window, int count, unsigned char key) {
  last_search_direction = count > 0 ? -1 : 1;
  last_search_case_sensitive = 0;
  info_search_1(window, saturate(-static_cast<int64_t>(count)), key, 0, 1);
}

void info_search_next(WINDOW *window, int count, unsigned char key) {
  if (!last_search_direction) {
    info_error("%s", _("No previous search string"));
    return;
  }
  info_search_1(window, saturate(static_cast<int64_t>(last_search_direction) * count), key,
                last_search_case_sensitive, 0);
}

void info_search_previous(WINDOW *window, int count, unsigned char key) {
  if (!last_search_direction) {
    info_error("%s", _("No previous search string"));
    return;
  }
  info_search_1(window, saturate(-static_cast<int64_t>(last_search_direction) * count), key,
                last_search_case_sensitive, 0);
}

namespace {

// True when node holds text of fb or names it as its file.
bool node_uses_file(const NODE *node, const FILE_BUFFER *fb) {
  if (!node) return false;
  const uintptr_t text = reinterpret_cast<uintptr_t>(fb->contents);
  const uintptr_t at = reinterpret_cast<uintptr_t>(node->contents);
  if (node->contents && at >= text && at <= text + static_cast<uintptr_t>(fb->filesize))
    return true;
  if (!node->filename) return false;
  return (fb->fullpath && strcmp(node->filename, fb->fullpath) == 0) ||
         (fb->filename && strcmp(node->filename, fb->filename) == 0);
}

// True when a window history, a window or a read in the echo area holds a
// node of fb.
bool file_buffer_in_use(const FILE_BUFFER *fb) {
  for (int i = 0; i < info_windows_index; i++) {
    const INFO_WINDOW *iw = info_windows[i];
    for (int j = 0; j < iw->nodes_index; j++)
      if (node_uses_file(iw->nodes[j], fb)) return true;
  }
  for (const WINDOW *w = windows; w; w = w->next)
    if (node_uses_file(w->node, fb)) return true;
  return echo_area_is_active && node_uses_file(calling_window_node, fb);
}

}  // namespace

void info_gc_file_buffers() {
  if (!info_loaded_files) return;
  for (FILE_BUFFER **fbp = info_loaded_files; *fbp; fbp++) {
    FILE_BUFFER *fb = *fbp;
    if (!fb->contents) continue;
    if ((fb->flags & NF_COMPRESSED) && !gc_compressed_files) continue;
    // Texts built in memory could not be read again.
    if (fb->flags & (NF_KEEP_TEXT | NF_MANPAGE)) continue;
    if (file_buffer_in_use(fb)) continue;
    regexp_forget_text(fb->contents, fb->filesize);
    free(fb->contents);
    fb->contents = nullptr;
  }
}

// Incremental search.

int isearch_is_active = 0;

namespace {

// One step of an incremental search, taken back by DEL.
struct ISEARCH_STATE {
  WINDOW_STATE state;  // the window's node, first line shown and point
  int search_index;    // the length of the string
  int direction;       // 1 forward, -1 backward
  int failing;         // the search failed at this step
};

ISEARCH_STATE **isearch_states = nullptr;
int isearch_states_index = 0;
int isearch_states_slots = 0;

char *isearch_string = nullptr;
int isearch_string_size = 0;
int isearch_string_index = 0;
// The string of the last search that ended normally, or null.
char *last_isearch_accepted = nullptr;
// Typed alone, ends a search without running a command.
const unsigned char isearch_terminate_search_key = '\033';

void push_isearch(WINDOW *window, int search_index, int direction, int failing) {
  ISEARCH_STATE *state = static_cast<ISEARCH_STATE *>(xmalloc(sizeof(ISEARCH_STATE)));
  window_get_state(window, &state->state);
  state->search_index = search_index;
  state->direction = direction;
  state->failing = failing;
  append_terminated(&isearch_states, &isearch_states_index, &isearch_states_slots, 20, state);
}

void pop_isearch(WINDOW *window, int *search_index, int *direction, int *failing) {
  if (!isearch_states_index) return;
  ISEARCH_STATE *state = isearch_states[--isearch_states_index];
  isearch_states[isearch_states_index] = nullptr;
  window_set_state(window, &state->state);
  window->flags |= WINDOW_NEEDS_UPDATE;
  *search_index = state->search_index;
  *direction = state->direction;
  *failing = state->failing;
  free(state);
}

void free_isearch_states() {
  for (int i = 0; i < isearch_states_index; i++)
    free(isearch_states[i]);
  isearch_states_index = 0;
  if (isearch_states) isearch_states[0] = nullptr;
}

void show_isearch_prompt(int dir, const char *string, int failing) {
  const char *prompt;
  if (dir < 0)
    prompt = use_regex ? _("Regexp I-search backward: ") : _("I-search backward: ");
  else
    prompt = use_regex ? _("Regexp I-search: ") : _("I-search: ");
  std::string shown;
  for (const char *p = string; *p; p++) {
    if (*p == ' ')
      shown += ' ';
    else if (*p == '\t')
      shown += "\\t";
    else if (*p == '\n')
      shown += "\\n";
    else
      shown += pretty_keyname(static_cast<unsigned char>(*p));
  }
  window_message_in_echo_area("%s%s%s", failing ? _("Failing ") : "", prompt, shown.c_str());
  display_cursor_at_point(active_window);
}

void add_isearch_byte(unsigned char key) {
  append_terminated(&isearch_string, &isearch_string_index, &isearch_string_size, 100,
                    static_cast<char>(key));
}

void set_isearch_string(const char *string) {
  isearch_string_index = 0;
  isearch_string[0] = '\0';
  for (const char *p = string; *p; p++)
    add_isearch_byte(static_cast<unsigned char>(*p));
}

// True when the string matches the text at offset (n bytes of it), by the
// case rule: case-insensitively character by character.
bool matches_at(const NODE *node, int64_t offset, const char *string, size_t n,
                bool case_sensitive) {
  if (!node || offset < 0 || offset + static_cast<int64_t>(n) > node->nodelen) return false;
  const char *text = node->contents + offset;
  if (case_sensitive) return memcmp(text, string, n) == 0;
  std::string part(text, n);
  return mbscasecmp(part.c_str(), string) == 0;
}

// A resize that leaves no room for the search's window deletes it while a
// key is awaited: the search ends there, and the key runs as a command in
// the window that is active now.
bool search_window_gone(WINDOW *window, unsigned char key) {
  if (window_after_read(window) == window) return false;
  info_set_pending_input(key);
  isearch_is_active = 0;
  return true;
}

}  // namespace

void incremental_search(WINDOW *window, int count, unsigned char) {
  int dir = count < 0 ? -1 : 1;
  int failing = 0, last_failing = 0;
  // The last regular-expression match; start -1: none yet.
  SEARCH_BINDING match{nullptr, -1, 0, 0};
  WINDOW_STATE start_state, turn_state;
  window_get_state(window, &start_state);

  if (!isearch_string) {
    isearch_string_size = 50;
    isearch_string = static_cast<char *>(xmalloc(static_cast<size_t>(isearch_string_size)));
  }
  isearch_string_index = 0;
  isearch_string[0] = '\0';
  show_isearch_prompt(dir, isearch_string, failing);
  isearch_is_active = 1;

  while (isearch_is_active) {
    if (!info_any_buffered_input_p() && display_was_interrupted_p) {
      display_update_one_window(window);
      display_cursor_at_point(active_window);
    }
    unsigned char key = info_get_input_char();
    if (search_window_gone(window, key)) break;
    window_get_state(window, &turn_state);
    bool search_now = true;
    // A repeat searches from just past the current match: for its end
    // going forward, before its start going backward.
    bool repeat = false;

    if (key == 127 || key == 8) {
      if (!isearch_states_index) {
        terminal_ring_bell();
        continue;
      }
      pop_isearch(window, &isearch_string_index, &dir, &failing);
      isearch_string[isearch_string_index] = '\0';
      search_now = false;
    } else {
      bool quoted = false;
      if (key == 17) {
        key = info_get_input_char();
        if (search_window_gone(window, key)) break;
        quoted = true;
      }
      push_isearch(window, isearch_string_index, dir, failing);

      COMMAND_FUNCTION *func = nullptr;
      bool command_key = false;
      if (!quoted && window->keymap) {
        const KEYMAP_ENTRY &entry = window->keymap->entries[key];
        if (entry.kind == KM_KEYMAP)
          command_key = true;
        else if (entry.command) {
          command_key = true;
          func = entry.command->handler;
        }
      }

      if (quoted || isprint(key) || !command_key) {
        add_isearch_byte(key);
      } else if (func == isearch_forward || func == isearch_backward) {
        const int func_dir = func == isearch_forward ? 1 : -1;
        if (func_dir != dir) {
          dir = func_dir;
        } else if (isearch_string_index == 0) {
          if (!last_isearch_accepted) continue;
          set_isearch_string(last_isearch_accepted);
        } else if (!failing) {
          repeat = true;
        }
      } else if (func == info_abort_key && failing) {
        terminal_ring_bell();
        while (failing && isearch_states_index)
          pop_isearch(window, &isearch_string_index, &dir, &failing);
        isearch_string[isearch_string_index] = '\0';
        show_isearch_prompt(dir, isearch_string, failing);
        // The turn ends here: the previous turn's failing flag stays, so a
        // byte that fails again at once rings no second bell.
        continue;
      } else {
        // Any other key ends the search and then runs as a command.
        if (isearch_string_index && func != info_abort_key) {
          free(last_isearch_accepted);
          last_isearch_accepted = xstrdup(isearch_string);
        }
        if (key != '\r' && (key != isearch_terminate_search_key || info_any_buffered_input_p()))
          info_set_pending_input(key);
        if (func == info_abort_key && isearch_states_index) {
          window_set_state(window, &start_state);
          window->flags |= WINDOW_NEEDS_UPDATE;
        }
        if (!echo_area_is_active) window_clear_echo_area();
        if (auto_footnotes_p) info_get_or_remove_footnotes(active_window);
        isearch_is_active = 0;
        continue;
      }
    }

    if (search_now) {
      show_isearch_prompt(dir, isearch_string, failing);
      const bool case_sensitive = has_upper_case(isearch_string);
      if (use_regex) {
        if (repeat) match.start = dir > 0 ? window->point : window->point - 1;
        failing = info_search_internal(isearch_string, window, dir, case_sensitive, &match) != 0;
      } else if (!failing) {
        const size_t n = static_cast<size_t>(isearch_string_index);
        const int64_t point = window->point;
        if (!repeat && dir < 0 &&
            matches_at(window->node, point, isearch_string, n, case_sensitive)) {
          // The text at the point still matches: the point stays.
        } else if (!repeat && dir > 0 && point >= static_cast<int64_t>(n) &&
                   matches_at(window->node, point - static_cast<int64_t>(n) + 1, isearch_string, n,
                              case_sensitive)) {
          window->point++;  // the match grew by the byte added
        } else {
          SEARCH_BINDING from{
              nullptr,
              dir > 0 ? window->point : literal_start_before(window, window->point, isearch_string),
              0, 0};
          failing = info_search_internal(isearch_string, window, dir, case_sensitive,
                                         repeat ? &from : nullptr) != 0;
        }
      }
      if (failing && !last_failing) terminal_ring_bell();
    }

    show_isearch_prompt(dir, isearch_string, failing);
    if (!failing) {
      if (window->node == turn_state.node && window->pagetop != turn_state.pagetop) {
        const int32_t new_pagetop = window->pagetop;
        window->pagetop = turn_state.pagetop;
        set_window_pagetop(window, new_pagetop);
      }
      display_update_one_window(window);
      display_cursor_at_point(window);
    }
    last_failing = failing;
  }

  // Stepping back (DEL, C-g) puts the window's earlier state back, node
  // included, while its history still ends with a node that the search
  // went on to. Record the node shown, so that the history describes the
  // window again: history-node then works from it, and the place saved
  // before the next move belongs to this node, not to the one left.
  if (INFO_WINDOW *iw = get_info_window_of_window(window);
      iw && window->node && iw->nodes_index > 0 && iw->current >= 0 &&
      iw->current < iw->nodes_index && iw->nodes[iw->current] &&
      iw->nodes[iw->current]->contents != window->node->contents &&
      !internal_info_node_p(window->node))
    remember_window_and_node(window, window->node);

  free_isearch_states();
  info_gc_file_buffers();
  if (!echo_area_is_active) window_clear_echo_area();
}

void isearch_forward(WINDOW *window, int count, unsigned char key) {
  incremental_search(window, count, key);
}

void isearch_backward(WINDOW *window, int count, unsigned char key) {
  incremental_search(window, saturate(-static_cast<int64_t>(count)), key);
}
