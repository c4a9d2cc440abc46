// Incremental search.

#include "commands/isearch.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/footnotes.h"
#include "commands/handlers.h"
#include "commands/search.h"
#include "document/search.h"
#include "i18n.h"
#include "mbstr.h"
#include "screen/display.h"
#include "screen/terminal.h"
#include "screen/window.h"
#include "session/command-table.h"
#include "session/dispatch.h"
#include "session/documentation.h"
#include "session/echo-area.h"
#include "session/history.h"
#include "session/input.h"
#include "xalloc.h"

int isearch_is_active = 0;

namespace {

// One step of an incremental search, taken back by DEL.
struct ISEARCH_STATE {
  WINDOW_STATE state;  // the window's node, first line shown and point
  int search_index;    // the length of the string
  int direction;       // 1 forward, -1 backward
  int failing;         // the search failed at this step
};

ISEARCH_STATE **isearch_states = nullptr;
int isearch_states_index = 0;
int isearch_states_slots = 0;

char *isearch_string = nullptr;
int isearch_string_size = 0;
int isearch_string_index = 0;
// The string of the last search that ended normally, or null.
char *last_isearch_accepted = nullptr;
// Typed alone, ends a search without running a command.
const unsigned char isearch_terminate_search_key = '\033';

void push_isearch(WINDOW *window, int search_index, int direction, int failing) {
  ISEARCH_STATE *state = static_cast<ISEARCH_STATE *>(xmalloc(sizeof(ISEARCH_STATE)));
  window_get_state(window, &state->state);
  state->search_index = search_index;
  state->direction = direction;
  state->failing = failing;
  append_terminated(&isearch_states, &isearch_states_index, &isearch_states_slots, 20, state);
}

void pop_isearch(WINDOW *window, int *search_index, int *direction, int *failing) {
  if (!isearch_states_index) return;
  ISEARCH_STATE *state = isearch_states[--isearch_states_index];
  isearch_states[isearch_states_index] = nullptr;
  window_set_state(window, &state->state);
  window->flags |= WINDOW_NEEDS_UPDATE;
  *search_index = state->search_index;
  *direction = state->direction;
  *failing = state->failing;
  free(state);
}

void free_isearch_states() {
  for (int i = 0; i < isearch_states_index; i++)
    free(isearch_states[i]);
  isearch_states_index = 0;
  if (isearch_states) isearch_states[0] = nullptr;
}

void show_isearch_prompt(int dir, const char *string, int failing) {
  const char *prompt;
  if (dir < 0)
    prompt = use_regex ? _("Regexp I-search backward: ") : _("I-search backward: ");
  else
    prompt = use_regex ? _("Regexp I-search: ") : _("I-search: ");
  std::string shown;
  for (const char *p = string; *p; p++) {
    if (*p == ' ')
      shown += ' ';
    else if (*p == '\t')
      shown += "\\t";
    else if (*p == '\n')
      shown += "\\n";
    else
      shown += pretty_keyname(static_cast<unsigned char>(*p));
  }
  window_message_in_echo_area("%s%s%s", failing ? _("Failing ") : "", prompt, shown.c_str());
  display_cursor_at_point(active_window);
}

void add_isearch_byte(unsigned char key) {
  append_terminated(&isearch_string, &isearch_string_index, &isearch_string_size, 100,
                    static_cast<char>(key));
}

void set_isearch_string(const char *string) {
  isearch_string_index = 0;
  isearch_string[0] = '\0';
  for (const char *p = string; *p; p++)
    add_isearch_byte(static_cast<unsigned char>(*p));
}

// True when the string matches the text at offset (n bytes of it), by the
// case rule: case-insensitively character by character.
bool matches_at(const NODE *node, int64_t offset, const char *string, size_t n,
                bool case_sensitive) {
  if (!node || offset < 0 || offset + static_cast<int64_t>(n) > node->nodelen) return false;
  const char *text = node->contents + offset;
  if (case_sensitive) return memcmp(text, string, n) == 0;
  std::string part(text, n);
  return mbscasecmp(part.c_str(), string) == 0;
}

// A resize that leaves no room for the search's window deletes it while a
// key is awaited: the search ends there, and the key runs as a command in
// the window that is active now.
bool search_window_gone(WINDOW *window, unsigned char key) {
  if (window_after_read(window) == window) return false;
  info_set_pending_input(key);
  isearch_is_active = 0;
  return true;
}

}  // namespace

