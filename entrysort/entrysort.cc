/*
 * Sorts raw index files one at a time, from the command line to the written output. entrysort_main
 * takes the file list from decode_command, measures each input, picks its output name and calls
 * sort_in_core, which reads the text into one buffer, has parsefile cut it into line pointers,
 * sorts those and writes them. The pointers lead into that buffer, so it has to outlive both the
 * sort and the write. need_initials and first_initial come out of the split and are cleared before
 * each file. A failed read or write ends the run, while a file in the wrong format is reported and
 * passed over.
 */
#include "entrysort.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "closeout.h"
#include "i18n.h"
#include "sortkey.h"
#include "writeindex.h"
#include "xalloc.h"

// Both lists grow together, so outfiles[i] belongs to infiles[i]. They hold the pointers from
// argv, which are not freed.
std::vector<const char *> infiles;
std::vector<const char *> outfiles;
int num_infiles;

int need_initials;
int first_initial;

// The text of the file being sorted and its lines.
static char *text_base;
// Points into text_base, so it is emptied before that buffer is freed.
static std::vector<char *> linearray;

// One row of the option table that the usage text lists.
struct entrysort_option {
  const char *long_name;
  const char *short_name;  // or null
  int *flag;               // unused: every option is handled by name
  int value;
  const char *arg_name;  // or null
  const char *doc;
};

// Only usage reads this table. decode_command compares the names itself, so a new option needs a
// row here and a branch there.
static const entrysort_option entrysort_options[] = {
    {"--help", "-h", nullptr, 0, nullptr, N_("display this help and exit")},
    {"--output", "-o", nullptr, 0, "FILE", N_("send output to FILE")},
    {"--version", nullptr, nullptr, 0, nullptr, N_("display version information and exit")},
};

// Adds the newline itself, so the formats given to error and fatal carry none.
static void vdiag(const char *prefix, const char *format, va_list ap) {
  fprintf(stderr, "%s: ", program_name);
  if (prefix) fprintf(stderr, "%s: ", prefix);
  vfprintf(stderr, format, ap);
  fputc('\n', stderr);
  fflush(stderr);
}

void error(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vdiag(nullptr, format, ap);
  va_end(ap);
}

void fatal(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vdiag(nullptr, format, ap);
  va_end(ap);
  exit(1);
}

void perror_with_name(const char *name) {
  // Taken before the fprintf, which may change errno.
  const char *text = strerror(errno);
  fprintf(stderr, "%s: %s: %s\n", program_name, name, text);
  fflush(stderr);
}

void pfatal_with_name(const char *name) {
  perror_with_name(name);
  exit(1);
}

char *concat3(const char *first, const char *second, const char *third) {
  size_t a = strlen(first), b = strlen(second), c = strlen(third);
  char *s = static_cast<char *>(xmalloc(a + b + c + 1));
  memcpy(s, first, a);
  memcpy(s + a, second, b);
  // The extra byte brings the third string's terminator along.
  memcpy(s + a + b, third, c + 1);
  return s;
}

void usage(int status) {
  FILE *f = status == 0 ? stdout : stderr;
  fprintf(f, _("Usage: %s [OPTION]... FILE...\n"), program_name);
  fputs(_("Generate a sorted index for each TeX output FILE.\n"), f);
  // The two question marks are passed as characters so that no compiler
  // reads them as a trigraph.
  fprintf(f, _("Usually FILE... is specified as `foo.%c%c' for a document `foo.quill'.\n"), '?',
          '?');
  fputs(_("\nOptions:\n"), f);
  for (const entrysort_option &o : entrysort_options) {
    fputc(' ', f);
    if (o.short_name) fprintf(f, "%s, ", o.short_name);
    fprintf(f, "%s %s", o.long_name, o.arg_name ? o.arg_name : "");
    fprintf(f, "\t%s\n", _(o.doc));
  }
  fputs(_("\nReport problems to <bugs@quillmark.example>.\n"
          "Quillmark home page: <https://quillmark.example/>.\n"),
        f);
  fputc('\n', f);
  exit(status);
}

