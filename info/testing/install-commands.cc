// Linked into the unit tests that run commands: the command table gets its
// handlers before any test starts, as the program's start-up gives them.

#include "commands/install.h"

namespace {
const bool commands_installed = (install_commands(), true);
}  // namespace
