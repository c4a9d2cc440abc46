/*
 * Turns formatted or ready text into one report and delivers it to the session's sink or, failing
 * that, to standard error. info_error and vinfo_error only format; info_report_text makes the
 * choice, and write_all does the raw writing. The message pointers are null until init_messages
 * has run.
 */
#include "base/report.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "i18n.h"
#include "strformat.h"
#include "xalloc.h"

int info_error_was_printed = 0;
bool (*info_report_sink)(const char *text, size_t len) = nullptr;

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

// Each text is translated at the moment of this call, so the locale and catalogue must be chosen
// before it. Several texts are formats: msg_cant_file_node takes the file, then the node.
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

void write_all(int fd, const char *bytes, size_t len) {
  while (len > 0) {
    ssize_t n = write(fd, bytes, len);
    // An interrupted write has taken no bytes, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    // Stopping at zero as well keeps the loop from spinning on a descriptor that makes no
    // progress.
    if (n <= 0) return;
    bytes += n;
    len -= static_cast<size_t>(n);
  }
}

// The flag is set first, so it marks the report whichever way the text goes.
void info_report_text(const char *text, size_t len) {
  info_error_was_printed = 1;
  const bool newline = len > 0 && text[len - 1] == '\n';
  // For "a text\n" with length 7 the sink gets 6 bytes; if it declines, the full text goes on to
  // standard error.
  if (info_report_sink && info_report_sink(text, newline ? len - 1 : len)) return;
  std::string line = program_name;
  line += ": ";
  line.append(text, len);
  if (!newline) line += '\n';
  // The whole report in one call, not through the stdio buffer: a run that
  // writes thousands of nodes reports each.
  fflush(stderr);
  write_all(STDERR_FILENO, line.data(), line.size());
}

void vinfo_error(const char *format, va_list ap) {
  const std::string text = string_vprintf(format, ap);
  info_report_text(text.data(), text.size());
}

void info_error(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vinfo_error(format, ap);
  va_end(ap);
}
