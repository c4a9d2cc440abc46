/*
 * Turns keys, key sequences and commands into readable names, and builds the describe-key answer
 * and the help window from them. Documentation texts hold references such as `\[quit]', which are
 * replaced by the keys now bound to the named command, so help follows the current bindings. The
 * functions that return a plain string point into four shared buffers; a later call that fills the
 * same buffer overwrites the text, so callers that combine results copy them first. The help text
 * is collected in message_buffer, made into a node and registered for deferred freeing.
 */
#include "infodoc.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "doc.h"
#include "echo-area.h"
#include "filesys.h"
#include "gc.h"
#include "i18n.h"
#include "info-utils.h"
#include "info.h"
#include "infomap.h"
#include "mbstr.h"
#include "nodes.h"
#include "report.h"
#include "session.h"
#include "terminal.h"
#include "window.h"

namespace {

std::string keyname_buffer;
std::string keyseq_buffer;
std::string where_is_rep;
std::string documentation_buffer;

COMMAND *command_of(int number) {
  return &function_doc_array[number];
}

// The terminal's function keys, in the order in which they are tried at
// each place of a key sequence.
struct TerminalKey {
  // Points at the terminal's string variable, not at its value, so the string is read at the time
  // of use; it may still be unset when this table is initialised.
  const char *const *string;
  const char *name;
};
const TerminalKey terminal_keys[] = {
    {&term_kP, "PgUp"}, {&term_kN, "PgDn"},  {&term_kh, "Home"}, {&term_ke, "End"},
    {&term_ki, "INS"},  {&term_kx, "DEL"},   {&term_ku, "Up"},   {&term_kd, "Down"},
    {&term_kl, "Left"}, {&term_kr, "Right"},
};

void append_keyname(unsigned char key, std::string &rep) {
  // A key above 128 is the meta form of its low seven bits: 225 gives M- and 97, so M-a, and 129
  // gives M-C-a. The keys with names are tested before the control range, so 9 is TAB and not C-i.
  if (key > 128) {
    rep += "M-";
    key &= 0x7f;
  }
  switch (key) {
    case 9:
      rep += "TAB";
      return;
    case 10:
      rep += "LFD";
      return;
    case 13:
      rep += "RET";
      return;
    case 27:
      rep += "ESC";
      return;
    case 32:
      rep += "SPC";
      return;
    case 127:
      rep += "DEL";
      return;
    default:
      break;
  }
  if (key < 32) {
    rep += "C-";
    // Adding 64 gives the character that is typed with Control: 1 becomes A, shown as C-a, and 0
    // becomes @, shown as C-@.
    rep += static_cast<char>(tolower(key + 64));
  } else {
    rep += static_cast<char>(key);
  }
}

// The keys that run the command named by the reference's name, or "N/A"
// for a name that is no command.
std::string keys_of(const std::string &name, int help_is_only_window_p) {
  COMMAND *command;
  // quit-help stands for two commands: going back in the history when help has the sole window,
  // deleting the window otherwise.
  if (name == "quit-help")
    command = command_of(help_is_only_window_p ? CMD_info_history_node : CMD_info_delete_window);
  else
    command = named_function(name.c_str());
  if (!command) return "N/A";
  const char *keys = where_is(info_keymap, command);
  return keys ? keys : "N/A";
}

// The replacement of one reference: the keys, with the keys that type the
// numeric argument before them when number is not 0.
std::string reference_text(const std::string &name, long number, int help_is_only_window_p) {
  if (number == 0) return keys_of(name, help_is_only_window_p);
  // The keys of the digit command serve as a pattern: they are cut at their last digit or minus
  // sign, and number is put there. If where_is gives M-0 and number is 5, the text is M-5, a space
  // and the command's keys; -5 gives M--5. arg must be a copy, because keys_of calls where_is
  // again, which reuses its buffers.
  const char *digits = where_is(info_keymap, command_of(CMD_info_add_digit_to_numeric_arg));
  std::string arg = digits ? digits : "";
  const char *last = strrpbrk(arg.c_str(), "0123456789-");
  if (!last) return "N/A";
  std::string text = arg.substr(0, static_cast<size_t>(last - arg.c_str()));
  text += std::to_string(number);
  text += ' ';
  text += keys_of(name, help_is_only_window_p);
  return text;
}

// Reads a decimal number at *p, saturating instead of overflowing.
long read_number(const char **p) {
  long value = 0;
  while (isdigit(static_cast<unsigned char>(**p))) {
    int digit = **p - '0';
    // Tests before multiplying, so value * 10 + digit cannot exceed LONG_MAX. Once saturated,
    // further digits are read but change nothing.
    value = value > (LONG_MAX - digit) / 10 ? LONG_MAX : value * 10 + digit;
    (*p)++;
  }
  return value;
}

}  // namespace

