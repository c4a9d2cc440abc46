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
  char *nodename;         // the TAG's name (not owned), or an owned copy (see Part notes)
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
  char *filename;     // the name the file was asked for by
  char *fullpath;     // the path it was found at
  struct stat stat;   // status when read: size and mtime are compared on reuse
  char *contents;     // NUL-terminated text, or null when dropped
  int64_t filesize;   // length of contents
  char **subfiles;    // null-terminated full paths of subfiles, or null
  TAG **tags;         // null-terminated tags, or null
  int32_t tags_slots; // capacity of tags
  uint32_t flags;     // NF_* bits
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
