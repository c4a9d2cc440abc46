// Index commands: index search with its next-match stepping, index apropos
// and the virtual index, on the index of the file shown in a window.
#pragma once

struct REFERENCE;
struct WINDOW;

// The index of the file of the window's node (see info_indices_of_file_buffer).
REFERENCE **info_indices_of_window(WINDOW *window);
// Starts a new index search in window: collects (or reuses) the index,
// takes string (read with completion when null or empty) and shows the
// first match.
void do_info_index_search(WINDOW *window, int count, const char *search_string);
// True when the index of the window's file has an entry labelled exactly
// string or containing it ignoring case; false for a null string.
int index_entry_exists(WINDOW *window, const char *string);
