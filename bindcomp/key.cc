#include "key.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <string>

#include "i18n.h"
#include "replace-file.h"
#include "xalloc.h"

const FUNCTION_KEY function_key_array[] = {
#define COMMAND_ROW(number, name, handler, layer, documentation) {name, number},
#include "commands.def"
#undef COMMAND_ROW
    {nullptr, 0},
};
// The compiled key file gives "invalid" the action number after the
// commands' numbers; a command of that number could never be bound.
static_assert(sizeof function_key_array / sizeof function_key_array[0] - 1 <=
                  BINDCOMP_INVALID_ACTION,
              "commands.def: the command numbers reach the action number of \"invalid\"");

int lookup_action(const char *name) {
  if (strcmp(name, "invalid") == 0) return BINDCOMP_INVALID_ACTION;
  for (const FUNCTION_KEY *key = function_key_array; key->name; key++)
    if (strcmp(key->name, name) == 0) return key->action;
  return -1;
}

int add_to_section(BINDCOMP_SECTION *section, const unsigned char *bytes, unsigned count) {
  if (section->length + count > BINDCOMP_SECTION_MAX) return 0;
  memcpy(section->data + section->length, bytes, count);
  section->length += count;
  return 1;
}

void syntax_error(const char *filename, unsigned line, const char *format, ...) {
  fprintf(stderr, "%s: ", program_name);
  fprintf(stderr, _("\"%s\", line %u: "), filename, line);
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  fputc('\n', stderr);
}

namespace {

constexpr unsigned char CONTROL_K = 0x0B;
constexpr unsigned char META_BIT = 0x80;
// The code after C-k that stands for the key C-k itself.
constexpr unsigned char LITERAL_CONTROL_K = 40;

// A blank of the source: the locale's space class without the newline.
bool is_blank(int c) {
  return c != '\n' && isspace(c);
}

// The compiler's state between characters. Every handler returns false
// after reporting an error, which ends the compilation.
struct Compiler {
  enum State {
    LINE_START,
    DIRECTIVE,
    COMMENT,
    KEY,
    BEFORE_ACTION,
    ACTION,
    AFTER_ACTION,
    VAR_NAME,
    VAR_VALUE,
  };
  // Where a key element stands.
  enum KeyState { PLAIN, BACKSLASH, OCTAL, CARET, TERMINAL_KEY };

  const char *filename;
  BINDCOMP_SECTION *sections;
  int section = 0;  // 0 Info keys, 1 echo-area keys, 2 variables
  unsigned line = 0;
  State state = LINE_START;
  KeyState key_state = PLAIN;
  bool meta = false;  // \m seen: the next stored byte gets the meta bit
  int octal = 0, octal_digits = 0;
  std::string word;  // directive, action name or variable name
  std::string key;   // key bytes stored so far
  std::string value;

  // Handles one character; sets reread when the same character must be
  // handled again in the new state.
  bool step(int c, bool &reread);
  bool key_step(int c, bool &reread);

  bool error(const char *message) {
    syntax_error(filename, line, "%s", message);
    return false;
  }

