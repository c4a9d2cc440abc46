/*
 * Wraps the C allocator so that callers need no null checks: failures end in xalloc_die, which
 * operator new also reaches once xalloc_init has run.
 */
#include "xalloc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "i18n.h"

const char *program_name = "quillmark";

[[noreturn]] void xalloc_die() {
  fprintf(stderr, "%s: %s\n", program_name, _("memory exhausted"));
  fflush(stderr);
  exit(1);
}

static void new_handler() { xalloc_die(); }

void xalloc_init(const char *name) {
  program_name = name;
  std::set_new_handler(new_handler);
}

void *xmalloc(size_t n) {
  // malloc(0) may return null, which would be mistaken for exhaustion.
  void *p = malloc(n ? n : 1);
  if (!p) xalloc_die();
  return p;
}

void *xzalloc(size_t n) {
  void *p = calloc(n ? n : 1, 1);
  if (!p) xalloc_die();
  return p;
}

void *xrealloc(void *p, size_t n) {
  void *q = realloc(p, n ? n : 1);
  if (!q) xalloc_die();
  return q;
}

char *xstrdup(const char *s) { return xstrndup(s, strlen(s)); }

char *xstrndup(const char *s, size_t n) {
  size_t len = strnlen(s, n);
  char *p = static_cast<char *>(xmalloc(len + 1));
  memcpy(p, s, len);
  p[len] = '\0';
  return p;
}

void *x2nrealloc(void *p, size_t *pn, size_t s) {
  size_t n = *pn;
  if (s == 0) s = 1;
  if (!p) {
    if (n == 0) {
      // Start with about 128 bytes' worth of items.
      n = 128 / s;
      // Items larger than 128 bytes make the quotient 0, so start with one.
      n += !n;
    }
  } else {
    // Grow by half plus one; refuse sizes whose byte count would overflow.
    if (n >= (SIZE_MAX / 2 - 1) / s) xalloc_die();
    // 128 items become 193; the added one lets a count of 1 grow to 2.
    n += n / 2 + 1;
  }
  // Also covers a null p with a non-zero count, which skips the check above.
  if (n > SIZE_MAX / s) xalloc_die();
  *pn = n;
  return xrealloc(p, n * s);
}

void *x2realloc(void *p, size_t *pn) { return x2nrealloc(p, pn, 1); }
