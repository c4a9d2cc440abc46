#include "document/man.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>

#include "base/settings.h"
#include "document/escape.h"
#include "document/filesys.h"
#include "document/nodes.h"
#include "document/references.h"
#include "document/search.h"
#include "mbstr.h"
#include "xalloc.h"

void (*manpage_text_moved_hook)(FILE_BUFFER *fb, const char *old_text, int64_t old_len) = nullptr;
char *manpage_pagename = nullptr;
char *manpage_section = nullptr;

namespace {

const char kManpagesName[] = "*manpages*";

// The man program's path, found once; the arguments follow it at each run.
char *manpage_formatter = nullptr;

// The suffixes tried after a program name.
const char *const exec_extensions[] = {""};

// The headings that open a page's reference section, in the order tried.
const char *const reference_section_starters[] = {
    "\nRELATED INFORMATION",
    "\nRELATED\tINFORMATION",
    "RELATED INFORMATION\n",
    "RELATED\tINFORMATION\n",
    "\nSEE ALSO",
    "\nSEE\tALSO",
    "SEE ALSO\n",
    "SEE\tALSO\n",
};

SEARCH_BINDING frs_binding;

// How long the man program may stay silent: before its first output, between
// two pieces of it, and between the end of its output and its exit.
constexpr int kManpageWaitSeconds = 15;

// The man program's process while one page is read; the child-exit handler
// reaps it (and no other child) and records its status.
volatile sig_atomic_t man_child_pid = 0;
volatile sig_atomic_t man_child_reaped = 0;
volatile sig_atomic_t man_child_status = 0;

// Capacity of each pseudo-file's text (names that differ in case make
// pseudo-files of their own). The text grows by doubling, so that appending
// a page seldom moves it; a text that moves is retired, since nodes handed
// out may still point into it.
std::unordered_map<const FILE_BUFFER *, int64_t> manpage_text_capacity;

int64_t now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits until fd is readable (or at its end), at most the man program's
// silence limit; false on time-out or error. A signal (the child's exit)
// does not cut the wait short.
bool wait_readable(int fd) {
  int64_t deadline = now_ms() + kManpageWaitSeconds * 1000;
  for (;;) {
    int64_t left = deadline - now_ms();
    struct pollfd p = {fd, POLLIN, 0};
    int ready = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Reads fd to its end. *timed_out tells that the writer stayed silent too
// long (the data read so far is then of no use).
char *read_output(int fd, bool *timed_out) {
  *timed_out = false;
  if (!wait_readable(fd)) {
    *timed_out = true;
    return nullptr;
  }
  size_t size = 0, used = 0;
  char *data = nullptr;
  for (;;) {
    if (size - used < 1024) {
      size = size < 1024 ? 2048 : size * 2;
      data = static_cast<char *>(xrealloc(data, size));
    }
    ssize_t n = read(fd, data + used, size - used - 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<size_t>(n);
    if (!wait_readable(fd)) {
      *timed_out = true;
      break;
    }
  }
  data[used] = '\0';
  if (*timed_out || data[0] == '\0') {
    free(data);
    return nullptr;
  }
  return data;
}

// Waits for the man program to exit, ending it (and what it started) when
// it overstays or when end_now is set; true when it exited with status 0.
bool finish_child(pid_t pid, bool end_now) {
  int64_t deadline = end_now ? 0 : now_ms() + kManpageWaitSeconds * 1000;
  int status = 0;
  bool exited = false;
  for (;;) {
    if (man_child_reaped) {
      status = man_child_status;
      exited = true;
      break;
    }
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      exited = true;
      break;
    }
    if (r < 0 && errno != EINTR) {
      // The handler reaped it between the two checks.
      exited = man_child_reaped;
      status = man_child_status;
      break;
    }
    if (now_ms() >= deadline) break;
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  if (!exited && !man_child_reaped) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    int ignored;
    while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
    }
  }
  man_child_pid = 0;
  return exited && !end_now && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the man program on the request split by get_page_and_section and
// returns its output, or null.
char *run_formatter() {
  const char *argv[] = {manpage_formatter, manpage_section ? manpage_section : "-a",
                        manpage_pagename, nullptr};
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  struct sigaction reaper = {};
  struct sigaction previous = {};
  reaper.sa_handler = reap_children;
  sigemptyset(&reaper.sa_mask);
  reaper.sa_flags = SA_RESTART;
  man_child_reaped = 0;
  man_child_pid = 0;
  sigaction(SIGCHLD, &reaper, &previous);
  pid_t pid = fork();
  if (pid < 0) {
    sigaction(SIGCHLD, &previous, nullptr);
    close(fds[0]);
    close(fds[1]);
    return nullptr;
  }
  if (pid == 0) {
    // Its own process group, so that a program that overstays is ended with
    // whatever it started.
    setpgid(0, 0);
    close(fds[0]);
    int err = open("/dev/null", O_WRONLY);
    if (err >= 0 && err != STDERR_FILENO) {
      dup2(err, STDERR_FILENO);
      close(err);
    }
    int in = open("/dev/null", O_RDONLY);
    if (in >= 0 && in != STDIN_FILENO) {
      dup2(in, STDIN_FILENO);
      close(in);
    }
    if (fds[1] != STDOUT_FILENO) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[1]);
    }
    execv(argv[0], const_cast<char *const *>(argv));
    close(STDOUT_FILENO);
    _exit(0);
  }
  // Set from both sides, so that the group exists whichever runs first.
  setpgid(pid, pid);
  man_child_pid = pid;
  close(fds[1]);
  bool timed_out = false;
  char *text = read_output(fds[0], &timed_out);
  close(fds[0]);
  bool succeeded = finish_child(pid, timed_out);
  sigaction(SIGCHLD, &previous, nullptr);
  if (!succeeded) {
    free(text);
    return nullptr;
  }
  return text;
}

// The text of a page as it goes into the pseudo-file: a header line naming
// the page, then the page.
std::string page_node_text(FILE_BUFFER *fb, const char *pagename, const char *page) {
  std::string text = "\n\n\x1f\n";
  text += "File: ";
  text += fb->filename;
  text += ",  Node: ";
  text += pagename;
  text += ",  Up: (dir)\n\n";
  text += page;
  return text;
}

// Appends the page's node text to the pseudo-file and indexes it anew.
void append_page(FILE_BUFFER *fb, const std::string &text) {
  int64_t old_len = fb->filesize;
  int64_t len = old_len + static_cast<int64_t>(text.size());
  char *old_text = fb->contents;
  bool moved = false;
  int64_t &held = manpage_text_capacity[fb];
  if (!old_text || len + 1 > held) {
    int64_t capacity = held > 0 ? held : 4096;
    while (capacity < len + 1)
      capacity *= 2;
    char *grown = static_cast<char *>(xmalloc(static_cast<size_t>(capacity)));
    if (old_text) memcpy(grown, old_text, static_cast<size_t>(old_len));
    fb->contents = grown;
    held = capacity;
    moved = old_text != nullptr;
  }
  memcpy(fb->contents + old_len, text.data(), text.size());
  fb->contents[len] = '\0';
  fb->filesize = len;
  fb->stat.st_size = len;
  build_tags_and_nodes(fb);
  if (moved) {
    if (manpage_text_moved_hook) manpage_text_moved_hook(fb, old_text, old_len);
    info_retire_memory(old_text);
  }
}

bool blank_p(char c) {
  return c == ' ' || c == '\t';
}

void free_reference(REFERENCE *ref) {
  free(ref->label);
  free(ref->filename);
  free(ref->nodename);
  free(ref);
}

// Appends ref to the null-terminated refs, which grow in steps of 10.
void add_reference(REFERENCE ***refs, int *count, int *slots, REFERENCE *ref) {
  append_terminated(refs, count, slots, 10, ref);
}

}  // namespace

