/*
 * Runs the reader from the command line: options are parsed into global state, a search path is
 * built and a first node is looked up; the run then prints an answer, writes nodes to an output or
 * starts an interactive session. The writers share a set of names already written and one
 * write-error code, which initialize_dumping must reset before an output run. Output is buffered,
 * so a failure may surface as late as the final flush or close, and those results therefore feed
 * the exit status.
 */
#include "info.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include <sys/wait.h>

#include "display.h"
#include "doc.h"
#include "dribble.h"
#include "echo-area.h"
#include "filesys.h"
#include "i18n.h"
#include "indices.h"
#include "info-utils.h"
#include "mbstr.h"
#include "nodes.h"
#include "report.h"
#include "search.h"
#include "session.h"
#include "settings.h"
#include "terminal.h"
#include "window.h"
#include "xalloc.h"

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

void show_error_node(NODE *node) {
  info_report_text(node->contents, static_cast<size_t>(node->nodelen));
}

void add_file_directory_to_path(const char *filename) {
  const char *slash = strrchr(filename, '/');
  if (!slash) return;
  std::string dir(filename, slash - filename);
  info_add_path(dir.c_str(), PATH_IN_FRONT);
}

// Writing nodes out.

namespace {

// The names of the nodes written in this run (own copies), so that no node
// is written twice.
std::unordered_set<std::string> dumped_already;

// Set after a write to the output failed: nothing more is written.
int dump_write_error = 0;

// The name to show for an output file in messages.
const char *output_display_name(const char *name) {
  return strcmp(name, "-") == 0 ? _("standard output") : name;
}

// Looks up one node and writes it, unless it was written before. With
// menu_out, returns the node's menu when it is to be followed.
void dump_one_node(const char *filename, const char *nodename, FILE *stream, int dump_subnodes,
                   REFERENCE ***menu_out) {
  *menu_out = nullptr;
  NODE *node = info_get_node(filename, nodename, NODE_NAME_DEFAULT);
  const char *shown = nodename ? nodename : "Top";
  if (!node) {
    // The file error, when there is one, says why the lookup failed and is preferred. A name that
    // starts with `(' carries its own file, so filename is left out of that message. A missing
    // node does not set dump_write_error, so the rest of the run goes on.
    if (info_recent_file_error)
      info_error("%s", info_recent_file_error);
    else if (filename && shown[0] != '(')
      info_error(msg_cant_file_node, filename_non_directory(filename), shown);
    else
      info_error(msg_cant_find_node, shown);
    return;
  }
  const char *name = node->nodename ? node->nodename : "";
  // The set holds bare names without their file, and a node with no name counts as the empty one.
  // For a known name the menu stays null, so a menu that points back to a written node cannot make
  // the walk loop.
  if (!dumped_already.insert(name).second) {
    free(node);
    return;
  }
  // Looked up once: a run may write thousands of nodes.
  static const char *writing = _("Writing node %s...");
  char *rep = node_printed_rep(node);
  info_error(writing, rep);
  free(rep);
  // write_node_to_stream clears errno before writing, so a nonzero errno here belongs to this
  // write. The stored value must not be 0, since the loops below stop on it being set.
  if (write_node_to_stream(node, stream) != 0) {
    dump_write_error = errno ? errno : EIO;
    free(node);
    return;
  }
  // The menu is used after the node is freed, and the caller must release it with
  // info_free_references. A node with "Index" in its name is written, but its menu is not
  // followed.
  if (dump_subnodes && string_in_line("Index", name) == -1) *menu_out = info_menu_of_node(node);
  free(node);
}

// One output run writes one state of the files it reads: the loaded files
// are not checked against the disk again for every node written.
class TrustLoadedFiles {
 public:
  // The old value is saved instead of assuming 0, so the destructor puts back whatever the caller
  // had set.
  TrustLoadedFiles() : saved_(info_trust_loaded_files_p) { info_trust_loaded_files_p = 1; }
  ~TrustLoadedFiles() { info_trust_loaded_files_p = saved_; }
  TrustLoadedFiles(const TrustLoadedFiles &) = delete;
  TrustLoadedFiles &operator=(const TrustLoadedFiles &) = delete;

