/*
 * Decodes characters through mbrtowc, with the iterator caching each one: mbi_avail decodes on
 * demand, mbi_cur hands out the cached result, and mbi_advance steps over its bytes and drops it.
 */
#include "mbiter.h"

#include <cstring>

mbchar_t mb_decode(const char *p, size_t avail) {
  mbchar_t c;
  c.ptr = p;
  mbstate_t state;
  memset(&state, 0, sizeof state);
  wchar_t wc = 0;
  size_t r = mbrtowc(&wc, p, avail, &state);
  if (r == static_cast<size_t>(-1)) {
    c.bytes = 1;
    c.wc = 0;
    c.valid = false;
  } else if (r == static_cast<size_t>(-2)) {
    c.bytes = avail;
    c.wc = 0;
    c.valid = false;
  } else {
    // mbrtowc returns 0 for a NUL character; counting one byte keeps the iterator moving past it.
    c.bytes = r == 0 ? 1 : r;
    c.wc = wc;
    c.valid = true;
  }
  return c;
}

void mbi_init(mbi_iterator &it, const char *text, size_t len) {
  it.cur = text;
  it.limit = text + len;
  it.have = false;
}

bool mbi_avail(mbi_iterator &it) {
  if (it.cur >= it.limit) return false;
  if (!it.have) {
    it.ch = mb_decode(it.cur, static_cast<size_t>(it.limit - it.cur));
    it.have = true;
  }
  return true;
}

const mbchar_t &mbi_cur(mbi_iterator &it) { return it.ch; }

void mbi_advance(mbi_iterator &it) {
  if (!it.have && !mbi_avail(it)) return;
  it.cur += it.ch.bytes;
  it.have = false;
}
