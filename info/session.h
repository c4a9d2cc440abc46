// The interactive session: input, typeahead and the reader's commands.
#pragma once

// True when typed-ahead keys are waiting to be read; redisplay stops early
// when they are.
int info_any_buffered_input_p();

struct NODE;

// Follows the menu items named in the null-terminated menus from node and
// returns the node reached (the start node's record is freed when another
// is reached). When a step fails, *err_node (when given) receives a message
// node and the node reached so far is returned.
NODE *info_follow_menus(NODE *node, char **menus, NODE **err_node);
// New string: the program name derived from an Info file name ("foo.info" -> "foo").
char *program_name_from_file_name(const char *file_name);
// New string (caller frees): "(file)node" for messages, or the node name
// alone for a node without a file.
char *node_printed_rep(const NODE *node);
