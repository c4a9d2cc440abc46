// The index sorter's driver: the command line, the reading and checking of
// each raw index file, its split into lines, and the diagnostics.
#pragma once

#include <cstddef>
#include <vector>

// Input file names in command-line order, and each one's output name
// (null when none was given).
extern std::vector<const char *> infiles;
extern std::vector<const char *> outfiles;
extern int num_infiles;

// Set while the lines are split when the entries do not all start with the
// same letter; the output then writes a heading for each initial.
extern int need_initials;
// The upper-case first byte of the first line's sort key, 0 before it.
extern int first_initial;

// Runs the program: sorts every input file and writes its formatted index.
int entrysort_main(int argc, char **argv);

// Fills infiles, outfiles and num_infiles from the command line; a bad
// command line ends the program with the usage text.
void decode_command(int argc, char **argv);
// Writes the usage text (to standard output for status 0, else standard
// error) and ends the program with status.
[[noreturn]] void usage(int status);

// Reads, checks, sorts and writes one file of the given size.
void sort_in_core(const char *file, size_t size, const char *output);

// Outcome of reading a file whole.
enum read_result { READ_OK, READ_REOPEN_FAILED, READ_FAILED, READ_GREW };
// Reads at most size bytes of file into a new NUL-terminated buffer. A read
// error (errno set) and a file that has grown past size are failures.
read_result read_index_file(const char *file, size_t size, char **text, size_t *length);

// Splits text into lines, appending each line's start to lines; false when
// the text is not an index file. Sets first_initial and need_initials.
bool parsefile(char *text, size_t size, std::vector<char *> &lines);

// A new string made of the three strings.
char *concat3(const char *first, const char *second, const char *third);

// Diagnostics on standard error, each line beginning with the program name.
// error: the program goes on; fatal: it ends with status 1.
void error(const char *format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatal(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The system's error text for errno after the name; pfatal_with_name then
// ends the program with status 1.
void perror_with_name(const char *name);
[[noreturn]] void pfatal_with_name(const char *name);