 private:
  int saved_;
};

// Opens the output; null (reported) when it cannot be created.
FILE *open_output(const char *output_filename) {
  FILE *f = strcmp(output_filename, "-") == 0 ? stdout : fopen(output_filename, "w");
  if (!f) {
    info_error(_("Could not create output file `%s'."), output_filename);
    return nullptr;
  }
  // Nodes are a few kilobytes each: a large buffer saves most write calls.
  // It lives as long as the program, since standard output keeps it.
  static std::vector<char> buffer(1 << 16);
  // setvbuf must come before the first write to the stream. With 65536 bytes of full buffering,
  // text goes out when the buffer fills or is flushed, even on a terminal.
  setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  return f;
}

// Flushes and closes the output; reports a write error and gives 1, or
// reports "Done." and gives 0.
int close_output(FILE *f, const char *output_filename) {
  // The first failure wins: a node's write error, then the flush, then the stream's error flag,
  // then the close. Standard output is flushed but not closed.
  int error = dump_write_error;
  if (fflush(f) != 0 && !error) error = errno;
  if (ferror(f) && !error) error = EIO;
  if (f != stdout && fclose(f) != 0 && !error) error = errno;
  if (error) {
    info_error("%s: %s", output_display_name(output_filename), strerror(error));
    return 1;
  }
  info_error("%s", _("Done."));
  return 0;
}

}  // namespace

// Both must be reset for a new run: names left over would silently suppress nodes, and an old
// error would stop the walk before a menu is followed.
void initialize_dumping() {
  dumped_already.clear();
  dump_write_error = 0;
}

int write_node_to_stream(NODE *node, FILE *stream) {
  size_t len = static_cast<size_t>(node->nodelen);
  // Cleared so that a stale number is not taken for the cause of a short write; one that brings no
  // number gives EIO. An empty node skips fwrite and succeeds.
  errno = 0;
  if (len && fwrite(node->contents, 1, len, stream) != len) return errno ? errno : EIO;
  return 0;
}

// Parents come before children: if Top lists A and B, and A lists C, the order is Top, A, C, B.
// The last level is the menu being read and next is the item to take from it, so a child's menu is
// finished before its parent's continues.
int dump_node_to_stream(const char *filename, const char *nodename, FILE *stream,
                        int dump_subnodes) {
  // The walk down the menus keeps its own stack, so a deep document cannot
  // exhaust the program's stack. Nodes are written in the same order as a
  // recursive descent would write them.
  struct Level {
    REFERENCE **menu;
    size_t next;
  };
  std::vector<Level> stack;
  REFERENCE **menu;
  dump_one_node(filename, nodename, stream, dump_subnodes, &menu);
  if (menu) stack.push_back({menu, 0});
  while (!stack.empty() && !dump_write_error) {
    Level &top = stack.back();
    REFERENCE *item = top.menu[top.next];
    if (!item) {
      info_free_references(top.menu);
      stack.pop_back();
      continue;
    }
    // Advanced before the push below, because push_back may move the levels and leave top
    // dangling. It also keeps a skipped item from being taken again.
    top.next++;
    if (item->filename) continue;  // items of other files are not followed
    dump_one_node(filename, item->nodename, stream, dump_subnodes, &menu);
    if (menu) stack.push_back({menu, 0});
  }
  // After a write error the loop stops with levels still open, and their menus are released here.
  // After a complete walk the stack is empty.
  for (Level &level : stack)
    info_free_references(level.menu);
  return dump_write_error ? 1 : 0;
}

int dump_node_to_file(NODE *node, const char *output_filename, int dump_subnodes) {
  FILE *f = open_output(output_filename);
  if (!f) return 1;  // a script must not take a missing output for success
  initialize_dumping();
  // main_file is preferred to filename, and the same choice then serves for looking up the menu
  // items below the node.
  const char *file = node->main_file ? node->main_file : node->filename;
  {
    TrustLoadedFiles trusted;
    dump_node_to_stream(file, node->nodename, f, dump_subnodes);
  }
  return close_output(f, output_filename);
}

int dump_nodes_to_file(const char *filename, char **nodenames, const char *output_filename,
                       int dump_subnodes) {
  FILE *f = open_output(output_filename);
  if (!f) return 1;  // a script must not take a missing output for success
  initialize_dumping();
  {
    TrustLoadedFiles trusted;
    // The names share one set of written nodes: with menus followed, a name already reached below
    // an earlier one is not written again.
    for (char **name = nodenames; *name && !dump_write_error; name++)
      dump_node_to_stream(filename, *name, f, dump_subnodes);
  }
  return close_output(f, output_filename);
}

