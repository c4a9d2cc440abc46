#include "session/input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "screen/display.h"
#include "screen/signals.h"
#include "screen/terminal.h"
#include "screen/window.h"

FILE *info_input_stream = nullptr;

namespace {

const int kRingSize = 512;

// The pushed-back key (0: none), and whether it still has to go into the
// keystroke record: a key that a command gives back was recorded when it
// was first handed out, a C-g taken from the typeahead was not.
int pending_input_character = 0;
bool pending_input_unrecorded = false;

unsigned char info_input_buffer[kRingSize];
int push_index = 0, pop_index = 0;

// True while the input stream is a --restore file.
bool input_from_file = false;

void store_in_ring(unsigned char key) {
  info_input_buffer[push_index] = key;
  push_index = (push_index + 1) % kRingSize;
}

// True when fd has input (or its end) to read now: a poll with a zero
// time-out, so the descriptor never leaves blocking mode.
bool readable_now(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  int n;
  do
    n = poll(&p, 1, 0);
  while (n < 0 && errno == EINTR);
  return n > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

// Reads one byte from the input stream into key, waiting for it; the waits
// watch the signal handler's wake-up descriptor too, so that a resize or a
// return from a stop is redrawn at once. Switches from a --restore file to
// standard input at its end; ends the program when the terminal's input
// ends. Returns false, without a key, after such a drawing: keys typed
// while it was under way cut it short and wait in the ring (a C-g as the
// pushed-back key), and they come before any key read after them.
bool read_key_waiting(unsigned char *key) {
  for (;;) {
    if (info_signal_pending_work()) return false;
    int fd = info_input_fd();
    struct pollfd p[2] = {{fd, POLLIN, 0}, {info_signal_wakeup_fd(), POLLIN, 0}};
    int n = poll(p, p[1].fd >= 0 ? 2 : 1, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0 && !(p[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
    unsigned char c;
    ssize_t got = read(fd, &c, 1);
    if (got == 1) {
      *key = c;
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (input_from_file) {
      fclose(info_input_stream);
      info_input_stream = stdin;
      input_from_file = false;
      display_inhibited = 0;
      if (windows) {
        display_update_display(windows);
        display_cursor_at_point(active_window);
      }
      return false;
    }
    terminal_unprep_terminal();
    close_dribble_file();
    exit(0);
  }
}

}  // namespace

int info_input_buffer_space_available() {
  return (pop_index - push_index - 1 + kRingSize) % kRingSize;
}

void info_push_typeahead(unsigned char key) {
  if (key == 7) {
    // C-g drops what was typed before it and is handed out next.
    push_index = pop_index;
    pending_input_character = key;
    pending_input_unrecorded = true;
    return;
  }
  store_in_ring(key);
}

int info_get_key_from_typeahead(unsigned char *key) {
  if (push_index == pop_index) return 0;
  *key = info_input_buffer[pop_index];
  pop_index = (pop_index + 1) % kRingSize;
  return 1;
}

void info_gather_typeahead() {
  int space = info_input_buffer_space_available();
  if (space <= 0) return;
  int fd = info_input_fd();
  if (!readable_now(fd)) return;
  unsigned char buf[kRingSize];
  ssize_t n = read(fd, buf, static_cast<size_t>(space));
  for (ssize_t i = 0; i < n; i++) {
    // A keystroke record is replayed as it stands: its C-g was handed out
    // in the recorded run and must not drop the keys around it.
    if (input_from_file)
      store_in_ring(buf[i]);
    else
      info_push_typeahead(buf[i]);
  }
}

int info_any_buffered_input_p() {
  info_gather_typeahead();
  return push_index != pop_index;
}

void info_set_pending_input(unsigned char key) {
  pending_input_character = key;
  pending_input_unrecorded = false;
}

int info_input_pending_p() {
  return pending_input_character;
}

void info_clear_pending_input() {
  pending_input_character = 0;
  pending_input_unrecorded = false;
}

unsigned char info_get_input_char() {
  unsigned char key;
  bool record = true;
  for (;;) {
    info_gather_typeahead();
    if (pending_input_character) {
      key = static_cast<unsigned char>(pending_input_character);
      // A key given back by a command is already in the record once;
      // writing it again would make a replay run it twice.
      record = pending_input_unrecorded;
      info_clear_pending_input();
      break;
    }
    if (info_get_key_from_typeahead(&key) || read_key_waiting(&key)) break;
  }
  if (record) dribble(key);
  return key;
}

void info_set_input_from_file(const char *filename) {
  FILE *f = fopen(filename, "r");
  if (!f) return;
  if (info_input_stream && info_input_stream != stdin) fclose(info_input_stream);
  info_input_stream = f;
  input_from_file = true;
  display_inhibited = 1;
}

// The keystroke record.

FILE *info_dribble_file = nullptr;

void open_dribble_file(const char *filename) {
  close_dribble_file();
  info_dribble_file = fopen(filename, "w");
  // Unbuffered: every key is in the file as soon as it is handed out, so a
  // record survives a crash or a kill.
  if (info_dribble_file) setvbuf(info_dribble_file, nullptr, _IONBF, 0);
}

void close_dribble_file() {
  if (!info_dribble_file) return;
  fflush(info_dribble_file);
  fclose(info_dribble_file);
  info_dribble_file = nullptr;
}

void dribble(unsigned char key) {
  if (info_dribble_file) putc(key, info_dribble_file);
}

int info_input_fd() {
  return fileno(info_input_stream ? info_input_stream : stdin);
}
