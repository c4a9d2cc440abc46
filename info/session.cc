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
#include <string>

#include "display.h"
#include "doc.h"
#include "dribble.h"
#include "echo-area.h"
#include "footnotes.h"
#include "i18n.h"
#include "info-utils.h"
#include "info.h"
#include "infodoc.h"
#include "infomap.h"
#include "man.h"
#include "mbstr.h"
#include "nodes.h"
#include "search.h"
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
  if (info_keyseq_index + 2 >= info_keyseq_size) {
    info_keyseq_size += 10;
    info_keyseq = xresize_array(info_keyseq, static_cast<size_t>(info_keyseq_size));
  }
  info_keyseq[info_keyseq_index++] = static_cast<char>(key);
  info_keyseq[info_keyseq_index] = '\0';
}

void display_info_keyseq(int expecting_future_input) {
  std::string rep = pretty_keyseq(info_keyseq ? info_keyseq : "");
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
  std::string rep = pretty_keyseq(keyseq ? keyseq : "");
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

bool window_on_chain(const WINDOW *window) {
  for (const WINDOW *w = windows; w; w = w->next)
    if (w == window) return true;
  return false;
}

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
    if (info_windows_index + 2 >= info_windows_slots) {
      info_windows_slots += 10;
      info_windows = xresize_array(info_windows, static_cast<size_t>(info_windows_slots));
    }
    info_windows[info_windows_index++] = iw;
    info_windows[info_windows_index] = nullptr;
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
  if (iw->nodes_index + 2 >= iw->nodes_slots) {
    iw->nodes_slots += 20;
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

void consistency_check_info_windows() {
  for (int i = 0; i < info_windows_index; i++) {
    if (window_on_chain(info_windows[i]->window)) continue;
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

// Shows message in the echo area, runs the session with the windows made so
// far and exits with status 0.
[[noreturn]] void run_with_windows_so_far(const char *message) {
  display_update_display(windows);
  info_error("%s", message);
  info_session();
  exit(0);
}

}  // namespace

void initialize_info_session(NODE *node, int clear_screen) {
  const char *term = getenv("TERM");
  terminal_initialize_terminal(term);
  if (terminal_is_dumb_p) {
    info_error(msg_term_too_dumb, term ? term : "dumb");
    exit(1);
  }
  if (clear_screen) {
    terminal_prep_terminal();
    terminal_clear_screen();
  }
  copy_terminal_keys();
  initialize_info_keymaps();
  window_initialize_windows(screenwidth, screenheight);
  initialize_info_signal_handler();
  display_initialize_display(screenwidth, screenheight);
  info_set_node_of_window(0, active_window, node);
  window_deletion_notifier = forget_window_and_nodes;
  if (!info_input_stream) {
    setvbuf(stdin, nullptr, _IONBF, 0);
    info_input_stream = stdin;
  }
  info_windows_initialized_p = 1;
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
  // The version goes into the catalogue's text first; the key names then
  // replace the references, and the result is shown as plain text, so that
  // no key name is ever read as a format.
  TEXT_BUFFER text;
  text_buffer_init(&text);
  text_buffer_printf(&text,
                     _("Welcome to Info version %s. Type \\[get-help-window] for help, "
                       "\\[menu-item] for menu item."),
                     kVersion);
  window_message_in_echo_area("%s", replace_in_documentation(text.base, 0));
  text_buffer_free(&text);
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

// The first menu argument of the run: the file and manual-page fallbacks
// apply to it only.
std::string first_menu_arg;
bool first_menu_arg_set = false;

}  // namespace

NODE *info_follow_menus(NODE *node, char **menus, NODE **err_node) {
  if (err_node) *err_node = nullptr;
  for (; menus && *menus; menus++) {
    const char *arg = *menus;
    if (*arg == ' ') arg++;
    if (!first_menu_arg_set) {
      first_menu_arg = arg;
      first_menu_arg_set = true;
    }
    bool first = first_menu_arg == arg;
    NODE *next = nullptr;
    REFERENCE **menu = info_menu_of_node(node);
    if (!menu) {
      if (first) next = make_manpage_node(arg);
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
      if (first) {
        // Not in the menu: perhaps an Info file of that name, else a manual page.
        next = info_get_node(arg, nullptr, NODE_NAME_DEFAULT);
        if (next)
          add_file_directory_to_path(next->main_file ? next->main_file : next->filename);
        else
          next = make_manpage_node(arg);
      }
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

// Cursor movement.

// Node traversal and scrolling.

// Window commands.

int auto_tiling_p = 0;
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

// Search commands.

char *search_string = nullptr;
int search_string_size = 0;
int last_search_direction = 0;
int last_search_case_sensitive = 0;
int min_search_length = 1;
int gc_compressed_files = 0;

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
    size_t cut = target.find_last_of(" \t,");
    if (cut == std::string::npos || cut == 0) return -1;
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
  std::string last_file = node->filename ? node->filename : "";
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
  if (isearch_states_index + 2 >= isearch_states_slots) {
    isearch_states_slots += 20;
    isearch_states = static_cast<ISEARCH_STATE **>(xrealloc(
        isearch_states, static_cast<size_t>(isearch_states_slots) * sizeof(ISEARCH_STATE *)));
  }
  isearch_states[isearch_states_index++] = state;
  isearch_states[isearch_states_index] = nullptr;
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
  if (isearch_string_index + 2 >= isearch_string_size) {
    isearch_string_size += 100;
    isearch_string =
        static_cast<char *>(xrealloc(isearch_string, static_cast<size_t>(isearch_string_size)));
  }
  isearch_string[isearch_string_index++] = static_cast<char>(key);
  isearch_string[isearch_string_index] = '\0';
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
        last_failing = failing;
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
