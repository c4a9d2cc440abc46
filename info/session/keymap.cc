/*
 * Keeps the key bindings of the info windows and the echo area as trees of 256-slot maps, where a
 * slot holds either a command or a nested map for a longer sequence. Alongside the trees, a
 * command carries a list of the sequences bound to it, so binding, replacing and discarding must
 * change tree and list together. initialize_info_keymaps drives the whole: it reads the user's key
 * file, binds the compiled-in default tables unless that file suppresses them, then binds the
 * user's sections over them and applies the variable settings. Default tables and user sections
 * share one byte format, which section_to_keymaps splits into records, decode_keys expands and
 * keymap_bind_keyseq enters.
 */
#include "session/keymap.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/report.h"
#include "base/settings.h"
#include "base/text-buffer.h"
#include "bindcomp/key.h"
#include "i18n.h"
#include "session/command-table.h"
#include "session/variables.h"
#include "xalloc.h"

// Root maps, null until initialize_info_keymaps first runs. They also serve as identity: a
// registered key sequence stores the root it was bound under, and lookups compare that pointer.
KEYMAP *info_keymap = nullptr;
KEYMAP *echo_area_keymap = nullptr;

// Strings the terminal sends for its function keys, indexed by TK_ code. A null entry means the
// key has no string, and decode_keys then refuses the record. The strings are read at the moment
// of binding, so they must be filled in before initialize_info_keymaps runs; changing one later
// does not move existing bindings.
const char *keymap_terminal_keys[TK_INSERT + 1];

// Sections of the user's key file as fetch_user_maps found them. The pointers are borrowed from
// key_file_contents and stay valid until the next fetch; null means the section was not found. The
// two key sections begin with a stop flag byte, the variable section does not.
const unsigned char *user_info_keys = nullptr;
unsigned int user_info_keys_len = 0;
const unsigned char *user_ea_keys = nullptr;
unsigned int user_ea_keys_len = 0;
const unsigned char *user_vars = nullptr;
unsigned int user_vars_len = 0;

namespace {

COMMAND *const lowercase_command = &function_doc_array[CMD_info_do_lowercase_version];
COMMAND *const insert_command = &function_doc_array[CMD_ea_insert];

// Registration lists are kept consistent by the operations below; a record
// that is not where they put it is a fault of this unit, never of input.
[[noreturn]] void keymap_internal_error(const char *what) {
  fprintf(stderr, "%s: internal error: %s\n", program_name, what);
  abort();
}

// Commands bound to many keys at once that would only clutter help.
bool registers_keys(const COMMAND *command) {
  // Adding and removing both apply this test. If they differed, removing one of the skipped
  // commands would look for a record that was never made and abort.
  return command && command != lowercase_command && command != insert_command;
}

}  // namespace

// Returns a new map that the caller owns and that keymap_discard_keymap frees. Nested maps are
// made here too, so upper-case letters fall back to their lower-case binding after a prefix as
// well as at the root.
KEYMAP *keymap_make_keymap() {
  KEYMAP *map = static_cast<KEYMAP *>(xzalloc(sizeof(KEYMAP)));
  for (int i = 0; i < 256; i++) {
    map->entries[i].kind = KM_COMMAND;
    map->entries[i].command = nullptr;
  }
  for (int c = 'A'; c <= 'Z'; c++) {
    map->entries[c].command = lowercase_command;
    // The same letter with the high bit set: 'A' is 0x41, so its counterpart is 0xC1.
    map->entries[c | 0x80].command = lowercase_command;
  }
  return map;
}

// Records that the sequence, counted from rootmap, runs the command. New records go to the front
// of the list, so the latest binding is found first. The string is copied, so the caller may reuse
// its buffer.
void add_function_keyseq(COMMAND *command, const char *keyseq, KEYMAP *rootmap) {
  if (!registers_keys(command)) return;
  FUNCTION_KEYSEQ *record = static_cast<FUNCTION_KEYSEQ *>(xmalloc(sizeof(FUNCTION_KEYSEQ)));
  record->next = command->keys;
  record->map = rootmap;
  record->keyseq = xstrdup(keyseq);
  command->keys = record;
}

// Unlinks and frees the record with this root and these exact bytes. The record must exist unless
// the command is one that registers nothing; a missing one aborts the program.
void remove_function_keyseq(COMMAND *command, const char *keyseq, KEYMAP *rootmap) {
  if (!registers_keys(command)) return;
  // Walking the address of the link rather than the record lets the head of the list and a later
  // element be unlinked in the same way.
  for (FUNCTION_KEYSEQ **link = &command->keys; *link; link = &(*link)->next) {
    FUNCTION_KEYSEQ *record = *link;
    if (record->map == rootmap && strcmp(record->keyseq, keyseq) == 0) {
      *link = record->next;
      // The argument keyseq may be this very string, as when keymap_discard_keymap passes
      // record->keyseq, so it must not be read after this point.
      free(record->keyseq);
      free(record);
      return;
    }
  }
  keymap_internal_error("removing a key sequence that is not registered");
}

// Finds the registered sequence that leads from rootmap to slot key of map, or null if the slot is
// empty or its command keeps no record for it. The slot must still hold a command, so callers look
// it up before turning it into a prefix.
FUNCTION_KEYSEQ *find_function_keyseq(KEYMAP *map, int key, KEYMAP *rootmap) {
  const KEYMAP_ENTRY &slot = map->entries[key];
  if (slot.kind != KM_COMMAND) keymap_internal_error("looking up the keys of a prefix slot");
  if (!slot.command) return nullptr;
  for (FUNCTION_KEYSEQ *record = slot.command->keys; record; record = record->next) {
    if (record->map != rootmap) continue;
    // Walk the sequence down through the prefix maps. It leads to this slot
    // only when it ends on this key in this very map: another sequence of
    // the same command may end on the same key in another map.
    KEYMAP *at = rootmap;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(record->keyseq);
    // Stops at the last byte or at the first slot that is not a usable prefix. In the second case
    // s[1] is still nonzero, so the test after the loop rejects the record. For C-x o the loop
    // takes one step, into the map under C-x, and leaves s on 'o'.
    while (s[0] && s[1] && at->entries[s[0]].kind == KM_KEYMAP && at->entries[s[0]].keymap) {
      at = at->entries[s[0]].keymap;
      s++;
    }
    if (at == map && s[0] == key && s[1] == 0) return record;
  }
  return nullptr;
}

