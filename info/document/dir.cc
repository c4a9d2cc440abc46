#include "document/dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/filesys.h"
#include "document/nodes.h"
#include "document/search.h"
#include "xalloc.h"

namespace {

// The dir files merged so far in this run, by device and inode.
struct DirFileId {
  uint64_t device;
  uint64_t inode;
};
std::vector<DirFileId> dir_files_seen;

// The names looked for in every directory of the search path, in order.
const char *const dirs_to_add[] = {"dir", "localdir"};

const char kMenuMarker[] = "\n* Menu:";

bool is_blank_or_newline(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Offset just past the first menu marker of fb's text, or -1.
int64_t find_menu_marker(FILE_BUFFER *fb) {
  SEARCH_BINDING b{fb->contents, 0, fb->filesize, SB_FOLD_CASE | SB_FAR_END};
  int64_t off;
  return search_forward(kMenuMarker, &b, &off) == 0 ? off : -1;
}

// Offset of the first separator of fb's text at or after from, or its end.
int64_t node_end_after(FILE_BUFFER *fb, int64_t from) {
  SEARCH_BINDING b{fb->contents, from, fb->filesize, 0};
  int64_t sep = find_node_separator(&b);
  return sep < 0 ? fb->filesize : sep;
}

// The insertions of the merge in progress, in order, each at an offset of
// the text as the earlier ones left it.
struct Insertion {
  int64_t offset;
  int64_t len;
};
std::vector<Insertion> merge_insertions;

void insert_at(FILE_BUFFER *fb, int64_t offset, const char *text, int64_t len) {
  SEARCH_BINDING at{fb->contents, offset, offset, 0};
  insert_text_into_fb_at_binding(fb, &at, text, len);
  merge_insertions.push_back(Insertion{offset, len});
}

// The positions of a tag table were counted in the text before the merge;
// each one moves by what was inserted at or before it, so that the nodes
// after the menu are found where they are now. A position outside that text
// names no place in it and is left as the table gives it (a huge one would
// otherwise overflow).
void shift_tags_past_insertions(FILE_BUFFER *fb) {
  if (!(fb->flags & NF_TAG_TABLE) || (fb->flags & NF_INDIRECT) || !fb->tags) return;
  int64_t before = fb->filesize;
  for (const Insertion &ins : merge_insertions)
    before -= ins.len;
  for (TAG **tag = fb->tags; *tag; tag++) {
    int64_t pos = (*tag)->nodestart;
    if (pos < 0 || pos > before) continue;
    for (const Insertion &ins : merge_insertions)
      if (pos >= ins.offset) pos += ins.len;
    (*tag)->nodestart = pos;
  }
}

// The dir file of the reader's own making when none exists along the path:
// the header of a Top node and an empty menu.
const char kEmptyDir[] =
    "\x1f\nFile: dir,\tNode: Top,\tThis is the top of the INFO tree\n\n* Menu:\n";

// A buffer named dirname holding the empty dir node, entered in the
// loaded-files table; its text is the program's and is never dropped, nor
// checked against the disk (a dir name never is).
FILE_BUFFER *make_empty_dir_buffer(const char *dirname) {
  FILE_BUFFER *fb = make_file_buffer();
  fb->filename = xstrdup(dirname);
  fb->fullpath = xstrdup(dirname);
  fb->filesize = static_cast<int64_t>(sizeof kEmptyDir - 1);
  fb->contents = static_cast<char *>(xmalloc(sizeof kEmptyDir));
  memcpy(fb->contents, kEmptyDir, sizeof kEmptyDir);
  fb->stat.st_size = fb->filesize;
  fb->flags = NF_GENERATED;
  build_tags_and_nodes(fb);
  remember_info_file(fb);
  return fb;
}

}  // namespace

void dir_reset_for_tests() {
  dir_files_seen.clear();
  merge_insertions.clear();
}

int new_dir_file_p(const struct stat *info) {
  uint64_t device = static_cast<uint64_t>(info->st_dev);
  uint64_t inode = static_cast<uint64_t>(info->st_ino);
  for (const DirFileId &seen : dir_files_seen)
    if (inode != 0 && seen.device == device && seen.inode == inode) return 0;
  dir_files_seen.push_back(DirFileId{device, inode});
  return 1;
}

void insert_text_into_fb_at_binding(FILE_BUFFER *fb, const SEARCH_BINDING *binding,
                                    const char *text, int64_t textlen) {
  int64_t at = binding->start;
  if (at < 0) at = 0;
  if (at > fb->filesize) at = fb->filesize;
  int64_t total = fb->filesize + textlen;
  char *merged = static_cast<char *>(xmalloc(static_cast<size_t>(total) + 1));
  memcpy(merged, fb->contents, static_cast<size_t>(at));
  memcpy(merged + at, text, static_cast<size_t>(textlen));
  memcpy(merged + at + textlen, fb->contents + at, static_cast<size_t>(fb->filesize - at));
  merged[total] = '\0';
  free(fb->contents);
  fb->contents = merged;
  fb->filesize = total;
  fb->stat.st_size += textlen;
}

void add_menu_to_file_buffer(const char *contents, int64_t size, FILE_BUFFER *fb) {
  SEARCH_BINDING added{const_cast<char *>(contents), 0, size, SB_FOLD_CASE | SB_FAR_END};
  int64_t entries;
  if (search_forward(kMenuMarker, &added, &entries) != 0) return;
  while (entries < size && is_blank_or_newline(contents[entries]))
    entries++;

  int64_t marker = find_menu_marker(fb);
  if (marker < 0) {
    // No menu yet: one goes at the end of the first node.
    SEARCH_BINDING all{fb->contents, 0, fb->filesize, 0};
    int64_t first = find_node_separator(&all);
    if (first < 0) return;
    int64_t end = node_end_after(fb, first + skip_node_separator(fb->contents + first));
    insert_at(fb, end, kMenuMarker, sizeof kMenuMarker - 1);
    marker = find_menu_marker(fb);
  }

  // The new entries go at the end of the node that holds the menu, after
  // exactly one empty line; white space that ended the node follows them.
  int64_t point = node_end_after(fb, marker);
  int64_t reached = point;
  while (reached > 0 && is_blank_or_newline(fb->contents[reached - 1]))
    reached--;
  if (point - reached < 2) {
    insert_at(fb, reached, "\n\n", 2);
  } else {
    fb->contents[reached] = '\n';
    fb->contents[reached + 1] = '\n';
  }
  insert_at(fb, reached + 2, contents + entries, size - entries);
}

void index_merged_dir_buffer(FILE_BUFFER *fb) {
  build_tags_and_nodes(fb);
  shift_tags_past_insertions(fb);
  merge_insertions.clear();
}

void maybe_build_dir_node(const char *dirname) {
  FILE_BUFFER *fb = info_find_file(dirname);
  // No dir file anywhere: the reader's own empty one takes its place, and
  // the localdir files of the path still go into it. A dir file that exists
  // but cannot be read is left to the lookup to report.
  if (!fb && (filesys_error_number == ENOENT || filesys_error_number == ENOTDIR))
    fb = make_empty_dir_buffer(dirname);
  if (!fb || (fb->flags & NF_KEEP_TEXT)) return;
  if (!fb->contents) info_reload_file_buffer_contents(fb);
  if (!fb->contents) return;
  new_dir_file_p(&fb->stat);

  int files_read = 0;
  merge_insertions.clear();
  uint32_t idx = 0;
  while (char *element = extract_colon_unit(infopath, &idx)) {
    for (const char *name : dirs_to_add) {
      // An empty element stands for the root directory, as in file lookups.
      std::string path = path_element_join(element, name);
      struct stat info;
      if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !new_dir_file_p(&info))
        continue;
      int64_t len = 0;
      int compressed = 0;
      char *text = filesys_read_info_file(path.c_str(), &len, &info, &compressed);
      if (!text) continue;
      if (files_read == 0) {
        // Nodes of this buffer handed out before the merge keep pointing into
        // its first text: that one is retired, and the merge works on a copy.
        char *copy = static_cast<char *>(xmalloc(static_cast<size_t>(fb->filesize) + 1));
        memcpy(copy, fb->contents, static_cast<size_t>(fb->filesize));
        copy[fb->filesize] = '\0';
        info_retire_memory(fb->contents);
        fb->contents = copy;
      }
      add_menu_to_file_buffer(text, len, fb);
      free(text);
      files_read++;
    }
    free(element);
  }
  if (files_read > 0) index_merged_dir_buffer(fb);
  merge_insertions.clear();
  fb->flags |= NF_KEEP_TEXT;
}
