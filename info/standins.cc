// Temporary definitions of operations that one unit calls while the unit
// that owns them is still being built. Each is weak, so the owner's real
// definition takes its place at link time; the owner deletes it here.

#include <cstdint>

#include "footnotes.h"
#include "nodes.h"
#include "search.h"
#include "session.h"
#include "window.h"

// The search unit's: the loaded file of the window's node.
[[gnu::weak]] FILE_BUFFER *file_buffer_of_window(WINDOW *window) {
  const NODE *node = window->node;
  if (!node) return nullptr;
  const char *name = node->main_file ? node->main_file : node->filename;
  return name && *name ? info_find_file(name) : nullptr;
}

// The search unit's: a literal search of the node's body, case ignored.
[[gnu::weak]] int64_t info_search_in_node(const char *string, NODE *node, int64_t start, WINDOW *,
                                          int dir, int, int) {
  if (start < 0) return -1;
  if (start < node->body_start) start = node->body_start;
  SEARCH_BINDING b{node->contents, start, dir > 0 ? node->nodelen : node->body_start,
                   SB_FOLD_CASE | (dir > 0 ? 0u : SB_FAR_END)};
  int64_t off;
  return search(string, &b, &off) == 0 ? off : -1;
}

// The search unit's: the label's first occurrence from start, case ignored.
[[gnu::weak]] int64_t info_target_search_node(NODE *node, const char *label, int64_t start, int) {
  return info_search_in_node(label, node, start, nullptr, 1, 0, 0);
}

// The footnotes unit's: no footnotes window yet.
[[gnu::weak]] int info_get_or_remove_footnotes(WINDOW *) {
  return FN_UNFOUND;
}
