// Window histories: the nodes each window has shown with their places, the
// generated texts freed once no history holds them, the deletion of a
// window with its history, and the dropping of file texts no node uses.
#pragma once

#include <cstdint>

struct FILE_BUFFER;
struct NODE;
struct WINDOW;

// The nodes one window has shown, oldest first, with the first line shown
// and the point of each; the three arrays are parallel.
struct INFO_WINDOW {
  WINDOW *window;   // the window whose history this is
  NODE **nodes;     // null-terminated; generated nodes are owned here
  int *pagetops;    // first line shown of each entry
  long *points;     // point of each entry
  int current;      // the entry being shown
  int nodes_index;  // number of entries
  int nodes_slots;  // capacity of the three arrays
};

// One history per window that has shown a node, in the order of their
// first node; null-terminated.
extern INFO_WINDOW **info_windows;
extern int info_windows_index;
extern int info_windows_slots;

// The window's history, or null.
INFO_WINDOW *get_info_window_of_window(WINDOW *window);
// Appends node with the window's first line and point to its history
// (creating it), unless that repeats the current entry.
void remember_window_and_node(WINDOW *window, NODE *node);
// Stores the window's first line and point into the current entry when that
// entry is the window's node.
void set_remembered_pagetop_and_point(WINDOW *window);
// Shows node in window and records it. The place of the node shown before
// is always saved first, so going back restores it; remember is kept for
// the callers that ask for it explicitly.
void info_set_node_of_window(int remember, WINDOW *window, NODE *node);
// Called after info_set_node_of_window has shown a node in a window: with
// automatic footnotes the footnotes window follows. Set with the commands.
extern void (*node_change_notifier)(WINDOW *window);

// Drops the window's history and the generated nodes that only it holds;
// installed as the window-deletion notifier.
void forget_window_and_nodes(WINDOW *window);
// Replaces every manual-page node of fb held in a history whose text lies in
// old_text (old_len bytes) by a node of the same page in fb's current text;
// windows that show a replaced node get the new one. The old records are
// retired, never freed: other holders may still look at them.
void renew_manpage_nodes(FILE_BUFFER *fb, const char *old_text, int64_t old_len);
// Checks that every history's window is on the window chain; ends the
// program abnormally when one is not.
void consistency_check_info_windows();

// Deletes window unless it is the only window or a permanent one, dropping
// its history first and keeping the echo area's window pointers valid.
void info_delete_window_internal(WINDOW *window);

// Drops the text of every loaded file that no node held by a window or a
// window history comes from; the text is read again on its next use.
void info_gc_file_buffers();

// Deferred freeing of generated texts (help, footnotes, completions,
// apropos results, the visited-node menu): a registered text is freed once no
// window history holds a node that shows it. The registered texts, null-terminated, with their
// count and capacity.
extern char **gcable_pointers;
extern int gcable_pointers_index;
extern int gcable_pointers_slots;

// Frees the registered texts no longer in use, then registers text (so a
// text is never freed by its own registration).
void add_gcable_pointer(char *text);
// Frees every registered text that no node of any window history uses.
void gc_pointers();
// True when a history other than except, or a window other than
// except_window, holds node.
bool node_held_elsewhere(const NODE *node, const INFO_WINDOW *except, const WINDOW *except_window);
// Frees a generated node record that entry index of iw held, unless another
// entry of iw, another history or another window still holds it.
void release_generated_node(INFO_WINDOW *iw, int index, NODE *node);
