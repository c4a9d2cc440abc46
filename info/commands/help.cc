// The help window (get-help-window, get-info-help-node): a node built on the
// spot that lists the basic commands, the search path and every binding of
// both key maps; and describe-key.

#include "commands/help.h"

#include <cctype>
#include <cstring>
#include <string>

#include "base/report.h"
#include "base/text-buffer.h"
#include "i18n.h"
#include "commands/handlers.h"
#include "screen/window.h"
#include "session/command-table.h"
#include "session/documentation.h"
#include "session/history.h"
#include "session/input.h"

namespace {

// The name of the keys read so far, C-@ included.
std::string keys_name(const std::string &keys) {
  std::string name;
  pretty_keyseq_internal(keys.data(), keys.size(), name);
  return name;
}

}  // namespace

void describe_key(WINDOW *window, int, unsigned char) {
  KEYMAP *map = window->keymap;
  std::string keys;
  for (;;) {
    message_in_echo_area(_("Describe key: %s"), keys_name(keys).c_str());
    unsigned char key = info_get_input_char();
    unmessage_in_echo_area();
    keys += static_cast<char>(key);
    if (!map) {
      message_in_echo_area(_("%s is undefined."), keys_name(keys).c_str());
      return;
    }
    KEYMAP_ENTRY &entry = map->entries[key];
    if (entry.kind == KM_KEYMAP) {
      if (!entry.keymap) {
        message_in_echo_area(_("%s is undefined."), keys_name(keys).c_str());
        return;
      }
      map = entry.keymap;
      continue;
    }
    COMMAND *command = entry.command;
    if (!command || !command->handler) {
      message_in_echo_area(_("%s is undefined."), keys_name(keys).c_str());
      return;
    }
    if (command->handler == info_do_lowercase_version) {
      unsigned char lower = key > 128 ? static_cast<unsigned char>(tolower(key & 0x7f) | 0x80)
                                      : static_cast<unsigned char>(tolower(key));
      const KEYMAP_ENTRY &low = map->entries[lower];
      bool bound =
          low.kind == KM_KEYMAP ? low.keymap != nullptr : low.command && low.command->handler;
      if (!bound) {
        message_in_echo_area(_("%s is undefined."), keys_name(keys).c_str());
        return;
      }
    }
    std::string name = keys_name(keys);
    std::string doc = function_documentation(command);
    TEXT_BUFFER buf;
    text_buffer_init(&buf);
    text_buffer_printf(&buf, _("%s (%s): %s."), name.c_str(), command->name, doc.c_str());
    window_message_in_echo_area("%s", buf.base);
    text_buffer_free(&buf);
    return;
  }
}

// The help window.

NODE *internal_info_help_node = nullptr;
char *internal_info_help_node_contents = nullptr;
char info_help_nodename[] = "*Info Help*";

const char *const info_internal_help_text[] = {
    N_("Basic Info command keys\n"),
    "\n",
    N_("\\%-10[quit-help]  Close this help window.\n"),
    N_("\\%-10[quit]  Quit Info altogether.\n"),
    N_("\\%-10[get-info-help-node]  Invoke the Info tutorial.\n"),
    "\n",
    N_("\\%-10[prev-line]  Move up one line.\n"),
    N_("\\%-10[next-line]  Move down one line.\n"),
    N_("\\%-10[scroll-backward]  Scroll backward one screenful.\n"),
    N_("\\%-10[scroll-forward]  Scroll forward one screenful.\n"),
    N_("\\%-10[beginning-of-node]  Go to the beginning of this node.\n"),
    N_("\\%-10[end-of-node]  Go to the end of this node.\n"),
    "\n",
    N_("\\%-10[move-to-next-xref]  Skip to the next hypertext link.\n"),
    N_("\\%-10[select-reference-this-line]  Follow the hypertext link under the cursor.\n"),
    N_("\\%-10[history-node]  Go back to the last node seen in this window.\n"),
    "\n",
    N_("\\%-10[global-prev-node]  Go to the previous node in the document.\n"),
    N_("\\%-10[global-next-node]  Go to the next node in the document.\n"),
    N_("\\%-10[prev-node]  Go to the previous node on this level.\n"),
    N_("\\%-10[next-node]  Go to the next node on this level.\n"),
    N_("\\%-10[up-node]  Go up one level.\n"),
    N_("\\%-10[top-node]  Go to the top node of this document.\n"),
    N_("\\%-10[dir-node]  Go to the main `directory' node.\n"),
    "\n",
    N_("1...9       Pick the first...ninth item in this node's menu.\n"),
    N_("\\%-10[last-menu-item]  Pick the last item in this node's menu.\n"),
    N_("\\%-10[menu-item]  Pick a menu item specified by name.\n"),
    N_("\\%-10[xref-item]  Follow a cross reference specified by name.\n"),
    N_("\\%-10[goto-node]  Go to a node specified by name.\n"),
    "\n",
    N_("\\%-10[search]  Search forward for a specified string.\n"),
    N_("\\%-10[search-previous]  Search for previous occurrence.\n"),
    N_("\\%-10[search-next]  Search for next occurrence.\n"),
    N_("\\%-10[index-search]  Search for a specified string in the index, and\n"
       "              select the node referenced by the first entry found.\n"),
    N_("\\%-10[virtual-index]  Synthesize menu of matching index entries.\n"),
    "\n",
    N_("\\%-10[abort-key]  Cancel the current operation.\n"),
    "\n",
    nullptr,
};

