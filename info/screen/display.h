// The screen image and incremental redisplay: what each screen row shows,
// and the updates that bring the terminal up to date with the windows.
#pragma once

#include <cstddef>

struct WINDOW;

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
