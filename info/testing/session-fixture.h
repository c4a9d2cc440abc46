// Helpers for the unit tests of the session units: a reader on the
// recording fake terminal with the default key maps, keys typed through a
// pipe that stands for the terminal, and nodes over test texts.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/settings.h"
#include "session/command-table.h"
#include "session/dispatch.h"
#include "session/history.h"
#include "session/input.h"
#include "session/keymap.h"
#include "session/loop.h"
#include "testing/fake-terminal.h"

// Keys typed ahead: a pipe whose read end is the input stream.
struct KeyPipe {
  int fds[2] = {-1, -1};
  KeyPipe() {
    ensure_stdin_open();
    if (pipe(fds) == 0) info_input_stream = fdopen(fds[0], "r");
    drain_input();
  }
  ~KeyPipe() {
    drain_input();
    if (info_input_stream) fclose(info_input_stream);
    info_input_stream = nullptr;
    close(fds[1]);
  }
  KeyPipe(const KeyPipe &) = delete;
  KeyPipe &operator=(const KeyPipe &) = delete;
  void type(const std::string &keys) const {
    if (write(fds[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) abort();
  }
  // Empties the ring and the pushed-back key left by an earlier test.
  static void drain_input() {
    unsigned char k;
    while (info_get_key_from_typeahead(&k)) {
    }
    info_clear_pending_input();
  }
};

// Drops every window history (their windows are about to be replaced).
inline void forget_all_histories() {
  for (int i = 0; i < info_windows_index; i++) {
    free(info_windows[i]->nodes);
    free(info_windows[i]->pagetops);
    free(info_windows[i]->points);
    free(info_windows[i]);
  }
  info_windows_index = 0;
  if (info_windows) info_windows[0] = nullptr;
}

// A reader of cols by rows on the fake terminal: the default key maps of
// the default style (no key file), a fresh window chain and image, reports
// in the echo area.
inline void start_reader(int cols = 80, int rows = 24) {
  setenv("BINDCOMP", "/nonexistent/qm-no-key-file", 1);
  if (!info_keymap) initialize_info_keymaps();
  forget_all_histories();
  window_default_keymap = info_keymap;
  window_echo_area_keymap = echo_area_keymap;
  info_install_session_hooks();
  setup_screen(cols, rows);
  window_deletion_notifier = forget_window_and_nodes;
  info_error_rings_bell_p = 1;
  display_inhibited = 0;
  info_initialize_numeric_arg();
  initialize_keyseq();
  info_last_executed_command = nullptr;
}

// The echo area's row as shown.
inline std::string echo_row() {
  return fake.row(fake.rows - 1);
}
