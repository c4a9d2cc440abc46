#include "document/filesys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/text-buffer.h"
#include "document/tilde.h"
#include "i18n.h"
#include "mbstr.h"
#include "shell-quote.h"
#include "xalloc.h"

char *infopath = nullptr;
int32_t infopath_size = 0;

const char *const info_suffixes[] = {".info", "-info", "/index", ".inf", "", nullptr};

const COMPRESSION_ALIST compress_suffixes[] = {
    {".gz", "gzip -d"},   {".lz", "lzip -d"}, {".xz", "unxz"},
    {".bz2", "bunzip2"},  {".z", "gunzip"},   {".lzma", "unlzma"},
    {".Z", "uncompress"}, {".Y", "unyabba"},  {nullptr, nullptr},
};

int filesys_error_number = 0;

const char default_infopath[] =
    ".:PATH:/usr/local/info:/usr/info:/usr/local/lib/info:/usr/lib/info:/usr/local/moth/info:"
    "/usr/local/moth/lib/info:/usr/moth/info:/usr/moth/lib/info:/opt/moth/info:/usr/share/info:"
    "/usr/share/lib/info:/usr/local/share/info:/usr/local/share/lib/info:"
    "/usr/moth/lib/wordmill/info:/usr/local/moth/lib/wordmill/info:"
    "/usr/local/lib/wordmill/info:/usr/local/wordmill/info";

void (*filesys_show_notice)(const char *text) = nullptr;
void (*filesys_remove_notice)() = nullptr;

std::string path_element_join(const char *element, const char *name) {
  std::string path;
  if (element[0] == '~') {
    char *expanded = tilde_expand_word(element);
    path = expanded;
    free(expanded);
  } else {
    path = element;
  }
  if (path.empty() || path.back() != '/') path += '/';
  return path + name;
}

