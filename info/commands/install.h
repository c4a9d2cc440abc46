// Connects the commands to the session: every handler into its row of the
// command table, and the hooks through which the session reaches what the
// commands provide.
#pragma once

// Installs the handler of every row of commands.def of this layer (the
// session's own rows hold theirs already) and the session's node-change
// notifier (the footnotes follow); the program does it first thing, and so
// do tests that run commands.
void install_commands();
