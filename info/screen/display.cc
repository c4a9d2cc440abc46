/*
 * Keeps an in-memory image of what each terminal row shows and redraws windows by sending only the
 * rows that differ from it. An update goes down the window chain: a marked window first scrolls
 * rows that are already on the screen, then process_node_text passes its lines one by one to
 * display_node_text, which compares, writes and records them. Leftover rows and the mode line
 * follow, and the echo area is drawn last. Anything sent to the terminal must be recorded in
 * the_display as well, or later comparisons skip rows that are wrong. Waiting keys can end an
 * update early.
 */
#include "screen/display.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "screen/render.h"
#include "screen/terminal.h"
#include "screen/window.h"
#include "xalloc.h"

DISPLAY_LINE **the_display = nullptr;
int display_inhibited = 0;
int display_was_interrupted_p = 0;
int (*display_typeahead_p)() = nullptr;

// The screen image.

namespace {

void empty_row(DISPLAY_LINE *row) {
  row->text[0] = '\0';
  row->textlen = 0;
  row->inverse = 0;
}

int image_rows() {
  int n = 0;
  if (the_display)
    while (the_display[n])
      n++;
  return n;
}

// Stores bytes as a row's text from offset off on (the bytes before it are
// already equal).
void store_row(DISPLAY_LINE *row, const char *text, size_t len, size_t off) {
  // Capacity starts at one byte per column, but multibyte characters and colour sequences take
  // more bytes than columns.
  if (len + 1 > row->size) {
    row->text = static_cast<char *>(xrealloc(row->text, len + 1));
    row->size = len + 1;
  }
  memcpy(row->text + off, text + off, len - off);
  row->text[len] = '\0';
}

// The walk returns just a line count, so interrupted tells a stop for waiting keys from a stop at
// the last row.
struct DisplayClosure {
  WINDOW *win;
  bool interrupted;
};

// Rows of a window as they are about to be drawn, for finding rows already
// on the screen elsewhere.
struct RowCollector {
  WINDOW *win;
  std::vector<std::string> rows;
};

int collect_row(void *closure, size_t pl_num, size_t, const char *, char *printed, size_t pl_bytes,
                size_t) {
  RowCollector *c = static_cast<RowCollector *>(closure);
  c->rows.emplace_back(printed, pl_bytes);
  return pl_num + 1 >= c->win->height;
}

// When the window's text moved up or down on the screen (its pagetop
// changed), scrolls the rows that stay visible instead of redrawing them,
// on terminals that can insert and delete lines.
void reuse_shifted_rows(WINDOW *win) {
  if (!terminal_can_scroll || win->height < 2) return;
  const int H = static_cast<int>(win->height);
  const int first = static_cast<int>(win->first_row);
  if (first + H > image_rows()) return;
  RowCollector c{win, {}};
  // Tags are left alone in this trial walk (the 0); the drawing walk that follows handles them, so
  // they do not take effect twice.
  process_node_text(win, win->line_starts[win->pagetop], 0, collect_row, &c);
  c.rows.resize(static_cast<size_t>(H));
  // Rows saved by a shift s (new row k is image row k + s), weighed in bytes.
  auto gain = [&](int s) {
    size_t saved = 0;
    for (int k = 0; k < H; k++) {
      int old = k + s;
      if (old < 0 || old >= H) continue;
      const std::string &now = c.rows[static_cast<size_t>(k)];
      const DISPLAY_LINE *row = the_display[first + old];
      if (!now.empty() && !row->inverse && now == row->text) saved += now.size();
    }
    return saved;
  };
  size_t base = gain(0), best = base;
  int best_shift = 0;
  for (int s = 1 - H; s < H; s++) {
    if (s == 0) continue;
    size_t g = gain(s);
    if (g > best) {
      best = g;
      best_shift = s;
    }
  }
  // A scroll costs a few control sequences; take it only when it saves more.
  if (best_shift == 0 || best < base + 16) return;
  // With s = 1 and H = 22, rows 1 to 21 of the window go up one, and the last row is left empty
  // for the drawing walk to fill.
  if (best_shift > 0)
    display_scroll_display(first + best_shift, first + H, -best_shift);
  else
    display_scroll_display(first, first + H + best_shift, -best_shift);
}

}  // namespace

DISPLAY_LINE **make_display(int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // The extra slot holds the null at which image_rows and free_display stop.
  DISPLAY_LINE **display = xnew_array<DISPLAY_LINE *>(static_cast<size_t>(height) + 1);
  for (int i = 0; i < height; i++) {
    DISPLAY_LINE *row = static_cast<DISPLAY_LINE *>(xzalloc(sizeof(DISPLAY_LINE)));
    row->size = static_cast<size_t>(width) + 1;
    row->text = static_cast<char *>(xzalloc(row->size));
    display[i] = row;
  }
  display[height] = nullptr;
  return display;
}

void free_display(DISPLAY_LINE **display) {
  if (!display) return;
  for (DISPLAY_LINE **row = display; *row; row++) {
    free((*row)->text);
    free(*row);
  }
  free(display);
}

