// Runs the Info file parser and node lookup on arbitrary bytes: the text is
// prepared as a file read from disk is (line ends, embedded tags), indexed,
// and every tag's node is looked up with its menu, references and header
// pointers. The buffer is then loaded as a file is, and its indices are
// collected as the index search does.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/text-buffer.h"
#include "document/filesys.h"
#include "document/index.h"
#include "document/nodes.h"
#include "document/references.h"
#include "document/tag.h"
#include "fuzz-buffer.h"
#include "xalloc.h"

namespace {

// Looks up name in fb and scans the node's links.
void visit(const char *name, FILE_BUFFER *fb) {
  NODE *node = info_get_node_of_file_buffer(name, fb);
  if (!node) return;
  info_free_references(info_menu_of_node(node));
  info_free_references(info_xrefs_of_node(node));
  for (const char *label : {"Next:", "Prev:", "Up:"})
    info_parse_label(label, node);
  // The whole-file node "*" owns its name.
  if (name && strcmp(name, "*") == 0) free(node->nodename);
  free(node);
}

// Collects the indices of fb as a loaded file: every entry's label must
// match itself as the index search matches entries.
void collect_indices(FILE_BUFFER *fb) {
  // An index node named "(file)node" is looked up in that file, which may be
  // any file of the machine: such inputs are left out.
  for (TAG **t = fb->tags; t && *t; t++) {
    info_parse_node((*t)->nodename, NODE_NAME_VERBATIM);
    if (info_parsed_filename) return;
  }
  remember_info_file(fb);
  REFERENCE **index = info_indices_of_file_buffer(fb);
  for (REFERENCE **r = index; r && *r; r++) {
    const char *label = (*r)->label ? (*r)->label : "";
    if (!index_entry_matches(*r, label, strlen(label))) abort();
    std::string numbered = std::string(label) + " <2>";
    REFERENCE copy = **r;
    copy.label = numbered.data();
    if (!index_entry_matches(&copy, label, strlen(label))) abort();
  }
  info_free_references(index);
  // Out of the loaded files again, without retiring the text freed below;
  // buffers loaded on the way (the manual pages') stay.
  int32_t i = 0;
  while (info_loaded_files[i] && info_loaded_files[i] != fb)
    i++;
  for (; info_loaded_files[i]; i++)
    info_loaded_files[i] = info_loaded_files[i + 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool once = [] {
    // The buffer is trusted as loaded (its file does not exist), and no file
    // of the machine is ever looked up along the path. Should a name of
    // another file get through, it falls back to a manual page: no man
    // program is found, so none is run.
    info_trust_loaded_files_p = 1;
    unsetenv("INFO_MAN_COMMAND");
    setenv("PATH", "/nonexistent-fuzz-dir", 1);
    zap_infopath();
    info_add_path("/nonexistent-fuzz-dir", PATH_AT_END);
    return true;
  }();
  (void)once;
  char *text = static_cast<char *>(xmalloc(size + 1));
  memcpy(text, data, size);
  text[size] = '\0';
  for (int mode = 0; mode <= 3; mode++)
    info_parse_node(text, mode);

  int64_t len = convert_eols(text, static_cast<int64_t>(size));
  tags_expand(&text, &len);
  text = static_cast<char *>(xrealloc(text, static_cast<size_t>(len) + 1));
  text[len] = '\0';

  FILE_BUFFER *fb = make_file_buffer();
  // A directory that does not exist: subfiles named by the input are never found.
  fb->filename = xstrdup("fuzz");
  fb->fullpath = xstrdup("/nonexistent-fuzz-dir/fuzz");
  fb->contents = text;
  fb->filesize = len;
  build_tags_and_nodes(fb);

  size_t count = 0;
  for (TAG **t = fb->tags; t && *t && count < 2000; t++, count++)
    visit((*t)->nodename, fb);
  for (const char *name : {"*", "Top", static_cast<const char *>(nullptr)})
    visit(name, fb);
  collect_indices(fb);
  free_fuzz_file_buffer(fb);
  return 0;
}
