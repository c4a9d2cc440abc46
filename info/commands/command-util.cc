// Helpers that several command families share.

#include "commands/command-util.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "base/report.h"
#include "base/settings.h"
#include "base/text-buffer.h"
#include "commands/scroll.h"
#include "document/references.h"
#include "screen/window.h"
#include "session/history.h"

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

int64_t line_start_offset(const WINDOW *window, int64_t line) {
  return window->line_starts[line] - window->node->contents;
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

// The file a window's node comes from: the main file of a split document,
// else its own file; "" for a window without a node.
const char *file_of_node(const NODE *node) {
  if (!node) return "";
  if (node->main_file) return node->main_file;
  return node->filename ? node->filename : "";
}

// Parses the node's Prev pointer, written "Prev:" or "Previous:".
void parse_prev(NODE *node) {
  info_parse_label("Prev:", node);
  if (!pointer_present()) info_parse_label("Previous:", node);
}

// Notes the node as passed; false when it was passed already.
bool first_visit(std::unordered_set<const char *> &seen, const NODE *node) {
  return seen.insert(node->contents).second;
}

bool pointer_present() {
  return info_parsed_filename || info_parsed_nodename;
}

// True when the pointer just parsed leads somewhere within the document: it
// names a node, or names only a file that is not a directory file.
bool pointer_within_document() {
  if (info_parsed_nodename) return true;
  return info_parsed_filename && !is_dir_name(info_parsed_filename);
}