// Frees a map with the maps nested in it, and first unregisters the sequences that end in them.
// The slot that pointed to the map is left as it is, so the caller must overwrite or free it.
void keymap_discard_keymap(KEYMAP *map, KEYMAP *rootmap) {
  if (!map) return;
  // A null rootmap means that map is itself a root. For a nested map the real root must be passed,
  // because records are stored under the root and would not be found otherwise.
  if (!rootmap) rootmap = map;
  for (int key = 0; key < 256; key++) {
    KEYMAP_ENTRY &slot = map->entries[key];
    if (slot.kind == KM_KEYMAP) {
      // The nested map unregisters its sequences before it is freed. Lookups for the later slots
      // walk down from the root again, and must not meet a record that leads through the freed
      // map.
      keymap_discard_keymap(slot.keymap, rootmap);
    } else if (slot.command) {
      FUNCTION_KEYSEQ *record = find_function_keyseq(map, key, rootmap);
      if (record) remove_function_keyseq(slot.command, record->keyseq, rootmap);
    }
  }
  free(map);
}

// Binds keyseq, counted from the root map, to a copy of entry, creating prefix maps on the way.
// Returns 0 for a null or empty sequence and 1 otherwise. Whatever the sequence collides with
// gives way: a command on a shorter prefix is dropped, and so is a whole nested map when the new
// sequence ends on its prefix.
int keymap_bind_keyseq(KEYMAP *map, const char *keyseq, const KEYMAP_ENTRY *entry) {
  if (!keyseq || !*keyseq) return 0;
  KEYMAP *at = map;
  for (const unsigned char *s = reinterpret_cast<const unsigned char *>(keyseq);; s++) {
    KEYMAP_ENTRY &slot = at->entries[*s];
    bool last = s[1] == 0;
    if (slot.kind == KM_COMMAND) {
      // This slot is about to become a prefix or take another command, so its old record goes
      // either way. It has to go first: find_function_keyseq aborts on a slot that is already a
      // prefix.
      if (slot.command) {
        FUNCTION_KEYSEQ *record = find_function_keyseq(at, *s, map);
        if (record) remove_function_keyseq(slot.command, record->keyseq, map);
      }
      if (!last) {
        // Example: if C-x alone runs a command and C-x o is being bound, the C-x slot loses that
        // command and becomes a prefix with a fresh map, and the next turn of the loop fills slot
        // 'o' there.
        slot.kind = KM_KEYMAP;
        slot.keymap = keymap_make_keymap();
      }
    } else if (last) {
      // A prefix bound as a whole: its nested bindings go.
      keymap_discard_keymap(slot.keymap, map);
      slot.kind = KM_COMMAND;
      slot.command = nullptr;
    } else if (!slot.keymap) {
      // A prefix slot may lack its map; one is made so that the walk can go on.
      slot.keymap = keymap_make_keymap();
    }
    if (!last) {
      at = slot.keymap;
      continue;
    }
    // The full sequence is registered under the root, not under the nested map, which is the form
    // find_function_keyseq and remove_function_keyseq expect.
    if (entry->kind == KM_COMMAND) add_function_keyseq(entry->command, keyseq, map);
    // The copy is shallow. An entry of kind KM_KEYMAP therefore hands its nested map over to this
    // tree, and keymap_discard_keymap will free it with the rest.
    slot = *entry;
    return 1;
  }
}

