// Command documentation and key names: readable names of keys and key
// sequences, the keys that run a command (where-is), and command references
// \[name] in texts replaced by those keys.
#pragma once

#include <cstddef>
#include <string>

struct COMMAND;
struct KEYMAP;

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
