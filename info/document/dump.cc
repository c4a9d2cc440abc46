#include "document/dump.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/report.h"
#include "document/filesys.h"
#include "document/nodes.h"
#include "document/references.h"
#include "document/search.h"
#include "i18n.h"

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
    if (info_recent_file_error)
      info_error("%s", info_recent_file_error);
    else if (filename && shown[0] != '(')
      info_error(msg_cant_file_node, filename_non_directory(filename), shown);
    else
      info_error(msg_cant_find_node, shown);
    return;
  }
  const char *name = node->nodename ? node->nodename : "";
  if (!dumped_already.insert(name).second) {
    free(node);
    return;
  }
  // Looked up once: a run may write thousands of nodes.
  static const char *writing = _("Writing node %s...");
  char *rep = node_printed_rep(node);
  info_error(writing, rep);
  free(rep);
  if (write_node_to_stream(node, stream) != 0) {
    dump_write_error = errno ? errno : EIO;
    free(node);
    return;
  }
  if (dump_subnodes && string_in_line("Index", name) == -1) *menu_out = info_menu_of_node(node);
  free(node);
}

// One output run writes one state of the files it reads: the loaded files
// are not checked against the disk again for every node written.
class TrustLoadedFiles {
 public:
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
  setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  return f;
}

// Flushes and closes the output; reports a write error and gives 1, or
// reports "Done." and gives 0.
int close_output(FILE *f, const char *output_filename) {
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

void initialize_dumping() {
  dumped_already.clear();
  dump_write_error = 0;
}

int write_node_to_stream(NODE *node, FILE *stream) {
  size_t len = static_cast<size_t>(node->nodelen);
  errno = 0;
  if (len && fwrite(node->contents, 1, len, stream) != len) return errno ? errno : EIO;
  return 0;
}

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
    top.next++;
    if (item->filename) continue;  // items of other files are not followed
    dump_one_node(filename, item->nodename, stream, dump_subnodes, &menu);
    if (menu) stack.push_back({menu, 0});
  }
  for (Level &level : stack)
    info_free_references(level.menu);
  return dump_write_error ? 1 : 0;
}

int dump_node_to_file(NODE *node, const char *output_filename, int dump_subnodes) {
  FILE *f = open_output(output_filename);
  if (!f) return 1;  // a script must not take a missing output for success
  initialize_dumping();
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
    for (char **name = nodenames; *name && !dump_write_error; name++)
      dump_node_to_stream(filename, *name, f, dump_subnodes);
  }
  return close_output(f, output_filename);
}

// Printing.

namespace {

// Does nothing: while it is installed, a write to a print command that has
// gone fails with EPIPE instead of ending the program. Unlike SIG_IGN, a
// handler is not inherited by the command that popen starts.
void ignore_sigpipe(int) {}

}  // namespace

void print_node(NODE *node) {
  const char *command = getenv("INFO_PRINT_COMMAND");
  if (!command || !*command) command = "lpr";
  bool to_file = command[0] == '>';
  const char *target = to_file ? command + 1 : command;
  struct sigaction quiet = {}, previous;
  quiet.sa_handler = ignore_sigpipe;
  sigemptyset(&quiet.sa_mask);
  sigaction(SIGPIPE, &quiet, &previous);
  FILE *out = to_file ? fopen(target, "w") : popen(command, "w");
  if (!out) {
    sigaction(SIGPIPE, &previous, nullptr);
    info_error(_("Cannot open pipe to `%s'."), target);
    return;
  }
  char *rep = node_printed_rep(node);
  info_error(_("Printing node %s..."), rep);
  free(rep);
  int error = write_node_to_stream(node, out);
  if (fflush(out) != 0 && !error) error = errno;
  int status = to_file ? fclose(out) : pclose(out);
  if (status == -1 && !error) error = errno;
  sigaction(SIGPIPE, &previous, nullptr);
  // A command that failed is reported as such even when the write failed
  // too: a command that ends early breaks the pipe, and its status says why.
  if (!to_file && status != -1 && status != 0) {
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    info_error(_("Printing command `%s' failed with status %d."), command, code);
    return;
  }
  if (error) {
    info_error("%s: %s", target, strerror(error));
    return;
  }
  info_error("%s", _("Done."));
}
