// Window commands.

#include <climits>
#include <cstdint>

#include "base/report.h"
#include "base/settings.h"
#include "commands/footnotes.h"
#include "commands/handlers.h"
#include "commands/motion.h"
#include "i18n.h"
#include "screen/display.h"
#include "screen/window.h"
#include "session/command-table.h"
#include "session/echo-area.h"
#include "session/history.h"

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
