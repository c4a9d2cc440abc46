#include "session/echo-area.h"

#include <sys/select.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/report.h"
#include "base/text-buffer.h"
#include "document/references.h"
#include "i18n.h"
#include "mbstr.h"
#include "screen/display.h"
#include "screen/render.h"
#include "screen/terminal.h"
#include "screen/window.h"
#include "session/command-table.h"
#include "session/dispatch.h"
#include "session/history.h"
#include "session/input.h"
#include "session/loop.h"
#include "strformat.h"
#include "xalloc.h"

int echo_area_is_active = 0;
int info_aborted_echo_area = 0;
int echo_area_last_command_was_kill = 0;

namespace {

// The input line: 256 bytes of node text and a final newline. Prompt and
// text together hold at most 255 bytes, so the byte at the end offset (a
// newline or the start of a notice) always fits.
constexpr int kLineSize = 257;
constexpr int kLineMax = 255;
// What a prompt with a default leaves at least for the answer: a row of
// the screen's width.
constexpr size_t kAnswerRoom = 80;
char line_storage[kLineSize];

}  // namespace

char *input_line = line_storage;
const char *input_line_prompt = nullptr;
int input_line_beg = 0;
int input_line_end = 0;
int input_line_point = 0;
NODE input_line_node = {};

WINDOW *calling_window = nullptr;
NODE *calling_window_node = nullptr;
long calling_window_point = 0;
int calling_window_pagetop = 0;

char **kill_ring = nullptr;
int kill_ring_index = 0;
int kill_ring_slots = 0;
int kill_ring_loc = 0;
int max_retained_kills = 15;

REFERENCE **echo_area_completion_items = nullptr;
int echo_area_must_complete_p = 0;
REFERENCE **completions_found = nullptr;
int completions_found_index = 0;
REFERENCE *LCD_completion = nullptr;
NODE *possible_completions_output_node = nullptr;
WINDOW *echo_area_completions_window = nullptr;

