// Node lookup: commands that go to a node named by text rather than by a
// reference of the current node, following menu arguments, and the
// invocation-node search of --show-options.

#include "commands/lookup.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/report.h"
#include "base/text-buffer.h"
#include "commands/command-util.h"
#include "commands/footnotes.h"
#include "commands/handlers.h"
#include "commands/links.h"
#include "commands/search.h"
#include "document/man.h"
#include "document/references.h"
#include "i18n.h"
#include "mbstr.h"
#include "screen/window.h"
#include "session/command-table.h"
#include "session/echo-area.h"
#include "session/history.h"
#include "strformat.h"
#include "xalloc.h"

char *program_name_from_file_name(const char *file_name) {
  char *name = xstrdup(filename_non_directory(file_name));
  for (size_t i = strlen(name); i-- > 1;) {
    if (name[i] != '.') continue;
    if (strncmp(name + i, ".inf", 4) == 0 || isdigit(static_cast<unsigned char>(name[i + 1]))) {
      name[i] = '\0';
      break;
    }
  }
  return name;
}

namespace {

// A message node as the echo area shows them: the formatted text and a
// newline, no file, no name, no flags. The caller frees the text and node.
NODE *make_message_node(const char *format, ...) __attribute__((format(printf, 1, 2)));
NODE *make_message_node(const char *format, ...) {
  TEXT_BUFFER buf;
  text_buffer_init(&buf);
  va_list ap;
  va_start(ap, format);
  text_buffer_vprintf(&buf, format, ap);
  va_end(ap);
  text_buffer_add_char(&buf, '\n');
  text_buffer_add_char(&buf, '\0');
  NODE *node = static_cast<NODE *>(xzalloc(sizeof(NODE)));
  node->contents = buf.base;
  node->nodelen = static_cast<int64_t>(buf.used) - 1;
  return node;
}

// The menu item that name chooses: an exact label, else a label equal
// ignoring case, else the first label that begins with name ignoring case.
REFERENCE *choose_menu_item(REFERENCE **menu, const char *name) {
  if (REFERENCE *exact = info_get_labeled_reference(name, menu)) return exact;
  for (REFERENCE **r = menu; *r; r++)
    if (mbscasecmp((*r)->label, name) == 0) return *r;
  size_t n = mbslen(name);
  for (REFERENCE **r = menu; *r; r++)
    if (mbsncasecmp((*r)->label, name, n) == 0) return *r;
  return nullptr;
}

// What the first menu argument names when no menu item does: the Top node
// of an Info file of that name (its directory then goes in front of the
// search path), else a manual page of that name; null for neither.
NODE *file_or_manpage_node(const char *arg) {
  NODE *next = info_get_node(arg, nullptr, NODE_NAME_DEFAULT);
  if (next)
    add_file_directory_to_path(next->main_file ? next->main_file : next->filename);
  else
    next = make_manpage_node(arg);
  return next;
}

// Set once the first menu argument of the run was taken: the file and
// manual-page fallbacks apply to that one argument only, not to a later one
// that happens to have the same name.
bool first_menu_arg_taken = false;

}  // namespace

void info_follow_menus_reset_for_tests() {
  first_menu_arg_taken = false;
}