  // Appends one byte to the key, checking the limit before each byte.
  bool push(unsigned char byte) {
    if (key.size() >= BINDCOMP_KEY_MAX) return error(_("key sequence too long"));
    key += static_cast<char>(byte);
    return true;
  }
  // Stores a byte produced by a key element: a pending \m applies, and C-k
  // becomes C-k and 40 so that the reader does not take it for a function key.
  bool store(unsigned char byte) {
    if (meta) byte |= META_BIT;
    meta = false;
    if ((byte & ~META_BIT) == CONTROL_K) return push(byte) && push(LITERAL_CONTROL_K);
    return push(byte);
  }
  // Stores a function-key marker (with a pending \m) and its code.
  bool store_function_key(unsigned char code) {
    unsigned char marker = CONTROL_K | (meta ? META_BIT : 0);
    meta = false;
    return push(marker) && push(code);
  }
  bool finish_octal() {
    if (octal == 0) return error(_("NUL character (\\000) not permitted"));
    return store(static_cast<unsigned char>(octal));
  }
  bool store_binding(int action) {
    std::string record = key;
    record += '\0';
    record += static_cast<char>(action);
    if (!add_to_section(&sections[section], reinterpret_cast<const unsigned char *>(record.data()),
                        static_cast<unsigned>(record.size())))
      return error(_("section too long"));
    return true;
  }
  bool store_setting() {
    std::string record = word;
    record += '\0';
    record += value;
    record += '\0';
    if (!add_to_section(&sections[section], reinterpret_cast<const unsigned char *>(record.data()),
                        static_cast<unsigned>(record.size())))
      return error(_("section too long"));
    return true;
  }
  void directive() {
    if (word == "info")
      section = 0;
    else if (word == "echo-area")
      section = 1;
    else if (word == "var")
      section = 2;
    else if (word == "stop" && section != 2)
      sections[section].data[0] = 1;
  }
};

bool Compiler::key_step(int c, bool &reread) {
  switch (key_state) {
    case PLAIN:
      if (is_blank(c) || c == '\n') {
        if (key.empty()) return error(_("missing key sequence"));
        state = BEFORE_ACTION;
        reread = true;
      } else if (c == '\\') {
        key_state = BACKSLASH;
      } else if (c == '^') {
        key_state = CARET;
      } else {
        return store(static_cast<unsigned char>(c));
      }
      return true;
    case BACKSLASH:
      key_state = PLAIN;
      switch (c) {
        case 'b':
          return store('\b');
        case 'e':
          return store(27);
        case 'n':
          return store('\n');
        case 'r':
          return store('\r');
        case 't':
          return store('\t');
        case 'm':
          meta = true;
          return true;
        case 'k':
          key_state = TERMINAL_KEY;
          return true;
        default:
          if (c >= '0' && c <= '7') {
            octal = c - '0';
            octal_digits = 1;
            key_state = OCTAL;
            return true;
          }
          return store(static_cast<unsigned char>(c));
      }
    case OCTAL:
      if (c >= '0' && c <= '7') {
        octal = (octal * 8 + (c - '0')) % 256;
        if (++octal_digits < 3) return true;
      } else {
        reread = true;
      }
      key_state = PLAIN;
      return finish_octal();
    case CARET: {
      key_state = PLAIN;
      unsigned char byte = static_cast<unsigned char>(c) & 0x1F;
      if (byte == 0) {
        syntax_error(filename, line, _("NUL character (^%c) not permitted"), c);
        return false;
      }
      return store(byte);
    }
    case TERMINAL_KEY: {
      key_state = PLAIN;
      static const char codes[] = "rludUDhex";  // Right .. Delete: codes 1 to 9
      const char *at = c ? strchr(codes, c) : nullptr;
      if (at) return store_function_key(static_cast<unsigned char>(at - codes + 1));
      reread = true;
      return store_function_key(LITERAL_CONTROL_K);
    }
  }
  return true;
}

bool Compiler::step(int c, bool &reread) {
  // A NUL byte of the source would end a record early in the compiled file;
  // it is refused wherever it would be kept (comments may hold one).
  if (c == 0 && (state == KEY || state == ACTION || state == VAR_NAME || state == VAR_VALUE) &&
      !(state == KEY && key_state == OCTAL))
    return error(_("NUL character (\\000) not permitted"));

  switch (state) {
    case LINE_START:
      line++;
      if (c == '#') {
        state = DIRECTIVE;
        word.clear();
      } else if (c != '\n') {
        if (section == 2) {
          state = VAR_NAME;
          word.clear();
        } else {
          state = KEY;
          key_state = PLAIN;
          key.clear();
          meta = false;
        }
        reread = true;
      }
      return true;
    case DIRECTIVE:
      if (c == '\n') {
        directive();
        state = LINE_START;
      } else if (word.size() < 9) {
        word += static_cast<char>(c);
      }
      return true;
    case COMMENT:
      if (c == '\n') state = LINE_START;
      return true;
    case KEY:
      return key_step(c, reread);
    case BEFORE_ACTION:
      if (!is_blank(c)) {
        state = ACTION;
        word.clear();
        reread = true;
      }
      return true;
    case ACTION:
      if (is_blank(c) || c == '\n') {
        if (word.empty()) return error(_("missing action name"));
        int action = lookup_action(word.c_str());
        if (action < 0) {
          syntax_error(filename, line, _("unknown action `%s'"), word.c_str());
          return false;
        }
        if (!store_binding(action)) return false;
        state = AFTER_ACTION;
        reread = true;
        return true;
      }
      if (word.size() >= BINDCOMP_ACTION_MAX) return error(_("action name too long"));
      word += static_cast<char>(c);
      return true;
    case AFTER_ACTION:
      if (c == '#') {
        state = COMMENT;
      } else if (c == '\n') {
        state = LINE_START;
      } else if (!is_blank(c)) {
        syntax_error(filename, line, _("extra characters following action `%s'"), word.c_str());
        return false;
      }
      return true;
    case VAR_NAME:
      if (c == '=') {
        if (word.empty()) return error(_("missing variable name"));
        state = VAR_VALUE;
        value.clear();
        return true;
      }
      if (is_blank(c) || c == '\n') return error(_("missing `=' immediately after variable name"));
      if (word.size() >= BINDCOMP_VAR_MAX) return error(_("variable name too long"));
      word += static_cast<char>(c);
      return true;
    case VAR_VALUE:
      if (c == '\n') {
        if (!store_setting()) return false;
        state = LINE_START;
        return true;
      }
      if (value.size() >= BINDCOMP_VAR_MAX) return error(_("value too long"));
      value += static_cast<char>(c);
      return true;
  }
  return true;
}

}  // namespace

