// Completing new directory entries that were given in parts, and laying
// every new entry out in the columns of the dir menu: the menu-item part,
// the description from a fixed column, wrapped at a fixed width with its
// continuation lines indented to a second column.
#pragma once

#include <string>
#include <string_view>

struct INPUT_ENTRY;

// Fills the ": (). " file-name placeholder with base in every entry that
// still has it.
void add_missing_basenames(INPUT_ENTRY *entries, const char *base);

// Gives every entry that lacks one a menu-item name: source itself when it
// starts with "*", else "* SOURCE: (SOURCE).".
void add_missing_names(INPUT_ENTRY *entries, const char *source);

// Appends the description to every entry that lacks one.
void add_missing_descriptions(INPUT_ENTRY *entries, std::string_view description);

// Splits an entry at its first period followed by a blank, tab or newline:
// the name up to and including it, and the rest joined into one paragraph
// ended by a newline. Returns false, with the whole text as the name, when
// there is no such period.
bool split_entry(std::string_view text, std::string_view *name, std::string *description);

// Lays one entry out: the description from column first_col, continuation
// lines from column cont_col, wrapped at width.
std::string format_entry(std::string_view name, std::string_view description, long first_col,
                         long cont_col, long width);

// Lays out every entry of the list; a value of -1 takes its default.
void reformat_new_entries(INPUT_ENTRY *entries, long first_col, long cont_col, long width);

// The column after byte c at column col.
long adjust_column(long col, char c);
