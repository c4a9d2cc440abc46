// The reader's settings that units of several layers read: flags of the
// command line and the user variables whose commands live above the units
// that consult them. Each is a plain int, set from the command line, by
// set-variable or from the compiled key file.
#pragma once

// Command-line flags.
extern int raw_escapes_p;               // show colour escape sequences raw (default 1)
extern int show_malformed_multibyte_p;  // show invalid bytes instead of hiding them
extern int vi_keys_p;                   // --vi-keys: the vi-like default bindings

// User variables (their names in the table of variables.cc).
extern int ISO_Latin_p;              // ISO-Latin: bytes 128 to 255 shown as themselves (default 1)
extern int info_error_rings_bell_p;  // errors-ring-bell (default 1)
extern int auto_footnotes_p;         // automatic-footnotes
extern int auto_tiling_p;            // automatic-tiling: retile after split and delete
extern int gc_compressed_files;      // gc-compressed-files
extern int show_index_match;         // show-index-match (default 1)
extern int info_scroll_behaviour;    // scroll-behaviour: 0 Continuous, 1 Next Only, 2 Page Only
extern int cursor_movement_scrolls_p;  // cursor-movement-scrolls (default 1)
extern int scroll_last_node;           // scroll-last-node: 0 Stop, 1 Scroll, 2 Top
extern int min_search_length;          // min-search-length (default 1)
