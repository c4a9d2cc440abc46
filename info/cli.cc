/*
 * Turns the command line into one run of the reader. parse_options records most choices in global
 * flags and strings, while search directories, the dribble file and restored keystrokes take
 * effect as they are met. info_main then settles what to do in a fixed order: version, help,
 * apropos, several nodes, location, written output and last an interactive session. An earlier
 * choice hides the later ones, so the order of the tests is part of the behaviour. Paths that
 * print their own text end in finish_standard_output, which turns a failed write into exit status
 * 1.
 */
#include "cli.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/report.h"
#include "base/settings.h"
#include "commands/index.h"
#include "commands/install.h"
#include "commands/lookup.h"
#include "document/dump.h"
#include "document/index.h"
#include "i18n.h"
#include "mbstr.h"
#include "screen/terminal.h"
#include "screen/window.h"
#include "session/input.h"
#include "session/loop.h"
#include "xalloc.h"

// Null or a heap copy, as for the other strings set through replace_string, which frees the old
// value. Never point one at a literal or at argv.
char *user_filename = nullptr;
char **user_nodenames = nullptr;
int user_nodenames_index = 0;
int user_nodenames_slots = 0;
char *user_output_filename = nullptr;
int apropos_p = 0;
char *apropos_search_string = nullptr;
int index_search_p = 0;
char *index_search_string = nullptr;
int goto_invocation_p = 0;
int print_where_p = 0;
int print_help_p = 0;
int print_version_p = 0;
int dump_subnodes = 0;