namespace {

// The names located so far and their full paths (both owned).
std::vector<std::pair<char *, char *>> names_and_files;

// The buffer in which info_find_fullpath returns a path it located.
std::string local_temp_filename;

// The buffer of filesys_error_string.
std::string errmsg_buf;

// How the last decompressor that failed ended, for filesys_error_string.
std::string decompressor_failure;

// A directory on the way of the current search, to stop on a directory that
// contains itself through a symbolic link.
struct DirId {
  dev_t dev;
  ino_t ino;
};
std::vector<DirId> dirs_searched;

char *file_in_path(const char *name, const char *path);

// Searches name in the directory dir (a candidate that turned out to be a
// directory), unless that directory is already being searched.
char *file_in_directory(const char *name, const std::string &dir, const struct stat &st) {
  for (const DirId &d : dirs_searched)
    if (d.dev == st.st_dev && d.ino == st.st_ino) return nullptr;
  dirs_searched.push_back({st.st_dev, st.st_ino});
  char *found = file_in_path(filename_non_directory(name), dir.c_str());
  dirs_searched.pop_back();
  return found;
}

char *file_in_path(const char *name, const char *path) {
  if (!*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return nullptr;
  uint32_t idx = 0;
  while (char *elem = extract_colon_unit(path, &idx)) {
    std::string candidate = path_element_join(elem, name);
    free(elem);
    for (int s = 0; info_suffixes[s]; s++) {
      std::string attempt = candidate + info_suffixes[s];
      struct stat st;
      if (stat(attempt.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) return xstrdup(attempt.c_str());
        if (S_ISDIR(st.st_mode)) {
          if (char *found = file_in_directory(name, attempt, st)) return found;
        }
        continue;
      }
      for (int c = 0; compress_suffixes[c].ext; c++) {
        std::string zipped = attempt + compress_suffixes[c].ext;
        if (stat(zipped.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return xstrdup(zipped.c_str());
      }
    }
  }
  return nullptr;
}

// Reads from fd until want bytes are read or the file ends, retrying
// interrupted reads. Returns the count read, or -1 with errno set.
int64_t read_fully(int fd, char *buf, int64_t want) {
  int64_t got = 0;
  while (got < want) {
    ssize_t n = read(fd, buf + got, static_cast<size_t>(want - got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += n;
  }
  return got;
}

// The echo-area notice of a running decompressor, taken down on every way
// out of the function that showed it.
class DecompressionNotice {
 public:
  explicit DecompressionNotice(const std::string &command) {
    if (filesys_show_notice) {
      std::string text = command + "...";
      filesys_show_notice(text.c_str());
      shown_ = true;
    }
  }
  ~DecompressionNotice() {
    if (shown_ && filesys_remove_notice) filesys_remove_notice();
  }
  DecompressionNotice(const DecompressionNotice &) = delete;
  DecompressionNotice &operator=(const DecompressionNotice &) = delete;

 private:
  bool shown_ = false;
};

// Gives the text its final size with a NUL after it.
char *terminate_text(char *text, int64_t len) {
  text = static_cast<char *>(xrealloc(text, static_cast<size_t>(len) + 1));
  text[len] = '\0';
  return text;
}

// Records how a decompressor with the wait status status failed.
void note_decompressor_failure(const char *decompressor, int status) {
  TEXT_BUFFER text;
  text_buffer_init(&text);
  if (WIFSIGNALED(status))
    text_buffer_printf(&text, _("decompressor `%s' was killed by signal %d"), decompressor,
                       WTERMSIG(status));
  else if (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127)
    // The shell's statuses for a command it cannot find or execute.
    text_buffer_printf(&text, _("decompressor `%s' could not be started"), decompressor);
  else
    text_buffer_printf(&text, _("decompressor `%s' failed with status %d"), decompressor,
                       WEXITSTATUS(status));
  decompressor_failure.assign(text.base, text.used);
  text_buffer_free(&text);
  filesys_error_number = FILESYS_DECOMPRESSOR_FAILED;
}

}  // namespace

void filesys_reset_for_tests() {
  for (auto &[name, fullpath] : names_and_files) {
    free(name);
    free(fullpath);
  }
  names_and_files.clear();
  dirs_searched.clear();
  decompressor_failure.clear();
}

char *extract_colon_unit(const char *list, uint32_t *idx) {
  if (!list) return nullptr;
  size_t len = strlen(list);
  if (*idx >= len) return nullptr;
  const char *start = list + *idx;
  const char *colon = strchr(start, ':');
  size_t elemlen = colon ? static_cast<size_t>(colon - start) : strlen(start);
  *idx += static_cast<uint32_t>(elemlen) + (colon ? 1 : 0);
  return xstrndup(start, elemlen);
}

char *info_file_in_path(const char *name, const char *path) {
  return file_in_path(name, path);
}

char *info_absolute_file(const char *path) {
  const char *slash = strrchr(path, '/');
  std::string dir = slash ? std::string(path, slash - path) : std::string();
  return info_file_in_path(slash ? slash + 1 : path, dir.c_str());
}

const char *lookup_info_filename(const char *name) {
  if (!name) return nullptr;
  for (const auto &entry : names_and_files)
    if (strcmp(entry.first, name) == 0) return entry.second;
  return nullptr;
}

void remember_info_filename(const char *name, const char *fullpath) {
  names_and_files.emplace_back(xstrdup(name), fullpath ? xstrdup(fullpath) : nullptr);
}

const char *info_find_fullpath(const char *name) {
  filesys_error_number = 0;
  maybe_initialize_infopath();
  if (!name || !*name) return name;
  if (const char *cached = lookup_info_filename(name)) return cached;

  char *found = nullptr;
  bool joined = false;
  if (name[0] == '/') {
    found = info_absolute_file(name);
  } else if (name[0] == '~') {
    char *expanded = tilde_expand_word(name);
    if (expanded[0] == '/') {
      found = info_absolute_file(expanded);
      free(expanded);
    } else {
      found = expanded;
    }
  } else if (strncmp(name, "./", 2) == 0 || strncmp(name, "../", 3) == 0) {
    char *cwd = getcwd(nullptr, 0);
    if (!cwd) {
      filesys_error_number = errno;
      return name;
    }
    local_temp_filename = cwd;
    free(cwd);
    local_temp_filename += '/';
    local_temp_filename += name;
    found = info_absolute_file(local_temp_filename.c_str());
    joined = true;
  } else {
    found = info_file_in_path(name, infopath);
  }
  if (!found) return joined ? local_temp_filename.c_str() : name;
  remember_info_filename(name, found);
  local_temp_filename = found;
  free(found);
  return local_temp_filename.c_str();
}

void maybe_initialize_infopath() {
  if (infopath_size != 0) return;
  infopath_size = static_cast<int32_t>(strlen(default_infopath) + 1);
  infopath = static_cast<char *>(xrealloc(infopath, infopath_size));
  memcpy(infopath, default_infopath, infopath_size);
}

char *build_infopath_from_path() {
  const char *path = getenv("PATH");
  std::string result;
  std::vector<std::string> prefixes;
  uint32_t idx = 0;
  while (char *elem = extract_colon_unit(path, &idx)) {
    std::string e = elem;
    free(elem);
    size_t slash = e.rfind('/');
    if (slash == std::string::npos || slash == 0) continue;
    std::string last = e.substr(slash + 1);
    if (last.empty() || last == ".") continue;
    std::string prefix = e.substr(0, slash + 1);
    bool seen = false;
    for (const std::string &p : prefixes)
      seen = seen || p == prefix;
    if (seen) continue;
    prefixes.push_back(prefix);
    struct stat st;
    std::string dir;
    if (stat((prefix + "share/info").c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      dir = prefix + "share/info";
    else if (stat((prefix + "info").c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      dir = prefix + "info";
    else
      continue;
    if (!result.empty()) result += ':';
    result += dir;
  }
  return xstrdup(result.c_str());
}

void info_add_path(const char *path, int where) {
  std::string text = path;
  // Expand the first element that is exactly "PATH".
  for (size_t pos = 0; pos <= text.size();) {
    size_t colon = text.find(':', pos);
    size_t end = colon == std::string::npos ? text.size() : colon;
    if (text.compare(pos, end - pos, "PATH") == 0) {
      char *derived = build_infopath_from_path();
      text.replace(pos, 4, derived);
      free(derived);
      break;
    }
    if (colon == std::string::npos) break;
    pos = colon + 1;
  }
  size_t old = infopath ? strlen(infopath) : 0;
  if (!infopath) {
    infopath_size = static_cast<int32_t>(text.size() + 200);
    infopath = static_cast<char *>(xzalloc(infopath_size));
  }
  if (old + text.size() + 2 >= static_cast<size_t>(infopath_size)) {
    infopath_size += static_cast<int32_t>(2 * (old + text.size()) + 2);
    infopath = static_cast<char *>(xrealloc(infopath, infopath_size));
  }
  if (old == 0) {
    memcpy(infopath, text.c_str(), text.size() + 1);
  } else if (where == PATH_AT_END) {
    infopath[old] = ':';
    memcpy(infopath + old + 1, text.c_str(), text.size() + 1);
  } else if (where == PATH_IN_FRONT) {
    memmove(infopath + text.size() + 1, infopath, old + 1);
    memcpy(infopath, text.data(), text.size());
    infopath[text.size()] = ':';
  }
}

void zap_infopath() {
  free(infopath);
  infopath = nullptr;
  infopath_size = 0;
}

int64_t convert_eols(char *text, int64_t textlen) {
  char *cr = static_cast<char *>(memchr(text, '\r', static_cast<size_t>(textlen)));
  if (!cr) return textlen;
  char *out = cr;
  const char *in = cr;
  const char *end = text + textlen;
  while (in < end) {
    if (in[0] == '\r' && in + 1 < end && in[1] == '\n') in++;
    *out++ = *in++;
  }
  return out - text;
}

const char *filesys_decompressor_for_file(const char *name) {
  const char *dot = strrchr(name, '.');
  if (!dot || dot == name) return nullptr;
  for (int c = 0; compress_suffixes[c].ext; c++)
    if (strcmp(dot, compress_suffixes[c].ext) == 0) return compress_suffixes[c].decompressor;
  return nullptr;
}

int compressed_filename_p(const char *name) {
  return filesys_decompressor_for_file(name) ? 1 : 0;
}

namespace {

// What a read of a decompressor's output saw besides the text: whether any
// CR or NUL occurs, so that the passes looking for CR LF pairs and embedded
// tags are skipped over a text that has none.
struct PieceScan {
  bool cr = false;
  bool nul = false;
};

// Reads the decompressor's output for path into a NUL-terminated buffer.
// Each piece is checked for CR and NUL right after it is read, while it is
// still in the cache and the decompressor is still at work on the next one.
char *read_decompressor_output(const char *path, int64_t *filesize, PieceScan *scan) {
  filesys_error_number = 0;
  *filesize = 0;
  const char *decompressor = filesys_decompressor_for_file(path);
  if (!decompressor) return nullptr;
  std::string command = std::string(decompressor) + " < " + shell_quote(path);
  DecompressionNotice notice(command);

  // The shell replaces itself with the decompressor: one process less to
  // start, and the decompressor's own status and signal come back.
  FILE *pipe = popen(("exec " + command).c_str(), "re");
  if (!pipe) {
    filesys_error_number = errno ? errno : ENOMEM;
    return nullptr;
  }
  int fd = fileno(pipe);
  // A larger pipe lets the decompressor run ahead in large pieces instead of
  // waiting for every 64 KiB to be taken; where it cannot grow, the default
  // pipe only means more, smaller reads.
  (void)fcntl(fd, F_SETPIPE_SZ, 1 << 20);
  // Large reads into a buffer that doubles: few calls, and the text is
  // copied once, from the pipe into its place.
  const int64_t kMinRead = 64 * 1024;
  int64_t size = 128 * 1024, used = 0;
  char *text = static_cast<char *>(xmalloc(static_cast<size_t>(size)));
  for (;;) {
    if (size - used < kMinRead) {
      size *= 2;
      text = static_cast<char *>(xrealloc(text, static_cast<size_t>(size)));
    }
    ssize_t n = read(fd, text + used, static_cast<size_t>(size - used));
    if (n < 0) {
      if (errno == EINTR) continue;
      filesys_error_number = errno;
      pclose(pipe);
      free(text);
      return nullptr;
    }
    if (n == 0) break;  // the output ended
    if (!scan->cr && memchr(text + used, '\r', static_cast<size_t>(n))) scan->cr = true;
    if (!scan->nul && memchr(text + used, '\0', static_cast<size_t>(n))) scan->nul = true;
    used += n;
  }
  int status = pclose(pipe);
  if (status == -1) {
    filesys_error_number = errno;
    free(text);
    return nullptr;
  }
  // A truncated or corrupt file makes the decompressor fail part-way: what
  // it wrote is no whole text.
  if (status != 0) {
    note_decompressor_failure(decompressor, status);
    free(text);
    return nullptr;
  }
  *filesize = used;
  return terminate_text(text, used);
}

}  // namespace

char *filesys_read_compressed(const char *path, int64_t *filesize) {
  PieceScan scan;
  return read_decompressor_output(path, filesize, &scan);
}

char *filesys_read_info_file(const char *path, int64_t *filesize, const struct stat *finfo,
                             int *is_compressed, std::vector<TAG_EXPANSION> *expansions) {
  filesys_error_number = 0;
  *filesize = 0;
  if (expansions) expansions->clear();
  // Only regular files are read: a FIFO or a device could block or never end.
  if (finfo && !S_ISREG(finfo->st_mode)) {
    filesys_error_number = S_ISDIR(finfo->st_mode) ? EISDIR : EINVAL;
    return nullptr;
  }
  char *text;
  int64_t len;
  // An uncompressed text is checked for CR and NUL by the passes themselves.
  PieceScan scan{true, true};
  if (compressed_filename_p(path)) {
    *is_compressed = 1;
    scan = PieceScan{};
    text = read_decompressor_output(path, &len, &scan);
    if (!text) return nullptr;
  } else {
    *is_compressed = 0;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      filesys_error_number = errno;
      return nullptr;
    }
    struct stat st;
    int error = 0;
    if (fstat(fd, &st) != 0)
      error = errno;
    else if (!S_ISREG(st.st_mode))
      error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error) {
      filesys_error_number = error;
      close(fd);
      return nullptr;
    }
    int64_t want = finfo ? finfo->st_size : st.st_size;
    text = static_cast<char *>(xmalloc(static_cast<size_t>(want) + 1));
    len = read_fully(fd, text, want);
    if (len < 0) {
      filesys_error_number = errno;
      close(fd);
      free(text);
      return nullptr;
    }
    close(fd);
  }
  if (scan.cr) len = convert_eols(text, len);
  if (scan.nul) tags_expand(&text, &len, expansions);
  *filesize = len;
  return terminate_text(text, len);
}

const char *filesys_error_string(const char *filename, int error_num) {
  if (error_num == 0) return nullptr;
  errmsg_buf = filename;
  errmsg_buf += ": ";
  if (error_num == FILESYS_DECOMPRESSOR_FAILED)
    errmsg_buf += decompressor_failure;
  else
    errmsg_buf += strerror(error_num);
  return errmsg_buf.c_str();
}

int filename_names_info_file(const char *filename, const char *base) {
  // base with each name suffix, alone and with each compression suffix.
  std::string name;
  for (int s = 0; info_suffixes[s]; s++) {
    for (int c = -1; c < 0 || compress_suffixes[c].ext; c++) {
      name = base;
      name += info_suffixes[s];
      if (c >= 0) name += compress_suffixes[c].ext;
      if (mbscasecmp(filename, name.c_str()) == 0) return 1;
    }
  }
  return 0;
}

int is_dir_name(const char *filename) {
  // Every candidate begins with "d", and no other character folds to it:
  // most names are told apart without decoding them.
  if (filename[0] != 'd' && filename[0] != 'D') return 0;
  return filename_names_info_file(filename, "dir");
}

void add_file_directory_to_path(const char *filename) {
  const char *slash = strrchr(filename, '/');
  if (!slash) return;
  std::string dir(filename, slash - filename);
  info_add_path(dir.c_str(), PATH_IN_FRONT);
}

char *filename_non_directory(char *path) {
  char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

const char *filename_non_directory(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}