const char *function_name(COMMAND *command) {
  return command->name;
}

const char *function_documentation(COMMAND *command) {
  const char *doc = command->doc ? command->doc : "";
  // An empty text is not looked up, since gettext answers an empty string with the catalog's
  // header.
  if (*doc) doc = _(doc);
  return replace_in_documentation(doc, 0);
}

COMMAND *named_function(const char *name) {
  for (COMMAND *command = function_doc_array; command->handler; command++)
    if (strcmp(command->name, name) == 0) return command;
  return nullptr;
}

const char *pretty_keyname(unsigned char key) {
  keyname_buffer.clear();
  append_keyname(key, keyname_buffer);
  return keyname_buffer.c_str();
}

void pretty_keyseq_internal(const char *keys, size_t len, std::string &rep) {
  size_t at = 0;
  // At each place the terminal's function keys are tried first, and the earliest match in the
  // table wins. If the Up key sends ESC [ A, those three bytes give `Up'; otherwise they are named
  // one by one as `ESC [ A'. used is at least 1, so the loop advances.
  while (at < len) {
    const char *name = nullptr;
    size_t used = 1;
    for (const TerminalKey &key : terminal_keys) {
      const char *s = *key.string;
      if (!s || !*s) continue;
      size_t n = strlen(s);
      if (n <= len - at && memcmp(keys + at, s, n) == 0) {
        name = key.name;
        used = n;
        break;
      }
    }
    if (name)
      rep += name;
    else
      append_keyname(static_cast<unsigned char>(keys[at]), rep);
    at += used;
    if (at < len) rep += ' ';
  }
}

void pretty_keyseq_internal(const char *keyseq, std::string &rep) {
  pretty_keyseq_internal(keyseq, strlen(keyseq), rep);
}

const char *pretty_keyseq(const char *keyseq) {
  keyseq_buffer.clear();
  pretty_keyseq_internal(keyseq, keyseq_buffer);
  return keyseq_buffer.c_str();
}

const char *where_is_internal(KEYMAP *map, COMMAND *command) {
  for (FUNCTION_KEYSEQ *k = command->keys; k; k = k->next)
    if (k->map == map) return pretty_keyseq(k->keyseq);
  return nullptr;
}

const char *where_is(KEYMAP *map, COMMAND *command) {
  if (!command || !command->name) return nullptr;
  if (const char *keys = where_is_internal(map, command)) return keys;
  // A command without keys of its own is shown as typed by name: if the execute command is on M-x,
  // next-line gives `M-x next-line'. With no keys for that either, the result is empty, while null
  // is kept for a missing command or name.
  if (const char *keys = where_is_internal(map, command_of(CMD_info_execute_command))) {
    where_is_rep = keys;
    where_is_rep += ' ';
    where_is_rep += command->name;
    return where_is_rep.c_str();
  }
  where_is_rep.clear();
  return where_is_rep.c_str();
}

const char *strrpbrk(const char *string, const char *set) {
  const char *found = nullptr;
  for (const char *p = string; *p; p++)
    if (strchr(set, *p)) found = p;
  return found;
}

// With q as the key of quit, `\[quit]' becomes q and `\%-10[quit]' becomes q and nine spaces. A
// backslash that starts no reference is copied alone, and what follows it is scanned as ordinary
// text. documentation_buffer is filled at the very end, so string may itself be an earlier result.
const char *replace_in_documentation(const char *string, int help_is_only_window_p) {
  std::string result;
  const char *p = string;
  while (*p) {
    if (*p != '\\') {
      result += *p++;
      continue;
    }
    // \[...], or \%W[...] / \%-W.P[...] with a field width.
    const char *q = p + 1;
    bool formatted = false, left = false;
    long width = 0, precision = -1;
    if (*q == '%') {
      const char *r = q + 1;
      if (*r == '-') {
        left = true;
        r++;
      }
      // A width needs at least one digit and must lead to a `[', with or without a precision
      // between; otherwise the backslash is output literally.
      if (isdigit(static_cast<unsigned char>(*r))) {
        width = read_number(&r);
        if (*r == '.') {
          r++;
          precision = read_number(&r);
        }
        if (*r == '[') {
          formatted = true;
          q = r;
        }
      }
      if (!formatted) {
        result += *p++;
        continue;
      }
    }
    if (*q != '[') {
      result += *p++;
      continue;
    }
    const char *r = q + 1;
    long number = 0;
    // A number may stand right before the name, and a minus sign counts as part of it just when a
    // digit follows. read_number stops at LONG_MAX, so negating it cannot overflow.
    if (*r == '-' && isdigit(static_cast<unsigned char>(r[1]))) {
      r++;
      number = -read_number(&r);
    } else if (isdigit(static_cast<unsigned char>(*r))) {
      number = read_number(&r);
    }
    // Without a closing bracket the rest of the string is the name, and p lands on its end.
    const char *end = strchr(r, ']');
    std::string name = end ? std::string(r, end) : std::string(r);
    p = end ? end + 1 : r + name.size();
    std::string text = reference_text(name, number, help_is_only_window_p);
    if (formatted) {
      // Truncation comes before padding: with `\%5.3' the text `C-x C-c' is cut to `C-x' and then
      // gets two spaces in front.
      if (precision >= 0 && text.size() > static_cast<size_t>(precision))
        text.resize(static_cast<size_t>(precision));
      if (text.size() < static_cast<size_t>(width)) {
        std::string pad(static_cast<size_t>(width) - text.size(), ' ');
        text = left ? text + pad : pad + text;
      }
    }
    result += text;
  }
  documentation_buffer = result;
  return documentation_buffer.c_str();
}

