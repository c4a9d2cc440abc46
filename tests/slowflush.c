/* For hunting races in the end-to-end tests: preloaded into the reader
   (QM_SLOW_FLUSH_US=N ctest -R e2e_), every flush of output to a terminal
   waits N microseconds first. The reader flushes each row it draws, so a
   drawing stays half done for a while, and a test that reads the screen
   before the drawing it waited for has ended fails every time instead of
   once in a while under load. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int fflush(FILE *stream) {
  static int (*real_fflush)(FILE *);
  if (!real_fflush) real_fflush = (int (*)(FILE *))dlsym(RTLD_NEXT, "fflush");
  /* isatty sets errno on a file that is no terminal: the caller may look
     at errno after the flush. */
  int saved = errno;
  int terminal = stream && isatty(fileno(stream));
  errno = saved;
  if (terminal) {
    const char *us = getenv("QM_SLOW_FLUSH_US");
    if (us && *us) usleep((useconds_t)atoi(us));
    errno = saved;
  }
  return real_fflush(stream);
}