namespace {

// Numbering starts at 256, above any character code, so a long-only option cannot be mistaken for
// a short letter in the switch of parse_options.
enum {
  OPT_DRIBBLE = 256,
  OPT_INDEX_SEARCH,
  OPT_LOCATION,
  OPT_NO_RAW_ESCAPES,
  OPT_SHOW_MALFORMED,
  OPT_NO_SHOW_MALFORMED,
  OPT_RESTORE,
  OPT_STRICT_NODE_LOCATION,
  OPT_USAGE,
  OPT_VERSION,
  OPT_VI_KEYS,
};

// With a null third field, getopt_long returns the fourth, so a long option that shares a letter
// with a short one lands in the same case. The all-zero entry ends the table and must stay last.
const struct option long_options[] = {
    {"apropos", required_argument, nullptr, 'k'},
    {"directory", required_argument, nullptr, 'd'},
    {"dribble", required_argument, nullptr, OPT_DRIBBLE},
    {"file", required_argument, nullptr, 'f'},
    {"help", no_argument, nullptr, 'h'},
    {"index-search", required_argument, nullptr, OPT_INDEX_SEARCH},
    {"location", no_argument, nullptr, OPT_LOCATION},
    {"node", required_argument, nullptr, 'n'},
    {"output", required_argument, nullptr, 'o'},
    {"raw-escapes", no_argument, nullptr, 'R'},
    {"no-raw-escapes", no_argument, nullptr, OPT_NO_RAW_ESCAPES},
    {"show-malformed-multibytes", no_argument, nullptr, OPT_SHOW_MALFORMED},
    {"no-show-malformed-multibytes", no_argument, nullptr, OPT_NO_SHOW_MALFORMED},
    {"restore", required_argument, nullptr, OPT_RESTORE},
    {"show-options", no_argument, nullptr, 'O'},
    {"strict-node-location", no_argument, nullptr, OPT_STRICT_NODE_LOCATION},
    {"subnodes", no_argument, nullptr, 's'},
    {"usage", no_argument, nullptr, OPT_USAGE},
    {"version", no_argument, nullptr, OPT_VERSION},
    {"vi-keys", no_argument, nullptr, OPT_VI_KEYS},
    {"where", no_argument, nullptr, 'w'},
    {nullptr, 0, nullptr, 0},
};

// The last use of a repeated option wins: -f a -f b leaves "b". The old string is freed before the
// copy is made, so value must not point into *slot.
void replace_string(char **slot, const char *value) {
  free(*slot);
  *slot = xstrdup(value);
}

// Repeated --node options add up in the order given, where the options kept through replace_string
// hold one value. More than one name sends info_main down its several-nodes path.
void add_user_nodename(char *name) {
  append_terminated(&user_nodenames, &user_nodenames_index, &user_nodenames_slots, 10, name);
}

// Parses the options; false after a bad one (already diagnosed).
bool parse_options(int argc, char **argv) {
  int c;
  // A colon marks a letter that takes an argument: k, d, n, f and o. When the loop ends, optind is
  // the index of the first menu argument, which info_main relies on.
  while ((c = getopt_long(argc, argv, "k:d:n:f:ho:ORws", long_options, nullptr)) != -1) {
    switch (c) {
      case 'k':
        apropos_p = 1;
        replace_string(&apropos_search_string, optarg);
        break;
      case 'd':
        // Applied during parsing, so a later --directory goes in front of an earlier one, and
        // build_search_path finds infopath already filled.
        info_add_path(optarg, PATH_IN_FRONT);
        break;
      case OPT_DRIBBLE:
        open_dribble_file(optarg);
        break;
      case 'f':
        replace_string(&user_filename, optarg);
        break;
      case 'h':
        print_help_p = 1;
        break;
      case OPT_INDEX_SEARCH:
        index_search_p = 1;
        replace_string(&index_search_string, optarg);
        break;
      case OPT_LOCATION:
      case 'w':
        print_where_p = 1;
        break;
      case 'n':
        add_user_nodename(optarg);
        break;
      case 'o':
        replace_string(&user_output_filename, optarg);
        break;
      case 'R':
        raw_escapes_p = 1;
        break;
      case OPT_NO_RAW_ESCAPES:
        raw_escapes_p = 0;
        break;
      case OPT_SHOW_MALFORMED:
        show_malformed_multibyte_p = 1;
        break;
      case OPT_NO_SHOW_MALFORMED:
        show_malformed_multibyte_p = 0;
        break;
      case OPT_RESTORE:
        info_set_input_from_file(optarg);
        break;
      case 'O':
      case OPT_USAGE:
        goto_invocation_p = 1;
        break;
      case OPT_STRICT_NODE_LOCATION:
        strict_node_location_p = 1;
        break;
      case 's':
        dump_subnodes = 1;
        break;
      case OPT_VERSION:
        print_version_p = 1;
        break;
      case OPT_VI_KEYS:
        vi_keys_p = 1;
        break;
      // Unknown options and missing arguments both arrive here as '?', after getopt_long has
      // printed its own message.
      default:
        fputs(_("Try --help for more information.\n"), stderr);
        return false;
    }
  }
  return true;
}

void print_version() {
  printf(_("info (Moth %s) %s\n"), PACKAGE, info_version);
  puts("");
  puts(
      _("Copyright (C) 2024 the Quillmark developers.\n"
        "You may copy, change and pass on this program freely.\n"
        "It comes with no warranty, as far as the law allows."));
}

// Builds the search path when no --directory gave one.
void build_search_path() {
  // A path given by option replaces the defaults: neither INFOPATH nor the built-in directories
  // are added to it.
  if (infopath && *infopath) return;
  const char *env = getenv("INFOPATH");
  if (env) {
    std::string value = env;
    // A trailing colon asks for the default path as well. As each addition goes in front, the
    // parts are added in reverse: INFOPATH "/a:/b:" is searched as /a, /b, then INFODIR, then
    // default_infopath. Without the colon, default_infopath is left out.
    if (!value.empty() && value.back() == ':') {
      value.pop_back();
      info_add_path(default_infopath, PATH_IN_FRONT);
    }
    info_add_path(INFODIR, PATH_IN_FRONT);
    info_add_path(value.c_str(), PATH_IN_FRONT);
  } else {
    info_add_path(default_infopath, PATH_IN_FRONT);
    info_add_path(INFODIR, PATH_IN_FRONT);
  }
}

// The session that --index-search and --show-options start: node in the
// first window, the index entry or the invocation node found there, then
// that node written out (with an output) or the interactive loop.
int index_search_or_options_session(NODE *node, char **args) {
  initialize_info_session(node, 0);
  // Checked before the terminal is prepared, so the message appears as ordinary error output and
  // the shell gets status 1. The session must exist by now, since the lookup goes through windows.
  if (index_search_p && !goto_invocation_p && !index_entry_exists(windows, index_search_string)) {
    fprintf(stderr, _("no index entries found for `%s'\n"), index_search_string);
    // This return bypasses info_end_session, so the dribble file is closed here.
    close_dribble_file();
    return 1;
  }
  terminal_prep_terminal();
  terminal_clear_screen();
  info_last_executed_command = nullptr;
  if (index_search_p) {
    do_info_index_search(windows, 0, index_search_string);
  } else {
    // The last menu argument names the program: for "wordmill buffers" it is "buffers". Without
    // arguments the name is derived from --file, and failing that it is empty.
    char *program = nullptr;
    for (char **arg = args; *arg; arg++)
      program = *arg;
    // Set only when the name was made from the file name, so the free below never touches a string
    // from args.
    char *from_file = nullptr;
    if (!program && user_filename) program = from_file = program_name_from_file_name(user_filename);
    info_intuit_options_node(windows, node, program ? program : "");
    free(from_file);
  }
  // Uses windows->node and not the node parameter, because the search above may have moved the
  // window elsewhere.
  int status = 0;
  if (user_output_filename)
    status = dump_node_to_file(windows->node, user_output_filename, dump_subnodes);
  else
    info_read_and_dispatch();
  info_end_session();
  return status;
}

// Flushes what was printed on standard output; a failed write there (a full
// disk, a closed pipe) is reported and gives status 1 instead of success.
int finish_standard_output() {
  // A write that failed before (through a flush of the printer's own) left
  // its error number behind; a failure of this flush brings a new one.
  int earlier = ferror(stdout) ? errno : 0;
  // Cleared so that a nonzero value after fflush can only come from this flush.
  errno = 0;
  if (fflush(stdout) == 0 && !ferror(stdout)) return 0;
  // The newest error number wins, then the earlier one. EIO stands in when the stream is marked
  // failed but neither number is known.
  int error = errno ? errno : earlier ? earlier : EIO;
  info_error("%s: %s", _("standard output"), strerror(error));
  return 1;
}

// Writes pipes off without dying of SIGPIPE; a handler (unlike SIG_IGN) is
// not inherited by the decompressors and print commands we start.
void on_sigpipe(int) {}

}  // namespace

