// The help window (get-help-window, get-info-help-node): a node built on the
// spot that lists the basic commands, the search path and every binding of
// both key maps; and describe-key.
#pragma once

struct KEYMAP;
struct NODE;
struct WINDOW;

// The current help node, rebuilt on every help request (null before the
// first), and its text.
extern NODE *internal_info_help_node;
extern char *internal_info_help_node_contents;
// The help node's name, "*Info Help*".
extern char info_help_nodename[];
// The opening lines of the help node, untranslated, null-terminated.
extern const char *const info_internal_help_text[];

// Builds the help node and shows it in a help window (reused, split off the
// tallest window, or the active window); that window, or null when no
// window can show it.
WINDOW *info_find_or_create_help_window();
// Builds internal_info_help_node anew; help_is_only_window_p makes the
// close-this-help line name history-node instead of delete-window.
void create_internal_info_help_node(int help_is_only_window_p);
// Appends the listing of map's bindings, its nested maps' too, to the
// message buffer; prefix is the key sequence leading to map ("" at the top).
void dump_map_to_message_buffer(const char *prefix, KEYMAP *map);
