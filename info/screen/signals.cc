#include "screen/signals.h"

#include <fcntl.h>
#include <termcap.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "base/report.h"
#include "screen/display.h"
#include "screen/terminal.h"
#include "screen/window.h"

namespace {

struct sigaction info_signal_handler;
struct sigaction old_TSTP, old_TTOU, old_TTIN, old_WINCH, old_QUIT, old_INT, old_USR1;

// The seven signals in the order of installation, each with the place of
// its previous action.
struct Handled {
  int sig;
  struct sigaction *old;
};
const Handled handled[] = {
    {SIGTSTP, &old_TSTP}, {SIGTTOU, &old_TTOU}, {SIGTTIN, &old_TTIN}, {SIGWINCH, &old_WINCH},
    {SIGQUIT, &old_QUIT}, {SIGINT, &old_INT},   {SIGUSR1, &old_USR1},
};

// Termination and hang-up sent from outside (kill, a closing terminal
// emulator) would otherwise end the reader with the terminal left without
// echo and on the reader's screen. They are handled as the interrupt is,
// unless the reader inherited them ignored (as under nohup), which stays so.
struct sigaction old_TERM, old_HUP;
const Handled ending[] = {{SIGTERM, &old_TERM}, {SIGHUP, &old_HUP}};
bool ending_installed[std::size(ending)] = {};

// The self-pipe: the handler writes a byte, the waits for input watch the
// read end, so that the rebuild runs in the main flow before the next key.
int wakeup[2] = {-1, -1};
volatile sig_atomic_t rebuild_pending = 0;

// The control strings the handler sends, made ready in the main flow with
// their padding, since the handler may not use the terminal library or the
// standard output's buffer. They change only with the signals blocked.
std::string end_use_bytes;    // keypad off, end-use string
std::string begin_use_bytes;  // keypad on, begin-use string
std::string last_row_bytes;   // cursor to column 0 of the last row, clear to its end
std::string first_row_bytes;  // cursor to column 0 of row 0
int strings_height = -1;      // the screen height last_row_bytes was made for
// The sun-cmd terminal needs a second after its begin-use or end-use string.
bool begin_use_waits = false, end_use_waits = false;
std::string *collecting = nullptr;

int collect(int c) {
  *collecting += static_cast<char>(c);
  return c;
}

std::string padded(const char *s, int lines) {
  std::string out;
  if (!s || !*s) return out;
  collecting = &out;
  tputs(s, lines, collect);
  collecting = nullptr;
  return out;
}

void prepare_signal_strings() {
  // Every signal whose handler writes these strings waits while they are
  // rebuilt, termination and hang-up as well: a handler must never read a
  // string halfway through its reassignment.
  sigset_t block, old;
  sigemptyset(&block);
  mask_termsig(&block);
  for (const Handled &h : ending)
    sigaddset(&block, h.sig);
  sigprocmask(SIG_BLOCK, &block, &old);
  end_use_bytes = padded(term_keypad_off, 1) + padded(term_end_use, 1);
  begin_use_bytes = padded(term_keypad_on, 1) + padded(term_begin_use, 1);
  bool sun_cmd = term_name && strcmp(term_name, "sun-cmd") == 0;
  begin_use_waits = sun_cmd && term_begin_use && *term_begin_use;
  end_use_waits = sun_cmd && term_end_use && *term_end_use;
  strings_height = screenheight;
  last_row_bytes.clear();
  first_row_bytes.clear();
  if (term_goto) {
    int last = screenheight > 0 ? screenheight - 1 : 0;
    last_row_bytes = padded(tgoto(term_goto, 0, last), 1) + padded(term_clreol, 1);
    first_row_bytes = padded(tgoto(term_goto, 0, 0), 1);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Writes prepared bytes to the terminal: safe in a handler.
void write_bytes(const std::string &bytes) {
  write_all(STDOUT_FILENO, bytes.data(), bytes.size());
}

// The terminal handed back and taken again with operations that are safe in
// a handler; the same steps as terminal_unprep_terminal and
// terminal_prep_terminal.
bool unprep_in_handler() {
  if (!terminal_prepared_p) return false;
  struct termios now;
  if (tcgetattr(STDIN_FILENO, &now) == 0) tcsetattr(STDIN_FILENO, TCSANOW, &original_termios);
  write_bytes(end_use_bytes);
  if (end_use_waits) sleep(1);
  terminal_prepared_p = 0;
  return true;
}

void prep_in_handler() {
  write_bytes(begin_use_bytes);
  if (begin_use_waits) sleep(1);
  terminal_prepared_p = 1;
  // The settings in force now (the shell's, after a stop) are the ones to
  // restore next time.
  if (tcgetattr(STDIN_FILENO, &original_termios) == 0) tcsetattr(STDIN_FILENO, TCSANOW, &ttybuff);
}

struct sigaction *old_action_of(int sig) {
  for (const Handled &h : handled)
    if (h.sig == sig) return h.old;
  for (size_t i = 0; i < std::size(ending); i++)
    if (ending[i].sig == sig && ending_installed[i]) return ending[i].old;
  return nullptr;
}

// Empties the self-pipe.
void drain_wakeup() {
  if (wakeup[0] < 0) return;
  char drain[64];
  while (read(wakeup[0], drain, sizeof drain) > 0) {
  }
}

}  // namespace

void mask_termsig(sigset_t *set) {
  for (const Handled &h : handled)
    sigaddset(set, h.sig);
}

void set_termsig(int sig, struct sigaction *old) {
  sigaction(sig, &info_signal_handler, old);
}

void restore_termsig(int sig, const struct sigaction *saved) {
  sigaction(sig, saved, nullptr);
}

void initialize_info_signal_handler() {
  if (wakeup[0] < 0 && pipe2(wakeup, O_CLOEXEC | O_NONBLOCK) != 0) wakeup[0] = wakeup[1] = -1;
  prepare_signal_strings();
  memset(&info_signal_handler, 0, sizeof info_signal_handler);
  info_signal_handler.sa_handler = info_signal_proc;
  info_signal_handler.sa_flags = 0;
  sigemptyset(&info_signal_handler.sa_mask);
  mask_termsig(&info_signal_handler.sa_mask);
  for (const Handled &h : ending)
    sigaddset(&info_signal_handler.sa_mask, h.sig);
  for (const Handled &h : handled)
    set_termsig(h.sig, h.old);
  for (size_t i = 0; i < std::size(ending); i++) {
    struct sigaction now;
    if (sigaction(ending[i].sig, nullptr, &now) != 0) continue;
    // Installed already (a second call): keep the action saved then.
    if (now.sa_handler == info_signal_proc) continue;
    ending_installed[i] = now.sa_handler != SIG_IGN;
    if (ending_installed[i]) set_termsig(ending[i].sig, ending[i].old);
  }
}

void info_signal_proc(int sig) {
  struct sigaction *old = old_action_of(sig);
  if (!old) return;
  int saved_errno = errno;
  bool resize = sig == SIGWINCH || sig == SIGUSR1;
  if (terminal_prepared_p) write_bytes(resize ? first_row_bytes : last_row_bytes);
  bool prepared = unprep_in_handler();

  // The signal takes its ordinary effect now, with the terminal restored:
  // a stop suspends us here, a terminating action ends the program.
  restore_termsig(sig, old);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  kill(getpid(), sig);
  sigprocmask(SIG_BLOCK, &only, nullptr);

  if (resize) {
    set_termsig(sig, old);
    if (prepared) prep_in_handler();
  } else {
    if (prepared) prep_in_handler();
    set_termsig(sig, old);
  }
  rebuild_pending = 1;
  if (wakeup[1] >= 0) {
    ssize_t ignored = write(wakeup[1], "", 1);
    (void)ignored;
  }
  errno = saved_errno;
}

void signals_reset_for_tests() {
  drain_wakeup();
  rebuild_pending = 0;
}

int info_signal_wakeup_fd() {
  return wakeup[0];
}

int info_signal_pending_work() {
  drain_wakeup();
  // The screen height can change outside a signal (the command that sets
  // it): the last row the handler clears follows it.
  if (screenheight != strings_height) prepare_signal_strings();
  // Work that arrives before the screen image exists waits for it.
  if (!rebuild_pending || !windows || !the_display) return 0;
  rebuild_pending = 0;
  reset_info_window_sizes();
  return 1;
}

void reset_info_window_sizes() {
  terminal_goto_xy(0, 0);
  fflush(stdout);
  bool prepared = terminal_prepared_p;
  terminal_unprep_terminal();
  terminal_get_screen_size();
  if (prepared) terminal_prep_terminal();
  display_initialize_display(screenwidth, screenheight);
  window_new_screen_size(screenwidth, screenheight);
  prepare_signal_strings();
  redisplay_after_signal();
}

void redisplay_after_signal() {
  terminal_clear_screen();
  display_clear_display(the_display);
  window_mark_chain(windows, WINDOW_NEEDS_UPDATE);
  display_update_display(windows);
  display_cursor_at_point(active_window);
  fflush(stdout);
}
