#include "compress.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char **environ;

const char *compression_program_for(const unsigned char *b) {
  auto all = [b](size_t from, size_t to, unsigned char v) {
    for (size_t i = from; i <= to; i++)
      if (b[i] != v) return false;
    return true;
  };
  if (b[0] == 0x1f && b[1] == 0x8b) return "gzip";
  if (memcmp(b,
             "\xfd"
             "7zXZ\0",
             6) == 0)
    return "xz";
  if (memcmp(b, "BZh", 3) == 0) return "bzip2";
  if (memcmp(b, "BZ0", 3) == 0) return "bzip";
  if (memcmp(b, "LZIP\x01", 5) == 0) return "lzip";
  // The old lzma format has no magic number: a header of known properties and
  // a size field that is either zero-padded or all ones.
  if (all(9, 12, 0x00)) return "lzma";
  if (all(5, 12, 0xff)) return "lzma";
  if (memcmp(b,
             "\xff"
             "LZMA\0",
             6) == 0)
    return "lzma";
  return nullptr;
}

bool start_filter(const char *program, const char *option, int in_fd, int out_fd, pid_t *pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  // The writer ignores SIGPIPE so that a dying compressor is an error it
  // reports; the filter itself gets the usual behaviour back.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  char *argv[3] = {const_cast<char *>(program), const_cast<char *>(option), nullptr};
  int rc = posix_spawnp(pid, program, &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    errno = rc;
    return false;
  }
  return true;
}

int finish_filter(pid_t pid) {
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}