int compile(FILE *stream, const char *filename, BINDCOMP_SECTION sections[3]) {
  for (int i = 0; i < 2; i++) {
    sections[i].length = 1;
    sections[i].data[0] = 0;
  }
  sections[2].length = 0;

  Compiler compiler;
  compiler.filename = filename;
  compiler.sections = sections;
  int c = 0;
  bool reread = false;
  for (;;) {
    if (!reread) {
      c = getc(stream);
      // A line not complete at the end of the input is dropped silently.
      if (c == EOF) return 1;
    }
    reread = false;
    if (!compiler.step(c, reread)) return 0;
  }
}

int putint(int value, replace_file &file) {
  unsigned char digits[2] = {static_cast<unsigned char>(value & 63),
                             static_cast<unsigned char>((value >> 6) & 63)};
  return replace_file_write(file, digits, 2) ? 1 : 0;
}

int putsect(BINDCOMP_SECTION *section, int code, replace_file &file) {
  if (section->length == 0) return 1;
  unsigned char byte = static_cast<unsigned char>(code);
  if (!replace_file_write(file, &byte, 1)) return 0;
  if (!putint(static_cast<int>(section->length), file)) return 0;
  return replace_file_write(file, section->data, section->length) ? 1 : 0;
}

int write_bindcomp_file(replace_file &file, BINDCOMP_SECTION sections[3]) {
  for (int i = 0; i < 2; i++)
    if (sections[i].length == 1 && sections[i].data[0] == 0) sections[i].length = 0;
  if (!replace_file_write(file, BINDCOMP_MAGIC, sizeof BINDCOMP_MAGIC)) return 0;
  if (!replace_file_write(file, BINDCOMP_VERSION, sizeof BINDCOMP_VERSION)) return 0;
  if (!putsect(&sections[0], BINDCOMP_INFO_SECTION, file)) return 0;
  if (!putsect(&sections[1], BINDCOMP_EA_SECTION, file)) return 0;
  if (!putsect(&sections[2], BINDCOMP_VAR_SECTION, file)) return 0;
  if (!replace_file_write(file, BINDCOMP_TRAILER, sizeof BINDCOMP_TRAILER)) return 0;
  return 1;
}
