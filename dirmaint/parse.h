// The three views that dirmaint takes of its files: the nodes and section
// headers of the dir file, the directory entries and sections that a
// document declares for itself, and the dir file's menu lines that point to
// a document; with the comparisons of menu lines used to place entries.
#pragma once

#include <cstdint>

#include "dirfile.h"

// A section that new entries go into; lists are built newest first.
struct INPUT_SECTION {
  INPUT_SECTION *next;
  char *name;
  int missing;  // not found in the dir file: to be created
};

// A new directory entry; lists are built newest first.
struct INPUT_ENTRY {
  INPUT_ENTRY *next;
  char *text;  // menu line and continuation lines, owned, NUL-terminated
  int64_t text_len;
  INPUT_SECTION *entry_sections;       // first section of the entry's range
  INPUT_SECTION *entry_sections_tail;  // where the range ends (excluded); null: list end
  int missing_name;
  int missing_description;
  int missing_basename;  // the file name is still the ": (). " placeholder
};

// One section header in a node's menu.
struct DIR_SECTION {
  DIR_SECTION *next;
  char *name;       // the whole header line
  long start_line;  // the line after the header
  long end_line;    // the next header of the node, or the node's end
};

// One node of the dir file; the list runs in reverse file order.
struct DIR_NODE {
  DIR_NODE *next;
  char *name;              // from "Node:" in the header line, or null
  long start_line;         // the separator line
  long end_line;           // the next separator line, or the line count
  const char *menu_start;  // the line after "* Menu:", or null
  long menu_line;          // the "* Menu:" line, or -1
  DIR_SECTION *sections;
  DIR_SECTION *last_section;
};

// Compare the document's name with its directory and suffixes; the document
// itself is then not read.
extern int remove_exactly;

// Builds the node list of the dir file with the sections of each node.
DIR_NODE *parse_dir_file(FILE_LINE *lines, long count);

// Reads a document's section lines and entry blocks into the two lists
// (new elements in front); returns the number of entries made, or -1 after
// reporting a malformed entry block.
int parse_input(FILE_LINE *lines, long count, INPUT_SECTION **sections, INPUT_ENTRY **entries);

// Marks deleted every menu line whose file name matches name, with its
// continuation lines; returns 1 when it marked any.
int mark_entry_for_deletion(FILE_LINE *lines, long count, const char *name);

// 1 when the file name at text, within [text, line_end) and ended by
// terminator, names the document name.
int menu_item_equal(const char *text, const char *line_end, char terminator, const char *name);

// A new string: name without its compression suffix and its Info suffix.
char *strip_info_suffix(const char *name);

// 1 when the two menu lines have the same menu-item name.
int menu_line_equal(const char *a, long alen, const char *b, long blen);

// 1 when menu line a sorts before menu line b (a colon sorts first).
int menu_line_lessp(const char *a, long alen, const char *b, long blen);

// Whether the entry's section range holds a section of exactly that name.
bool entry_in_section(const INPUT_ENTRY *entry, const char *name);

// Order of new entries inside a new section: by name, case ignored, a name
// before the longer names that begin with it.
int compare_entries_text(const INPUT_ENTRY *a, const INPUT_ENTRY *b);

// Byte order of section names.
int compare_section_names(const INPUT_SECTION *a, const INPUT_SECTION *b);

// A new INPUT_ENTRY with no text and every flag clear.
INPUT_ENTRY *new_input_entry();

// Replaces an entry's text by a copy of [text, text + len).
void set_entry_text(INPUT_ENTRY *entry, const char *text, int64_t len);

// A new INPUT_SECTION, not yet linked.
INPUT_SECTION *new_input_section(char *name, int missing);
