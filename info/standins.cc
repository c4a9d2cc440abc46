// Temporary definitions of operations that one unit calls while the unit
// that owns them is still being built. Each is weak, so the owner's real
// definition takes its place at link time; the owner deletes it here.

#include "session.h"

struct WINDOW;

// The window commands' (toggle-regexp flips it).
[[gnu::weak]] int use_regex = 1;

// The footnotes': the window's node has no footnotes.
[[gnu::weak]] int info_get_or_remove_footnotes(WINDOW *) {
  return 1;
}

// Node lookup commands' (the nav group): shows the start node itself.
[[gnu::weak]] void info_intuit_options_node(WINDOW *window, NODE *node, const char *) {
  if (node) info_set_node_of_window(1, window, node);
}
