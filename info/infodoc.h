// Command documentation and key names: readable names of keys and key
// sequences, the keys that run a command (where-is), command references
// \[name] in documentation replaced by those keys, and the commands
// describe-key and where-is (declared with the command table, doc.h). Also
// the help window: a node built on the spot that lists the basic commands,
// the search path and every binding of both key maps (the commands
// get-help-window and get-info-help-node are declared in doc.h).
#pragma once

#include <cstddef>
#include <string>

struct COMMAND;
struct KEYMAP;
struct NODE;
struct WINDOW;

// The command's name.
const char *function_name(COMMAND *command);
// The command's documentation, translated, with its command references
// replaced; in replace_in_documentation's buffer.
const char *function_documentation(COMMAND *command);
// The command table row named exactly name, or null.
COMMAND *named_function(const char *name);

// The name of one key byte ("C-a", "M-x", "RET", "SPC", ...); the buffer is
// reused by the next call.
const char *pretty_keyname(unsigned char key);
// The names of the NUL-terminated key sequence separated by blanks, the
// terminal's function keys by their names ("" for an empty sequence); the
// buffer is reused by the next call.
const char *pretty_keyseq(const char *keyseq);
// Appends the names of the key sequence to rep.
void pretty_keyseq_internal(const char *keyseq, std::string &rep);
// The same for the first len bytes of keys, which may hold the key C-@ (0)
// that ends a NUL-terminated sequence.
void pretty_keyseq_internal(const char *keys, size_t len, std::string &rep);

// The name of the key sequence bound most recently to command in the
// top-level map, or null when it has none; in pretty_keyseq's buffer.
const char *where_is_internal(KEYMAP *map, COMMAND *command);
// How to run command from map: its keys, else the keys of execute-command,
// a blank and its name, else "". Null only for a command without a name.
// The text lives until the next call of where_is or pretty_keyseq.
const char *where_is(KEYMAP *map, COMMAND *command);
// The last position in string holding one of the characters of set, or null.
const char *strrpbrk(const char *string, const char *set);

// string with every command reference (\[name], \[Nname], \%W[...],
// \%-W.P[...]) replaced by the keys that run it in info_keymap. With
// help_is_only_window_p, quit-help means history-node, else delete-window.
// The result lives until the next call.
const char *replace_in_documentation(const char *string, int help_is_only_window_p);

// The help window.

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