void display_initialize_display(int width, int height) {
  free_display(the_display);
  the_display = make_display(width, height);
  display_clear_display(the_display);
}

void display_clear_display(DISPLAY_LINE **display) {
  if (!display) return;
  for (DISPLAY_LINE **row = display; *row; row++)
    empty_row(*row);
}

// Compares whole characters, so the offset never lands inside a multibyte one: c3 a9 against c3 a8
// differs in the second byte, but the offset is that of c3. When one text begins the other, it is
// the shorter length.
int find_diff(const char *a, size_t alen, const char *b, size_t blen, size_t *off) {
  mbi_iterator ia, ib;
  mbi_init(ia, a, alen);
  mbi_init(ib, b, blen);
  while (mbi_avail(ia) && mbi_avail(ib)) {
    const mbchar_t &ca = mbi_cur(ia);
    const mbchar_t &cb = mbi_cur(ib);
    if (ca.valid != cb.valid) break;
    if (ca.valid ? ca.wc != cb.wc : (ca.bytes != cb.bytes || memcmp(ca.ptr, cb.ptr, ca.bytes)))
      break;
    mbi_advance(ia);
    mbi_advance(ib);
  }
  *off = static_cast<size_t>(ia.cur - a);
  return 0;
}

// A row that differs is sent whole from column 0; the offset only spares copying in store_row. A
// nonzero return ends the walk.
int display_node_text(void *closure, size_t pl_num, size_t, const char *, char *printed,
                      size_t pl_bytes, size_t pl_chars) {
  DisplayClosure *dc = static_cast<DisplayClosure *>(closure);
  WINDOW *win = dc->win;
  size_t r = win->first_row + pl_num;
  if (r < static_cast<size_t>(image_rows())) {
    DISPLAY_LINE *row = the_display[r];
    int row_num = static_cast<int>(r);
    int width = static_cast<int>(pl_chars);
    size_t stored = strlen(row->text);
    bool same = !row->inverse && row->textlen == width && stored == pl_bytes &&
                memcmp(row->text, printed, pl_bytes) == 0;
    if (!same) {
      // Standout or colour sequences may linger on a partly overwritten row.
      if (row->inverse || (raw_escapes_p && strchr(row->text, '\033'))) {
        terminal_goto_xy(0, row_num);
        terminal_clear_to_eol();
        empty_row(row);
        stored = 0;
      }
      size_t off = 0;
      find_diff(printed, pl_bytes, row->text, stored, &off);
      if (width != 0 || row->textlen != 0) {
        terminal_goto_xy(0, row_num);
        if (width != 0) terminal_write_chars(printed, pl_bytes);
        if (static_cast<uint64_t>(width) < win->width && width < row->textlen)
          terminal_clear_to_eol();
        fflush(stdout);
        // A row of no width was not written: it shows nothing.
        store_row(row, printed, width ? pl_bytes : 0, width ? off : 0);
        row->textlen = width;
        row->inverse = 0;
      }
    }
  }
  // Asked after the row is recorded, so the image stays true at the stop and an interrupted update
  // has still dealt with one row.
  if (display_typeahead_p && display_typeahead_p()) {
    dc->interrupted = true;
    display_was_interrupted_p = 1;
    return 1;
  }
  return pl_num + 1 >= win->height;
}

void display_update_one_window(WINDOW *win) {
  if (display_inhibited) display_was_interrupted_p = 1;
  if (!win || win->height == 0 || win->width == 0 || display_inhibited || !the_display) return;
  if (!the_screen || win->first_row >= the_screen->height) return;
  const int rows = image_rows();
  size_t nlines = 0;
  // A pagetop equal to line_count walks no text: nlines stays 0 and the loop below blanks the
  // window's rows.
  if (win->node && win->line_starts && win->pagetop >= 0 &&
      static_cast<uint64_t>(win->pagetop) < win->line_count) {
    // Has to come before the drawing walk, which then finds the moved lines already in place and
    // skips them.
    reuse_shifted_rows(win);
    DisplayClosure dc{win, false};
    nlines = process_node_text(win, win->line_starts[win->pagetop], 1, display_node_text, &dc);
    // Leaves the needs-update flag set, so a later update finishes the window; the rows not
    // reached keep their old contents on screen and in the image.
    if (dc.interrupted) return;
  }
  for (size_t i = nlines; i < win->height; i++) {
    size_t r = win->first_row + i;
    if (r >= static_cast<size_t>(rows)) break;
    DISPLAY_LINE *row = the_display[r];
    if (row->text[0] || row->textlen || row->inverse) {
      empty_row(row);
      terminal_goto_xy(0, static_cast<int>(r));
      terminal_clear_to_eol();
    }
  }
  if (!(win->flags & WINDOW_NO_MODELINE)) {
    window_make_modeline(win);
    size_t r = win->first_row + win->height;
    if (r < static_cast<size_t>(rows) && win->modeline) {
      DISPLAY_LINE *row = the_display[r];
      if (!row->inverse || strcmp(row->text, win->modeline) != 0) {
        terminal_goto_xy(0, static_cast<int>(r));
        terminal_begin_inverse();
        terminal_put_text(win->modeline);
        terminal_end_inverse();
        size_t len = strlen(win->modeline);
        store_row(row, win->modeline, len, 0);
        // Makes display_node_text clear the row before text goes there, and keeps
        // reuse_shifted_rows from matching it.
        row->inverse = 1;
        row->textlen = static_cast<int>(len);
      }
    }
  }
  fflush(stdout);
  win->flags &= ~WINDOW_NEEDS_UPDATE;
}

