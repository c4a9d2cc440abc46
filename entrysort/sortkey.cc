#include "sortkey.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

KEYFIELD keyfields[3];
int num_keyfields = 3;
int32_t char_order[256];

// Dense ranks of the order values: every distinct value gets a number from
// 0 (byte 0, and the end of a key) up, which fits a byte because fewer than
// 256 values are distinct. Eight ranks packed big-endian compare as the
// first eight bytes of a key do.
static uint8_t order_rank[256];
static int32_t rank_order[256];

// Whether prepared lines carry the second key, a number, in their page
// word; set by prepare_line from keyfields.
static bool prepared_page_p;

void init_keyfields() {
  KEYFIELD blank = {};
  blank.endwords = -1;
  blank.endchars = -1;
  for (KEYFIELD &k : keyfields)
    k = blank;
  // The sort key: the text of the first group.
  keyfields[0].braced = 1;
  keyfields[0].fold_case = 1;
  // The page: the number in the second group.
  keyfields[1].braced = 1;
  keyfields[1].numeric = 1;
  keyfields[1].startwords = 1;
  // keyfields[2] is the whole line.
  num_keyfields = 3;
}

void init_char_order() {
  for (int i = 0; i < 256; i++)
    char_order[i] = i;
  for (int i = '0'; i <= '9'; i++)
    char_order[i] += 512;
  for (int i = 'a'; i <= 'z'; i++) {
    char_order[i] += 512;
    char_order[i - 'a' + 'A'] = char_order[i];
  }

  // Ranks follow the sorted distinct order values.
  int32_t values[256];
  memcpy(values, char_order, sizeof values);
  std::sort(values, values + 256);
  int32_t *end = std::unique(values, values + 256);
  for (int i = 0; i < 256; i++) {
    int rank = static_cast<int>(std::lower_bound(values, end, char_order[i]) - values);
    order_rank[i] = static_cast<uint8_t>(rank);
    rank_order[rank] = char_order[i];
  }
}

static inline bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
static inline bool at_line_end(char c) {
  return c == '\n' || c == '\0';
}

// Steps over up to chars bytes, stopping at the end of the line.
static const char *skip_chars(const char *p, int32_t chars) {
  for (int32_t i = 0; i < chars && !at_line_end(*p); i++)
    p++;
  return p;
}

const char *find_pos(const char *line, int32_t words, int32_t chars) {
  const char *p = line;
  for (int32_t w = 0; w < words; w++) {
    while (is_blank(*p))
      p++;
    while (!is_blank(*p) && !at_line_end(*p))
      p++;
    if (at_line_end(*p)) return p;
  }
  while (is_blank(*p))
    p++;
  return skip_chars(p, chars);
}

// Enters group number groups of line. *found tells whether its opening brace
// was reached; when it was not, the result is where the line ended.
static const char *enter_group(const char *line, int32_t groups, bool *found) {
  const char *p = line;
  *found = false;
  for (int32_t g = 0; g <= groups; g++) {
    while (*p != '{') {
      if (at_line_end(*p)) return p;
      p++;
    }
    p++;
    if (g == groups) break;
    // Braces are counted without regard to any escape character.
    for (int depth = 1; depth > 0; p++) {
      if (at_line_end(*p)) return p;
      if (*p == '{')
        depth++;
      else if (*p == '}')
        depth--;
    }
  }
  *found = true;
  return p;
}

const char *find_braced_pos(const char *line, int32_t groups, int32_t chars, int ignore_blanks) {
  bool found;
  const char *p = enter_group(line, groups, &found);
  if (!found) return p;
  if (ignore_blanks)
    while (is_blank(*p))
      p++;
  return skip_chars(p, chars);
}

const char *find_braced_end(const char *p) {
  for (int depth = 1;; p++) {
    if (at_line_end(*p)) return p;
    if (*p == '{')
      depth++;
    else if (*p == '}' && --depth == 0)
      return p;
  }
}

