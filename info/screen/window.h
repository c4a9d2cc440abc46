// Windows: the chain of windows stacked above the echo area and its
// geometry, the physical lines of each window's node (line starts, pagetop,
// point), the column map of the line of point, mode lines and saved window
// state, and the messages of the echo area with their message buffer.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "document/filesys.h"
#include "document/nodes.h"

struct NODE;
struct KEYMAP;

// Node offsets of the characters under each screen column of one physical line.
struct LINE_MAP {
  NODE *node;     // the node the map was built for (not owned)
  int64_t nline;  // the physical line it was built for
  size_t size;    // capacity of map
  size_t used;    // columns in use; 0 means the map is invalid
  int64_t *map;   // node offset per column, owned
};

// Window flags.
enum : uint32_t {
  WINDOW_NEEDS_UPDATE = 1,  // redisplay redraws the window, then clears this
  WINDOW_PERMANENT = 2,     // window_delete_window never deletes it
  WINDOW_VISIBLE = 4,       // redisplay draws only visible windows
  WINDOW_NO_MODELINE = 8,   // no mode line row and no mode line text
  WINDOW_TRUNCATED = 16,    // long lines are cut at the margin instead of wrapped
};

// One window; the screen and the echo area are WINDOW records too.
struct WINDOW {
  WINDOW *next;          // the window below, or null
  WINDOW *prev;          // the window above, or null
  uint64_t width;        // columns
  uint64_t height;       // text rows without the mode line; 0 when hidden
  uint64_t first_row;    // screen row of the first text row
  int64_t goal_column;   // column vertical motion aims for; -1 when none
  KEYMAP *keymap;        // key map for keys typed in this window
  NODE *node;            // the node shown (not owned), or null
  int32_t pagetop;       // index of the first physical line shown
  int64_t point;         // cursor: byte offset in the node's text
  LINE_MAP line_map;     // column map of the line of point
  char *modeline;        // mode line text, owned
  char **line_starts;    // start of every physical line, null-terminated; owned
  uint64_t line_count;   // physical lines
  int64_t *log_line_no;  // logical line (from 0) of each physical line; owned
  uint32_t flags;        // WINDOW_* bits
};

// What a window shows; incremental search saves and restores it.
struct WINDOW_STATE {
  NODE *node;
  int32_t pagetop;
  int64_t point;
};

extern WINDOW *windows;        // the first window of the chain (never the echo area)
extern WINDOW *active_window;  // the window with the cursor
extern WINDOW *the_screen;     // carries only the screen's width and height
extern WINDOW *the_echo_area;  // the one-row window on the last screen row
// Called with each window that a change of screen size is about to delete.
extern void (*window_deletion_notifier)(WINDOW *);
// User variable scroll-step: lines to scroll when point leaves the window.
extern int window_scroll_step;
// The key maps that new windows and the echo area are given; the session
// sets them to its own once they exist.
extern KEYMAP *window_default_keymap;
extern KEYMAP *window_echo_area_keymap;

// Chain and geometry.
// Makes the screen record, the echo area and the first window for the size.
void window_initialize_windows(int width, int height);
// Adapts every window to a new screen size, deleting those that no longer fit.
void window_new_screen_size(int width, int height);
// Splits the active window; the new window (below it) shows node, or the
// active window's node when null. Null when the active window is too small.
WINDOW *window_make_window(NODE *node);
// Grows the window by amount lines (shrinks when negative) at its neighbours' expense.
void window_change_window_height(WINDOW *window, int amount);
// Shares lines evenly: style 1 among all windows, else among those not showing generated nodes.
void window_tile_windows(int style);
// Switches between wrapped and truncated lines.
void window_toggle_wrap(WINDOW *window);
// Shows the node (or nothing) in the window from its start.
void window_set_node_of_window(WINDOW *window, NODE *node);
// Removes the window and gives its rows to a neighbour.
void window_delete_window(WINDOW *window);
// Sets or clears flag bits in the window and every window after it.
void window_mark_chain(WINDOW *chain, uint32_t flag);
void window_unmark_chain(WINDOW *chain, uint32_t flag);
// The first window showing this very node record, or null.
WINDOW *get_window_of_node(NODE *node);
// The first window showing a generated node of that name, or null.
WINDOW *get_internal_info_window(const char *name);
// True when the window is one of the chain.
bool window_in_chain(const WINDOW *window);
// The window a command goes on with once it has read keys: the window
// itself while it is on the chain (or is the echo area), else the active
// window, which took over when a resize or a command run during a read
// deleted it.
WINDOW *window_after_read(WINDOW *window);

