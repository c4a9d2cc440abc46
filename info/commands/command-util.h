// Helpers that several command families share.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

struct NODE;
struct WINDOW;

// Shows node, a listing made by a command run in window, in target; when
// target is null, in a new window split from window, or in window itself
// when there is no room. Window's place is saved first; the window chosen
// cuts long lines instead of wrapping them, records node in its history and
// becomes the active window. A null node is shown nowhere.
void info_show_listing(WINDOW *window, WINDOW *target, NODE *node);
// The offset in the window's node where screen line line begins.
int64_t line_start_offset(const WINDOW *window, int64_t line);
// True when point may move at all: the window shows a node laid out in lines.
bool has_lines(const WINDOW *window);
// Moves on through the node structure in direction dir with the current
// behaviour; true when it got to another node without a report.
bool traverse(WINDOW *window, int dir);
// The file a window's node comes from: the main file of a split document,
// else its own file; "" for a window without a node.
const char *file_of_node(const NODE *node);
// Parses the node's Prev pointer, written "Prev:" or "Previous:".
void parse_prev(NODE *node);
// Notes the node as passed; false when it was passed already.
bool first_visit(std::unordered_set<const char *> &seen, const NODE *node);
// True when the pointer just parsed (info_parse_label) names a file or a node.
bool pointer_present();
// True when the pointer just parsed leads somewhere within the document: it
// names a node, or names only a file that is not a directory file.
bool pointer_within_document();
