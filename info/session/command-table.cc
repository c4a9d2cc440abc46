#include "session/command-table.h"

#include "i18n.h"

// The rows start without handlers: the layer that defines a command puts
// its handler in at start-up (install_commands), so that nothing
// here depends on the commands above.
COMMAND function_doc_array[COMMAND_COUNT + 1] = {
#define COMMAND_ROW(number, name, handler, documentation) {nullptr, name, nullptr, documentation},
#include "commands.def"
#undef COMMAND_ROW
    {nullptr, nullptr, nullptr, nullptr},
};

// A row whose number is not its place in the list would renumber every
// compiled key file; refuse to build instead.
#define COMMAND_ROW(number, name, handler, documentation) \
  static_assert(CMD_##handler == (number), "commands.def: row " #number " is out of order");
#include "commands.def"
#undef COMMAND_ROW
static_assert(COMMAND_COUNT == 113, "commands.def: the command table has 113 rows");
