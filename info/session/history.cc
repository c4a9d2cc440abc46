#include "session/history.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/settings.h"
#include "document/man.h"
#include "document/search.h"
#include "screen/window.h"
#include "session/echo-area.h"
#include "xalloc.h"

INFO_WINDOW **info_windows = nullptr;
int info_windows_index = 0;
int info_windows_slots = 0;
void (*node_change_notifier)(WINDOW *window) = nullptr;

INFO_WINDOW *get_info_window_of_window(WINDOW *window) {
  for (int i = 0; i < info_windows_index; i++)
    if (info_windows[i]->window == window) return info_windows[i];
  return nullptr;
}

void remember_window_and_node(WINDOW *window, NODE *node) {
  INFO_WINDOW *iw = get_info_window_of_window(window);
  if (!iw) {
    iw = static_cast<INFO_WINDOW *>(xzalloc(sizeof(INFO_WINDOW)));
    iw->window = window;
    append_terminated(&info_windows, &info_windows_index, &info_windows_slots, 10, iw);
  }
  if (iw->nodes_index > 0 && iw->current >= 0 && iw->current < iw->nodes_index) {
    NODE *shown = iw->nodes[iw->current];
    if (shown && node && shown->contents == node->contents &&
        iw->pagetops[iw->current] == window->pagetop && iw->points[iw->current] == window->point) {
      // The same place again. The entry takes the window's record, so that
      // the place is saved into it when the window moves on.
      if (shown != node) {
        iw->nodes[iw->current] = node;
        release_generated_node(iw, iw->current, shown);
      }
      return;
    }
  }
  if (grow_terminated_slots(iw->nodes_index, &iw->nodes_slots, 20)) {
    size_t n = static_cast<size_t>(iw->nodes_slots);
    iw->nodes = xresize_array(iw->nodes, n);
    iw->pagetops = xresize_array(iw->pagetops, n);
    iw->points = xresize_array(iw->points, n);
  }
  int i = iw->nodes_index;
  iw->nodes[i] = node;
  iw->pagetops[i] = window->pagetop;
  iw->points[i] = static_cast<long>(window->point);
  iw->current = i;
  iw->nodes_index = i + 1;
  iw->nodes[i + 1] = nullptr;
  iw->pagetops[i + 1] = 0;
  iw->points[i + 1] = 0;
}

void set_remembered_pagetop_and_point(WINDOW *window) {
  INFO_WINDOW *iw = get_info_window_of_window(window);
  if (!iw || iw->nodes_index == 0 || iw->current < 0 || iw->current >= iw->nodes_index) return;
  if (iw->nodes[iw->current] != window->node) return;
  iw->pagetops[iw->current] = window->pagetop;
  iw->points[iw->current] = static_cast<long>(window->point);
}

void info_set_node_of_window(int, WINDOW *window, NODE *node) {
  // Whatever the caller asked, the place left is saved, so that going back
  // to this entry returns to it.
  set_remembered_pagetop_and_point(window);
  window_set_node_of_window(window, node);
  remember_window_and_node(window, node);
  if (node_change_notifier) node_change_notifier(window);
}

void forget_window_and_nodes(WINDOW *window) {
  int index = -1;
  for (int i = 0; i < info_windows_index; i++)
    if (info_windows[i]->window == window) index = i;
  if (index >= 0) {
    INFO_WINDOW *iw = info_windows[index];
    for (int i = index; i < info_windows_index; i++)
      info_windows[i] = info_windows[i + 1];
    info_windows_index--;
    // Each generated record once, and only when no other history or window
    // holds it; the window itself is about to go.
    for (int j = 0; j < iw->nodes_index; j++) {
      NODE *node = iw->nodes[j];
      if (!internal_info_node_p(node)) continue;
      bool earlier = false;
      for (int k = 0; k < j && !earlier; k++)
        earlier = iw->nodes[k] == node;
      if (earlier || node_held_elsewhere(node, iw, window)) continue;
      free(node);
    }
    free(iw->nodes);
    free(iw->pagetops);
    free(iw->points);
    free(iw);
  }
  consistency_check_info_windows();
}

void renew_manpage_nodes(FILE_BUFFER *fb, const char *old_text, int64_t old_len) {
  if (!info_windows) return;
  const uintptr_t lo = reinterpret_cast<uintptr_t>(old_text);
  for (INFO_WINDOW **iw = info_windows; *iw; iw++) {
    INFO_WINDOW *history = *iw;
    for (int i = 0; i < history->nodes_index; i++) {
      NODE *old = history->nodes[i];
      if (!old || !old->filename || strcmp(old->filename, fb->filename) != 0) continue;
      const uintptr_t begin = reinterpret_cast<uintptr_t>(old->contents);
      if (begin < lo || begin + static_cast<uint64_t>(old->nodelen) > lo + old_len) continue;
      NODE *renewed = manpage_node_of_file_buffer(fb, old->nodename);
      if (!renewed) continue;
      history->nodes[i] = renewed;
      for (WINDOW *w = windows; w; w = w->next) {
        if (w->node != old) continue;
        w->node = renewed;
        recalculate_line_starts(w);
      }
      info_retire_memory(old->nodename);
      info_retire_memory(old);
    }
  }
}