// Line starts, pagetop and point.
// Lays the node out anew (the old arrays are the caller's) and invalidates the line map.
void calculate_line_starts(WINDOW *window);
// Frees the old arrays and lays the node out anew.
void recalculate_line_starts(WINDOW *window);
// Index of the physical line holding point (0 when there are no lines).
int64_t window_line_of_point(WINDOW *window);
// Scrolls so that point is on a shown line.
void window_adjust_pagetop(WINDOW *window);
// The first physical line of logical line ll (line_count when none; 0 past line_count).
int64_t window_log_to_phys_line(WINDOW *window, uint64_t ll);
// The goal column, else the cursor column; -1 without a node.
int64_t window_get_goal_column(WINDOW *window);
// Screen column of point; moves point to the first byte of its character.
int64_t window_get_cursor_column(WINDOW *window);
// Bytes from the start of point's line to the character at column goal.
int64_t window_chars_to_goal(WINDOW *window, int goal);

// Line map.
void line_map_init(LINE_MAP *map, NODE *node, int64_t line);
void line_map_add(LINE_MAP *map, int64_t offset);
// Appends offset to the window's map count times.
void add_line_map(void *window, int64_t offset, int count);
// Invalidates the window's map.
void window_line_map_init(WINDOW *window);
// Makes the map describe the line of point, reusing it while still valid.
void window_compute_line_map(WINDOW *window);
// Walks the characters of physical line line (to the end of its logical line
// when to_eol); calls callback with each character's offset and width.
// Returns the offset just past the last character walked.
int64_t window_scan_line(WINDOW *window, int64_t line, int to_eol,
                         void (*callback)(void *closure, int64_t offset, int width), void *closure);
// Offset of the newline (or the node's last byte) ending point's logical line.
int64_t window_end_of_line(WINDOW *window);
// Column of the character holding offset on point's line; *np (when given)
// receives the offset that column records.
int64_t window_point_to_column(WINDOW *window, int64_t offset, int64_t *np);

// Mode line and window state.
// Rebuilds the mode line text, exactly as wide as the window.
void window_make_modeline(WINDOW *window);
// Shows the window from the line at percent of its lines.
void window_goto_percentage(WINDOW *window, int percent);
void window_get_state(WINDOW *window, WINDOW_STATE *state);
void window_set_state(WINDOW *window, WINDOW_STATE *state);

// Echo-area messages. Text from documents or users is passed as an
// argument of a fixed format ("%s"), never as the format.
extern NODE *echo_area_node;
extern NODE **old_echo_area_nodes;
extern int32_t old_echo_area_nodes_index, old_echo_area_nodes_slots;
extern TEXT_BUFFER message_buffer;
// Replaces the echo area's message and redraws it at once.
void window_message_in_echo_area(const char *format, ...) __attribute__((format(printf, 1, 2)));
void vwindow_message_in_echo_area(const char *format, va_list ap);
// Shows a message on top of the current one, which comes back with unmessage.
void message_in_echo_area(const char *format, ...) __attribute__((format(printf, 1, 2)));
void unmessage_in_echo_area();
// Discards the message and redraws the empty echo area.
void window_clear_echo_area();
// Frees the message node; the echo area is left without a node, not redrawn.
void free_echo_area();
// The message buffer, also used to build generated nodes.
void initialize_message_buffer();
void printf_to_message_buffer(const char *format, ...) __attribute__((format(printf, 1, 2)));
void build_message_buffer(const char *format, va_list ap);
// A new message node: a copy of the buffer's text plus a newline.
NODE *message_buffer_to_node();
NODE *build_message_node(const char *format, va_list ap);
NODE *format_message_node(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Screen width of the buffer's last line.
int message_buffer_length_this_line();
// Pads string with blanks to column count (one blank when already that
// long); the buffer must have room. Returns the new length.
int pad_to(int count, char *string);

// Reports a message node's text as info_error reports a message (on
// standard error before the session has its windows); the caller keeps the node.
void show_error_node(NODE *node);
// Changes the window's first line shown (clamped to the node's lines),
// moving point onto the screen and scrolling the terminal when that saves
// redrawing.
void set_window_pagetop(WINDOW *window, int desired_top);