namespace {

// Key bytes of the default tables.
constexpr unsigned char ESC = 27, TAB = 9, LFD = 10, RET = 13, SPC = 32, DEL = 127;
// Keeps the low five bits: 'a' is 0x61 and gives 1, 'x' is 0x78 and gives 24.
constexpr unsigned char C(char c) {
  return static_cast<unsigned char>(c & 0x1F);
}
// Sets the high bit: 'b' is 0x62 and gives 0xE2. That is a single byte with its own slot in the
// root map, whereas ESC b runs through the map under ESC, which is why the tables list both forms.
constexpr unsigned char M(unsigned char c) {
  return static_cast<unsigned char>(c | 0x80);
}
// A terminal function key, and the key C-k itself.
#define TKEY(code) 0x0B, TK_##code
// decode_keys treats 0x0B as the start of a two-byte code, so a plain C-k needs a second byte too.
// That byte must lie outside the range TK_RIGHT to TK_INSERT, or it would select a terminal key
// instead.
#define LITERAL_CONTROL_K 0x0B, 0x28
// One record: the key bytes, a NUL and the command's number.
#define B(handler, ...) __VA_ARGS__, 0, CMD_##handler
// A cursor key arrives as the string of the terminal's description or as
// one of the sequences of the two cursor modes, ESC O and ESC [ followed by
// the key's letter. CURSOR_KEY binds all three forms in that order,
// CURSOR_ESCAPES the last two only, META_CURSOR_KEY all three after ESC.
#define CURSOR_LETTER_UP 'A'
#define CURSOR_LETTER_DOWN 'B'
#define CURSOR_LETTER_RIGHT 'C'
#define CURSOR_LETTER_LEFT 'D'
// The key argument is pasted onto CURSOR_LETTER_, so it must be one of the four names defined
// above. With UP this gives two records, ESC O A and ESC [ A, both ending in a NUL and the same
// command number.
#define CURSOR_ESCAPES(handler, key) \
  B(handler, ESC, 'O', CURSOR_LETTER_##key), B(handler, ESC, '[', CURSOR_LETTER_##key)
// The key name passes through this macro before TKEY and CURSOR_ESCAPES paste it, so it would be
// expanded too early if UP, DOWN, LEFT or RIGHT were ever defined as macros.
#define CURSOR_KEY(handler, key) B(handler, TKEY(key)), CURSOR_ESCAPES(handler, key)
#define META_CURSOR_KEY(handler, key)                                         \
  B(handler, ESC, TKEY(key)), B(handler, ESC, ESC, 'O', CURSOR_LETTER_##key), \
      B(handler, ESC, ESC, '[', CURSOR_LETTER_##key)

}  // namespace

// The default tables, in binding order: a later record replaces an earlier
// one of the same bytes, and help shows the newest sequence of a command.
const unsigned char default_wordmill_like_info_keys[] = {
    0,  // stop flag
    B(info_move_to_next_xref, TAB),
    B(info_select_reference_this_line, LFD),
    B(info_select_reference_this_line, RET),
    B(info_beginning_of_line, C('a')),
    B(info_backward_char, C('b')),
    B(info_end_of_line, C('e')),
    B(info_forward_char, C('f')),
    B(info_get_help_window, C('h')),
    B(info_redraw_display, C('l')),
    B(info_next_line, C('n')),
    B(info_prev_line, C('p')),
    B(isearch_backward, C('r')),
    B(isearch_forward, C('s')),
    B(info_universal_argument, C('u')),
    B(info_scroll_forward_page_only, C('v')),
    B(info_next_index_match, ','),
    B(info_search, '/'),
    B(info_last_menu_item, '0'),
    B(info_menu_digit, '1'),
    B(info_menu_digit, '2'),
    B(info_menu_digit, '3'),
    B(info_menu_digit, '4'),
    B(info_menu_digit, '5'),
    B(info_menu_digit, '6'),
    B(info_menu_digit, '7'),
    B(info_menu_digit, '8'),
    B(info_menu_digit, '9'),
    B(info_first_node, '<'),
    B(info_last_node, '>'),
    B(info_get_help_window, '?'),
    B(info_global_prev_node, '['),
    B(info_global_next_node, ']'),
    B(info_beginning_of_node, 'b'),
    B(info_dir_node, 'd'),
    B(info_end_of_node, 'e'),
    B(info_xref_item, 'f'),
    B(info_goto_node, 'g'),
    B(info_menu_sequence, 'G'),
    B(info_get_help_window, 'h'),
    B(info_get_info_help_node, 'H'),
    B(info_index_search, 'i'),
    B(info_virtual_index, 'I'),
    B(info_history_node, 'l'),
    B(info_menu_item, 'm'),
    B(info_next_node, 'n'),
    B(info_goto_invocation_node, 'O'),
    B(info_prev_node, 'p'),
    B(info_xref_item, 'r'),
    B(info_toggle_regexp, 'R'),
    B(info_search, 's'),
    B(info_search_case_sensitively, 'S'),
    B(info_top_node, 't'),
    B(info_up_node, 'u'),
    B(info_add_digit_to_numeric_arg, ESC, '0'),
    B(info_add_digit_to_numeric_arg, ESC, '1'),
    B(info_add_digit_to_numeric_arg, ESC, '2'),
    B(info_add_digit_to_numeric_arg, ESC, '3'),
    B(info_add_digit_to_numeric_arg, ESC, '4'),
    B(info_add_digit_to_numeric_arg, ESC, '5'),
    B(info_add_digit_to_numeric_arg, ESC, '6'),
    B(info_add_digit_to_numeric_arg, ESC, '7'),
    B(info_add_digit_to_numeric_arg, ESC, '8'),
    B(info_add_digit_to_numeric_arg, ESC, '9'),
    B(info_add_digit_to_numeric_arg, ESC, '-'),
    B(info_show_footnotes, ESC, C('f')),
    B(info_abort_key, ESC, C('g')),
    B(info_move_to_prev_xref, ESC, TAB),
    B(info_scroll_other_window, ESC, C('v')),
    B(info_beginning_of_node, ESC, '<'),
    B(info_end_of_node, ESC, '>'),
    B(info_backward_word, ESC, 'b'),
    B(info_forward_word, ESC, 'f'),
    B(info_move_to_window_line, ESC, 'r'),
    B(info_scroll_backward_page_only, ESC, 'v'),
    B(info_add_digit_to_numeric_arg, M('0')),
    B(info_add_digit_to_numeric_arg, M('1')),
    B(info_add_digit_to_numeric_arg, M('2')),
    B(info_add_digit_to_numeric_arg, M('3')),
    B(info_add_digit_to_numeric_arg, M('4')),
    B(info_add_digit_to_numeric_arg, M('5')),
    B(info_add_digit_to_numeric_arg, M('6')),
    B(info_add_digit_to_numeric_arg, M('7')),
    B(info_add_digit_to_numeric_arg, M('8')),
    B(info_add_digit_to_numeric_arg, M('9')),
    B(info_add_digit_to_numeric_arg, M('-')),
    B(info_show_footnotes, M(C('f'))),
    B(info_abort_key, M(C('g'))),
    B(info_move_to_prev_xref, M(TAB)),
    B(info_scroll_other_window, M(C('v'))),
    B(info_beginning_of_node, M('<')),
    B(info_end_of_node, M('>')),
    B(info_backward_word, M('b')),
    B(info_forward_word, M('f')),
    B(info_move_to_window_line, M('r')),
    B(info_scroll_backward_page_only, M('v')),
    B(info_execute_command, ESC, 'x'),
    B(info_execute_command, M('x')),
    B(list_visited_nodes, C('x'), C('b')),
    B(info_quit, C('x'), C('c')),
    B(info_view_file, C('x'), C('f')),
    B(info_abort_key, C('x'), C('g')),
    B(info_view_file, C('x'), C('v')),
    B(info_delete_window, C('x'), '0'),
    B(info_keep_one_window, C('x'), '1'),
    B(info_split_window, C('x'), '2'),
    B(info_grow_window, C('x'), '^'),
    B(select_visited_node, C('x'), 'b'),
    B(info_kill_node, C('x'), 'k'),
    B(info_search_next, C('x'), 'n'),
    B(info_search_previous, C('x'), 'N'),
    B(info_next_window, C('x'), 'o'),
    B(info_tile_windows, C('x'), 't'),
    B(info_toggle_wrap, C('x'), 'w'),
    B(info_scroll_backward, TKEY(PGUP)),
    B(info_scroll_forward, TKEY(PGDN)),
    CURSOR_ESCAPES(info_prev_line, UP),
    CURSOR_ESCAPES(info_next_line, DOWN),
    CURSOR_KEY(info_forward_char, RIGHT),
    CURSOR_KEY(info_backward_char, LEFT),
    B(info_beginning_of_node, TKEY(HOME)),
    B(info_end_of_node, TKEY(END)),
    B(info_scroll_backward, TKEY(DELETE)),
    B(info_scroll_other_window_backward, ESC, TKEY(PGUP)),
    B(info_scroll_other_window, ESC, TKEY(PGDN)),
    META_CURSOR_KEY(info_prev_line, UP),
    META_CURSOR_KEY(info_next_line, DOWN),
    META_CURSOR_KEY(info_forward_word, RIGHT),
    META_CURSOR_KEY(info_backward_word, LEFT),
    B(info_quit, 'q'),
    B(info_delete_window, 'x'),
    B(info_scroll_forward, SPC),
    B(info_scroll_backward, DEL),
    B(info_search_previous, '{'),
    B(info_search_next, '}'),
    B(info_abort_key, C('g')),
    B(info_prev_line, TKEY(UP)),
    B(info_next_line, TKEY(DOWN)),
};
// The size is in bytes and includes the stop flag. It must be taken from the array itself, since
// the records contain NULs and the table has no terminator.
const unsigned int default_wordmill_like_info_keys_len = sizeof default_wordmill_like_info_keys;

// Echo area defaults. They are bound after printable characters were set to insert themselves, so
// the records for SPC and '?' take those two characters away from plain insertion. C-k has to be
// written as LITERAL_CONTROL_K, because a bare 0x0B would swallow the NUL after it as a key code.
const unsigned char default_wordmill_like_ea_keys[] = {
    0,  // stop flag
    B(info_add_digit_to_numeric_arg, ESC, '0'),
    B(info_add_digit_to_numeric_arg, ESC, '1'),
    B(info_add_digit_to_numeric_arg, ESC, '2'),
    B(info_add_digit_to_numeric_arg, ESC, '3'),
    B(info_add_digit_to_numeric_arg, ESC, '4'),
    B(info_add_digit_to_numeric_arg, ESC, '5'),
    B(info_add_digit_to_numeric_arg, ESC, '6'),
    B(info_add_digit_to_numeric_arg, ESC, '7'),
    B(info_add_digit_to_numeric_arg, ESC, '8'),
    B(info_add_digit_to_numeric_arg, ESC, '9'),
    B(info_add_digit_to_numeric_arg, ESC, '-'),
    B(info_add_digit_to_numeric_arg, M('0')),
    B(info_add_digit_to_numeric_arg, M('1')),
    B(info_add_digit_to_numeric_arg, M('2')),
    B(info_add_digit_to_numeric_arg, M('3')),
    B(info_add_digit_to_numeric_arg, M('4')),
    B(info_add_digit_to_numeric_arg, M('5')),
    B(info_add_digit_to_numeric_arg, M('6')),
    B(info_add_digit_to_numeric_arg, M('7')),
    B(info_add_digit_to_numeric_arg, M('8')),
    B(info_add_digit_to_numeric_arg, M('9')),
    B(info_add_digit_to_numeric_arg, M('-')),
    B(ea_abort, ESC, C('g')),
    B(ea_scroll_completions_window, ESC, C('v')),
    B(ea_backward_word, ESC, 'b'),
    B(ea_kill_word, ESC, 'd'),
    B(ea_forward_word, ESC, 'f'),
    B(ea_yank_pop, ESC, 'y'),
    B(ea_possible_completions, ESC, '?'),
    B(ea_tab_insert, ESC, TAB),
    B(ea_backward_kill_word, ESC, DEL),
    B(ea_abort, M(C('g'))),
    B(ea_scroll_completions_window, M(C('v'))),
    B(ea_backward_word, M('b')),
    B(ea_kill_word, M('d')),
    B(ea_forward_word, M('f')),
    B(ea_yank_pop, M('y')),
    B(ea_possible_completions, M('?')),
    B(ea_tab_insert, M(TAB)),
    B(ea_backward_kill_word, M(DEL)),
    B(ea_beg_of_line, C('a')),
    B(ea_backward, C('b')),
    B(ea_delete, C('d')),
    B(ea_end_of_line, C('e')),
    B(ea_forward, C('f')),
    B(ea_abort, C('g')),
    B(ea_rubout, C('h')),
    B(ea_kill_line, LITERAL_CONTROL_K),
    B(info_redraw_display, C('l')),
    B(ea_quoted_insert, C('q')),
    B(ea_transpose_chars, C('t')),
    B(info_universal_argument, C('u')),
    B(ea_yank, C('y')),
    B(ea_newline, LFD),
    B(ea_newline, RET),
    B(ea_complete, SPC),
    B(ea_complete, TAB),
    B(ea_possible_completions, '?'),
    B(ea_rubout, DEL),
    B(info_next_window, C('x'), 'o'),
    B(ea_backward_kill_line, C('x'), DEL),
    CURSOR_KEY(ea_forward, RIGHT),
    CURSOR_KEY(ea_backward, LEFT),
    META_CURSOR_KEY(ea_forward_word, RIGHT),
    META_CURSOR_KEY(ea_backward_word, LEFT),
    B(ea_rubout, TKEY(DELETE)),
    B(ea_beg_of_line, TKEY(HOME)),
    B(ea_end_of_line, TKEY(END)),
    B(ea_backward_kill_word, ESC, TKEY(DELETE)),
    B(ea_backward_kill_line, C('x'), TKEY(DELETE)),
};
const unsigned int default_wordmill_like_ea_keys_len = sizeof default_wordmill_like_ea_keys;

// Here plain digits build a numeric argument and ESC with a digit picks a menu item, the reverse
// of the table for the other style. ':' and 'Z' act as prefixes: binding Z Z replaces the
// lower-case fallback in the root's 'Z' slot with a nested map and then binds 'Z' in that map.
const unsigned char default_vi_like_info_keys[] = {
    0,  // stop flag
    B(info_add_digit_to_numeric_arg, '0'),
    B(info_add_digit_to_numeric_arg, '1'),
    B(info_add_digit_to_numeric_arg, '2'),
    B(info_add_digit_to_numeric_arg, '3'),
    B(info_add_digit_to_numeric_arg, '4'),
    B(info_add_digit_to_numeric_arg, '5'),
    B(info_add_digit_to_numeric_arg, '6'),
    B(info_add_digit_to_numeric_arg, '7'),
    B(info_add_digit_to_numeric_arg, '8'),
    B(info_add_digit_to_numeric_arg, '9'),
    B(info_add_digit_to_numeric_arg, '-'),
    B(info_move_to_next_xref, TAB),
    B(info_down_line, LFD),
    B(info_down_line, RET),
    B(info_beginning_of_line, C('a')),
    B(info_scroll_backward_page_only, C('b')),
    B(info_scroll_half_screen_down, C('d')),
    B(info_down_line, C('e')),
    B(info_scroll_forward_page_only, C('f')),
    B(info_up_line, LITERAL_CONTROL_K),
    B(info_redraw_display, C('l')),
    B(info_down_line, C('n')),
    B(info_up_line, C('p')),
    B(info_redraw_display, C('r')),
    B(isearch_forward, C('s')),
    B(info_scroll_half_screen_up, C('u')),
    B(info_scroll_forward_page_only, C('v')),
    B(info_up_line, C('y')),
    B(info_next_index_match, ','),
    B(info_search, '/'),
    B(info_last_menu_item, ESC, '0'),
    B(info_menu_digit, ESC, '1'),
    B(info_menu_digit, ESC, '2'),
    B(info_menu_digit, ESC, '3'),
    B(info_menu_digit, ESC, '4'),
    B(info_menu_digit, ESC, '5'),
    B(info_menu_digit, ESC, '6'),
    B(info_menu_digit, ESC, '7'),
    B(info_menu_digit, ESC, '8'),
    B(info_menu_digit, ESC, '9'),
    B(info_last_menu_item, M('0')),
    B(info_menu_digit, M('1')),
    B(info_menu_digit, M('2')),
    B(info_menu_digit, M('3')),
    B(info_menu_digit, M('4')),
    B(info_menu_digit, M('5')),
    B(info_menu_digit, M('6')),
    B(info_menu_digit, M('7')),
    B(info_menu_digit, M('8')),
    B(info_menu_digit, M('9')),
    B(info_first_node, '<'),
    B(info_last_node, '>'),
    B(info_search_backward, '?'),
    B(info_global_prev_node, '['),
    B(info_global_next_node, ']'),
    B(info_history_node, '\''),
    B(info_scroll_backward, 'b'),
    B(info_scroll_half_screen_down, 'd'),
    B(info_down_line, 'e'),
    B(info_view_file, 'E'),
    B(info_view_file, ':', 'e'),
    B(info_scroll_forward_page_only, 'f'),
    B(info_scroll_forward_page_only, 'F'),
    B(info_first_node, 'g'),
    B(info_last_node, 'G'),
    B(info_get_help_window, 'h'),
    B(info_get_help_window, 'H'),
    B(info_index_search, 'i'),
    B(info_goto_invocation_node, 'I'),
    B(info_next_line, 'j'),
    B(info_prev_line, 'k'),
    B(info_history_node, 'l'),
    B(info_menu_item, 'm'),
    B(info_search_next, 'n'),
    B(info_search_previous, 'N'),
    B(info_goto_invocation_node, 'O'),
    B(info_prev_node, 'p'),
    B(info_quit, 'Q'),
    B(info_quit, ':', 'q'),
    B(info_quit, ':', 'Q'),
    B(info_quit, 'Z', 'Z'),
    B(info_redraw_display, 'r'),
    B(info_toggle_regexp, 'R'),
    B(info_search, 's'),
    B(info_search_case_sensitively, 'S'),
    B(info_top_node, 't'),
    B(info_scroll_half_screen_up, 'u'),
    B(info_scroll_backward_page_only_set_window, 'w'),
    B(info_up_line, 'y'),
    B(info_scroll_forward_page_only_set_window, 'z'),
    B(info_show_footnotes, ESC, C('f')),
    B(info_abort_key, ESC, C('g')),
    B(info_move_to_prev_xref, ESC, TAB),
    B(info_scroll_forward_page_only, ESC, SPC),
    B(info_scroll_other_window, ESC, C('v')),
    B(info_beginning_of_node, ESC, '<'),
    B(info_end_of_node, ESC, '>'),
    B(info_search, ESC, '/'),
    B(info_search_backward, ESC, '?'),
    B(info_beginning_of_node, ESC, 'b'),
    B(info_dir_node, ESC, 'd'),
    B(info_end_of_node, ESC, 'e'),
    B(info_xref_item, ESC, 'f'),
    B(info_select_reference_this_line, ESC, 'g'),
    B(info_get_info_help_node, ESC, 'h'),
    B(info_virtual_index, ESC, 'I'),
    B(info_menu_item, ESC, 'm'),
    B(info_search, ESC, 'n'),
    B(info_search_backward, ESC, 'N'),
    B(isearch_backward, ESC, 'r'),
    B(isearch_forward, ESC, 's'),
    B(info_top_node, ESC, 't'),
    B(info_scroll_backward_page_only, ESC, 'v'),
    B(info_execute_command, ESC, 'x'),
    B(info_execute_command, M('x')),
    B(info_scroll_other_window_backward, ESC, DEL),
    B(list_visited_nodes, C('x'), C('b')),
    B(info_quit, C('x'), C('c')),
    B(info_view_file, C('x'), C('f')),
    B(info_abort_key, C('x'), C('g')),
    B(info_view_file, C('x'), C('v')),
    B(info_select_reference_this_line, C('x'), LFD),
    B(info_select_reference_this_line, C('x'), RET),
    B(info_delete_window, C('x'), '0'),
    B(info_keep_one_window, C('x'), '1'),
    B(info_split_window, C('x'), '2'),
    B(info_grow_window, C('x'), '^'),
    B(select_visited_node, C('x'), 'b'),
    B(info_goto_node, C('x'), 'g'),
    B(info_index_search, C('x'), 'i'),
    B(info_goto_invocation_node, C('x'), 'I'),
    B(info_kill_node, C('x'), 'k'),
    B(info_next_node, C('x'), 'n'),
    B(info_next_window, C('x'), 'o'),
    B(info_goto_invocation_node, C('x'), 'O'),
    B(info_prev_node, C('x'), 'p'),
    B(info_xref_item, C('x'), 'r'),
    B(info_tile_windows, C('x'), 't'),
    B(info_up_node, C('x'), 'u'),
    B(info_toggle_wrap, C('x'), 'w'),
    B(info_next_index_match, C('x'), ','),
    B(info_scroll_backward, TKEY(PGUP)),
    B(info_scroll_forward, TKEY(PGDN)),
    CURSOR_ESCAPES(info_up_line, UP),
    CURSOR_ESCAPES(info_down_line, DOWN),
    CURSOR_KEY(info_scroll_forward_page_only, RIGHT),
    CURSOR_KEY(info_scroll_backward_page_only, LEFT),
    B(info_beginning_of_node, TKEY(HOME)),
    B(info_end_of_node, TKEY(END)),
    B(info_scroll_other_window, ESC, TKEY(PGDN)),
    B(info_scroll_other_window_backward, ESC, TKEY(PGUP)),
    B(info_scroll_other_window_backward, ESC, TKEY(DELETE)),
    META_CURSOR_KEY(info_prev_node, UP),
    META_CURSOR_KEY(info_next_node, DOWN),
    META_CURSOR_KEY(info_xref_item, RIGHT),
    META_CURSOR_KEY(info_beginning_of_node, LEFT),
    B(info_quit, 'q'),
    B(info_delete_window, 'x'),
    B(info_scroll_forward, SPC),
    B(info_scroll_backward, DEL),
    B(info_search_previous, '{'),
    B(info_search_next, '}'),
    B(info_abort_key, C('g')),
    B(info_up_line, TKEY(UP)),
    B(info_down_line, TKEY(DOWN)),
};
const unsigned int default_vi_like_info_keys_len = sizeof default_vi_like_info_keys;

// Echo area defaults for vi style. ESC 0 and its high-bit form move to the start of the line, so
// the numeric argument records begin at 1 and cannot start with a zero.
const unsigned char default_vi_like_ea_keys[] = {
    0,  // stop flag
    B(info_add_digit_to_numeric_arg, ESC, '1'),
    B(info_add_digit_to_numeric_arg, ESC, '2'),
    B(info_add_digit_to_numeric_arg, ESC, '3'),
    B(info_add_digit_to_numeric_arg, ESC, '4'),
    B(info_add_digit_to_numeric_arg, ESC, '5'),
    B(info_add_digit_to_numeric_arg, ESC, '6'),
    B(info_add_digit_to_numeric_arg, ESC, '7'),
    B(info_add_digit_to_numeric_arg, ESC, '8'),
    B(info_add_digit_to_numeric_arg, ESC, '9'),
    B(info_add_digit_to_numeric_arg, ESC, '-'),
    B(info_add_digit_to_numeric_arg, M('1')),
    B(info_add_digit_to_numeric_arg, M('2')),
    B(info_add_digit_to_numeric_arg, M('3')),
    B(info_add_digit_to_numeric_arg, M('4')),
    B(info_add_digit_to_numeric_arg, M('5')),
    B(info_add_digit_to_numeric_arg, M('6')),
    B(info_add_digit_to_numeric_arg, M('7')),
    B(info_add_digit_to_numeric_arg, M('8')),
    B(info_add_digit_to_numeric_arg, M('9')),
    B(info_add_digit_to_numeric_arg, M('-')),
    B(ea_abort, ESC, C('g')),
    B(ea_backward_kill_word, ESC, C('h')),
    B(ea_scroll_completions_window, ESC, C('v')),
    B(ea_beg_of_line, ESC, '0'),
    B(ea_end_of_line, ESC, '$'),
    B(ea_backward_word, ESC, 'b'),
    B(ea_kill_word, ESC, 'd'),
    B(ea_forward_word, ESC, 'f'),
    B(ea_forward, ESC, 'h'),
    B(ea_backward, ESC, 'l'),
    B(ea_forward_word, ESC, 'w'),
    B(ea_delete, ESC, 'x'),
    B(ea_kill_word, ESC, 'X'),
    B(ea_yank_pop, ESC, 'y'),
    B(ea_possible_completions, ESC, '?'),
    B(ea_tab_insert, ESC, TAB),
    B(ea_kill_word, ESC, DEL),
    B(ea_abort, M(C('g'))),
    B(ea_backward_kill_word, M(C('h'))),
    B(ea_scroll_completions_window, M(C('v'))),
    B(ea_beg_of_line, M('0')),
    B(ea_end_of_line, M('$')),
    B(ea_backward_word, M('b')),
    B(ea_kill_word, M('d')),
    B(ea_forward_word, M('f')),
    B(ea_forward, M('h')),
    B(ea_backward, M('l')),
    B(ea_forward_word, M('w')),
    B(ea_delete, M('x')),
    B(ea_kill_word, M('X')),
    B(ea_yank_pop, M('y')),
    B(ea_possible_completions, M('?')),
    B(ea_tab_insert, M(TAB)),
    B(ea_kill_word, M(DEL)),
    B(ea_beg_of_line, C('a')),
    B(ea_backward, C('b')),
    B(ea_delete, C('d')),
    B(ea_end_of_line, C('e')),
    B(ea_forward, C('f')),
    B(ea_abort, C('g')),
    B(ea_rubout, C('h')),
    B(ea_kill_line, LITERAL_CONTROL_K),
    B(info_redraw_display, C('l')),
    B(ea_quoted_insert, C('q')),
    B(ea_transpose_chars, C('t')),
    B(ea_abort, C('u')),
    B(ea_quoted_insert, C('v')),
    B(ea_yank, C('y')),
    B(ea_newline, LFD),
    B(ea_newline, RET),
    B(ea_complete, SPC),
    B(ea_complete, TAB),
    B(ea_possible_completions, '?'),
    B(ea_rubout, DEL),
    B(info_next_window, C('x'), 'o'),
    B(ea_backward_kill_line, C('x'), DEL),
    CURSOR_KEY(ea_forward, RIGHT),
    CURSOR_KEY(ea_backward, LEFT),
    B(ea_beg_of_line, TKEY(HOME)),
    B(ea_end_of_line, TKEY(END)),
    B(ea_rubout, TKEY(DELETE)),
    META_CURSOR_KEY(ea_forward_word, RIGHT),
    META_CURSOR_KEY(ea_backward_word, LEFT),
    B(ea_kill_word, ESC, TKEY(DELETE)),
    B(ea_backward_kill_line, C('x'), TKEY(DELETE)),
};
const unsigned int default_vi_like_ea_keys_len = sizeof default_vi_like_ea_keys;
#undef META_CURSOR_KEY
#undef CURSOR_KEY
#undef CURSOR_ESCAPES
#undef CURSOR_LETTER_LEFT
#undef CURSOR_LETTER_RIGHT
#undef CURSOR_LETTER_DOWN
#undef CURSOR_LETTER_UP
#undef B
#undef LITERAL_CONTROL_K
#undef TKEY

// Expands the key bytes of one record into the bytes the terminal sends. Returns 0 when the record
// names a terminal key that has no string, and 1 otherwise. Output beyond capacity is dropped, and
// the closing NUL is written only if there is room, so a caller that needs a terminated string
// must reserve a byte of its own.
int decode_keys(const unsigned char *source, size_t len, unsigned char *buffer, size_t capacity) {
  static const char control_k[] = {0x0B, 0};
  size_t used = 0;
  auto put = [&](unsigned char byte) {
    if (used < capacity) buffer[used++] = byte;
  };
  for (size_t i = 0; i < len; i++) {
    unsigned char byte = source[i];
    // Masking the high bit catches 0x8B as well as 0x0B, so a function key can also be written in
    // its Meta form.
    if ((byte & 0x7F) != 0x0B) {
      put(byte);
      continue;
    }
    // A 0x0B at the very end has no code byte; 0 stands in for it rather than reading past the
    // record.
    unsigned char code = i + 1 < len ? source[i + 1] : 0;
    const char *string =
        code >= TK_RIGHT && code <= TK_INSERT ? keymap_terminal_keys[code] : control_k;
    if (!string) return 0;
    for (; *string; string++)
      put(static_cast<unsigned char>(*string) | (byte & 0x80));
    // The code byte is skipped for a literal C-k as well, since that form also occupies two bytes.
    i++;  // past the code
  }
  if (used < capacity) buffer[used] = 0;
  return 1;
}

namespace {

// Binds one record of a key section: its key bytes and its action number.
void bind_record(KEYMAP *map, const unsigned char *key, size_t len, unsigned char action) {
  unsigned char keys[256];
  // decode_keys is told of 255 bytes only, so this last NUL survives and ends the string even when
  // the output fills the buffer.
  keys[255] = 0;
  // A function key the terminal does not have is no error: its record is passed over silently, and
  // any records for the same command with other bytes still bind.
  if (!decode_keys(key, len, keys, 255)) return;
  KEYMAP_ENTRY entry;
  entry.kind = KM_COMMAND;
  // A number beyond the command table becomes a null command. Binding that clears the slot and
  // unregisters what was there, so such a record unbinds its key.
  entry.command = action < COMMAND_COUNT ? &function_doc_array[action] : nullptr;
  keymap_bind_keyseq(map, reinterpret_cast<const char *>(keys), &entry);
}

// The text of the first report about the key file since it was last read;
// empty when there was none.
std::string first_key_file_message;

// Reports a problem with the key file, and keeps the first report's text
// for the session's echo area.
__attribute__((format(printf, 1, 2))) void key_file_error(const char *format, ...) {
  va_list ap;
  // An empty string marks that nothing has been reported yet, so later reports go to vinfo_error
  // without replacing the first text.
  if (first_key_file_message.empty()) {
    TEXT_BUFFER text;
    text_buffer_init(&text);
    va_start(ap, format);
    text_buffer_vprintf(&text, format, ap);
    va_end(ap);
    first_key_file_message.assign(text.base, text.used);
    text_buffer_free(&text);
  }
  // The argument list is started afresh, because formatting the first message may already have
  // consumed it and a va_list cannot be read twice.
  va_start(ap, format);
  vinfo_error(format, ap);
  va_end(ap);
}

}  // namespace

// Splits a key section into records of key bytes, a NUL and one action byte, and binds them in
// order, so a later record wins over an earlier one with the same bytes. Example: for 0, 24, 'o',
// 0, n the key runs from index 1 up to 3, and index 4 supplies the action.
void section_to_keymaps(KEYMAP *map, const unsigned char *data, unsigned int len) {
  enum { WAITING, IN_KEY, AT_ACTION } state = WAITING;
  size_t key_start = 0, key_end = 0;
  // Byte 0 is the stop flag, which initialize_info_keymaps evaluates; starting at 0 would take a
  // nonzero flag for the first key byte. Lengths of 0 and 1 bind nothing and raise no report.
  for (size_t i = 1; i < len; i++) {
    switch (state) {
      case WAITING:
        // NULs between records are skipped, so a key can never begin with one.
        if (data[i]) {
          key_start = i;
          state = IN_KEY;
        }
        break;
      case IN_KEY:
        if (!data[i]) {
          key_end = i;
          state = AT_ACTION;
        }
        break;
      case AT_ACTION:
        // The action byte is taken whatever its value, so 0 here is a command number and not a
        // separator.
        bind_record(map, data + key_start, key_end - key_start, data[i]);
        state = WAITING;
        break;
    }
  }
  // The section ended inside a record. Complete records before it are already bound and stay so;
  // only the cut-off tail is lost.
  if (state != WAITING)
    key_file_error("%s", _("Bad data in bindcomp file -- some key bindings ignored"));
}

// Applies a section of name and value strings, each ended by a NUL. For "ab", NUL, "on", NUL the
// name starts at 0 and the value at 3, and the variable is set when index 5 is reached. There is
// no stop flag, so reading starts at byte 0.
void section_to_vars(const unsigned char *data, unsigned int len) {
  enum { WAITING, IN_NAME, IN_VALUE } state = WAITING;
  const char *text = reinterpret_cast<const char *>(data);
  size_t name = 0, value = 0;
  for (size_t i = 0; i < len; i++) {
    switch (state) {
      case WAITING:
        if (data[i]) {
          name = i;
          state = IN_NAME;
        }
        break;
      case IN_NAME:
        if (!data[i]) {
          // The value begins right after the name's NUL. If the next byte is a NUL too, the value
          // is the empty string and is passed on as such.
          value = i + 1;
          state = IN_VALUE;
        }
        break;
      case IN_VALUE:
        if (!data[i]) {
          // Both strings end at NULs inside the section.
          set_variable_to_value(text + name, text + value);
          state = WAITING;
        }
        break;
    }
  }
  if (state != WAITING)
    key_file_error("%s", _("Bad data in bindcomp file -- some var settings ignored"));
}

// Size of an open file, or 0 when it cannot be measured, for instance because the descriptor is a
// pipe. fetch_user_maps then treats the file as too small.
long filesize(int fd) {
  off_t here = lseek(fd, 0, SEEK_CUR);
  if (here < 0) return 0;
  off_t end = lseek(fd, 0, SEEK_END);
  // The old position is restored because the caller goes on to read from this descriptor; left at
  // the end, that read would return nothing.
  lseek(fd, here, SEEK_SET);
  return end < 0 ? 0 : static_cast<long>(end);
}

// Reads a number stored as two base-64 digits, low digit first: bytes 5 and 2 give 5 + 2 * 64 =
// 133, and the largest value is 4095. A digit of 64 or more gives -1 and leaves the cursor where
// it was. Two bytes must be readable at the cursor.
int getint(const unsigned char **cursor) {
  const unsigned char *at = *cursor;
  if (at[0] >= 64 || at[1] >= 64) return -1;
  *cursor += 2;
  return at[0] + at[1] * 64;
}

namespace {

// The key file's contents; the recorded sections point into it.
std::vector<unsigned char> key_file_contents;

// The lower bound guarantees that the 4-byte magic and the 4-byte trailer can be compared without
// leaving the buffer; the upper bound limits how much is read into memory.
constexpr long KEY_FILE_MIN = 10;
constexpr long KEY_FILE_MAX = 102400;

}  // namespace

// Null when nothing was reported. The text belongs to this unit and is valid until fetch_user_maps
// runs again, which clears it.
const char *key_file_first_message() {
  return first_key_file_message.empty() ? nullptr : first_key_file_message.c_str();
}

// Finds, reads and checks the key file and records where its sections lie; nothing is bound here.
// Returns 1 only when the whole file was accepted. If a later section proves bad, the ones
// recorded before it remain set although the result is 0.
int fetch_user_maps() {
  first_key_file_message.clear();
  // These pointers go into the buffer that is refilled below, so they are cleared first; an early
  // return then leaves none that refers to old contents.
  user_info_keys = user_ea_keys = user_vars = nullptr;
  user_info_keys_len = user_ea_keys_len = user_vars_len = 0;

  std::string filename;
  // BINDCOMP names the file outright and takes precedence; otherwise it is .info in the home
  // directory. With neither variable set there is no file to look for, which is not reported.
  if (const char *env = getenv("BINDCOMP")) {
    filename = env;
  } else if (const char *home = getenv("HOME")) {
    filename = std::string(home) + "/.info";
  } else {
    return 0;
  }
  const char *name = filename.c_str();

  int fd = open(name, O_RDONLY);
  if (fd < 0) {
    // A missing file is the normal case; other errors are reported as
    // filesys_error_string words them: the name, ": ", the system's text.
    if (errno != ENOENT) key_file_error("%s: %s", name, strerror(errno));
    return 0;
  }
  long size = filesize(fd);
  if (size < KEY_FILE_MIN || size > KEY_FILE_MAX) {
    if (size < KEY_FILE_MIN)
      key_file_error(_("Ignoring invalid bindcomp file `%s' - too small"), name);
    else
      key_file_error(_("Ignoring invalid bindcomp file `%s' - too big"), name);
    close(fd);
    return 0;
  }
  std::vector<unsigned char> &buffer = key_file_contents;
  buffer.assign(static_cast<size_t>(size), 0);
  ssize_t got;
  do {
    // An interrupted read is retried. Any other failure leaves got negative, which the comparison
    // with size below catches together with a short read.
    got = read(fd, buffer.data(), buffer.size());
  } while (got < 0 && errno == EINTR);
  close(fd);
  if (got < size) {
    key_file_error(_("Error reading bindcomp file `%s' - short read"), name);
    buffer.clear();
    return 0;
  }

  const unsigned char *data = buffer.data();
  if (memcmp(data, BINDCOMP_MAGIC, 4) != 0 || memcmp(data + size - 4, BINDCOMP_TRAILER, 4) != 0) {
    key_file_error(_("Invalid bindcomp file `%s' (bad magic numbers) -- run bindcomp to update it"),
                   name);
    return 0;
  }
  // The version string and its NUL follow the magic.
  const long version_size = sizeof BINDCOMP_VERSION;
  // The smallest valid file is 4 bytes of magic, the version with its NUL, and 4 of trailer. With
  // a three-character version, version_size is 4 and the limit is 12. Testing the size first keeps
  // the memcmp inside the buffer.
  if (size < version_size - 1 + 9 || memcmp(data + 4, BINDCOMP_VERSION, version_size) != 0) {
    key_file_error(_("Your bindcomp file `%s' is out of date -- run bindcomp to update it"), name);
    return 0;
  }

  const long trailer = size - 4;
  long at = 4 + version_size;
  // A section is a code byte, a two-byte length and the data. As a length may not reach past the
  // trailer, a well-formed file ends this loop with at exactly on the trailer.
  while (at < trailer) {
    unsigned char code = data[at];
    const unsigned char *cursor = data + at + 1;
    // With the code byte just before the trailer, this reads into the trailer's 4 bytes but never
    // past the buffer.
    int len = getint(&cursor);
    long start = at + 3;
    // If the header itself ran into the trailer, trailer - start is negative and even a length of
    // 0 is refused.
    if (len < 0 || len > trailer - start) {
      key_file_error(
          _("Invalid bindcomp file `%s' (bad section length) -- run bindcomp to update it"), name);
      return 0;
    }
    const unsigned char *section = data + start;
    unsigned int length = static_cast<unsigned int>(len);
    switch (code) {
      case BINDCOMP_INFO_SECTION:
        // A section is recorded by address, not copied. If the same code occurs twice, the later
        // section replaces the earlier one.
        user_info_keys = section;
        user_info_keys_len = length;
        break;
      case BINDCOMP_EA_SECTION:
        user_ea_keys = section;
        user_ea_keys_len = length;
        break;
      case BINDCOMP_VAR_SECTION:
        user_vars = section;
        user_vars_len = length;
        break;
      default:
        key_file_error(
            _("Invalid bindcomp file `%s' (bad section code) -- run bindcomp to update it"), name);
        return 0;
    }
    at = start + len;
  }
  return 1;
}

// Builds both maps. The order matters: self-inserting characters first, then the defaults, then
// the user's keys, because a later binding replaces an earlier one.
void initialize_info_keymaps() {
  // The maps are made once. A later call binds into the existing ones, so pointers to them held
  // elsewhere stay valid.
  if (!info_keymap) {
    info_keymap = keymap_make_keymap();
    echo_area_keymap = keymap_make_keymap();
  }
  // Printable bytes insert themselves; these are not registered, or help
  // would list every letter.
  for (int c = 0; c < 256; c++) {
    // In the echo area this also replaces the lower-case fallback that keymap_make_keymap gave the
    // upper-case letters, so they insert themselves. What counts as printable above 127 depends on
    // the locale.
    if (isprint(c)) {
      echo_area_keymap->entries[c].kind = KM_COMMAND;
      echo_area_keymap->entries[c].command = insert_command;
    }
  }

  bool suppress_info = false, suppress_ea = false;
  if (fetch_user_maps()) {
    // A nonzero first byte in a user section is its stop flag and keeps the defaults of that map
    // from being bound. The length is tested first because a section may be empty and have no
    // first byte.
    suppress_info = user_info_keys_len > 0 && user_info_keys[0] != 0;
    suppress_ea = user_ea_keys_len > 0 && user_ea_keys[0] != 0;
  }
  if (!suppress_info) {
    // The style is read here, before the user's variables are applied below, so a setting in the
    // key file cannot change which default table this call binds.
    if (vi_keys_p)
      section_to_keymaps(info_keymap, default_vi_like_info_keys, default_vi_like_info_keys_len);
    else
      section_to_keymaps(info_keymap, default_wordmill_like_info_keys,
                         default_wordmill_like_info_keys_len);
  }
  if (!suppress_ea) {
    if (vi_keys_p)
      section_to_keymaps(echo_area_keymap, default_vi_like_ea_keys, default_vi_like_ea_keys_len);
    else
      section_to_keymaps(echo_area_keymap, default_wordmill_like_ea_keys,
                         default_wordmill_like_ea_keys_len);
  }
  // This tests the pointer and not the result of fetch_user_maps, so sections recorded ahead of a
  // bad one are still bound, though their stop flag then has no effect.
  if (user_info_keys) section_to_keymaps(info_keymap, user_info_keys, user_info_keys_len);
  if (user_ea_keys) section_to_keymaps(echo_area_keymap, user_ea_keys, user_ea_keys_len);
  if (user_vars) section_to_vars(user_vars, user_vars_len);
}
