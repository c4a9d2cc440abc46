// Colour escape sequences in text (ESC [ digit [digit] m): the one scanner
// that rendering and the cleaning of manual pages share. Every other escape
// is shown in caret form, so that a document cannot drive the terminal.
#pragma once

#include <cstddef>

#include "mbiter.h"

// Length of the colour escape sequence at p (text ends at end), or 0.
size_t colour_sequence_length(const char *p, const char *end);
// True, with the length, when a colour escape sequence starts at iter and
// raw escapes are on. iter is the caller's copy.
bool ansi_escape(mbi_iterator iter, size_t *plen);
