// The interactive session: session start and the loop, keyboard input and
// typeahead, key dispatch with the numeric argument, window histories and
// the one place where a window's first line shown changes. Also menu
// following from the command line and a node's printed form.
#pragma once

#include <cstdint>
#include <cstdio>

#include "infomap.h"

struct FILE_BUFFER;
struct NODE;
struct REFERENCE;
struct SEARCH_BINDING;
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
// Connects the lower layers to the session once its windows exist: reports
// and decompressor notices go to the echo area, redisplay asks the input for
// typeahead, and manual-page nodes held in histories follow their moving text.
void info_install_session_hooks();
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
// Shows node, a listing made by a command run in window, in target; when
// target is null, in a new window split from window, or in window itself
// when there is no room. Window's place is saved first; the window chosen
// cuts long lines instead of wrapping them, records node in its history and
// becomes the active window. A null node is shown nowhere.
void info_show_listing(WINDOW *window, WINDOW *target, NODE *node);
// Drops the window's history and the generated nodes that only it holds;
// installed as the window-deletion notifier.
void forget_window_and_nodes(WINDOW *window);
// Replaces every manual-page node of fb held in a history whose text lies in
// old_text (old_len bytes) by a node of the same page in fb's current text;
// windows that show a replaced node get the new one. The old records are
// retired, never freed: other holders may still look at them.
void renew_manpage_nodes(FILE_BUFFER *fb, const char *old_text, int64_t old_len);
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

// Cursor movement.

// Brings point into view (scrolling as needed), redraws the window when it
// needs it and puts the terminal cursor on point.
void info_show_point(WINDOW *window);
// Moves point to screen line new_line at the goal column, then shows it;
// nothing when the line is outside the node.
void move_to_new_line(int64_t old_line, int64_t new_line, WINDOW *window);
// next-line by n lines, only when 0 <= n < the window's line count.
void internal_next_line(WINDOW *window, int n, unsigned char key);

// Node traversal and scrolling.

// Page size of the set-window paging commands; 0 or below: none.
extern int default_window_size;
// Step of the half-screen scrolling commands; 0 or below: none.
extern int default_scroll_size;

// True when node has no Next within the document and its Up is absent
// within the document or leads to "Top".
bool last_node_p(NODE *node);
// Moves window to the next / previous node in reading order, as behaviour
// (0 Continuous, 1 Next Only, 2 Page Only) says; 0 when it moved (or a
// lookup reported its own error), 1 when it reported that it cannot.
int forward_move_node_structure(WINDOW *window, int behaviour);
int backward_move_node_structure(WINDOW *window, int behaviour);
// Pages or scrolls window forward / backward by count, moving on through the
// node structure at a node's end as behaviour says.
void _scroll_forward(WINDOW *window, int count, unsigned char key, int behaviour);
void _scroll_backward(WINDOW *window, int count, unsigned char key, int behaviour);

// Window commands.

// Searches take their string as a regular expression (toggle-regexp flips it).
extern int use_regex;

// Deletes window unless it is the only window or a permanent one, dropping
// its history first and keeping the echo area's window pointers valid.
void info_delete_window_internal(WINDOW *window);

// Node pointers, menu items and cross references.

// Shows the target of ref in window (its file defaults to the window node's
// file, its node to "Top"); reports a target that cannot be found.
void info_select_reference(WINDOW *window, REFERENCE *ref);
// Parses a node name as typed ("(file)node" or "node") and
// selects it in window.
void info_parse_and_select(const char *line, WINDOW *window);
// Follows the header pointer left in the parse results by the last
// info_parse_label; word ("Next", "Prev", "Up") names it in messages.
void info_handle_pointer(const char *word, WINDOW *window);
// A new one-entry array holding a copy of the reference of refs nearest to
// offset, or null when refs is null.
REFERENCE **nearest_xref(REFERENCE **refs, int64_t offset);
// Reads (ask) or takes from point's line (no ask) a label of the list that
// builder makes of the node (info_menu_of_node or info_xrefs_of_node) and
// selects its item.
void info_menu_or_ref_item(WINDOW *window, int count, unsigned char key,
                           REFERENCE **(*builder)(NODE *), int ask);
// Moves point to the next link in direction dir (1 or -1); 1 when there is
// none left and the caller should go on in another node, else 0.
int info_move_to_xref(WINDOW *window, int count, unsigned char key, int dir);

// Search commands.

// The last string of the prompting search commands (owned, null before the
// first one) and its capacity.
extern char *search_string;
extern int search_string_size;
// 1 forward, -1 backward, 0 before any prompting search command.
extern int last_search_direction;
// 1 when the last prompting search was search-case-sensitively, else 0.
extern int last_search_case_sensitive;

// The body of the five search commands: prompts when prompt is set, then
// searches count times (backward for a negative count) from the window's
// point, reporting failures; drops unused file texts at the end.
void info_search_1(WINDOW *window, int count, unsigned char key, int case_sensitive, int prompt);
// Searches from the window's point (or from the match in resbnd, when given
// and its start is not -1) through the current node and then every node of
// the document in tag-table order, wrapping at either end; dir is 1 or -1.
// 0 when found (the window then shows the match); -1 when not found, when
// C-g was typed ahead, or when the regular expression does not compile.
int info_search_internal(const char *string, WINDOW *window, int dir, int case_sensitive,
                         SEARCH_BINDING *resbnd);
// Searches one node from start (literally, or as a regular expression with
// match_regexp), first in its name when match_nodename is set. 0 when found
// (*poff the offset; a given window moves there), 1 when not, 2 for a
// regular expression that does not compile, -1 for a negative start.
int info_search_in_node_internal(const char *string, NODE *node, int64_t start, WINDOW *window,
                                 int dir, int case_sensitive, int match_nodename, int match_regexp,
                                 int64_t *poff, SEARCH_BINDING *resbnd);
// As above without the node-name match: the offset of the match, or -1.
int64_t info_search_in_node(const char *string, NODE *node, int64_t start, WINDOW *window, int dir,
                            int case_sensitive, int match_regexp);
// The offset of label in node from start (forward, case ignored), cutting
// the label back word by word until it is found; -1 when no part is. A
// regular expression only when match_regexp and use_regex are both set.
int64_t info_target_search_node(NODE *node, const char *label, int64_t start, int match_regexp);
// The loaded file of the window's node (by its main file, else its file),
// or null when the window has no node or the node names no file.
FILE_BUFFER *file_buffer_of_window(WINDOW *window);
// Drops the text of every loaded file that no node held by a window or a
// window history comes from; the text is read again on its next use.
void info_gc_file_buffers();

// Incremental search.

// 1 while an incremental search runs: searches then report the far end of a
// match in their direction and leave the echo area alone.
extern int isearch_is_active;

// Runs an incremental search in window: backward for a negative count.
void incremental_search(WINDOW *window, int count, unsigned char key);
