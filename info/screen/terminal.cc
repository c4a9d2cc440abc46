#include "screen/terminal.h"

#include <sys/ioctl.h>
#include <termcap.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "xalloc.h"

// From the library's curses interface, whose header defines macros that
// clash with C++: keeps the description's own "co" and "li", which the
// library would otherwise replace by $COLUMNS, $LINES or the window size.
extern "C" void use_env(bool);

void (*terminal_goto_xy_hook)(int, int) = nullptr;
void (*terminal_put_text_hook)(const char *) = nullptr;
void (*terminal_write_chars_hook)(const char *, size_t) = nullptr;
void (*terminal_clear_to_eol_hook)() = nullptr;
void (*terminal_clear_screen_hook)() = nullptr;
void (*terminal_up_line_hook)() = nullptr;
void (*terminal_down_line_hook)() = nullptr;
void (*terminal_begin_inverse_hook)() = nullptr;
void (*terminal_end_inverse_hook)() = nullptr;
void (*terminal_ring_bell_hook)() = nullptr;
void (*terminal_scroll_terminal_hook)(int, int, int) = nullptr;
void (*terminal_new_terminal_hook)(const char *) = nullptr;
void (*terminal_get_screen_size_hook)() = nullptr;
void (*terminal_initialize_terminal_hook)(const char *) = nullptr;
void (*terminal_prep_terminal_hook)() = nullptr;
void (*terminal_unprep_terminal_hook)() = nullptr;

int screenwidth = 0, screenheight = 0;
int terminal_is_dumb_p = 0;
int terminal_can_scroll = 0;
int terminal_has_visible_bell_p = 0;
int terminal_use_visible_bell_p = 0;
int terminal_prepared_p = 0;
const char *term_name = nullptr;

const char *term_goto, *term_clreol, *term_clrpag;
const char *term_AL, *term_al, *term_DL, *term_dl;
const char *term_invbeg, *term_invend;
const char *term_up, *term_dn;
const char *visible_bell, *audible_bell;
const char *term_begin_use, *term_end_use;
const char *term_keypad_on, *term_keypad_off;
const char *term_ku, *term_kd, *term_kr, *term_kl;
const char *term_kP, *term_kN, *term_kh, *term_ke;
const char *term_ki, *term_kx;

struct termios original_termios, ttybuff;

namespace {

// The control strings and the type's name are our own copies: the library's
// storage is only valid until the next description is read, and copying
// needs no fixed-size area. Copies of an earlier description are never
// freed, since callers may still hold them (key strings bound in key maps).
// True when the last initialisation found a description, so that its
// strings and its "co" and "li" can be asked.
bool have_description = false;
// True when the last prepare could read the settings of standard input.
bool settings_saved = false;

const char *get_string(const char *id) {
  if (!have_description) return nullptr;
  char *s = tgetstr(const_cast<char *>(id), nullptr);
  if (!s) return nullptr;
  return xstrdup(s);
}

void clear_strings() {
  const char **all[] = {&term_goto,       &term_clreol,    &term_clrpag,  &term_AL,
                        &term_al,         &term_DL,        &term_dl,      &term_invbeg,
                        &term_invend,     &term_up,        &term_dn,      &visible_bell,
                        &audible_bell,    &term_begin_use, &term_end_use, &term_keypad_on,
                        &term_keypad_off, &term_ku,        &term_kd,      &term_kr,
                        &term_kl,         &term_kP,        &term_kN,      &term_kh,
                        &term_ke,         &term_ki,        &term_kx};
  for (const char **p : all)
    *p = nullptr;
}

int output_character_function(int c) {
  return putc(c, stdout);
}

void send(const char *s) {
  if (s) tputs(s, 1, output_character_function);
}

// A positive decimal number from the environment, or 0.
int env_number(const char *name) {
  const char *s = getenv(name);
  if (!s || !*s) return 0;
  char *end;
  long v = strtol(s, &end, 10);
  // A terminal reports at most 65535 rows or columns; a larger value is no
  // size, and would only make the screen image exhaust memory.
  if (end == s || *end != '\0' || v < 1 || v > 65535) return 0;
  return static_cast<int>(v);
}

// Sends a begin-use or end-use string with window-size changes ignored, so
// that a resize cannot interrupt it.
void send_use_string(const char *s) {
  if (!s || !*s) return;
  struct sigaction ignore, old;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGWINCH, &ignore, &old);
  send(s);
  fflush(stdout);
  if (term_name && strcmp(term_name, "sun-cmd") == 0) sleep(1);
  sigaction(SIGWINCH, &old, nullptr);
}

