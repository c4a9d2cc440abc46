// Header labels, menus and cross references of a node's text.
#pragma once

#include <cstddef>
#include <cstdint>

struct NODE;
struct SEARCH_BINDING;

// One menu item or cross reference; every string is owned by the record.
struct REFERENCE {
  char *label;          // text before the colon, white space canonicalised
  char *filename;       // target's file, or null for the node's own file
  char *nodename;       // target node, or null
  int32_t start;        // offset in the node's text where the label begins
  int32_t end;          // offset just past the colon that ends the label
  int32_t line_number;  // from a "(line N)" suffix, 0 when none
};

// Header labels: parses the value of label ("Next:", ...) in the node's first
// line into info_parsed_filename / info_parsed_nodename (both null when absent).
void info_parse_label(const char *label, NODE *node);

// Reference arrays are null-terminated, owned by the receiver (freed with
// info_free_references) and null when empty.

// The node's menu items, or null.
REFERENCE **info_menu_of_node(NODE *node);
// The node's cross references (a manual page's reference section for one), or null.
REFERENCE **info_xrefs_of_node(NODE *node);
// The menu items ("\n* " lines) in the binding's range.
REFERENCE **info_menu_items(const SEARCH_BINDING *binding);
// The menu items whose "\n* " lies in the binding's range, each read as far
// as offset end, so that a target or "(line N)" on a later line counts.
REFERENCE **info_menu_items_read_up_to(const SEARCH_BINDING *binding, int64_t end);
// The cross references ("*Note") in the binding's range.
REFERENCE **info_xrefs(const SEARCH_BINDING *binding);
// The scan behind the two above; opener is "\n* " or "*Note".
REFERENCE **info_references_internal(const char *opener, const SEARCH_BINDING *binding);
// The first reference whose label equals label exactly, or null.
REFERENCE *info_get_labeled_reference(const char *label, REFERENCE **references);
// A new array of ref1's records then ref2's (either may be null); both old
// arrays are freed, their records move into the result.
REFERENCE **info_concatenate_references(REFERENCE **ref1, REFERENCE **ref2);
// A new copy of ref, with line number 0.
REFERENCE *info_copy_reference(const REFERENCE *ref);
// Frees the array, its records and their strings.
void info_free_references(REFERENCE **references);
// The number of records of a null-terminated array (0 for null).
size_t count_references(REFERENCE **refs);
