// Commands by name: reading a command name with completion, running a
// command by its name, describing a command, where-is, and setting the
// number of screen lines the reader uses.

#include "commands/by-name.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/report.h"
#include "base/text-buffer.h"
#include "commands/handlers.h"
#include "document/references.h"
#include "i18n.h"
#include "screen/display.h"
#include "screen/terminal.h"
#include "screen/window.h"
#include "session/command-table.h"
#include "session/dispatch.h"
#include "session/documentation.h"
#include "session/echo-area.h"
#include "session/variables.h"

namespace {

// The smallest screen on which a window still shows: the echo area, one
// window's mode line and the four lines a window needs.
constexpr int kMinScreenHeight = 6;
// The most lines a terminal can report (its size is kept in 16 bits); a
// larger height would only make the screen image take all memory.
constexpr int kMaxScreenHeight = 65535;

// The commands that read a command's name act in the window active after
// the read, and leave the echo area to what they show in it.
constexpr unsigned kFunctionNameRead = READ_IN_ACTIVE_WINDOW | READ_KEEP_ECHO_AREA;

std::string format_count_prompt(int count, const char *keys) {
  std::string prompt;
  if (info_explicit_arg || count != 1) prompt = std::to_string(count) + " ";
  return prompt + (keys ? keys : "") + " ";
}

}  // namespace

char *read_function_name(const char *prompt, WINDOW *window) {
  size_t slots = 0, index = 0;
  REFERENCE **items = nullptr;
  for (const COMMAND *command = function_doc_array; command->name; command++)
    add_completion_item(&items, &index, &slots, 200, command->name);
  char *line = info_read_completing_in_echo_area(window, prompt, items);
  info_free_references(items);
  if (!echo_area_is_active) window_clear_echo_area();
  return line;
}

void info_execute_command(WINDOW *window, int count, unsigned char) {
  // The keys are copied: where_is's text lives only until its next call.
  std::string prompt = format_count_prompt(
      count, where_is(info_keymap, &function_doc_array[CMD_info_execute_command]));
  auto ask = [&](WINDOW *w) { return read_function_name(prompt.c_str(), w); };
  info_read_and_act(window, ask, kFunctionNameRead, [count](WINDOW *w, char *line) {
    if (w != the_echo_area && strncmp(line, "echo-area-", 10) == 0) {
      info_error("%s", _("Cannot execute an `echo-area' command here."));
      return;
    }
    COMMAND *command = named_function(line);
    if (command && command->handler) command->handler(w, count, 0);
  });
}

void describe_command(WINDOW *window, int, unsigned char) {
  auto ask = [](WINDOW *w) { return read_function_name(_("Describe command: "), w); };
  info_read_and_act(window, ask, kFunctionNameRead, [](WINDOW *, char *line) {
    if (COMMAND *command = named_function(line))
      window_message_in_echo_area(_("%s: %s."), line, function_documentation(command));
  });
}

void info_where_is(WINDOW *window, int, unsigned char) {
  auto ask = [](WINDOW *w) { return read_function_name(_("Where is command: "), w); };
  info_read_and_act(window, ask, kFunctionNameRead, [](WINDOW *w, char *line) {
    COMMAND *command = named_function(line);
    if (!command) {
      info_error(_("There is no function named `%s'"), line);
      return;
    }
    const char *keys = where_is(w->keymap, command);
    if (keys && *keys) {
      if (strstr(keys, command->name))
        window_message_in_echo_area(_("%s can only be invoked via %s."), line, keys);
      else
        window_message_in_echo_area(_("%s can be invoked via %s."), line, keys);
    } else {
      info_error(_("`%s' is not on any keys"), line);
    }
  });
}

void set_screen_height(WINDOW *window, int count, unsigned char) {
  int new_height = count;
  if (!info_explicit_arg && count == 1) {
    TEXT_BUFFER prompt;
    text_buffer_init(&prompt);
    text_buffer_printf(&prompt, _("Set screen height to (%d): "), screenheight);
    char *line = info_read_in_echo_area(window, prompt.base);
    text_buffer_free(&prompt);
    if (!line) {
      info_abort_key(active_window, count, 0);
      return;
    }
    new_height = *line ? decimal_value(line) : screenheight;
    free(line);
    if (!echo_area_is_active) window_clear_echo_area();
  }
  // Fewer lines would leave no window to show anything in.
  if (new_height < kMinScreenHeight) new_height = kMinScreenHeight;
  if (new_height > kMaxScreenHeight) new_height = kMaxScreenHeight;
  terminal_clear_screen();
  display_clear_display(the_display);
  int old_height = screenheight;
  screenheight = new_height;
  if (new_height == old_height) {
    window_mark_chain(windows, WINDOW_NEEDS_UPDATE);
    display_update_display(windows);
  } else {
    display_initialize_display(screenwidth, screenheight);
    window_new_screen_size(screenwidth, screenheight);
  }
}
