// Ranges of text to search or scan, and the literal-search and scanning
// primitives that every reader of Info text is built on.
#pragma once

#include <cstdint>

enum : uint32_t {
  SB_FOLD_CASE = 1,  // letters match in either case
  SB_FAR_END = 2,    // report the far end of a match in the search direction
};

// A range of text; end below start means a backward search.
struct SEARCH_BINDING {
  char *buffer;
  int64_t start;
  int64_t end;
  uint32_t flags;
};
