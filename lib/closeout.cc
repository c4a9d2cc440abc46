#include "closeout.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "i18n.h"
#include "xalloc.h"

int close_stdout_status() {
  bool pending = __fpending(stdout) != 0;
  bool failed_before = ferror(stdout) != 0;
  errno = 0;
  if (fclose(stdout) != 0) {
    // A descriptor that was closed from the start is no error when nothing
    // was to be written to it.
    if (errno == EBADF && !pending && !failed_before) return 0;
    return errno ? errno : EIO;
  }
  return failed_before ? EIO : 0;
}

static void close_stdout() {
  int err = close_stdout_status();
  if (err == 0) return;
  fprintf(stderr, "%s: %s: %s\n", program_name, _("write error"), strerror(err));
  _exit(1);
}

void close_stdout_at_exit() {
  atexit(close_stdout);
}