[[noreturn]] static void version() {
  printf("entrysort (Moth %s) %s\n", "quillmark", "5.1");
  fputc('\n', stdout);
  fputs(_("Copyright (C) 2024 The Quillmark developers.\n"
          "This program is free software: you may copy, change and redistribute it\n"
          "under the terms of the licence that comes with Quillmark.\n"
          "It comes with no warranty, to the extent permitted by law.\n"),
        stdout);
  exit(0);
}

// An output option belongs to the input file just before it: with "a.cp -o x b.cp", a.cp goes to x
// and b.cp to the default b.cps. A second -o for the same file replaces the first. A lone "-" is
// not an input file and ends in the usage text.
void decode_command(int argc, char **argv) {
  infiles.clear();
  outfiles.clear();
  // Options are matched whole: no abbreviations, no "=" form.
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (arg[0] != '-') {
      infiles.push_back(arg);
      outfiles.push_back(nullptr);
    } else if (!strcmp(arg, "--output") || !strcmp(arg, "-o")) {
      if (i + 1 >= argc) usage(1);
      // Taken whatever it begins with, so an output name may start with a dash.
      const char *file = argv[++i];
      // An output named before any input file is ignored.
      if (!infiles.empty()) outfiles.back() = file;
    } else if (!strcmp(arg, "--help") || !strcmp(arg, "-h")) {
      usage(0);
    } else if (!strcmp(arg, "--version")) {
      version();
    } else if (!strcmp(arg, "--keep") || !strcmp(arg, "-k")) {
      // Accepted for old command lines; nothing is kept.
    } else {
      usage(1);
    }
  }
  num_infiles = static_cast<int>(infiles.size());
  if (num_infiles == 0) usage(1);
}

// A read that an interrupting signal cut short is retried.
static ssize_t read_retrying(int fd, char *buf, size_t n) {
  ssize_t r;
  do
    r = read(fd, buf, n);
  while (r < 0 && errno == EINTR);
  return r;
}

// The caller measured size earlier, so the file may have changed since. On success the caller
// frees the text; on failure text stays null and length 0. With size 0 the loop is skipped and the
// one-byte probe alone decides.
read_result read_index_file(const char *file, size_t size, char **text, size_t *length) {
  *text = nullptr;
  *length = 0;
  int fd = open(file, O_RDONLY);
  if (fd < 0) return READ_REOPEN_FAILED;
  char *buf = static_cast<char *>(xmalloc(size + 1));
  size_t got = 0;
  read_result result = READ_OK;
  // Never more than the buffer holds, whatever the file has become since
  // its size was taken.
  while (got < size) {
    ssize_t r = read_retrying(fd, buf + got, size - got);
    if (r < 0) {
      result = READ_FAILED;
      break;
    }
    // The file ended early: the shorter text is a success, with its real length.
    if (r == 0) break;
    got += r;
  }
  if (result == READ_OK && got == size) {
    // A file that grew would be sorted cut short: refuse it.
    char extra;
    ssize_t r = read_retrying(fd, &extra, 1);
    if (r < 0) result = READ_FAILED;
    if (r > 0) result = READ_GREW;
  }
  // close and free may change errno, which the caller prints after READ_FAILED.
  int saved = errno;
  close(fd);
  if (result != READ_OK) {
    free(buf);
    errno = saved;
    return result;
  }
  // Fits even when got equals size, as the buffer has size + 1 bytes.
  buf[got] = '\0';
  *text = buf;
  *length = got;
  return READ_OK;
}

static inline bool starts_entry(char c) {
  return c == '\\' || c == '@';
}

// Leaves the text unchanged, newlines included. Every record must start with one of the two entry
// characters, so an empty or indented line makes the whole text fail, while an empty text succeeds
// with no lines. After a failure, lines still holds the starts found so far.
bool parsefile(char *text, size_t size, std::vector<char *> &lines) {
  char *p = text;
  char *end = text + size;
  while (p < end) {
    if (!starts_entry(*p)) return false;
    lines.push_back(p);
    // The first brace may lie on a later line: such a line swallows the
    // lines up to it.
    char *brace = static_cast<char *>(memchr(p, '{', end - p));
    if (!brace) return false;
    // If the brace is the last byte of the text, this reads the NUL after it, so the text must be
    // terminated. The cast keeps bytes above 127 within toupper's range.
    int c = toupper(static_cast<unsigned char>(brace[1]));
    if (first_initial == 0)
      first_initial = c;
    else if (c != first_initial)
      need_initials = 1;
    char *nl = static_cast<char *>(memchr(brace, '\n', end - brace));
    p = nl ? nl + 1 : end;
  }
  return true;
}

