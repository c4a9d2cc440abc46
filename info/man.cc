#include "man.h"

// Manual pages are not shown as nodes yet: every lookup finds none.

NODE *make_manpage_node(const char *) {
  return nullptr;
}

NODE *get_manpage_node(FILE_BUFFER *, const char *) {
  return nullptr;
}

FILE_BUFFER *create_manpage_file_buffer() {
  return nullptr;
}

REFERENCE **xrefs_of_manpage(NODE *) {
  return nullptr;
}
