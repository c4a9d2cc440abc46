#include "session/command-table.h"

#include "i18n.h"

// The session's own rows hold their handlers; the others start without one
// and get it from the commands above at start-up (install_commands), so that
// nothing here depends on them.
#define SESSION_HANDLER_session(handler) handler
#define SESSION_HANDLER_commands(handler) nullptr
COMMAND function_doc_array[COMMAND_COUNT + 1] = {
#define COMMAND_ROW(number, name, handler, layer, documentation) \
  {SESSION_HANDLER_##layer(handler), name, nullptr, documentation},
#include "commands.def"
#undef COMMAND_ROW
    {nullptr, nullptr, nullptr, nullptr},
};

// A row whose number is not its place in the list would renumber every
// compiled key file; refuse to build instead.
#define COMMAND_ROW(number, name, handler, layer, documentation) \
  static_assert(CMD_##handler == (number), "commands.def: row " #number " is out of order");
#include "commands.def"
#undef COMMAND_ROW