void display_update_display(WINDOW *window) {
  display_was_interrupted_p = 0;
  for (WINDOW *win = window; win; win = win->next) {
    if ((win->flags & WINDOW_VISIBLE) && (win->flags & WINDOW_NEEDS_UPDATE) && win->height) {
      display_update_one_window(win);
      if (display_was_interrupted_p) break;
    }
  }
  // Runs even after an interruption and without a look at the needs-update flag, so a message can
  // appear while keys wait.
  display_update_one_window(the_echo_area);
}

void display_scroll_display(int start, int end, int amount) {
  if (!terminal_can_scroll || !the_display || amount == 0) return;
  if (display_typeahead_p && display_typeahead_p()) return;
  const int rows = image_rows();
  // Only blocks that stay inside the image are moved.
  if (start < 0 || end > rows || start >= end || start + amount < 0 || end + amount > rows) return;
  terminal_scroll_terminal(start, end, amount);
  if (amount > 0) {
    // Goes from the bottom up so that no row is displaced before its turn. Swapping pointers
    // copies no text and loses no row: A B C X with start 0, end 3 and amount 1 becomes X A B C,
    // and the row of X is then emptied.
    for (int k = 1; k <= end - start; k++)
      std::swap(the_display[end + amount - k], the_display[end - k]);
    for (int r = start; r < start + amount; r++)
      empty_row(the_display[r]);
  } else {
    for (int k = 0; k <= end - start - 1; k++)
      std::swap(the_display[start + amount + k], the_display[start + k]);
    for (int r = end + amount; r < end; r++)
      empty_row(the_display[r]);
  }
}

// Lines are matched by the addresses of their starts, so both arrays must point into the same
// text. A missed match costs only redrawing, since terminal and image move together.
void display_scroll_line_starts(WINDOW *window, int old_pagetop, char **old_starts,
                                size_t old_count) {
  if (!window->line_starts || !old_starts) return;
  const int64_t P = old_pagetop, H = static_cast<int64_t>(window->height);
  const int64_t new_count = static_cast<int64_t>(window->line_count);
  const int64_t old_n = static_cast<int64_t>(old_count);
  int64_t new_end = P + H - 1 > new_count ? new_count - 1 : P + H - 1;
  int64_t old_end = P + H - 1 > old_n ? old_n - 1 : P + H - 1;
  if (P < 0) return;
  char **now = window->line_starts;
  int64_t i = P;
  while (i < old_end && i < new_end && old_starts[i] == now[i])
    i++;
  // How far earlier scrolls have moved the remaining rows, down being positive: old line i now
  // sits at window row i + shift - P.
  int64_t shift = 0;
  for (; i < old_end; i++) {
    for (int64_t j = P; j < new_end; j++) {
      if (old_starts[i] != now[j]) continue;
      int64_t run = 1;
      while (i + run < old_end && j + run < new_end && old_starts[i + run] == now[j + run])
        run++;
      // When a line of two rows becomes one, old starts a, a2, b turn into a, b. For b, i = 2, j =
      // 1 and shift = 0, so the rows from window row 2 on go up one.
      int64_t amount = j - (i + shift);
      int64_t first = static_cast<int64_t>(window->first_row) + (i + shift - P);
      int64_t last = static_cast<int64_t>(window->first_row) + H;
      // A block moving down ends earlier, so that it does not run over the mode line.
      if (amount > 0) last -= amount;
      if (last > first && amount != 0) {
        display_scroll_display(static_cast<int>(first), static_cast<int>(last),
                               static_cast<int>(amount));
        shift += amount;
      }
      i += run - 1;
      break;
    }
  }
}

void display_cursor_at_point(WINDOW *window) {
  if (window && window->height && the_screen && window->first_row < the_screen->height) {
    int64_t line = window_line_of_point(window) - window->pagetop;
    int64_t col = window_get_cursor_column(window);
    // Point outside the shown lines, or in the hidden part of a truncated
    // line, still gets the cursor into the window.
    if (line < 0) line = 0;
    if (line >= static_cast<int64_t>(window->height))
      line = static_cast<int64_t>(window->height) - 1;
    if (window->width && col >= static_cast<int64_t>(window->width))
      col = static_cast<int64_t>(window->width) - 1;
    terminal_goto_xy(static_cast<int>(col), static_cast<int>(window->first_row + line));
  }
  fflush(stdout);
}
