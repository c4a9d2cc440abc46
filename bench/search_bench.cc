// Regular-expression search through a large node: stepping from match to
// match forward and backward (as repeated search-next and search-previous
// do) beside one pass of the matcher over the same text, the lower bound.
#include <regex.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "document/search.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Matches of pattern in text found by one pass of the matcher.
long one_pass(const char *pattern, const std::string &text) {
  regex_t re;
  regcomp(&re, pattern, REG_EXTENDED | REG_NEWLINE);
  long n = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    regmatch_t m;
    m.rm_so = 0;
    m.rm_eo = static_cast<regoff_t>(text.size() - pos);
    if (regexec(&re, text.data() + pos, 1, &m, REG_STARTEND) != 0) break;
    n++;
    pos += m.rm_eo > m.rm_so ? m.rm_eo : m.rm_so + 1;
  }
  regfree(&re);
  return n;
}

}  // namespace

int main() {
  const char *pattern = "^ab[0-9]+";
  std::string text;
  for (int i = 0; i < 500000; i++)
    text += "ab" + std::to_string(i) + " some text on a line of a large node\n";
  // A fresh copy for each direction, so that each starts with no table.
  std::string forward_text = text, backward_text = text;

  auto t0 = std::chrono::steady_clock::now();
  long bound = one_pass(pattern, text);
  double bound_s = seconds_since(t0);

  t0 = std::chrono::steady_clock::now();
  SEARCH_BINDING b{forward_text.data(), 0, static_cast<int64_t>(forward_text.size()), 0};
  long forward = 0;
  int64_t off;
  while (regexp_search(pattern, &b, &off, nullptr) == 0) {
    forward++;
    b.start = off + 1;
  }
  double forward_s = seconds_since(t0);

  t0 = std::chrono::steady_clock::now();
  b = SEARCH_BINDING{backward_text.data(), static_cast<int64_t>(backward_text.size()), 0, 0};
  long backward = 0;
  while (b.start > 0 && regexp_search(pattern, &b, &off, nullptr) == 0) {
    backward++;
    b.start = off - 1;
  }
  double backward_s = seconds_since(t0);

  printf("node of %.1f MB, %ld matches\n", static_cast<double>(text.size()) / 1e6, bound);
  printf("one pass of the matcher:        %8.3f s\n", bound_s);
  printf("every match, forward steps:     %8.3f s (%ld matches)  ratio %.2f\n", forward_s, forward,
         forward_s / bound_s);
  printf("every match, backward steps:    %8.3f s (%ld matches)  ratio %.2f\n", backward_s,
         backward, backward_s / bound_s);
  return forward == bound && backward == bound ? 0 : 1;
}
