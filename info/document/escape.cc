/*
 * Matches colour escapes by bounded byte checks; the iterator form also requires raw escapes to be
 * on.
 */
#include "document/escape.h"

#include <cctype>

#include "base/settings.h"

size_t colour_sequence_length(const char *p, const char *end) {
  if (end - p < 4 || p[0] != '\033' || p[1] != '[' || !isdigit(static_cast<unsigned char>(p[2])))
    return 0;
  // ESC[0m gives 4 and ESC[31m gives 5, but ESC[1;31m gives 0.
  if (p[3] == 'm') return 4;
  if (end - p >= 5 && isdigit(static_cast<unsigned char>(p[3])) && p[4] == 'm') return 5;
  return 0;
}

bool ansi_escape(mbi_iterator iter, size_t *plen) {
  if (!raw_escapes_p || !mbi_avail(iter)) return false;
  size_t n = colour_sequence_length(iter.cur, iter.limit);
  // On false, *plen is left unset.
  if (!n) return false;
  *plen = n;
  return true;
}
