/*
 * Defines the shared settings with their defaults, which hold until the command line, set-variable
 * or key file changes them.
 */
#include "base/settings.h"

int raw_escapes_p = 1;
int show_malformed_multibyte_p = 0;
int vi_keys_p = 0;

int ISO_Latin_p = 1;
int info_error_rings_bell_p = 1;
int auto_footnotes_p = 0;
int auto_tiling_p = 0;
int gc_compressed_files = 0;
int show_index_match = 1;
int info_scroll_behaviour = 0;
int cursor_movement_scrolls_p = 1;
int scroll_last_node = 0;
int min_search_length = 1;
