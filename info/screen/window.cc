#include "screen/window.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "base/report.h"
#include "base/text-buffer.h"
#include "i18n.h"
#include "screen/display.h"
#include "screen/render.h"
#include "strformat.h"
#include "xalloc.h"

WINDOW *windows = nullptr;
WINDOW *active_window = nullptr;
WINDOW *the_screen = nullptr;
WINDOW *the_echo_area = nullptr;
void (*window_deletion_notifier)(WINDOW *) = nullptr;
int window_scroll_step = 1;
KEYMAP *window_default_keymap = nullptr;
KEYMAP *window_echo_area_keymap = nullptr;

NODE *echo_area_node = nullptr;
NODE **old_echo_area_nodes = nullptr;
int32_t old_echo_area_nodes_index = 0, old_echo_area_nodes_slots = 0;
TEXT_BUFFER message_buffer = {nullptr, 0, 0};

namespace {

int64_t sheight(const WINDOW *w) {
  return static_cast<int64_t>(w->height);
}

// The text after the last "/" of a path.
const char *last_component(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

void free_line_starts(WINDOW *w) {
  free(w->line_starts);
  free(w->log_line_no);
  w->line_starts = nullptr;
  w->log_line_no = nullptr;
  w->line_count = 0;
}

// A fresh mode line buffer for the window's width.
void new_modeline_buffer(WINDOW *w) {
  free(w->modeline);
  w->modeline = static_cast<char *>(xzalloc(w->width + 1));
}

int64_t text_offset(const WINDOW *w, int64_t line) {
  return w->line_starts[line] - w->node->contents;
}

// The last line that starts at or before offset, by binary search over the
// line starts; -1 when there is none.
int64_t line_at_offset(const WINDOW *w, int64_t offset) {
  if (!w->node || !w->line_starts || w->line_count == 0) return -1;
  int64_t lo = 0, hi = static_cast<int64_t>(w->line_count);  // answer in [lo - 1, hi)
  while (lo < hi) {
    int64_t mid = lo + (hi - lo) / 2;
    if (text_offset(w, mid) <= offset)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo - 1;
}

// Keeps pagetop a valid line index (or 0) after the lines were laid out anew.
void clamp_pagetop(WINDOW *w) {
  int64_t last = static_cast<int64_t>(w->line_count) - 1;
  if (w->pagetop > last) w->pagetop = static_cast<int32_t>(last < 0 ? 0 : last);
  if (w->pagetop < 0) w->pagetop = 0;
}

}  // namespace

// The window chain and its geometry.

void window_initialize_windows(int width, int height) {
  the_screen = static_cast<WINDOW *>(xzalloc(sizeof(WINDOW)));
  the_echo_area = static_cast<WINDOW *>(xzalloc(sizeof(WINDOW)));
  windows = active_window = static_cast<WINDOW *>(xzalloc(sizeof(WINDOW)));
  the_screen->goal_column = the_echo_area->goal_column = windows->goal_column = -1;
  windows->flags = WINDOW_VISIBLE;
  the_echo_area->flags = WINDOW_PERMANENT | WINDOW_VISIBLE | WINDOW_NO_MODELINE;
  the_screen->flags = WINDOW_PERMANENT;
  the_echo_area->height = 1;
  // The first window starts hidden; the resize below gives it every row but
  // the echo area's and its own mode line's.
  windows->height = 0;
  window_new_screen_size(width, height);
  the_echo_area->keymap = window_echo_area_keymap;
  windows->keymap = window_default_keymap;
}

void window_new_screen_size(int width, int height) {
  if (width < 0) width = 0;
  const int64_t echo = sheight(the_echo_area);
  if (height < echo + 3) height = 0;
  if (static_cast<uint64_t>(width) == the_screen->width &&
      static_cast<uint64_t>(height) == the_screen->height)
    return;

  int64_t n = 0;
  for (WINDOW *w = windows; w; w = w->next)
    n++;
  bool too_small = false;
  while ((height - echo - 1) / n <= 3) {
    if (n == 1) {
      windows->height = 0;
      free_line_starts(windows);
      windows->pagetop = 0;
      too_small = true;
      break;
    }
    // The first window goes; a permanent one cannot, so the first that can
    // goes instead (and when none can, the loop must still end).
    WINDOW *first = windows;
    while (first && (first->flags & WINDOW_PERMANENT))
      first = first->next;
    if (!first) break;
    if (window_deletion_notifier) window_deletion_notifier(first);
    window_delete_window(first);
    n--;
  }

  const int64_t delta = height - static_cast<int64_t>(the_screen->height);
  the_screen->width = static_cast<uint64_t>(width);
  the_screen->height = static_cast<uint64_t>(height);
  the_echo_area->first_row = static_cast<uint64_t>(height > echo ? height - echo : 0);
  if (the_echo_area->width != static_cast<uint64_t>(width)) {
    the_echo_area->width = static_cast<uint64_t>(width);
    if (the_echo_area->node) recalculate_line_starts(the_echo_area);
  }
  the_echo_area->flags |= WINDOW_NEEDS_UPDATE;

  // A screen that shrank below room for the one window leaves it hidden;
  // otherwise a hidden window comes back with its full height.
  if (too_small && (delta < 0 || height == 0)) {
    windows->flags |= WINDOW_NEEDS_UPDATE;
    return;
  }

  const int64_t share = delta / n;
  const int64_t remainder = delta - n * share;
  std::vector<int64_t> heights;
  for (WINDOW *w = windows; w; w = w->next) {
    int64_t h = sheight(w) + share;
    if (n == 1 && w->height == 0) h = height - echo - 1;  // the only window, hidden
    if (!w->next) h += remainder;
    heights.push_back(h);
  }
  // A shrinking screen is checked even when the share is 0: the negative
  // remainder alone can take the last window below 2 lines (or below 0).
  // The first window's height is the one before the shares.
  const int64_t avail = height - (n + echo);
  bool retile = false;
  if ((share < 0 || remainder < 0) && windows->height != 0 && n > 1)
    for (int64_t h : heights)
      if (h < 2 || h > avail) retile = true;
  if (retile)
    for (int64_t i = 0; i < n; i++)
      heights[i] = avail / n + (i == n - 1 ? avail % n : 0);

  size_t i = 0;
  for (WINDOW *w = windows; w; w = w->next, i++) {
    if (w->width != static_cast<uint64_t>(width) && !(w->flags & WINDOW_NO_MODELINE)) {
      w->width = static_cast<uint64_t>(width);
      new_modeline_buffer(w);
    }
    w->height = static_cast<uint64_t>(heights[i] < 0 ? 0 : heights[i]);
    if (w->prev) w->first_row = w->prev->first_row + w->prev->height + 1;
    if (w->node) {
      recalculate_line_starts(w);
      clamp_pagetop(w);
    }
    w->flags |= WINDOW_NEEDS_UPDATE;
  }
}

WINDOW *window_make_window(NODE *node) {
  WINDOW *active = active_window;
  if (!node) node = active->node;
  if (active->height / 2 < 3) return nullptr;
  WINDOW *w = static_cast<WINDOW *>(xzalloc(sizeof(WINDOW)));
  w->width = the_screen->width;
  w->height = active->height / 2 - 1;
  w->first_row = active->first_row + active->height - w->height;
  w->keymap = window_default_keymap;
  w->goal_column = -1;
  new_modeline_buffer(w);
  w->flags = WINDOW_VISIBLE | WINDOW_NEEDS_UPDATE;
  window_set_node_of_window(w, node);

  active->height -= w->height + 1;
  active->flags |= WINDOW_NEEDS_UPDATE;
  window_adjust_pagetop(active);
  window_make_modeline(active);

  w->prev = active;
  w->next = active->next;
  if (active->next) active->next->prev = w;
  active->next = w;
  return w;
}

void window_change_window_height(WINDOW *window, int amount) {
  if (!windows->next || amount == 0 || !window_in_chain(window)) return;
  WINDOW *above = window->prev, *below = window->next;
  if (amount < 0) {
    uint64_t n = static_cast<uint64_t>(-static_cast<int64_t>(amount));
    if (window->height < n + 2) return;
    WINDOW *receiver = below;
    if (above && below)
      receiver = above->height < below->height ? above : below;
    else if (above)
      receiver = above;
    window->height -= n;
    receiver->height += n;
    if (receiver == above)
      window->first_row += n;
    else
      below->first_row -= n;
    window_adjust_pagetop(receiver);
  } else {
    int64_t a = amount;
    int64_t spare_below = below ? sheight(below) - 3 : 0;
    int64_t spare_above = above ? sheight(above) - 3 : 0;
    if (a > spare_below + spare_above) return;
    auto from_below = [&](int64_t k) {
      below->height -= static_cast<uint64_t>(k);
      below->first_row += static_cast<uint64_t>(k);
      window->height += static_cast<uint64_t>(k);
    };
    auto from_above = [&](int64_t k) {
      above->height -= static_cast<uint64_t>(k);
      window->first_row -= static_cast<uint64_t>(k);
      window->height += static_cast<uint64_t>(k);
    };
    if (!above || spare_below - a >= spare_above) {
      from_below(a);
    } else if (!below || spare_above - a >= spare_below) {
      from_above(a);
    } else {
      if (spare_below >= spare_above) {
        from_below(spare_below - spare_above);
        a -= spare_below - spare_above;
      } else {
        from_above(spare_above - spare_below);
        a -= spare_above - spare_below;
      }
      while (a > 0) {
        a--;
        if (a % 2)
          from_above(1);
        else
          from_below(1);
      }
      window_adjust_pagetop(above);
      window_adjust_pagetop(below);
    }
  }
  window->flags |= WINDOW_NEEDS_UPDATE;
  if (above) above->flags |= WINDOW_NEEDS_UPDATE;
  if (below) below->flags |= WINDOW_NEEDS_UPDATE;
  window_adjust_pagetop(window);
}

void window_tile_windows(int style) {
  auto tiled = [style](const WINDOW *w) {
    return style == 1 || !(w->node && (w->node->flags & NF_GENERATED));
  };
  uint64_t sum = 0, count = 0;
  WINDOW *last = nullptr;
  for (WINDOW *w = windows; w; w = w->next)
    if (tiled(w)) {
      sum += w->height;
      count++;
      last = w;
    }
  if (count < 2 || the_screen->height == 0) return;
  for (WINDOW *w = windows; w; w = w->next)
    if (tiled(w)) w->height = sum / count + (w == last ? sum % count : 0);
  for (WINDOW *w = windows; w; w = w->next) {
    if (w->prev) w->first_row = w->prev->first_row + w->prev->height + 1;
    window_adjust_pagetop(w);
    w->flags |= WINDOW_NEEDS_UPDATE;
  }
}

void window_toggle_wrap(WINDOW *window) {
  window->flags ^= WINDOW_TRUNCATED;
  if (window != the_echo_area) {
    char **old_starts = window->line_starts;
    int64_t *old_numbers = window->log_line_no;
    size_t old_count = window->line_count;
    int32_t old_pagetop = window->pagetop;
    calculate_line_starts(window);
    window_adjust_pagetop(window);
    if (window->pagetop == old_pagetop)
      display_scroll_line_starts(window, old_pagetop, old_starts, old_count);
    free(old_starts);
    free(old_numbers);
  }
  window->flags |= WINDOW_NEEDS_UPDATE;
}

void window_set_node_of_window(WINDOW *window, NODE *node) {
  window->node = node;
  window->pagetop = 0;
  window->point = 0;
  recalculate_line_starts(window);
  window->flags |= WINDOW_NEEDS_UPDATE;
  window->point = node ? node->initial_point : 0;
  window_adjust_pagetop(window);
  window_make_modeline(window);
}

void window_delete_window(WINDOW *window) {
  if (!window || (!window->prev && !window->next)) return;
  if (window->flags & WINDOW_PERMANENT) return;
  WINDOW *prev = window->prev, *next = window->next;
  if (prev) prev->next = next;
  if (next) next->prev = prev;
  if (windows == window) windows = next;
  free_line_starts(window);
  free(window->line_map.map);
  free(window->modeline);
  if (active_window == window) active_window = next ? next : prev;
  WINDOW *receiver;
  if (next && next == active_window)
    receiver = next;
  else if (prev && prev == active_window)
    receiver = prev;
  else
    receiver = next ? next : prev;
  if (receiver == next) {
    int64_t moved = sheight(window) + 1;
    receiver->first_row = window->first_row;
    receiver->pagetop =
        static_cast<int32_t>(receiver->pagetop > moved ? receiver->pagetop - moved : 0);
  }
  receiver->height += window->height + 1;
  receiver->flags |= WINDOW_NEEDS_UPDATE;
  free(window);
}

void window_mark_chain(WINDOW *chain, uint32_t flag) {
  for (WINDOW *w = chain; w; w = w->next)
    w->flags |= flag;
}

void window_unmark_chain(WINDOW *chain, uint32_t flag) {
  for (WINDOW *w = chain; w; w = w->next)
    w->flags &= ~flag;
}

WINDOW *get_window_of_node(NODE *node) {
  for (WINDOW *w = windows; w; w = w->next)
    if (w->node == node) return w;
  return nullptr;
}

bool window_in_chain(const WINDOW *window) {
  for (const WINDOW *w = windows; w; w = w->next)
    if (w == window) return true;
  return false;
}

WINDOW *window_after_read(WINDOW *window) {
  if (window == the_echo_area || window_in_chain(window)) return window;
  return active_window;
}

WINDOW *get_internal_info_window(const char *name) {
  for (WINDOW *w = windows; w; w = w->next)
    if (w->node && (w->node->flags & NF_GENERATED) && w->node->nodename &&
        strcmp(w->node->nodename, name) == 0)
      return w;
  return nullptr;
}

// Line starts, pagetop and point.

namespace {

struct LineStartsClosure {
  WINDOW *win;
  size_t slots;
};

// Makes room for one more entry in both arrays.
void calc_closure_expand(LineStartsClosure *c) {
  WINDOW *w = c->win;
  if (w->line_count < c->slots) return;
  c->slots = c->slots ? c->slots + (c->slots + 1) / 2 : 100;
  w->line_starts = xresize_array(w->line_starts, c->slots);
  w->log_line_no = xresize_array(w->log_line_no, c->slots);
}

int _calc_line_starts(void *closure, size_t, size_t ll_num, const char *start, char *, size_t,
                      size_t) {
  LineStartsClosure *c = static_cast<LineStartsClosure *>(closure);
  calc_closure_expand(c);
  WINDOW *w = c->win;
  w->line_starts[w->line_count] = const_cast<char *>(start);
  w->log_line_no[w->line_count] = static_cast<int64_t>(ll_num);
  w->line_count++;
  return 0;
}

}  // namespace

void calculate_line_starts(WINDOW *window) {
  window->line_starts = nullptr;
  window->log_line_no = nullptr;
  window->line_count = 0;
  if (!window->node) return;
  LineStartsClosure c{window, 0};
  process_node_text(window, window->node->contents, 0, _calc_line_starts, &c);
  calc_closure_expand(&c);
  window->line_starts[window->line_count] = nullptr;
  window->log_line_no[window->line_count] = 0;
  window_line_map_init(window);
}

void recalculate_line_starts(WINDOW *window) {
  free(window->line_starts);
  free(window->log_line_no);
  calculate_line_starts(window);
}

int64_t window_line_of_point(WINDOW *window) {
  int64_t line = line_at_offset(window, window->point);
  return line < 0 ? 0 : line;
}

void window_adjust_pagetop(WINDOW *window) {
  if (!window->node) return;
  const int64_t L = line_at_offset(window, window->point);
  const int64_t H = sheight(window), S = window_scroll_step;
  int64_t top = window->pagetop;
  if (L >= top && L - top <= H - 1) return;
  if (S < H && L < top && top - S <= L)
    top -= S;
  else if (S < H && L > top + H - 1 && L - (top + S) >= 0 && L - (top + S) <= H - 1)
    top += S;
  else
    top = L - (H - 1) / 2;
  if (top < 0) top = 0;
  window->pagetop = static_cast<int32_t>(top);
  window->flags |= WINDOW_NEEDS_UPDATE;
}

int64_t window_log_to_phys_line(WINDOW *window, uint64_t ll) {
  if (ll > window->line_count) return 0;
  uint64_t i = ll;
  while (i < window->line_count && static_cast<uint64_t>(window->log_line_no[i]) < ll)
    i++;
  return static_cast<int64_t>(i);
}

int64_t window_get_goal_column(WINDOW *window) {
  if (!window->node) return -1;
  if (window->goal_column != -1) return window->goal_column;
  return window_get_cursor_column(window);
}

int64_t window_get_cursor_column(WINDOW *window) {
  return window_point_to_column(window, window->point, &window->point);
}

int64_t window_chars_to_goal(WINDOW *window, int goal) {
  window_compute_line_map(window);
  const LINE_MAP &m = window->line_map;
  if (m.used == 0) return 0;
  size_t col = static_cast<size_t>(goal) >= m.used ? m.used - 1 : static_cast<size_t>(goal);
  return m.map[col] - m.map[0];
}

// The line map.

void line_map_init(LINE_MAP *map, NODE *node, int64_t line) {
  map->node = node;
  map->nline = line;
  map->used = 0;
}

void line_map_add(LINE_MAP *map, int64_t offset) {
  if (map->used == map->size) {
    map->size = map->size ? map->size + (map->size + 1) / 2 : 80;
    map->map = xresize_array(map->map, map->size);
  }
  map->map[map->used++] = offset;
}

void add_line_map(void *window, int64_t offset, int count) {
  WINDOW *w = static_cast<WINDOW *>(window);
  for (int i = 0; i < count; i++)
    line_map_add(&w->line_map, offset);
}

void window_line_map_init(WINDOW *window) {
  window->line_map.used = 0;
}

int64_t window_scan_line(WINDOW *window, int64_t line, int to_eol,
                         void (*callback)(void *, int64_t, int), void *closure) {
  if (!window->node || !window->line_starts || line < 0 ||
      static_cast<uint64_t>(line) >= window->line_count)
    return 0;
  const char *text = window->node->contents;
  const char *end = text + window->node->nodelen;
  const char *stop = end;
  if (!to_eol && static_cast<uint64_t>(line) + 1 < window->line_count)
    stop = window->line_starts[line + 1];
  const char *p = window->line_starts[line];
  mbi_iterator it;
  mbi_init(it, p, static_cast<size_t>(end - p));
  int64_t col = 0;
  while (it.cur < stop && it.cur < end) {
    CHAR_FORM f;
    display_character_form(it, col, false, &f);
    if (callback) callback(closure, it.cur - text, static_cast<int>(f.width));
    col += f.width;
    it.cur += f.bytes;
    it.have = false;
    if (f.newline) break;
  }
  return it.cur - text;
}

void window_compute_line_map(WINDOW *window) {
  int64_t line = window_line_of_point(window);
  LINE_MAP &m = window->line_map;
  if (m.used && m.node == window->node && m.nline == line) return;
  line_map_init(&m, window->node, line);
  if (window->node) window_scan_line(window, line, 0, add_line_map, window);
}

int64_t window_end_of_line(WINDOW *window) {
  if (!window->node || !window->line_starts || window->line_count == 0) return 0;
  return window_scan_line(window, window_line_of_point(window), 1, nullptr, nullptr) - 1;
}

int64_t window_point_to_column(WINDOW *window, int64_t offset, int64_t *np) {
  window_compute_line_map(window);
  const LINE_MAP &m = window->line_map;
  if (m.used == 0 || offset < m.map[0]) return 0;
  size_t col = 0;
  while (col + 1 < m.used && m.map[col + 1] <= offset)
    col++;
  if (np) *np = m.map[col];
  return static_cast<int64_t>(col);
}

// Mode line and window state.

namespace {

// Appends the text's characters in printed form to out, as long as they fit
// in `room` columns; returns the columns used. Control bytes of names take
// caret form so that a name cannot move the cursor or start a sequence.
size_t append_printed(std::string &out, const std::string &text, size_t room) {
  size_t cols = 0;
  mbi_iterator it;
  mbi_init(it, text.data(), text.size());
  for (; mbi_avail(it); mbi_advance(it)) {
    const mbchar_t &ch = mbi_cur(it);
    std::string form;
    size_t width;
    int w = ch.valid && iswprint(static_cast<wint_t>(ch.wc)) ? wcwidth(ch.wc) : -1;
    if (w >= 0) {
      form.assign(ch.ptr, ch.bytes);
    } else if (ch.bytes == 1 && (static_cast<unsigned char>(*ch.ptr) < 32 || *ch.ptr == 127)) {
      form.push_back('^');
      form.push_back(*ch.ptr == 127 ? '?' : static_cast<char>(*ch.ptr | 0x40));
    } else {
      size_t len;
      const char *p = ch.bytes == 1 ? printed_representation(ch.ptr, 1, cols, &len)
                                    : display_octal_form(ch.ptr, ch.bytes, &len);
      form.assign(p, len);
    }
    width = w >= 0 ? static_cast<size_t>(w) : form.size();
    if (cols + width > room) break;
    out += form;
    cols += width;
  }
  return cols;
}

}  // namespace

void window_make_modeline(WINDOW *window) {
  if (window->flags & WINDOW_NO_MODELINE) return;
  NODE *node = window->node;
  const int64_t N = static_cast<int64_t>(window->line_count), P = window->pagetop;
  const int64_t L = N - P;
  std::string location;
  if (P == 0)
    location = L > sheight(window) ? "Top" : "All";
  else if (L <= sheight(window))
    location = "Bot";
  else
    location = string_printf("%2d%%",
                             static_cast<int>(static_cast<float>(P) / static_cast<float>(N) * 100));

  const char *nodename = node && node->nodename ? node->nodename : "*no node*";
  const char *file = node && node->filename ? last_component(node->filename) : "*no file*";
  const char *main_file = node && node->main_file ? last_component(node->main_file) : nullptr;
  const char *wrap = (window->flags & WINDOW_TRUNCATED) ? "$" : "-";
  const char *zz = node && (node->flags & NF_COMPRESSED) ? "zz" : "--";
  const int lines = static_cast<int>(N);

  std::string text;
  if (!main_file && !*file)
    text = string_printf(_("-%s---Info: %s, %d lines --%s--"), wrap, nodename, lines,
                         location.c_str());
  else
    text = string_printf(_("-%s%s-Info: (%s)%s, %d lines --%s--"), wrap, zz,
                         main_file ? main_file : file, nodename, lines, location.c_str());
  if (main_file) text += string_printf(_(" Subfile: %s"), file);
  if (node && (node->flags & NF_RELOCATED)) text += _("--*** Tags out of Date ***");

  // Padded or cut by columns, so that names of several bytes per character
  // or of wide characters still give a line exactly as wide as the window.
  std::string shown;
  size_t cols = append_printed(shown, text, window->width);
  shown.append(window->width - cols, '-');
  free(window->modeline);
  window->modeline = xstrdup(shown.c_str());
}

void window_goto_percentage(WINDOW *window, int percent) {
  int64_t line = 0;
  if (percent > 0) line = static_cast<int64_t>(window->line_count) * percent / 100;
  int64_t last = static_cast<int64_t>(window->line_count) - 1;
  if (line > last) line = last < 0 ? 0 : last;
  window->pagetop = static_cast<int32_t>(line);
  if (window->node && window->line_starts && window->line_count)
    window->point = text_offset(window, line);
  window->flags |= WINDOW_NEEDS_UPDATE;
  window_make_modeline(window);
}

void window_get_state(WINDOW *window, WINDOW_STATE *state) {
  state->node = window->node;
  state->pagetop = window->pagetop;
  state->point = window->point;
}

void window_set_state(WINDOW *window, WINDOW_STATE *state) {
  if (window->node != state->node) window_set_node_of_window(window, state->node);
  window->pagetop = state->pagetop;
  window->point = state->point;
}

// Echo-area messages and the message buffer.

namespace {

void show_echo_area_node() {
  if (!the_echo_area) return;  // no windows yet
  window_set_node_of_window(the_echo_area, echo_area_node);
  display_update_one_window(the_echo_area);
}

}  // namespace

void free_echo_area() {
  if (echo_area_node) {
    free(echo_area_node->contents);
    free(echo_area_node);
    echo_area_node = nullptr;
  }
  if (the_echo_area) window_set_node_of_window(the_echo_area, nullptr);
}

void vwindow_message_in_echo_area(const char *format, va_list ap) {
  free_echo_area();
  echo_area_node = build_message_node(format, ap);
  show_echo_area_node();
}

void window_message_in_echo_area(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vwindow_message_in_echo_area(format, ap);
  va_end(ap);
}

void message_in_echo_area(const char *format, ...) {
  if (echo_area_node) {
    append_terminated(&old_echo_area_nodes, &old_echo_area_nodes_index, &old_echo_area_nodes_slots,
                      4, echo_area_node);
    echo_area_node = nullptr;
  }
  va_list ap;
  va_start(ap, format);
  vwindow_message_in_echo_area(format, ap);
  va_end(ap);
}

void unmessage_in_echo_area() {
  free_echo_area();
  if (old_echo_area_nodes_index > 0) {
    echo_area_node = old_echo_area_nodes[--old_echo_area_nodes_index];
    old_echo_area_nodes[old_echo_area_nodes_index] = nullptr;
  }
  show_echo_area_node();
}

void window_clear_echo_area() {
  free_echo_area();
  if (the_echo_area) display_update_one_window(the_echo_area);
}

void initialize_message_buffer() {
  message_buffer.used = 0;
}

void build_message_buffer(const char *format, va_list ap) {
  text_buffer_vprintf(&message_buffer, format, ap);
}

void printf_to_message_buffer(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  build_message_buffer(format, ap);
  va_end(ap);
}

NODE *message_buffer_to_node() {
  NODE *node = static_cast<NODE *>(xzalloc(sizeof(NODE)));
  size_t len = message_buffer.used;
  char *text = static_cast<char *>(xmalloc(len + 2));
  if (len) memcpy(text, message_buffer.base, len);
  text[len] = '\n';
  text[len + 1] = '\0';
  node->contents = text;
  node->nodelen = static_cast<int64_t>(len + 1);
  return node;
}

NODE *build_message_node(const char *format, va_list ap) {
  initialize_message_buffer();
  build_message_buffer(format, ap);
  return message_buffer_to_node();
}

NODE *format_message_node(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  NODE *node = build_message_node(format, ap);
  va_end(ap);
  return node;
}

int message_buffer_length_this_line() {
  if (message_buffer.used == 0) return 0;
  const char *base = message_buffer.base;
  const char *end = base + message_buffer.used;
  const char *line = end;
  while (line > base && line[-1] != '\n')
    line--;
  std::string last(line, end);
  return string_width(last.c_str(), 0);
}

int pad_to(int count, char *string) {
  int len = static_cast<int>(strlen(string));
  if (len >= count) {
    string[len++] = ' ';
  } else {
    while (len < count)
      string[len++] = ' ';
  }
  string[len] = '\0';
  return len;
}

void show_error_node(NODE *node) {
  info_report_text(node->contents, static_cast<size_t>(node->nodelen));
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
