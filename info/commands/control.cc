// Session control: placing the cursor on a window line, redrawing the
// screen, printing the node.

#include <cstdint>

#include "commands/handlers.h"
#include "document/dump.h"
#include "screen/display.h"
#include "screen/terminal.h"
#include "screen/window.h"
#include "session/dispatch.h"
#include "session/echo-area.h"

void info_move_to_window_line(WINDOW *window, int count, unsigned char) {
  // A node without lines has nowhere to go.
  if (!window->node || window->line_count == 0 || !window->line_starts) return;
  const int64_t top = window->pagetop, height = static_cast<int64_t>(window->height);
  int64_t line;
  if (!info_explicit_arg && count == 1)
    line = top + height / 2;
  else if (count < 0)
    line = top + height + count;
  else
    line = top + count;
  if (line > top + height - 1) line = top + height - 1;
  if (line < top) line = top;
  // The window limits come first, then the node's: a node shorter than the window puts point on
  // its last line.
  const int64_t last = static_cast<int64_t>(window->line_count) - 1;
  if (line > last) line = last;
  if (line < 0) line = 0;
  window->point = window->line_starts[line] - window->node->contents;
}

void info_redraw_display(WINDOW *window, int count, unsigned char) {
  if ((!info_explicit_arg && count == 1) || echo_area_is_active) {
    terminal_clear_screen();
    display_clear_display(the_display);
    window_mark_chain(windows, WINDOW_NEEDS_UPDATE);
    display_update_display(windows);
    return;
  }
  const int64_t height = static_cast<int64_t>(window->height);
  // A negative count is taken from the bottom: -1 in a window of 22 lines means row 21.
  int64_t desired = count >= 0 ? count : height + count;
  if (desired > height - 1) desired = height - 1;
  if (desired < 0) desired = 0;
  // Point stays where it is and the page moves under it. With point on row 5 and row 0 wanted,
  // pagetop grows by 5.
  const int64_t point_line = window_line_of_point(window) - window->pagetop;
  if (point_line != desired)
    set_window_pagetop(window, saturate(window->pagetop + (point_line - desired)));
}

void info_print_node(WINDOW *window, int, unsigned char) {
  // A window may have no node, and then nothing is printed.
  if (window->node) print_node(window->node);
}
