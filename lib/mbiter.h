// Multibyte iteration: walks a text one character at a time in the locale's
// encoding. A byte that starts no valid character is one invalid one-byte
// character; an incomplete character at the end of the text is one invalid
// character made of the remaining bytes.
#pragma once

#include <cstddef>
#include <cwchar>

// One character of a text.
struct mbchar_t {
  const char *ptr;  // its first byte
  size_t bytes;     // its length in bytes (at least 1)
  wchar_t wc;       // the wide character, when valid
  bool valid;       // false for an invalid byte or an incomplete tail
};

// Decodes the character at p, of which at most avail bytes may be read, with
// a fresh conversion state. avail must be at least 1.
mbchar_t mb_decode(const char *p, size_t avail);

// An iterator over [text, text + len).
struct mbi_iterator {
  const char *cur;
  const char *limit;
  mbchar_t ch;
  bool have;  // ch holds the character at cur
};

void mbi_init(mbi_iterator &it, const char *text, size_t len);
// True while characters remain.
bool mbi_avail(mbi_iterator &it);
// The current character; only valid after mbi_avail returned true.
const mbchar_t &mbi_cur(mbi_iterator &it);
// Moves past the current character.
void mbi_advance(mbi_iterator &it);