namespace {

void add_to_message_buffer(const char *text) {
  text_buffer_add_string(&message_buffer, text, strlen(text));
}

// The name of the key sequence prefix followed by key. Key sequences are
// NUL-terminated, so C-@ is named on its own.
std::string keyseq_name(const std::string &prefix, unsigned char key) {
  if (key != 0) return pretty_keyseq((prefix + static_cast<char>(key)).c_str());
  std::string name = pretty_keyseq(prefix.c_str());
  if (!name.empty()) name += ' ';
  return name + pretty_keyname(0);
}

// True when command has a key sequence registered in either top-level map.
bool has_keys(const COMMAND *command) {
  for (const FUNCTION_KEYSEQ *k = command->keys; k; k = k->next)
    if (k->map == info_keymap || k->map == echo_area_keymap) return true;
  return false;
}

// The window of greatest height (the first of them), or null.
WINDOW *tallest_window() {
  WINDOW *tallest = nullptr;
  for (WINDOW *w = windows; w; w = w->next)
    if (w->height > 0 && (!tallest || w->height > tallest->height)) tallest = w;
  return tallest;
}

}  // namespace

void dump_map_to_message_buffer(const char *prefix, KEYMAP *map) {
  const std::string pre = prefix;
  for (int key = 0; key < 256; key++) {
    const KEYMAP_ENTRY &entry = map->entries[key];
    if (entry.kind == KM_KEYMAP) {
      if (entry.keymap) {
        // A NUL cannot be part of a NUL-terminated prefix.
        if (key == 0) continue;
        dump_map_to_message_buffer((pre + static_cast<char>(key)).c_str(), entry.keymap);
      }
      continue;
    }
    COMMAND *command = entry.command;
    if (!command || !command->handler) continue;
    std::string doc = function_documentation(command);
    if (doc.empty()) continue;
    int last = key;
    while (last < 255 && map->entries[last + 1].kind == KM_COMMAND &&
           map->entries[last + 1].command == command)
      last++;
    std::string keys = keyseq_name(pre, static_cast<unsigned char>(key));
    if (last > key) keys += " .. " + keyseq_name(pre, static_cast<unsigned char>(last));
    printf_to_message_buffer("%s\t(%s)", keys.c_str(), command->name);
    if (doc.size() + 40 < the_screen->width) {
      while (message_buffer_length_this_line() < 40)
        text_buffer_add_char(&message_buffer, '\t');
    } else {
      add_to_message_buffer("\n     ");
    }
    printf_to_message_buffer("%s\n", doc.c_str());
    key = last;
  }
}

