/*
 * Holds the two top-level key map pointers, null at start.
 */
#include "infomap.h"

KEYMAP *info_keymap = nullptr;
KEYMAP *echo_area_keymap = nullptr;
