// The command table: every command of the reader, numbered by its row, with
// its name, documentation and keys. The rows of the session's own commands
// hold their handlers from the start; the handlers of the commands above are
// put in at start-up by install_commands (commands/install.h), and until
// then such a row is bound to nothing that runs.
#pragma once

#include "session/keymap.h"

// Command numbers: CMD_<handler> is the row of that handler's command, the
// number the compiled key file and the default bindings name it by.
enum command_number : int {
#define COMMAND_ROW(number, name, handler, layer, documentation) CMD_##handler,
#include "commands.def"
#undef COMMAND_ROW
  COMMAND_COUNT  // numbers from here on name no command
};

// The handlers of the commands that the session itself defines (the rows of
// layer session); commands/handlers.h declares those of the layer above.
#define SESSION_HANDLER_DECLARATION_session(handler) COMMAND_FUNCTION handler;
#define SESSION_HANDLER_DECLARATION_commands(handler)
#define COMMAND_ROW(number, name, handler, layer, documentation) \
  SESSION_HANDLER_DECLARATION_##layer(handler)
#include "commands.def"
#undef COMMAND_ROW
#undef SESSION_HANDLER_DECLARATION_session
#undef SESSION_HANDLER_DECLARATION_commands

// The command table: COMMAND_COUNT rows in number order, then a row whose
// fields are all null.
extern COMMAND function_doc_array[COMMAND_COUNT + 1];

// The handler of command number, or null before the handlers are installed.
inline COMMAND_FUNCTION *command_handler(command_number number) {
  return function_doc_array[number].handler;
}
