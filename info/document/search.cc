#include "document/search.h"

#include <regex.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "base/report.h"
#include "document/nodes.h"
#include "i18n.h"
#include "xalloc.h"

SEARCH_BINDING *make_binding(char *buffer, int64_t start, int64_t end) {
  SEARCH_BINDING *b = static_cast<SEARCH_BINDING *>(xmalloc(sizeof(SEARCH_BINDING)));
  b->buffer = buffer;
  b->start = start;
  b->end = end;
  b->flags = 0;
  return b;
}

SEARCH_BINDING *copy_binding(const SEARCH_BINDING *binding) {
  SEARCH_BINDING *b = make_binding(binding->buffer, binding->start, binding->end);
  b->flags = binding->flags;
  return b;
}

namespace {

inline bool ascii_letter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The byte that matches c besides c itself: its letter case swapped in the
// locale's single-byte mapping (c itself when it has no other case). The
// digits, punctuation, blanks and controls of ASCII have no case in any locale.
inline unsigned char other_case(unsigned char c) {
  if (c < 0x80 && !ascii_letter(c)) return c;
  int u = toupper(c);
  if (u != c) return static_cast<unsigned char>(u);
  return static_cast<unsigned char>(tolower(c));
}

// How often a byte is met in Info text, roughly: the scan for a pattern
// skips with memchr to its rarest byte. Lower is rarer.
int commonness(unsigned char c) {
  if (c == ' ') return 5;
  if (c >= 'a' && c <= 'z') return 4;
  if (c == '\n') return 3;
  if (ascii_letter(c) || (c >= '0' && c <= '9') || c == '.' || c == ',') return 2;
  return 1;
}

// Literal pattern prepared for one search: its bytes, whether case is
// folded, and the anchor: the position of its rarest byte that matches only
// itself (npos when there is none), which memchr can skip to. Folding, only
// ASCII non-letters are sure to have no other case.
struct Pattern {
  const unsigned char *bytes;
  size_t len;
  bool fold;
  size_t anchor;

  bool matches_at(const char *text) const {
    const unsigned char *t = reinterpret_cast<const unsigned char *>(text);
    for (size_t i = 0; i < len; i++) {
      if (t[i] == bytes[i]) continue;
      if (!fold || t[i] != other_case(bytes[i])) return false;
    }
    return true;
  }
};

Pattern make_pattern(const char *string, uint32_t flags) {
  Pattern p{reinterpret_cast<const unsigned char *>(string), strlen(string),
            (flags & SB_FOLD_CASE) != 0, std::string::npos};
  int best = 0;
  for (size_t i = 0; i < p.len; i++) {
    unsigned char c = p.bytes[i];
    if (p.fold && (c >= 0x80 || ascii_letter(c))) continue;
    int rank = commonness(c);
    if (p.anchor == std::string::npos || rank < best) {
      p.anchor = i;
      best = rank;
    }
  }
  return p;
}

// Offset of the first match of p starting in [from, last], or -1.
int64_t find_forward(const char *text, const Pattern &p, int64_t from, int64_t last) {
  if (from > last) return -1;
  if (p.anchor != std::string::npos) {
    const size_t k = p.anchor;
    const char *pos = text + from + k;
    const char *end = text + last + k + 1;
    while (pos < end) {
      const char *hit = static_cast<const char *>(memchr(pos, p.bytes[k], end - pos));
      if (!hit) return -1;
      if (p.matches_at(hit - k)) return hit - k - text;
      pos = hit + 1;
    }
    return -1;
  }
  unsigned char first = p.bytes[0];
  unsigned char alt = other_case(first);
  for (int64_t i = from; i <= last; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c == first || c == alt) && p.matches_at(text + i)) return i;
  }
  return -1;
}

