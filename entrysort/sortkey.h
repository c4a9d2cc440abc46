// Sort keys of raw index lines: where each key lies in a line, the
// character order, and the comparisons that the sort and the duplicate test
// use. A line starts at its command and ends at a newline or a NUL; keys are
// never copied, they are pointers into the line with a length.
#pragma once

#include <cstddef>
#include <cstdint>

// One sort key: where it starts and ends in a line, and how it compares.
struct KEYFIELD {
  int32_t startwords;  // words (or braced groups) skipped before the key starts
  int32_t startchars;  // bytes skipped after those
  int32_t endwords;    // words (or groups) from the line's start to the key's end; < 0: to the
                       // group's or line's end
  int32_t endchars;    // bytes skipped after those to find the end
  char ignore_blanks;  // skip blanks and tabs after the opening brace
  char fold_case;      // a case-folded key; text keys always compare through char_order
  char reverse;        // negate this key's comparison
  char numeric;        // compare the first decimal number in the key
  char positional;     // order by position in the file; no key uses it
  char braced;         // words are brace-delimited groups
};

// The keys in order of precedence: sort key text, page number, whole line.
extern KEYFIELD keyfields[3];
extern int num_keyfields;

// Order value of each byte: other bytes by value, then digits, then letters
// with upper and lower case alike.
extern int32_t char_order[256];

// Sets up the three keys of keyfields.
void init_keyfields();
// Fills char_order (and the dense ranks that key prefixes use).
void init_char_order();

// The start of key in line; *length receives the key's length in bytes.
const char *find_field(const KEYFIELD *key, const char *line, int32_t *length);
// Skips words blank-separated words, then blanks, then up to chars bytes.
const char *find_pos(const char *line, int32_t words, int32_t chars);
// Skips groups braced groups and enters the next one (skipping blanks when
// ignore_blanks is set), then up to chars bytes; stops at a newline or NUL.
const char *find_braced_pos(const char *line, int32_t groups, int32_t chars, int ignore_blanks);
// The brace that closes the group whose text starts at p, or the newline or
// NUL that ends the line first.
const char *find_braced_end(const char *p);
// Locates the first n braced groups of line in one scan: texts[i] receives
// the text of group i without its braces, or null when the line has no such
// group, and lengths[i] its length.
void find_groups(const char *line, int n, const char **texts, int32_t *lengths);

// A decimal number of any length: its significant digits (no leading zeros,
// none at all for zero), pointing into the text.
struct key_number {
  const char *digits;
  int32_t len;
};
// The number that starts at the first digit within the first length bytes
// of text (its digits may run past length); zero when there is none.
key_number find_value(const char *text, int32_t length);
// -1, 0 or 1 as a is less than, equal to or greater than b.
int compare_numbers(key_number a, key_number b);

// Compares one key of two lines, given the keys' texts and lengths.
int compare_field(const KEYFIELD *key, const char *a, int32_t alen, const char *b, int32_t blen);
// Compares two lines over every key; the sort order.
int compare_full(const char *a, const char *b);
// Compares two lines over their first n keys; the duplicate test.
int compare_general(const char *a, const char *b, int n);

// The keys of one line, located once so that the line can be compared with
// more than one other.
struct located_keys {
  const char *start[3];
  int32_t len[3];
};
// Locates the first n keys of line.
void locate_keys(const char *line, int n, located_keys *keys);
// compare_general of two lines whose first n keys are located.
int compare_located(const located_keys &a, const located_keys &b, int n);

// One line with its first key located before sorting, and its second when
// that is a number (the page), so that most comparisons read only this
// record. Offsets count from the line's start, which keeps the record small.
struct PREPARED_LINE {
  const char *line;  // the line's start
  uint64_t prefix;   // the first 8 bytes of a text first key as dense order ranks, big-endian
  int32_t key;       // the first key's offset (of its significant digits when numeric)
  int32_t key_len;   // its length in bytes (digit count when numeric)
  uint64_t page;     // a numeric second key: its value below 10^18, else PAGE_LONG | digits' offset
};

// Marks a page word that holds the offset of a number of 19 or more digits.
constexpr uint64_t PAGE_LONG = uint64_t(1) << 63;

// Locates line's first key (and a numeric second key) into p.
void prepare_line(PREPARED_LINE *p, const char *line);
// The same result as compare_full of the two lines.
int compare_prepared(const PREPARED_LINE &a, const PREPARED_LINE &b);

// Sorts lines in ascending order of compare_full through a table of
// prepared lines; false, with the lines untouched, when the table cannot be
// allocated.
bool sort_lines_prepared(char **lines, size_t n);
// Sorts lines in ascending order of compare_full, locating every key anew.
void sort_lines_full(char **lines, size_t n);
// Sorts lines through the prepared table when it can be had, else in full.
void sort_lines(char **lines, size_t n);
