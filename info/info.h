// The reader's entry point and error reporting: command-line state, the
// standard messages, writing nodes out and printing them.
#pragma once

#include <cstdarg>
#include <cstdio>

struct NODE;
struct WINDOW;

// Runs the reader; main() only calls this.
int info_main(int argc, char **argv);

// Flags set by the command line and read elsewhere.
extern int raw_escapes_p;               // show colour escape sequences raw (default 1)
extern int show_malformed_multibyte_p;  // show invalid bytes instead of hiding them
extern int vi_keys_p;                   // --vi-keys: the vi-like default bindings

// Error reporting.
extern int info_error_was_printed;      // set by every report; cleared before each key
extern int info_windows_initialized_p;  // 0 until the session has its windows
extern int info_error_rings_bell_p;     // user variable errors-ring-bell (default 1)

// Reports a message: before the windows exist (or while display is
// inhibited) as "info: MESSAGE" on standard error, afterwards in the echo area.
void info_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
void vinfo_error(const char *format, va_list ap);

// The standard messages, filled from the catalogue by init_messages().
extern const char *msg_cant_find_node;
extern const char *msg_cant_file_node;
extern const char *msg_cant_find_window;
extern const char *msg_cant_find_point;
extern const char *msg_cant_kill_last;
extern const char *msg_no_menu_node;
extern const char *msg_no_foot_node;
extern const char *msg_no_xref_node;
extern const char *msg_no_pointer;
extern const char *msg_unknown_command;
extern const char *msg_term_too_dumb;
extern const char *msg_at_node_bottom;
extern const char *msg_at_node_top;
extern const char *msg_one_window;
extern const char *msg_win_too_small;
extern const char *msg_cant_make_help;
void init_messages();
