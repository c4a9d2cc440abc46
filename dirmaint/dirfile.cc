#include "dirfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compress.h"
#include "diag.h"
#include "i18n.h"
#include "parse.h"
#include "replace-file.h"
#include "shell-quote.h"
#include "strformat.h"
#include "textutil.h"
#include "xalloc.h"

int chicken_flag = 0;
int add_entries_into_all_matching_sections = 1;

namespace {

const char *const compression_suffixes[] = {"", ".gz", ".xz", ".bz2", ".lz", ".lzma"};

// Reads up to n bytes, retrying short and interrupted reads; returns the
// count read, or -1 with errno set.
ssize_t read_fully(int fd, unsigned char *buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = read(fd, buf + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

// Closes the stream and reaps its decompressor; reports a decompressor that
// failed, since its output is then cut short.
bool close_input(input_stream &in, const std::string &opened_name) {
  close(in.fd);
  in.fd = -1;
  if (in.pid < 0) return true;
  int status = finish_filter(in.pid);
  in.pid = -1;
  if (status == 0) return true;
  error(_("%s: %s failed with status %d"), opened_name.c_str(), in.command.c_str(), status);
  return false;
}

// Output buffered in large blocks over a descriptor; the first error is kept
// and everything after it is dropped.
struct writer {
  static constexpr size_t capacity = 1 << 16;
  int fd;
  int err = 0;
  std::vector<char> buf;
  size_t used = 0;

  explicit writer(int f) : fd(f), buf(capacity) {}
  // Writes [p, p + n) to the descriptor, retrying short and interrupted writes.
  void write_out(const char *p, size_t n) {
    while (n > 0 && err == 0) {
      ssize_t w = write(fd, p, n);
      if (w < 0) {
        if (errno != EINTR) err = errno;
        continue;
      }
      p += w;
      n -= static_cast<size_t>(w);
    }
  }
  void flush() {
    write_out(buf.data(), used);
    used = 0;
  }
  void put(const char *p, size_t n) {
    if (err != 0) return;
    if (used + n > capacity) flush();
    if (n >= capacity) {
      write_out(p, n);
      return;
    }
    memcpy(buf.data() + used, p, n);
    used += n;
  }
  void put(const char *s) { put(s, strlen(s)); }
  // An entry's text, with the newline it may lack.
  void put_entry(const INPUT_ENTRY *e) {
    put(e->text, static_cast<size_t>(e->text_len));
    if (e->text_len == 0 || e->text[e->text_len - 1] != '\n') put("\n", 1);
  }
};

// The perror form that failures of the dir file's output use.
void report_output_error(const char *name, int err) {
  fprintf(stderr, "%s: %s\n", name, strerror(err));
}

}  // namespace

bool open_possibly_compressed_file(const char *name, create_callback create,
                                   std::string *opened_name, const char **compression_program,
                                   input_stream *in) {
  int fd = -1;
  int first_errno = 0;
  for (const char *suffix : compression_suffixes) {
    std::string candidate = std::string(name) + suffix;
    fd = open(candidate.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      *opened_name = candidate;
      break;
    }
    if (first_errno == 0) first_errno = errno;
  }
  if (fd < 0) {
    if (!create) {
      errno = first_errno;
      perror_with_name(name);
      return false;
    }
    if (!create(name)) return false;
    fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      perror_with_name(name);
      return false;
    }
    *opened_name = name;
  }

  unsigned char head[COMPRESSION_MAGIC_SIZE];
  ssize_t got = read_fully(fd, head, sizeof head);
  if (got < 0) {
    perror_with_name(opened_name->c_str());
    close(fd);
    return false;
  }
  if (static_cast<size_t>(got) < sizeof head) {
    error(_("%s: empty file"), opened_name->c_str());
    close(fd);
    return false;
  }
  *compression_program = compression_program_for(head);
  if (lseek(fd, 0, SEEK_SET) < 0) {
    perror_with_name(opened_name->c_str());
    close(fd);
    return false;
  }
  in->fd = fd;
  in->pid = -1;
  if (!*compression_program) return true;

  // The decompressor reads the file on its standard input: the name is never
  // part of a command line.
  in->command = std::string(*compression_program) + " -cd < " + shell_quote(*opened_name);
  int pipefd[2];
  if (pipe2(pipefd, O_CLOEXEC) != 0) {
    perror_with_name(in->command.c_str());
    close(fd);
    return false;
  }
  pid_t pid;
  if (!start_filter(*compression_program, "-cd", fd, pipefd[1], &pid)) {
    perror_with_name(in->command.c_str());
    close(fd);
    close(pipefd[0]);
    close(pipefd[1]);
    return false;
  }
  close(fd);
  close(pipefd[1]);
  in->fd = pipefd[0];
  in->pid = pid;
  return true;
}

char *readfile(const char *name, long *size, create_callback create, std::string *opened_name,
               const char **compression_program) {
  input_stream in;
  if (!open_possibly_compressed_file(name, create, opened_name, compression_program, &in))
    return nullptr;

  // Size the buffer from the file when it is read directly; grow it
  // geometrically otherwise, so that large files are read in linear time.
  size_t cap = 8192;
  struct stat st;
  if (in.pid < 0 && fstat(in.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    cap = static_cast<size_t>(st.st_size) + 1;
  char *buf = static_cast<char *>(xmalloc(cap));
  size_t len = 0;
  for (;;) {
    if (len == cap) buf = static_cast<char *>(x2realloc(buf, &cap));
    ssize_t n = read(in.fd, buf + len, cap - len);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A read error is never taken for the end of the file: writing back a
      // dir file read in part would lose the rest.
      perror_with_name(opened_name->c_str());
      close_input(in, *opened_name);
      free(buf);
      return nullptr;
    }
    if (n == 0) break;
    len += static_cast<size_t>(n);
  }
  if (!close_input(in, *opened_name)) {
    free(buf);
    return nullptr;
  }
  *size = static_cast<long>(len);
  return buf;
}

std::string dirfile_template() {
  return string_printf(
      _("This is the file .../info/dir, which contains the\n"
        "topmost node of the Info hierarchy, called (dir)Top.\n"
        "The first time you invoke Info you start off looking at this node.\n"
        "\x1f\n"
        "%s\tThis is the top of the INFO tree\n"
        "\n"
        "  This (the Directory node) gives a menu of major topics.\n"
        "  Typing \"q\" exits, \"?\" lists all Info commands, \"d\" returns here,\n"
        "  \"h\" gives a primer for first-timers,\n"
        "  \"mWordmill<Return>\" visits the Wordmill manual, etc.\n"
        "\n"
        "  In Wordmill, you can click mouse button 2 on a menu item or cross reference\n"
        "  to select it.\n"
        "\n"
        "%s\n"),
      "File: dir,\tNode: Top", "* Menu:");
}

bool ensure_dirfile_exists(const char *name) {
  if (chicken_flag) return true;
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  if (errno != ENOENT) return true;
  int read_errno = errno;

  // The new file appears whole or not at all.
  replace_file rf;
  if (!replace_file_open(rf, name)) {
    error(_("%s: could not read (%s) and could not create (%s)"), name, strerror(read_errno),
          strerror(errno));
    return false;
  }
  std::string text = dirfile_template();
  if (!replace_file_write(rf, text.data(), text.size())) {
    int e = errno;
    replace_file_abort(rf);
    errno = e;
    perror_with_name(name);
    return false;
  }
  if (!replace_file_commit(rf)) {
    perror_with_name(name);
    return false;
  }
  return true;
}

FILE_LINE *findlines(const char *text, long size, long *count) {
  size_t cap = 512, n = 0;
  FILE_LINE *lines = static_cast<FILE_LINE *>(xmalloc(cap * sizeof(FILE_LINE)));
  const char *p = text, *end = text + size;
  while (p < end) {
    if (n + 1 >= cap) {
      cap *= 2;
      lines = xresize_array(lines, cap);
    }
    const char *nl = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
    const char *line_end = nl ? nl : end;
    lines[n] = FILE_LINE{p, nullptr, nullptr, line_end - p, 0, 0};
    n++;
    p = nl ? nl + 1 : end;
  }
  lines[n] = FILE_LINE{nullptr, nullptr, nullptr, 0, 0, 0};
  *count = static_cast<long>(n);
  return lines;
}

bool output_dirfile(const char *opened_name, long line_count, FILE_LINE *lines, int num_entries,
                    INPUT_ENTRY *entries, const char *compression_program) {
  // A dir file that we may not write is refused as an open for writing would
  // be, even though the replacement only needs the directory.
  if (access(opened_name, W_OK) != 0 && errno != ENOENT) {
    report_output_error(opened_name, errno);
    return false;
  }
  replace_file rf;
  if (!replace_file_open(rf, opened_name)) {
    report_output_error(opened_name, errno);
    return false;
  }
  fcntl(rf.fd, F_SETFD, FD_CLOEXEC);

  // A compressed dir file goes through its compressor, whose output is the
  // temporary file; SIGPIPE is ignored so that a compressor that dies is a
  // write error rather than the end of this program.
  struct sigaction ignore = {}, old_pipe;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old_pipe);
  int out_fd = rf.fd;
  pid_t pid = -1;
  if (compression_program) {
    int pipefd[2];
    int e = 0;
    if (pipe2(pipefd, O_CLOEXEC) != 0) {
      e = errno;
    } else if (!start_filter(compression_program, nullptr, pipefd[0], rf.fd, &pid)) {
      e = errno;
      close(pipefd[0]);
      close(pipefd[1]);
    }
    if (e != 0) {
      sigaction(SIGPIPE, &old_pipe, nullptr);
      replace_file_abort(rf);
      report_output_error(opened_name, e);
      return false;
    }
    close(pipefd[0]);
    out_fd = pipefd[1];
  }

  writer w(out_fd);
  int insertions = 0;
  bool add_once = add_entries_into_all_matching_sections == 0;
  std::vector<INPUT_ENTRY *> sorted_entries;
  bool entries_sorted = false;
  for (long i = 0; i <= line_count; i++) {
    FILE_LINE &line = lines[i];
    if (line.add_entries_before) {
      for (int k = 0; k < num_entries && line.add_entries_before[k]; k++) {
        if (add_once && insertions > 0) break;
        w.put_entry(line.add_entries_before[k]);
        insertions++;
      }
    }
    if (line.num_sections_to_add > 0 && !(add_once && insertions > 0)) {
      std::stable_sort(line.add_sections_before,
                       line.add_sections_before + line.num_sections_to_add,
                       [](const INPUT_SECTION *a, const INPUT_SECTION *b) {
                         return compare_section_names(a, b) < 0;
                       });
      if (!entries_sorted) {
        for (INPUT_ENTRY *e = entries; e; e = e->next)
          sorted_entries.push_back(e);
        std::stable_sort(sorted_entries.begin(), sorted_entries.end(),
                         [](const INPUT_ENTRY *a, const INPUT_ENTRY *b) {
                           return compare_entries_text(a, b) < 0;
                         });
        entries_sorted = true;
      }
      for (int k = 0; k < line.num_sections_to_add; k++) {
        INPUT_SECTION *sec = line.add_sections_before[k];
        if (!sec->missing) continue;
        w.put("\n", 1);
        w.put(sec->name);
        w.put("\n", 1);
        sec->missing = 0;
        for (INPUT_ENTRY *e : sorted_entries)
          if (entry_in_section(e, sec->name)) w.put_entry(e);
      }
      insertions++;
    }
    if (i < line_count && !line.delete_p) {
      w.put(line.start, static_cast<size_t>(line.size));
      w.put("\n", 1);
    }
  }
  w.flush();

  int err = w.err;
  int status = 0;
  if (pid > 0) {
    if (close(out_fd) != 0 && err == 0) err = errno;
    status = finish_filter(pid);
  }
  sigaction(SIGPIPE, &old_pipe, nullptr);
  // A compressor that failed explains a broken pipe better than the write.
  if (status != 0) {
    replace_file_abort(rf);
    fprintf(stderr, _("%s: %s failed with status %d\n"), opened_name, compression_program, status);
    return false;
  }
  if (err != 0) {
    replace_file_abort(rf);
    report_output_error(opened_name, err);
    return false;
  }
  if (!replace_file_commit(rf)) {
    report_output_error(opened_name, errno);
    return false;
  }
  return true;
}
