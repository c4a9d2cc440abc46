// The update of the dir file: reading both files, deciding which entries go
// into which sections, deleting a document's entries, placing new entries in
// menu order, creating missing sections in the Top node, and writing the
// dir file back (or, in test mode, saying that it was not written).
#pragma once

#include <regex.h>

struct INPUT_ENTRY;
struct INPUT_SECTION;
struct FILE_LINE;

// Lay new entries out in columns.
extern int indent_flag;
// Keep existing entries of the same name, and sections that become empty.
extern int keep_old_flag;
// New sections go in alphabetical order among Top's sections; else at its end.
extern int order_new_sections_alphabetically_flag;
// Sections of the dir file whose names match this get the entries, or null.
extern regex_t *psecreg;

// What the command line asked for.
struct dirmaint_request {
  const char *infile = nullptr;           // the document's Info file
  const char *dirfile = nullptr;          // the dir file
  INPUT_ENTRY *entries_to_add = nullptr;  // entries given on the command line, newest first
  int num_entries_to_add = 0;
  INPUT_SECTION *input_sections = nullptr;  // sections given on the command line, newest first
  bool delete_p = false;
  bool quiet_p = false;
  bool debug_p = false;
  long calign = -1;    // description column of an entry's first line
  long align = -1;     // column of continuation lines
  long maxwidth = -1;  // wrap width
};

// Carries out the request; returns the exit status.
int dirmaint_update(dirmaint_request &req);

// Queues entry before line index of lines, in menu order among the entries
// queued there already; num_entries is the number of new entries.
void insert_entry_here(INPUT_ENTRY *entry, long index, FILE_LINE *lines, int num_entries);