namespace {

// The slot that the newest kill went into; once the ring is full the next
// kill replaces the entry after it, the oldest.
int kill_ring_newest = -1;

// Bytes that the last yank inserted, for yank-pop to take out again.
size_t last_yank_length = 0;

int completions_found_slots = 0;
REFERENCE LCD_reference = {};
char *last_completion_request = nullptr;
REFERENCE **last_completion_items = nullptr;
char compwin_name[] = "*Completions*";

// The node record of the echo area always describes the input line.
void sync_line_node() {
  input_line_node.contents = input_line;
  input_line_node.nodelen = kLineSize - 1;
}

// Blanks from the end offset on, the newline at the end offset and the
// final newline.
void blank_after_text() {
  memset(input_line + input_line_end, ' ', static_cast<size_t>(kLineSize - 1 - input_line_end));
  input_line[kLineSize - 1] = '\n';
  input_line[input_line_end] = '\n';
}

void reset_echo_area_line_map() {
  if (the_echo_area) window_line_map_init(the_echo_area);
}

// Inserts one byte at point; a full line refuses it with the bell.
void insert_byte(unsigned char c) {
  if (input_line_end >= kLineMax) {
    terminal_ring_bell();
    return;
  }
  memmove(input_line + input_line_point + 1, input_line + input_line_point,
          static_cast<size_t>(input_line_end - input_line_point));
  input_line[input_line_point] = static_cast<char>(c);
  input_line_point++;
  input_line_end++;
  input_line[input_line_end] = '\n';
  reset_echo_area_line_map();
}

void insert_text(const char *text, size_t len) {
  for (size_t i = 0; i < len; i++)
    insert_byte(static_cast<unsigned char>(text[i]));
}

// Removes the bytes from lo to hi; the bytes after them move down and the
// freed end of the line turns back into the newline and blanks.
void remove_range(int lo, int hi) {
  if (hi <= lo) return;
  int old_end = input_line_end;
  memmove(input_line + lo, input_line + hi, static_cast<size_t>(old_end - hi));
  input_line_end -= hi - lo;
  memset(input_line + input_line_end, ' ', static_cast<size_t>(old_end - input_line_end + 1));
  input_line[input_line_end] = '\n';
  reset_echo_area_line_map();
}

// Lays the echo area out for the line as it now is, with the window's
// point at the input point and the part of a long line that holds it shown.
void refresh_echo_area() {
  if (!the_echo_area || the_echo_area->node != &input_line_node) return;
  recalculate_line_starts(the_echo_area);
  window_line_map_init(the_echo_area);
  the_echo_area->point = input_line_point;
  window_adjust_pagetop(the_echo_area);
  the_echo_area->flags |= WINDOW_NEEDS_UPDATE;
}

void record_calling_window(WINDOW *window) {
  calling_window = window;
  calling_window_node = window->node;
  calling_window_point = static_cast<long>(window->point);
  calling_window_pagetop = window->pagetop;
}

// The calling window, or, when the window layer deleted it without notice
// (the screen became too small), the active or the first window instead.
WINDOW *usable_calling_window() {
  if (calling_window && window_in_chain(calling_window)) return calling_window;
  WINDOW *w = active_window && active_window != the_echo_area && window_in_chain(active_window)
                  ? active_window
                  : windows;
  if (w) record_calling_window(w);
  return w;
}

// The end of a read: back to the window it came from. A read started from
// the echo area (a nested read run by a key of the echo area) goes back to
// the echo area, where the outer read goes on.
void leave_echo_area(WINDOW *started_from) {
  echo_area_is_active--;
  if (echo_area_is_active && started_from == the_echo_area)
    active_window = the_echo_area;
  else if (WINDOW *w = usable_calling_window())
    active_window = w;
  restore_calling_window();
  display_cursor_at_point(active_window);
  fflush(stdout);
}

// The common start of every read.
void begin_read(WINDOW *window, const char *prompt) {
  initialize_input_line(prompt);
  echo_area_initialize_node();
  remember_calling_window(window);
  info_aborted_echo_area = 0;
  // "The previous command" of a completion or yank is one of this read's:
  // a nested read does not continue the outer read's completion.
  ea_last_executed_command = nullptr;
}

// Word motion over bytes that the locale calls letters or digits.
bool word_char(int offset) {
  return isalnum(static_cast<unsigned char>(input_line[offset])) != 0;
}

void forward_word_once() {
  if (input_line_point == input_line_end) return;
  while (input_line_point < input_line_end && !word_char(input_line_point))
    input_line_point++;
  while (input_line_point < input_line_end && word_char(input_line_point))
    input_line_point++;
}

void backward_word_once() {
  if (input_line_point == input_line_beg) return;
  while (input_line_point > input_line_beg && !word_char(input_line_point - 1))
    input_line_point--;
  while (input_line_point > input_line_beg && word_char(input_line_point - 1))
    input_line_point--;
}

// Moves over count words (backward when negative); stops early once
// point no longer moves, so that a huge count costs nothing.
void move_words(long count) {
  for (long i = 0; i < count; i++) {
    int before = input_line_point;
    forward_word_once();
    if (input_line_point == before) break;
  }
  for (long i = 0; i > count; i--) {
    int before = input_line_point;
    backward_word_once();
    if (input_line_point == before) break;
  }
}

// The candidates of the last build, in sorted order.
void clear_found() {
  completions_found_index = 0;
  if (completions_found) completions_found[0] = nullptr;
  LCD_completion = nullptr;
}

void add_found(REFERENCE *ref) {
  append_terminated(&completions_found, &completions_found_index, &completions_found_slots, 20,
                    ref);
}

// Leading bytes on which two labels agree, upper case compared as lower.
size_t common_bytes(const char *a, const char *b) {
  size_t n = 0;
  while (a[n] && b[n] &&
         tolower(static_cast<unsigned char>(a[n])) == tolower(static_cast<unsigned char>(b[n])))
    n++;
  return n;
}

// The largest length up to len that ends on a character boundary of text,
// so that a common prefix never ends inside a multibyte character.
size_t character_boundary(const char *text, size_t len) {
  mbi_iterator it;
  mbi_init(it, text, strlen(text));
  size_t at = 0;
  while (mbi_avail(it)) {
    size_t next = at + mbi_cur(it).bytes;
    if (next > len) break;
    at = next;
    mbi_advance(it);
  }
  return at;
}

// The current text of the line as a string.
std::string typed_text() {
  return std::string(input_line + input_line_beg,
                     static_cast<size_t>(input_line_end - input_line_beg));
}

// Shows the listing node in the completions window, making that window
// when the calling window has room for it.
void show_completions_listing(NODE *node, int rows) {
  WINDOW *caller = usable_calling_window();
  if (!caller) return;
  WINDOW *compwin = get_internal_info_window(compwin_name);
  if (!compwin) {
    if (caller->height > static_cast<uint64_t>(2 * rows) && caller->height >= 6) {
      active_window = caller;
      int old_pagetop = caller->pagetop;
      compwin = window_make_window(node);
      active_window = the_echo_area;
      if (compwin) {
        window_change_window_height(compwin, rows + 2 - static_cast<int>(compwin->height));
        window_adjust_pagetop(caller);
        remember_calling_window(caller);
        if (caller->pagetop != old_pagetop) {
          int new_pagetop = caller->pagetop;
          caller->pagetop = old_pagetop;
          set_window_pagetop(caller, new_pagetop);
        }
        echo_area_completions_window = compwin;
        remember_window_and_node(compwin, node);
      }
    }
    if (!compwin) compwin = caller;
  }
  if (compwin->node != node) {
    window_set_node_of_window(compwin, node);
    remember_window_and_node(compwin, node);
  }
  display_update_display(windows);
}

// One interrupted read.
struct ECHO_AREA_STATE {
  std::string line;  // every byte of the input line
  const char *prompt;
  REFERENCE **completion_items;
  int point, beg, end;
  int must_complete;
  NODE node;
  WINDOW *compwin;
};

std::vector<ECHO_AREA_STATE> pushed_echo_areas;

}  // namespace

