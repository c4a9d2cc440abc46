// Node lookup: commands that go to a node named by text rather than by a
// reference of the current node, following menu arguments, and the
// invocation-node search of --show-options.
#pragma once

struct NODE;
struct REFERENCE;
struct WINDOW;

// Follows the menu items named in the null-terminated menus from node and
// returns the node reached (the start node's record is freed when another
// is reached). When a step fails, *err_node (when given) receives a message
// node and the node reached so far is returned.
NODE *info_follow_menus(NODE *node, char **menus, NODE **err_node);
// Lets the next menu argument be the run's first again, as at start-up: for
// the unit tests, each of which stands for a run of its own.
void info_follow_menus_reset_for_tests();
// New string: the program name derived from an Info file name ("foo.info" -> "foo").
char *program_name_from_file_name(const char *file_name);

// Cuts text in place at each comma; a new null-terminated array of the
// items' starts (the caller frees the array, not the items).
char **split_list_of_nodenames(char *text);
// The item of menu chosen by label: an exact label, else (unless
// exact_only) the first label equal ignoring case, else the last label that
// begins with label ignoring case; null when none.
REFERENCE *entry_in_menu(const char *label, REFERENCE **menu, int exact_only);
// Descends from node through the menu items that name a program's
// invocation and shows the deepest node reached in window; nothing when
// node is null.
void info_intuit_options_node(WINDOW *window, NODE *node, const char *program);
// Reads the name of a node to kill (default: the active window's node);
// a new string, or null when the read was aborted.
char *read_nodename_to_kill(WINDOW *window);
// Removes the window's current node (named nodename) from its history and
// shows another; a null nodename is an aborted read.
void kill_node(WINDOW *window, const char *nodename);
