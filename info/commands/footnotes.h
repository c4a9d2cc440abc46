// Footnotes: a node's footnotes, found below its marker line or in a node of
// its own, shown in a window at the bottom of the screen that holds the
// generated node "*Footnotes*".
#pragma once

struct NODE;
struct WINDOW;

// The name of the generated footnotes node: "*Footnotes*".
extern const char footnote_nodename[];

// Results of info_get_or_remove_footnotes.
enum {
  FN_FOUND = 0,    // footnotes shown (or the window is the footnotes window)
  FN_UNFOUND = 1,  // the node has no footnotes
  FN_UNABLE = 2,   // no room for a footnotes window
};

// The first window of the chain that shows the generated "*Footnotes*" node, or null.
WINDOW *find_footnotes_window();
// A new generated footnotes node for node (its text owned by the caller until
// it is registered for deferred freeing), or null when it has no footnotes.
NODE *make_footnotes_node(NODE *node);
// Shows the footnotes of the window's node in the footnotes window, making
// one below the last window when needed, or removes that window when the
// node has none. Returns FN_FOUND, FN_UNFOUND or FN_UNABLE.
int info_get_or_remove_footnotes(WINDOW *window);
// With automatic footnotes, the footnotes follow a change of window or node.
void footnotes_follow(WINDOW *window);