// The input line.

void initialize_input_line(const char *prompt) {
  if (!prompt) prompt = "";
  input_line_prompt = prompt;
  // A prompt built around a document's label can be longer than the line:
  // it is cut to fit, at a character's end.
  size_t len = strlen(prompt);
  if (len > static_cast<size_t>(kLineMax)) len = character_boundary(prompt, kLineMax);
  memcpy(input_line, prompt, len);
  input_line_beg = input_line_end = input_line_point = static_cast<int>(len);
}

std::string echo_area_prompt_default(const char *def, size_t rest) {
  static const char kEllipsis[] = "...";
  const size_t most = kLineMax - kAnswerRoom;  // bytes the whole prompt may take
  const size_t len = strlen(def);
  if (rest + len <= most) return def;
  const size_t keep = rest + strlen(kEllipsis) < most ? most - rest - strlen(kEllipsis) : 0;
  return std::string(def, character_boundary(def, keep)) + kEllipsis;
}

std::string echo_area_prompt_with_default(const char *format, const char *def) {
  std::string shown = echo_area_prompt_default(def, string_printf(format, "").size());
  return string_printf(format, shown.c_str());
}

void echo_area_initialize_node() {
  blank_after_text();
  sync_line_node();
  if (the_echo_area) window_set_node_of_window(the_echo_area, &input_line_node);
}

void echo_area_prep_read() {
  if (!the_echo_area) return;
  if (the_echo_area->node != &input_line_node) echo_area_initialize_node();
  input_line[input_line_end] = '\n';
  refresh_echo_area();
  display_update_one_window(the_echo_area);
  display_cursor_at_point(active_window);
}

char *echo_area_after_read() {
  if (info_aborted_echo_area) {
    info_aborted_echo_area = 0;
    return nullptr;
  }
  if (input_line_end == input_line_beg) return xstrdup("");
  return xstrndup(input_line + input_line_beg,
                  static_cast<size_t>(input_line_end - input_line_beg));
}

void remember_calling_window(WINDOW *window) {
  // The echo area is never the window a read returns to: a read started
  // from it keeps the outer read's calling window.
  if (!window || window == the_echo_area) return;
  if (completions_window_p(window) && (window->prev || window->next)) return;
  record_calling_window(window);
}

void restore_calling_window() {
  WINDOW *compwin = nullptr;
  for (WINDOW *w = windows; w; w = w->next) {
    if (!completions_window_p(w)) continue;
    compwin = w;
    if (w == calling_window) {
      window_set_node_of_window(w, calling_window_node);
      w->point = calling_window_point;
      w->pagetop = calling_window_pagetop;
      window_adjust_pagetop(w);
      compwin = nullptr;
      break;
    }
  }
  if (!compwin || !windows->next || echo_area_stack_contains_completions_p()) return;
  WINDOW *below = compwin->next;
  int start = below ? static_cast<int>(below->first_row) : 0;
  int end = below ? static_cast<int>(below->first_row + below->height) : 0;
  int below_pagetop = below ? below->pagetop : 0;
  int amount = static_cast<int>(compwin->height) + 1;
  info_delete_window_internal(compwin);
  // When the window below took the freed rows, move its text up on the
  // terminal instead of redrawing it.
  if (below && window_in_chain(below) && static_cast<int>(below->first_row) != start) {
    display_scroll_display(start, end, -amount);
    below->pagetop = below_pagetop;
  }
  display_update_display(windows);
}

