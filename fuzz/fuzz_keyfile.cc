// The compiled key file reader on arbitrary bytes: it must stay inside the
// file's bytes and leave consistent key maps, whatever the file holds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "session/command-table.h"
#include "session/keymap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static std::string path = "/tmp/qm-fuzz-keyfile-" + std::to_string(getpid());
  static bool once = [] {
    setenv("BINDCOMP", path.c_str(), 1);
    keymap_terminal_keys[TK_RIGHT] = "\033[C";
    keymap_terminal_keys[TK_DELETE] = "\033[3~";
    return true;
  }();
  (void)once;
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  initialize_info_keymaps();
  keymap_discard_keymap(info_keymap, nullptr);
  keymap_discard_keymap(echo_area_keymap, nullptr);
  info_keymap = echo_area_keymap = nullptr;
  // Discarding both maps must leave no registration behind.
  for (const COMMAND *c = function_doc_array; c->name; c++)
    if (c->keys) abort();
  return 0;
}
