/*
 * Turns the argument vector into a dirmaint_request and a set of global flags. The older
 * three-argument section form is rewritten first, so that getopt_long sees ordinary options only;
 * the operands left over then fill the file names that no option gave. Entry options build a list
 * whose head is the newest entry, and a description goes to that head, so the order of options on
 * the command line matters. A result of -1 means that parsing is done and the update may run;
 * other results are exit statuses.
 */
#include "options.h"

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag.h"
#include "dirfile.h"
#include "i18n.h"
#include "parse.h"
#include "strformat.h"
#include "textutil.h"
#include "update.h"
#include "xalloc.h"

namespace {

// Codes of the options that have no short letter.
enum {
  // Starting at 256 keeps these codes above every character value, so none can be mistaken for a
  // short option letter.
  OPT_DEBUG = 256,
  OPT_INFO_DIR,
  OPT_QUIET,
  OPT_REGEX,
  OPT_REMOVE_EXACTLY,
  OPT_TEST,
  OPT_VERSION,
};

// A colon marks a letter that takes an argument. These letters and the last column of long_options
// meet in the one switch of parse_command_line, so a new option needs a case there too.
const char short_options[] = "i:d:e:s:t:E:c:C:W:A:hHrk1Ia";

// Synonyms share a code and so behave alike. getopt_long also accepts unambiguous abbreviations,
// so a new name can make a short form that worked before ambiguous. The null row ends the table.
const struct option long_options[] = {
    {"add-once", no_argument, nullptr, '1'},
    {"align", required_argument, nullptr, 'A'},
    {"append-new-sections", no_argument, nullptr, 'a'},
    {"calign", required_argument, nullptr, 'C'},
    {"debug", no_argument, nullptr, OPT_DEBUG},
    {"delete", no_argument, nullptr, 'r'},
    {"description", required_argument, nullptr, 'c'},
    {"dir-file", required_argument, nullptr, 'd'},
    {"dry-run", no_argument, nullptr, OPT_TEST},
    {"entry", required_argument, nullptr, 'e'},
    {"help", no_argument, nullptr, 'h'},
    {"info-dir", required_argument, nullptr, OPT_INFO_DIR},
    {"infodir", required_argument, nullptr, OPT_INFO_DIR},
    {"info-file", required_argument, nullptr, 'i'},
    {"item", required_argument, nullptr, 'e'},
    {"keep-old", no_argument, nullptr, 'k'},
    {"maxwidth", required_argument, nullptr, 'W'},
    {"max-width", required_argument, nullptr, 'W'},
    {"menuentry", required_argument, nullptr, 't'},
    {"name", required_argument, nullptr, 't'},
    {"no-indent", no_argument, nullptr, 'I'},
    {"quiet", no_argument, nullptr, OPT_QUIET},
    {"regex", required_argument, nullptr, OPT_REGEX},
    {"remove", no_argument, nullptr, 'r'},
    {"remove-exactly", no_argument, nullptr, OPT_REMOVE_EXACTLY},
    {"section", required_argument, nullptr, 's'},
    {"silent", no_argument, nullptr, OPT_QUIET},
    {"test", no_argument, nullptr, OPT_TEST},
    {"version", no_argument, nullptr, OPT_VERSION},
    {nullptr, 0, nullptr, 0},
};

// A column value: a whole number in any base that strtoul reads, above 0
// when taken as a signed 32-bit number.
bool parse_column(const char *arg, long *out) {
  char *end;
  unsigned long v = strtoul(arg, &end, 0);
  // The first test refuses text with no number in it, the second a number with something after it,
  // such as "40x". Base 0 reads "0x20" as 32 and "010" as 8.
  if (end == arg || *end != '\0') return false;
  // Only the low 32 bits count: "-5" and "2147483648" both come out negative and are refused.
  // Values above 0 stay clear of the -1 that reformat_new_entries takes for a default, and of a
  // zero column, for which format_entry would compute a huge count of blanks. On refusal *out
  // keeps its old value.
  int32_t value = static_cast<int32_t>(static_cast<uint32_t>(v));
  if (value <= 0) return false;
  *out = value;
  return true;
}

bool ends_with_newline(const char *s) {
  size_t n = strlen(s);
  return n > 0 && s[n - 1] == '\n';
}

void push_entry(dirmaint_request &req, INPUT_ENTRY *e) {
  // The newest entry goes to the head, where add_description_option looks for it. The count has to
  // change together with the list.
  e->next = req.entries_to_add;
  req.entries_to_add = e;
  req.num_entries_to_add++;
}

void add_entry_option(dirmaint_request &req, const char *text) {
  INPUT_ENTRY *e = new_input_entry();
  std::string t = text;
  if (!ends_with_newline(text)) t += '\n';
  set_entry_text(e, t.data(), static_cast<int64_t>(t.size()));
  push_entry(req, e);
}

void add_name_option(dirmaint_request &req, const char *text) {
  INPUT_ENTRY *e = new_input_entry();
  std::string t;
  if (text[0] == '*') {
    t = string_printf("%s ", text);
  } else {
    // The placeholder must match the one add_missing_basenames searches for, byte for byte. "Foo"
    // gives "* Foo: (). ", with a closing blank and no newline, so that a description can follow
    // on the same line.
    t = string_printf("* %s: (). ", text);
    e->missing_basename = 1;
  }
  set_entry_text(e, t.data(), static_cast<int64_t>(t.size()));
  e->missing_description = 1;
  push_entry(req, e);
}

void add_description_option(dirmaint_request &req, const char *text) {
  // With no entry yet, the description starts one that still lacks its name. A later --name does
  // not fill it but pushes an entry of its own, so "--description=D --name=N" makes two entries.
  if (!req.entries_to_add) {
    INPUT_ENTRY *e = new_input_entry();
    e->missing_name = 1;
    e->missing_basename = 1;
    push_entry(req, e);
  }
  INPUT_ENTRY *e = req.entries_to_add;
  // Cleared so that add_missing_descriptions does not append a second description to this entry.
  e->missing_description = 0;
  std::string t;
  if (e->text) {
    t.assign(e->text, static_cast<size_t>(e->text_len));
    // The text is cut at its last newline so that the description continues that line: "* Foo:
    // (foo).\n" and " Does." give "* Foo: (foo). Does.\n". No separator is added in between.
    size_t nl = t.rfind('\n');
    if (nl != std::string::npos) t.resize(nl);
  } else {
    // The blank will separate this description from the name that add_missing_names puts in front
    // of it.
    t = " ";
  }
  t += text;
  if (!ends_with_newline(text)) t += '\n';
  set_entry_text(e, t.data(), static_cast<int64_t>(t.size()));
}

// Sets the dir file, which may be given only once.
bool set_dirfile(dirmaint_request &req, char *name) {
  if (req.dirfile) {
    fprintf(stderr, _("%s: already have dir file: %s\n"), progname, req.dirfile);
    return false;
  }
  // The pointer is kept, not copied, so the name has to live as long as req is in use.
  req.dirfile = name;
  return true;
}

// Compiles the section pattern; returns false after reporting an error.
bool set_regex(const char *pattern) {
  if (psecreg) {
    // The first pattern stays in force and parsing goes on. Two three-argument --section forms
    // also lead here, since each of them becomes a --regex.
    warning(_("Extra regular expression specified, ignoring `%s'"), pattern);
    return true;
  }
  regex_t *re = static_cast<regex_t *>(xzalloc(sizeof(regex_t)));
  // Without REG_EXTENDED the pattern is a basic regular expression. REG_NOSUB means that a match
  // gives only yes or no, with no offsets.
  int rc = regcomp(re, pattern, REG_ICASE | REG_NOSUB);
  if (rc != 0) {
    // A call with size 0 writes nothing and returns the room the message needs. Both calls come
    // before free because regerror is given re.
    size_t n = regerror(rc, re, nullptr, 0);
    std::vector<char> text(n + 1);
    regerror(rc, re, text.data(), text.size());
    error(_("Error in regular expression `%s': %s"), pattern, text.data());
    free(re);
    return false;
  }
  // Set only after a successful compile, so other code finds either null or a usable pattern.
  psecreg = re;
  return true;
}

void print_version() {
  printf("dirmaint (Moth %s) %s\n", "quillmark", "5.1");
  puts("");
  fputs(_("Copyright (C) 2025 the Quillmark developers.\n"
          "You may use, change and share this program under the terms of its licence.\n"
          "It comes with no warranty, to the extent that the law allows.\n"),
        stdout);
}

}  // namespace

