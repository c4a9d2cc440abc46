// The visited-node menu: every node that a window history holds, listed as
// the menu of the generated node "*Node Menu*", and chosen by name.

#include "commands/visited.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/report.h"
#include "commands/command-util.h"
#include "commands/handlers.h"
#include "commands/links.h"
#include "document/references.h"
#include "i18n.h"
#include "mbstr.h"
#include "screen/window.h"
#include "session/documentation.h"
#include "session/echo-area.h"
#include "session/history.h"
#include "xalloc.h"

const char nodemenu_nodename[] = "*Node Menu*";

namespace {

// Brings line to column as pad_to does: blanks up to it, or one blank when
// the line already reaches it.
void pad_line(std::string &line, int column) {
  std::vector<char> buf(line.size() + static_cast<size_t>(column) + 2);
  memcpy(buf.data(), line.c_str(), line.size() + 1);
  int len = pad_to(column, buf.data());
  line.assign(buf.data(), static_cast<size_t>(len));
}

bool is_node_menu(const NODE *node) {
  return internal_info_node_p(node) && node->nodename &&
         strcmp(node->nodename, nodemenu_nodename) == 0;
}

// Lines that compare equal ignoring case are put in byte order among
// themselves, so that copies of one line always end up side by side.
bool line_before(const char *a, const char *b) {
  int order = compare_strings(a, b);
  return order ? order < 0 : strcmp(a, b) < 0;
}

}  // namespace

const char *nodemenu_format_info() {
  return _(
      "\n* Menu:\n"
      "  (File)Node                        Lines   Size   Containing File\n"
      "  ----------                        -----   ----   ---------------");
}

char *format_node_info(NODE *node) {
  const char *name = node->nodename ? node->nodename : "";
  const char *filename = node->filename ? node->filename : "";
  std::string line = "* ";
  if (!node->main_file && !*filename) {
    line += name;
  } else {
    const char *part = filename_non_directory(node->main_file ? node->main_file : filename);
    line += "(";
    line += *part ? part : "dir";
    line += ")";
    line += name;
  }
  line += "::";

  int64_t lines = 1;
  if (node->contents && node->nodelen > 0)
    lines += std::count(node->contents, node->contents + node->nodelen, '\n');
  pad_line(line, 36);
  line += std::to_string(lines);
  pad_line(line, 44);
  line += std::to_string(node->nodelen);
  if (*filename) {
    pad_line(line, 51);
    line += filename;
  }
  return xstrdup(line.c_str());
}

int compare_strings(const char *a, const char *b) {
  return mbscasecmp(a, b);
}

NODE *get_visited_nodes() {
  if (info_windows_index == 0) return nullptr;
  std::vector<char *> lines;
  for (int i = 0; i < info_windows_index; i++) {
    INFO_WINDOW *iw = info_windows[i];
    for (int j = 0; j < iw->nodes_index; j++) {
      NODE *node = iw->nodes[j];
      if (node && !is_node_menu(node)) lines.push_back(format_node_info(node));
    }
  }
  std::sort(lines.begin(), lines.end(), line_before);

  initialize_message_buffer();
  printf_to_message_buffer(
      "%s", replace_in_documentation(
                _("Here is the menu of nodes you have recently visited.\n"
                  "Select one from this menu, or use `\\[history-node]' in another window.\n"),
                0));
  printf_to_message_buffer("%s\n", nodemenu_format_info());
  for (size_t i = 0; i < lines.size(); i++) {
    // Of two equal neighbours only the second is kept.
    if (i + 1 < lines.size() && strcmp(lines[i], lines[i + 1]) == 0) continue;
    printf_to_message_buffer("%s\n", lines[i]);
  }
  for (char *line : lines)
    free(line);

  NODE *node = message_buffer_to_node();
  add_gcable_pointer(node->contents);
  return node;
}

void list_visited_nodes(WINDOW *window, int, unsigned char) {
  NODE *node = get_visited_nodes();
  if (node) name_internal_node(node, const_cast<char *>(nodemenu_nodename));
  // A menu shown before is refreshed in its window; long lines are cut at
  // the window's edge, so that every node keeps one row.
  WINDOW *target = get_internal_info_window(nodemenu_nodename);
  if (!target) target = window->next;
  if (!target && window != windows) target = windows;
  info_show_listing(window, target, node);
}

void select_visited_node(WINDOW *window, int, unsigned char) {
  NODE *node = get_visited_nodes();
  REFERENCE **menu = node ? info_menu_of_node(node) : nullptr;
  // The text stays with the deferred freeing; only the record goes.
  free(node);

  auto ask = [&](WINDOW *w) {
    return info_read_completing_in_echo_area(w, _("Select visited node: "), menu);
  };
  info_read_and_act(window, ask, READ_IN_ACTIVE_WINDOW, [&](WINDOW *w, char *line) {
    REFERENCE *entry = info_get_labeled_reference(line, menu);
    if (entry)
      info_select_reference(w, entry);
    else
      info_error(_("The reference disappeared! (%s)."), line);
  });
  info_free_references(menu);
}
