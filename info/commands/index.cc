// Index commands: index search with its next-match stepping, index apropos
// and the virtual index, on the index of the file shown in a window.

#include "commands/index.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/report.h"
#include "base/settings.h"
#include "base/text-buffer.h"
#include "commands/command-util.h"
#include "commands/handlers.h"
#include "commands/search.h"
#include "document/index.h"
#include "document/references.h"
#include "document/search.h"
#include "i18n.h"
#include "mbstr.h"
#include "screen/window.h"
#include "session/command-table.h"
#include "session/documentation.h"
#include "session/echo-area.h"
#include "session/history.h"
#include "xalloc.h"

namespace {

// The index search in progress: its string, the number of the entry last
// shown (-1: none) and the pass (0 exact, 1 substring).
char *index_search = nullptr;
int index_offset = -1;
int index_partial = 0;

char apropos_nodename[] = "*Apropos*";

// The index of the window's file: the cached one when it was collected for
// that file, else collected afresh (announced with inform).
REFERENCE **index_of_window(WINDOW *window, bool inform) {
  FILE_BUFFER *fb = file_buffer_of_window(window);
  if (initial_index_filename && fb && fb->filename &&
      strcmp(initial_index_filename, fb->filename) == 0)
    return index_index;
  if (inform) window_message_in_echo_area("%s", _("Finding index entries..."));
  info_free_references(index_index);
  index_index = nullptr;
  // Without a file nothing is collected, and the cache must not go on
  // naming the file whose entries were just dropped.
  if (!fb) forget_recorded_file();
  index_index = info_indices_of_file_buffer(fb);
  return index_index;
}

// Completion items for a read over the index: copies of the labels, since
// a command run during the read may collect another index.
REFERENCE **index_labels(REFERENCE **entries) {
  REFERENCE **items = nullptr;
  size_t index = 0, slots = 0;
  for (REFERENCE **r = entries; r && *r; r++)
    add_completion_item(&items, &index, &slots, 100, or_empty((*r)->label));
  return items;
}

// The name of the index node that holds entry number n.
const char *index_nodename_of_entry(int n) {
  for (int i = 0; i < index_nodenames_index; i++) {
    const INDEX_NODE_SPAN *span = index_nodenames[i];
    if (n >= span->first && n <= span->last) return span->name;
  }
  return _("CAN'T SEE THIS");
}

// format with each "%s" replaced by the next of args and "%%" by "%"; every
// other byte is kept. For texts whose command references were replaced by
// key names, which may hold a "%" of their own.
std::string substitute_strings(const char *format, std::initializer_list<const char *> args) {
  std::string out;
  auto arg = args.begin();
  for (const char *p = format; *p; p++) {
    if (p[0] == '%' && p[1] == 's' && arg != args.end()) {
      out += *arg++;
      p++;
    } else if (p[0] == '%' && p[1] == '%') {
      out += '%';
      p++;
    } else {
      out += *p;
    }
  }
  return out;
}

// The label shown for a substring match: the matched part with its case
// flipped (lowered when it starts with a capital, else raised).
std::string highlighted_label(const char *label, const char *string) {
  std::string copy = label;
  int64_t past = string_in_line(string, label);
  size_t len = strlen(string);
  if (past < 0 || static_cast<size_t>(past) < len) return copy;
  size_t start = static_cast<size_t>(past) - len;
  bool lower = isupper(static_cast<unsigned char>(copy[start]));
  for (size_t i = start; i < start + len && i < copy.size(); i++) {
    unsigned char c = static_cast<unsigned char>(copy[i]);
    if (lower && isupper(c)) copy[i] = static_cast<char>(tolower(c));
    if (!lower && islower(c)) copy[i] = static_cast<char>(toupper(c));
  }
  return copy;
}

// Puts point on the line of the node that the entry names.
void place_point_for_entry(WINDOW *window, const REFERENCE *entry) {
  NODE *node = window->node;
  if (!node || !window->line_starts || !window->log_line_no || window->line_count == 0) return;
  uint64_t n = static_cast<uint64_t>(static_cast<int64_t>(entry->line_number) - 1);
  if (n > window->line_count) {
    window->point = window->line_starts[0] - node->contents;
  } else {
    uint64_t line = 0;
    while (line < window->line_count && static_cast<uint64_t>(window->log_line_no[line]) < n)
      line++;
    if (line < window->line_count) {
      window->point = window->line_starts[line] - node->contents;
    } else if (window->line_count > 1) {
      int64_t start = window->line_starts[1] - node->contents;
      int64_t found = info_target_search_node(node, or_empty(entry->label), start, 0);
      if (found >= 0) window->point = found;
    }
  }
  window_adjust_pagetop(window);
}

}  // namespace

