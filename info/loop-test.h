// For unit tests that run the interactive loop: the key maps, an 80x24
// screen behind the fake terminal with a node in its window, and keys fed
// to the loop through a pipe. A test that waits for keys it was not given
// is ended by an alarm instead of hanging.
#pragma once

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "echo-area.h"
#include "fake-terminal.h"
#include "infomap.h"
#include "session.h"
#include "window.h"

namespace loop_test {

// Everything written to the terminal since the last reset, in order.
inline std::string written;

// Makes keys the input that the loop reads next. The pipe's write end stays
// open, so that running out of keys waits (and the alarm fires) instead of
// ending the program as the end of the terminal's input would.
inline void feed(const std::string &keys) {
  static int writer = -1;
  if (writer >= 0) close(writer);
  int fds[2];
  if (pipe(fds) != 0) abort();
  if (write(fds[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) abort();
  writer = fds[1];
  if (info_input_stream && info_input_stream != stdin) fclose(info_input_stream);
  info_input_stream = fdopen(fds[0], "r");
  info_clear_pending_input();
  // Drop keys left in the typeahead ring by an earlier test.
  unsigned char key;
  while (info_get_key_from_typeahead(&key)) {
  }
}

// Keys fed one part after another: C-g empties the typeahead gathered
// with it, so a test that types C-g gives the keys after it as a later
// part. The command feed_next_part, bound to a key, feeds the next one.
inline std::vector<std::string> parts;
inline void feed_next_part(WINDOW *, int, unsigned char) {
  if (parts.empty()) return;
  std::string next = parts.front();
  parts.erase(parts.begin());
  feed(next);
}
inline COMMAND next_part_command = {feed_next_part, "feed-next-part", nullptr, ""};

// Binds keys in the echo area's map to command (null: unbinds them).
inline void bind_in_echo_area(const char *keys, COMMAND *command) {
  KEYMAP_ENTRY entry{};
  entry.kind = KM_COMMAND;
  entry.command = command;
  keymap_bind_keyseq(echo_area_keymap, keys, &entry);
}

// Drops the window histories of an earlier test, whose windows are gone.
inline void forget_histories() {
  info_windows_index = 0;
  if (info_windows) info_windows[0] = nullptr;
}

// The key maps of the default style (no key file), a fresh screen showing
// node in its only window, and no read in progress.
inline void start_session(NODE *node) {
  setenv("BINDCOMP", "/nonexistent/key-file", 1);
  static bool maps = false;
  if (!maps) {
    initialize_info_keymaps();
    maps = true;
  }
  forget_histories();
  setup_screen(80, 24);
  terminal_write_chars_hook = [](const char *s, size_t n) {
    written.append(s, n);
    fake.put(s, n);
  };
  terminal_put_text_hook = [](const char *s) {
    written.append(s);
    fake.put(s, strlen(s));
  };
  written.clear();
  info_windows_initialized_p = 1;
  window_set_node_of_window(windows, node);
  active_window = windows;
  echo_area_is_active = 0;
  info_aborted_echo_area = 0;
  quit_info_immediately = 0;
  ea_last_executed_command = nullptr;
  info_last_executed_command = nullptr;
  info_initialize_numeric_arg();
  echo_area_completions_window = nullptr;
  alarm(20);
}

}  // namespace loop_test
