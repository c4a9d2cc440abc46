/*
 * Turns key bytes and commands into readable text, and command references inside texts into the
 * keys that run them. replace_in_documentation parses a reference, finds the command by name in
 * function_doc_array, and asks where_is for its keys, which pretty_keyseq spells out from the
 * sequences recorded in the command itself. The results point into the strings kept below, so a
 * caller must copy a text it needs beyond the next call that fills the same string.
 */
#include "session/documentation.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "i18n.h"
#include "screen/terminal.h"
#include "session/command-table.h"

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
  // The address of the terminal's variable, not its value, so that a string set or changed later
  // is seen at the next lookup.
  const char *const *string;
  const char *name;
};
const TerminalKey terminal_keys[] = {
    {&term_kP, "PgUp"}, {&term_kN, "PgDn"},  {&term_kh, "Home"}, {&term_ke, "End"},
    {&term_ki, "INS"},  {&term_kx, "DEL"},   {&term_ku, "Up"},   {&term_kd, "Down"},
    {&term_kl, "Left"}, {&term_kr, "Right"},
};

// Byte 128 alone gets no "M-" and is appended as it is. Above it the high bit is stripped and the
// rest named as usual: 0x86 gives "M-", then 6 gives "C-f".
void append_keyname(unsigned char key, std::string &rep) {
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
  // Adding 64 maps a control byte to its letter or sign: 6 becomes 'F', lowered to "f", while 0
  // becomes "@" and 31 becomes "_".
  if (key < 32) {
    rep += "C-";
    rep += static_cast<char>(tolower(key + 64));
  } else {
    rep += static_cast<char>(key);
  }
}

// The keys that run the command named by the reference's name, or "N/A"
// for a name that is no command.
std::string keys_of(const std::string &name, int help_is_only_window_p) {
  COMMAND *command;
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
  // Any digit key serves as the pattern: its name is cut before its last digit or minus and the
  // wanted number put there. If the key found is M-9, number 5 gives "M-" and "5". The name is
  // copied into arg because keys_of below reuses the same buffer.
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
    // The test comes before the multiplication, so nothing overflows. Once at LONG_MAX the value
    // stays there, but the remaining digits are still consumed and *p ends behind the whole
    // number.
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
  // An empty string is not passed to gettext, which would answer it with the header of the message
  // catalogue.
  if (*doc) doc = _(doc);
  return replace_in_documentation(doc, 0);
}

COMMAND *named_function(const char *name) {
  // The table ends at the row whose name is null.
  for (COMMAND *command = function_doc_array; command->name; command++)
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
  while (at < len) {
    const char *name = nullptr;
    size_t used = 1;
    for (const TerminalKey &key : terminal_keys) {
      const char *s = *key.string;
      // An empty string would match everywhere with length 0, and the loop over the sequence would
      // never advance.
      if (!s || !*s) continue;
      size_t n = strlen(s);
      // The length is compared first, so that memcmp never reads past len. The first match in
      // table order wins, even if a later key has a longer string.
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

// The text is built in a local string and stored only at the end, so the argument may itself be
// the previous result.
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
      if (isdigit(static_cast<unsigned char>(*r))) {
        width = read_number(&r);
        // A period without digits after it reads as precision 0, which cuts the text to nothing
        // before it is padded.
        if (*r == '.') {
          r++;
          precision = read_number(&r);
        }
        if (*r == '[') {
          formatted = true;
          q = r;
        }
      }
      // Without the complete form up to "[", only the backslash is copied. The scan resumes at the
      // "%", so the rest comes out unchanged.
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
    // A minus belongs to the number only when a digit follows; otherwise it stays part of the
    // name.
    if (*r == '-' && isdigit(static_cast<unsigned char>(r[1]))) {
      r++;
      number = -read_number(&r);
    } else if (isdigit(static_cast<unsigned char>(*r))) {
      number = read_number(&r);
    }
    const char *end = strchr(r, ']');
    std::string name = end ? std::string(r, end) : std::string(r);
    // Without a closing bracket the name takes the rest of the string, and p lands on the
    // terminating NUL, which ends the loop.
    p = end ? end + 1 : r + name.size();
    std::string text = reference_text(name, number, help_is_only_window_p);
    // Precision cuts before width pads: with %-4.2, "M-x" becomes "M-" and then "M-" with two
    // blanks. Both count bytes, not screen columns.
    if (formatted) {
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
