// Key maps and the command table.
#pragma once

// One key map: a slot for each of the 256 key bytes (defined with the key
// map operations).
struct KEYMAP;

// The top-level maps: for ordinary windows, and for the echo area while a
// line is read there.
extern KEYMAP *info_keymap;
extern KEYMAP *echo_area_keymap;