void consistency_check_info_windows() {
  for (int i = 0; i < info_windows_index; i++) {
    if (window_in_chain(info_windows[i]->window)) continue;
    fprintf(stderr, "%s: internal error: a window history outlived its window\n", program_name);
    abort();
  }
}

void info_delete_window_internal(WINDOW *window) {
  if (!window || !windows || !windows->next || (window->flags & WINDOW_PERMANENT)) return;
  forget_window_and_nodes(window);
  // The echo area looks at the window's neighbours to choose a new calling
  // window, so it is told while the window is still on the chain.
  if (echo_area_is_active) echo_area_inform_of_deleted_window(window);
  window_delete_window(window);
}

namespace {

// True when node holds text of fb or names it as its file.
bool node_uses_file(const NODE *node, const FILE_BUFFER *fb) {
  if (!node) return false;
  const uintptr_t text = reinterpret_cast<uintptr_t>(fb->contents);
  const uintptr_t at = reinterpret_cast<uintptr_t>(node->contents);
  if (node->contents && at >= text && at <= text + static_cast<uintptr_t>(fb->filesize))
    return true;
  if (!node->filename) return false;
  return (fb->fullpath && strcmp(node->filename, fb->fullpath) == 0) ||
         (fb->filename && strcmp(node->filename, fb->filename) == 0);
}

// True when a window history, a window or a read in the echo area holds a
// node of fb.
bool file_buffer_in_use(const FILE_BUFFER *fb) {
  for (int i = 0; i < info_windows_index; i++) {
    const INFO_WINDOW *iw = info_windows[i];
    for (int j = 0; j < iw->nodes_index; j++)
      if (node_uses_file(iw->nodes[j], fb)) return true;
  }
  for (const WINDOW *w = windows; w; w = w->next)
    if (node_uses_file(w->node, fb)) return true;
  return echo_area_is_active && node_uses_file(calling_window_node, fb);
}

}  // namespace

void info_gc_file_buffers() {
  if (!info_loaded_files) return;
  for (FILE_BUFFER **fbp = info_loaded_files; *fbp; fbp++) {
    FILE_BUFFER *fb = *fbp;
    if (!fb->contents) continue;
    if ((fb->flags & NF_COMPRESSED) && !gc_compressed_files) continue;
    // Texts built in memory could not be read again.
    if (fb->flags & (NF_KEEP_TEXT | NF_MANPAGE)) continue;
    if (file_buffer_in_use(fb)) continue;
    regexp_forget_text(fb->contents, fb->filesize);
    free(fb->contents);
    fb->contents = nullptr;
  }
}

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
  if (!info_windows || gcable_pointers_index == 0) return;
  char **kept = nullptr;
  int kept_index = 0, kept_slots = 0;
  for (int i = 0; i < gcable_pointers_index; i++) {
    char *text = gcable_pointers[i];
    // A text registered twice is kept, or freed, once.
    bool seen = false;
    for (int k = 0; k < i && !seen; k++)
      seen = gcable_pointers[k] == text;
    if (seen) continue;
    if (in_use(text)) {
      append(&kept, &kept_index, &kept_slots, text);
    } else {
      // The nodes of a generated text begin where it does; a search's
      // matches of it must not serve a new text put at its address.
      regexp_forget_text(text, 0);
      free(text);
    }
  }
  free(gcable_pointers);
  gcable_pointers = kept;
  gcable_pointers_index = kept_index;
  gcable_pointers_slots = kept_slots;
}

// True when a history other than except, or a window other than
// except_window, holds node.
bool node_held_elsewhere(const NODE *node, const INFO_WINDOW *except, const WINDOW *except_window) {
  for (int i = 0; i < info_windows_index; i++) {
    const INFO_WINDOW *iw = info_windows[i];
    if (iw == except) continue;
    for (int j = 0; j < iw->nodes_index; j++)
      if (iw->nodes[j] == node) return true;
  }
  for (const WINDOW *w = windows; w; w = w->next)
    if (w != except_window && w->node == node) return true;
  return false;
}

// Frees a generated node record that entry index of iw held, unless another
// entry of iw, another history or another window still holds it.
void release_generated_node(INFO_WINDOW *iw, int index, NODE *node) {
  if (!internal_info_node_p(node)) return;
  for (int j = 0; j < iw->nodes_index; j++)
    if (j != index && iw->nodes[j] == node) return;
  if (node_held_elsewhere(node, iw, nullptr)) return;
  free(node);
}
