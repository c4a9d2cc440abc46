// Handlers of the commands that are not built yet. Each rings the bell and
// says that its command is not available; the unit that builds a command
// deletes its line here.
#include "doc.h"
#include "i18n.h"
#include "info.h"
#include "terminal.h"

namespace {

void not_available(COMMAND_FUNCTION *handler) {
  const char *name = "";
  for (const COMMAND *command = function_doc_array; command->handler; command++) {
    if (command->handler == handler) {
      name = command->name;
      break;
    }
  }
  // The report rings the bell when errors-ring-bell is on, so it sounds
  // once either way.
  if (!info_error_rings_bell_p) terminal_ring_bell();
  info_error(_("`%s' is not available yet"), name);
}

}  // namespace

#define PLACEHOLDER(handler)                   \
  void handler(WINDOW *, int, unsigned char) { \
    not_available(handler);                    \
  }

PLACEHOLDER(info_next_line)
PLACEHOLDER(info_prev_line)
PLACEHOLDER(info_end_of_line)
PLACEHOLDER(info_beginning_of_line)
PLACEHOLDER(info_forward_char)
PLACEHOLDER(info_backward_char)
PLACEHOLDER(info_forward_word)
PLACEHOLDER(info_backward_word)
PLACEHOLDER(info_global_next_node)
PLACEHOLDER(info_global_prev_node)
PLACEHOLDER(info_scroll_forward)
PLACEHOLDER(info_scroll_forward_set_window)
PLACEHOLDER(info_scroll_forward_page_only)
PLACEHOLDER(info_scroll_forward_page_only_set_window)
PLACEHOLDER(info_scroll_backward)
PLACEHOLDER(info_scroll_backward_set_window)
PLACEHOLDER(info_scroll_backward_page_only)
PLACEHOLDER(info_scroll_backward_page_only_set_window)
PLACEHOLDER(info_beginning_of_node)
PLACEHOLDER(info_end_of_node)
PLACEHOLDER(info_down_line)
PLACEHOLDER(info_up_line)
PLACEHOLDER(info_scroll_half_screen_down)
PLACEHOLDER(info_scroll_half_screen_up)
PLACEHOLDER(info_next_node)
PLACEHOLDER(info_prev_node)
PLACEHOLDER(info_up_node)
PLACEHOLDER(info_last_node)
PLACEHOLDER(info_first_node)
PLACEHOLDER(info_last_menu_item)
PLACEHOLDER(info_menu_digit)
PLACEHOLDER(info_menu_item)
PLACEHOLDER(info_xref_item)
PLACEHOLDER(info_find_menu)
PLACEHOLDER(info_visit_menu)
PLACEHOLDER(info_goto_node)
PLACEHOLDER(info_menu_sequence)
PLACEHOLDER(info_goto_invocation_node)
PLACEHOLDER(info_man)
PLACEHOLDER(info_top_node)
PLACEHOLDER(info_dir_node)
PLACEHOLDER(info_history_node)
PLACEHOLDER(info_kill_node)
PLACEHOLDER(info_view_file)
PLACEHOLDER(info_move_to_prev_xref)
PLACEHOLDER(info_move_to_next_xref)
PLACEHOLDER(info_select_reference_this_line)
