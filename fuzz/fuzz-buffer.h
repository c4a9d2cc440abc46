// What the Info file targets share: releasing the file buffer they built by
// hand from the fuzzer's bytes (its tags, text and names).
#ifndef QM_FUZZ_BUFFER_H
#define QM_FUZZ_BUFFER_H

#include <cstdlib>

#include "document/nodes.h"

inline void free_fuzz_file_buffer(FILE_BUFFER *fb) {
  free_file_buffer_tags(fb);
  free(fb->contents);
  free(fb->filename);
  free(fb->fullpath);
  free(fb);
}

#endif
