// Node-text rendering (printed forms and widths of characters, colour
// escape sequences, embedded tags, wrapping and truncation) and the screen
// image with incremental redisplay.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mbiter.h"

struct WINDOW;


// The printed form of a character's bytes starting at screen column pl_chars:
// caret forms for control bytes, blanks for a tab, octal for high bytes with
// ISO_Latin_p off. The result lives in a buffer reused by the next call.
const char *printed_representation(const char *bytes, size_t len, size_t pl_chars, size_t *plen);
// The bytes in octal ("\\351"), as a non-printable character of several
// bytes is shown; in the same reused buffer.
const char *display_octal_form(const char *bytes, size_t len, size_t *plen);
// Columns that byte c (0 to 255) takes at column k.
int character_width(int c, int k);
// Columns that a NUL-terminated string takes from column k.
int string_width(const char *string, int k);
// True, with the length, when a colour escape sequence starts at iter and
// raw escapes are on. iter is the caller's copy.
bool ansi_escape(mbi_iterator iter, size_t *plen);
// True, with the whole tag's length, when an embedded tag starts at iter;
// with handle set, the tag's text is passed to handle_tag.
bool info_tag(mbi_iterator iter, bool handle, size_t *plen);

// How one character of node text is laid out at a given column; shared by
// the node-text walk and the line-map scan so that both agree on every width.
struct CHAR_FORM {
  const char *form;  // bytes shown (points into the text, or into the printed-form buffer)
  size_t form_len;
  int64_t width;    // columns; for a newline or carriage return 1 (the walk widens it)
  size_t bytes;     // node-text bytes the character covers (a whole escape or tag)
  bool newline;     // newline or carriage return: ends the logical line
  bool tab;         // a tab: vanishes when it does not fit
  bool splittable;  // a printed form whose bytes are its columns, so it may be cut
};
// Classifies the character at iter (which must not be at its end) at column col.
void display_character_form(mbi_iterator &iter, int64_t col, bool handle_tags, CHAR_FORM *form);

// The physical-line callback of the walk: closure, physical and logical line
// numbers from the walk's start, the line's first byte in the node's text, its
// printed text (NUL-terminated), its byte length and its width in columns.
// Returns non-zero to stop the walk.
typedef int (*display_line_callback)(void *closure, size_t pl_num, size_t ll_num, const char *start,
                                     char *printed, size_t pl_bytes, size_t pl_chars);
// Lays the window's node text out in physical lines from start to the end of
// the node, passing each to callback; returns the number of lines passed.
size_t process_node_text(WINDOW *win, const char *start, int handle_tags,
                         display_line_callback callback, void *closure);

// One row of the screen image.
struct DISPLAY_LINE {
  char *text;   // bytes last written to the row, NUL-terminated
  size_t size;  // capacity of text
  int textlen;  // columns the row shows; a mode line's byte length
  int inverse;  // the row shows a mode line in standout
};

// The screen image: one row per screen row, null-terminated.
extern DISPLAY_LINE **the_display;
extern int display_inhibited;          // draw nothing; every update counts as interrupted
extern int display_was_interrupted_p;  // the last update stopped early
// The test for waiting typed-ahead keys that redisplay asks; the session sets
// it to the input layer's (null: never any).
extern int (*display_typeahead_p)();

// Frees the old image and makes an empty one of the size.
void display_initialize_display(int width, int height);
// Marks every row of an image empty so that the next update rewrites it.
void display_clear_display(DISPLAY_LINE **display);
// Redraws the windows of the chain that need it, then the echo area.
void display_update_display(WINDOW *window);
// Redraws one window's rows and mode line and clears its needs-update flag.
void display_update_one_window(WINDOW *win);
// The walk's callback of redisplay: brings one screen row up to date.
int display_node_text(void *closure, size_t pl_num, size_t ll_num, const char *start, char *printed,
                      size_t pl_bytes, size_t pl_chars);
// Column from which a row is rewritten (always 0); *off receives the byte
// offset of the first difference between new and stored text.
int find_diff(const char *a, size_t alen, const char *b, size_t blen, size_t *off);
// Scrolls rows start to end - 1 by amount on the terminal and in the image.
void display_scroll_display(int start, int end, int amount);
// After a change of wrap mode, moves the rows whose lines stay on screen.
void display_scroll_line_starts(WINDOW *window, int old_pagetop, char **old_starts,
                                size_t old_count);
// Moves the terminal cursor to the window's point and flushes.
void display_cursor_at_point(WINDOW *window);
// A new image of the size, and its release.
DISPLAY_LINE **make_display(int width, int height);
void free_display(DISPLAY_LINE **display);