// Closes the output, reporting the first failed write, flush or close.
static void close_output(FILE *out, const char *output) {
  // The earliest known error wins. The stream's error flag carries no errno, so EIO stands in for
  // it; fclose comes last because it flushes what is still buffered.
  int err = index_write_error();
  if (!err && ferror(out)) err = EIO;
  if (fclose(out) != 0 && !err) err = errno;
  if (err) {
    errno = err;
    pfatal_with_name(output);
  }
}

void sort_in_core(const char *file, size_t size, const char *output) {
  size_t length;
  switch (read_index_file(file, size, &text_base, &length)) {
    case READ_OK:
      break;
    case READ_REOPEN_FAILED:
      // fatal and pfatal_with_name do not return, so these cases need no break.
      fatal(_("failure reopening %s"), file);
    case READ_FAILED:
      pfatal_with_name(file);
    case READ_GREW:
      fatal(_("%s: file grew while it was being read"), file);
  }

  // An empty file passes this test and still gets an output file.
  if (length > 0 && !starts_entry(text_base[0])) {
    error(_("%s: not a quillmark index file"), file);
    free(text_base);
    text_base = nullptr;
    return;
  }

  init_char_order();
  linearray.clear();
  // Guesses one line per 50 bytes to spare regrowth: 10,000 bytes reserve 200 pointers, 60 bytes
  // the minimum of 2.
  linearray.reserve(size / 50 < 2 ? 2 : size / 50);
  if (!parsefile(text_base, length, linearray)) {
    error(_("%s: not a quillmark index file"), file);
  } else {
    sort_lines(linearray.data(), linearray.size());
    // Opening truncates the output, so it waits until the split has succeeded; a refused input
    // leaves an earlier output as it was.
    FILE *out = fopen(output, "w");
    if (!out) pfatal_with_name(output);
    // A buffer of our own: without one the stream takes a small one.
    std::vector<char> buffer(1 << 16);
    // Must come before the first write, and buffer must outlive the stream: close_output closes it
    // before the block ends.
    setvbuf(out, buffer.data(), _IOFBF, buffer.size());
    writelines(linearray.data(), linearray.size(), out);
    close_output(out, output);
  }
  // The swap gives the memory back, which clear would not do.
  std::vector<char *>().swap(linearray);
  free(text_base);
  text_base = nullptr;
}

int entrysort_main(int argc, char **argv) {
  xalloc_init("entrysort");
  i18n_init();
  close_stdout_at_exit();
  init_keyfields();
  decode_command(argc, argv);

  for (int i = 0; i < num_infiles; i++) {
    const char *file = infiles[i];
    // Opened here only to check and measure; sort_in_core opens the file again by name.
    int fd = open(file, O_RDONLY);
    if (fd < 0) pfatal_with_name(file);
    struct stat st;
    if (fstat(fd, &st) < 0) pfatal_with_name(file);
    // A directory can be opened for reading, so it is turned away here, with errno set by hand for
    // the message.
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      pfatal_with_name(file);
    }
    // This also fails on a pipe, which has no position to seek to, so such an input ends the run.
    off_t end = lseek(fd, 0, SEEK_END);
    if (end < 0) pfatal_with_name(file);
    close(fd);

    char *made = nullptr;
    const char *output = outfiles[i];
    // made stays null when the command line named the output, so the free below touches only a
    // name built here.
    if (!output) output = made = concat3(file, "s", "");

    // parsefile only ever raises need_initials and reads a first_initial of 0 as no line seen yet,
    // so leftovers would mix two files.
    need_initials = 0;
    first_initial = 0;
    if (end > INT32_MAX) {
      fprintf(stderr, "%s: %s: file too large\n", program_name, file);
      exit(1);
    }
    sort_in_core(file, static_cast<size_t>(end), output);
    free(made);
  }
  return 0;
}
