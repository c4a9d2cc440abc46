#include "replace-file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

std::string dir_of(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string resolve_symlinks(const std::string &path) {
  std::string cur = path;
  // Bounded, so that a cycle of links ends; the last name is used then.
  for (int hops = 0; hops < 40; hops++) {
    struct stat st;
    if (lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return cur;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n;
    for (;;) {
      n = readlink(cur.c_str(), buf.data(), buf.size());
      if (n < 0) return cur;
      if (static_cast<size_t>(n) < buf.size()) break;
      buf.resize(buf.size() * 2);
    }
    std::string link(buf.data(), static_cast<size_t>(n));
    if (!link.empty() && link[0] == '/')
      cur = link;
    else
      cur = dir_of(cur) + "/" + link;
  }
  return cur;
}

bool replace_file_open(replace_file &rf, const char *path) {
  rf.fd = -1;
  // An empty name names no file, as opening it would say; a temporary file
  // beside it could only fail later, at the rename.
  if (!*path) {
    errno = ENOENT;
    return false;
  }
  rf.target = resolve_symlinks(path);
  std::string dir = dir_of(rf.target);
  size_t slash = rf.target.rfind('/');
  std::string base = slash == std::string::npos ? rf.target : rf.target.substr(slash + 1);
  std::string templ = dir + "/." + base + ".XXXXXX";
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  rf.temp = name.data();
  rf.fd = fd;

  struct stat st;
  if (stat(rf.target.c_str(), &st) == 0) {
    // Keep the owner where we may (root, or a group we belong to), then the
    // mode; a failed chown is not an error since the mode still applies.
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      if (fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Only the mode is kept.
      }
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) {
      int e = errno;
      replace_file_abort(rf);
      errno = e;
      return false;
    }
  } else {
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) {
      int e = errno;
      replace_file_abort(rf);
      errno = e;
      return false;
    }
  }
  return true;
}

bool replace_file_write(replace_file &rf, const void *data, size_t len) {
  const char *p = static_cast<const char *>(data);
  while (len > 0) {
    ssize_t n = write(rf.fd, p, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

bool replace_file_commit(replace_file &rf) {
  int e = 0;
  if (fsync(rf.fd) != 0 && errno != EINVAL && errno != EROFS) e = errno;
  if (close(rf.fd) != 0 && e == 0) e = errno;
  rf.fd = -1;
  if (e == 0 && rename(rf.temp.c_str(), rf.target.c_str()) != 0) e = errno;
  if (e != 0) {
    unlink(rf.temp.c_str());
    rf.temp.clear();
    errno = e;
    return false;
  }
  rf.temp.clear();
  return true;
}

void replace_file_abort(replace_file &rf) {
  if (rf.fd >= 0) close(rf.fd);
  rf.fd = -1;
  if (!rf.temp.empty()) unlink(rf.temp.c_str());
  rf.temp.clear();
}