// For example, "--section R Tools dir" becomes "--regex=R --section=Tools --add-once dir",
// provided that Tools cannot be opened as a file. Only the exact word "--section" is looked at;
// "-s" and "--section=SEC" pass through unchanged.
int munge_old_style_debian_options(int argc, char **argv, int *new_argc, char ***new_argv) {
  std::vector<char *> out;
  bool rewrote = false;
  int i = 0;
  for (; i < argc; i++) {
    if (strcmp(argv[i], "--section") != 0) {
      out.push_back(argv[i]);
      continue;
    }
    // The old form needs two words after the option. With fewer, the original vector is handed
    // back whole, even if an earlier group had been rewritten.
    if (argc - i - 1 < 2) {
      *new_argc = argc;
      *new_argv = argv;
      return -1;
    }
    const char *regex = argv[i + 1];
    const char *section = argv[i + 2];
    bool ordinary = section[0] == '-';
    if (!ordinary) {
      // Only whether it opens matters: a FIFO or a device must not keep
      // the program waiting here.
      int fd = open(section, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
      if (fd >= 0) {
        close(fd);
        // A third word that opens is taken for a file operand, as in "--section Tools doc.info",
        // which leaves the option with a single argument.
        ordinary = true;
      }
    }
    // One ordinary use ends the search: the loop below copies this option and all that follows as
    // they stand.
    if (ordinary) break;
    out.push_back(concat("--regex=", regex, ""));
    out.push_back(concat("--section=", section, ""));
    out.push_back(xstrdup("--add-once"));
    rewrote = true;
    i += 2;
  }
  for (; i < argc; i++)
    out.push_back(argv[i]);
  if (!rewrote) {
    *new_argc = argc;
    *new_argv = argv;
    return 0;
  }
  // The extra slot holds the null pointer that ends an argument vector. The array and the new
  // strings are not freed here, as the caller goes on to use them.
  char **v = xnew_array<char *>(out.size() + 1);
  for (size_t k = 0; k < out.size(); k++)
    v[k] = out[k];
  v[out.size()] = nullptr;
  *new_argc = static_cast<int>(out.size());
  *new_argv = v;
  return 1;
}

void print_help() {
  printf(_("Usage: %s [OPTION]... [INFO-FILE [DIR-FILE]]\n"), progname);
  // The text goes out in pieces, each a separate message for translation, so a changed option
  // touches the key of its own piece only. puts supplies the newline that ends each piece.
  puts("");
  puts(_("Add or remove entries in INFO-FILE from the Info directory DIR-FILE."));
  puts(
      _("INFO-FILE and DIR-FILE are required unless the --info-file\n"
        "or --dir-file (or --info-dir) options are given, respectively."));
  puts("");
  puts(
      _("Options:\n"
        " --add-once          add only to first matching section, not all.\n"
        " --align=COL         start description of new entries at column COL.\n"
        " --calign=COL        format second and subsequent description lines to\n"
        "                       start at column COL."));
  puts(
      _(" --debug             report what is being done.\n"
        " --delete            delete existing entries for INFO-FILE from DIR-FILE;\n"
        "                      don't insert any new entries.\n"
        " --description=TEXT  the description of the entry is TEXT; used with\n"
        "                      the --name option to become synonymous with the\n"
        "                      --entry option.\n"
        " --dir-file=NAME     specify file name of Info directory file;\n"
        "                      equivalent to using the DIR-FILE argument.\n"
        " --dry-run           same as --test."));
  puts(
      _(" --entry=TEXT        insert TEXT as an Info directory entry,\n"
        "                      overriding any corresponding entry from DIR-FILE.\n"
        "                      TEXT is written as an Info menu item line followed\n"
        "                       by zero or more extra lines starting with whitespace.\n"
        "                      If you specify more than one entry, all are added.\n"
        "                      If you don't specify any entries, they are determined\n"
        "                       from information in the Info file itself."));
  puts(
      _(" --help              display this help and exit.\n"
        " --info-dir=DIR      same as --dir-file=DIR/dir.\n"
        " --info-file=FILE    specify Info file to install in the directory;\n"
        "                      equivalent to using the INFO-FILE argument.\n"
        " --item=TEXT         same as --entry=TEXT.\n"
        " --keep-old          do not replace entries, or remove empty sections."));
  puts(
      _(" --maxwidth, --max-width=COL  wrap description at column COL.\n"
        " --menuentry=TEXT    same as --name=TEXT.\n"
        " --name=TEXT         the name of the entry is TEXT; used with --description\n"
        "                      to become synonymous with the --entry option.\n"
        " --no-indent         do not format new entries in the DIR file.\n"
        " --quiet             suppress warnings."));
  puts(
      _(" --regex=R           put this file's entries in all sections that match the\n"
        "                      regular expression R (ignoring case).\n"
        " --remove            same as --delete.\n"
        " --remove-exactly    only remove if the info file name matches exactly;\n"
        "                      suffixes such as .info and .gz are not ignored.\n"
        " --section=SEC       put entries in section SEC of the directory.\n"
        "                      If you specify more than one section, all the entries\n"
        "                       are added in each of the sections.\n"
        "                      If you don't specify any sections, they are determined\n"
        "                       from information in the Info file itself.\n"
        " --section R SEC     equivalent to --regex=R --section=SEC --add-once."));
  puts(
      _(" --silent            suppress warnings.\n"
        " --test              suppress updating of DIR-FILE.\n"
        " --version           display version information and exit."));
  puts("");
  puts(
      _("Report problems to <bugs@quillmark.example.org>.\n"
        "Ask general questions at <questions@quillmark.example.org>.\n"
        "Home page of Quillmark: <https://quillmark.example.org/>"));
}

int suggest_asking_for_help() {
  fprintf(stderr, _("\tTry `%s --help' for a complete list of options.\n"), progname);
  return 1;
}

int parse_command_line(int argc, char **argv, dirmaint_request &req) {
  // The result can be ignored because argc and argv are set to a usable pair in all three cases.
  munge_old_style_debian_options(argc, argv, &argc, &argv);

  optind = 0;  // a fresh scan, which also rereads POSIXLY_CORRECT
  for (;;) {
    // Unless POSIXLY_CORRECT is set, getopt_long moves operands behind the options as it scans, so
    // that they start at optind when it returns -1.
    int c = getopt_long(argc, argv, short_options, long_options, nullptr);
    if (c == -1) break;
    switch (c) {
      case '1':
        add_entries_into_all_matching_sections = 0;
        break;
      case 'A':
        if (!parse_column(optarg, &req.align)) return suggest_asking_for_help();
        break;
      case 'a':
        order_new_sections_alphabetically_flag = 0;
        break;
      case 'C':
        if (!parse_column(optarg, &req.calign)) return suggest_asking_for_help();
        break;
      case OPT_DEBUG:
        req.debug_p = true;
        break;
      case 'r':
        req.delete_p = true;
        break;
      case 'c':
        add_description_option(req, optarg);
        break;
      case 'd':
        if (!set_dirfile(req, optarg)) return suggest_asking_for_help();
        break;
      case OPT_INFO_DIR:
        if (!set_dirfile(req, concat(optarg, "/dir", ""))) return suggest_asking_for_help();
        break;
      case 'e':
        add_entry_option(req, optarg);
        break;
      case 'h':
      case 'H':
        // Help takes effect at once: later options are not examined, while an error in an earlier
        // one has already ended the parse.
        print_help();
        return 0;
      case 'i':
        if (req.infile) {
          fprintf(stderr, _("%s: Specify the Info file only once.\n"), progname);
          return suggest_asking_for_help();
        }
        req.infile = optarg;
        break;
      case 'k':
        keep_old_flag = 1;
        break;
      case 'W':
        if (!parse_column(optarg, &req.maxwidth)) return suggest_asking_for_help();
        break;
      case 't':
        add_name_option(req, optarg);
        break;
      case 'I':
        indent_flag = 0;
        break;
      case OPT_QUIET:
        req.quiet_p = true;
        break;
      case OPT_REGEX:
        // set_regex has reported the error itself, so the hint about --help is left out.
        if (!set_regex(optarg)) return 1;
        break;
      case OPT_REMOVE_EXACTLY:
        req.delete_p = true;
        remove_exactly = 1;
        break;
      case 's': {
        // The section starts as missing, that is, one to be created unless it is found in the dir
        // file. The name is a copy, separate from argv.
        INPUT_SECTION *sec = new_input_section(xstrdup(optarg), 1);
        sec->next = req.input_sections;
        req.input_sections = sec;
        break;
      }
      case OPT_TEST:
        chicken_flag = 1;
        break;
      case OPT_VERSION:
        print_version();
        return 0;
      default:  // 'E', and what the option parser has reported
        return suggest_asking_for_help();
    }
  }

  for (int i = optind; i < argc; i++) {
    // Operands fill whichever names are still unset, the Info file first. After "-i doc.info", a
    // single operand is therefore the dir file.
    if (!req.infile)
      req.infile = argv[i];
    else if (!req.dirfile)
      req.dirfile = argv[i];
    else
      error(_("excess command line argument `%s'"), argv[i]);
  }
  // Either file name may still be null at this point; nothing in this function checks that both
  // were given.
  return -1;
}