// Printing.

void print_node(NODE *node) {
  const char *command = getenv("INFO_PRINT_COMMAND");
  // An unset and an empty variable both mean lpr. For `>out.txt' the target is the file out.txt;
  // for `lpr -h' the entire string goes to the shell through popen.
  if (!command || !*command) command = "lpr";
  bool to_file = command[0] == '>';
  const char *target = to_file ? command + 1 : command;
  FILE *out = to_file ? fopen(target, "w") : popen(command, "w");
  if (!out) {
    info_error(_("Cannot open pipe to `%s'."), target);
    return;
  }
  char *rep = node_printed_rep(node);
  info_error(_("Printing node %s..."), rep);
  free(rep);
  int error = write_node_to_stream(node, out);
  if (fflush(out) != 0 && !error) error = errno;
  // A pipe must be closed with pclose, which waits for the command and returns its wait status; -1
  // means that the close itself failed.
  int status = to_file ? fclose(out) : pclose(out);
  if (status == -1 && !error) error = errno;
  if (error) {
    info_error("%s: %s", target, strerror(error));
    return;
  }
  if (!to_file && status != 0) {
    // Follows the shell's convention: a command that exits with 3 is shown as 3, one killed by
    // signal 9 as 128 + 9 = 137.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    info_error(_("Printing command `%s' failed with status %d."), command, code);
    return;
  }
  info_error("%s", _("Done."));
}

// The command line.

