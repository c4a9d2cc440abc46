// Locating Info files along the search path (name suffixes, compressed
// variants, directories derived from PATH) and reading them into memory
// (directly or through a decompressor, CR LF turned into LF, embedded tags
// expanded).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/tag.h"

// The search path: directories separated by ":"; null until set.
extern char *infopath;
// Allocated size of infopath; 0 while the path has not been set.
extern int32_t infopath_size;

// The built-in default search path; its element "PATH" stands for the
// directories derived from the environment's PATH.
extern const char default_infopath[];

// Where info_add_path puts new directories.
enum { PATH_IN_FRONT = 0, PATH_AT_END = 1 };

// Suffixes tried after a name, in order; null-terminated.
extern const char *const info_suffixes[];

// A compression suffix and the command that decompresses it to standard output.
struct COMPRESSION_ALIST {
  const char *ext;
  const char *decompressor;
};
// The known compression suffixes, in the order tried; ends with a null row.
extern const COMPRESSION_ALIST compress_suffixes[];

// System error number of the last failure here; 0 for none.
extern int filesys_error_number;
// The filesys_error_number of a decompressor that failed (it exited with a
// non-zero status, was killed by a signal or could not be started by the
// shell); filesys_error_string then says how. No system error number is negative.
enum { FILESYS_DECOMPRESSOR_FAILED = -1 };

// A notice of work under way (a decompressor running, indices scanned) and
// its removal; the session sets them to the echo area's once its windows
// exist (null: no notice).
extern void (*filesys_show_notice)(const char *text);
extern void (*filesys_remove_notice)();

// The path of an existing Info file for name, or the name itself when none
// is found. Valid until the next call: callers copy it.
const char *info_find_fullpath(const char *name);
// New path (caller frees) of the first match of name along the ":"-list path, or null.
char *info_file_in_path(const char *name, const char *path);
// info_file_in_path of the last component of an absolute path in its directory.
char *info_absolute_file(const char *path);
// The ":"-list element (tilde-expanded when it starts with "~"), a "/"
// unless it ends with one, and name; an empty element stands for the root.
std::string path_element_join(const char *element, const char *name);
// New copy of the ":"-list element at *idx, *idx moved past the ":"; null at the end.
char *extract_colon_unit(const char *list, uint32_t *idx);
// The cached full path of name, or null.
const char *lookup_info_filename(const char *name);
// Caches the full path found for name.
void remember_info_filename(const char *name, const char *fullpath);
// Forgets every name located so far, as at start-up. The reader keeps them
// for its whole run; the unit tests run many readers' lookups in one process.
void filesys_reset_for_tests();
// Installs the default search path when none has been set.
void maybe_initialize_infopath();
// New ":"-list (caller frees) of Info directories derived from PATH; may be "".
char *build_infopath_from_path();
// Adds the ":"-list path to the search path (PATH_IN_FRONT or PATH_AT_END),
// expanding an element "PATH".
void info_add_path(const char *path, int where);
// Empties the search path; the next lookup installs the default again.
void zap_infopath();

// The text of the file at path (NUL-terminated, CR LF turned into LF, tags
// expanded) and its length; *is_compressed tells whether it went through a
// decompressor, and expansions (when given) where the tag expansion changed
// the length of the text (tags_expand). Null on failure with
// filesys_error_number set.
char *filesys_read_info_file(const char *path, int64_t *filesize, const struct stat *finfo,
                             int *is_compressed, std::vector<TAG_EXPANSION> *expansions = nullptr);
// The output of path's decompressor (NUL-terminated) and its length; null when
// it could not be run or read, or when the decompressor failed (its output is
// then incomplete or wrong), with filesys_error_number set.
char *filesys_read_compressed(const char *path, int64_t *filesize);
// Drops the CR of every CR LF pair in place; returns the new length.
int64_t convert_eols(char *text, int64_t textlen);
// 1 when name has a known compression suffix.
int compressed_filename_p(const char *name);
// The decompressor command for name's suffix, or null.
const char *filesys_decompressor_for_file(const char *name);
// "NAME: system error text" (or how the decompressor failed) for a non-zero
// error number, else null. Valid until the next call.
const char *filesys_error_string(const char *filename, int error_num);
// 1 when the whole name is base with one of the name suffixes, alone or
// followed by a compression suffix ("info", "info.info.gz", ...), ignoring case.
int filename_names_info_file(const char *filename, const char *base);
// 1 when the whole name is a directory-file name ("dir", "dir.info.gz", ...).
int is_dir_name(const char *filename);
// Puts the directory of filename in front of the search path.
void add_file_directory_to_path(const char *filename);
// The part of path after its last "/" (the whole path when it has none).
char *filename_non_directory(char *path);
const char *filename_non_directory(const char *path);
