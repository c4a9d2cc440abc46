// Fuzz target of the parsers of outside input: a dir file and a document
// given in one input (its first byte says where the document begins) are
// split into lines, parsed, laid out and matched for deletion.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "layout.h"
#include "parse.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Messages about malformed entry blocks are expected by the thousand; the
  // fuzzer and the sanitizers keep their own output.
  stderr = fopen("/dev/null", "w");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  size_t cut = (size - 1) * data[0] / 255;
  std::string dir(reinterpret_cast<const char *>(data) + 1, cut);
  std::string doc(reinterpret_cast<const char *>(data) + 1 + cut, size - 1 - cut);

  long dir_count, doc_count;
  FILE_LINE *dir_lines = findlines(dir.data(), static_cast<long>(dir.size()), &dir_count);
  FILE_LINE *doc_lines = findlines(doc.data(), static_cast<long>(doc.size()), &doc_count);
  DIR_NODE *nodes = parse_dir_file(dir_lines, dir_count);
  INPUT_SECTION *sections = nullptr;
  INPUT_ENTRY *entries = nullptr;
  if (parse_input(doc_lines, doc_count, &sections, &entries) > 0) {
    reformat_new_entries(entries, -1, -1, 40);
    for (INPUT_ENTRY *e = entries; e && e->next; e = e->next) {
      menu_line_lessp(e->text, e->text_len, e->next->text, e->next->text_len);
      menu_line_equal(e->text, e->text_len, e->next->text, e->next->text_len);
      compare_entries_text(e, e->next);
    }
  }
  char *name = strip_info_suffix(doc.c_str());
  mark_entry_for_deletion(dir_lines, dir_count, name);
  free(name);

  while (nodes) {
    DIR_NODE *next = nodes->next;
    while (nodes->sections) {
      DIR_SECTION *s = nodes->sections->next;
      free(nodes->sections->name);
      free(nodes->sections);
      nodes->sections = s;
    }
    free(nodes->name);
    free(nodes);
    nodes = next;
  }
  while (entries) {
    INPUT_ENTRY *next = entries->next;
    free(entries->text);
    free(entries);
    entries = next;
  }
  while (sections) {
    INPUT_SECTION *next = sections->next;
    free(sections->name);
    free(sections);
    sections = next;
  }
  free(dir_lines);
  free(doc_lines);
  return 0;
}
