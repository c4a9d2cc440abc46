// dirmaint: adds a document's entries to the Info directory file, or removes
// them again.
#include "closeout.h"
#include "i18n.h"
#include "options.h"
#include "update.h"
#include "xalloc.h"

int main(int argc, char **argv) {
  xalloc_init("dirmaint");
  i18n_init();
  close_stdout_at_exit();
  dirmaint_request req;
  int status = parse_command_line(argc, argv, req);
  if (status >= 0) return status;
  return dirmaint_update(req);
}
