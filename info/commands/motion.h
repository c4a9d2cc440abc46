// Cursor movement within a node (and on to the next or previous node when
// cursor-movement-scrolls is on).
#pragma once

#include <cstdint>

struct WINDOW;

// Brings point into view (scrolling as needed), redraws the window when it
// needs it and puts the terminal cursor on point.
void info_show_point(WINDOW *window);
// Moves point to screen line new_line at the goal column, then shows it;
// nothing when the line is outside the node.
void move_to_new_line(int64_t old_line, int64_t new_line, WINDOW *window);
// next-line by n lines, only when 0 <= n < the window's line count.
void internal_next_line(WINDOW *window, int n, unsigned char key);
