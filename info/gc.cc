/*
 * Keeps the registered texts in one growing array until no node in a window's history points at
 * them. Each registration first sweeps the array and then appends, so it is pruned as it grows. A
 * text is recognised by its address, not by its characters.
 */
#include "gc.h"

#include <cstdlib>

#include "nodes.h"
#include "session.h"
#include "xalloc.h"

char **gcable_pointers = nullptr;
int gcable_pointers_index = 0;
int gcable_pointers_slots = 0;

namespace {

// Appends text to a null-terminated array that grows by 10.
void append(char ***array, int *index, int *slots, char *text) {
  append_terminated(array, index, slots, 10, text);
}

bool in_use(const char *text) {
  for (int i = 0; i < info_windows_index; i++) {
    const INFO_WINDOW *iw = info_windows[i];
    for (int j = 0; j < iw->nodes_index; j++)
      if (iw->nodes[j] && iw->nodes[j]->contents == text) return true;
  }
  return false;
}

}  // namespace

void add_gcable_pointer(char *text) {
  gc_pointers();
  append(&gcable_pointers, &gcable_pointers_index, &gcable_pointers_slots, text);
}

void gc_pointers() {
  // Until the window array exists, use cannot be judged, so nothing is freed.
  if (!info_windows || gcable_pointers_index == 0) return;
  char **kept = nullptr;
  int kept_index = 0, kept_slots = 0;
  for (int i = 0; i < gcable_pointers_index; i++) {
    char *text = gcable_pointers[i];
    // A text registered twice is kept, or freed, once.
    bool seen = false;
    // Compares addresses without reading them, since an equal earlier text may already be freed.
    for (int k = 0; k < i && !seen; k++)
      seen = gcable_pointers[k] == text;
    if (seen) continue;
    if (in_use(text))
      append(&kept, &kept_index, &kept_slots, text);
    else
      free(text);
  }
  free(gcable_pointers);
  gcable_pointers = kept;
  gcable_pointers_index = kept_index;
  gcable_pointers_slots = kept_slots;
}
