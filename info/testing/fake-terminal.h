// A recording terminal for the unit tests of the display: installs every
// terminal hook and keeps a model of the screen (characters and standout per
// cell, the cursor, line insertion and deletion) together with counts of
// what was sent, so that tests can compare the screen with what redisplay
// believes it shows.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "base/settings.h"
#include "document/nodes.h"
#include "mbiter.h"
#include "screen/display.h"
#include "screen/render.h"
#include "screen/terminal.h"
#include "screen/window.h"

struct FakeTerminal {
  struct Cell {
    std::string ch = " ";
    bool inverse = false;
  };
  int cols = 0, rows = 0;
  int cx = 0, cy = 0;
  bool inverse = false;
  std::vector<std::vector<Cell>> screen;
  std::vector<std::string> raw;   // per row, the bytes written from column 0 on
  std::vector<int> rows_written;  // row of every text write, in order
  size_t text_bytes = 0;          // bytes of text written
  int gotos = 0, clears_to_eol = 0, screen_clears = 0, bells = 0, scrolls = 0;

  std::vector<Cell> blank_row() const { return std::vector<Cell>(static_cast<size_t>(cols)); }

  void reset(int c, int r) {
    *this = FakeTerminal();
    cols = c < 0 ? 0 : c;
    rows = r < 0 ? 0 : r;
    screen.assign(static_cast<size_t>(rows), blank_row());
    raw.assign(static_cast<size_t>(rows), "");
  }
  void reset_counts() {
    rows_written.clear();
    text_bytes = 0;
    gotos = clears_to_eol = screen_clears = bells = scrolls = 0;
  }

  std::string pending;  // zero-width bytes written at the left margin

  void put(const char *s, size_t n) {
    text_bytes += n;
    rows_written.push_back(cy);
    if (cy >= 0 && cy < rows) {
      if (cx == 0) raw[static_cast<size_t>(cy)].clear();
      raw[static_cast<size_t>(cy)].append(s, n);
    }
    mbi_iterator it;
    mbi_init(it, s, n);
    while (mbi_avail(it)) {
      const mbchar_t &ch = mbi_cur(it);
      if (*ch.ptr == '\033') {  // a colour sequence: no cell
        const char *m = static_cast<const char *>(memchr(ch.ptr, 'm', s + n - ch.ptr));
        size_t skip = m ? static_cast<size_t>(m - ch.ptr) + 1 : ch.bytes;
        it.cur += skip;
        it.have = false;
        continue;
      }
      // Widths as the renderer counts them: a combining character or an
      // incomplete sequence joins the cell before it.
      int w = ch.valid ? wcwidth(ch.wc) : ch.bytes == 1 ? 1 : 0;
      if (w < 0) w = 1;
      if (w == 0) {
        if (cy >= 0 && cy < rows && cx > 0 && cx <= cols)
          screen[static_cast<size_t>(cy)][static_cast<size_t>(cx - 1)].ch.append(ch.ptr, ch.bytes);
        else
          pending.append(ch.ptr, ch.bytes);  // at the left margin: kept for the next cell
        mbi_advance(it);
        continue;
      }
      if (cy >= 0 && cy < rows && cx >= 0 && cx < cols) {
        Cell &cell = screen[static_cast<size_t>(cy)][static_cast<size_t>(cx)];
        cell.ch = pending + std::string(ch.ptr, ch.bytes);
        pending.clear();
        cell.inverse = inverse;
        for (int k = 1; k < w && cx + k < cols; k++)
          screen[static_cast<size_t>(cy)][static_cast<size_t>(cx + k)] = Cell{"", inverse};
      }
      cx += w;
      mbi_advance(it);
    }
  }
  void clear_to_eol() {
    clears_to_eol++;
    if (cy < 0 || cy >= rows) return;
    if (cx == 0) raw[static_cast<size_t>(cy)].clear();
    for (int x = cx; x < cols; x++)
      screen[static_cast<size_t>(cy)][static_cast<size_t>(x)] = Cell();
  }
  void delete_lines(int at, int n) {
    for (int i = 0; i < n && at < rows; i++) {
      screen.erase(screen.begin() + at);
      screen.push_back(blank_row());
      raw.erase(raw.begin() + at);
      raw.push_back("");
    }
  }
  void insert_lines(int at, int n) {
    for (int i = 0; i < n && at < rows; i++) {
      screen.insert(screen.begin() + at, blank_row());
      screen.pop_back();
      raw.insert(raw.begin() + at, "");
      raw.pop_back();
    }
  }
  void scroll(int start, int end, int amount) {
    if (amount == 0) return;
    scrolls++;
    if (amount > 0) {
      delete_lines(end, amount);
      insert_lines(start, amount);
    } else {
      delete_lines(start + amount, -amount);
      insert_lines(end + amount, -amount);
    }
  }

