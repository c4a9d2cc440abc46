// Node pointers, menu items and cross references.
#pragma once

#include <cstdint>

struct NODE;
struct REFERENCE;
struct WINDOW;

// Shows the target of ref in window (its file defaults to the window node's
// file, its node to "Top"); reports a target that cannot be found.
void info_select_reference(WINDOW *window, REFERENCE *ref);
// Parses a node name as typed ("(file)node" or "node") and
// selects it in window.
void info_parse_and_select(const char *line, WINDOW *window);
// Follows the header pointer left in the parse results by the last
// info_parse_label; word ("Next", "Prev", "Up") names it in messages.
void info_handle_pointer(const char *word, WINDOW *window);
// A new one-entry array holding a copy of the reference of refs nearest to
// offset, or null when refs is null.
REFERENCE **nearest_xref(REFERENCE **refs, int64_t offset);
// Reads (ask) or takes from point's line (no ask) a label of the list that
// builder makes of the node (info_menu_of_node or info_xrefs_of_node) and
// selects its item.
void info_menu_or_ref_item(WINDOW *window, int count, unsigned char key,
                           REFERENCE **(*builder)(NODE *), int ask);
// Moves point to the next link in direction dir (1 or -1); 1 when there is
// none left and the caller should go on in another node, else 0.
int info_move_to_xref(WINDOW *window, int count, unsigned char key, int dir);
