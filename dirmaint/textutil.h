// Small string helpers of dirmaint that return new, NUL-terminated strings
// allocated with xmalloc.
#pragma once

#include <string>

// The three strings joined.
char *concat(const char *s1, const char *s2, const char *s3);

// The first n bytes of text.
char *copy_string(const char *text, size_t n);

// printf into a std::string; fmt is always one of the program's own formats.
std::string format_string(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
