// Temporary definitions of operations that one unit calls while the unit
// that owns them is still being built. Each is weak, so the owner's real
// definition takes its place at link time; the owner deletes it here.

#include "info-utils.h"
#include "nodes.h"
#include "session.h"
#include "window.h"

// Cursor movement's: brings point into view.
[[gnu::weak]] void info_show_point(WINDOW *window) {
  window_adjust_pagetop(window);
}

// Reference selection's: looks the target up and shows it.
[[gnu::weak]] void info_select_reference(WINDOW *window, REFERENCE *ref) {
  const char *file = ref->filename;
  if (!file && window->node)
    file = window->node->main_file ? window->node->main_file : window->node->filename;
  NODE *node = info_get_node(file, ref->nodename ? ref->nodename : "Top", NODE_NAME_VERBATIM);
  if (node) info_set_node_of_window(1, window, node);
}

// Node lookup commands' (the nav group): shows the start node itself.
[[gnu::weak]] void info_intuit_options_node(WINDOW *window, NODE *node, const char *) {
  if (node) info_set_node_of_window(1, window, node);
}