void incremental_search(WINDOW *window, int count, unsigned char) {
  int dir = count < 0 ? -1 : 1;
  int failing = 0, last_failing = 0;
  // The last regular-expression match; start -1: none yet.
  SEARCH_BINDING match{nullptr, -1, 0, 0};
  WINDOW_STATE start_state, turn_state;
  window_get_state(window, &start_state);

  if (!isearch_string) {
    isearch_string_size = 50;
    isearch_string = static_cast<char *>(xmalloc(static_cast<size_t>(isearch_string_size)));
  }
  isearch_string_index = 0;
  isearch_string[0] = '\0';
  show_isearch_prompt(dir, isearch_string, failing);
  isearch_is_active = 1;

  while (isearch_is_active) {
    if (!info_any_buffered_input_p() && display_was_interrupted_p) {
      display_update_one_window(window);
      display_cursor_at_point(active_window);
    }
    unsigned char key = info_get_input_char();
    if (search_window_gone(window, key)) break;
    window_get_state(window, &turn_state);
    bool search_now = true;
    // A repeat searches from just past the current match: for its end
    // going forward, before its start going backward.
    bool repeat = false;

    if (key == 127 || key == 8) {
      if (!isearch_states_index) {
        terminal_ring_bell();
        continue;
      }
      pop_isearch(window, &isearch_string_index, &dir, &failing);
      isearch_string[isearch_string_index] = '\0';
      search_now = false;
    } else {
      bool quoted = false;
      if (key == 17) {
        key = info_get_input_char();
        if (search_window_gone(window, key)) break;
        quoted = true;
      }
      push_isearch(window, isearch_string_index, dir, failing);

      COMMAND_FUNCTION *func = nullptr;
      bool command_key = false;
      if (!quoted && window->keymap) {
        const KEYMAP_ENTRY &entry = window->keymap->entries[key];
        if (entry.kind == KM_KEYMAP)
          command_key = true;
        else if (entry.command) {
          command_key = true;
          func = entry.command->handler;
        }
      }

      if (quoted || isprint(key) || !command_key) {
        add_isearch_byte(key);
      } else if (func == isearch_forward || func == isearch_backward) {
        const int func_dir = func == isearch_forward ? 1 : -1;
        if (func_dir != dir) {
          dir = func_dir;
        } else if (isearch_string_index == 0) {
          if (!last_isearch_accepted) continue;
          set_isearch_string(last_isearch_accepted);
        } else if (!failing) {
          repeat = true;
        }
      } else if (func == info_abort_key && failing) {
        terminal_ring_bell();
        while (failing && isearch_states_index)
          pop_isearch(window, &isearch_string_index, &dir, &failing);
        isearch_string[isearch_string_index] = '\0';
        show_isearch_prompt(dir, isearch_string, failing);
        // The turn ends here: the previous turn's failing flag stays, so a
        // byte that fails again at once rings no second bell.
        continue;
      } else {
        // Any other key ends the search and then runs as a command.
        if (isearch_string_index && func != info_abort_key) {
          free(last_isearch_accepted);
          last_isearch_accepted = xstrdup(isearch_string);
        }
        if (key != '\r' && (key != isearch_terminate_search_key || info_any_buffered_input_p()))
          info_set_pending_input(key);
        if (func == info_abort_key && isearch_states_index) {
          window_set_state(window, &start_state);
          window->flags |= WINDOW_NEEDS_UPDATE;
        }
        if (!echo_area_is_active) window_clear_echo_area();
        footnotes_follow(active_window);
        isearch_is_active = 0;
        continue;
      }
    }

    if (search_now) {
      show_isearch_prompt(dir, isearch_string, failing);
      const bool case_sensitive = has_upper_case(isearch_string);
      if (use_regex) {
        if (repeat) match.start = dir > 0 ? window->point : window->point - 1;
        failing = info_search_internal(isearch_string, window, dir, case_sensitive, &match) != 0;
      } else if (!failing) {
        const size_t n = static_cast<size_t>(isearch_string_index);
        const int64_t point = window->point;
        if (!repeat && dir < 0 &&
            matches_at(window->node, point, isearch_string, n, case_sensitive)) {
          // The text at the point still matches: the point stays.
        } else if (!repeat && dir > 0 && point >= static_cast<int64_t>(n) &&
                   matches_at(window->node, point - static_cast<int64_t>(n) + 1, isearch_string, n,
                              case_sensitive)) {
          window->point++;  // the match grew by the byte added
        } else {
          SEARCH_BINDING from{
              nullptr,
              dir > 0 ? window->point : literal_start_before(window, window->point, isearch_string),
              0, 0};
          failing = info_search_internal(isearch_string, window, dir, case_sensitive,
                                         repeat ? &from : nullptr) != 0;
        }
      }
      if (failing && !last_failing) terminal_ring_bell();
    }

    show_isearch_prompt(dir, isearch_string, failing);
    if (!failing) {
      if (window->node == turn_state.node && window->pagetop != turn_state.pagetop) {
        const int32_t new_pagetop = window->pagetop;
        window->pagetop = turn_state.pagetop;
        set_window_pagetop(window, new_pagetop);
      }
      display_update_one_window(window);
      display_cursor_at_point(window);
    }
    last_failing = failing;
  }

  // Stepping back (DEL, C-g) puts the window's earlier state back, node
  // included, while its history still ends with a node that the search
  // went on to. Record the node shown, so that the history describes the
  // window again: history-node then works from it, and the place saved
  // before the next move belongs to this node, not to the one left.
  if (INFO_WINDOW *iw = get_info_window_of_window(window);
      iw && window->node && iw->nodes_index > 0 && iw->current >= 0 &&
      iw->current < iw->nodes_index && iw->nodes[iw->current] &&
      iw->nodes[iw->current]->contents != window->node->contents &&
      !internal_info_node_p(window->node))
    remember_window_and_node(window, window->node);

  free_isearch_states();
  info_gc_file_buffers();
  if (!echo_area_is_active) window_clear_echo_area();
}

void isearch_forward(WINDOW *window, int count, unsigned char key) {
  incremental_search(window, count, key);
}

void isearch_backward(WINDOW *window, int count, unsigned char key) {
  incremental_search(window, saturate(-static_cast<int64_t>(count)), key);
}
