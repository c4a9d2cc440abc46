// Atomic replacement of a file that the user keeps (the dir file, the
// compiled key file): the new text goes to a temporary file in the same
// directory, which is renamed over the old file only after every write, the
// flush and the close succeeded. A failure leaves the old file whole.
#pragma once

#include <string>

struct replace_file {
  std::string target;  // the file replaced: the given name, symbolic links followed
  std::string temp;    // the temporary file beside it
  int fd = -1;         // open for writing on temp
};

// Opens a temporary file beside the file that path names (when path is a
// symbolic link, beside the file it points to, so the link stays), with the
// old file's mode and, where permitted, its owner; a new file gets the mode
// 0666 less the umask. Returns false with errno set on failure.
bool replace_file_open(replace_file &rf, const char *path);

// Writes all of [data, data + len) to the temporary file, retrying short
// writes and interrupted ones. Returns false with errno set on failure.
bool replace_file_write(replace_file &rf, const void *data, size_t len);

// Flushes the temporary file to disk, closes it and renames it over the
// target. Returns false with errno set on failure; the temporary file is then
// removed and the target left as it was.
bool replace_file_commit(replace_file &rf);

// Closes and removes the temporary file; the target is not touched.
void replace_file_abort(replace_file &rf);

// The file that path names with symbolic links followed (the final target,
// which need not exist). Gives path itself when it is no link.
std::string resolve_symlinks(const std::string &path);