void find_groups(const char *line, int n, const char **texts, int32_t *lengths) {
  const char *p = line;
  int i = 0;
  for (; i < n; i++) {
    while (*p != '{' && !at_line_end(*p))
      p++;
    if (*p != '{') break;
    const char *end = find_braced_end(++p);
    texts[i] = p;
    lengths[i] = static_cast<int32_t>(end - p);
    if (at_line_end(*end)) {
      i++;
      break;
    }
    p = end + 1;
  }
  for (; i < n; i++) {
    texts[i] = nullptr;
    lengths[i] = 0;
  }
}

const char *find_field(const KEYFIELD *key, const char *line, int32_t *length) {
  const char *start =
      key->braced ? find_braced_pos(line, key->startwords, key->startchars, key->ignore_blanks)
                  : find_pos(line, key->startwords, key->startchars);
  const char *end;
  if (key->endwords < 0) {
    end = key->braced ? find_braced_end(start) : strchrnul(start, '\n');
  } else {
    end = key->braced ? find_braced_pos(line, key->endwords, key->endchars, 0)
                      : find_pos(line, key->endwords, key->endchars);
    if (end < start) end = start;
  }
  *length = static_cast<int32_t>(end - start);
  return start;
}

static inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

key_number find_value(const char *text, int32_t length) {
  for (int32_t i = 0; i < length; i++) {
    if (!is_digit(text[i])) continue;
    const char *p = text + i;
    while (*p == '0')
      p++;
    const char *q = p;
    while (is_digit(*q))
      q++;
    return {p, static_cast<int32_t>(q - p)};
  }
  return {text, 0};
}

int compare_numbers(key_number a, key_number b) {
  // Without leading zeros, the longer digit string is the larger number.
  if (a.len != b.len) return a.len < b.len ? -1 : 1;
  int c = memcmp(a.digits, b.digits, a.len);
  return (c > 0) - (c < 0);
}

int compare_field(const KEYFIELD *key, const char *a, int32_t alen, const char *b, int32_t blen) {
  if (key->numeric) return compare_numbers(find_value(a, alen), find_value(b, blen));

  // Equal bytes compare equal in both passes below; lines that share a sort
  // key are common, so this is worth a shortcut.
  if (alen == blen && memcmp(a, b, alen) == 0) return 0;
  const unsigned char *pa = reinterpret_cast<const unsigned char *>(a);
  const unsigned char *pb = reinterpret_cast<const unsigned char *>(b);
  // First by order values, case ignored; a key that has ended reads as 0.
  for (int32_t i = 0;; i++) {
    int ca = i < alen ? pa[i] : 0;
    int cb = i < blen ? pb[i] : 0;
    if (char_order[ca] != char_order[cb]) return char_order[ca] - char_order[cb];
    if (i >= alen) break;
  }
  // Then by bytes, reversed, so that of two keys equal but for case the one
  // with the lower-case letter comes first.
  for (int32_t i = 0;; i++) {
    int ca = i < alen ? pa[i] : 0;
    int cb = i < blen ? pb[i] : 0;
    if (ca != cb) return cb - ca;
    if (i >= alen) return 0;
  }
}

// Compares keys first to n - 1 of two lines.
static int compare_keys_from(int first, int n, const char *a, const char *b) {
  for (int k = first; k < n; k++) {
    const KEYFIELD *key = &keyfields[k];
    int32_t alen, blen;
    const char *ka = find_field(key, a, &alen);
    const char *kb = find_field(key, b, &blen);
    int c = compare_field(key, ka, alen, kb, blen);
    if (c) return key->reverse ? -c : c;
  }
  return 0;
}

int compare_general(const char *a, const char *b, int n) {
  return compare_keys_from(0, n, a, b);
}

int compare_full(const char *a, const char *b) {
  return compare_keys_from(0, num_keyfields, a, b);
}

void locate_keys(const char *line, int n, located_keys *keys) {
  for (int k = 0; k < n; k++)
    keys->start[k] = find_field(&keyfields[k], line, &keys->len[k]);
}

int compare_located(const located_keys &a, const located_keys &b, int n) {
  for (int k = 0; k < n; k++) {
    const KEYFIELD *key = &keyfields[k];
    int c = compare_field(key, a.start[k], a.len[k], b.start[k], b.len[k]);
    if (c) return key->reverse ? -c : c;
  }
  return 0;
}

