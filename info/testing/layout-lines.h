// The physical lines of a node-text layout, as process_node_text passes
// them to its callback, for the tests of rendering and redisplay.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct Line {
  std::string text;
  size_t width;
  size_t start;    // offset of the line's first byte
  size_t logical;  // logical line number
};

struct Collected {
  const char *base;
  std::vector<Line> lines;
};

inline int collect(void *closure, size_t, size_t ll, const char *start, char *printed, size_t bytes,
                   size_t width) {
  Collected *c = static_cast<Collected *>(closure);
  c->lines.push_back(
      {std::string(printed, bytes), width, static_cast<size_t>(start - c->base), ll});
  return 0;
}
