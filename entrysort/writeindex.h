// The formatted index: sorted raw index lines written as the macro calls
// that the typesetting macros read (initials, entries with their merged page
// lists, primary headings with their secondary lines).
#pragma once

#include <cstddef>
#include <cstdio>

// Writes the formatted index of the sorted lines to out, dropping
// duplicates. Lines are ended at their newline in place.
void writelines(char **lines, size_t count, FILE *out);
// Resets the output state before a file.
void init_index();
// Writes what one line adds to the index.
void indexify(char *line, FILE *out);
// Closes an open page list and releases the remembered texts.
void finish_index(FILE *out);
// The error number of the first write to out that failed since init_index,
// or 0.
int index_write_error();
