// Stand-ins, until the session's units are built, for what the echo area
// calls there. Each is weak, so the real definition takes over; this file
// goes when they have landed.
#include <cstdio>

#include "gc.h"
#include "infodoc.h"
#include "session.h"

[[gnu::weak]] int quit_info_immediately = 0;
[[gnu::weak]] COMMAND_FUNCTION *info_last_executed_command = nullptr;
[[gnu::weak]] COMMAND_FUNCTION *ea_last_executed_command = nullptr;
[[gnu::weak]] int info_explicit_arg = 0;
[[gnu::weak]] FILE *info_input_stream = nullptr;
[[gnu::weak]] int info_windows_index = 0;
[[gnu::weak]] void info_clear_pending_input() {}
[[gnu::weak]] int info_get_key_from_typeahead(unsigned char *) {
  return 0;
}
[[gnu::weak]] void info_initialize_numeric_arg() {}

[[gnu::weak]] void info_read_and_dispatch() {}
[[gnu::weak]] unsigned char info_get_another_input_char() {
  return 0;
}
[[gnu::weak]] int info_input_pending_p() {
  return 0;
}
[[gnu::weak]] void remember_window_and_node(WINDOW *, NODE *) {}
[[gnu::weak]] void set_window_pagetop(WINDOW *, int) {}
[[gnu::weak]] void forget_window_and_nodes(WINDOW *) {}
[[gnu::weak]] void add_gcable_pointer(char *) {}
[[gnu::weak]] const char *where_is(KEYMAP *, COMMAND *) {
  return "";
}
[[gnu::weak]] COMMAND *named_function(const char *) {
  return nullptr;
}
[[gnu::weak]] const char *function_documentation(COMMAND *) {
  return "";
}
