// The merge of dir files on arbitrary bytes: the menus of two added dir
// files are joined into a first one, the merged text is indexed (its tag
// table's positions follow the insertions), and every node of it is looked
// up with its menu. The first two bytes say where the three texts part, the
// third whether node positions are taken strictly.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/text-buffer.h"
#include "document/dir.h"
#include "document/filesys.h"
#include "document/nodes.h"
#include "document/references.h"
#include "fuzz-buffer.h"
#include "xalloc.h"

namespace {

void visit(const char *name, FILE_BUFFER *fb) {
  NODE *node = info_get_node_of_file_buffer(name, fb);
  if (!node) return;
  // A node's text lies inside the merged text.
  if (node->contents < fb->contents || node->nodelen < 0 ||
      node->contents + node->nodelen > fb->contents + fb->filesize)
    abort();
  info_free_references(info_menu_of_node(node));
  if (strcmp(name, "*") == 0) free(node->nodename);
  free(node);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  strict_node_location_p = data[2] & 1;
  const char *rest = reinterpret_cast<const char *>(data) + 3;
  size_t left = size - 3;
  size_t first_len = left * data[0] / 255;
  size_t second_len = (left - first_len) * data[1] / 255;
  std::string first(rest, first_len);
  std::string second(rest + first_len, second_len);
  std::string third(rest + first_len + second_len, left - first_len - second_len);

  FILE_BUFFER *fb = make_file_buffer();
  fb->filename = xstrdup("dir");
  fb->fullpath = xstrdup("/nonexistent-fuzz-dir/dir");
  fb->contents = xstrdup(first.c_str());
  fb->filesize = static_cast<int64_t>(strlen(fb->contents));
  fb->stat.st_size = fb->filesize;
  for (const std::string *added : {&second, &third})
    add_menu_to_file_buffer(added->data(), static_cast<int64_t>(added->size()), fb);
  if (fb->contents[fb->filesize] != '\0' || fb->stat.st_size != fb->filesize) abort();
  index_merged_dir_buffer(fb);

  size_t count = 0;
  for (TAG **t = fb->tags; t && *t && count < 2000; t++, count++)
    visit((*t)->nodename, fb);
  for (const char *name : {"*", "Top"})
    visit(name, fb);
  free_fuzz_file_buffer(fb);
  return 0;
}