// The command describe-key.

namespace {

// The name of the keys read so far, C-@ included.
std::string keys_name(const std::string &keys) {
  std::string name;
  pretty_keyseq_internal(keys.data(), keys.size(), name);
  return name;
}

}  // namespace

// Follows prefix maps down, one key at a time, until a command or an undefined key is reached. The
// keys are kept in a string with a length, since C-@ is a NUL byte that would cut a C string
// short.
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
    // A key bound to this handler counts as defined just when its lowercase form has a binding in
    // the same map. For Q that is q. For 216, which is M-X, tolower works on 88 and the high bit
    // is put back, giving 248, which is M-x.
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

// N_ marks the strings here, and create_internal_info_help_node translates them before it replaces
// the references, so a translation must keep the command names in brackets unchanged. The width of
// 10 aligns the descriptions, and the null entry ends the list.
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
  // For the prefix C-x and key 0 this gives `C-x C-@'; an empty prefix adds no leading space.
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
    // Neighbouring keys with the same command share one line: if 1 to 9 are bound alike, they
    // appear as `1 .. 9', and the loop then continues after the last of them.
    int last = key;
    while (last < 255 && map->entries[last + 1].kind == KM_COMMAND &&
           map->entries[last + 1].command == command)
      last++;
    std::string keys = keyseq_name(pre, static_cast<unsigned char>(key));
    if (last > key) keys += " .. " + keyseq_name(pre, static_cast<unsigned char>(last));
    printf_to_message_buffer("%s\t(%s)", keys.c_str(), command->name);
    // A description that fits is tabbed to column 40 of the same line: at a width of 80 that means
    // up to 39 bytes. A longer one gets a line of its own, indented by five.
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

  // Copied because function_documentation, called in the loop below, may run where_is again and
  // overwrite its buffer.
  const std::string execute_keys = where_is(info_keymap, command_of(CMD_info_execute_command));
  bool listed = false;
  for (COMMAND *command = function_doc_array; command->handler; command++) {
    if (command->handler == info_do_lowercase_version || has_keys(command)) continue;
    // The heading waits for the first command without keys, so it is absent when there is none.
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
  // The sweep made here can free the text of an earlier help node. This text is registered after
  // that sweep, which matters because no history holds its node yet.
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

  // Decides which command quit-help names in the text: history-node when help is the sole window
  // or has to take over one of fewer than 24 lines, else delete-window. It must be known before
  // the node is built, because the keys are written into its text.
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
      // Reached when the tallest window is under 24 lines or the split gave no window: help then
      // replaces the active window's node. The position is stored first, while the old node is
      // still shown.
      set_remembered_pagetop_and_point(active_window);
      window_set_node_of_window(active_window, internal_info_help_node);
      help = active_window;
    }
  }
  // Holding the node in a window's history is what keeps its text from being freed by the next
  // sweep.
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
  // A window that already shows the tutorial, in either of its two forms, is made active instead
  // of opening it again.
  for (WINDOW *w = windows; w; w = w->next) {
    const NODE *node = w->node;
    if (!node || !node->filename || !node->nodename) continue;
    if (!filename_names_info_file(filename_non_directory(node->filename), "info")) continue;
    if (strcmp(node->nodename, "Help") == 0 || strcmp(node->nodename, "Help-Small-Screen") == 0) {
      active_window = w;
      return;
    }
  }
  // Chosen by the height before a split: 24 lines take Help, 23 take Help-Small-Screen. A split is
  // tried above 45 lines; if it gives no window, the active window shows the node instead.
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
