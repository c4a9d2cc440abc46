#include "info.h"

#include <cstdarg>
#include <cstdio>

#include "i18n.h"
#include "xalloc.h"

int raw_escapes_p = 1;
int show_malformed_multibyte_p = 0;
int vi_keys_p = 0;

int info_error_was_printed = 0;
int info_windows_initialized_p = 0;
int info_error_rings_bell_p = 1;

const char *msg_cant_find_node;
const char *msg_cant_file_node;
const char *msg_cant_find_window;
const char *msg_cant_find_point;
const char *msg_cant_kill_last;
const char *msg_no_menu_node;
const char *msg_no_foot_node;
const char *msg_no_xref_node;
const char *msg_no_pointer;
const char *msg_unknown_command;
const char *msg_term_too_dumb;
const char *msg_at_node_bottom;
const char *msg_at_node_top;
const char *msg_one_window;
const char *msg_win_too_small;
const char *msg_cant_make_help;

void init_messages() {
  msg_cant_find_node = _("Cannot find node `%s'.");
  msg_cant_file_node = _("Cannot find node `(%s)%s'.");
  msg_cant_find_window = _("Cannot find a window!");
  msg_cant_find_point = _("Point doesn't appear within this window's node!");
  msg_cant_kill_last = _("Cannot delete the last window.");
  msg_no_menu_node = _("No menu in this node.");
  msg_no_foot_node = _("No footnotes in this node.");
  msg_no_xref_node = _("No cross references in this node.");
  msg_no_pointer = _("No `%s' pointer for this node.");
  msg_unknown_command = _("Unknown Info command `%c'; try `?' for help.");
  msg_term_too_dumb = _("Terminal type `%s' is not smart enough to run Info.");
  msg_at_node_bottom = _("You are already at the last page of this node.");
  msg_at_node_top = _("You are already at the first page of this node.");
  msg_one_window = _("Only one window.");
  msg_win_too_small = _("Resulting window would be too small.");
  msg_cant_make_help = _("Not enough room for a help window, please delete a window.");
}

void vinfo_error(const char *format, va_list ap) {
  info_error_was_printed = 1;
  // The echo-area branch arrives with the windows; until then every report
  // goes to standard error.
  fprintf(stderr, "%s: ", program_name);
  vfprintf(stderr, format, ap);
  fputc('\n', stderr);
  fflush(stderr);
}

void info_error(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vinfo_error(format, ap);
  va_end(ap);
}
