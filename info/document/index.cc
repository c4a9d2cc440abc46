/*
 * Collects the entries of a file's index nodes into one null-terminated array and searches such
 * arrays across the manuals of the dir menu. Collection walks the file's tags, takes over the menu
 * records of each readable index node, and notes in the globals below which stretch of the list
 * came from which node. The apropos scan runs that same collection for other files, so it puts the
 * globals aside before each run and puts them back afterwards. Records move between lists by
 * pointer and are freed once, either here or by whoever receives the array. The remaining
 * functions lay out the lines of a virtual index and wrap its text in a buffer and a node.
 */
#include "document/index.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/report.h"
#include "base/text-buffer.h"
#include "document/filesys.h"
#include "document/nodes.h"
#include "document/references.h"
#include "document/search.h"
#include "i18n.h"
#include "strformat.h"
#include "xalloc.h"

REFERENCE **index_index = nullptr;
char *initial_index_filename = nullptr;
char *initial_index_nodename = nullptr;
INDEX_NODE_SPAN **index_nodenames = nullptr;
int index_nodenames_index = 0;
int index_nodenames_slots = 0;

namespace {

// Frees a single record with its three strings, for lists in which some records are kept and
// others dropped; info_free_references takes a whole array.
void free_reference(REFERENCE *ref) {
  free(ref->label);
  free(ref->filename);
  free(ref->nodename);
  free(ref);
}

// A null-terminated array of the records (null when there are none).
REFERENCE **to_reference_array(const std::vector<REFERENCE *> &refs) {
  if (refs.empty()) return nullptr;
  REFERENCE **array = xnew_array<REFERENCE *>(refs.size() + 1);
  for (size_t i = 0; i < refs.size(); i++)
    array[i] = refs[i];
  array[refs.size()] = nullptr;
  return array;
}

void clear_index_nodenames() {
  for (int i = 0; i < index_nodenames_index; i++) {
    free(index_nodenames[i]->name);
    free(index_nodenames[i]);
  }
  // The array itself and its slot count stay for reuse; only the spans are freed, and the
  // terminator moves to the front.
  index_nodenames_index = 0;
  if (index_nodenames) index_nodenames[0] = nullptr;
}

}  // namespace

// Both pointers are reset after the free, so calling this repeatedly, as the collection does for
// each index node, is harmless.
void forget_recorded_file() {
  free(initial_index_filename);
  initial_index_filename = nullptr;
  free(initial_index_nodename);
  initial_index_nodename = nullptr;
}

namespace {

// What the collection records about the file it collected, put aside while
// an apropos scan collects the indices of other files.
struct RecordedIndex {
  char *filename;
  char *nodename;
  INDEX_NODE_SPAN **spans;
  int spans_index;
  int spans_slots;
};

// Moves the globals out rather than copying them: with null pointers and zero counts left behind,
// a collection that follows frees and overwrites nothing that was saved. index_index is not
// included because the collection returns its list and does not write that pointer.
RecordedIndex take_recorded_index() {
  RecordedIndex saved{initial_index_filename, initial_index_nodename, index_nodenames,
                      index_nodenames_index, index_nodenames_slots};
  initial_index_filename = nullptr;
  initial_index_nodename = nullptr;
  index_nodenames = nullptr;
  index_nodenames_index = 0;
  index_nodenames_slots = 0;
  return saved;
}

// Frees what the scan recorded before putting the saved pointers back; in the other order the
// saved data would be freed. Each saved value may be restored only once, since ownership returns
// to the globals.
void restore_recorded_index(const RecordedIndex &saved) {
  clear_index_nodenames();
  free(index_nodenames);
  forget_recorded_file();
  initial_index_filename = saved.filename;
  initial_index_nodename = saved.nodename;
  index_nodenames = saved.spans;
  index_nodenames_index = saved.spans_index;
  index_nodenames_slots = saved.spans_slots;
}

}  // namespace

void add_index_to_index_nodenames(REFERENCE **menu, NODE *node) {
  int count = static_cast<int>(count_references(menu));
  // A node without items gets no span, which keeps last from falling below first.
  if (count == 0) return;
  INDEX_NODE_SPAN *span = static_cast<INDEX_NODE_SPAN *>(xmalloc(sizeof(INDEX_NODE_SPAN)));
  span->name = xstrdup(or_empty(node->nodename));
  // Spans follow one another without gaps, so this must be called in the order in which the menus
  // are joined. Menus of 3 and then 6 items give the spans 0 to 2 and 3 to 8.
  span->first = index_nodenames_index ? index_nodenames[index_nodenames_index - 1]->last + 1 : 0;
  span->last = span->first + count - 1;
  append_terminated(&index_nodenames, &index_nodenames_index, &index_nodenames_slots, 10, span);
}

