// The keystroke record: every key handed out to the reader, one byte per
// key with no header or separators, written unbuffered (--dribble); read
// back with --restore.
#pragma once

#include <cstdio>

// The open keystroke record, or null.
extern FILE *info_dribble_file;

// Closes any open record, then creates or truncates filename and records
// into it; a file that cannot be opened leaves no record, silently.
void open_dribble_file(const char *filename);
// Flushes and closes the record, if one is open.
void close_dribble_file();
// Appends key to the record, if one is open.
void dribble(unsigned char key);
