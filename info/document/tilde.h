// Expansion of a leading "~" or "~user" in file names.
#pragma once

// New copy (caller frees) of name with a leading "~" or "~user" expanded;
// null for null. An unknown user leaves the name as it is.
char *tilde_expand_word(const char *name);
// New copy of string with a tilde word at its start expanded.
char *tilde_expand(const char *string);
// Offset where a tilde word starts: 0 for "~..." or "", else the length.
int tilde_find_prefix(const char *string);
// Length of the tilde word at the start of string (up to the first "/").
int tilde_find_suffix(const char *string);
