// Small string helpers of dirmaint that return new, NUL-terminated strings
// allocated with xmalloc.
#pragma once

#include <cstddef>

// The three strings joined.
char *concat(const char *s1, const char *s2, const char *s3);

// The first n bytes of text.
char *copy_string(const char *text, size_t n);
