// printf-style formatting into a std::string, for messages and labels built
// from the programs' own formats (never from document or user text).
#pragma once

#include <cstdarg>
#include <string>

// The formatted text.
std::string string_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same with the arguments as a va_list, which is left unused.
std::string string_vprintf(const char *format, va_list ap);
