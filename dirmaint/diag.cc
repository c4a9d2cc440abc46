/*
 * Funnels the variadic reporters into vdiag, which alone writes to the stream.
 */
#include "diag.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "i18n.h"

const char *progname = "dirmaint";

void vdiag(const char *fmt, const char *prefix, va_list ap) {
  fprintf(stderr, "%s: ", progname);
  if (prefix) fprintf(stderr, "%s: ", prefix);
  // This uses up ap; the caller may then only va_end it.
  vfprintf(stderr, fmt, ap);
  fputc('\n', stderr);
}

void error(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vdiag(fmt, nullptr, ap);
  va_end(ap);
}

void warning(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vdiag(fmt, "warning", ap);
  va_end(ap);
}

void perror_with_name(const char *name) {
  // Fetched before any output, since stdio calls may change errno.
  const char *text = strerror(errno);
  error(_("%s for %s"), text, name);
}