REFERENCE **info_indices_of_window(WINDOW *window) {
  return info_indices_of_file_buffer(file_buffer_of_window(window));
}

int index_entry_exists(WINDOW *window, const char *string) {
  if (!string) return 0;
  REFERENCE **entries = index_of_window(window, false);
  for (REFERENCE **r = entries; r && *r; r++) {
    const char *label = or_empty((*r)->label);
    if (strcmp(label, string) == 0 || string_in_line(string, label) >= 0) return 1;
  }
  return 0;
}

void do_info_index_search(WINDOW *window, int count, const char *search_string) {
  free(index_search);
  index_search = nullptr;
  index_offset = -1;

  if (!index_of_window(window, true)) {
    info_error("%s", _("No indices found."));
    return;
  }
  char *string;
  if (search_string && *search_string) {
    string = xstrdup(search_string);
  } else {
    REFERENCE **items = index_labels(index_index);
    string = info_read_maybe_completing(window, _("Index entry: "), items);
    info_free_references(items);
    window = active_window;
    if (!string) {
      info_abort_key(active_window, count, 0);
      return;
    }
    if (!*string) {
      // Nothing typed: the index itself.
      free(string);
      NODE *node = info_get_node(initial_index_filename, initial_index_nodename, NODE_NAME_DEFAULT);
      if (node) {
        info_set_node_of_window(1, window, node);
        window_clear_echo_area();
      }
      return;
    }
  }
  if (mbslen(string) < static_cast<size_t>(min_search_length > 0 ? min_search_length : 0)) {
    info_error("%s", _("Search string too short"));
    free(string);
    return;
  }
  index_partial = 0;
  index_offset = -1;
  index_search = string;
  info_next_index_match(window, count, 0);
}

void info_next_index_match(WINDOW *window, int count, unsigned char) {
  if (!index_search) {
    info_error("%s", _("No previous index search string."));
    return;
  }
  if (!index_index) {
    info_error("%s", _("No index entries."));
    return;
  }
  const int total = static_cast<int>(count_references(index_index));
  const int dir = count < 0 ? -1 : 1;
  const size_t len = strlen(index_search);
  // The first entry of a scan in the direction of the search.
  auto first = [&]() { return index_offset < 0 ? (dir > 0 ? 0 : total - 1) : index_offset + dir; };

  int found = -1;
  if (!index_partial) {
    for (int i = first(); i >= 0 && i < total; i += dir) {
      if (index_entry_matches(index_index[i], index_search, len)) {
        found = i;
        break;
      }
    }
    if (found < 0) {
      index_partial = 1;
      index_offset = -1;
    }
  }
  if (found < 0) {
    bool after_shown = index_offset >= 0;
    for (int i = first(); i >= 0 && i < total; i += dir) {
      const REFERENCE *entry = index_index[i];
      if (!index_entry_matches(entry, index_search, len) &&
          string_in_line(index_search, or_empty(entry->label)) >= 0) {
        found = i;
        break;
      }
    }
    if (found < 0) {
      if (after_shown)
        info_error(_("No more index entries containing `%s'."), index_search);
      else
        info_error(_("No index entries containing `%s'."), index_search);
      index_offset = -1;
      index_partial = 0;
      return;
    }
  }
  index_offset = found;
  const REFERENCE *entry = index_index[found];

  std::string label = index_partial && show_index_match
                          ? highlighted_label(or_empty(entry->label), index_search)
                          : std::string(or_empty(entry->label));
  std::string message = substitute_strings(
      replace_in_documentation(_("Found `%s' in %s. (`\\[next-index-match]' tries to find next.)"),
                               0),
      {label.c_str(), index_nodename_of_entry(found)});
  window_message_in_echo_area("%s", message.c_str());

  NODE *node = info_get_node(entry->filename, entry->nodename, NODE_NAME_DEFAULT);
  if (!node) {
    info_error(msg_cant_file_node, or_empty(entry->filename), or_empty(entry->nodename));
    return;
  }
  info_set_node_of_window(1, window, node);
  place_point_for_entry(window, entry);
}

