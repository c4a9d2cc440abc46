#include "display.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "settings.h"
#include "nodes.h"
#include "tag.h"
#include "terminal.h"
#include "window.h"
#include "xalloc.h"


DISPLAY_LINE **the_display = nullptr;
int display_inhibited = 0;
int display_was_interrupted_p = 0;
int (*display_typeahead_p)() = nullptr;

// Rendering.

namespace {

// The printed-form buffer, reused by every call.
std::string printed_buffer;

// Length of the colour escape sequence ESC [ digit [digit] m at p, or 0.
size_t colour_sequence_length(const char *p, const char *end) {
  if (end - p < 4 || p[0] != '\033' || p[1] != '[' || !isdigit(static_cast<unsigned char>(p[2])))
    return 0;
  if (p[3] == 'm') return 4;
  if (end - p >= 5 && isdigit(static_cast<unsigned char>(p[3])) && p[4] == 'm') return 5;
  return 0;
}

void append_octal(std::string &out, unsigned char c) {
  char octal[8];
  snprintf(octal, sizeof octal, "\\%o", c);
  out.append(octal);
}

bool control_byte_p(unsigned char c) {
  return c < 127 && iscntrl(c);
}

// A byte of the C1 control range standing alone (not inside a valid
// character): a terminal that reads 8-bit controls would act on it (0x9b
// starts a control sequence like ESC [), so it never goes out raw.
bool c1_control_byte_p(unsigned char c) {
  return c >= 0x80 && c < 0xa0;
}

// Columns a valid printable character takes; wide characters take two,
// combining characters none.
int64_t printable_width(const mbchar_t &ch) {
  if (!ch.valid || !iswprint(static_cast<wint_t>(ch.wc))) return -1;
  if (ch.bytes == 1) return 1;
  int w = wcwidth(ch.wc);
  return w < 0 ? -1 : w;
}

}  // namespace

