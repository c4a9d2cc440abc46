// The cleaning of the man program's output and the scan of a page's
// reference section, on arbitrary bytes: the cleaned text never grows and
// holds no backspace or form feed, and the references are those that the
// plain walk (back to a blank, forward to a ")") finds at every parenthesis.
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/text-buffer.h"
#include "document/filesys.h"
#include "document/man.h"
#include "document/nodes.h"
#include "document/references.h"
#include "document/search.h"
#include "xalloc.h"

namespace {

struct Ref {
  int64_t start, end;
};

bool blank(char c) {
  return c == ' ' || c == '\t';
}

// The references of the section, walked from each parenthesis in turn.
std::vector<Ref> plain_walk(const char *text, const SEARCH_BINDING &section) {
  std::vector<Ref> out;
  for (int64_t p = section.start; p < section.end; p++) {
    if (text[p] != '(') continue;
    int64_t word = p;
    while (!blank(text[word]) && word > section.start)
      word--;
    word++;
    int64_t end = p;
    bool none = false;
    while (end < section.end) {
      if (blank(text[end])) {
        none = true;
        break;
      }
      if (text[end++] == ')') break;
    }
    if (!none) out.push_back(Ref{word, end});
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool once = [] {
    setlocale(LC_ALL, "C.UTF-8");
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  // The first byte chooses how escapes and invalid bytes are treated.
  raw_escapes_p = data[0] & 1;
  show_malformed_multibyte_p = (data[0] >> 1) & 1;
  std::string input(reinterpret_cast<const char *>(data) + 1, size - 1);

  char *text = xstrdup(input.c_str());
  size_t before = strlen(text);
  clean_manpage(text);
  size_t after = strlen(text);
  if (after > before) abort();
  for (size_t i = 0; i < after; i++)
    if (text[i] == '\b' || text[i] == '\f') abort();

  std::string page = "File: *manpages*,  Node: fuzz,  Up: (dir)\n\n" + std::string(text, after);
  free(text);
  NODE node{};
  node.filename = "*manpages*";
  node.nodename = const_cast<char *>("fuzz");
  node.contents = page.data();
  node.nodelen = static_cast<int64_t>(page.size());
  node.flags = NF_MANPAGE | NF_TAG_TABLE;

  // A run of text without blanks gives one reference per parenthesis in it,
  // each as long as the run: beyond a few kilobytes that is only memory.
  if (page.size() > 16384) return 0;
  std::vector<Ref> want;
  if (SEARCH_BINDING *section = find_reference_section(&node))
    want = plain_walk(page.data(), *section);
  REFERENCE **refs = xrefs_of_manpage(&node);
  size_t n = 0;
  for (REFERENCE **r = refs; r && *r; r++, n++) {
    const REFERENCE *ref = *r;
    if (n >= want.size() || ref->start != want[n].start || ref->end != want[n].end) abort();
    if (std::string(page.data() + ref->start, static_cast<size_t>(ref->end - ref->start)) !=
        ref->label)
      abort();
  }
  if (n != want.size()) abort();
  info_free_references(refs);
  for (int64_t off : {int64_t{0}, node.nodelen / 2, node.nodelen}) {
    int64_t next = locate_manpage_xref(&node, off, 1);
    int64_t prev = locate_manpage_xref(&node, off, -1);
    if ((next != -1 && next <= off) || (prev != -1 && prev >= off)) abort();
  }
  SEARCH_BINDING half{node.contents, node.nodelen / 4, node.nodelen / 2, 0};
  info_free_references(manpage_xrefs_in_binding(&node, &half));
  return 0;
}
