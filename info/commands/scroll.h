// Node traversal in reading order and scrolling.
#pragma once

struct NODE;
struct WINDOW;

// Page size of the set-window paging commands; 0 or below: none.
extern int default_window_size;
// Step of the half-screen scrolling commands; 0 or below: none.
extern int default_scroll_size;

// True when node has no Next within the document and its Up is absent
// within the document or leads to "Top".
bool last_node_p(NODE *node);
// Moves window to the next / previous node in reading order, as behaviour
// (0 Continuous, 1 Next Only, 2 Page Only) says; 0 when it moved (or a
// lookup reported its own error), 1 when it reported that it cannot.
int forward_move_node_structure(WINDOW *window, int behaviour);
int backward_move_node_structure(WINDOW *window, int behaviour);
// Pages or scrolls window forward / backward by count, moving on through the
// node structure at a node's end as behaviour says.
void scroll_window_forward(WINDOW *window, int count, unsigned char key, int behaviour);
void scroll_window_backward(WINDOW *window, int count, unsigned char key, int behaviour);
