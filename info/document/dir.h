// The merged dir node: the menus of every "dir" and "localdir" file along
// the search path joined into the first dir file found, once per run.
#pragma once

#include <sys/stat.h>

#include <cstdint>

struct FILE_BUFFER;
struct SEARCH_BINDING;

// Merges every other dir and localdir file of the search path into the first
// dir file found for dirname, unless that buffer is merged already.
void maybe_build_dir_node(const char *dirname);
// True (and remembered) when the file's device and inode were not seen yet;
// an inode number of 0 never matches.
int new_dir_file_p(const struct stat *info);
// Forgets the dir files seen, as at start-up: the reader merges once per
// run, the unit tests once per test.
void dir_reset_for_tests();
// Appends the menu entries of a dir file's text (everything after its
// "* Menu:" line) to the end of the merged buffer's menu.
void add_menu_to_file_buffer(const char *contents, int64_t size, FILE_BUFFER *fb);
// Indexes fb's text once menus were added to it: the positions of its tag
// table, counted before the additions, move by what was inserted before
// them. The record of the additions is then dropped.
void index_merged_dir_buffer(FILE_BUFFER *fb);
// Inserts textlen bytes of text into fb's text at the binding's start; the
// buffer's length and the size in its status grow by textlen.
void insert_text_into_fb_at_binding(FILE_BUFFER *fb, const SEARCH_BINDING *binding,
                                    const char *text, int64_t textlen);
