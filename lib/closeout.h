// Standard output of the batch programs: what they print there (help,
// version, notes, debug lines) is part of their result, so a write that
// failed must not end in exit status 0.
#pragma once

// Registers an exit handler that flushes and closes standard output; when
// that fails, or an earlier write to it failed, it reports
// "<program>: write error: <system text>" on standard error and ends the
// program with status 1 instead of the status it was exiting with.
void close_stdout_at_exit();

// The check itself: returns 0 when standard output was written and closed
// without error, else the error number (EIO when it is unknown).
int close_stdout_status();
