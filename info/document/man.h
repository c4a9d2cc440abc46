// Manual pages shown as nodes of the pseudo-file "*manpages*": the man
// program formats a page the first time it is asked for, its overstrikes are
// cleaned, and the text is appended to the pseudo-file as a node of its own.
#pragma once

#include <cstdint>

struct NODE;
struct FILE_BUFFER;
struct REFERENCE;
struct SEARCH_BINDING;

// The page name and section of the last request ("printf(3)": "printf" and
// "3"; the section is null when the name has no parenthesis).
extern char *manpage_pagename;
extern char *manpage_section;

// Called when the pseudo-file's text moved as it grew: the nodes that point
// into old_text (old_len bytes) are to be replaced by nodes of the new text,
// which the old text outlives. The session sets it; null: nothing is held.
extern void (*manpage_text_moved_hook)(FILE_BUFFER *fb, const char *old_text, int64_t old_len);

// Forgets the man program found and the room of the pseudo-files' texts,
// as at start-up: for the unit tests, which give each test its own program
// and its own pseudo-file.
void manpage_reset_for_tests();

// The node of the manual page pagename, looked up in "*manpages*"; null when
// the page cannot be produced.
NODE *make_manpage_node(const char *pagename);
// The page's node in the pseudo-file, formatting and appending the page first
// when it is not there yet; null when it cannot be produced.
NODE *get_manpage_node(FILE_BUFFER *file_buffer, const char *pagename);
// A new, empty manual-page pseudo-file buffer.
FILE_BUFFER *create_manpage_file_buffer();
// A new NODE for the first page of the pseudo-file named pagename (case
// ignored), or null.
NODE *manpage_node_of_file_buffer(FILE_BUFFER *file_buffer, const char *pagename);

// The cleaned output of the man program for pagename (caller frees), or
// null: no program, a name taken for an option, no output within the
// time-out, or a program that failed.
char *get_manpage_contents(const char *pagename);
// The man program to run (caller frees): INFO_MAN_COMMAND when set, else
// "man" along PATH; null when there is none.
char *find_man_formatter();
// The first regular, executable file named filename in the ":"-list path
// (caller frees), or null. Empty elements are skipped.
char *executable_file_in_path(const char *filename, const char *path);
// Splits pagename into manpage_pagename and manpage_section.
void get_page_and_section(const char *pagename);
// The child-exit handler installed while the man program runs: reaps it.
void reap_children(int sig);
// Everything read from fd (caller frees, NUL-terminated) until its end, or
// null when nothing arrives within the time-out or the data is empty.
char *read_from_fd(int fd);
// Rewrites the NUL-terminated text in place without overstrikes: a
// backspace or form feed takes back the character before it. The node
// separator's byte 0x1F is dropped, so that a page is one node whatever it holds.
void clean_manpage(char *manpage);

// The binding over the page node's reference section (RELATED INFORMATION
// or SEE ALSO), reused by every call; null when the page has none.
SEARCH_BINDING *find_reference_section(NODE *node);
// The references ("ls(1)") of a page node's reference section, or null.
REFERENCE **xrefs_of_manpage(NODE *node);
// Start of the nearest page reference after offset (dir > 0) or before it
// (dir <= 0), or -1.
int64_t locate_manpage_xref(NODE *node, int64_t offset, int dir);
// The page references lying wholly inside the binding (over the node's
// text), or null.
REFERENCE **manpage_xrefs_in_binding(NODE *node, const SEARCH_BINDING *binding);
