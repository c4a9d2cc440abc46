// The reader's entry point and error reporting: command-line state, the
// standard messages, writing nodes out and printing them.
#pragma once

#include <cstdarg>
#include <cstdio>

struct NODE;
struct WINDOW;

// Runs the reader; main() only calls this.
int info_main(int argc, char **argv);

// Command-line state.
extern char *user_filename;          // --file, or null
extern char **user_nodenames;        // the --node arguments, null-terminated
extern int user_nodenames_index;     // number of --node arguments
extern int user_nodenames_slots;     // capacity of user_nodenames
extern char *user_output_filename;   // --output ("-": standard output), or null
extern int apropos_p;                // --apropos given
extern char *apropos_search_string;  // its string
extern int index_search_p;           // --index-search given
extern char *index_search_string;    // its string
extern int goto_invocation_p;        // --show-options / --usage given
extern int print_where_p;            // --where / --location given
extern int print_help_p;             // --help given
extern int print_version_p;          // --version given
extern int dump_subnodes;            // --subnodes, or implied by non-terminal output

// Shows a message node's text as an error (on standard error before the
// windows exist); the caller keeps the node.
void show_error_node(NODE *node);
// Prints the usage text on standard output and exits with status 0.
[[noreturn]] void info_short_help();
// Puts the directory of filename in front of the search path.
void add_file_directory_to_path(const char *filename);

// Writing nodes out. The functions that write return 0, or 1 after a write
// error on the output (already reported).

// Writes each named node of filename (null: the dir node) to output.
int dump_nodes_to_file(const char *filename, char **nodenames, const char *output_filename,
                       int dump_subnodes);
// Writes node (looked up again by its file and name) to output.
int dump_node_to_file(NODE *node, const char *output_filename, int dump_subnodes);
// Empties the list of nodes written in this run.
void initialize_dumping();
// Looks the node up and writes it to stream, with dump_subnodes also every
// node below it through menus, each once.
int dump_node_to_stream(const char *filename, const char *nodename, FILE *stream,
                        int dump_subnodes);
// Writes exactly the node's text; 0 on success, else errno is set.
int write_node_to_stream(NODE *node, FILE *stream);
// Sends the node's text to INFO_PRINT_COMMAND (default "lpr"), or into the
// file named after a leading ">".
void print_node(NODE *node);
