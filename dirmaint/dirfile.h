// The dir file and the document's Info file as files: opening them under the
// compression suffixes, reading them whole through their decompressor,
// splitting them into lines, creating a missing dir file from the template,
// and writing the dir file back with the queued new entries and sections.
#pragma once

#include <sys/types.h>

#include <string>

struct INPUT_ENTRY;
struct INPUT_SECTION;

// One line of a file; a line array ends with a record whose start is null.
struct FILE_LINE {
  const char *start;                    // first byte of the line
  INPUT_ENTRY **add_entries_before;     // new entries written before the line, in menu order
  INPUT_SECTION **add_sections_before;  // new sections whose block goes before the line
  long size;                            // bytes of the line, without its newline
  int num_sections_to_add;              // filled slots of add_sections_before
  int delete_p;                         // the line is not written back
};

// Test mode: no file is created or written.
extern int chicken_flag;
// When 0, only the first insertion in file order is written.
extern int add_entries_into_all_matching_sections;

// An input stream over a file's uncompressed text.
struct input_stream {
  int fd = -1;          // read from here
  pid_t pid = -1;       // the decompressor feeding fd, or -1
  std::string command;  // the decompressor's command, for messages
};

// Called with a file name when no file under any suffix could be opened.
// Returns false after reporting a failure.
typedef bool (*create_callback)(const char *name);

// Opens name, or name with a compression suffix, and starts its decompressor
// when its first bytes call for one. Sets the name actually opened and the
// compression program (null for none). Reports and returns false on failure.
bool open_possibly_compressed_file(const char *name, create_callback create,
                                   std::string *opened_name, const char **compression_program,
                                   input_stream *in);

// Reads the whole uncompressed text of a file; the buffer lives until the
// program ends and is not NUL-terminated. Returns null after reporting a
// failure (a missing file, a read error, a failed decompressor).
char *readfile(const char *name, long *size, create_callback create, std::string *opened_name,
               const char **compression_program);

// Creates the dir file from the template when no file of that name exists
// (not in test mode). Returns false after reporting a failure.
bool ensure_dirfile_exists(const char *name);

// The text of a new dir file.
std::string dirfile_template();

// Splits text into lines; the array ends with an empty end record and count
// receives the number of lines without it.
FILE_LINE *findlines(const char *text, long size, long *count);

// Writes the dir file under opened_name (through the compression program when
// there is one): the lines not marked deleted, with what is queued before
// each. The old file is replaced only once everything was written; returns
// false after reporting a failure, with the old file untouched.
bool output_dirfile(const char *opened_name, long line_count, FILE_LINE *lines, int num_entries,
                    INPUT_ENTRY *entries, const char *compression_program);
