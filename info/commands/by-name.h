// Commands by name: reading a command name with completion, running a
// command by its name, describing a command, where-is, and setting the
// number of screen lines the reader uses.
#pragma once

struct WINDOW;

// Reads a command name with completion over every command's name: null when
// the read was aborted, "" when nothing was typed, else a new string that
// the caller frees.
char *read_function_name(const char *prompt, WINDOW *window);