REFERENCE **info_indices_of_file_buffer(FILE_BUFFER *fb) {
  if (!fb) return nullptr;
  forget_recorded_file();
  clear_index_nodenames();
  // A lookup below may find the file changed on disk and load it afresh:
  // fb then gives up its names, and its old tags (retired, not freed) are
  // walked to the end as they were.
  const std::string filename = or_empty(fb->filename);
  std::vector<REFERENCE *> entries;
  for (TAG **t = fb->tags; t && *t; t++) {
    TAG *tag = *t;
    if (string_in_line("Index", tag->nodename) < 0) continue;
    NODE *node = info_get_node(tag->filename, tag->nodename, NODE_NAME_VERBATIM);
    if (!node) continue;
    // Each readable index node replaces the names recorded before it, so the last one stays, even
    // if its menu turns out to be empty.
    forget_recorded_file();
    initial_index_filename = xstrdup(filename.c_str());
    initial_index_nodename = xstrdup(or_empty(node->nodename));
    REFERENCE **menu = info_menu_of_node(node);
    if (menu) {
      add_index_to_index_nodenames(menu, node);
      for (REFERENCE **r = menu; *r; r++)
        entries.push_back(*r);
      // Only the array goes; its records now belong to entries.
      free(menu);
    }
    free(node);
  }
  for (REFERENCE *entry : entries)
    if (!entry->filename) entry->filename = xstrdup(filename.c_str());
  return to_reference_array(entries);
}

// The string must have at least len bytes before its terminator, so that a match proves the label
// is that long too and label + len stays inside it. For "foo" and the label "foo <12>", the rest
// is " <12>": the blank and bracket are skipped, then the digits, and ">" must end the label.
int index_entry_matches(const REFERENCE *entry, const char *string, size_t len) {
  const char *label = entry->label;
  if (!label || strncmp(label, string, len) != 0) return 0;
  const char *rest = label + len;
  if (!*rest) return 1;
  if (rest[0] != ' ' || rest[1] != '<') return 0;
  rest += 2;
  // No digit at all is accepted too, so "foo <>" matches "foo".
  while (isdigit(static_cast<unsigned char>(*rest)))
    rest++;
  return rest[0] == '>' && rest[1] == '\0';
}

REFERENCE **apropos_in_all_indices(const char *search_string, int inform) {
  NODE *dir_node = info_get_node("dir", "Top", NODE_NAME_DEFAULT);
  if (!dir_node) return nullptr;
  REFERENCE **dir_menu = info_menu_of_node(dir_node);
  if (!dir_menu) {
    free(dir_node);
    return nullptr;
  }
  std::vector<REFERENCE *> all;
  // A file already loaded under another name (say "alpha.info" for a dir
  // entry that says "alpha") does not match the entries' names, so the
  // buffers scanned are remembered too: each file's index is listed once.
  std::vector<FILE_BUFFER *> scanned_files;
  for (REFERENCE **r = dir_menu; *r; r++) {
    REFERENCE *entry = *r;
    bool supplied = false;
    if (!entry->filename) {
      entry->filename = xstrdup(dir_node->main_file ? dir_node->main_file : dir_node->filename);
      supplied = true;
    }
    // Takes a filled-in name away again when the entry leads to no scan, so that the comparison
    // with earlier entries does not count it as a scanned file.
    auto drop_supplied = [&]() {
      if (!supplied) return;
      free(entry->filename);
      entry->filename = nullptr;
    };
    NODE *node = info_get_node(entry->filename, entry->nodename, NODE_NAME_VERBATIM);
    // A menu item such as "foo::" has the same label and node name and may stand for a manual, so
    // the label is tried as a file name.
    if (!node && entry->label && entry->nodename && strcmp(entry->label, entry->nodename) == 0)
      node = info_get_node(entry->label, "Top", NODE_NAME_DEFAULT);
    if (!node) {
      drop_supplied();
      continue;
    }
    FILE_BUFFER *fb = info_find_file(node->main_file ? node->main_file : node->filename);
    free(node);
    bool scanned = false;
    // Only entries before the current one are compared; its own name would otherwise match and the
    // file would be skipped.
    for (REFERENCE **e = dir_menu; fb && e < r && !scanned; e++)
      scanned = (*e)->filename && fb->filename && strcmp((*e)->filename, fb->filename) == 0;
    if (fb && std::find(scanned_files.begin(), scanned_files.end(), fb) != scanned_files.end())
      scanned = true;
    if (!fb || scanned) {
      drop_supplied();
      continue;
    }
    scanned_files.push_back(fb);
    const bool notice = inform && filesys_show_notice;
    if (notice)
      filesys_show_notice(
          string_printf(_("Scanning indices of `%s'..."), or_empty(fb->filename)).c_str());
    // The collection resets the globals as it starts, so they have to be put aside before it and
    // restored straight after.
    RecordedIndex saved = take_recorded_index();
    REFERENCE **entries = info_indices_of_file_buffer(fb);
    restore_recorded_index(saved);
    if (notice && filesys_remove_notice) filesys_remove_notice();
    for (REFERENCE **e = entries; e && *e; e++)
      all.push_back(*e);
    free(entries);
  }
  // The menu is needed until the loop ends, because later entries are compared with the names of
  // earlier ones.
  info_free_references(dir_menu);
  free(dir_node);

  std::vector<REFERENCE *> kept;
  for (REFERENCE *entry : all) {
    if (string_in_line(search_string, or_empty(entry->label)) >= 0)
      kept.push_back(entry);
    else
      free_reference(entry);
  }
  return to_reference_array(kept);
}

