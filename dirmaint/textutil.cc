/*
 * Each result is one block sized before copying, with a byte for the terminator; the caller owns
 * it, and copy_string needs n readable bytes.
 */
#include "textutil.h"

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