void terminal_begin_using_terminal() {
  send(term_keypad_on);
  send_use_string(term_begin_use);
}

void terminal_end_using_terminal() {
  send(term_keypad_off);
  send_use_string(term_end_use);
}

// Calls the hook when it is set; true when it took the operation over.
template <typename Hook, typename... Args>
bool hooked(Hook hook, Args... args) {
  if (!hook) return false;
  hook(args...);
  return true;
}

}  // namespace

void terminal_initialize_terminal(const char *terminal_name) {
  terminal_is_dumb_p = 0;
  if (hooked(terminal_initialize_terminal_hook, terminal_name)) return;
  const char *name = terminal_name ? terminal_name : getenv("TERM");
  if (!name) name = "dumb";
  term_name = xstrdup(name);

  clear_strings();
  have_description = false;
  terminal_can_scroll = 0;
  terminal_has_visible_bell_p = 0;

  use_env(false);
  int found = tgetent(nullptr, term_name);
  if (found < 0) {
    terminal_is_dumb_p = 1;
    screenwidth = 80;
    screenheight = 24;
    return;
  }
  // An unknown type yields no strings; the library would still answer with
  // those of the description it read before.
  have_description = found > 0;

  const char *pc = get_string("pc");
  PC = pc ? *pc : '\0';
  struct termios tty;
  ospeed = tcgetattr(fileno(stdout), &tty) == 0 ? static_cast<short>(cfgetospeed(&tty))
                                                : static_cast<short>(B9600);

  term_clreol = get_string("ce");
  term_clrpag = get_string("cl");
  term_goto = get_string("cm");
  term_AL = get_string("AL");
  term_DL = get_string("DL");
  term_al = get_string("al");
  term_dl = get_string("dl");
  terminal_can_scroll = (term_AL || term_al) && (term_DL || term_dl);
  term_invbeg = get_string("mr");
  if (term_invbeg) term_invend = get_string("me");

  terminal_get_screen_size();

  term_up = get_string("up");
  term_dn = get_string("do");
  visible_bell = get_string("vb");
  terminal_has_visible_bell_p = visible_bell != nullptr;
  audible_bell = get_string("bl");
  if (!audible_bell) audible_bell = "\007";
  term_begin_use = get_string("ti");
  term_end_use = get_string("te");
  term_keypad_on = get_string("ks");
  term_keypad_off = get_string("ke");

  term_ku = get_string("ku");
  term_kd = get_string("kd");
  term_kr = get_string("kr");
  term_kl = get_string("kl");
  term_kP = get_string("kP");
  term_kN = get_string("kN");
  term_kh = get_string("kh");
  term_ke = get_string("@7");
  term_ki = get_string("kI");
  term_kx = get_string("kD");

  if (!term_goto) terminal_is_dumb_p = 1;
}

void terminal_new_terminal(const char *terminal_name) {
  if (hooked(terminal_new_terminal_hook, terminal_name)) return;
  terminal_initialize_terminal(terminal_name);
}

void terminal_get_screen_size() {
  if (hooked(terminal_get_screen_size_hook)) return;
  int cols = 0, rows = 0;
  struct winsize size;
  if (ioctl(fileno(stdout), TIOCGWINSZ, &size) == 0) {
    cols = size.ws_col;
    rows = size.ws_row;
  }
  if (cols < 1) cols = env_number("COLUMNS");
  if (cols < 1 && have_description) cols = tgetnum(const_cast<char *>("co"));
  if (rows < 1) rows = env_number("LINES");
  if (rows < 1 && have_description) rows = tgetnum(const_cast<char *>("li"));
  if (cols < 1) cols = 80;
  if (rows < 1) rows = 24;
  screenwidth = cols;
  screenheight = rows;
}

