#include "document/references.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "document/man.h"
#include "document/nodes.h"
#include "document/search.h"
#include "mbstr.h"
#include "xalloc.h"

void info_parse_label(const char *label, NODE *node) {
  save_filename(nullptr);
  save_nodename(nullptr);
  // Only the header line counts, and never more than the node's text.
  const char *nl = static_cast<const char *>(memchr(node->contents, '\n', node->nodelen));
  int64_t linelen = nl ? nl - node->contents : node->nodelen;
  SEARCH_BINDING line{node->contents, 0, linelen, SB_FOLD_CASE | SB_FAR_END};
  int64_t off;
  if (search_forward(label, &line, &off) != 0) return;
  while (off < linelen && (node->contents[off] == ' ' || node->contents[off] == '\t'))
    off++;
  info_parse_node_bounded(node->contents + off, node->nodelen - off, NODE_NAME_DEFAULT);
}

// Menus and cross references.

namespace {

// Appends ref to the null-terminated array *refs of *count entries.
void add_reference(REFERENCE ***refs, size_t *count, size_t *slots, REFERENCE *ref) {
  append_terminated(refs, count, slots, 50, ref);
}

// Offset of the first byte c in [from, end) of text, or -1.
int64_t find_byte(const char *text, int64_t from, int64_t end, char c) {
  if (from >= end) return -1;
  const char *hit = static_cast<const char *>(memchr(text + from, c, end - from));
  return hit ? hit - text : -1;
}

// Offset of the end of the line at from (its newline, or end).
int64_t line_end(const char *text, int64_t from, int64_t end) {
  int64_t nl = find_byte(text, from, end, '\n');
  return nl < 0 ? end : nl;
}

char *copy_or_null(const char *s) {
  return s ? xstrdup(s) : nullptr;
}

// The scan behind info_references_internal: the openers are those in the
// binding's range, and each item is read on up to offset end, which may lie
// past the range (a label, target or line number on a later line).
REFERENCE **references_up_to(const char *opener, const SEARCH_BINDING *binding, int64_t end) {
  const char *text = binding->buffer;
  SEARCH_BINDING b{binding->buffer, binding->start, binding->end, SB_FOLD_CASE | SB_FAR_END};
  bool menu = mbscasecmp(opener, "\n* ") == 0;
  REFERENCE **refs = nullptr;
  size_t count = 0, slots = 0;
  int64_t pos;
  while (search_forward(opener, &b, &pos) == 0) {
    while (pos < end && (text[pos] == ' ' || text[pos] == '\t'))
      pos++;
    int64_t label_start = pos;
    b.start = label_start;
    int64_t eol = line_end(text, label_start, end);
    int64_t colon = find_byte(text, label_start, eol, ':');
    if (colon < 0) {
      // A cross reference's label may wrap once onto the next line.
      if (menu || eol >= end) continue;
      colon = find_byte(text, eol + 1, line_end(text, eol + 1, end), ':');
      if (colon < 0) continue;
    }
    REFERENCE *ref = static_cast<REFERENCE *>(xzalloc(sizeof(REFERENCE)));
    ref->label = xstrndup(text + label_start, static_cast<size_t>(colon - label_start));
    canonicalize_whitespace(ref->label);
    ref->start = static_cast<int32_t>(label_start);
    ref->end = static_cast<int32_t>(colon + 1);
    int64_t target = colon + 1;
    if (target < end && text[target] == ':') {
      ref->nodename = xstrdup(ref->label);
    } else {
      while (target < end && (text[target] == ' ' || text[target] == '\t' || text[target] == '\n'))
        target++;
      info_parse_node_bounded(text + target, end - target,
                              menu ? NODE_NAME_DEFAULT : NODE_NAME_MULTILINE);
      ref->filename = copy_or_null(info_parsed_filename);
      ref->nodename = copy_or_null(info_parsed_nodename);
      // A parse of no text keeps the line number of the one before it.
      ref->line_number = target < end && text[target] ? info_parsed_line_number : 0;
    }
    add_reference(&refs, &count, &slots, ref);
  }
  return refs;
}

}  // namespace

REFERENCE **info_references_internal(const char *opener, const SEARCH_BINDING *binding) {
  return references_up_to(opener, binding, binding->end);
}

REFERENCE **info_menu_items(const SEARCH_BINDING *binding) {
  return info_references_internal("\n* ", binding);
}

REFERENCE **info_menu_items_read_up_to(const SEARCH_BINDING *binding, int64_t end) {
  return references_up_to("\n* ", binding, end);
}

REFERENCE **info_xrefs(const SEARCH_BINDING *binding) {
  return info_references_internal("*Note", binding);
}

REFERENCE **info_menu_of_node(NODE *node) {
  SEARCH_BINDING whole{node->contents, 0, node->nodelen, SB_FOLD_CASE | SB_FAR_END};
  int64_t past;
  if (search_forward("\n* Menu:", &whole, &past) != 0) return nullptr;
  // The items start at the newline that ends the marker's line.
  int64_t nl = find_byte(node->contents, past, node->nodelen, '\n');
  if (nl < 0) return nullptr;
  SEARCH_BINDING items{node->contents, nl, node->nodelen, 0};
  return info_menu_items(&items);
}

REFERENCE **info_xrefs_of_node(NODE *node) {
  if (node->flags & NF_MANPAGE) return xrefs_of_manpage(node);
  SEARCH_BINDING whole{node->contents, 0, node->nodelen, 0};
  return info_xrefs(&whole);
}

REFERENCE *info_get_labeled_reference(const char *label, REFERENCE **references) {
  for (REFERENCE **r = references; r && *r; r++)
    if (strcmp((*r)->label, label) == 0) return *r;
  return nullptr;
}

REFERENCE **info_concatenate_references(REFERENCE **ref1, REFERENCE **ref2) {
  if (!ref1) return ref2;
  if (!ref2) return ref1;
  size_t n1 = 0, n2 = 0;
  while (ref1[n1])
    n1++;
  while (ref2[n2])
    n2++;
  REFERENCE **result = xnew_array<REFERENCE *>(n1 + n2 + 1);
  memcpy(result, ref1, n1 * sizeof *result);
  memcpy(result + n1, ref2, (n2 + 1) * sizeof *result);
  free(ref1);
  free(ref2);
  return result;
}

REFERENCE *info_copy_reference(const REFERENCE *ref) {
  REFERENCE *copy = static_cast<REFERENCE *>(xzalloc(sizeof(REFERENCE)));
  copy->label = copy_or_null(ref->label);
  copy->filename = copy_or_null(ref->filename);
  copy->nodename = copy_or_null(ref->nodename);
  copy->start = ref->start;
  copy->end = ref->end;
  copy->line_number = 0;
  return copy;
}

void info_free_references(REFERENCE **references) {
  if (!references) return;
  for (REFERENCE **r = references; *r; r++) {
    free((*r)->label);
    free((*r)->filename);
    free((*r)->nodename);
    free(*r);
  }
  free(references);
}

size_t count_references(REFERENCE **refs) {
  size_t n = 0;
  while (refs && refs[n])
    n++;
  return n;
}