void manpage_reset_for_tests() {
  free(manpage_formatter);
  manpage_formatter = nullptr;
  manpage_text_capacity.clear();
}

FILE_BUFFER *create_manpage_file_buffer() {
  FILE_BUFFER *fb = make_file_buffer();
  fb->filename = xstrdup(kManpagesName);
  fb->fullpath = xstrdup(kManpagesName);
  fb->stat.st_size = 0;
  fb->contents = nullptr;
  fb->filesize = 0;
  fb->flags = NF_MANPAGE | NF_KEEP_TEXT | NF_GENERATED;
  manpage_text_capacity[fb] = 0;
  return fb;
}

NODE *make_manpage_node(const char *pagename) {
  return info_get_node(kManpagesName, pagename, NODE_NAME_VERBATIM);
}

NODE *manpage_node_of_file_buffer(FILE_BUFFER *fb, const char *pagename) {
  if (!fb->contents || !fb->tags) return nullptr;
  for (TAG **t = fb->tags; *t; t++) {
    TAG *tag = *t;
    if (mbscasecmp(tag->nodename, pagename) != 0) continue;
    if (tag->nodestart < 0 || tag->nodestart >= fb->filesize) return nullptr;
    NODE *node = static_cast<NODE *>(xzalloc(sizeof(NODE)));
    node->filename = fb->filename;
    node->main_file = nullptr;
    node->nodename = xstrdup(tag->nodename);
    node->contents = fb->contents + tag->nodestart;
    node->contents += skip_node_separator(node->contents);
    node->nodelen = tag->nodelen;
    const char *eol =
        static_cast<const char *>(memchr(node->contents, '\n', static_cast<size_t>(node->nodelen)));
    node->body_start = eol ? eol - node->contents : node->nodelen;
    node->initial_point = 0;
    node->flags = NF_MANPAGE | NF_TAG_TABLE;
    return node;
  }
  return nullptr;
}