void terminal_prep_terminal() {
  if (hooked(terminal_prep_terminal_hook)) return;
  terminal_begin_using_terminal();
  terminal_prepared_p = 1;
  int fd = fileno(stdin);
  settings_saved = false;
  if (tcgetattr(fd, &original_termios) != 0 || tcgetattr(fd, &ttybuff) != 0) return;
  settings_saved = true;
  ttybuff.c_iflag &= ~(ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  ttybuff.c_oflag &= ~(ONLCR | OCRNL);
  ttybuff.c_lflag &= ~(ICANON | ECHO);
  ttybuff.c_cc[VMIN] = 1;
  ttybuff.c_cc[VTIME] = 0;
  // DEL and Control-V are keys the reader binds: take them from the line
  // discipline with the value that disables a special character.
  if (ttybuff.c_cc[VINTR] == 127) ttybuff.c_cc[VINTR] = _POSIX_VDISABLE;
  if (ttybuff.c_cc[VQUIT] == 127) ttybuff.c_cc[VQUIT] = _POSIX_VDISABLE;
#ifdef VLNEXT
  if (ttybuff.c_cc[VLNEXT] == 22) ttybuff.c_cc[VLNEXT] = _POSIX_VDISABLE;
#endif
  tcsetattr(fd, TCSANOW, &ttybuff);
  tcflow(fd, TCOOFF);
  tcflow(fd, TCOON);
}

void terminal_unprep_terminal() {
  if (hooked(terminal_unprep_terminal_hook)) return;
  // Settings are put back only when they were saved: restoring a zeroed
  // record would break the user's terminal.
  if (!terminal_prepared_p) return;
  if (settings_saved) tcsetattr(fileno(stdin), TCSANOW, &original_termios);
  terminal_prepared_p = 0;
  terminal_end_using_terminal();
}

void terminal_goto_xy(int x, int y) {
  if (hooked(terminal_goto_xy_hook, x, y)) return;
  if (term_goto) send(tgoto(term_goto, x, y));
}

void terminal_put_text(const char *string) {
  if (hooked(terminal_put_text_hook, string)) return;
  fputs(string, stdout);
}

void terminal_write_chars(const char *bytes, size_t count) {
  if (hooked(terminal_write_chars_hook, bytes, count)) return;
  if (count) fwrite(bytes, 1, count, stdout);
}

void terminal_clear_to_eol() {
  if (hooked(terminal_clear_to_eol_hook)) return;
  send(term_clreol);
}

void terminal_clear_screen() {
  if (hooked(terminal_clear_screen_hook)) return;
  send(term_clrpag);
}

void terminal_up_line() {
  if (hooked(terminal_up_line_hook)) return;
  send(term_up);
}

void terminal_down_line() {
  if (hooked(terminal_down_line_hook)) return;
  send(term_dn);
}

void terminal_begin_inverse() {
  if (hooked(terminal_begin_inverse_hook)) return;
  send(term_invbeg);
}

void terminal_end_inverse() {
  if (hooked(terminal_end_inverse_hook)) return;
  send(term_invend);
}

void terminal_ring_bell() {
  if (hooked(terminal_ring_bell_hook)) return;
  if (terminal_has_visible_bell_p && terminal_use_visible_bell_p)
    send(visible_bell);
  else
    send(audible_bell);
  // A bell says something about the key just typed: it cannot wait in the
  // buffer for the next redisplay, which may come only with the next key.
  fflush(stdout);
}

namespace {

// Sends the N-lines string with the count as its parameter, or the
// one-line string count times.
void edit_lines(const char *many, const char *one, int start, int count) {
  if (start < 0) start = 0;
  terminal_goto_xy(0, start);
  int affected = screenheight - start;
  if (affected < 1) affected = 1;
  if (many) {
    tputs(tgoto(many, 0, count), affected, output_character_function);
  } else if (one) {
    for (int i = 0; i < count; i++)
      tputs(one, affected, output_character_function);
  }
  fflush(stdout);
}

}  // namespace

void terminal_insert_lines(int start, int count) {
  edit_lines(term_AL, term_al, start, count);
}

void terminal_delete_lines(int start, int count) {
  edit_lines(term_DL, term_dl, start, count);
}

void terminal_scroll_terminal(int start, int end, int amount) {
  if (hooked(terminal_scroll_terminal_hook, start, end, amount)) return;
  if (!terminal_can_scroll || amount == 0) return;
  if (amount > 0) {
    terminal_delete_lines(end, amount);
    terminal_insert_lines(start, amount);
  } else {
    int n = -amount;
    terminal_delete_lines(start - n, n);
    terminal_insert_lines(end - n, n);
  }
}
