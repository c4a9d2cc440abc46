// The interactive session: session start and the loop, keyboard input and
// typeahead, key dispatch with the numeric argument, window histories and
// the one place where a window's first line shown changes. Also menu
// following from the command line and a node's printed form.
#pragma once

#include <cstdint>
#include <cstdio>

#include "infomap.h"

struct NODE;
struct WINDOW;

// Session start and the loop.

// Set when quit runs while a line is read: every level of the loop ends.
extern int quit_info_immediately;
// Handler of the last command run from an Info window / from the echo area.
extern COMMAND_FUNCTION *info_last_executed_command;
extern COMMAND_FUNCTION *ea_last_executed_command;

// Sets up the terminal (exits with status 1 when it cannot run a session),
// the key maps, the windows, the signal handlers and the screen image, and
// shows node in the first window. With clear_screen the terminal is
// prepared and cleared.
void initialize_info_session(NODE *node, int clear_screen);
// initialize_info_session with the terminal prepared, then the welcome line
// and the loop.
void begin_info_session(NODE *node);
// One window per node of the null-terminated nodenames in filename (null:
// the dir file), then the welcome line and the loop.
void begin_multiple_window_info_session(const char *filename, char **nodenames);
// Shows the welcome line, then runs info_session.
void display_startup_message_and_start();
// Redraws, runs the loop, then restores the terminal and closes the
// keystroke record; returns to its caller, which exits.
void info_session();
// The interactive loop, also entered again by each line read in the echo area.
void info_read_and_dispatch();
// Reads keys from filename before the terminal (--restore), with the
// display inhibited until it ends; a file that cannot be opened is ignored.
void info_set_input_from_file(const char *filename);

// Input and typeahead. A key is one byte; the high bit marks a meta key.

// The stream keys are read from (only its descriptor is used); null until
// the session or --restore chooses one.
extern FILE *info_input_stream;

// The next key: a pushed-back key, else the typeahead ring, else a read from
// the input stream. Every key handed out is recorded with --dribble. When
// the terminal's input ends the terminal is restored and the program exits
// with status 0.
unsigned char info_get_input_char();
// Gathers waiting keys; 1 when the typeahead ring is not empty (a
// pushed-back key does not count). Redisplay stops early while it is 1.
int info_any_buffered_input_p();
// Makes key the pushed-back key, handed out before anything else.
void info_set_pending_input(unsigned char key);
// The pushed-back key, or 0.
int info_input_pending_p();
// Drops the pushed-back key.
void info_clear_pending_input();
// Moves the keys that can be read without waiting into the ring.
void info_gather_typeahead();
// Stores one typed key in the ring; C-g empties the ring and becomes the
// pushed-back key instead.
void info_push_typeahead(unsigned char key);
// Free places in the ring (at most 511).
int info_input_buffer_space_available();
// 1 and the oldest key of the ring in *key, or 0 when the ring is empty.
int info_get_key_from_typeahead(unsigned char *key);

// Key dispatch and the numeric argument.

// The keys of the sequence being dispatched, NUL-terminated, and its length.
extern char *info_keyseq;
extern int info_keyseq_index;
extern int info_keyseq_size;
// 1 once the sequence was echoed in the echo area.
extern int info_keyseq_displayed_p;
// The numeric argument: a command's count is info_numeric_arg *
// info_numeric_arg_sign; info_explicit_arg is 1 once a digit was typed.
extern int info_numeric_arg;
extern int info_numeric_arg_sign;
extern int info_explicit_arg;

// Runs what key is bound to in map, reading more keys for a prefix key.
void info_dispatch_on_key(unsigned char key, KEYMAP *map);
// The next key of a sequence; echoes the sequence when the user pauses.
unsigned char info_get_another_input_char();
// Empties the current key sequence.
void initialize_keyseq();
// Appends key to the current key sequence.
void add_char_to_keyseq(unsigned char key);
// Shows the current sequence in the echo area, with a trailing "-" when
// more keys are expected.
void display_info_keyseq(int expecting_future_input);
// Reports the NUL-terminated key sequence as bound to nothing.
void dispatch_error(const char *keyseq);
// Count 1, sign +1, not explicit.
void info_initialize_numeric_arg();
// The commands abort-key, move-to-window-line, redraw-display, quit,
// do-lowercase-version, universal-argument, add-digit-to-numeric-arg and
// numeric-arg-digit-loop are declared with the command table (doc.h).

// Window histories.

// The nodes one window has shown, oldest first, with the first line shown
// and the point of each; the three arrays are parallel.
struct INFO_WINDOW {
  WINDOW *window;   // the window whose history this is
  NODE **nodes;     // null-terminated; generated nodes are owned here
  int *pagetops;    // first line shown of each entry
  long *points;     // point of each entry
  int current;      // the entry being shown
  int nodes_index;  // number of entries
  int nodes_slots;  // capacity of the three arrays
};

// One history per window that has shown a node, in the order of their
// first node; null-terminated.
extern INFO_WINDOW **info_windows;
extern int info_windows_index;
extern int info_windows_slots;

// The window's history, or null.
INFO_WINDOW *get_info_window_of_window(WINDOW *window);
// Appends node with the window's first line and point to its history
// (creating it), unless that repeats the current entry.
void remember_window_and_node(WINDOW *window, NODE *node);
// Stores the window's first line and point into the current entry when that
// entry is the window's node.
void set_remembered_pagetop_and_point(WINDOW *window);
// Shows node in window and records it. The place of the node shown before
// is always saved first, so going back restores it; remember is kept for
// the callers that ask for it explicitly.
void info_set_node_of_window(int remember, WINDOW *window, NODE *node);
// Drops the window's history and the generated nodes that only it holds;
// installed as the window-deletion notifier.
void forget_window_and_nodes(WINDOW *window);
// Checks that every history's window is on the window chain; ends the
// program abnormally when one is not.
void consistency_check_info_windows();
// Changes the window's first line shown (clamped to the node's lines),
// moving point onto the screen and scrolling the terminal when that saves
// redrawing.
void set_window_pagetop(WINDOW *window, int desired_top);

// Menu following and printed forms.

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

// Node lookup commands.

// Cursor movement.

// Node traversal and scrolling.

// Window commands.

// TEMPORARY: declared by other groups' headers, not yet on main.
struct REFERENCE;
void info_show_point(WINDOW *window);
void info_select_reference(WINDOW *window, REFERENCE *ref);
int64_t info_search_in_node(const char *string, NODE *node, int64_t start, WINDOW *window, int dir,
                            int case_sensitive, int match_regexp);

// User variable automatic-tiling: retile after split-window and delete-window.
extern int auto_tiling_p;
// Searches take their string as a regular expression (toggle-regexp flips it).
extern int use_regex;

// Deletes window unless it is the only window or a permanent one, dropping
// its history first and keeping the echo area's window pointers valid.
void info_delete_window_internal(WINDOW *window);

// Node pointers, menu items and cross references.

// Search commands.

// Incremental search.
