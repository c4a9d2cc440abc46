// Node pointers, menu items and cross references.

#include "commands/links.h"

#include <sys/select.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "base/report.h"
#include "base/settings.h"
#include "commands/command-util.h"
#include "commands/handlers.h"
#include "commands/motion.h"
#include "commands/search.h"
#include "document/man.h"
#include "document/references.h"
#include "document/search.h"
#include "i18n.h"
#include "mbstr.h"
#include "screen/window.h"
#include "session/command-table.h"
#include "session/dispatch.h"
#include "session/echo-area.h"
#include "session/history.h"
#include "strformat.h"
#include "xalloc.h"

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
    if (defentry) {
      // A label as long as the line is shown shortened; RET still takes it whole.
      const char *format = menu_mode ? _("Menu item (%s): ") : _("Follow xref (%s): ");
      prompt = echo_area_prompt_with_default(format, defentry->label);
    } else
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