const char *printed_representation(const char *bytes, size_t len, size_t pl_chars, size_t *plen) {
  std::string &out = printed_buffer;
  out.clear();
  for (size_t i = 0; i < len; i++) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (control_byte_p(c)) {
      if (c == '\t') {
        size_t col = pl_chars + out.size();
        out.append((col + 8) / 8 * 8 - col, ' ');
      } else if (c == '\n' || c == '\r') {
        out.push_back(static_cast<char>(c));
      } else {
        // ESC included: a lone escape never reaches the terminal raw.
        out.push_back('^');
        out.push_back(static_cast<char>(c | 0x40));
      }
    } else if ((!ISO_Latin_p && c > 127) || c1_control_byte_p(c)) {
      append_octal(out, c);
    } else if (c == 127) {
      out.append("^?");
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  if (plen) *plen = out.size();
  return out.c_str();
}

const char *display_octal_form(const char *bytes, size_t len, size_t *plen) {
  printed_buffer.clear();
  for (size_t i = 0; i < len; i++)
    append_octal(printed_buffer, static_cast<unsigned char>(bytes[i]));
  *plen = printed_buffer.size();
  return printed_buffer.c_str();
}

int character_width(int c, int k) {
  unsigned char b = static_cast<unsigned char>(c);
  if (!ISO_Latin_p && b > 127) return 3;
  if (c1_control_byte_p(b)) return 4;  // its octal form
  if (iscntrl(b)) {
    if (b == '\t') return (k + 8) / 8 * 8 - k;
    if (b == '\n' || b == '\r') return static_cast<int>(the_screen ? the_screen->width : 0) - k;
    return 2;
  }
  if (b == 127) return 2;
  return 1;
}

int string_width(const char *string, int k) {
  const char *end = string + strlen(string);
  int width = 0;
  mbi_iterator it;
  mbi_init(it, string, static_cast<size_t>(end - string));
  while (mbi_avail(it)) {
    const mbchar_t &ch = mbi_cur(it);
    size_t seq = raw_escapes_p ? colour_sequence_length(ch.ptr, end) : 0;
    if (seq) {
      it.cur += seq;
      it.have = false;
      continue;
    }
    int64_t w = ch.bytes > 1 ? printable_width(ch) : -1;
    if (w >= 0) {
      width += static_cast<int>(w);
      k += static_cast<int>(w);
    } else {
      for (size_t i = 0; i < ch.bytes; i++) {
        int cw = character_width(static_cast<unsigned char>(ch.ptr[i]), k);
        width += cw;
        k += cw;
      }
    }
    mbi_advance(it);
  }
  return width;
}

bool ansi_escape(mbi_iterator iter, size_t *plen) {
  if (!raw_escapes_p || !mbi_avail(iter)) return false;
  size_t n = colour_sequence_length(iter.cur, iter.limit);
  if (!n) return false;
  *plen = n;
  return true;
}

bool info_tag(mbi_iterator iter, bool handle, size_t *plen) {
  const char *p = iter.cur;
  if (iter.limit - p < 6 || p[0] != '\0' || p[1] != '\b' || p[2] != '[') return false;
  // The tag's text runs to the next NUL, which must open the closing marker:
  // a stray NUL ends the search, so an unclosed opener cannot swallow text.
  const char *text = p + 3;
  const char *nul =
      static_cast<const char *>(memchr(text, '\0', static_cast<size_t>(iter.limit - text)));
  if (!nul || iter.limit - nul < 3 || nul[1] != '\b' || nul[2] != ']') return false;
  if (handle) {
    char *copy = xstrndup(text, static_cast<size_t>(nul - text));
    handle_tag(copy);
    free(copy);
  }
  *plen = static_cast<size_t>(nul - text) + 6;
  return true;
}

void display_character_form(mbi_iterator &iter, int64_t col, bool handle_tags, CHAR_FORM *f) {
  // Printable ASCII needs no decoding: the common case of every manual.
  unsigned char first = static_cast<unsigned char>(*iter.cur);
  if (!iter.have && first >= 0x20 && first < 0x7f) {
    f->form = iter.cur;
    f->form_len = f->bytes = 1;
    f->width = 1;
    f->newline = f->tab = f->splittable = false;
    return;
  }
  mbi_avail(iter);
  const mbchar_t &ch = mbi_cur(iter);
  f->form = ch.ptr;
  f->form_len = ch.bytes;
  f->bytes = ch.bytes;
  f->newline = f->tab = f->splittable = false;
  int64_t w = printable_width(ch);
  if (w >= 0) {
    f->width = w;
    return;
  }
  size_t len = 0;
  if (ch.bytes == 1) {
    char c = *ch.ptr;
    if (c == '\n' || c == '\r') {
      f->newline = true;
      f->form_len = 0;
      f->width = 1;
      return;
    }
    if (ansi_escape(iter, &len)) {
      f->form_len = f->bytes = len;
      f->width = 0;
      return;
    }
    if (info_tag(iter, handle_tags, &len)) {
      f->form_len = 0;
      f->bytes = len;
      f->width = 0;
      return;
    }
    f->tab = c == '\t';
  } else if (!ch.valid && !show_malformed_multibyte_p) {
    f->width = 0;
    return;
  }
  // A valid character that is not printable (a C1 control such as the
  // single-character CSI) is shown in octal rather than sent to the terminal.
  if (ch.valid && ch.bytes > 1)
    f->form = display_octal_form(ch.ptr, ch.bytes, &len);
  else
    f->form = printed_representation(ch.ptr, ch.bytes, static_cast<size_t>(col), &len);
  f->form_len = len;
  f->width = static_cast<int64_t>(len);
  f->splittable = !f->tab;
}

size_t process_node_text(WINDOW *win, const char *start, int handle_tags,
                         display_line_callback callback, void *closure) {
  if (!win->node || !start) return 0;
  const char *end = win->node->contents + win->node->nodelen;
  if (start >= end) return 0;
  const int64_t W = static_cast<int64_t>(win->width);
  const bool truncated = win->flags & WINDOW_TRUNCATED;
  std::string line;
  line.reserve(static_cast<size_t>(W) + 1);
  int64_t line_width = 0;
  const char *line_start = start;
  size_t pl_num = 0, ll_num = 0;
  bool stop = false;

  // Passes the finished line to the callback and starts the next one at next.
  auto finish_line = [&](const char *next, bool ends_logical) {
    stop = callback(closure, pl_num, ll_num, line_start, line.data(), line.size(),
                    static_cast<size_t>(line_width)) != 0;
    pl_num++;
    if (ends_logical) ll_num++;
    line.clear();
    line_width = 0;
    line_start = next;
  };
  // The continuation mark: never on the screen's last row (the echo area).
  auto mark_allowed = [&]() {
    return !the_screen || win->first_row + pl_num + 1 < the_screen->height;
  };

  mbi_iterator it;
  mbi_init(it, start, static_cast<size_t>(end - start));
  while (!stop && it.cur < end) {
    // A run of printable ASCII that fits on the line is taken at once: each
    // of its bytes is one column wide and shown as it is.
    if (!it.have && line_width + 1 < W) {
      const char *run = it.cur;
      const char *limit = run + std::min<int64_t>(end - run, W - 1 - line_width);
      while (run < limit && static_cast<unsigned char>(*run) >= 0x20 &&
             static_cast<unsigned char>(*run) < 0x7f)
        run++;
      if (run > it.cur) {
        line.append(it.cur, static_cast<size_t>(run - it.cur));
        line_width += run - it.cur;
        it.cur = run;
        continue;
      }
    }
    const char *here = it.cur;
    CHAR_FORM f;
    display_character_form(it, line_width, handle_tags, &f);
    int64_t width = f.newline ? W - line_width : f.width;
    if (line_width + width < W) {
      line.append(f.form, f.form_len);
      line_width += width;
      it.cur += f.bytes;
      it.have = false;
      continue;
    }
    if (f.newline || f.tab) {
      // A delimiter that does not fit ends the line and is consumed.
      it.cur += f.bytes;
      it.have = false;
      finish_line(it.cur, f.newline);
      continue;
    }
    if (line_width == 0 && !(f.splittable && W > 1)) {
      // Not even an empty line has room (a window of 0 or 1 columns, a wide
      // character in 2): the character takes the line alone, so the walk
      // always moves on.
      line.append(f.form, f.form_len);
      line_width = width;
      it.cur += f.bytes;
      it.have = false;
      continue;
    }
    // The line is cut before this character, or inside its printed form.
    size_t fit = 0;
    if (f.splittable && W - 1 > line_width)
      fit = std::min(f.form_len, static_cast<size_t>(W - 1 - line_width));
    std::string rest(f.form + fit, f.form_len - fit);
    line.append(f.form, fit);
    line_width += static_cast<int64_t>(fit);
    if (mark_allowed() && line_width < W) {
      line.push_back(truncated ? '$' : '\\');
      line_width++;
    }
    if (truncated) {
      // The rest of the logical line is not shown.
      const char *nl =
          static_cast<const char *>(memchr(here, '\n', static_cast<size_t>(end - here)));
      const char *next = nl ? nl + 1 : end;
      it.cur = next;
      it.have = false;
      finish_line(next, nl != nullptr);
      continue;
    }
    finish_line(here, false);
    if (fit == 0) continue;  // the whole character moves to the next line
    it.cur += f.bytes;
    it.have = false;
    // What is left of the form starts the next line; in a very narrow
    // window it may take several.
    size_t done = 0;
    while (!stop && static_cast<int64_t>(rest.size() - done) > W - 1) {
      line.assign(rest, done, static_cast<size_t>(W - 1));
      line_width = W - 1;
      done += static_cast<size_t>(W - 1);
      if (mark_allowed()) {
        line.push_back('\\');
        line_width++;
      }
      finish_line(here, false);
    }
    line.assign(rest, done);
    line_width = static_cast<int64_t>(rest.size() - done);
  }
  if (!stop && line_width > 0) finish_line(end, false);
  return pl_num;
}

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
  if (len + 1 > row->size) {
    row->text = static_cast<char *>(xrealloc(row->text, len + 1));
    row->size = len + 1;
  }
  memcpy(row->text + off, text + off, len - off);
  row->text[len] = '\0';
}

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
  if (best_shift > 0)
    display_scroll_display(first + best_shift, first + H, -best_shift);
  else
    display_scroll_display(first, first + H + best_shift, -best_shift);
}

}  // namespace

DISPLAY_LINE **make_display(int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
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
  if (win->node && win->line_starts && win->pagetop >= 0 &&
      static_cast<uint64_t>(win->pagetop) < win->line_count) {
    reuse_shifted_rows(win);
    DisplayClosure dc{win, false};
    nlines = process_node_text(win, win->line_starts[win->pagetop], 1, display_node_text, &dc);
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
  int64_t shift = 0;
  for (; i < old_end; i++) {
    for (int64_t j = P; j < new_end; j++) {
      if (old_starts[i] != now[j]) continue;
      int64_t run = 1;
      while (i + run < old_end && j + run < new_end && old_starts[i + run] == now[j + run])
        run++;
      int64_t amount = j - (i + shift);
      int64_t first = static_cast<int64_t>(window->first_row) + (i + shift - P);
      int64_t last = static_cast<int64_t>(window->first_row) + H;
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