char *info_read_in_echo_area(WINDOW *window, const char *prompt) {
  if (echo_area_is_active) push_echo_area();
  begin_read(window, prompt);
  echo_area_is_active++;
  active_window = the_echo_area;
  info_read_and_dispatch();
  leave_echo_area(window);
  char *answer = echo_area_after_read();
  if (echo_area_is_active) pop_echo_area();
  return answer;
}

// Editing commands.

void ea_forward(WINDOW *window, int count, unsigned char key) {
  if (count < 0) return ea_backward(window, -count, key);
  input_line_point =
      static_cast<int>(std::min<long>(static_cast<long>(input_line_point) + count, input_line_end));
}

void ea_backward(WINDOW *window, int count, unsigned char key) {
  if (count < 0) return ea_forward(window, -count, key);
  input_line_point =
      static_cast<int>(std::max<long>(static_cast<long>(input_line_point) - count, input_line_beg));
}

void ea_beg_of_line(WINDOW *, int, unsigned char) {
  input_line_point = input_line_beg;
}

void ea_end_of_line(WINDOW *, int, unsigned char) {
  input_line_point = input_line_end;
}

void ea_forward_word(WINDOW *, int count, unsigned char) {
  move_words(count);
}

void ea_backward_word(WINDOW *, int count, unsigned char) {
  move_words(-static_cast<long>(count));
}

void ea_delete(WINDOW *window, int count, unsigned char key) {
  if (count < 0) return ea_rubout(window, count == INT32_MIN ? INT32_MAX : -count, key);
  if (input_line_point == input_line_end) return;
  if (info_explicit_arg || count > 1) {
    int orig = input_line_point;
    ea_forward(window, count, key);
    ea_kill_text(orig, input_line_point);
    input_line_point = orig;
  } else {
    remove_range(input_line_point, input_line_point + 1);
  }
}

void ea_rubout(WINDOW *window, int count, unsigned char key) {
  if (count < 0) return ea_delete(window, count == INT32_MIN ? INT32_MAX : -count, key);
  if (input_line_point == input_line_beg) return;
  int orig = input_line_point;
  ea_backward(window, count, key);
  if (info_explicit_arg || count > 1)
    ea_kill_text(orig, input_line_point);
  else
    remove_range(input_line_point, input_line_point + 1);
}

void ea_abort(WINDOW *, int, unsigned char) {
  if (input_line_end == input_line_beg) {
    info_aborted_echo_area = 1;
    return;
  }
  terminal_ring_bell();
  remove_range(input_line_beg, input_line_end);
  input_line_point = input_line_beg;
  if (calling_window && window_in_chain(calling_window) &&
      calling_window->node != calling_window_node)
    restore_calling_window();
}

void ea_newline(WINDOW *, int, unsigned char) {}

void ea_quoted_insert(WINDOW *window, int count, unsigned char) {
  unsigned char key = static_cast<unsigned char>(info_get_another_input_char());
  ea_insert(window, count, key);
}

void ea_insert(WINDOW *, int, unsigned char key) {
  insert_byte(key);
}

void ea_tab_insert(WINDOW *, int, unsigned char) {
  insert_byte('\t');
}

void ea_transpose_chars(WINDOW *, int count, unsigned char) {
  if (count == 0 || input_line_point == input_line_beg || input_line_end - input_line_beg < 2)
    return;
  long n = count;
  while (n != 0) {
    if (input_line_point == input_line_end) {
      // At the end every step exchanges the same two bytes: only the
      // parity of what is left counts.
      if (n % 2) std::swap(input_line[input_line_point - 2], input_line[input_line_point - 1]);
      break;
    } else {
      std::swap(input_line[input_line_point], input_line[input_line_point - 1]);
      input_line_point += n > 0 ? 1 : -1;
    }
    n += n > 0 ? -1 : 1;
    if (input_line_point == input_line_beg) break;
  }
  reset_echo_area_line_map();
}

