// Node-text rendering: the printed forms and widths of characters, colour
// escape sequences and embedded tags in text, and the layout of a node's text
// in screen lines, wrapped or truncated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mbiter.h"

struct WINDOW;

// The printed form of a character's bytes starting at screen column pl_chars:
// caret forms for control bytes, blanks for a tab, octal for high bytes with
// ISO_Latin_p off. The result lives in a buffer reused by the next call.
const char *printed_representation(const char *bytes, size_t len, size_t pl_chars, size_t *plen);
// The bytes in octal ("\\351"), as a non-printable character of several
// bytes is shown; in the same reused buffer.
const char *display_octal_form(const char *bytes, size_t len, size_t *plen);
// Columns that byte c (0 to 255) takes at column k.
int character_width(int c, int k);
// Columns that a NUL-terminated string takes from column k.
int string_width(const char *string, int k);
// True, with the whole tag's length, when an embedded tag starts at iter;
// with handle set, the tag's text is passed to handle_tag.
bool info_tag(mbi_iterator iter, bool handle, size_t *plen);

// How one character of node text is laid out at a given column; shared by
// the node-text walk and the line-map scan so that both agree on every width.
struct CHAR_FORM {
  const char *form;  // bytes shown (points into the text, or into the printed-form buffer)
  size_t form_len;
  int64_t width;    // columns; for a newline or carriage return 1 (the walk widens it)
  size_t bytes;     // node-text bytes the character covers (a whole escape or tag)
  bool newline;     // newline or carriage return: ends the logical line
  bool tab;         // a tab: vanishes when it does not fit
  bool splittable;  // a printed form whose bytes are its columns, so it may be cut
};
// Classifies the character at iter (which must not be at its end) at column col.
void display_character_form(mbi_iterator &iter, int64_t col, bool handle_tags, CHAR_FORM *form);

// The physical-line callback of the walk: closure, physical and logical line
// numbers from the walk's start, the line's first byte in the node's text, its
// printed text (NUL-terminated), its byte length and its width in columns.
// Returns non-zero to stop the walk.
typedef int (*display_line_callback)(void *closure, size_t pl_num, size_t ll_num, const char *start,
                                     char *printed, size_t pl_bytes, size_t pl_chars);
// Lays the window's node text out in physical lines from start to the end of
// the node, passing each to callback; returns the number of lines passed.
size_t process_node_text(WINDOW *win, const char *start, int handle_tags,
                         display_line_callback callback, void *closure);
