// Manual pages shown as nodes of the pseudo-file "*manpages*".
#pragma once

struct NODE;
struct FILE_BUFFER;
struct REFERENCE;

// A node for the manual page pagename, or null when there is none.
NODE *make_manpage_node(const char *pagename);
// The node of pagename in the manual-page pseudo-file, or null.
NODE *get_manpage_node(FILE_BUFFER *file_buffer, const char *pagename);
// The manual-page pseudo-file buffer.
FILE_BUFFER *create_manpage_file_buffer();
// The references of a manual-page node's reference section, or null.
REFERENCE **xrefs_of_manpage(NODE *node);
