// Searches of the document for a string or regular expression.
#pragma once

#include <cstdint>

struct FILE_BUFFER;
struct NODE;
struct SEARCH_BINDING;
struct WINDOW;

// Searches take their string as a regular expression (toggle-regexp flips it).
extern int use_regex;

// The last string of the prompting search commands (owned, null before the
// first one) and its capacity.
extern char *search_string;
extern int search_string_size;
// 1 forward, -1 backward, 0 before any prompting search command.
extern int last_search_direction;
// 1 when the last prompting search was search-case-sensitively, else 0.
extern int last_search_case_sensitive;

// The body of the five search commands: prompts when prompt is set, then
// searches count times (backward for a negative count) from the window's
// point, reporting failures; drops unused file texts at the end.
void info_search_1(WINDOW *window, int count, unsigned char key, int case_sensitive, int prompt);
// Searches from the window's point (or from the match in resbnd, when given
// and its start is not -1) through the current node and then every node of
// the document in tag-table order, wrapping at either end; dir is 1 or -1.
// 0 when found (the window then shows the match); -1 when not found, when
// C-g was typed ahead, or when the regular expression does not compile.
int info_search_internal(const char *string, WINDOW *window, int dir, int case_sensitive,
                         SEARCH_BINDING *resbnd);
// Searches one node from start (literally, or as a regular expression with
// match_regexp), first in its name when match_nodename is set. 0 when found
// (*poff the offset; a given window moves there), 1 when not, 2 for a
// regular expression that does not compile, -1 for a negative start.
int info_search_in_node_internal(const char *string, NODE *node, int64_t start, WINDOW *window,
                                 int dir, int case_sensitive, int match_nodename, int match_regexp,
                                 int64_t *poff, SEARCH_BINDING *resbnd);
// As above without the node-name match: the offset of the match, or -1.
int64_t info_search_in_node(const char *string, NODE *node, int64_t start, WINDOW *window, int dir,
                            int case_sensitive, int match_regexp);
// The offset of label in node from start (forward, case ignored), cutting
// the label back word by word until it is found; -1 when no part is. A
// regular expression only when match_regexp and use_regex are both set.
int64_t info_target_search_node(NODE *node, const char *label, int64_t start, int match_regexp);
// The loaded file of the window's node (by its main file, else its file),
// or null when the window has no node or the node names no file.
FILE_BUFFER *file_buffer_of_window(WINDOW *window);
// True when string holds an upper-case letter (the search then heeds case).
bool has_upper_case(const char *string);
// Where a literal search backward starts so that it takes the nearest match
// that begins before offset, as a regular-expression search does: the
// literal search takes only a match that ends by its start, so the start
// lies one match length on. Also a match that ends just where the next one
// begins is then found.
int64_t literal_start_before(const WINDOW *window, int64_t offset, const char *string);
