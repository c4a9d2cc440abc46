// The key-binding compiler's core: the command names it knows, the source
// language compiler, and the compiled key file format with its writer.
#pragma once

#include <cstdio>

struct replace_file;

// The compiled key file: magic, version string and its NUL, sections, trailer.
inline constexpr unsigned char BINDCOMP_MAGIC[4] = {0x01, 'I', 'n', 'f'};
inline constexpr char BINDCOMP_VERSION[] = "5.1";
inline constexpr unsigned char BINDCOMP_TRAILER[4] = {'A', 'l', 'f', 'n'};

// Section codes.
enum : unsigned char {
  BINDCOMP_INFO_SECTION = 'i',  // Info-window key bindings
  BINDCOMP_EA_SECTION = 'e',    // echo-area key bindings
  BINDCOMP_VAR_SECTION = 'v',   // variable settings
};

// Limits of the source language.
enum : unsigned {
  BINDCOMP_SECTION_MAX = 500,  // bytes of one section, stop flag included
  BINDCOMP_KEY_MAX = 20,       // bytes of one key sequence
  BINDCOMP_ACTION_MAX = 79,    // characters of a command name
  BINDCOMP_VAR_MAX = 80,       // characters of a variable name or value
};

// The action number of the name "invalid": it unbinds its key.
inline constexpr int BINDCOMP_INVALID_ACTION = 121;

// One section being compiled. sections[] in compile() and the writer hold
// them in the order Info keys, echo-area keys, variables.
struct BINDCOMP_SECTION {
  unsigned int length;  // data bytes in use
  unsigned char data[BINDCOMP_SECTION_MAX];
};

// One command name that a binding may name, with its number.
struct FUNCTION_KEY {
  const char *name;
  unsigned char action;
};

// Every command name in command-table order, then {null, 0}.
extern const FUNCTION_KEY function_key_array[];

// The action number of name: 121 for "invalid", the command's number for a
// command name (exact match), -1 for anything else.
int lookup_action(const char *name);

// Appends count bytes to section; returns 0 (section unchanged) when they
// would take it past BINDCOMP_SECTION_MAX.
int add_to_section(BINDCOMP_SECTION *section, const unsigned char *bytes, unsigned count);

// Compiles the whole source read from stream (filename names it in
// messages) into sections[3]. Returns 1 when it had no error, 0 after the
// first error, which is reported.
int compile(FILE *stream, const char *filename, BINDCOMP_SECTION sections[3]);

// Reports a syntax error: "bindcomp: "FILE", line N: MESSAGE" on standard error.
void syntax_error(const char *filename, unsigned line, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// Writes the compiled key file to file's descriptor; key sections holding
// only the stop flag 0 are emptied first. Returns 0 as soon as a write fails.
int write_bindcomp_file(replace_file &file, BINDCOMP_SECTION sections[3]);

// Writes one section (code, length, data); nothing for an empty one.
int putsect(BINDCOMP_SECTION *section, int code, replace_file &file);

// Writes a section length as two base-64 digits, least significant first.
int putint(int value, replace_file &file);
