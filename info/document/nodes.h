// Info files as nodes: the loaded-files table, tag tables, split documents,
// anchors, node lookup by name and node-name parsing.
#pragma once

#include <sys/stat.h>

#include <cstdint>

// Flags of NODE and FILE_BUFFER: one bit set used by both records.
enum : uint32_t {
  NF_TAG_TABLE = 0x01,   // file has a tag table / node found through one
  NF_INDIRECT = 0x02,    // split document / node lives in a subfile
  NF_RELOCATED = 0x04,   // node: tag position was wrong, node found nearby
  NF_COMPRESSED = 0x08,  // read through a decompressor
  NF_GENERATED = 0x10,   // made by the program
  NF_KEEP_TEXT = 0x20,   // file: text built in memory, never dropped
  NF_MANPAGE = 0x40,     // the manual-page pseudo-file / a manual-page node
  NF_ANCHOR = 0x80,      // node: reached through an anchor
};

// Node-name reading modes (where a node name ends in text).
enum {
  NODE_NAME_DEFAULT = 0,    // a newline ends a name
  NODE_NAME_MULTILINE = 1,  // cross references: a newline does not end it
  NODE_NAME_VERBATIM = 2,   // the whole rest of the text is the name
  NODE_NAME_PERIODS = 3,    // a period does not end the name
};

// One node as handed out. Belongs to its receiver (freed with free());
// its strings and text point into the file buffer.
struct NODE {
  const char *filename;   // full path of the file whose text holds the node; "" when generated
  const char *main_file;  // main file of a split document, or null
  char *nodename;         // the TAG's name (not owned); the "*" node and manual pages own a copy
  char *contents;         // the node's first byte: the header line, just after the separator
  int64_t nodelen;        // bytes of the node's text
  int64_t initial_point;  // where a window puts point; 0 except for anchors
  int64_t body_start;     // where the body starts after the header line
  uint32_t flags;         // NF_* bits
};

// One tag-table entry, owned by its FILE_BUFFER.
struct TAG {
  const char *filename;  // the file that holds the node (fullpath or a subfile path)
  char *nodename;        // owned
  int64_t nodestart;     // offset of the node's separator; for an anchor its position
  int64_t nodelen;       // -1: not yet located; 0: an anchor; else the exact length
};

// One loaded Info file or subfile. The records are never freed.
struct FILE_BUFFER {
  char *filename;      // the name the file was asked for by
  char *fullpath;      // the path it was found at
  struct stat stat;    // status when read: size and mtime are compared on reuse
  char *contents;      // NUL-terminated text, or null when dropped
  int64_t filesize;    // length of contents
  char **subfiles;     // null-terminated full paths of subfiles, or null
  TAG **tags;          // null-terminated tags, or null
  int32_t tags_slots;  // capacity of tags
  uint32_t flags;      // NF_* bits
};

// The loaded-files table: null-terminated, in load order.
extern FILE_BUFFER **info_loaded_files;
extern int32_t info_loaded_files_slots;

// Message of the last failure to find a file, or null.
extern const char *info_recent_file_error;

// Node-name parse results, overwritten by every parse; copy what you keep.
extern char *info_parsed_filename;
extern char *info_parsed_nodename;
extern int32_t info_parsed_line_number;

// Set by --strict-node-location: tag positions are trusted exactly.
extern int strict_node_location_p;

// Set while nodes are written out: a file found in the loaded-files table is
// used as it is, without taking its status to see whether it changed on disk.
// A walk over thousands of nodes then takes no status per node and writes one
// state of each file.
extern int info_trust_loaded_files_p;

// Node lookup.

// A new NODE (caller frees) for nodename in filename; nodename may carry a
// "(file)" part and a "(line N)" suffix. A null file means "dir", a missing
// node name "Top". Null when not found (info_recent_file_error may say why).
NODE *info_get_node(const char *filename, const char *nodename, int mode);
// A new NODE for nodename (null: "Top"; "*": the whole file) in fb, or null.
NODE *info_get_node_of_file_buffer(const char *nodename, FILE_BUFFER *fb);
// Sets node->body_start from its contents (never past the node's end).
void node_set_body_start(NODE *node);

// File buffers.

// The loaded buffer for filename, loading it (with its tags) when needed; null on failure.
FILE_BUFFER *info_find_file(const char *filename);
// As info_find_file; the tags are built only when get_tags is set.
FILE_BUFFER *info_find_file_internal(const char *filename, int get_tags);
// A buffer read afresh with its tags, not entered in the loaded-files table.
FILE_BUFFER *info_load_file(const char *filename);
// As info_load_file; the tags are built only when get_tags is set.
FILE_BUFFER *info_load_file_internal(const char *filename, int get_tags);
// (Re)builds fb's tags and subfiles from its text.
void build_tags_and_nodes(FILE_BUFFER *fb);
// A new empty buffer: no names, text, tags or subfiles, no flags.
FILE_BUFFER *make_file_buffer();
// Appends fb to the loaded-files table.
void remember_info_file(FILE_BUFFER *fb);
// Takes the first buffer named filename (asked-for name or full path) out of
// the table and gives up its names, text, tags and subfiles. Their memory is
// retired, not freed, since nodes handed out may still point into it.
void forget_info_file(const char *filename);
// Keeps p (a text, name or record that nodes handed out may still point
// into) for the rest of the run instead of freeing it; null is ignored.
void info_retire_memory(void *p);
// Frees every TAG, the tags array, every subfile path and the subfiles array.
void free_file_buffer_tags(FILE_BUFFER *fb);
// Frees a TAG and its name.
void free_info_tag(TAG *tag);
// Reads the text of a buffer whose text was dropped; it stays null on failure.
void info_reload_file_buffer_contents(FILE_BUFFER *fb);

// Node-name parsing.

// Parses "(file)node (line N)" from text in mode, into info_parsed_filename,
// info_parsed_nodename and info_parsed_line_number.
void info_parse_node(const char *text, int mode);
// The same, never looking at len bytes of text or more (nor past a NUL).
void info_parse_node_bounded(const char *text, int64_t len, int mode);
// Store a copy as the parsed file / node name; null or empty clears it.
void save_filename(const char *filename);
void save_nodename(const char *nodename);
// Store a copy of the first len bytes; null clears, len 0 stores "".
void saven_filename(const char *filename, int64_t len);
void saven_nodename(const char *nodename, int64_t len);

// Removes leading and trailing white space in place and turns every inner
// run into one blank.
void canonicalize_whitespace(char *string);
// True when node is not null and was generated by the program.
int internal_info_node_p(const NODE *node);
// Marks node as generated, named name (not copied); null is left alone.
void name_internal_node(NODE *node, char *name);
// New string (caller frees): "(file)node" for messages, or the node name
// alone for a node without a file.
char *node_printed_rep(const NODE *node);
