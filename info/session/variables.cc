/*
 * Keeps a table that ties user-visible names to int settings held elsewhere, and changes or shows
 * those settings through it. Text reaches a setting in two ways: directly by name and value, or
 * through the interactive commands, which first read a name in the echo area and then work on the
 * row found. Both ways write through the row's value pointer, so a change takes effect at once for
 * all code that reads the setting. Each walk over the table or a choice list stops at its null
 * entry.
 */
#include "session/variables.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/report.h"
#include "base/settings.h"
#include "base/text-buffer.h"
#include "document/references.h"
#include "i18n.h"
#include "screen/terminal.h"
#include "screen/window.h"
#include "session/command-table.h"
#include "session/dispatch.h"
#include "session/echo-area.h"

// A choice's position is the value stored in the setting: "Off" is 0 and "On" is 1, so these ints
// also work as plain conditions. Reordering a list changes what stored values mean.
const char *const on_off_choices[] = {"Off", "On", nullptr};
const char *const info_scroll_choices[] = {"Continuous", "Next Only", "Page Only", nullptr};
const char *const scroll_last_node_choices[] = {"Stop", "Scroll", "Top", nullptr};

// N_ only marks the text for translation; describe_variable translates it with _ when shown and
// adds the final full stop, so the texts here have none. New rows go before the null row, which
// ends every loop over the table.
INFO_VARIABLE info_variables[] = {
    {"automatic-footnotes", N_("When \"On\", footnotes appear and disappear automatically"),
     &auto_footnotes_p, on_off_choices},
    {"automatic-tiling", N_("When \"On\", creating or deleting a window resizes other windows"),
     &auto_tiling_p, on_off_choices},
    {"visible-bell", N_("When \"On\", flash the screen instead of ringing the bell"),
     &terminal_use_visible_bell_p, on_off_choices},
    {"errors-ring-bell", N_("When \"On\", errors cause the bell to ring"), &info_error_rings_bell_p,
     on_off_choices},
    {"gc-compressed-files",
     N_("When \"On\", Info garbage collects files which had to be uncompressed"),
     &gc_compressed_files, on_off_choices},
    {"show-index-match", N_("When \"On\", the portion of the matched search string is highlighted"),
     &show_index_match, on_off_choices},
    {"scroll-behaviour",
     N_("Controls what happens when scrolling is requested at the end of a node"),
     &info_scroll_behaviour, info_scroll_choices},
    {"scroll-behavior", N_("Same as scroll-behaviour"), &info_scroll_behaviour,
     info_scroll_choices},
    {"scroll-step", N_("The number lines to scroll when the cursor moves out of the window"),
     &window_scroll_step, nullptr},
    {"cursor-movement-scrolls",
     N_("Controls whether scroll-behavior affects cursor movement commands"),
     &cursor_movement_scrolls_p, on_off_choices},
    {"ISO-Latin", N_("When \"On\", Info accepts and displays ISO Latin characters"), &ISO_Latin_p,
     on_off_choices},
    {"scroll-last-node",
     N_("What to do when a scrolling command is issued at the end of the last node"),
     &scroll_last_node, scroll_last_node_choices},
    {"min-search-length", N_("Minimal length of a search string"), &min_search_length, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

int decimal_value(const char *text) {
  while (isspace(static_cast<unsigned char>(*text)))
    text++;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  // The total is capped at INT_MAX + 1 after each digit, so the next multiplication by ten cannot
  // overflow however many digits follow. The cap is one above INT_MAX because its negation is
  // exactly INT_MIN; without a minus sign, the check after the loop lowers it to INT_MAX.
  long long value = 0;
  for (; isdigit(static_cast<unsigned char>(*text)); text++) {
    value = value * 10 + (*text - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

void set_variable_to_value(const char *name, const char *value) {
  for (INFO_VARIABLE *var = info_variables; var->name; var++) {
    if (strcmp(var->name, name) != 0) continue;
    if (!var->choices) {
      *var->value = decimal_value(value);
      return;
    }
    // The comparison is exact, including case: "Page Only" stores 2 in a scroll setting, while
    // "page only" matches nothing and leaves the old value.
    for (int i = 0; var->choices[i]; i++) {
      if (strcmp(var->choices[i], value) == 0) {
        *var->value = i;
        return;
      }
    }
    return;
  }
}

REFERENCE **make_variable_completions_array() {
  size_t slots = 0, index = 0;
  REFERENCE **array = nullptr;
  for (INFO_VARIABLE *var = info_variables; var->name; var++)
    add_completion_item(&array, &index, &slots, 200, var->name);
  return array;
}

namespace {

// The choice's name, or null when the value names no choice.
const char *choice_name(const INFO_VARIABLE *var) {
  int value = *var->value;
  // Walking the list instead of indexing it keeps a negative or too large value from reading
  // outside the array. With on_off_choices, 1 gives "On" and 5 gives null.
  for (int i = 0; var->choices[i]; i++)
    if (i == value) return var->choices[i];
  return nullptr;
}

}  // namespace

INFO_VARIABLE *read_variable_name(const char *prompt, WINDOW *window) {
  REFERENCE **items = make_variable_completions_array();
  char *line = info_read_completing_in_echo_area(window, prompt, items);
  info_free_references(items);
  // While another echo area read is still active, the area holds that read's line and must not be
  // cleared.
  if (!echo_area_is_active) window_clear_echo_area();
  if (!line) {
    info_abort_key(active_window, 0, 0);
    return nullptr;
  }
  INFO_VARIABLE *found = nullptr;
  // An empty line ends the loop before its first comparison, so it gives null just as an unknown
  // name does. The line is needed until the search is over and is freed on both outcomes.
  for (INFO_VARIABLE *var = info_variables; var->name && *line && !found; var++)
    if (strcmp(var->name, line) == 0) found = var;
  free(line);
  return found;
}

void describe_variable(WINDOW *window, int, unsigned char) {
  INFO_VARIABLE *var = read_variable_name(_("Describe variable: "), window);
  if (!var) return;
  TEXT_BUFFER text;
  text_buffer_init(&text);
  // Stays null both for a numeric variable and for a choice variable whose value fits no choice;
  // either is then described by its number.
  const char *choice = var->choices ? choice_name(var) : nullptr;
  if (choice)
    text_buffer_printf(&text, _("%s (%s): %s."), var->name, choice, _(var->doc));
  else
    text_buffer_printf(&text, _("%s (%d): %s."), var->name, *var->value, _(var->doc));
  window_message_in_echo_area("%s", text.base);
  text_buffer_free(&text);
}

void set_variable(WINDOW *window, int count, unsigned char) {
  INFO_VARIABLE *var = read_variable_name(_("Set variable: "), window);
  if (!var) return;
  TEXT_BUFFER prompt;
  text_buffer_init(&prompt);
  if (!var->choices) {
    // An empty answer stores this number, which the prompt shows in brackets. A numeric argument
    // wins over the current value: a count of 5 offers 5. A count of 1 is also what a command gets
    // without an argument, so it counts only when info_explicit_arg is set.
    int fallback = info_explicit_arg || count != 1 ? count : *var->value;
    text_buffer_printf(&prompt, _("Set %s to value (%d): "), var->name, fallback);
    char *line = info_read_in_echo_area(active_window, prompt.base);
    text_buffer_free(&prompt);
    // An error reported during the read stays visible; otherwise the prompt is cleared away.
    if (!info_error_was_printed) window_clear_echo_area();
    if (!line) return;
    canonicalize_whitespace(line);
    *var->value = *line ? decimal_value(line) : fallback;
    free(line);
    return;
  }
  size_t slots = 0, index = 0;
  REFERENCE **items = nullptr;
  for (int i = 0; var->choices[i]; i++)
    add_completion_item(&items, &index, &slots, 10, var->choices[i]);
  const char *current = choice_name(var);
  // A current value outside the choice list has no name, so the prompt shows empty brackets rather
  // than passing null to %s.
  text_buffer_printf(&prompt, _("Set %s to value (%s): "), var->name, current ? current : "");
  char *line = info_read_completing_in_echo_area(active_window, prompt.base, items);
  text_buffer_free(&prompt);
  info_free_references(items);
  if (!echo_area_is_active) window_clear_echo_area();
  if (!line) {
    info_abort_key(active_window, 0, 0);
    return;
  }
  // An empty line skips the loop and keeps the setting. Otherwise the line must equal a choice's
  // full name, whose index is stored.
  for (int i = 0; *line && var->choices[i]; i++)
    if (strcmp(var->choices[i], line) == 0) *var->value = i;
  free(line);
}
