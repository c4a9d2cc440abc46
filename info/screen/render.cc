#include "screen/render.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "base/settings.h"
#include "document/escape.h"
#include "screen/window.h"
#include "xalloc.h"

namespace {

// The printed-form buffer, reused by every call.
std::string printed_buffer;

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
