// For unit tests of the echo area that run the interactive loop: the reader
// of session-fixture.h with a node in its window, every byte written to the
// terminal kept, and keys fed in parts. A test that waits for keys it was
// not given is ended by an alarm instead of hanging.
#pragma once

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "session/echo-area.h"
#include "testing/session-fixture.h"

namespace loop_test {

// Everything written to the terminal since the session started, in order.
inline std::string written;

// The keys typed; the pipe's write end stays open, so that running out of
// keys waits (and the alarm fires) instead of ending the program as the
// end of the terminal's input would.
inline std::unique_ptr<KeyPipe> keys;

inline void feed(const std::string &text) {
  keys->type(text);
}

// Keys fed one part after another: C-g empties the typeahead gathered
// with it, so a test that types C-g gives the keys after it as a later
// part. The command next_part_command, bound to a key, feeds the next one.
inline std::vector<std::string> parts;
inline void feed_next_part(WINDOW *, int, unsigned char) {
  if (parts.empty()) return;
  std::string next = parts.front();
  parts.erase(parts.begin());
  feed(next);
}
inline COMMAND next_part_command = {feed_next_part, "feed-next-part", nullptr, ""};

// Binds keys in the echo area's map to command (null: unbinds them).
inline void bind_in_echo_area(const char *keyseq, COMMAND *command) {
  KEYMAP_ENTRY entry{};
  entry.kind = KM_COMMAND;
  entry.command = command;
  keymap_bind_keyseq(echo_area_keymap, keyseq, &entry);
}

// The reader on an 80x24 screen showing node in its only window, with no
// read in progress.
inline void start_session(NODE *node) {
  keys.reset();
  start_reader(80, 24);
  keys = std::make_unique<KeyPipe>();
  terminal_write_chars_hook = [](const char *s, size_t n) {
    written.append(s, n);
    fake.put(s, n);
  };
  terminal_put_text_hook = [](const char *s) {
    written.append(s);
    fake.put(s, strlen(s));
  };
  written.clear();
  window_set_node_of_window(windows, node);
  active_window = windows;
  echo_area_is_active = 0;
  info_aborted_echo_area = 0;
  quit_info_immediately = 0;
  ea_last_executed_command = nullptr;
  echo_area_completions_window = nullptr;
  alarm(20);
}

}  // namespace loop_test
