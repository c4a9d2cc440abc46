// The terminal layer: the terminal's description from the capability
// database, its control strings and key strings, the screen size, the
// reader's terminal modes, and one operation per screen action. Every
// operation can be replaced as a whole through its hook.
#pragma once

#include <termios.h>

#include <cstddef>

// Hooks: when set, the operation of the same name calls the hook instead of
// doing its own work. The reader sets none; tests and other displays do.
extern void (*terminal_goto_xy_hook)(int x, int y);
extern void (*terminal_put_text_hook)(const char *string);
extern void (*terminal_write_chars_hook)(const char *bytes, size_t count);
extern void (*terminal_clear_to_eol_hook)();
extern void (*terminal_clear_screen_hook)();
extern void (*terminal_up_line_hook)();
extern void (*terminal_down_line_hook)();
extern void (*terminal_begin_inverse_hook)();
extern void (*terminal_end_inverse_hook)();
extern void (*terminal_ring_bell_hook)();
extern void (*terminal_scroll_terminal_hook)(int start, int end, int amount);
extern void (*terminal_new_terminal_hook)(const char *terminal_name);
extern void (*terminal_get_screen_size_hook)();
extern void (*terminal_initialize_terminal_hook)(const char *terminal_name);
extern void (*terminal_prep_terminal_hook)();
extern void (*terminal_unprep_terminal_hook)();

// Screen size in columns and rows, set by terminal_get_screen_size.
extern int screenwidth, screenheight;

extern int terminal_is_dumb_p;           // no description, or no cursor addressing
extern int terminal_can_scroll;          // lines can be inserted and deleted
extern int terminal_has_visible_bell_p;  // the terminal can flash
extern int terminal_use_visible_bell_p;  // user variable visible-bell: flash when possible
extern int terminal_prepared_p;          // the reader's modes are in force (restore only then)

// The terminal type in use ("dumb" when none was given).
extern const char *term_name;

// Control strings of the description; null when it lacks them.
extern const char *term_goto, *term_clreol, *term_clrpag;
extern const char *term_AL, *term_al, *term_DL, *term_dl;
extern const char *term_invbeg, *term_invend;
extern const char *term_up, *term_dn;
extern const char *visible_bell, *audible_bell;
extern const char *term_begin_use, *term_end_use;
extern const char *term_keypad_on, *term_keypad_off;

// Strings sent by the terminal's function keys; null when unknown.
extern const char *term_ku, *term_kd, *term_kr, *term_kl;  // arrows
extern const char *term_kP, *term_kN, *term_kh, *term_ke;  // page up/down, home, end
extern const char *term_ki, *term_kx;                      // insert, delete

// Settings of standard input saved by the last prepare, and those the reader runs with.
extern struct termios original_termios, ttybuff;

// Reads the description of the terminal type (null: $TERM, else "dumb") and
// its strings, and the screen size; sets terminal_is_dumb_p.
void terminal_initialize_terminal(const char *terminal_name);
// The same as terminal_initialize_terminal.
void terminal_new_terminal(const char *terminal_name);
// Sets screenwidth and screenheight: the window-size query, then $COLUMNS
// and $LINES, then the description, then 80 by 24.
void terminal_get_screen_size();
// Sends the begin-use strings and puts standard input into the reader's mode.
void terminal_prep_terminal();
// Restores the saved settings of standard input and sends the end-use strings.
void terminal_unprep_terminal();

// Screen actions. Output goes to stdout's buffer; callers flush.
void terminal_goto_xy(int x, int y);
void terminal_put_text(const char *string);
void terminal_write_chars(const char *bytes, size_t count);
void terminal_clear_to_eol();
void terminal_clear_screen();
void terminal_up_line();
void terminal_down_line();
void terminal_begin_inverse();
void terminal_end_inverse();
void terminal_ring_bell();  // flash or beep; the one action that flushes itself
// Moves rows start to end - 1 down by amount (up when negative) by deleting
// and inserting lines; nothing when the terminal cannot scroll.
void terminal_scroll_terminal(int start, int end, int amount);
// Inserts or deletes count lines at row start (the building blocks of scrolling).
void terminal_insert_lines(int start, int count);
void terminal_delete_lines(int start, int count);