NODE *get_manpage_node(FILE_BUFFER *fb, const char *pagename) {
  NODE *node = manpage_node_of_file_buffer(fb, pagename);
  if (node) return node;
  char *page = get_manpage_contents(pagename);
  if (!page) return nullptr;
  append_page(fb, page_node_text(fb, pagename, page));
  free(page);
  return manpage_node_of_file_buffer(fb, pagename);
}

char *executable_file_in_path(const char *filename, const char *path) {
  if (!path) return nullptr;
  uint32_t idx = 0;
  while (char *element = extract_colon_unit(path, &idx)) {
    // An empty element would stand for the current directory: a program
    // found there is not run.
    bool empty = element[0] == '\0';
    std::string base = empty ? std::string() : path_element_join(element, filename);
    free(element);
    if (empty) continue;
    for (const char *ext : exec_extensions) {
      std::string candidate = base + ext;
      struct stat info;
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          access(candidate.c_str(), X_OK) == 0)
        return xstrdup(candidate.c_str());
    }
  }
  return nullptr;
}

char *find_man_formatter() {
  if (const char *command = getenv("INFO_MAN_COMMAND")) return xstrdup(command);
  return executable_file_in_path("man", getenv("PATH"));
}

void get_page_and_section(const char *pagename) {
  free(manpage_pagename);
  free(manpage_section);
  const char *open = strchr(pagename, '(');
  if (!open) {
    manpage_pagename = xstrdup(pagename);
    manpage_section = nullptr;
    return;
  }
  manpage_pagename = xstrndup(pagename, static_cast<size_t>(open - pagename));
  const char *close = strchr(open + 1, ')');
  size_t len = close ? static_cast<size_t>(close - open - 1) : strlen(open + 1);
  manpage_section = xstrndup(open + 1, len);
}

void reap_children(int) {
  int saved = errno;
  pid_t pid = man_child_pid;
  if (pid > 0) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      man_child_status = status;
      man_child_reaped = 1;
    }
  }
  errno = saved;
}

char *read_from_fd(int fd) {
  bool timed_out;
  return read_output(fd, &timed_out);
}

void clean_manpage(char *manpage) {
  size_t len = strlen(manpage);
  char *out = static_cast<char *>(xmalloc(len + 1));
  size_t used = 0;
  size_t last_unit = 0;  // bytes of the input unit before the current one
  mbi_iterator it;
  mbi_init(it, manpage, len);
  while (mbi_avail(it)) {
    const mbchar_t &ch = mbi_cur(it);
    size_t unit = ch.bytes;
    size_t escape;
    if (ch.bytes == 1 && (*ch.ptr == '\b' || *ch.ptr == '\f')) {
      if (used >= last_unit) used -= last_unit;
    } else if (ch.bytes == 1 && *ch.ptr == '\x1f') {
      // The node separator's byte would end the page's node there (and
      // could start nodes of its own in the pseudo-file): dropped.
    } else if (ch.bytes == 1 && ansi_escape(it, &escape)) {
      memcpy(out + used, ch.ptr, escape);
      used += escape;
      unit = escape;
      it.cur += escape;
      it.have = false;
      last_unit = unit;
      continue;
    } else if (ch.bytes > 1 || ch.valid || show_malformed_multibyte_p) {
      memcpy(out + used, ch.ptr, ch.bytes);
      used += ch.bytes;
    }
    last_unit = unit;
    mbi_advance(it);
  }
  memcpy(manpage, out, used);
  manpage[used] = '\0';
  free(out);
}

