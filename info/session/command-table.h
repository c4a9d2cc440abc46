// The command table: every command of the reader, numbered by its row, with
// its name, documentation and keys. Each row's handler is put in at start-up
// by install_commands (commands/install.h); until then a row is
// bound to nothing that runs.
#pragma once

#include "session/keymap.h"

// Command numbers: CMD_<handler> is the row of that handler's command, the
// number the compiled key file and the default bindings name it by.
enum command_number : int {
#define COMMAND_ROW(number, name, handler, documentation) CMD_##handler,
#include "commands.def"
#undef COMMAND_ROW
  COMMAND_COUNT  // 113: numbers from here on name no command
};

// Every command's handler.
#define COMMAND_ROW(number, name, handler, documentation) COMMAND_FUNCTION handler;
#include "commands.def"
#undef COMMAND_ROW

// The command table: COMMAND_COUNT rows in number order, then a row whose
// fields are all null.
extern COMMAND function_doc_array[COMMAND_COUNT + 1];

// The handler of command number, or null before the handlers are installed.
inline COMMAND_FUNCTION *command_handler(command_number number) {
  return function_doc_array[number].handler;
}
