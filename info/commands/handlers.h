// The handlers of the commands of this layer: one declaration for each row
// of commands.def of layer commands. Each is defined in the family file of
// its theme (motion.cc, scroll.cc, links.cc, ...) and put into its row of the
// command table by install_commands.
#pragma once

#include "session/keymap.h"

#define COMMANDS_HANDLER_DECLARATION_commands(handler) COMMAND_FUNCTION handler;
#define COMMANDS_HANDLER_DECLARATION_session(handler)
#define COMMAND_ROW(number, name, handler, layer, documentation) \
  COMMANDS_HANDLER_DECLARATION_##layer(handler)
#include "commands.def"
#undef COMMAND_ROW
#undef COMMANDS_HANDLER_DECLARATION_commands
#undef COMMANDS_HANDLER_DECLARATION_session
