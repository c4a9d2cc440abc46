/*
 * Measures the text with one vsnprintf pass and writes it with a second, each consuming its own
 * copy of ap.
 */
#include "strformat.h"

#include <cstdio>

std::string string_vprintf(const char *format, va_list ap) {
  va_list again;
  va_copy(again, ap);
  int n = vsnprintf(nullptr, 0, format, again);
  va_end(again);
  std::string out;
  // A formatting error (negative n) gives an empty string.
  if (n > 0) {
    out.resize(static_cast<size_t>(n));
    va_copy(again, ap);
    vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
  }
  return out;
}

std::string string_printf(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string out = string_vprintf(format, ap);
  va_end(ap);
  return out;
}
