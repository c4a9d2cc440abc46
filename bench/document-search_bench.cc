// A search through a whole large document for a string it does not hold, as
// the search command makes it: node after node in tag-table order, wrapping
// round to the start. With "cold" one search is timed on a fresh run (each
// subfile is read and decompressed on the way; the script compares it with
// zcat of the files). With "warm" the texts are already in memory and each
// search, literal and regular-expression, is compared with one pass over
// the same texts (memmem, one regexec per text): the lower bound.
// Usage: document-search_bench MAIN_FILE cold|warm
#include <regex.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "commands/search.h"
#include "session/history.h"
#include "session/loop.h"
#include "testing/fake-terminal.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

const char kAbsent[] = "qqzzxxabsent";

// The best of runs times of one search through the document; -1 when the
// search found something.
double time_search(int runs) {
  double best = -1;
  for (int i = 0; i < runs; i++) {
    windows->point = 0;
    auto t0 = std::chrono::steady_clock::now();
    int r = info_search_internal(kAbsent, windows, 1, 0, nullptr);
    double t = ms_since(t0);
    if (r == 0) return -1;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

// One pass over every loaded text: a literal scan and one regexec per text.
void lower_bounds(int runs, double *literal, double *regexp, size_t *bytes) {
  regex_t re;
  regcomp(&re, kAbsent, REG_EXTENDED | REG_NEWLINE | REG_ICASE);
  *literal = *regexp = -1;
  for (int i = 0; i < runs; i++) {
    *bytes = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (FILE_BUFFER **fb = info_loaded_files; *fb; fb++)
      if ((*fb)->contents) {
        *bytes += static_cast<size_t>((*fb)->filesize);
        if (memmem((*fb)->contents, static_cast<size_t>((*fb)->filesize), kAbsent,
                   sizeof kAbsent - 1))
          return;
      }
    double t = ms_since(t0);
    if (*literal < 0 || t < *literal) *literal = t;
    t0 = std::chrono::steady_clock::now();
    for (FILE_BUFFER **fb = info_loaded_files; *fb; fb++)
      if ((*fb)->contents) {
        regmatch_t m;
        m.rm_so = 0;
        m.rm_eo = static_cast<regoff_t>((*fb)->filesize);
        regexec(&re, (*fb)->contents, 1, &m, REG_STARTEND);
      }
    t = ms_since(t0);
    if (*regexp < 0 || t < *regexp) *regexp = t;
  }
  regfree(&re);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: document-search_bench MAIN_FILE cold|warm\n");
    return 1;
  }
  info_install_session_hooks();
  setup_screen(80, 24);
  display_inhibited = 1;  // reports go to standard error; nothing is drawn
  NODE *top = info_get_node(argv[1], "Top", NODE_NAME_DEFAULT);
  if (!top) {
    fprintf(stderr, "document-search_bench: cannot read %s\n", argv[1]);
    return 1;
  }
  window_set_node_of_window(windows, top);
  remember_window_and_node(windows, top);
  active_window = windows;

  use_regex = 0;
  if (strcmp(argv[2], "cold") == 0) {
    double t = time_search(1);
    if (t < 0) return 1;
    printf("%.1f\n", t);
    return 0;
  }

  if (time_search(1) < 0) return 1;  // reads every subfile
  const int runs = 5;
  double literal = time_search(runs);
  use_regex = 1;
  double regexp = time_search(runs);
  double literal_bound, regexp_bound;
  size_t bytes = 0;
  lower_bounds(runs, &literal_bound, &regexp_bound, &bytes);
  if (literal < 0 || regexp < 0 || literal_bound < 0) return 1;
  printf("warm:   %.1f MB of text in memory\n", static_cast<double>(bytes) / 1e6);
  printf("warm:   literal search %.1f ms, memmem of the texts %.1f ms, ratio %.2f\n", literal,
         literal_bound, literal / literal_bound);
  printf("warm:   regexp search %.1f ms, one regexec per text %.1f ms, ratio %.2f\n", regexp,
         regexp_bound, regexp / regexp_bound);
  return 0;
}
