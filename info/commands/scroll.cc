// Node traversal in reading order and scrolling.

#include "commands/scroll.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "base/report.h"
#include "base/settings.h"
#include "commands/command-util.h"
#include "commands/footnotes.h"
#include "commands/handlers.h"
#include "commands/links.h"
#include "commands/motion.h"
#include "document/references.h"
#include "i18n.h"
#include "screen/window.h"
#include "session/command-table.h"
#include "session/dispatch.h"
#include "session/history.h"

// Turns paging, line scrolling and whole-node movement into changes of a window's top line, and
// walks the document's node tree when a page runs off either end of a node. The paging commands
// meet in scroll_window_forward and scroll_window_backward, which hand over to the two
// move_node_structure functions only for a default page. Those functions parse a pointer first and
// then test or follow it, sharing the global info_parsed_ results, so each new parse replaces the
// one before. Failure travels through info_error_was_printed as well as return values. The two
// default sizes persist between commands once an explicit count sets them.
int default_window_size = -1;
int default_scroll_size = -1;

namespace {

const char *msg_no_more_nodes() {
  return _("No more nodes within this document.");
}

bool has_menu(NODE *node) {
  REFERENCE **menu = info_menu_of_node(node);
  info_free_references(menu);
  return menu != nullptr;
}

// Takes back a climb: drops the history entries from first_added on (their
// records too, which only this climb made), and shows entry back_to again
// at its place.
void undo_climb(WINDOW *window, INFO_WINDOW *iw, int first_added, int back_to) {
  // The window is turned back to the old node before anything is freed, so it never shows a node
  // that the loop below releases.
  NODE *node = iw->nodes[back_to];
  window->node = node;
  window->pagetop = iw->pagetops[back_to];
  window->point = iw->points[back_to];
  recalculate_line_starts(window);
  window_make_modeline(window);
  window->flags |= WINDOW_NEEDS_UPDATE;
  // Entries go from the newest down. With back_to 2, first_added 3 and nodes_index 5, slots 4 and
  // 3 are emptied and nodes_index ends at 3.
  while (iw->nodes_index > first_added) {
    int last = --iw->nodes_index;
    NODE *climbed = iw->nodes[last];
    iw->nodes[last] = nullptr;
    iw->pagetops[last] = 0;
    iw->points[last] = 0;
    // A climbed node may still be in use in another place, such as an older history entry, so it
    // is freed only when nothing else holds it.
    if (climbed && !node_held_elsewhere(climbed, nullptr, nullptr)) free(climbed);
  }
  iw->current = back_to;
}

// The climb of continuous forward traversal: up until a node whose Next
// pointer leads on. 0 when it moved on, 1 after a report.
int climb_and_go_next(WINDOW *window) {
  INFO_WINDOW *iw = get_info_window_of_window(window);
  // Both positions are taken before the first step up, because each node visited on the climb can
  // add history entries. Without a history there is nothing to undo, and -1 marks that.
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
        footnotes_follow(window);
      }
      info_error("%s", msg_no_more_nodes());
      return 1;
    }
    info_parse_label("Next:", window->node);
    // This node has no usable Next, so the loop climbs one level further.
    if (!pointer_within_document()) continue;
    // A Next that names a file is followed at once, since the comparison with the first menu item
    // below looks at node names alone.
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
    // Next is parsed again so that the shared results describe it when it is followed, whatever
    // the menu lookup did to them. The name was copied into a string above for the same reason.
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
  // An Up without a node name counts like one to "Top". A node in a deeper section has a different
  // Up and is not last, since the climb may still find a Next above it.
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
  // A value of scroll_last_node other than 0 or 2 falls through, so the last node is treated like
  // any other: first its menu, then Next, then the climb.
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
  // Reading order is parent before children, so the first menu item comes before Next. Only a node
  // with neither starts the climb.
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
      // A Prev equal to Up means this is the first child, and the parent comes just before it in
      // reading order. Descending from there would lead back into the parent's last child, so the
      // descent is skipped.
      parent = info_parsed_nodename && !info_parsed_filename && prev == info_parsed_nodename;
      // Parsing Up replaced the Prev results, so they are restored. When both name the same node
      // in this document, the Up results serve equally well.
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
  // Without a Prev, the node read before this one is its parent.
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

