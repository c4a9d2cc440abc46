#include "mbstr.h"

#include <cstring>
#include <cwctype>

#include "mbiter.h"

namespace {

// The case-folded value of a character: a lower-cased wide character for a
// valid one, its byte (above the range of wide characters) for an invalid one.
long fold(const mbchar_t &c) {
  if (c.valid) return static_cast<long>(towlower(static_cast<wint_t>(c.wc)));
  // Byte 0xff maps to 0x7fffffff and lower bytes to values just below it; an incomplete tail is
  // judged by its first byte alone.
  return 0x7fffffffL - 255 + static_cast<unsigned char>(*c.ptr);
}

int compare(const char *s1, const char *s2, size_t n, bool bounded) {
  if (s1 == s2) return 0;
  mbi_iterator a, b;
  mbi_init(a, s1, strlen(s1));
  mbi_init(b, s2, strlen(s2));
  for (size_t i = 0; !bounded || i < n; i++) {
    // The same ASCII byte on both sides is the same character, which folds
    // alike: no need to decode it. Names that share a long beginning (the
    // lines of a long list) are compared quickly so.
    if (a.cur < a.limit && b.cur < b.limit && *a.cur == *b.cur &&
        static_cast<unsigned char>(*a.cur) < 0x80) {
      a.cur++;
      b.cur++;
      continue;
    }
    bool ha = mbi_avail(a), hb = mbi_avail(b);
    if (!ha || !hb) return ha ? 1 : hb ? -1 : 0;
    long ca = fold(mbi_cur(a)), cb = fold(mbi_cur(b));
    if (ca != cb) return ca < cb ? -1 : 1;
    mbi_advance(a);
    mbi_advance(b);
  }
  return 0;
}

}  // namespace

int mbscasecmp(const char *s1, const char *s2) {
  return compare(s1, s2, 0, false);
}

int mbsncasecmp(const char *s1, const char *s2, size_t n) {
  return compare(s1, s2, n, true);
}

char *mbschr(const char *s, int c) {
  mbi_iterator it;
  size_t len = strlen(s);
  mbi_init(it, s, len);
  for (; mbi_avail(it); mbi_advance(it)) {
    const mbchar_t &ch = mbi_cur(it);
    // The length test keeps the lead byte of a longer character from matching.
    if (ch.bytes == 1 && static_cast<unsigned char>(*ch.ptr) == static_cast<unsigned char>(c))
      return const_cast<char *>(ch.ptr);
  }
  // The loop ends before the terminator, so a search for 0 is answered here.
  return c == 0 ? const_cast<char *>(s + len) : nullptr;
}

size_t mbslen(const char *s) {
  mbi_iterator it;
  mbi_init(it, s, strlen(s));
  size_t n = 0;
  for (; mbi_avail(it); mbi_advance(it))
    n++;
  return n;
}