void info_apropos(const char *string) {
  REFERENCE **results = apropos_in_all_indices(string, 0);
  if (!results) {
    info_error(_("No available info files have `%s' in their indices."), string);
    return;
  }
  for (REFERENCE **r = results; *r; r++)
    printf("\"(%s)%s\" -- %s\n", or_empty((*r)->filename), or_empty((*r)->nodename),
           or_empty((*r)->label));
  fflush(stdout);
  info_free_references(results);
}

void format_reference(const REFERENCE *entry, const char *filename, TEXT_BUFFER *buf) {
  const size_t start = buf->used;
  text_buffer_printf(buf, "* %s: ", or_empty(entry->label));
  // Widths are counted in bytes from start, so the buffer may already hold other lines. The test
  // comes first because the unsigned subtraction would wrap around for a long label. "* foo: " is
  // 7 bytes and gets 34 blanks.
  if (buf->used - start < 41) text_buffer_fill(buf, ' ', 41 - (buf->used - start));
  if (strcmp(or_empty(entry->filename), or_empty(filename)) != 0)
    text_buffer_printf(buf, "(%s)", or_empty(entry->filename));
  text_buffer_printf(buf, "%s. ", or_empty(entry->nodename));
  // After "Intro. " the line above has 48 bytes and gets 14 more blanks. A 50-byte label with the
  // node "NodeName" already takes 64 bytes, so the line number moves to the same column of a new
  // line.
  if (buf->used - start < 62) {
    text_buffer_fill(buf, ' ', 62 - (buf->used - start));
  } else {
    text_buffer_add_char(buf, '\n');
    text_buffer_fill(buf, ' ', 62);
  }
  text_buffer_printf(buf, "(line %4d)\n", entry->line_number);
}

FILE_BUFFER *create_virtindex_file_buffer(const char *filename, char *contents, size_t size) {
  FILE_BUFFER *fb = make_file_buffer();
  fb->filename = xstrdup(filename);
  fb->fullpath = xstrdup(filename);
  fb->stat.st_size = 0;
  fb->contents = contents;
  fb->filesize = static_cast<int64_t>(size);
  fb->flags = NF_GENERATED | NF_KEEP_TEXT;
  // The tags are built last, once the text, its size and the flags are in place.
  build_tags_and_nodes(fb);
  return fb;
}

NODE *create_virtindex_node(FILE_BUFFER *file_buffer) {
  if (!file_buffer->tags || !file_buffer->tags[0]) return nullptr;
  const TAG *tag = file_buffer->tags[0];
  if (tag->nodestart < 0 || tag->nodestart >= file_buffer->filesize) return nullptr;
  char *start = file_buffer->contents + tag->nodestart;
  start += skip_node_separator(start);
  NODE *node = static_cast<NODE *>(xzalloc(sizeof(NODE)));
  // The file name and the contents are borrowed from the buffer, so the node must not outlive it;
  // the node name is a copy of its own.
  node->filename = file_buffer->filename;
  node->main_file = nullptr;
  node->nodename = xstrdup(tag->nodename);
  node->contents = start;
  // The length runs from behind the separator to the end of the buffer, not just to the end of the
  // tag.
  node->nodelen = file_buffer->filesize - (start - file_buffer->contents);
  node->body_start = skip_line(start);
  node->initial_point = 0;
  node->flags = 0;
  return node;
}
