// The session: its start (terminal, key maps, windows, signals, screen image),
// the hooks through which lower layers reach it, and the interactive loop.
#pragma once

#include "session/keymap.h"

struct NODE;

// The reader's version, as the welcome line and --version name it.
inline constexpr char info_version[] = "5.1";

// Set when quit runs while a line is read: every level of the loop ends.
extern int quit_info_immediately;
// Handler of the last command run from an Info window / from the echo area.
extern COMMAND_FUNCTION *info_last_executed_command;
extern COMMAND_FUNCTION *ea_last_executed_command;

// Sets up the terminal (exits with status 1 when it cannot run a session),
// the key maps, the windows, the signal handlers and the screen image, and
// shows node in the first window. With clear_screen the terminal is
// prepared and cleared.
void initialize_info_session(NODE *node, int clear_screen);
// Connects the lower layers to the session once its windows exist: reports
// and decompressor notices go to the echo area, redisplay asks the input for
// typeahead, and manual-page nodes held in histories follow their moving text.
void info_install_session_hooks();
// initialize_info_session with the terminal prepared, then the welcome line
// and the loop.
void begin_info_session(NODE *node);
// One window per node of the null-terminated nodenames in filename (null:
// the dir file), then the welcome line and the loop.
void begin_multiple_window_info_session(const char *filename, char **nodenames);
// Shows the welcome line, then runs info_session.
void display_startup_message_and_start();
// Redraws, runs the loop, then restores the terminal and closes the
// keystroke record; returns to its caller, which exits.
void info_session();
// Clears the last screen line with the cursor on it, restores the terminal
// and closes the keystroke record.
void info_end_session();
// The interactive loop, also entered again by each line read in the echo area.
void info_read_and_dispatch();