NODE *info_follow_menus(NODE *node, char **menus, NODE **err_node) {
  if (err_node) *err_node = nullptr;
  for (; menus && *menus; menus++) {
    const char *arg = *menus;
    if (*arg == ' ') arg++;
    bool first = !first_menu_arg_taken;
    first_menu_arg_taken = true;
    NODE *next = nullptr;
    REFERENCE **menu = info_menu_of_node(node);
    if (!menu) {
      // The dir node without entries (the one the reader makes when there is
      // no dir file) lets the first argument name a file as its menu would;
      // any other node without a menu, only a manual page.
      if (first)
        next = node->filename && is_dir_name(filename_non_directory(node->filename))
                   ? file_or_manpage_node(arg)
                   : make_manpage_node(arg);
      if (!next) {
        if (err_node) {
          char *rep = node_printed_rep(node);
          *err_node = make_message_node(_("No menu in node `%s'."), rep);
          free(rep);
        }
        return node;
      }
    } else if (REFERENCE *entry = choose_menu_item(menu, arg)) {
      if (!entry->filename)
        entry->filename = xstrdup(node->main_file ? node->main_file : node->filename);
      next = info_get_node(entry->filename, entry->nodename, NODE_NAME_VERBATIM);
      if (!next && first) next = make_manpage_node(arg);
      if (!next && entry->nodename && strcmp(entry->label, entry->nodename) == 0)
        next = info_get_node(entry->label, nullptr, NODE_NAME_DEFAULT);
      if (!next) {
        if (err_node) {
          char *rep = node_printed_rep(node);
          *err_node = make_message_node(_("Unable to find node referenced by `%s' in `%s'."),
                                        entry->label, rep);
          free(rep);
        }
        info_free_references(menu);
        return node;
      }
    } else {
      if (first) next = file_or_manpage_node(arg);
      if (!next) {
        if (err_node) {
          char *rep = node_printed_rep(node);
          *err_node = make_message_node(_("No menu item `%s' in node `%s'."), arg, rep);
          free(rep);
        }
        info_free_references(menu);
        return node;
      }
    }
    info_free_references(menu);
    free(node);
    node = next;
  }
  return node;
}

char **split_list_of_nodenames(char *text) {
  std::vector<char *> items;
  char *item = text;
  items.push_back(item);
  for (char *p = text; *p; p++) {
    // A comma that begins an item belongs to it.
    if (*p != ',' || p == item) continue;
    *p = '\0';
    item = p + 1;
    items.push_back(item);
  }
  char **array = xresize_array<char *>(nullptr, items.size() + 1);
  std::copy(items.begin(), items.end(), array);
  array[items.size()] = nullptr;
  return array;
}

REFERENCE *entry_in_menu(const char *label, REFERENCE **menu, int exact_only) {
  if (REFERENCE *exact = info_get_labeled_reference(label, menu)) return exact;
  if (exact_only) return nullptr;
  REFERENCE *prefix = nullptr;
  size_t n = mbslen(label);
  for (REFERENCE **r = menu; r && *r; r++) {
    if (mbscasecmp((*r)->label, label) == 0) return *r;
    if (mbsncasecmp((*r)->label, label, n) == 0) prefix = *r;
  }
  return prefix;
}

namespace {

// The labels of the menu items that lead to a program's invocation node,
// most specific first; "%s" stands for the program name.
const char *const invocation_patterns[] = {
    "%s invocation", "Invoking %s", "Preliminaries", "Invocation", "Command Arguments",
    "Invoking `%s'", "%s options",  "Options",       "Option ",    "Invoking",
    "All options",   "Arguments",   "%s cmdline",    "%s",
};

// pattern with "%s" replaced by program, leading blanks dropped (so that an
// empty program name leaves "invocation" of "%s invocation").
std::string invocation_label(const char *pattern, const char *program) {
  std::string label = pattern;
  size_t at = label.find("%s");
  if (at != std::string::npos) label.replace(at, 2, program);
  size_t start = label.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : label.substr(start);
}

}  // namespace

void info_intuit_options_node(WINDOW *window, NODE *node, const char *program) {
  if (!node) return;
  NODE *start = node;
  // Contents of the nodes passed, so that a menu leading back up stops the descent.
  std::unordered_set<const char *> seen = {node->contents};
  const size_t npatterns = sizeof invocation_patterns / sizeof invocation_patterns[0];
  for (;;) {
    REFERENCE **menu = info_menu_of_node(node);
    if (!menu) break;
    REFERENCE *item = nullptr;
    for (size_t i = 0; i < npatterns && !item; i++) {
      std::string label = invocation_label(invocation_patterns[i], program);
      item = entry_in_menu(label.c_str(), menu, i == npatterns - 1);
    }
    if (!item) {
      info_free_references(menu);
      break;
    }
    if (!item->filename) item->filename = xstrdup(file_of_node(node));
    NODE *next = info_get_node(item->filename, item->nodename, NODE_NAME_VERBATIM);
    info_free_references(menu);
    if (!next) break;
    if (!seen.insert(next->contents).second) {
      free(next);
      break;
    }
    // The start node is the caller's; the ones passed on the way are ours.
    if (node != start) free(node);
    node = next;
  }
  info_set_node_of_window(1, window, node);
}

