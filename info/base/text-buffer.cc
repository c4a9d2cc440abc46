/*
 * Keeps a byte buffer as base, size and used, and grows it through xrealloc as text is appended.
 * The byte appends reserve exact room through text_buffer_alloc, while the formatted ones double
 * the size and retry. A buffer must pass through text_buffer_init first, and base may move on any
 * append.
 */
#include "base/text-buffer.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "xalloc.h"

void text_buffer_init(TEXT_BUFFER *buf) {
  buf->base = nullptr;
  buf->size = 0;
  buf->used = 0;
}

// The fields keep their old values, so the buffer needs text_buffer_init before it is used again.
void text_buffer_free(TEXT_BUFFER *buf) {
  free(buf->base);
}

void text_buffer_alloc(TEXT_BUFFER *buf, size_t n) {
  // With 3 bytes used, adding 600 gives a size of 603; adding 3 to an empty buffer gives 512.
  if (buf->size < buf->used + n) {
    buf->size = buf->used + n;
    if (buf->size < 512) buf->size = 512;
    buf->base = static_cast<char *>(xrealloc(buf->base, buf->size));
  }
}

size_t text_buffer_add_string(TEXT_BUFFER *buf, const char *str, size_t len) {
  text_buffer_alloc(buf, len);
  if (len) memcpy(buf->base + buf->used, str, len);
  buf->used += len;
  return len;
}

size_t text_buffer_fill(TEXT_BUFFER *buf, int c, size_t n) {
  text_buffer_alloc(buf, n);
  if (n) memset(buf->base + buf->used, c, n);
  buf->used += n;
  return n;
}

void text_buffer_add_char(TEXT_BUFFER *buf, int c) {
  text_buffer_alloc(buf, 1);
  buf->base[buf->used++] = static_cast<char>(c);
}

size_t text_buffer_vprintf(TEXT_BUFFER *buf, const char *format, va_list ap) {
  if (!buf->base) {
    if (buf->size == 0) buf->size = 512;
    buf->base = static_cast<char *>(xmalloc(buf->size));
  }
  for (;;) {
    // vsnprintf consumes its argument list, so each try needs a fresh copy.
    va_list copy;
    va_copy(copy, ap);
    size_t avail = buf->size - buf->used;
    int n = vsnprintf(buf->base + buf->used, avail, format, copy);
    va_end(copy);
    if (n < 0) {
      // A formatting error cannot be mended by more room: end the append
      // with nothing added instead of doubling the buffer for ever.
      if (buf->used < buf->size) buf->base[buf->used] = '\0';
      return 0;
    }
    // n leaves out the NUL, so a text of exactly avail bytes does not fit and goes round again.
    if (static_cast<size_t>(n) < avail) {
      buf->used += static_cast<size_t>(n);
      return static_cast<size_t>(n);
    }
    if (buf->size > SIZE_MAX / 2) xalloc_die();
    buf->size *= 2;
    buf->base = static_cast<char *>(xrealloc(buf->base, buf->size));
  }
}

size_t text_buffer_printf(TEXT_BUFFER *buf, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  size_t n = text_buffer_vprintf(buf, format, ap);
  va_end(ap);
  return n;
}