[[noreturn]] void info_short_help() {
  printf(_("Usage: %s [OPTION]... [MENU-ITEM...]\n\nRead documentation in Info format.\n\n"),
         program_name);
  // puts adds the final newline itself, so the last line of each block has none.
  puts(
      _("Options:\n"
        "  -k, --apropos=STRING         look up STRING in all indices of all manuals.\n"
        "  -d, --directory=DIR          add DIR to INFOPATH.\n"
        "      --dribble=FILENAME       remember user keystrokes in FILENAME.\n"
        "  -f, --file=FILENAME          specify Info file to visit."));
  puts(
      _("  -h, --help                   display this help and exit.\n"
        "      --index-search=STRING    go to node pointed by index entry STRING.\n"
        "  -n, --node=NODENAME          specify nodes in first visited Info file.\n"
        "  -o, --output=FILENAME        output selected nodes to FILENAME."));
  puts(
      _("  -R, --raw-escapes            output \"raw\" ANSI escapes (default).\n"
        "      --no-raw-escapes         output escapes as literal text.\n"
        "      --restore=FILENAME       read initial keystrokes from FILENAME.\n"
        "  -O, --show-options, --usage  go to command-line options node."));
  puts(
      _("      --strict-node-location   (for debugging) use Info file pointers as-is.\n"
        "      --subnodes               recursively output menu items.\n"
        "      --vi-keys                use vi-like and less-like key bindings.\n"
        "      --version                display version information and exit.\n"
        "  -w, --where, --location      print physical location of Info file."));
  puts(
      _("\n"
        "The first non-option argument, if present, is the menu entry to start from;\n"
        "it is searched for in all `dir' files along INFOPATH.\n"
        "If it is not present, info merges all `dir' files and shows the result.\n"
        "Any remaining arguments are treated as the names of menu\n"
        "items relative to the initial node visited."));
  puts(
      _("\n"
        "For a summary of key bindings, type h within Info."));
  puts(
      _("\n"
        "Examples:\n"
        "  info                       show top-level dir menu\n"
        "  info info                  show the general manual for Info readers\n"
        "  info readerguide             show the manual specific to this Info program\n"
        "  info wordmill                 start at wordmill node from top-level dir\n"
        "  info wordmill buffers         start at buffers node within wordmill manual\n"
        "  info --show-options wordmill  start at node with wordmill' command line options\n"
        "  info --subnodes -o out.txt wordmill  dump entire manual to out.txt\n"
        "  info -f ./foo.info         show file ./foo.info, not searching dir"));
  puts(
      _("\n"
        "Email bug reports to bugs@quillmark.example.org,\n"
        "general questions and discussion to help@quillmark.example.org.\n"
        "Quillmark home page: https://quillmark.example.org/"));
  // Exits with 1 instead of 0 when the text could not be written.
  exit(finish_standard_output());
}

