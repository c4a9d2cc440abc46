// Reporting errors and messages: every report of the reader goes through
// info_error. Before the session has its windows, reports are written to
// standard error; afterwards the session's sink shows them on the screen.
// Also the standard messages that commands refer to by name.
#pragma once

#include <cstdarg>
#include <cstddef>

// Set by every report; the interactive loop clears it before each key, and a
// command that repeats a step stops at the first step that reported.
extern int info_error_was_printed;

// Shows one report on the screen (text is its length len, without a final
// newline); false when the screen cannot show it now, and the report goes to
// standard error instead. Null until the session has its windows.
extern bool (*info_report_sink)(const char *text, size_t len);

// Reports a message: "info: MESSAGE" on standard error, or through the sink.
void info_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
void vinfo_error(const char *format, va_list ap);
// Reports the text of a message node (ending with its newline) as info_error
// reports a formatted message.
void info_report_text(const char *text, size_t len);

// Writes the len bytes at bytes to the descriptor fd, retrying short and
// interrupted writes, until all are written or a write fails. Safe in a
// signal handler: it allocates nothing and uses no stdio.
void write_all(int fd, const char *bytes, size_t len);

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
