// Handlers of the commands that are not built yet. Each rings the bell and
// says that its command is not available; the unit that builds a command
// deletes its line here.
#include "doc.h"
#include "i18n.h"
#include "info.h"
#include "terminal.h"

namespace {

void not_available(COMMAND_FUNCTION *handler) {
  const char *name = "";
  for (const COMMAND *command = function_doc_array; command->handler; command++) {
    if (command->handler == handler) {
      name = command->name;
      break;
    }
  }
  // The report rings the bell when errors-ring-bell is on, so it sounds
  // once either way.
  if (!info_error_rings_bell_p) terminal_ring_bell();
  info_error(_("`%s' is not available yet"), name);
}

}  // namespace

#define PLACEHOLDER(handler)                   \
  void handler(WINDOW *, int, unsigned char) { \
    not_available(handler);                    \
  }

PLACEHOLDER(info_get_help_window)
PLACEHOLDER(info_get_info_help_node)
PLACEHOLDER(info_index_search)
PLACEHOLDER(info_next_index_match)
PLACEHOLDER(info_index_apropos)
PLACEHOLDER(info_virtual_index)
