// User variables: the named int settings that the user can inspect and
// change, and set for every session from the compiled key file.
// Commands: describe-variable, set-variable.
#pragma once

struct REFERENCE;
struct WINDOW;

// One user variable.
struct INFO_VARIABLE {
  const char *name;
  const char *doc;             // untranslated documentation
  int *value;                  // the setting; several rows may share one
  const char *const *choices;  // null for a number, else null-terminated choice names
};

// The variables in table order, then a row whose fields are all null.
extern INFO_VARIABLE info_variables[];

// The choice lists: "Off"/"On"; what scrolling does at a node's end; what
// scrolling does at the end of the last node.
extern const char *const on_off_choices[];
extern const char *const info_scroll_choices[];
extern const char *const scroll_last_node_choices[];

// Sets the variable called name from text: a choice variable to the choice
// named exactly value, a numeric one to value read as a decimal number.
// Unknown names and values that fit no choice change nothing.
void set_variable_to_value(const char *name, const char *value);

// A new null-terminated array of completion items, one per variable name in
// table order (only the label is set).
REFERENCE **make_variable_completions_array();

// A decimal number read as atoi reads it (blanks, a sign, the leading
// digits; 0 when there are none), held to the range of an int instead of
// overflowing.
int decimal_value(const char *text);

// Reads a variable name with completion; its row, or null when the read
// was aborted (after the abort's report), empty, or names no variable.
INFO_VARIABLE *read_variable_name(const char *prompt, WINDOW *window);
