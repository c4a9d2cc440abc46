// Connects the commands to the session: every handler into its row of the
// command table, and the hooks through which the session reaches what the
// commands provide.

#include "commands/install.h"

#include "commands/footnotes.h"
#include "session/command-table.h"
#include "session/history.h"

void install_commands() {
#define COMMAND_ROW(number, name, fn, documentation) function_doc_array[number].handler = fn;
#include "commands.def"
#undef COMMAND_ROW
  node_change_notifier = footnotes_follow;
}
