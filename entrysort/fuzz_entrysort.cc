// Fuzz target for the index sorter's handling of outside input: the split
// into lines, the key location, both sorts (which must agree) and the
// formatted output.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "entrysort.h"
#include "sortkey.h"
#include "writeindex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = [] {
    init_keyfields();
    init_char_order();
    return true;
  }();
  (void)ready;

  // The text as the reader leaves it: NUL-terminated, in a buffer of its own.
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  std::vector<char *> lines;
  need_initials = first_initial = 0;
  if (!parsefile(text.data(), size, lines)) return 0;

  std::vector<char *> full = lines;
  if (!sort_lines_prepared(lines.data(), lines.size())) return 0;
  sort_lines_full(full.data(), full.size());
  for (size_t i = 0; i < lines.size(); i++) {
    if (compare_full(lines[i], full[i]) != 0) abort();
    if (i > 0 && compare_full(lines[i - 1], lines[i]) > 0) abort();
  }

  // A record without a page ends the program by design; leave those out.
  for (char *line : lines) {
    const char *group[2];
    int32_t length[2];
    find_groups(line, 2, group, length);
    if (!group[1] || length[1] == 0) return 0;
  }
  FILE *out = fopen("/dev/null", "w");
  if (!out) return 0;
  FILE *saved = stderr;
  stderr = out;  // the secondary-name warnings are expected noise
  writelines(lines.data(), lines.size(), out);
  stderr = saved;
  fclose(out);
  return 0;
}
