// The document layer's part of the reset between unit tests: no file loaded,
// no search path, no name located, no dir file merged, no man program found,
// no index collected, no regular-expression matches held.

#include <cstdint>

#include "document/dir.h"
#include "document/filesys.h"
#include "document/index.h"
#include "document/man.h"
#include "document/nodes.h"
#include "document/references.h"
#include "document/search.h"
#include "testing/reset.h"

namespace {

void forget_loaded_files() {
  while (info_loaded_files && info_loaded_files[0]) {
    FILE_BUFFER *fb = info_loaded_files[0];
    const char *name = fb->filename ? fb->filename : fb->fullpath;
    if (name) {
      forget_info_file(name);
      continue;
    }
    // A nameless buffer that a test entered itself: it only leaves the table.
    for (int32_t i = 0; info_loaded_files[i]; i++)
      info_loaded_files[i] = info_loaded_files[i + 1];
  }
}

void reset_document() {
  forget_loaded_files();
  zap_infopath();
  filesys_reset_for_tests();
  dir_reset_for_tests();
  manpage_reset_for_tests();
  info_free_references(index_index);
  index_index = nullptr;
  forget_recorded_file();
  // The texts of the tests go; one at the same address later is not theirs.
  regexp_forget_text(nullptr, INT64_MAX);
}

const bool registered = [] {
  keep_global(filesys_error_number);
  keep_global(filesys_show_notice);
  keep_global(filesys_remove_notice);
  keep_global(info_recent_file_error);
  keep_global(strict_node_location_p);
  keep_global(info_trust_loaded_files_p);
  keep_global(manpage_text_moved_hook);
  add_state_reset(RESET_DOCUMENT, reset_document);
  return true;
}();

}  // namespace
