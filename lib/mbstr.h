// String helpers that work character by character in the locale's multibyte
// encoding. Invalid bytes compare and count as single characters.
#pragma once

#include <cstddef>

// Compares two strings ignoring case; <0, 0 or >0 as strcmp.
int mbscasecmp(const char *s1, const char *s2);
// As mbscasecmp for at most n characters.
int mbsncasecmp(const char *s1, const char *s2, size_t n);
// The first occurrence of the single-byte character c that is a character of
// its own (not a byte inside a multibyte character), or null.
char *mbschr(const char *s, int c);
// The number of characters of s.
size_t mbslen(const char *s);