void ea_yank(WINDOW *, int, unsigned char) {
  if (kill_ring_index == 0) {
    inform_in_echo_area(_("Kill ring is empty"));
    return;
  }
  const char *text = kill_ring[kill_ring_loc];
  last_yank_length = strlen(text);
  insert_text(text, last_yank_length);
}

void ea_yank_pop(WINDOW *window, int count, unsigned char key) {
  if (kill_ring_index == 0) return;
  if (ea_last_executed_command != ea_yank && ea_last_executed_command != ea_yank_pop) return;
  int len = static_cast<int>(
      std::min<size_t>(last_yank_length, static_cast<size_t>(input_line_point - input_line_beg)));
  remove_range(input_line_point - len, input_line_point);
  input_line_point -= len;
  kill_ring_loc = kill_ring_loc == 0 ? kill_ring_index - 1 : kill_ring_loc - 1;
  ea_yank(window, count, key);
}

void ea_kill_line(WINDOW *window, int count, unsigned char key) {
  if (count < 0) return ea_backward_kill_line(window, 1, key);
  ea_kill_text(input_line_point, input_line_end);
}

void ea_backward_kill_line(WINDOW *window, int count, unsigned char key) {
  if (count < 0) return ea_kill_line(window, 1, key);
  ea_kill_text(input_line_point, input_line_beg);
  input_line_point = input_line_beg;
}

void ea_kill_word(WINDOW *window, int count, unsigned char key) {
  if (count < 0) return ea_backward_kill_word(window, count == INT32_MIN ? INT32_MAX : -count, key);
  int orig = input_line_point;
  move_words(count);
  if (input_line_point != orig) {
    ea_kill_text(orig, input_line_point);
    input_line_point = orig;
  }
  reset_echo_area_line_map();
}

void ea_backward_kill_word(WINDOW *window, int count, unsigned char key) {
  if (count < 0) return ea_kill_word(window, count == INT32_MIN ? INT32_MAX : -count, key);
  int orig = input_line_point;
  move_words(-static_cast<long>(count));
  if (input_line_point != orig) ea_kill_text(orig, input_line_point);
  reset_echo_area_line_map();
}

void ea_kill_text(int from, int to) {
  bool backward = from > to;
  int lo = std::max(std::min(from, to), input_line_beg);
  int hi = std::min(std::max(from, to), input_line_end);
  if (hi < lo) hi = lo;
  std::string killed(input_line + lo, static_cast<size_t>(hi - lo));
  remove_range(lo, hi);
  if (echo_area_last_command_was_kill && kill_ring_index > 0) {
    char *old = kill_ring[kill_ring_loc];
    std::string joined = backward ? killed + old : old + killed;
    free(old);
    kill_ring[kill_ring_loc] = xstrdup(joined.c_str());
  } else {
    int slot;
    if (kill_ring_index < max_retained_kills) {
      if (kill_ring_index + 1 >= kill_ring_slots) {
        kill_ring_slots += max_retained_kills;
        kill_ring = xresize_array(kill_ring, static_cast<size_t>(kill_ring_slots));
      }
      slot = kill_ring_index++;
    } else {
      slot = (kill_ring_newest + 1) % kill_ring_index;
      free(kill_ring[slot]);
    }
    kill_ring[slot] = xstrdup(killed.c_str());
    kill_ring_newest = kill_ring_loc = slot;
  }
  echo_area_last_command_was_kill++;
}

// Completion.

void add_completion_item(REFERENCE ***items, size_t *index, size_t *slots, size_t step,
                         const char *label) {
  REFERENCE *entry = static_cast<REFERENCE *>(xzalloc(sizeof(REFERENCE)));
  entry->label = xstrdup(label);
  append_terminated(items, index, slots, step, entry);
}

int completions_window_p(WINDOW *window) {
  return window && internal_info_node_p(window->node) && window->node->nodename &&
         strcmp(window->node->nodename, compwin_name) == 0;
}

