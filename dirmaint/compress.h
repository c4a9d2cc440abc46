// Compressed files: recognising the compression program from a file's first
// bytes, and running that program as a filter between two descriptors. The
// programs are started directly, without a shell, so no file name ever
// reaches a command line.
#pragma once

#include <sys/types.h>

#include <cstddef>

// How many leading bytes compression_program_for looks at.
constexpr size_t COMPRESSION_MAGIC_SIZE = 13;

// "gzip", "xz", "bzip2", "bzip", "lzip", "lzma", or null for an uncompressed
// file, from the first COMPRESSION_MAGIC_SIZE bytes of a file.
const char *compression_program_for(const unsigned char *head);

// Starts program (found along PATH) with the one option (or none), its
// standard input on in_fd and its standard output on out_fd. SIGPIPE is at
// its default in the child. Returns false with errno set when it cannot start.
bool start_filter(const char *program, const char *option, int in_fd, int out_fd, pid_t *pid);

// Waits for a filter started by start_filter. Returns 0 when it exited with
// status 0, otherwise its exit status, or 128 plus the signal that ended it.
int finish_filter(pid_t pid);