void create_internal_info_help_node(int help_is_only_window_p) {
  initialize_message_buffer();
  for (const char *const *text = info_internal_help_text; *text; text++)
    add_to_message_buffer(replace_in_documentation(_(*text), help_is_only_window_p));

  add_to_message_buffer(_("---------------------\n"));
  add_to_message_buffer(_("The current search path is:\n"));
  printf_to_message_buffer("%s\n", infopath ? infopath : "");
  add_to_message_buffer(_("---------------------\n\n"));
  add_to_message_buffer(_("Commands available in Info windows:\n\n"));
  dump_map_to_message_buffer("", info_keymap);
  add_to_message_buffer(_("---------------------\n\n"));
  add_to_message_buffer(_("Commands available in the echo area:\n\n"));
  dump_map_to_message_buffer("", echo_area_keymap);

  const std::string execute_keys =
      where_is(info_keymap, &function_doc_array[CMD_info_execute_command]);
  bool listed = false;
  for (COMMAND *command = function_doc_array; command->name; command++) {
    if (command->handler == info_do_lowercase_version || has_keys(command)) continue;
    if (!listed) {
      add_to_message_buffer(_("---------------------\n\n"));
      if (!execute_keys.empty())
        printf_to_message_buffer(_("The following commands can only be invoked via %s:\n\n"),
                                 execute_keys.c_str());
      else
        add_to_message_buffer(_("The following commands cannot be invoked at all:\n\n"));
      listed = true;
    }
    printf_to_message_buffer("%s %s\n     %s\n", execute_keys.c_str(), command->name,
                             function_documentation(command));
  }
  if (listed) add_to_message_buffer("\n");

  NODE *node = message_buffer_to_node();
  internal_info_help_node = node;
  internal_info_help_node_contents = node->contents;
  add_gcable_pointer(node->contents);
  name_internal_node(node, info_help_nodename);
  // The record outlives the histories that hold it: only its text is
  // freed, through the deferred freeing.
  node->flags &= ~NF_GENERATED;
}

WINDOW *info_find_or_create_help_window() {
  WINDOW *help = internal_info_help_node ? get_window_of_node(internal_info_help_node) : nullptr;
  WINDOW *tallest = help ? nullptr : tallest_window();
  if (!help && !tallest) return nullptr;

  int only = help ? (help == windows && !help->next) : tallest->height < 24;
  create_internal_info_help_node(only);

  if (help) {
    if (help != active_window) {
      set_remembered_pagetop_and_point(active_window);
      active_window = help;
    }
    window_set_node_of_window(active_window, internal_info_help_node);
  } else {
    if (tallest->height >= 24) {
      active_window = tallest;
      help = window_make_window(internal_info_help_node);
    }
    if (!help) {
      set_remembered_pagetop_and_point(active_window);
      window_set_node_of_window(active_window, internal_info_help_node);
      help = active_window;
    }
  }
  remember_window_and_node(help, internal_info_help_node);
  return help;
}

void info_get_help_window(WINDOW *, int, unsigned char) {
  WINDOW *help = info_find_or_create_help_window();
  if (!help) {
    info_error("%s", msg_cant_make_help);
    return;
  }
  active_window = help;
  help->flags |= WINDOW_NEEDS_UPDATE;
}

void info_get_info_help_node(WINDOW *, int, unsigned char) {
  for (WINDOW *w = windows; w; w = w->next) {
    const NODE *node = w->node;
    if (!node || !node->filename || !node->nodename) continue;
    if (!filename_names_info_file(filename_non_directory(node->filename), "info")) continue;
    if (strcmp(node->nodename, "Help") == 0 || strcmp(node->nodename, "Help-Small-Screen") == 0) {
      active_window = w;
      return;
    }
  }
  const char *wanted = active_window->height >= 24 ? "Help" : "Help-Small-Screen";
  NODE *node = info_get_node("Info", wanted, NODE_NAME_DEFAULT);
  if (!node) {
    if (info_recent_file_error)
      info_error("%s", info_recent_file_error);
    else
      info_error(msg_cant_file_node, "Info", wanted);
    return;
  }
  WINDOW *split = active_window->height > 45 ? window_make_window(node) : nullptr;
  if (split) {
    active_window = split;
  } else {
    set_remembered_pagetop_and_point(active_window);
    window_set_node_of_window(active_window, node);
  }
  remember_window_and_node(active_window, node);
}
