// Ranges of text to search or scan, and the literal-search and scanning
// primitives that every reader of Info text is built on.
#pragma once

#include <cstdint>

enum : uint32_t {
  SB_FOLD_CASE = 1,  // letters match in either case
  SB_FAR_END = 2,    // report the far end of a match in the search direction
};

// A range of text; end below start means a backward search.
struct SEARCH_BINDING {
  char *buffer;
  int64_t start;
  int64_t end;
  uint32_t flags;
};

// A new binding (caller frees) over buffer with no flags.
SEARCH_BINDING *make_binding(char *buffer, int64_t start, int64_t end);
// A new binding (caller frees) with the same four fields.
SEARCH_BINDING *copy_binding(const SEARCH_BINDING *binding);

// Regular-expression search (POSIX extended, newline-sensitive, case
// ignored with SB_FOLD_CASE; a backslash before "n" or "t" stands for a
// newline or a tab) in the binding's direction. *poff is the match's start, or its end for a
// forward search with SB_FAR_END; *pret (when given) receives the match's range. 0 when found, 1
// when not, 2 when the pattern does not compile (reported through info_error). The compiled pattern
// and the table of every match of the searched range are kept for the next call on the same text.
int regexp_search(const char *regexp, const SEARCH_BINDING *binding, int64_t *poff,
                  SEARCH_BINDING *pret);
// Forgets the table of matches when it was built for text within the len
// bytes at text, which are about to be freed: a later text at that address
// is matched afresh.
void regexp_forget_text(const char *text, int64_t len);

// Literal search in the binding's direction: 0 when found (*poff set), 1 when not.
int search(const char *string, const SEARCH_BINDING *binding, int64_t *poff);
// Forward: *poff is the match's start, or just past it with SB_FAR_END.
int search_forward(const char *string, const SEARCH_BINDING *binding, int64_t *poff);
// Backward (end below start): *poff is just past the match, or its start with SB_FAR_END.
int search_backward(const char *string, const SEARCH_BINDING *binding, int64_t *poff);

// Offset just past the first occurrence of string, in any case, in the first
// line of text (up to its first newline); -1 when absent.
int64_t string_in_line(const char *string, const char *text);
// 1 when the binding's search finds string at exactly its start, else 0.
int looking_at(const char *string, const SEARCH_BINDING *binding);

// Leading blanks and tabs (0 for null).
int64_t skip_whitespace(const char *text);
// Leading blanks, tabs and newlines (0 for null).
int64_t skip_whitespace_and_newlines(const char *text);
// Leading bytes before the first blank, tab or the end.
int64_t skip_non_whitespace(const char *text);
// Length of the node name at the start of text, read in mode (NODE_NAME_*).
int64_t skip_node_characters(const char *text, int mode);
// The same, never looking at len bytes or more (nor past a NUL).
int64_t skip_node_characters_bounded(const char *text, int64_t len, int mode);

// Offset of the first separator that begins from start up to end - 2, or -1.
int64_t find_node_separator(const SEARCH_BINDING *binding);
// Length of the separator at the start of text (2, 3 or 4), or 0.
int skip_node_separator(const char *text);
// Offset just past the first newline, or of the terminating NUL.
int64_t skip_line(const char *text);
// Offset of the first separator in the range followed by "Tag Table:\n" (any case), or -1.
int64_t find_tags_table(const SEARCH_BINDING *binding);
// Offset of the first separator in the range whose header line names nodename, or -1.
int64_t find_node_in_binding(const char *nodename, const SEARCH_BINDING *binding);
