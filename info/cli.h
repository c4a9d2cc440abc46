// The reader's command line: its options and their state, the usage and
// version texts, and info_main, which chooses between writing nodes out,
// printing their location, an apropos listing and the interactive session.
#pragma once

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

// Prints the usage text on standard output and exits with status 0.
[[noreturn]] void info_short_help();