char *info_read_completing_internal(WINDOW *window, const char *prompt, REFERENCE **completions,
                                    int force) {
  if (echo_area_is_active) push_echo_area();
  echo_area_must_complete_p = force;
  begin_read(window, prompt);
  echo_area_completion_items = completions;
  completions_must_be_rebuilt();
  active_window = the_echo_area;
  echo_area_is_active++;
  reset_echo_area_line_map();
  char *answer;
  for (;;) {
    info_read_and_dispatch();
    answer = echo_area_after_read();
    if (!echo_area_must_complete_p || !answer || !*answer || !echo_area_completion_items) break;
    build_completions();
    REFERENCE *match = nullptr;
    if (completions_found_index == 1) {
      match = completions_found[0];
    } else {
      for (int i = 0; i < completions_found_index && !match; i++)
        if (mbscasecmp(completions_found[i]->label, answer) == 0) match = completions_found[i];
    }
    free(answer);
    if (match) {
      answer = xstrdup(match->label);
      break;
    }
    // Quitting ends every read at once; text that names no candidate is
    // then no answer, and the loop must not run again.
    if (quit_info_immediately) {
      answer = xstrdup("");
      break;
    }
    answer = nullptr;
    inform_in_echo_area(completions_found_index ? _("Not complete") : _("No completions"));
  }
  leave_echo_area(window);
  echo_area_completion_items = nullptr;
  completions_must_be_rebuilt();
  if (echo_area_is_active) pop_echo_area();
  return answer;
}

char *info_read_completing_in_echo_area(WINDOW *window, const char *prompt,
                                        REFERENCE **completions) {
  return info_read_completing_internal(window, prompt, completions, 1);
}

char *info_read_maybe_completing(WINDOW *window, const char *prompt, REFERENCE **completions) {
  return info_read_completing_internal(window, prompt, completions, 0);
}

void info_read_and_act(WINDOW *window, const std::function<char *(WINDOW *)> &ask, unsigned flags,
                       const std::function<void(WINDOW *, char *)> &act) {
  char *line = ask(window);
  window = flags & READ_IN_ACTIVE_WINDOW ? active_window : window_after_read(window);
  if (!line) {
    info_abort_key(window, 0, 0);
    return;
  }
  if (flags & READ_CANONICAL) canonicalize_whitespace(line);
  const bool empty = !*line;
  if (!empty || flags & READ_ACT_ON_EMPTY) act(window, line);
  free(line);
  if (!(flags & READ_KEEP_ECHO_AREA) && !(empty && flags & READ_EMPTY_ENDS)) finish_read_command();
}

void finish_read_command() {
  if (!info_error_was_printed) window_clear_echo_area();
}

void completions_must_be_rebuilt() {
  free(last_completion_request);
  last_completion_request = nullptr;
  last_completion_items = nullptr;
  // The found candidates may point into a list that its caller frees.
  clear_found();
}

int compare_references(const void *a, const void *b) {
  const REFERENCE *ra = *static_cast<REFERENCE *const *>(a);
  const REFERENCE *rb = *static_cast<REFERENCE *const *>(b);
  return mbscasecmp(ra->label, rb->label);
}

void remove_completion_duplicates() {
  if (completions_found_index < 2) return;
  // Labels equal ignoring case are ordered by their bytes, so that equal
  // labels always end up next to each other.
  std::sort(completions_found, completions_found + completions_found_index,
            [](REFERENCE *a, REFERENCE *b) {
              int c = compare_references(&a, &b);
              return c != 0 ? c < 0 : strcmp(a->label, b->label) < 0;
            });
  int kept = 0;
  for (int i = 0; i < completions_found_index; i++) {
    if (i + 1 < completions_found_index &&
        strcmp(completions_found[i]->label, completions_found[i + 1]->label) == 0)
      continue;
    completions_found[kept++] = completions_found[i];
  }
  completions_found_index = kept;
  completions_found[kept] = nullptr;
}

