// Cursor movement within a node (and on to the next or previous node when
// cursor-movement-scrolls is on).

#include "commands/motion.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cwctype>

#include "base/settings.h"
#include "commands/command-util.h"
#include "commands/handlers.h"
#include "screen/display.h"
#include "screen/render.h"
#include "screen/window.h"
#include "session/command-table.h"

namespace {

// The character that decodes at offset of the window's node.
mbchar_t char_at(const WINDOW *window, int64_t offset) {
  // offset must not exceed nodelen: the remainder is cast to an unsigned size, and a negative one
  // would become huge.
  const NODE *node = window->node;
  return mb_decode(node->contents + offset, static_cast<size_t>(node->nodelen - offset));
}

// SEPARATOR is whatever decodes but is not alphanumeric, punctuation and newlines included;
// UNDECODED also stands for an offset outside the node.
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

// Signed, since callers let a column run down to -1; compared with an unsigned count, -1 would be
// the largest value.
int64_t map_columns(const WINDOW *window) {
  return static_cast<int64_t>(window->line_map.used);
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

// Returns 1 with point unmoved when there is no further line. The line map covers only point's
// screen line, so it is rebuilt here, and a column taken from it before the call no longer
// applies.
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
  // A wide character fills several columns with the same offset. If columns 4 and 5 both map to 10
  // and column 3 to 9, starting at 5 passes both and point becomes 9.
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

// Passes punctuation as well as blanks and stops at a word character or an undecoded byte. Point
// moves along with each new line, and *column then indexes that line's map; on a return of 1
// *column is unchanged.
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
    // On a line without columns this gives -1, so the scan below is skipped and the line above is
    // tried.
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

// Skips separators, passes the word or undecoded byte found, then skips separators again to reach
// the next start. In "foo, bar" on one line with point at 1, the word ends at 3 and point becomes
// 5.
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
      // A word can reach the last column of a wrapped line, so the scan goes on from column 0 of
      // the next.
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

// Steps off the current character, passes separators leftwards, then runs back to the start of the
// word. In "foo bar" point 6 goes to 4, inside the same word, and point 4 goes to 0.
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

// window_adjust_pagetop changes pagetop itself. The old value is put back so that
// set_window_pagetop makes the change, starting from the previous page. The cursor is placed last,
// once the window has been redrawn.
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

// A line outside the node is ignored, which covers the -1 that info_prev_line passes for a node
// without lines. The goal column is read before point changes and stored, so that a run of
// vertical moves keeps aiming at one column even through shorter lines.
void move_to_new_line(int64_t, int64_t new_line, WINDOW *window) {
  if (!has_lines(window) || new_line < 0 || new_line >= static_cast<int64_t>(window->line_count))
    return;
  const int64_t goal = window_get_goal_column(window);
  window->goal_column = goal;
  window->point = line_start_offset(window, new_line);
  window->point += window_chars_to_goal(window, static_cast<int>(goal));
  info_show_point(window);
}

// A count that reaches the node's line count does nothing at all. The sign is tested first, as the
// cast would turn a negative count into a huge one.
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
    // traverse has replaced window->node, so this is the length of the node just entered.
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
    // One past the last character, whereas info_backward_char lands on it, so that the next step
    // starts behind the final word.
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
  // Climbs from a wrapped continuation to the screen line where the text line begins, at offset 0
  // or just after a newline. point_prev_line moves point on the way, so old_point is kept to tell
  // whether anything changed.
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
