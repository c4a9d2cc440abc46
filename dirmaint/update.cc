#include "update.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diag.h"
#include "dirfile.h"
#include "i18n.h"
#include "layout.h"
#include "mbstr.h"
#include "parse.h"
#include "xalloc.h"

int indent_flag = 1;
int keep_old_flag = 0;
int order_new_sections_alphabetically_flag = 1;
regex_t *psecreg = nullptr;

namespace {

bool is_continuation(const FILE_LINE &line) {
  return line.size > 0 && (line.start[0] == ' ' || line.start[0] == '\t');
}

bool is_menu_entry(const FILE_LINE &line) {
  return line.size > 0 && line.start[0] == '*';
}

// The document's name as dir entries refer to it.
char *document_name(const char *infile) {
  if (remove_exactly) return xstrdup(infile);
  const char *slash = strrchr(infile, '/');
  return strip_info_suffix(slash ? slash + 1 : infile);
}

// Removes the sections in which nothing but deleted or empty lines is left,
// with their header lines.
void remove_empty_sections(DIR_NODE *nodes, FILE_LINE *lines) {
  for (DIR_NODE *node = nodes; node; node = node->next) {
    for (DIR_SECTION *sec = node->sections; sec; sec = sec->next) {
      bool empty = true;
      for (long i = sec->start_line; i < sec->end_line && empty; i++)
        empty = lines[i].delete_p || lines[i].size == 0;
      if (!empty) continue;
      for (long i = sec->start_line - 1; i < sec->end_line; i++)
        lines[i].delete_p = 1;
      // A new section is written as an empty line, its header and its
      // entries. When no empty line of the section's own goes with it, the
      // one before its header goes, so that removing what was added gives
      // the file back as it was.
      long header = sec->start_line - 1;
      bool own_blank = sec->end_line > sec->start_line && lines[sec->end_line - 1].size == 0;
      if (!own_blank && header > 0 && lines[header - 1].size == 0 && !lines[header - 1].delete_p)
        lines[header - 1].delete_p = 1;
    }
  }
}

// Queues one new entry into an existing section of the dir file: before the
// first menu line that sorts after it, or at the section's end. An entry of
// the same name that is there already is replaced in its place (the new one
// is queued where it stood), or, with keep_old_flag, keeps the new one out.
void place_entry(INPUT_ENTRY *entry, const DIR_SECTION *sec, FILE_LINE *lines, int num_entries) {
  long insert_at = sec->end_line;
  long replaced_at = -1;
  for (long i = sec->end_line - 1; i >= sec->start_line - 1; i--) {
    FILE_LINE &line = lines[i];
    if (!is_menu_entry(line)) continue;
    if (!line.delete_p && menu_line_equal(entry->text, entry->text_len, line.start, line.size)) {
      if (keep_old_flag) return;
      // The old entry goes with its continuation lines; the empty lines that
      // may follow them stay, so that reinstalling changes nothing.
      line.delete_p = 1;
      for (long j = i + 1; j < sec->end_line && is_continuation(lines[j]); j++)
        lines[j].delete_p = 1;
      replaced_at = i;
    }
    if (menu_line_lessp(entry->text, entry->text_len, line.start, line.size)) insert_at = i;
  }
  insert_entry_here(entry, replaced_at >= 0 ? replaced_at : insert_at, lines, num_entries);
}

// Places the new entries into the sections of the dir file that they name.
void add_to_existing_sections(DIR_NODE *nodes, FILE_LINE *lines, INPUT_SECTION *sections,
                              INPUT_ENTRY *entries, int num_entries) {
  for (DIR_NODE *node = nodes; node; node = node->next) {
    for (DIR_SECTION *sec = node->sections; sec; sec = sec->next) {
      while (sec->end_line > sec->start_line && lines[sec->end_line - 1].size == 0)
        sec->end_line--;
      INPUT_SECTION *wanted = sections;
      while (wanted && strcmp(wanted->name, sec->name) != 0)
        wanted = wanted->next;
      if (!wanted) continue;
      wanted->missing = 0;
      for (INPUT_ENTRY *e = entries; e; e = e->next)
        if (entry_in_section(e, sec->name)) place_entry(e, sec, lines, num_entries);
    }
  }
}

// Queues the sections that the dir file lacks into its Top node.
void create_missing_sections(DIR_NODE *nodes, FILE_LINE *lines, INPUT_SECTION *sections) {
  DIR_NODE *top = nullptr;
  for (DIR_NODE *node = nodes; node; node = node->next)
    if (node->name && strcmp(node->name, "Top") == 0) top = node;  // the first in file order
  if (!top) return;
  for (INPUT_SECTION *is = sections; is; is = is->next) {
    if (!is->missing) continue;
    // A name that came earlier in the list (found in the dir file, or queued
    // already) is not made again: a section named twice, or also found by the
    // regular expression, is one section, and its entries follow it by name.
    bool named_before = false;
    for (INPUT_SECTION *p = sections; p != is && !named_before; p = p->next)
      named_before = strcmp(p->name, is->name) == 0;
    if (named_before) {
      is->missing = 0;
      continue;
    }
    long at = top->end_line;
    if (order_new_sections_alphabetically_flag) {
      DIR_SECTION *prev = nullptr;
      DIR_SECTION *s = top->sections;
      while (s && mbscasecmp(s->name, is->name) <= 0) {
        prev = s;
        s = s->next;
      }
      if (s && prev) {
        at = prev->end_line;
      } else if (s) {
        // Before the first section, but never above the "* Menu:" line.
        at = s->start_line - 2;
        if (at <= top->menu_line) at = top->menu_line + 1;
      }
    }
    FILE_LINE &line = lines[at];
    line.add_sections_before =
        xresize_array(line.add_sections_before, static_cast<size_t>(line.num_sections_to_add) + 1);
    line.add_sections_before[line.num_sections_to_add++] = is;
  }
}

// Completes the command line's entries from the document's own entries.
void complete_from_document(INPUT_ENTRY *entries, INPUT_ENTRY *doc_entries, const char *docname) {
  if (!doc_entries) {
    add_missing_names(entries, docname);
    return;
  }
  std::string_view name;
  std::string description;
  bool has_description =
      split_entry(std::string_view(doc_entries->text, static_cast<size_t>(doc_entries->text_len)),
                  &name, &description);
  if (!name.empty()) {
    std::string source(name);
    add_missing_names(entries, source[0] == '*' ? source.c_str() : docname);
  }
  if (has_description) add_missing_descriptions(entries, description);
}

}  // namespace

