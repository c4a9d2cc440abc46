// Keyboard input: the pushed-back key, the typeahead ring, reading from the
// terminal or a --restore file, and recording keys with --dribble.
#pragma once

#include <cstdio>

// Reads keys from filename before the terminal (--restore), with the
// display inhibited until it ends; a file that cannot be opened is ignored.
void info_set_input_from_file(const char *filename);

// Input and typeahead. A key is one byte; the high bit marks a meta key.

// The stream keys are read from (only its descriptor is used); null until
// the session or --restore chooses one.
extern FILE *info_input_stream;

// The next key: a pushed-back key, else the typeahead ring, else a read from
// the input stream. Every key handed out is recorded with --dribble. When
// the terminal's input ends the terminal is restored and the program exits
// with status 0.
unsigned char info_get_input_char();
// Gathers waiting keys; 1 when the typeahead ring is not empty (a
// pushed-back key does not count). Redisplay stops early while it is 1.
int info_any_buffered_input_p();
// Makes key the pushed-back key, handed out before anything else.
void info_set_pending_input(unsigned char key);
// The pushed-back key, or 0.
int info_input_pending_p();
// Drops the pushed-back key.
void info_clear_pending_input();
// Moves the keys that can be read without waiting into the ring.
void info_gather_typeahead();
// Stores one typed key in the ring; C-g empties the ring and becomes the
// pushed-back key instead.
void info_push_typeahead(unsigned char key);
// Free places in the ring (at most 511).
int info_input_buffer_space_available();
// 1 and the oldest key of the ring in *key, or 0 when the ring is empty.
int info_get_key_from_typeahead(unsigned char *key);

// The keystroke record: every key handed out to the reader, one byte per
// key with no header or separators, written unbuffered (--dribble); read
// back with --restore.

// The open keystroke record, or null.
extern FILE *info_dribble_file;

// Closes any open record, then creates or truncates filename and records
// into it; a file that cannot be opened leaves no record, silently.
void open_dribble_file(const char *filename);
// Flushes and closes the record, if one is open.
void close_dribble_file();
// Appends key to the record, if one is open.
void dribble(unsigned char key);
// The descriptor keys are read from: the input stream's (--restore or the
// terminal), else standard input.
int info_input_fd();
