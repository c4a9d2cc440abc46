// Signal handling: stop, background, interrupt, quit, window-size change and
// user signal 1 (and termination and hang-up, unless inherited ignored) hand
// the terminal back in its normal state before the signal takes its effect; when the reader goes
// on, the terminal is prepared again and the screen rebuilt at its (possibly new) size.
#pragma once

#include <csignal>

// Installs the handler for the seven signals, saving their previous actions,
// and for termination and hang-up unless they were inherited ignored.
void initialize_info_signal_handler();
// Adds the seven signals to set.
void mask_termsig(sigset_t *set);
// Installs the handler for sig, saving its previous action in *old.
void set_termsig(int sig, struct sigaction *old);
// Installs the saved action for sig.
void restore_termsig(int sig, const struct sigaction *saved);
// The handler. It does only what is safe in a handler (the terminal's modes
// and prepared control strings, re-sending the signal) and leaves the
// rebuild and redraw to the main flow (info_signal_pending_work).
void info_signal_proc(int sig);
// Descriptor that becomes readable when a handled signal left work for the
// main flow; -1 before the handler is installed. Waits for input watch it.
int info_signal_wakeup_fd();
// Does the work that handled signals left: re-reads the screen size,
// rebuilds the image and the windows and redraws. Returns 1 when it redrew.
int info_signal_pending_work();
// Drops the work that handled signals left, as at start-up: for the unit
// tests, whose signals must not leave a rebuild to the next test.
void signals_reset_for_tests();
// Re-reads the screen size and rebuilds image and windows, then redraws everything.
void reset_info_window_sizes();
// Clears the terminal and the image and redraws all windows and the cursor.
void redisplay_after_signal();