// Offset of the last match of p starting in [low, high], or -1.
int64_t find_backward(const char *text, const Pattern &p, int64_t low, int64_t high) {
  if (high < low) return -1;
  if (p.anchor != std::string::npos) {
    const size_t k = p.anchor;
    const char *base = text + low + k;
    size_t span = static_cast<size_t>(high - low + 1);
    while (span > 0) {
      const char *hit = static_cast<const char *>(memrchr(base, p.bytes[k], span));
      if (!hit) return -1;
      if (p.matches_at(hit - k)) return hit - k - text;
      span = static_cast<size_t>(hit - base);
    }
    return -1;
  }
  for (int64_t c = high; c >= low; c--)
    if (p.matches_at(text + c)) return c;
  return -1;
}

}  // namespace

int search(const char *string, const SEARCH_BINDING *binding, int64_t *poff) {
  if (binding->start > binding->end) return search_backward(string, binding, poff);
  return search_forward(string, binding, poff);
}

int search_forward(const char *string, const SEARCH_BINDING *binding, int64_t *poff) {
  Pattern p = make_pattern(string, binding->flags);
  int64_t start = binding->start < 0 ? 0 : binding->start;
  int64_t n = static_cast<int64_t>(p.len);
  int64_t found;
  if (n == 0)
    found = start <= binding->end ? start : -1;
  else
    found = find_forward(binding->buffer, p, start, binding->end - n);
  if (found < 0) return 1;
  *poff = (binding->flags & SB_FAR_END) ? found + n : found;
  return 0;
}

int search_backward(const char *string, const SEARCH_BINDING *binding, int64_t *poff) {
  Pattern p = make_pattern(string, binding->flags);
  int64_t n = static_cast<int64_t>(p.len);
  int64_t low = binding->end < 0 ? 0 : binding->end;
  // Candidates are matches lying wholly in [end, start), nearest to start first.
  int64_t c = binding->start - n;
  if (n > 0) c = find_backward(binding->buffer, p, low, c);
  if (c < low) return 1;
  *poff = (binding->flags & SB_FAR_END) ? c : c + n;
  return 0;
}

int64_t string_in_line(const char *string, const char *text) {
  const char *eol = strchrnul(text, '\n');
  SEARCH_BINDING b{const_cast<char *>(text), 0, eol - text, SB_FOLD_CASE | SB_FAR_END};
  int64_t off;
  if (search_forward(string, &b, &off) != 0) return -1;
  return off;
}

int looking_at(const char *string, const SEARCH_BINDING *binding) {
  Pattern p = make_pattern(string, binding->flags);
  if (binding->start < 0 || binding->start + static_cast<int64_t>(p.len) > binding->end) return 0;
  return p.matches_at(binding->buffer + binding->start) ? 1 : 0;
}

int64_t skip_whitespace(const char *text) {
  if (!text) return 0;
  int64_t i = 0;
  while (text[i] == ' ' || text[i] == '\t')
    i++;
  return i;
}

