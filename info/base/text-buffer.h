// A growable byte buffer with formatted appending, for messages, generated
// nodes and the expansion of embedded tags.
#pragma once

#include <cstdarg>
#include <cstddef>

// A growable byte buffer with formatted appending. The text is the first
// `used` bytes at `base`; it is NUL-terminated only just after a formatted append.
struct TEXT_BUFFER {
  char *base;
  size_t size;
  size_t used;
};

// An empty buffer without storage; the release of its storage.
void text_buffer_init(TEXT_BUFFER *buf);
void text_buffer_free(TEXT_BUFFER *buf);
// Makes room for n more bytes (exactly, at least 512 in all).
void text_buffer_alloc(TEXT_BUFFER *buf, size_t n);
// Appends len bytes of str, n copies of the byte c, or the byte c; the first
// two return the number of bytes appended.
size_t text_buffer_add_string(TEXT_BUFFER *buf, const char *str, size_t len);
size_t text_buffer_fill(TEXT_BUFFER *buf, int c, size_t n);
void text_buffer_add_char(TEXT_BUFFER *buf, int c);
// Appends the formatted text (the size doubles until it fits) and
// NUL-terminates it; returns the number of bytes appended.
size_t text_buffer_vprintf(TEXT_BUFFER *buf, const char *format, va_list ap);
size_t text_buffer_printf(TEXT_BUFFER *buf, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