void info_goto_node(WINDOW *window, int, unsigned char) {
  REFERENCE **items = nullptr;
  size_t index = 0, slots = 0;
  FILE_BUFFER *current = file_buffer_of_window(window);
  std::string label;
  for (FILE_BUFFER **fb = info_loaded_files; fb && *fb; fb++) {
    const char *name = (*fb)->filename ? (*fb)->filename : "";
    label = std::string("(") + name + ")*";
    add_completion_item(&items, &index, &slots, 10, label.c_str());
    for (TAG **tag = (*fb)->tags; tag && *tag; tag++) {
      if (*fb == current) {
        add_completion_item(&items, &index, &slots, 100, (*tag)->nodename);
      } else {
        label = std::string("(") + name + ")" + (*tag)->nodename;
        add_completion_item(&items, &index, &slots, 100, label.c_str());
      }
    }
  }
  auto ask = [&](WINDOW *w) {
    char *line = info_read_maybe_completing(w, _("Goto node: "), items);
    info_free_references(items);
    return line;
  };
  info_read_and_act(window, ask, READ_CANONICAL,
                    [](WINDOW *w, char *line) { info_parse_and_select(line, w); });
}

void info_menu_sequence(WINDOW *window, int, unsigned char) {
  auto ask = [](WINDOW *w) { return info_read_in_echo_area(w, _("Follow menus: ")); };
  info_read_and_act(window, ask, READ_CANONICAL, [](WINDOW *w, char *line) {
    NODE *start = info_get_node(nullptr, nullptr, NODE_NAME_DEFAULT);
    if (!start && w->node) start = info_get_node(file_of_node(w->node), "Top", NODE_NAME_DEFAULT);
    char **items = split_list_of_nodenames(line);
    if (!start) {
      info_error(msg_cant_find_node, "Top");
    } else {
      NODE *err_node = nullptr;
      NODE *node = info_follow_menus(start, items, &err_node);
      if (err_node) {
        show_error_node(err_node);
        free(err_node->contents);
        free(err_node);
        free(node);
      } else {
        info_set_node_of_window(1, w, node);
      }
    }
    free(items);
  });
}

void info_goto_invocation_node(WINDOW *window, int, unsigned char) {
  const char *file = file_of_node(window->node);
  char *program = program_name_from_file_name(file);
  std::string prompt = echo_area_prompt_with_default(_("Find Invocation node of [%s]: "), program);
  auto ask = [&](WINDOW *w) { return info_read_in_echo_area(w, prompt.c_str()); };
  info_read_and_act(window, ask, READ_ACT_ON_EMPTY, [&](WINDOW *w, char *line) {
    NODE *top = info_get_node(file, "Top", NODE_NAME_DEFAULT);
    if (!top) info_error(msg_cant_find_node, "Top");
    info_intuit_options_node(w, top, *line ? line : program);
    // Top was only the start of the descent unless it is what is shown.
    if (top && w->node != top) free(top);
  });
  free(program);
}

void info_man(WINDOW *window, int, unsigned char) {
  auto ask = [](WINDOW *w) { return info_read_in_echo_area(w, _("Get Manpage: ")); };
  info_read_and_act(window, ask, READ_CANONICAL, [](WINDOW *w, char *line) {
    std::string target = std::string("(*manpages*)") + line;
    info_parse_and_select(target.c_str(), w);
  });
}

void info_top_node(WINDOW *window, int, unsigned char) {
  info_parse_and_select("Top", window);
}

void info_dir_node(WINDOW *window, int, unsigned char) {
  info_parse_and_select("(dir)Top", window);
}

void info_view_file(WINDOW *window, int, unsigned char) {
  auto ask = [](WINDOW *w) { return info_read_in_echo_area(w, _("Find file: ")); };
  info_read_and_act(window, ask, 0, [](WINDOW *w, char *line) {
    NODE *node = info_get_node(line, "*", NODE_NAME_DEFAULT);
    if (node)
      info_set_node_of_window(1, w, node);
    else if (info_recent_file_error)
      info_error("%s", info_recent_file_error);
    else
      info_error(_("Cannot find `%s'."), line);
  });
}