  // Row r as shown, trailing blanks removed.
  std::string row(int r) const {
    std::string s;
    for (const Cell &c : screen[static_cast<size_t>(r)])
      s += c.ch;
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  bool row_inverse(int r) const {
    for (const Cell &c : screen[static_cast<size_t>(r)])
      if (c.inverse) return true;
    return false;
  }
};

inline FakeTerminal fake;

// Installs the fake terminal of cols by rows behind every hook.
inline void install_fake_terminal(int cols, int rows) {
  fake.reset(cols, rows);
  screenwidth = cols;
  screenheight = rows;
  terminal_goto_xy_hook = [](int x, int y) {
    fake.gotos++;
    fake.pending.clear();
    fake.cx = x;
    fake.cy = y;
  };
  terminal_put_text_hook = [](const char *s) { fake.put(s, strlen(s)); };
  terminal_write_chars_hook = [](const char *s, size_t n) { fake.put(s, n); };
  terminal_clear_to_eol_hook = [] { fake.clear_to_eol(); };
  terminal_clear_screen_hook = [] {
    fake.screen_clears++;
    fake.screen.assign(static_cast<size_t>(fake.rows), fake.blank_row());
    fake.raw.assign(static_cast<size_t>(fake.rows), "");
  };
  terminal_up_line_hook = [] { fake.cy--; };
  terminal_down_line_hook = [] { fake.cy++; };
  terminal_begin_inverse_hook = [] { fake.inverse = true; };
  terminal_end_inverse_hook = [] { fake.inverse = false; };
  terminal_ring_bell_hook = [] { fake.bells++; };
  terminal_scroll_terminal_hook = [](int s, int e, int a) { fake.scroll(s, e, a); };
  terminal_new_terminal_hook = [](const char *) {};
  terminal_get_screen_size_hook = [] {
    screenwidth = fake.cols;
    screenheight = fake.rows;
  };
  terminal_initialize_terminal_hook = [](const char *) {};
  terminal_prep_terminal_hook = [] {};
  terminal_unprep_terminal_hook = [] {};
}

// The screen image's row r without colour sequences, trailing blanks removed.
inline std::string image_row(int r) {
  std::string s;
  for (const char *p = the_display[r]->text; *p; p++) {
    if (*p == '\033') {
      const char *m = strchr(p, 'm');
      if (m) {
        p = m;
        continue;
      }
    }
    s += *p;
  }
  return s.erase(s.find_last_not_of(' ') + 1);
}

// A node over text (which must outlive it), as the file layer would hand it out.
inline NODE make_node(std::string &text, const char *name = "Top",
                      const char *file = "/a/b/demo.info") {
  NODE node{};
  node.filename = file;
  node.nodename = const_cast<char *>(name);
  node.contents = text.data();
  node.nodelen = static_cast<int64_t>(text.size());
  return node;
}

// Makes sure descriptor 0 is open (on /dev/null when the tests run without
// standard input), so that descriptors the tests make never take its place.
inline void ensure_stdin_open() {
  if (fcntl(0, F_GETFD) == -1) {
    int fd = open("/dev/null", O_RDONLY);
    if (fd > 0) {
      dup2(fd, 0);
      close(fd);
    }
  }
}

// Standard input on /dev/null for as long as the object lives: the signal
// handlers hand the terminal back through its settings, and the test's own
// terminal stays out of their reach.
class StdinAtDevNull {
 public:
  StdinAtDevNull() {
    ensure_stdin_open();
    saved_ = dup(0);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    close(null);
  }
  ~StdinAtDevNull() {
    dup2(saved_, 0);
    close(saved_);
  }
  StdinAtDevNull(const StdinAtDevNull &) = delete;
  StdinAtDevNull &operator=(const StdinAtDevNull &) = delete;

 private:
  int saved_ = -1;
};

// A fresh screen of cols by rows behind the fake terminal: windows, image,
// default settings, and no typed-ahead input.
inline void setup_screen(int cols, int rows) {
  setlocale(LC_ALL, "C.UTF-8");
  install_fake_terminal(cols, rows);
  raw_escapes_p = 1;
  ISO_Latin_p = 1;
  show_malformed_multibyte_p = 0;
  window_scroll_step = 1;
  window_deletion_notifier = nullptr;
  echo_area_node = nullptr;
  old_echo_area_nodes_index = 0;
  terminal_can_scroll = 1;
  display_typeahead_p = [] { return 0; };
  window_initialize_windows(cols, rows);
  display_initialize_display(cols, rows);
}

// Lines "line 0\n" to "line N-1\n".
inline std::string numbered_lines(int n) {
  std::string text;
  for (int i = 0; i < n; i++)
    text += "line " + std::to_string(i) + "\n";
  return text;
}
