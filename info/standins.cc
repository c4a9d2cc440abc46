// Temporary definitions of operations that one unit calls while the unit
// that owns them is still being built. Each is weak, so the owner's real
// definition takes its place at link time; the owner deletes it here.

#include <cstdint>

#include "nodes.h"
#include "search.h"
#include "session.h"
#include "window.h"

// Search commands' (the search group): the window's file by the node's main
// file, else its file.
[[gnu::weak]] FILE_BUFFER *file_buffer_of_window(WINDOW *window) {
  NODE *node = window ? window->node : nullptr;
  if (!node) return nullptr;
  const char *name = node->main_file ? node->main_file : node->filename;
  return name && *name ? info_find_file(name) : nullptr;
}

// Search commands' (the search group): the whole label only, forward,
// ignoring case.
[[gnu::weak]] int64_t info_target_search_node(NODE *node, const char *label, int64_t start, int) {
  SEARCH_BINDING b{node->contents, start, node->nodelen, SB_FOLD_CASE};
  int64_t offset;
  return search_forward(label, &b, &offset) == 0 ? offset : -1;
}

// Node lookup commands' (the nav group): shows the start node itself.
[[gnu::weak]] void info_intuit_options_node(WINDOW *window, NODE *node, const char *) {
  if (node) info_set_node_of_window(1, window, node);
}
