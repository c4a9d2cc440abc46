// Key maps: one slot per key byte holding a command or a nested map for a
// prefix key; the registrations that say which keys run each command; the
// built-in default bindings; and the set-up of the two top-level maps from
// those defaults and the user's compiled key file.
#pragma once

#include <cstddef>

struct WINDOW;
struct KEYMAP;
struct FUNCTION_KEYSEQ;

// What every command handler is: called with the window, the count (the
// numeric argument with its sign) and the key that invoked it (0 when the
// command is run by name).
typedef void COMMAND_FUNCTION(WINDOW *window, int count, unsigned char key);

// One row of the command table (session/command-table.h).
struct COMMAND {
  COMMAND_FUNCTION *handler;
  const char *name;       // "next-line"
  FUNCTION_KEYSEQ *keys;  // key sequences bound to it, newest first; empty as built
  const char *doc;        // one line, untranslated; may hold \[command] references
};

// One key sequence registered for a command.
struct FUNCTION_KEYSEQ {
  FUNCTION_KEYSEQ *next;
  KEYMAP *map;   // the top-level map the sequence was bound in
  char *keyseq;  // owned copy of the key bytes, NUL-terminated
};

// Kinds of key-map slot.
enum : unsigned char {
  KM_COMMAND = 0,  // target is a COMMAND; null means unbound
  KM_KEYMAP = 1,   // target is the nested map of a prefix key
};

// One slot of a key map.
struct KEYMAP_ENTRY {
  unsigned char kind;  // KM_COMMAND or KM_KEYMAP
  union {
    COMMAND *command;  // kind KM_COMMAND
    KEYMAP *keymap;    // kind KM_KEYMAP
  };
};

// A key map: indexed by the key byte; bytes above 127 are meta keys. A map
// owns its nested maps, never the commands.
struct KEYMAP {
  KEYMAP_ENTRY entries[256];
};

// The top-level maps: for ordinary windows, and for the echo area while a
// line is read there. Null until initialize_info_keymaps() makes them.
extern KEYMAP *info_keymap;
extern KEYMAP *echo_area_keymap;

// A new map: every slot unbound except A-Z and M-A..M-Z, which run
// do-lowercase-version.
KEYMAP *keymap_make_keymap();

// Binds the NUL-terminated keyseq, from the top-level map, to a copy of
// entry (a null command unbinds); prefix slots become nested maps and a
// prefix bound as a whole loses its nested map. Returns 0 for a null or
// empty keyseq, else 1.
int keymap_bind_keyseq(KEYMAP *map, const char *keyseq, const KEYMAP_ENTRY *entry);

// Frees map and its nested maps; each bound slot first loses its
// registration made in rootmap (null: map itself).
void keymap_discard_keymap(KEYMAP *map, KEYMAP *rootmap);

// The registration made in rootmap that leads to the command slot map[key],
// or null when the slot is unbound or none does.
FUNCTION_KEYSEQ *find_function_keyseq(KEYMAP *map, int key, KEYMAP *rootmap);

// Registers / unregisters keyseq for command in rootmap; neither does
// anything for a null command, do-lowercase-version or echo-area-insert.
void add_function_keyseq(COMMAND *command, const char *keyseq, KEYMAP *rootmap);
void remove_function_keyseq(COMMAND *command, const char *keyseq, KEYMAP *rootmap);

// Codes of the terminal's function keys in a key section: the byte C-k
// (0x0B, or 0x8B for the meta form) followed by one of these.
enum {
  TK_RIGHT = 1,
  TK_LEFT,
  TK_UP,
  TK_DOWN,
  TK_PGUP,
  TK_PGDN,
  TK_HOME,
  TK_END,
  TK_DELETE,
  TK_INSERT,
};

// The strings the terminal sends for those keys, indexed by code (slot 0 is
// unused); null when its description lacks the key. The session start fills
// them from the terminal layer before initialize_info_keymaps() runs.
extern const char *keymap_terminal_keys[TK_INSERT + 1];

// The built-in default bindings, each in the encoding of a compiled key
// section (stop flag, then records: key bytes, NUL, command number).
extern const unsigned char default_wordmill_like_info_keys[];
extern const unsigned int default_wordmill_like_info_keys_len;
extern const unsigned char default_wordmill_like_ea_keys[];
extern const unsigned int default_wordmill_like_ea_keys_len;
extern const unsigned char default_vi_like_info_keys[];
extern const unsigned int default_vi_like_info_keys_len;
extern const unsigned char default_vi_like_ea_keys[];
extern const unsigned int default_vi_like_ea_keys_len;

// The sections of the user's compiled key file: pointers into its contents
// (kept for the whole run), null and 0 when the file had no such section.
extern const unsigned char *user_info_keys;
extern unsigned int user_info_keys_len;
extern const unsigned char *user_ea_keys;
extern unsigned int user_ea_keys_len;
extern const unsigned char *user_vars;
extern unsigned int user_vars_len;

// Builds both top-level maps: printable bytes of the echo area insert
// themselves, then the defaults of the chosen style (unless the key file's
// section stops them), then the key file's bindings and variable settings.
void initialize_info_keymaps();

// Finds ($BINDCOMP, else $HOME/.info), reads and checks the compiled key
// file and records its sections. Returns 1 when the whole file was valid.
int fetch_user_maps();
// The first problem with the key file that the last set-up reported, or
// null. The report went to standard error beneath the reader's screen, so
// the session start shows it in the echo area too.
const char *key_file_first_message();

// The size of the open file fd (its position is kept); 0 when it cannot seek.
long filesize(int fd);

// Reads a section length of two base-64 digits, least significant first,
// and advances *cursor by two; -1 (cursor unchanged) for a byte of 64 or more.
int getint(const unsigned char **cursor);

// Turns the len key bytes at source into the bytes the terminal sends,
// replacing function-key pairs by the terminal's strings, into buffer
// (bytes past capacity are dropped; NUL-terminated when there is room).
// Returns 0 when the key names a function key this terminal lacks.
int decode_keys(const unsigned char *source, size_t len, unsigned char *buffer, size_t capacity);

// Binds every record of a key section (first byte: the stop flag) in map.
void section_to_keymaps(KEYMAP *map, const unsigned char *data, unsigned int len);

// Applies every record (name, NUL, value, NUL) of a variable section.
void section_to_vars(const unsigned char *data, unsigned int len);
