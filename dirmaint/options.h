// dirmaint's command line: the older three-argument form of the section
// option, the options themselves, the help and version texts.
#pragma once

struct dirmaint_request;

// Rewrites each "--section R SEC" (SEC neither an option nor a readable
// file) as "--regex=R --section=SEC --add-once". Returns 1 when it rewrote
// anything, 0 when not, -1 when it gave up; *new_argv then holds the
// arguments to parse.
int munge_old_style_debian_options(int argc, char **argv, int *new_argc, char ***new_argv);

// Parses the command line into req and the option flags. Returns -1 when
// the update is to run, otherwise the exit status (after --help, --version
// or an error, which it reports).
int parse_command_line(int argc, char **argv, dirmaint_request &req);

// Writes the usage text on standard output.
void print_help();

// Writes the hint to ask for --help on standard error; returns the exit
// status for a bad command line.
int suggest_asking_for_help();
