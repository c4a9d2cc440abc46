// Redisplay costs on a large node: CPU time of a full redraw and of the
// update after the window moves by one line, for a 2 MB node beside a small
// one (the cost must not grow with the node), and the bytes sent for the
// one-line move against those of a full screen. The terminal is the real
// layer for an xterm description, its output recorded in a temporary file.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <string>

#include "screen/display.h"
#include "screen/terminal.h"
#include "screen/window.h"
#include "session/input.h"

namespace {

double cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Node text of about `bytes` bytes: numbered lines of prose with a tab.
std::string make_text(size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; i++)
    text +=
        "Line " + std::to_string(i) + "\tof a synthetic manual, with text that looks like prose.\n";
  return text;
}

long sent_bytes() {
  fflush(stdout);
  return ftell(stdout);
}

int null_fd = -1, sink_fd = -1;

struct Figures {
  double redraw_us, move_us;
  double move_bytes;
  long move_bytes_max, screen_bytes;
};

Figures measure(std::string &text, int iterations) {
  NODE node{};
  node.filename = "/bench/synthetic.info";
  node.nodename = const_cast<char *>("Top");
  node.contents = text.data();
  node.nodelen = static_cast<int64_t>(text.size());
  window_set_node_of_window(windows, &node);
  const int middle = static_cast<int>(windows->line_count / 2);
  if (windows->line_count < 50) return Figures{};
  windows->pagetop = middle;
  windows->point = windows->line_starts[middle] - text.data();

  Figures f{};
  // Bytes of one full screen, then of one one-line move.
  display_clear_display(the_display);
  terminal_clear_screen();
  long before = sent_bytes();
  windows->flags |= WINDOW_NEEDS_UPDATE;
  display_update_display(windows);
  display_cursor_at_point(windows);
  f.screen_bytes = sent_bytes() - before;
  // One-line moves down: the mean and the largest (a move that also changes
  // the mode line's percentage sends that row too).
  const int moves = 200;
  long total = 0;
  for (int i = 0; i < moves; i++) {
    before = sent_bytes();
    windows->pagetop++;
    windows->point = windows->line_starts[windows->pagetop] - text.data();
    windows->flags |= WINDOW_NEEDS_UPDATE;
    display_update_display(windows);
    display_cursor_at_point(windows);
    long n = sent_bytes() - before;
    total += n;
    f.move_bytes_max = std::max(f.move_bytes_max, n);
  }
  f.move_bytes = static_cast<double>(total) / moves;
  windows->pagetop = middle;

  // Timed runs write to /dev/null, so that a growing file costs nothing.
  fflush(stdout);
  dup2(null_fd, 1);
  double start = cpu_seconds();
  for (int i = 0; i < iterations; i++) {
    display_clear_display(the_display);
    windows->flags |= WINDOW_NEEDS_UPDATE;
    display_update_display(windows);
    display_cursor_at_point(windows);
  }
  f.redraw_us = (cpu_seconds() - start) / iterations * 1e6;

  start = cpu_seconds();
  for (int i = 0; i < iterations; i++) {
    // Ten lines down one at a time, then ten back up, point following the top line.
    windows->pagetop += (i / 10) % 2 ? -1 : 1;
    windows->point = windows->line_starts[windows->pagetop] - text.data();
    windows->flags |= WINDOW_NEEDS_UPDATE;
    display_update_display(windows);
    display_cursor_at_point(windows);
  }
  f.move_us = (cpu_seconds() - start) / iterations * 1e6;
  fflush(stdout);
  dup2(sink_fd, 1);
  window_set_node_of_window(windows, nullptr);
  return f;
}

}  // namespace

int main() {
  setlocale(LC_ALL, "C.UTF-8");
  // Figures go to the real standard output; the terminal's bytes to a file.
  FILE *report = fdopen(dup(1), "w");
  FILE *sink = tmpfile();
  if (!report || !sink) {
    perror("display_bench");
    return 1;
  }
  null_fd = open("/dev/null", O_WRONLY);
  sink_fd = fileno(sink);
  if (null_fd < 0) {
    perror("display_bench: /dev/null");
    return 1;
  }
  fflush(stdout);
  dup2(sink_fd, 1);

  terminal_initialize_terminal("xterm");
  if (!terminal_can_scroll) {
    fprintf(report, "display: the xterm description cannot scroll; no figures\n");
    return 1;
  }
  // Redisplay asks the input for typeahead as it does in a session.
  display_typeahead_p = info_any_buffered_input_p;
  window_initialize_windows(80, 24);
  display_initialize_display(80, 24);

  std::string big = make_text(2 * 1024 * 1024), small = make_text(32 * 1024);
  double start = cpu_seconds();
  NODE node{};
  node.contents = big.data();
  node.nodelen = static_cast<int64_t>(big.size());
  window_set_node_of_window(windows, &node);
  double layout_ms = (cpu_seconds() - start) * 1e3;
  window_set_node_of_window(windows, nullptr);

  // The best of a few interleaved rounds, so that a busy machine disturbs
  // both nodes alike.
  const int iterations = 2000;
  Figures b = measure(big, iterations), s = measure(small, iterations);
  for (int round = 1; round < 5; round++) {
    Figures nb = measure(big, iterations), ns = measure(small, iterations);
    b.redraw_us = std::min(b.redraw_us, nb.redraw_us);
    b.move_us = std::min(b.move_us, nb.move_us);
    s.redraw_us = std::min(s.redraw_us, ns.redraw_us);
    s.move_us = std::min(s.move_us, ns.move_us);
  }

  fprintf(report, "display: laying out the 2 MB node once (line starts): %.1f ms\n", layout_ms);
  fprintf(report, "display: full redraw, 80x24: %.1f us (32 KB node: %.1f us; ratio %.2f)\n",
          b.redraw_us, s.redraw_us, b.redraw_us / s.redraw_us);
  fprintf(report,
          "display: update after a one-line move: %.1f us (32 KB node: %.1f us; ratio %.2f)\n",
          b.move_us, s.move_us, b.move_us / s.move_us);
  fprintf(report,
          "display: bytes sent per one-line move: mean %.1f, largest %ld; full screen %ld "
          "(ratio of the largest %.3f; target at most 2 rows of text, %d bytes, plus control "
          "sequences)\n",
          b.move_bytes, b.move_bytes_max, b.screen_bytes,
          static_cast<double>(b.move_bytes_max) / static_cast<double>(b.screen_bytes), 2 * 80);
  fclose(report);
  return 0;
}