char *get_manpage_contents(const char *pagename) {
  if (!manpage_formatter) manpage_formatter = find_man_formatter();
  if (!manpage_formatter) return nullptr;
  get_page_and_section(pagename);
  // A name or section beginning with a hyphen would be taken for an option.
  if (manpage_pagename[0] == '-' || (manpage_section && manpage_section[0] == '-')) return nullptr;
  char *text = run_formatter();
  if (text) clean_manpage(text);
  return text;
}

SEARCH_BINDING *find_reference_section(NODE *node) {
  SEARCH_BINDING whole{node->contents, 0, node->nodelen, 0};
  int64_t start = -1;
  for (const char *starter : reference_section_starters) {
    int64_t off;
    if (search_forward(starter, &whole, &off) == 0) {
      start = off + static_cast<int64_t>(strlen(starter));
      break;
    }
  }
  if (start < 0) return nullptr;
  int64_t end = node->nodelen;
  for (int64_t i = start; i <= node->nodelen - 2; i++) {
    if (node->contents[i] == '\n' && !blank_p(node->contents[i + 1])) {
      end = i;
      break;
    }
  }
  frs_binding = SEARCH_BINDING{node->contents, start, end, 0};
  return &frs_binding;
}

REFERENCE **xrefs_of_manpage(NODE *node) {
  SEARCH_BINDING *found = find_reference_section(node);
  if (!found) return nullptr;
  SEARCH_BINDING section = *found;
  const char *text = node->contents;
  REFERENCE **refs = nullptr;
  int count = 0, slots = 0;
  SEARCH_BINDING b = section;
  int64_t paren;
  // A reference is the word before a parenthesis (back to the last blank or
  // tab, or to just past the section's start) through the first closing
  // parenthesis, unless a blank or tab comes first. Both ends are found by
  // scans that only move forward, so a long run without blanks costs one pass.
  int64_t looked_back = section.start + 1;  // blanks before this were seen
  int64_t word_start = section.start + 1;
  int64_t stop = -1;  // the first blank, tab or ")" at or after the last parenthesis
  while (b.start < b.end && search_forward("(", &b, &paren) == 0) {
    b.start = paren + 1;
    for (; looked_back < paren; looked_back++)
      if (blank_p(text[looked_back])) word_start = looked_back + 1;
    int64_t word = word_start;
    if (stop < paren) {
      stop = paren;
      while (stop < section.end && !blank_p(text[stop]) && text[stop] != ')')
        stop++;
    }
    if (stop < section.end && blank_p(text[stop])) continue;
    int64_t end = stop < section.end ? stop + 1 : section.end;
    REFERENCE *ref = static_cast<REFERENCE *>(xzalloc(sizeof(REFERENCE)));
    ref->label = xstrndup(text + word, static_cast<size_t>(end - word));
    ref->filename = xstrdup(node->filename);
    ref->nodename = xstrdup(ref->label);
    ref->start = static_cast<int32_t>(word);
    ref->end = static_cast<int32_t>(end);
    ref->line_number = 0;
    add_reference(&refs, &count, &slots, ref);
  }
  return refs;
}

int64_t locate_manpage_xref(NODE *node, int64_t offset, int dir) {
  REFERENCE **refs = xrefs_of_manpage(node);
  int64_t found = -1;
  for (REFERENCE **r = refs; r && *r; r++) {
    if (dir > 0 && (*r)->start > offset) {
      found = (*r)->start;
      break;
    }
    if (dir <= 0 && (*r)->start < offset) found = (*r)->start;
  }
  info_free_references(refs);
  return found;
}

REFERENCE **manpage_xrefs_in_binding(NODE *node, const SEARCH_BINDING *binding) {
  REFERENCE **all = xrefs_of_manpage(node);
  if (!all) return nullptr;
  int64_t start = binding->buffer + binding->start - node->contents;
  int64_t end = binding->buffer + binding->end - node->contents;
  REFERENCE **kept = nullptr;
  int count = 0, slots = 0;
  for (REFERENCE **r = all; *r; r++) {
    if ((*r)->start > start && (*r)->end < end) {
      add_reference(&kept, &count, &slots, *r);
    } else {
      free_reference(*r);
    }
  }
  free(all);
  return kept;
}
