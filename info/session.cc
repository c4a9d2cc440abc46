#include "session.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "i18n.h"
#include "info-utils.h"
#include "info.h"
#include "man.h"
#include "mbstr.h"
#include "nodes.h"
#include "xalloc.h"

// Until the input layer stands there is never typed-ahead input.
int info_any_buffered_input_p() {
  return 0;
}

char *node_printed_rep(const NODE *node) {
  const char *file = node->main_file ? node->main_file : node->filename;
  const char *name = node->nodename ? node->nodename : "";
  if (!file || !*file) return xstrdup(name);
  std::string rep = std::string("(") + filename_non_directory(file) + ")" + name;
  return xstrdup(rep.c_str());
}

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

// The first menu argument of the run: the file and manual-page fallbacks
// apply to it only.
std::string first_menu_arg;
bool first_menu_arg_set = false;

}  // namespace

NODE *info_follow_menus(NODE *node, char **menus, NODE **err_node) {
  if (err_node) *err_node = nullptr;
  for (; menus && *menus; menus++) {
    const char *arg = *menus;
    if (*arg == ' ') arg++;
    if (!first_menu_arg_set) {
      first_menu_arg = arg;
      first_menu_arg_set = true;
    }
    bool first = first_menu_arg == arg;
    NODE *next = nullptr;
    REFERENCE **menu = info_menu_of_node(node);
    if (!menu) {
      if (first) next = make_manpage_node(arg);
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
      if (first) {
        // Not in the menu: perhaps an Info file of that name, else a manual page.
        next = info_get_node(arg, nullptr, NODE_NAME_DEFAULT);
        if (next)
          add_file_directory_to_path(next->main_file ? next->main_file : next->filename);
        else
          next = make_manpage_node(arg);
      }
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