int info_main(int argc, char **argv) {
  xalloc_init("info");
  i18n_init();
  init_messages();
  install_commands();
  // The handler goes in before any output: a write to a closed pipe then fails with EPIPE and can
  // be reported, where the default action would end the process.
  struct sigaction sa = {};
  sa.sa_handler = on_sigpipe;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGPIPE, &sa, nullptr);

  if (!parse_options(argc, argv)) return 1;
  // Output to a pipe or file behaves like --subnodes --output=-. An explicit --output keeps its
  // own file name and leaves dump_subnodes as the user set it.
  if (!isatty(fileno(stdout)) && !user_output_filename) {
    user_output_filename = xstrdup("-");
    dump_subnodes = 1;
  }
  if (print_version_p) {
    print_version();
    return finish_standard_output();
  }
  if (print_help_p) info_short_help();

  // Must run before the file's directory is added: it returns at once when infopath is non-empty,
  // which would lose INFOPATH and the defaults.
  build_search_path();
  if (user_filename) add_file_directory_to_path(user_filename);
  if (apropos_p) {
    info_apropos(apropos_search_string);
    return finish_standard_output();
  }

  const char *first_node = user_nodenames_index > 0 ? user_nodenames[0] : nullptr;
  NODE *initial = info_get_node(user_filename, first_node, NODE_NAME_DEFAULT);
  // A recorded file error explains more than a missing node, so it is preferred. With no --node
  // the message names "Top".
  if (!initial) {
    if (info_recent_file_error)
      info_error("%s", info_recent_file_error);
    else
      info_error(msg_cant_find_node, first_node ? first_node : "Top");
    return 1;
  }

  // With several --node names, the first lookup served only to check that the first node exists.
  // Menu arguments are not followed on this path.
  if (user_nodenames_index > 1) {
    free(initial);
    if (print_where_p) {
      printf("%s\n", user_filename ? user_filename : "unknown?!");
      return finish_standard_output();
    }
    if (user_output_filename)
      return dump_nodes_to_file(user_filename, user_nodenames, user_output_filename, dump_subnodes);
    begin_multiple_window_info_session(user_filename, user_nodenames);
    return 0;
  }

  // argv ends with a null pointer, so args is a null-terminated list, empty when only options were
  // given.
  char **args = argv + optind;
  if (goto_invocation_p && *args && mbscasecmp(args[0], "info") == 0)
    args[0] = xstrdup("readerguide");
  NODE *err_node = nullptr;
  NODE *node = info_follow_menus(initial, args, &err_node);

  // Tested before the output file, because a piped standard output has already set
  // user_output_filename and would otherwise dump the node instead of printing its location.
  if (print_where_p) {
    const char *where = nullptr;
    if (node->main_file)
      where = node->main_file;
    else if (node->filename && *node->filename &&
             !is_dir_name(filename_non_directory(node->filename)))
      where = node->filename;
    // A directory file does not count as a location: the result is status 1 with no message.
    if (!where) return 1;
    printf("%s\n", where);
    return finish_standard_output();
  }
  // With --show-options the node to write is not known yet; index_search_or_options_session finds
  // it first and then writes it.
  if (user_output_filename && !goto_invocation_p) {
    if (err_node) {
      show_error_node(err_node);
      return 0;
    }
    return dump_node_to_file(node, user_output_filename, dump_subnodes);
  }
  if (err_node) {
    initialize_info_session(node, 1);
    show_error_node(err_node);
    // The contents go first, since their pointer is read from err_node itself.
    free(err_node->contents);
    free(err_node);
    info_session();
    return 0;
  }
  if (index_search_p || goto_invocation_p) return index_search_or_options_session(node, args);
  begin_info_session(node);
  return 0;
}
