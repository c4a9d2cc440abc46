// Temporary definitions of operations that one unit calls while the unit
// that owns them is still being built. Each is weak, so the owner's real
// definition takes its place at link time; the owner deletes it here.

#include <cstdint>

#include "info-utils.h"
#include "nodes.h"
#include "search.h"
#include "session.h"
#include "window.h"

// Cursor movement's: brings point into view.
[[gnu::weak]] void info_show_point(WINDOW *window) {
  window_adjust_pagetop(window);
}

// The search commands': a literal search of the node's body, case ignored.
[[gnu::weak]] int64_t info_search_in_node(const char *string, NODE *node, int64_t start, WINDOW *,
                                          int, int, int) {
  if (start < 0) return -1;
  if (start < node->body_start) start = node->body_start;
  SEARCH_BINDING binding = {node->contents, start, node->nodelen, SB_FOLD_CASE};
  int64_t offset = -1;
  return search(string, &binding, &offset) == 0 ? offset : -1;
}

// Reference selection's: looks the target up and shows it.
[[gnu::weak]] void info_select_reference(WINDOW *window, REFERENCE *ref) {
  const char *file = ref->filename;
  if (!file && window->node)
    file = window->node->main_file ? window->node->main_file : window->node->filename;
  NODE *node = info_get_node(file, ref->nodename ? ref->nodename : "Top", NODE_NAME_VERBATIM);
  if (node) info_set_node_of_window(1, window, node);
}