void insert_entry_here(INPUT_ENTRY *entry, long index, FILE_LINE *lines, int num_entries) {
  FILE_LINE &line = lines[index];
  if (!line.add_entries_before)
    line.add_entries_before = static_cast<INPUT_ENTRY **>(
        xzalloc(static_cast<size_t>(num_entries) * sizeof(INPUT_ENTRY *)));
  INPUT_ENTRY **slots = line.add_entries_before;
  int k = 0;
  while (k < num_entries && slots[k] &&
         !menu_line_lessp(entry->text, entry->text_len, slots[k]->text, slots[k]->text_len))
    k++;
  if (k == num_entries) return;  // cannot happen: an entry is queued once per line
  memmove(slots + k + 1, slots + k, static_cast<size_t>(num_entries - k - 1) * sizeof *slots);
  slots[k] = entry;
}

int dirmaint_update(dirmaint_request &req) {
  if (!req.infile) {
    error("%s", _("No input file specified; try --help for more information."));
    return 1;
  }
  if (!req.dirfile) {
    error("%s", _("No dir file specified; try --help for more information."));
    return 1;
  }

  if (req.debug_p) printf("debug: reading dir file %s\n", req.dirfile);
  std::string opened_dirfile;
  const char *compression_program = nullptr;
  long dir_size = 0;
  char *dir_data = readfile(req.dirfile, &dir_size, ensure_dirfile_exists, &opened_dirfile,
                            &compression_program);
  if (!dir_data) return 1;
  long dir_nlines = 0;
  FILE_LINE *dir_lines = findlines(dir_data, dir_size, &dir_nlines);
  DIR_NODE *dir_nodes = parse_dir_file(dir_lines, dir_nlines);

  if (!req.delete_p && psecreg) {
    for (DIR_NODE *node = dir_nodes; node; node = node->next) {
      for (DIR_SECTION *sec = node->sections; sec; sec = sec->next) {
        if (regexec(psecreg, sec->name, 0, nullptr, 0) != 0) continue;
        INPUT_SECTION *is = new_input_section(sec->name, 0);
        is->next = req.input_sections;
        req.input_sections = is;
      }
    }
  }

  char *docname = document_name(req.infile);
  FILE_LINE *info_lines = nullptr;
  long info_nlines = 0;
  if (!remove_exactly) {
    if (req.debug_p) printf("debug: reading input file %s\n", req.infile);
    std::string opened_infile;
    const char *info_compression = nullptr;
    long info_size = 0;
    char *info_data = readfile(req.infile, &info_size, nullptr, &opened_infile, &info_compression);
    if (!info_data) return 1;
    info_lines = findlines(info_data, info_size, &info_nlines);
  }

  INPUT_ENTRY *doc_entries = nullptr;
  int num_doc_entries = parse_input(info_lines, info_nlines, &req.input_sections, &doc_entries);
  if (num_doc_entries < 0) return 1;

  INPUT_ENTRY *new_entries = nullptr;
  int num_new = 0;
  int something_deleted = 0;
  if (!req.delete_p) {
    if (!req.entries_to_add) {
      new_entries = doc_entries;
      num_new = num_doc_entries;
    } else {
      new_entries = req.entries_to_add;
      num_new = req.num_entries_to_add;
      complete_from_document(new_entries, doc_entries, docname);
    }
    add_missing_basenames(new_entries, docname);
    if (indent_flag && !getenv("DIRMAINT_NO_INDENT"))
      reformat_new_entries(new_entries, req.calign, req.align, req.maxwidth);
    if (!req.input_sections) req.input_sections = new_input_section(xstrdup("Miscellaneous"), 1);
    if (!new_entries) {
      if (!req.quiet_p) warning(_("no info dir entry in `%s'"), req.infile);
      return 0;
    }
    if (num_new > 0 && !new_entries->entry_sections) {
      for (INPUT_ENTRY *e = new_entries; e; e = e->next) {
        e->entry_sections = req.input_sections;
        e->entry_sections_tail = nullptr;
      }
    }
    add_to_existing_sections(dir_nodes, dir_lines, req.input_sections, new_entries, num_new);
    create_missing_sections(dir_nodes, dir_lines, req.input_sections);
  } else {
    something_deleted = mark_entry_for_deletion(dir_lines, dir_nlines, docname);
    if (something_deleted && !keep_old_flag) remove_empty_sections(dir_nodes, dir_lines);
    if (!something_deleted && !req.quiet_p)
      warning(_("no entries found for `%s'; nothing deleted"), req.infile);
  }

  if (req.debug_p) printf("debug: writing dir file %s\n", opened_dirfile.c_str());
  if (chicken_flag) {
    printf("test mode, not updating dir file %s\n", opened_dirfile.c_str());
    return 0;
  }
  fflush(stdout);
  if (!output_dirfile(opened_dirfile.c_str(), dir_nlines, dir_lines, num_new, new_entries,
                      compression_program))
    return 1;
  return 0;
}
