// bindcomp's source compiler on arbitrary text, and the writer on what it
// compiled: no section may pass its limit, whatever the source holds.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "key.h"
#include "replace-file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size ? size : 1, "r");
  if (!in) return 0;
  if (size == 0) fgetc(in);  // an empty stream
  BINDCOMP_SECTION sections[3];
  int ok = compile(in, "fuzz", sections);
  fclose(in);
  for (const BINDCOMP_SECTION &s : sections)
    if (s.length > BINDCOMP_SECTION_MAX) abort();
  if (ok) {
    replace_file out;
    out.fd = open("/dev/null", O_WRONLY);
    if (out.fd >= 0 && !write_bindcomp_file(out, sections)) abort();
    if (out.fd >= 0) close(out.fd);
  }
  return 0;
}