void build_completions() {
  if (!echo_area_completion_items) {
    clear_found();
    return;
  }
  std::string request = typed_text();
  if (last_completion_request && last_completion_items == echo_area_completion_items &&
      request == last_completion_request)
    return;
  free(last_completion_request);
  last_completion_request = xstrdup(request.c_str());
  last_completion_items = echo_area_completion_items;
  clear_found();
  size_t request_chars = mbslen(request.c_str());
  bool informed = false;
  for (REFERENCE **r = echo_area_completion_items; *r; r++) {
    if (!(*r)->label || mbsncasecmp((*r)->label, request.c_str(), request_chars) != 0) continue;
    add_found(*r);
    if (completions_found_index > 100 && !informed) {
      window_message_in_echo_area("%s", _("Building completions..."));
      informed = true;
    }
  }
  if (informed) echo_area_initialize_node();
  if (completions_found_index == 0) return;
  remove_completion_duplicates();
  if (completions_found_index == 1) {
    LCD_completion = completions_found[0];
    return;
  }
  size_t shortest = 100000;
  for (int i = 0; i + 1 < completions_found_index; i++)
    shortest = std::min(shortest,
                        common_bytes(completions_found[i]->label, completions_found[i + 1]->label));
  const char *base = completions_found[0]->label;
  for (int i = 0; i < completions_found_index; i++) {
    if (strncmp(completions_found[i]->label, request.c_str(), request.size()) == 0) {
      base = completions_found[i]->label;
      break;
    }
  }
  size_t len = character_boundary(base, std::min(shortest, strlen(base)));
  free(LCD_reference.label);
  LCD_reference.label = xstrndup(base, len);
  LCD_completion = &LCD_reference;
}

void ea_complete(WINDOW *window, int count, unsigned char key) {
  if (!echo_area_completion_items) return ea_insert(window, count, key);
  if (!echo_area_must_complete_p && key == ' ') return ea_insert(window, count, key);
  if (ea_last_executed_command == ea_complete) {
    if (key != ' ' || completions_found_index <= 1)
      return ea_possible_completions(window, count, key);
    size_t typed = static_cast<size_t>(input_line_end - input_line_beg);
    bool blank_follows = false;
    for (int i = 0; i < completions_found_index && !blank_follows; i++) {
      const char *label = completions_found[i]->label;
      blank_follows = strlen(label) > typed && label[typed] == ' ';
    }
    if (!blank_follows) return ea_possible_completions(window, count, key);
    insert_byte(' ');
  }
  input_line_point = input_line_end;
  build_completions();
  if (completions_found_index == 0) {
    terminal_ring_bell();
    return;
  }
  // Labels that differ in the case of a character outside ASCII agree on
  // fewer bytes than the text they all begin with, so their common prefix
  // can be shorter than what was typed. Replacing the text by it would cut
  // off characters typed: such a prefix adds nothing, like an empty one.
  if (!*LCD_completion->label || mbslen(LCD_completion->label) < mbslen(typed_text().c_str()))
    return ea_possible_completions(window, count, key);
  // The prefix may be the label of a candidate; copy it before the line changes.
  std::string prefix = LCD_completion->label;
  remove_range(input_line_beg, input_line_end);
  input_line_point = input_line_beg;
  insert_text(prefix.data(), prefix.size());
}

void ea_possible_completions(WINDOW *window, int count, unsigned char key) {
  if (!echo_area_completion_items ||
      (isprint(key) && ea_last_executed_command == ea_possible_completions))
    return ea_insert(window, count, key);
  build_completions();
  if (completions_found_index == 0) {
    terminal_ring_bell();
    inform_in_echo_area(_("No completions"));
    return;
  }
  if (completions_found_index == 1 && key != '?') {
    inform_in_echo_area(_("Sole completion"));
    return;
  }
  WINDOW *caller = usable_calling_window();
  int n = completions_found_index;
  size_t longest = 0;
  for (int i = 0; i < n; i++)
    longest = std::max(longest, strlen(completions_found[i]->label));
  size_t column_width = longest + 4;
  size_t width = caller ? static_cast<size_t>(caller->width) : 80;
  size_t cols = width / column_width;
  if (cols > 1 && cols * column_width == width) cols--;
  if (cols < 1) cols = 1;
  size_t rows = (static_cast<size_t>(n) + cols - 1) / cols;

  initialize_message_buffer();
  printf_to_message_buffer(
      ngettext("%d completion:\n", "%d completions:\n", static_cast<unsigned long>(n)), n);
  for (size_t r = 0; r < rows; r++) {
    for (size_t c = 0; c < cols; c++) {
      size_t i = r + c * rows;
      if (i >= static_cast<size_t>(n)) break;
      const char *label = completions_found[i]->label;
      printf_to_message_buffer("%s", label);
      if (c + 1 < cols) text_buffer_fill(&message_buffer, ' ', column_width - strlen(label));
    }
    printf_to_message_buffer("\n");
  }
  NODE *node = message_buffer_to_node();
  add_gcable_pointer(node->contents);
  name_internal_node(node, compwin_name);
  possible_completions_output_node = node;
  show_completions_listing(node, static_cast<int>(rows));
}

