// The index of a manual: the entries of its index nodes collected and cached
// for one file at a time, the apropos scan over the indices of every manual
// of the dir menu, and the buffer and node of a virtual index.
#pragma once

#include <cstddef>
#include <cstdint>

struct FILE_BUFFER;
struct NODE;
struct REFERENCE;
struct TEXT_BUFFER;

// One index node of the collected index and the range of its entries in
// the concatenated list (numbered from 0, last inclusive).
struct INDEX_NODE_SPAN {
  char *name;  // the index node's name, owned
  int32_t first;
  int32_t last;
};

// The cache: the collected index of one file, that file's requested name,
// the name of its initial index node (the last readable one in tag order),
// and the span table (null-terminated).
extern REFERENCE **index_index;
extern char *initial_index_filename;
extern char *initial_index_nodename;
extern INDEX_NODE_SPAN **index_nodenames;
extern int index_nodenames_index;
extern int index_nodenames_slots;

// Collecting an index.

// A new reference array of fb's index entries (the menus of every node
// whose name contains "Index", in tag order; entries without a file get
// fb's requested name), or null when fb is null or has none. Records fb and
// its initial index node and rebuilds the span table.
REFERENCE **info_indices_of_file_buffer(FILE_BUFFER *fb);
// Appends the span of node's menu items to the span table.
void add_index_to_index_nodenames(REFERENCE **menu, NODE *node);
// The text, or "" for a missing one (entries may lack a file or a node).
inline const char *or_empty(const char *s) {
  return s ? s : "";
}
// Forgets which file the cache was collected for.
void forget_recorded_file();

// True when the label is string (len bytes) exactly, or string followed by
// " <N>".
int index_entry_matches(const REFERENCE *entry, const char *string, size_t len);

// Index apropos and the virtual index.

// A new reference array of the entries, in the indices of every manual of
// the dir menu, whose label contains string ignoring case; null when none.
// With inform, each scan is shown as a notice. The cache above is
// left as it was.
REFERENCE **apropos_in_all_indices(const char *search_string, int inform);
// Prints every apropos result for string on standard output as
// "(file)node" -- label, or reports that there is none.
void info_apropos(const char *string);
// Appends entry's line of the virtual index of the file named filename.
void format_reference(const REFERENCE *entry, const char *filename, TEXT_BUFFER *buf);
// A new FILE_BUFFER (not in the loaded-files table) that owns contents, the
// virtual index text of size bytes for filename, with its tags built.
FILE_BUFFER *create_virtindex_file_buffer(const char *filename, char *contents, size_t size);
// A new NODE for the one node of a virtual index buffer.
NODE *create_virtindex_node(FILE_BUFFER *file_buffer);
