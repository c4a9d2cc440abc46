// Deferred freeing of the texts of generated nodes (help, footnotes,
// completions, apropos results, the visited-node menu): a registered text is
// freed once no window history holds a node that shows it.
#pragma once

// The registered texts, null-terminated, with their count and capacity.
extern char **gcable_pointers;
extern int gcable_pointers_index;
extern int gcable_pointers_slots;

// Frees the registered texts no longer in use, then registers text (so a
// text is never freed by its own registration).
void add_gcable_pointer(char *text);
// Frees every registered text that no node of any window history uses.
void gc_pointers();
