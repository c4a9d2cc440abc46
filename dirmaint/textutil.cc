/*
 * Builds new strings by measuring first and then filling a buffer of exactly that size; the char *
 * results are allocated and belong to the caller.
 */
#include "textutil.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "xalloc.h"

char *concat(const char *s1, const char *s2, const char *s3) {
  size_t n1 = strlen(s1), n2 = strlen(s2), n3 = strlen(s3);
  char *r = static_cast<char *>(xmalloc(n1 + n2 + n3 + 1));
  memcpy(r, s1, n1);
  memcpy(r + n1, s2, n2);
  memcpy(r + n1 + n2, s3, n3);
  r[n1 + n2 + n3] = '\0';
  return r;
}

char *copy_string(const char *text, size_t n) {
  char *r = static_cast<char *>(xmalloc(n + 1));
  memcpy(r, text, n);
  r[n] = '\0';
  return r;
}

std::string format_string(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list again;
  // Formatting runs twice, and the first run uses up ap, so the second needs its own copy.
  va_copy(again, ap);
  int n = vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out;
  // An empty result or a formatting error gives an empty string.
  if (n > 0) {
    out.resize(static_cast<size_t>(n));
    vsnprintf(out.data(), out.size() + 1, fmt, again);
  }
  va_end(again);
  return out;
}