void ea_scroll_completions_window(WINDOW *, int count, unsigned char key) {
  WINDOW *compwin = get_internal_info_window(compwin_name);
  if (!compwin) compwin = usable_calling_window();
  COMMAND_FUNCTION *scroll = command_handler(CMD_info_scroll_forward);
  if (compwin && scroll) scroll(compwin, count, key);
}

// Nested reads.

void push_echo_area() {
  ECHO_AREA_STATE state;
  state.line.assign(input_line, kLineSize);
  state.prompt = input_line_prompt;
  state.completion_items = echo_area_completion_items;
  state.point = input_line_point;
  state.beg = input_line_beg;
  state.end = input_line_end;
  state.must_complete = echo_area_must_complete_p;
  state.node = input_line_node;
  state.compwin = echo_area_completions_window;
  pushed_echo_areas.push_back(std::move(state));
  echo_area_completion_items = nullptr;
}

void pop_echo_area() {
  if (pushed_echo_areas.empty()) return;
  ECHO_AREA_STATE state = std::move(pushed_echo_areas.back());
  pushed_echo_areas.pop_back();
  memcpy(input_line, state.line.data(), kLineSize);
  input_line_prompt = state.prompt;
  input_line_point = state.point;
  input_line_beg = state.beg;
  input_line_end = state.end;
  blank_after_text();
  input_line_node = state.node;
  sync_line_node();
  echo_area_completion_items = state.completion_items;
  echo_area_must_complete_p = state.must_complete;
  echo_area_completions_window = state.compwin;
  completions_must_be_rebuilt();
  if (echo_area_completions_window && !window_in_chain(echo_area_completions_window))
    echo_area_completions_window = nullptr;
  refresh_echo_area();
}

int echo_area_stack_contains_completions_p() {
  for (const ECHO_AREA_STATE &state : pushed_echo_areas)
    if (state.compwin) return 1;
  return 0;
}

void echo_area_inform_of_deleted_window(WINDOW *window) {
  if (window && window == calling_window) {
    WINDOW *next = active_window == the_echo_area || !active_window ? windows : active_window;
    if (next == window) next = window->next ? window->next : window->prev;
    if (next) {
      remember_calling_window(next);
      if (calling_window == window) record_calling_window(next);
    }
  }
  if (window && window == echo_area_completions_window) echo_area_completions_window = nullptr;
}

void pause_or_input() {
  // Nothing is shown while recorded keys are replayed, and keys already
  // typed ahead end the pause as a key typed during it would.
  if (display_inhibited || info_input_pending_p() || info_any_buffered_input_p()) return;
  fd_set readfds;
  FD_ZERO(&readfds);
  FD_SET(fileno(stdin), &readfds);
  struct timeval timer = {2, 0};
  select(fileno(stdin) + 1, &readfds, nullptr, nullptr, &timer);
}

void inform_in_echo_area(const char *message) {
  if (!the_echo_area) return;
  std::string text = message ? message : "";
  size_t newline = text.find('\n');
  if (newline != std::string::npos) text.resize(newline);
  // Outside a read the notice stands alone, not after a finished read's text.
  if (!echo_area_is_active) initialize_input_line(nullptr);
  echo_area_initialize_node();
  // The notice and its newline end within the line: the message is
  // shortened while its brackets fit, and the notice itself after that.
  const std::string lead = echo_area_is_active ? " " : "";
  const size_t room = static_cast<size_t>(kLineSize - 1 - input_line_end);
  if (lead.size() + 2 + text.size() > room)
    text.resize(lead.size() + 2 < room ? character_boundary(text.c_str(), room - lead.size() - 2)
                                       : 0);
  std::string notice = lead + "[" + text + "]";
  notice.resize(std::min(notice.size(), room));
  notice += '\n';
  memcpy(input_line + input_line_end, notice.data(), notice.size());
  refresh_echo_area();
  display_update_one_window(the_echo_area);
  display_cursor_at_point(active_window);
  fflush(stdout);
  pause_or_input();
  echo_area_initialize_node();
}
