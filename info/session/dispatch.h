// Key dispatch: key sequences through the key maps, the numeric argument,
// and the commands that belong to dispatch itself.
// Commands: numeric-arg-digit-loop, add-digit-to-numeric-arg, universal-argument, abort-key, quit,
// do-lowercase-version.
#pragma once

#include <cstdint>

#include "session/keymap.h"

// The keys of the sequence being dispatched, NUL-terminated, and its length.
extern char *info_keyseq;
extern int info_keyseq_index;
extern int info_keyseq_size;
// 1 once the sequence was echoed in the echo area.
extern int info_keyseq_displayed_p;
// The numeric argument: a command's count is info_numeric_arg *
// info_numeric_arg_sign; info_explicit_arg is 1 once a digit was typed.
extern int info_numeric_arg;
extern int info_numeric_arg_sign;
extern int info_explicit_arg;

// Runs what key is bound to in map, reading more keys for a prefix key.
void info_dispatch_on_key(unsigned char key, KEYMAP *map);
// The next key of a sequence; echoes the sequence when the user pauses.
unsigned char info_get_another_input_char();
// Empties the current key sequence.
void initialize_keyseq();
// Appends key to the current key sequence.
void add_char_to_keyseq(unsigned char key);
// Shows the current sequence in the echo area, with a trailing "-" when
// more keys are expected.
void display_info_keyseq(int expecting_future_input);
// Reports the NUL-terminated key sequence as bound to nothing.
void dispatch_error(const char *keyseq);
// Count 1, sign +1, not explicit.
void info_initialize_numeric_arg();
// The commands abort-key, move-to-window-line, redraw-display, quit,
// do-lowercase-version, universal-argument, add-digit-to-numeric-arg and
// numeric-arg-digit-loop are declared with the command table (session/command-table.h).
// An int product or sum that saturates instead of overflowing.
int saturate(int64_t value);
