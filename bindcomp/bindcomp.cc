// bindcomp: compiles a key-binding source file into the compiled key file
// that the reader loads at the start of each session.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "closeout.h"
#include "i18n.h"
#include "key.h"
#include "replace-file.h"
#include "xalloc.h"

namespace {

int print_help_p = 0;
int print_version_p = 0;
std::string input_filename, output_filename;
bool have_input = false, have_output = false;

const struct option long_options[] = {
    {"output", required_argument, nullptr, 'o'},
    {"help", no_argument, &print_help_p, 1},
    {"version", no_argument, &print_version_p, 1},
    {nullptr, 0, nullptr, 0},
};

// "bindcomp: MESSAGE", then " - " and the system's text for errnum when it
// is not 0, on standard error.
void error_message(int errnum, const char *format, ...) __attribute__((format(printf, 2, 3)));
void error_message(int errnum, const char *format, ...) {
  fprintf(stderr, "%s: ", program_name);
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  if (errnum) fprintf(stderr, " - %s", strerror(errnum));
  fputc('\n', stderr);
}

void suggest_help() {
  fputs(_("Try --help for more information.\n"), stderr);
}

[[noreturn]] void short_help() {
  printf(_("Usage: %s [OPTION]... [INPUT-FILE]\n"
           "\n"
           "Compile bindcomp source file to bindcomp file.  Reads INPUT-FILE (default\n"
           "$HOME/.bindcomp) and writes compiled key file to (by default) $HOME/.info.\n"
           "\n"
           "Options:\n"
           "  --output FILE        output to FILE instead of $HOME/.info\n"
           "  --help               display this help and exit.\n"
           "  --version            display version information and exit.\n"),
         program_name);
  fputs(_("\nReport problems with this program to the Quillmark maintainers.\n"), stdout);
  exit(0);
}

std::string mkpath(const char *dir, const char *name) {
  return std::string(dir) + "/" + name;
}

// The output file. A regular file, or a name not yet taken, is replaced
// atomically: a temporary file beside it is renamed over it once every
// write and the close succeeded, so a failure leaves the old file whole.
// Anything else (a terminal, a pipe, a device) cannot be replaced and is
// written in place.
struct Output {
  replace_file file;
  bool in_place = false;
};

bool output_open(Output &out, const char *name) {
  // A file that the user may not write is refused, as opening it for
  // writing would be, although replacing it needs only the directory.
  if (access(name, W_OK) != 0 && errno != ENOENT) return false;
  struct stat st;
  if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
    out.in_place = true;
    out.file.fd = open(name, O_WRONLY | O_TRUNC);
    return out.file.fd >= 0;
  }
  return replace_file_open(out.file, name);
}

bool output_commit(Output &out) {
  if (!out.in_place) return replace_file_commit(out.file);
  int fd = out.file.fd;
  out.file.fd = -1;
  return close(fd) == 0;
}

void output_abort(Output &out) {
  if (!out.in_place) {
    replace_file_abort(out.file);
  } else if (out.file.fd >= 0) {
    close(out.file.fd);
    out.file.fd = -1;
  }
}

}  // namespace

int main(int argc, char **argv) {
  xalloc_init("bindcomp");
  i18n_init();
  close_stdout_at_exit();

  int opt;
  while ((opt = getopt_long(argc, argv, "o:", long_options, nullptr)) != -1) {
    switch (opt) {
      case 0:
        break;
      case 'o':
        output_filename = optarg;
        have_output = true;
        break;
      default:
        suggest_help();
        return 1;
    }
  }

  if (print_version_p) {
    printf(_("%s (Moth %s) %s\n"), "bindcomp", "quillmark", "5.1");
    putchar('\n');
    fputs(_("Copyright (C) the Quillmark authors.\n"
            "This program comes with NO WARRANTY, to the extent permitted by law.\n"
            "You may redistribute it under the terms of its licence.\n"),
          stdout);
    return 0;
  }
  if (print_help_p) short_help();

  if (argc - optind > 1) {
    error_message(0, "%s", _("incorrect number of arguments"));
    suggest_help();
    return 1;
  }
  if (optind < argc) {
    input_filename = argv[optind];
    have_input = true;
  }

  if (!have_input || !have_output) {
    const char *home = getenv("HOME");
    if (!home) {
      error_message(0, "%s",
                    _("HOME is not set: give the input file and the output file (--output)"));
      return 1;
    }
    if (!have_input) input_filename = mkpath(home, ".bindcomp");
    if (!have_output) output_filename = mkpath(home, ".info");
  }
  const char *input = input_filename.c_str();
  const char *output = output_filename.c_str();

  FILE *stream = fopen(input, "r");
  if (!stream) {
    error_message(errno, _("cannot open input file `%s'"), input);
    return 1;
  }

  BINDCOMP_SECTION sections[3];
  if (!compile(stream, input, sections)) {
    // The error is reported; the old compiled file stays as it was.
    fclose(stream);
    return 0;
  }
  // A read error is not the end of the source: compiling what was read
  // would replace the user's bindings with part of them.
  if (ferror(stream)) {
    error_message(errno, _("error reading input file `%s'"), input);
    fclose(stream);
    return 1;
  }

  Output out;
  if (!output_open(out, output)) {
    error_message(errno, _("cannot create output file `%s'"), output);
    fclose(stream);
    return 1;
  }
  if (!write_bindcomp_file(out.file, sections)) {
    int e = errno;
    output_abort(out);
    error_message(e, _("error writing to `%s'"), output);
    fclose(stream);
    return 1;
  }
  if (!output_commit(out)) {
    error_message(errno, _("error closing output file `%s'"), output);
    fclose(stream);
    return 1;
  }
  fclose(stream);
  return 0;
}
