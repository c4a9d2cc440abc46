// Connects the commands to the session: every handler into its row of the
// command table, and the hooks through which the session reaches what the
// commands provide.

#include "commands/install.h"

#include "commands/footnotes.h"
#include "commands/handlers.h"
#include "session/command-table.h"
#include "session/history.h"

void install_commands() {
#define INSTALL_HANDLER_commands(number, fn) function_doc_array[number].handler = fn;
#define INSTALL_HANDLER_session(number, fn)  // in its row from the start
#define COMMAND_ROW(number, name, fn, layer, documentation) INSTALL_HANDLER_##layer(number, fn)
#include "commands.def"
#undef COMMAND_ROW
  node_change_notifier = footnotes_follow;
}