// Targets are computed in 64 bits so that adding a huge count to the top line cannot overflow.
// They are narrowed only here.
int clamp_to_int(int64_t value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

void point_to_pagetop(WINDOW *window) {
  if (window->node && window->line_starts && window->line_count > 0)
    window->point = line_start_offset(window, window->pagetop);
}

}  // namespace

void scroll_window_forward(WINDOW *window, int count, unsigned char key, int behaviour) {
  if (count < 0) {
    // Negating INT_MIN overflows an int, so it becomes INT_MAX, which the limits at the node's
    // ends cut down anyway.
    scroll_window_backward(window, count == INT_MIN ? INT_MAX : -count, key, behaviour);
    return;
  }
  if (!window->node) return;
  const int64_t top = window->pagetop, lines = static_cast<int64_t>(window->line_count);
  int64_t desired;
  // A stored page size wins over the count. Both it and a given count stop at the node's end; only
  // the default page below goes on to another node.
  if (default_window_size > 0) {
    desired = top + default_window_size;
  } else if (info_explicit_arg || count != 1) {
    desired = top + count;
  } else {
    desired = top + page_lines(window);
    // With 50 lines and a page of 20, top 30 gives 50, which still scrolls within the node, to 48.
    // The next page gives 68 and leaves the node. If no move is possible, point goes to the node's
    // last byte.
    if (desired > lines) {
      if (forward_move_node_structure(window, behaviour)) info_end_of_node(window, 1, key);
      return;
    }
  }
  if (desired >= lines) desired = lines - 2;
  // The limit can lie above the current top: with 100 lines and top 99 it is 98. Then nothing
  // moves, so a forward command never scrolls back. The same test covers nodes of fewer than two
  // lines, where the limit is negative.
  if (desired >= top) set_window_pagetop(window, clamp_to_int(desired));
}

void scroll_window_backward(WINDOW *window, int count, unsigned char key, int behaviour) {
  if (count < 0) {
    scroll_window_forward(window, count == INT_MIN ? INT_MAX : -count, key, behaviour);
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
      // After a move back, reading goes on from the end of the node reached, if
      // cursor_movement_scrolls_p is on. Showing the end sets the top line, and point is then put
      // at the start of that line.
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
  // The walk ends at the first step that fails or reports an error, so a large count stops at the
  // document's end with one message.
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
  scroll_window_forward(window, count, key, info_scroll_behaviour);
}

void info_scroll_forward_page_only(WINDOW *window, int count, unsigned char key) {
  scroll_window_forward(window, count, key, 2);
}

void info_scroll_backward(WINDOW *window, int count, unsigned char key) {
  scroll_window_backward(window, count, key, info_scroll_behaviour);
}

void info_scroll_backward_page_only(WINDOW *window, int count, unsigned char key) {
  scroll_window_backward(window, count, key, 2);
}

namespace {

// An explicit count given to a set-window command becomes the page size.
void set_window_size_from(int count) {
  // A count of 0 or below clears the page size, since only positive values are used. The callers
  // store it before scrolling, so the same command already uses it.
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
  // Point is a byte offset, so the last valid one is nodelen - 1, and an empty node uses 0.
  window->point = window->node->nodelen > 0 ? window->node->nodelen - 1 : 0;
  info_show_point(window);
}

namespace {

// The half-screen step: an explicit count is kept for later ones.
int64_t half_screen_step(int count) {
  // The callers turn negative counts into the opposite direction first, so a positive step is
  // stored for both directions. An explicit 0 brings back the half screen.
  if (info_explicit_arg) default_scroll_size = count;
  if (default_scroll_size > 0) return default_scroll_size;
  // Half the screen's height, not the window's, rounded up: 25 lines give 13.
  return (static_cast<int64_t>(the_screen->height) + 1) / 2;
}

void scroll_down_by(WINDOW *window, int64_t step) {
  if (!window->node) return;
  const int64_t top = window->pagetop, lines = static_cast<int64_t>(window->line_count);
  int64_t desired = top + step;
  if (desired >= lines) desired = lines - 2;
  // As in paging, a limit above the current top leaves the window where it is.
  if (desired >= top) set_window_pagetop(window, clamp_to_int(desired));
}

void scroll_up_by(WINDOW *window, int64_t step) {
  if (!window->node) return;
  int64_t desired = window->pagetop - step;
  // Scrolling up stops at the node's first line and does not go on to another node.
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