void info_index_search(WINDOW *window, int count, unsigned char) {
  do_info_index_search(window, count, nullptr);
}

namespace {

// index-apropos once its string is read.
void show_apropos_menu(WINDOW *window, const char *line) {
  REFERENCE **results = apropos_in_all_indices(line, 1);
  if (!results) {
    info_error(_("No available info files have `%s' in their indices."), line);
    return;
  }

  initialize_message_buffer();
  printf_to_message_buffer(_("\n* Menu: Nodes whose indices contain `%s':\n"), line);
  for (REFERENCE **r = results; *r; r++) {
    std::string item = "* ";
    item += or_empty((*r)->label);
    item += " [";
    item += or_empty((*r)->filename);
    item += "]: ";
    // pad_to's rule: blanks up to column 40, or one blank past it.
    item.append(item.size() < 40 ? 40 - item.size() : 1, ' ');
    printf_to_message_buffer("%s(%s)%s.\n", item.c_str(), or_empty((*r)->filename),
                             or_empty((*r)->nodename));
  }
  NODE *node = message_buffer_to_node();
  add_gcable_pointer(node->contents);
  name_internal_node(node, apropos_nodename);
  node->flags &= ~NF_GENERATED;
  info_show_listing(window, window->next, node);
  info_free_references(results);
}

}  // namespace

void info_index_apropos(WINDOW *window, int, unsigned char) {
  auto ask = [](WINDOW *w) { return info_read_in_echo_area(w, _("Index apropos: ")); };
  info_read_and_act(window, ask, READ_EMPTY_ENDS, show_apropos_menu);
}

namespace {

// virtual-index once its string is read.
void show_virtual_index(WINDOW *window, const char *line) {
  if (mbslen(line) < static_cast<size_t>(min_search_length > 0 ? min_search_length : 0)) {
    info_error("%s", _("Search string too short"));
    return;
  }
  // A command run during the read may have collected another index.
  REFERENCE **entries = index_index;
  const char *filename = or_empty(initial_index_filename);

  TEXT_BUFFER name;
  text_buffer_init(&name);
  text_buffer_printf(&name, _("Index for `%s'"), line);
  TEXT_BUFFER text;
  text_buffer_init(&text);
  text_buffer_printf(&text,
                     "\n\n%c\n%s %s,  %s %s,  %s Top\n\nInfo Virtual Index\n"
                     "******************\n\nIndex entries that match `%s':\n\n* Menu:\n\n",
                     '\x1f', "File:", filename, "Node:", name.base, "Up:", line);
  text_buffer_free(&name);
  bool any = false;
  for (REFERENCE **r = entries; r && *r; r++) {
    if (string_in_line(line, or_empty((*r)->label)) < 0) continue;
    format_reference(*r, filename, &text);
    any = true;
  }
  if (!any) {
    text_buffer_free(&text);
    info_error(_("No index entries containing `%s'."), line);
    return;
  }
  FILE_BUFFER *fb = create_virtindex_file_buffer(filename, text.base, text.used);
  NODE *node = create_virtindex_node(fb);
  if (!node) {
    info_error(msg_cant_find_node, line);
    return;
  }
  info_set_node_of_window(1, window, node);
}

}  // namespace

void info_virtual_index(WINDOW *window, int, unsigned char) {
  REFERENCE **entries = index_of_window(window, true);
  if (!entries) {
    info_error("%s", _("No index"));
    return;
  }
  REFERENCE **items = index_labels(entries);
  auto ask = [&](WINDOW *w) {
    char *line = info_read_maybe_completing(w, _("Index topic: "), items);
    info_free_references(items);
    return line;
  };
  info_read_and_act(window, ask, READ_ACT_ON_EMPTY, show_virtual_index);
}
