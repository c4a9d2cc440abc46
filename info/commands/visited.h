// The visited-node menu: every node that a window history holds, listed as
// the menu of the generated node "*Node Menu*", and chosen by name.
#pragma once

struct NODE;

// The name of the generated node: "*Node Menu*".
extern const char nodemenu_nodename[];

// The translated column heading of the menu.
const char *nodemenu_format_info();
// A new string (caller frees): the node's menu line, with its name, lines,
// size and containing file in columns.
char *format_node_info(NODE *node);
// Order of two menu lines: case ignored, character by character in the
// locale's multibyte encoding.
int compare_strings(const char *a, const char *b);
// A new generated node listing every node of every window history once,
// its text registered for deferred freeing; null when no history exists.
NODE *get_visited_nodes();
