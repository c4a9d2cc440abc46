// The command table: every command of the reader, numbered by its row.
#pragma once

#include "infomap.h"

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
