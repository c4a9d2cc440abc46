// The commands' part of the reset between unit tests: no search string, no
// help node, the next menu argument taken as the run's first, and the
// commands' settings as they were.

#include <cstdlib>
#include <initializer_list>

#include "commands/help.h"
#include "commands/isearch.h"
#include "commands/lookup.h"
#include "commands/scroll.h"
#include "commands/search.h"
#include "testing/reset.h"

namespace {

void reset_commands() {
  free(search_string);
  search_string = nullptr;
  search_string_size = 0;
  info_follow_menus_reset_for_tests();
}

const bool registered = [] {
  for (int *setting : {&use_regex, &last_search_direction, &last_search_case_sensitive,
                       &isearch_is_active, &default_window_size, &default_scroll_size})
    keep_global(*setting);
  keep_global(internal_info_help_node);
  keep_global(internal_info_help_node_contents);
  add_state_reset(RESET_COMMANDS, reset_commands);
  return true;
}();

}  // namespace
