// Diagnostics of dirmaint. Every message goes to standard error and starts
// with the program's fixed name, a colon and a blank.
#pragma once

#include <cstdarg>

// The name that every message of the program starts with.
extern const char *progname;

// Writes progname, ": ", the prefix and ": " when there is one, the formatted
// message and a newline on standard error.
void vdiag(const char *fmt, const char *prefix, va_list ap);

// Reports an error; the caller decides whether the run goes on.
void error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Reports a warning, prefixed with the untranslated word "warning".
void warning(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Reports the current errno for a file or command: "<error text> for <name>".
void perror_with_name(const char *name);
