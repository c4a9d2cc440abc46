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
