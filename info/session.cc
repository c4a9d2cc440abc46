#include "session.h"

#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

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
#include "signals.h"
#include "terminal.h"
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

// Incremental search.