char *read_nodename_to_kill(WINDOW *window) {
  const NODE *shown = active_window ? active_window->node : nullptr;
  char *def = xstrdup(shown && shown->nodename ? shown->nodename : "");
  REFERENCE **items = nullptr;
  size_t index = 0, slots = 0;
  for (int i = 0; i < info_windows_index; i++) {
    const NODE *node = info_windows[i]->window->node;
    if (node && node->nodename) add_completion_item(&items, &index, &slots, 10, node->nodename);
  }
  std::string prompt = echo_area_prompt_with_default(_("Kill node (%s): "), def);
  char *answer = info_read_completing_in_echo_area(window, prompt.c_str(), items);
  info_free_references(items);
  if (answer && !*answer) {
    free(answer);
    return def;
  }
  free(def);
  return answer;
}

void kill_node(WINDOW *window, const char *nodename) {
  if (!nodename) {
    info_abort_key(window, 0, 0);
    return;
  }
  INFO_WINDOW *iw = nullptr;
  int which = -1;
  for (int i = 0; i < info_windows_index && !iw; i++) {
    INFO_WINDOW *candidate = info_windows[i];
    if (candidate->window != window || candidate->current < 0 ||
        candidate->current >= candidate->nodes_index)
      continue;
    const NODE *node = candidate->nodes[candidate->current];
    if (node && node->nodename && strcmp(node->nodename, nodename) == 0) {
      iw = candidate;
      which = i;
    }
  }
  if (!iw) {
    if (*nodename)
      info_error(_("Cannot kill node `%s'"), nodename);
    else
      window_clear_echo_area();
    return;
  }
  if (info_windows_index == 1 && iw->nodes_index == 1) {
    info_error("%s", _("Cannot kill the last node"));
    return;
  }

  // Take the current entry out; the later ones (and the terminator) move down.
  const int gone = iw->current;
  NODE *removed = iw->nodes[gone];
  for (int j = gone; j < iw->nodes_index; j++) {
    iw->nodes[j] = iw->nodes[j + 1];
    iw->pagetops[j] = iw->pagetops[j + 1];
    iw->points[j] = iw->points[j + 1];
  }
  iw->nodes_index--;
  iw->current = iw->nodes_index - 1;

  if (iw->nodes_index > 0) {
    NODE *node = iw->nodes[iw->current];
    node->initial_point = iw->points[iw->current];
    window_set_node_of_window(window, node);
  } else {
    // Nothing left here: show a node of the next window's history.
    INFO_WINDOW *other = info_windows[which + 1] ? info_windows[which + 1] : info_windows[0];
    if (other != iw && other->nodes_index > 0) {
      int e = other->nodes_index - 1;
      if (e == other->current && e > 0) e--;
      NODE *copy = static_cast<NODE *>(xmalloc(sizeof(NODE)));
      *copy = *other->nodes[e];
      window_set_node_of_window(window, copy);
      window->pagetop = other->pagetops[e];
      window->point = other->points[e];
      window->flags |= WINDOW_NEEDS_UPDATE;
      remember_window_and_node(window, copy);
    }
  }
  // A generated record goes once nothing else holds it; the window shows
  // another node now.
  if (window->node != removed) {
    iw->nodes[iw->nodes_index] = removed;  // counted as held by no entry
    release_generated_node(iw, iw->nodes_index, removed);
    iw->nodes[iw->nodes_index] = nullptr;
  }
  if (!info_error_was_printed) window_clear_echo_area();
  footnotes_follow(window);
}

void info_kill_node(WINDOW *window, int, unsigned char) {
  char *name = read_nodename_to_kill(window);
  kill_node(window_after_read(window), name);
  free(name);
}

void info_history_node(WINDOW *window, int, unsigned char) {
  const NODE *shown = active_window ? active_window->node : nullptr;
  std::string name = shown && shown->nodename ? shown->nodename : "";
  kill_node(window, name.c_str());
}