int64_t skip_whitespace_and_newlines(const char *text) {
  if (!text) return 0;
  int64_t i = 0;
  while (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')
    i++;
  return i;
}

int64_t skip_non_whitespace(const char *text) {
  if (!text) return 0;
  int64_t i = 0;
  while (text[i] && text[i] != ' ' && text[i] != '\t')
    i++;
  return i;
}

int64_t skip_node_characters_bounded(const char *text, int64_t len, int mode) {
  if (!text || len <= 0) return 0;
  if (mode == NODE_NAME_VERBATIM) {
    const char *nul = static_cast<const char *>(memchr(text, '\0', len));
    return nul ? nul - text : len;
  }
  if (text[0] == '.') return 0;
  bool paren = text[0] == '(';
  int level = 0;
  int64_t i = 0;
  for (; i < len && text[i]; i++) {
    char c = text[i];
    if (paren) {
      // Every "(" adds a level and every ")" takes one away, also below 0
      // after a stray ")": only a level above 0 keeps the name going.
      if (c == '(') {
        level++;
        continue;
      }
      if (c == ')') {
        level--;
        continue;
      }
      if (level > 0) continue;
    }
    if (c == '\t' || c == ',' || c == '\x7f') break;
    if (c == '\n' && mode != NODE_NAME_MULTILINE) break;
    if (paren && i > 0 && text[i - 1] == ')' && (c == ' ' || c == '.')) break;
    if (c == '.' && mode != NODE_NAME_PERIODS && i + 1 < len) {
      char next = text[i + 1];
      if (next == ' ' || next == '\t' || next == '\n' || next == ')') break;
    }
  }
  return i;
}

int64_t skip_node_characters(const char *text, int mode) {
  return skip_node_characters_bounded(text, INT64_MAX, mode);
}

int skip_node_separator(const char *text) {
  int i = 0;
  if (text[i] == '\f') i++;
  if (text[i] != '\x1f') return 0;
  i++;
  if (text[i] == '\f') i++;
  if (text[i] != '\n') return 0;
  return i + 1;
}

int64_t find_node_separator(const SEARCH_BINDING *binding) {
  const char *text = binding->buffer;
  int64_t start = binding->start < 0 ? 0 : binding->start;
  int64_t last = binding->end - 2;  // the last offset where a separator may begin
  int64_t pos = start;
  // Every separator holds a 0x1F, at most one byte after its start.
  while (pos <= last + 1) {
    const char *hit = static_cast<const char *>(memchr(text + pos, '\x1f', last + 2 - pos));
    if (!hit) return -1;
    int64_t at = hit - text;
    if (at - 1 >= start && at - 1 <= last && text[at - 1] == '\f' && skip_node_separator(hit - 1))
      return at - 1;
    if (at <= last && skip_node_separator(hit)) return at;
    pos = at + 1;
  }
  return -1;
}

int64_t skip_line(const char *text) {
  const char *eol = strchrnul(text, '\n');
  return (eol - text) + (*eol ? 1 : 0);
}

int64_t find_tags_table(const SEARCH_BINDING *binding) {
  SEARCH_BINDING b = *binding;
  for (;;) {
    int64_t sep = find_node_separator(&b);
    if (sep < 0) return -1;
    SEARCH_BINDING at{b.buffer, sep + skip_node_separator(b.buffer + sep), b.end, SB_FOLD_CASE};
    if (looking_at("Tag Table:\n", &at)) return sep;
    b.start = sep + 1;
  }
}

int64_t find_node_in_binding(const char *nodename, const SEARCH_BINDING *binding) {
  size_t namelen = strlen(nodename);
  SEARCH_BINDING b = *binding;
  for (;;) {
    int64_t sep = find_node_separator(&b);
    if (sep < 0) return -1;
    const char *header = b.buffer + sep + skip_node_separator(b.buffer + sep);
    int64_t label = string_in_line("Node:", header);
    if (label < 0) {
      b.start = sep + 1;
      continue;
    }
    const char *name = header + label;
    name += skip_whitespace(name);
    int64_t len = skip_node_characters(name, NODE_NAME_DEFAULT);
    if (static_cast<size_t>(len) == namelen && memcmp(name, nodename, namelen) == 0) return sep;
    b.start = name - b.buffer;
  }
}

// Regular-expression search.

namespace {

// The compiled expression held between calls, with the pattern (as passed
// in) and the case rule it was compiled for; held_pattern is null when
// nothing is held.
char *held_pattern = nullptr;
uint32_t held_fold = 0;
regex_t held_regex;

// Every match of the held expression in the range [cached_lo, cached_hi] of
// cached_text, in ascending order and without overlap: stepping from match to
// match in a node reads this table instead of matching again.
struct Match {
  int64_t start;
  int64_t end;  // just past the match
};
const char *cached_text = nullptr;
int64_t cached_lo = 0;
int64_t cached_hi = 0;
std::vector<Match> match_table;

// The pattern with a backslash before "n" or "t" turned into a newline or a
// tab; every other backslash reaches the compiler with what follows it.
std::string translate_escapes(const char *pattern) {
  std::string out;
  for (const char *p = pattern; *p; p++) {
    if (*p != '\\' || !p[1]) {
      out += *p;
      continue;
    }
    p++;
    if (*p == 'n')
      out += '\n';
    else if (*p == 't')
      out += '\t';
    else {
      out += '\\';
      out += *p;
    }
  }
  return out;
}

// Makes the held expression the one for pattern and fold; false (after the
// report) when it does not compile.
bool hold_expression(const char *pattern, uint32_t fold) {
  if (held_pattern && held_fold == fold && strcmp(held_pattern, pattern) == 0) return true;
  cached_text = nullptr;
  if (held_pattern) {
    free(held_pattern);
    held_pattern = nullptr;
    regfree(&held_regex);
  }
  held_fold = fold;
  std::string translated = translate_escapes(pattern);
  int cflags = REG_EXTENDED | REG_NEWLINE | (fold ? REG_ICASE : 0);
  int err = regcomp(&held_regex, translated.c_str(), cflags);
  if (err != 0) {
    size_t len = regerror(err, &held_regex, nullptr, 0);
    std::string message(len, '\0');
    regerror(err, &held_regex, message.data(), len);
    message.resize(strlen(message.c_str()));
    info_error(_("regexp error: %s"), message.c_str());
    return false;
  }
  held_pattern = xstrdup(pattern);
  return true;
}

// Collects every match of the held expression in [lo, hi] of text. The
// matcher is given the exact extent of each try (so no match runs past hi
// and nothing measures the rest of the text again at every match), and the
// byte it starts at counts as the beginning of a line.
void build_match_table(const char *text, int64_t lo, int64_t hi) {
  cached_text = text;
  cached_lo = lo;
  cached_hi = hi;
  match_table.clear();
  const int64_t max_extent = std::numeric_limits<regoff_t>::max();
  int64_t pos = lo;
  while (pos <= hi) {
    regmatch_t m;
    m.rm_so = 0;
    m.rm_eo = static_cast<regoff_t>(std::min(hi - pos, max_extent));
    if (regexec(&held_regex, text + pos, 1, &m, REG_STARTEND) != 0) break;
    int64_t start = pos + m.rm_so;
    int64_t end = pos + m.rm_eo;
    if (end == pos) {
      pos++;  // an empty match where the try began
      continue;
    }
    match_table.push_back(Match{start, end});
    pos = end;
  }
}

}  // namespace

void regexp_forget_text(const char *text, int64_t len) {
  const uintptr_t low = reinterpret_cast<uintptr_t>(text);
  const uintptr_t cached = reinterpret_cast<uintptr_t>(cached_text);
  if (cached_text && cached >= low && cached <= low + static_cast<uintptr_t>(len))
    cached_text = nullptr;
}

int regexp_search(const char *regexp, const SEARCH_BINDING *binding, int64_t *poff,
                  SEARCH_BINDING *pret) {
  if (!hold_expression(regexp, binding->flags & SB_FOLD_CASE)) return 2;
  bool backward = binding->end < binding->start;
  int64_t lo = std::max<int64_t>(0, backward ? binding->end : binding->start);
  int64_t hi = backward ? binding->start : binding->end;
  // The table serves every search of a range that it covers; another text,
  // or a range reaching past the one it was built for, builds it anew.
  if (cached_text != binding->buffer || lo < cached_lo || hi > cached_hi)
    build_match_table(binding->buffer, lo, hi);

  const Match *found = nullptr;
  if (backward) {
    // The last match starting at or before start (it may run past it).
    auto it = std::upper_bound(match_table.begin(), match_table.end(), binding->start,
                               [](int64_t off, const Match &m) { return off < m.start; });
    if (it != match_table.begin() && std::prev(it)->start >= lo) found = &*std::prev(it);
    if (found) *poff = found->start;
  } else {
    auto it = std::lower_bound(match_table.begin(), match_table.end(), binding->start,
                               [](const Match &m, int64_t off) { return m.start < off; });
    if (it != match_table.end() && it->end <= hi) found = &*it;
    if (found) *poff = (binding->flags & SB_FAR_END) ? found->end : found->start;
  }
  if (!found) return 1;
  if (pret) {
    pret->buffer = binding->buffer;
    pret->flags = binding->flags;
    pret->start = found->start;
    pret->end = found->end;
  }
  return 0;
}