namespace {

const char kVersion[] = "5.1";

enum {
  // Options without a short letter start at 256, beyond the range of a character, so their codes
  // cannot clash with the letters in the same switch.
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

// Freeing the earlier value lets a repeated option keep its last argument; on first use the slot
// is null, which free accepts.
void replace_string(char **slot, const char *value) {
  free(*slot);
  *slot = xstrdup(value);
}

void add_user_nodename(char *name) {
  append_terminated(&user_nodenames, &user_nodenames_index, &user_nodenames_slots, 10, name);
}

// Parses the options; false after a bad one (already diagnosed).
bool parse_options(int argc, char **argv) {
  int c;
  while ((c = getopt_long(argc, argv, "k:d:n:f:ho:ORws", long_options, nullptr)) != -1) {
    switch (c) {
      case 'k':
        apropos_p = 1;
        replace_string(&apropos_search_string, optarg);
        break;
      case 'd':
        // Takes effect at once, so the last --directory given is searched first, and
        // build_search_path then finds a path that is not empty.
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
      default:
        fputs(_("Try --help for more information.\n"), stderr);
        return false;
    }
  }
  return true;
}

void print_version() {
  printf(_("info (Moth %s) %s\n"), PACKAGE, kVersion);
  puts("");
  puts(
      _("Copyright (C) 2024 the Quillmark developers.\n"
        "You may copy, change and pass on this program freely.\n"
        "It comes with no warranty, as far as the law allows."));
}

// Builds the search path when no --directory gave one.
void build_search_path() {
  // Later additions go in front. If INFOPATH is `a:b:', the trailing colon is cut and the order
  // becomes a:b, INFODIR, default path. Without that colon the default path is left out. With no
  // variable the order is INFODIR, then the default path.
  if (infopath && *infopath) return;
  const char *env = getenv("INFOPATH");
  if (env) {
    std::string value = env;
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
  // The check needs the windows, so the session is initialised first, but the terminal is not yet
  // prepared: the message reaches plain standard error and no terminal state has to be undone.
  if (index_search_p && !goto_invocation_p && !index_entry_exists(windows, index_search_string)) {
    fprintf(stderr, _("no index entries found for `%s'\n"), index_search_string);
    close_dribble_file();
    return 1;
  }
  terminal_prep_terminal();
  terminal_clear_screen();
  info_last_executed_command = nullptr;
  if (index_search_p) {
    do_info_index_search(windows, 0, index_search_string);
  } else {
    // The last menu argument names the program; without arguments the name is derived from --file,
    // and failing that it is empty. from_file remembers the derived name, the one case that has to
    // be freed.
    char *program = nullptr;
    for (char **arg = args; *arg; arg++)
      program = *arg;
    char *from_file = nullptr;
    if (!program && user_filename) program = from_file = program_name_from_file_name(user_filename);
    info_intuit_options_node(windows, node, program ? program : "");
    free(from_file);
  }
  int status = 0;
  if (user_output_filename)
    status = dump_node_to_file(windows->node, user_output_filename, dump_subnodes);
  else
    info_read_and_dispatch();
  terminal_goto_xy(0, screenheight - 1);
  terminal_clear_to_eol();
  fflush(stdout);
  terminal_unprep_terminal();
  close_dribble_file();
  return status;
}

// Flushes what was printed on standard output; a failed write there (a full
// disk, a closed pipe) is reported and gives status 1 instead of success.
int finish_standard_output() {
  // A write that failed before (through a flush of the printer's own) left
  // its error number behind; a failure of this flush brings a new one.
  int earlier = ferror(stdout) ? errno : 0;
  errno = 0;
  if (fflush(stdout) == 0 && !ferror(stdout)) return 0;
  // Taken in this order: the number from this flush, the one an earlier failure left, then EIO. A
  // flush that succeeds while the error flag is set from an earlier ENOSPC still reports ENOSPC.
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
  exit(finish_standard_output());
}

int info_main(int argc, char **argv) {
  xalloc_init("info");
  i18n_init();
  init_messages();
  // With a handler in place, a write to a closed pipe fails with EPIPE instead of ending the
  // process, so the writers above can report it.
  struct sigaction sa = {};
  sa.sa_handler = on_sigpipe;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGPIPE, &sa, nullptr);

  if (!parse_options(argc, argv)) return 1;
  // Output that is no terminal acts like `--output=- --subnodes' when no output was named: `info
  // foo | cat' writes the node and what its menus lead to.
  if (!isatty(fileno(stdout)) && !user_output_filename) {
    user_output_filename = xstrdup("-");
    dump_subnodes = 1;
  }
  if (print_version_p) {
    print_version();
    return finish_standard_output();
  }
  if (print_help_p) info_short_help();

  build_search_path();
  // Must follow build_search_path: a directory added earlier would make the path non-empty, and
  // the default directories would be left out.
  if (user_filename) add_file_directory_to_path(user_filename);
  if (apropos_p) {
    info_apropos(apropos_search_string);
    return finish_standard_output();
  }

  const char *first_node = user_nodenames_index > 0 ? user_nodenames[0] : nullptr;
  // Done even when several names were given, so a bad file or first name ends the run with status
  // 1 before an output is created.
  NODE *initial = info_get_node(user_filename, first_node, NODE_NAME_DEFAULT);
  if (!initial) {
    if (info_recent_file_error)
      info_error("%s", info_recent_file_error);
    else
      info_error(msg_cant_find_node, first_node ? first_node : "Top");
    return 1;
  }

  // With several names the lookup above was just a check; the names are looked up again later.
  // Menu arguments are not followed on this branch.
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

  char **args = argv + optind;
  // `info --show-options info' is sent to the manual named readerguide instead; the comparison
  // ignores case.
  if (goto_invocation_p && *args && mbscasecmp(args[0], "info") == 0)
    args[0] = xstrdup("readerguide");
  NODE *err_node = nullptr;
  NODE *node = info_follow_menus(initial, args, &err_node);

  // Tested before the output branch, because a standard output that is no terminal has set
  // user_output_filename: `info -w foo | cat' must print a path, not the node. A dir node without
  // main_file prints nothing and gives status 1.
  if (print_where_p) {
    const char *where = nullptr;
    if (node->main_file)
      where = node->main_file;
    else if (node->filename && *node->filename &&
             !is_dir_name(filename_non_directory(node->filename)))
      where = node->filename;
    if (!where) return 1;
    printf("%s\n", where);
    return finish_standard_output();
  }
  if (user_output_filename && !goto_invocation_p) {
    if (err_node) {
      show_error_node(err_node);
      return 0;
    }
    return dump_node_to_file(node, user_output_filename, dump_subnodes);
  }
  if (err_node) {
    // The windows must exist before the error is shown, so that it appears in the session and not
    // on standard error. The message node's text and record are then freed separately.
    initialize_info_session(node, 1);
    show_error_node(err_node);
    free(err_node->contents);
    free(err_node);
    info_session();
    return 0;
  }
  if (index_search_p || goto_invocation_p) return index_search_or_options_session(node, args);
  begin_info_session(node);
  return 0;
}

void info_print_node(WINDOW *window, int, unsigned char) {
  if (window->node) print_node(window->node);
}