void prepare_line(PREPARED_LINE *p, const char *line) {
  const KEYFIELD *key = &keyfields[0];
  int32_t len;
  const char *start = find_field(key, line, &len);
  p->line = line;
  p->prefix = 0;
  if (key->numeric) {
    key_number v = find_value(start, len);
    p->key = static_cast<int32_t>(v.digits - line);
    p->key_len = v.len;
  } else {
    p->key = static_cast<int32_t>(start - line);
    p->key_len = len;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(start);
    for (int32_t i = 0; i < 8; i++)
      p->prefix = p->prefix << 8 | (i < len ? order_rank[s[i]] : 0);
  }
  p->page = 0;
  prepared_page_p = num_keyfields > 1 && keyfields[1].numeric;
  if (prepared_page_p) {
    start = find_field(&keyfields[1], line, &len);
    key_number v = find_value(start, len);
    if (v.len <= 18) {
      for (int32_t i = 0; i < v.len; i++)
        p->page = p->page * 10 + (v.digits[i] - '0');
    } else {
      p->page = PAGE_LONG | static_cast<uint64_t>(v.digits - line);
    }
  }
}

// The number of a long page word.
static key_number long_page(const PREPARED_LINE &p) {
  const char *digits = p.line + (p.page & ~PAGE_LONG);
  const char *end = digits;
  while (is_digit(*end))
    end++;
  return {digits, static_cast<int32_t>(end - digits)};
}

// compare_numbers of the second keys of two prepared lines.
static int compare_pages(const PREPARED_LINE &a, const PREPARED_LINE &b) {
  if (!((a.page | b.page) & PAGE_LONG)) return (a.page > b.page) - (a.page < b.page);
  // A number of 19 digits or more is larger than any shorter one.
  if (!(a.page & PAGE_LONG)) return -1;
  if (!(b.page & PAGE_LONG)) return 1;
  return compare_numbers(long_page(a), long_page(b));
}

int compare_prepared(const PREPARED_LINE &a, const PREPARED_LINE &b) {
  const KEYFIELD *key = &keyfields[0];
  int c;
  if (key->numeric) {
    c = compare_numbers({a.line + a.key, a.key_len}, {b.line + b.key, b.key_len});
  } else if (a.prefix != b.prefix) {
    // The first differing rank is the first differing order value.
    int shift = 56 - (__builtin_clzll(a.prefix ^ b.prefix) & ~7);
    c = rank_order[a.prefix >> shift & 0xff] - rank_order[b.prefix >> shift & 0xff];
  } else {
    c = compare_field(key, a.line + a.key, a.key_len, b.line + b.key, b.key_len);
  }
  if (c) return key->reverse ? -c : c;
  if (!prepared_page_p) return compare_keys_from(1, num_keyfields, a.line, b.line);
  c = compare_pages(a, b);
  if (c) return keyfields[1].reverse ? -c : c;
  return compare_keys_from(2, num_keyfields, a.line, b.line);
}

bool sort_lines_prepared(char **lines, size_t n) {
  if (n > SIZE_MAX / sizeof(PREPARED_LINE)) return false;
  // The one allocation that may fail: without it the lines are sorted in full.
  PREPARED_LINE *prepared =
      static_cast<PREPARED_LINE *>(malloc((n ? n : 1) * sizeof(PREPARED_LINE)));
  if (!prepared) return false;
  for (size_t i = 0; i < n; i++)
    prepare_line(&prepared[i], lines[i]);
  std::sort(prepared, prepared + n, [](const PREPARED_LINE &a, const PREPARED_LINE &b) {
    return compare_prepared(a, b) < 0;
  });
  for (size_t i = 0; i < n; i++)
    lines[i] = const_cast<char *>(prepared[i].line);
  free(prepared);
  return true;
}

void sort_lines_full(char **lines, size_t n) {
  std::sort(lines, lines + n, [](const char *a, const char *b) { return compare_full(a, b) < 0; });
}

void sort_lines(char **lines, size_t n) {
  if (!sort_lines_prepared(lines, n)) sort_lines_full(lines, n);
}
