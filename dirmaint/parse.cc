/*
 * Turns arrays of lines into lists of nodes, sections and entries, and decides which menu lines
 * belong to a document and how they sort. The parsing passes run once from the first line to the
 * last and link each result in front of its list; the sections inside a dir node are the exception
 * and keep file order. An entry holds no sections of its own: it records a stretch of the shared
 * section list, which stays valid because parsing adds to that list only at the front. Deletion
 * leaves the text alone and marks lines. Name matching depends on remove_exactly, which must be
 * set beforehand, and on the current locale.
 */
#include "parse.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "diag.h"
#include "i18n.h"
#include "mbiter.h"
#include "mbstr.h"
#include "textutil.h"
#include "xalloc.h"

int remove_exactly = 0;

namespace {

bool starts_with(const FILE_LINE &line, const char *prefix) {
  size_t n = strlen(prefix);
  return static_cast<size_t>(line.size) >= n && memcmp(line.start, prefix, n) == 0;
}

bool is_exactly(const FILE_LINE &line, const char *text) {
  size_t n = strlen(text);
  return static_cast<size_t>(line.size) == n && memcmp(line.start, text, n) == 0;
}

// The node name in a header line: after the last "Node:" and any blanks and
// tabs, up to a tab, a comma or the end of the line; null without "Node:".
char *header_node_name(const FILE_LINE &line) {
  const char *end = line.start + line.size;
  const char *found = nullptr;
  for (const char *p = line.start; end - p >= 5; p++)
    if (memcmp(p, "Node:", 5) == 0) found = p + 5;
  if (!found) return nullptr;
  const char *p = found;
  while (p < end && (*p == ' ' || *p == '\t'))
    p++;
  const char *q = p;
  while (q < end && *q != '\t' && *q != ',')
    q++;
  return copy_string(p, static_cast<size_t>(q - p));
}

INPUT_ENTRY *make_entry(const char *from, const char *to, INPUT_SECTION *range_start,
                        INPUT_SECTION *range_end) {
  INPUT_ENTRY *e = new_input_entry();
  set_entry_text(e, from, to - from);
  e->entry_sections = range_start;
  e->entry_sections_tail = range_end;
  return e;
}

// The name of an entry for ordering: its text up to the first colon.
std::string entry_name(const INPUT_ENTRY *e) {
  // The text must have been set before this runs, since a new entry starts with a null one. The
  // result keeps the leading "* ", which is the same for ordinary menu lines and so does not
  // affect their order.
  const char *colon = static_cast<const char *>(memchr(e->text, ':', e->text_len));
  size_t n = colon ? static_cast<size_t>(colon - e->text) : static_cast<size_t>(e->text_len);
  return std::string(e->text, n).c_str();
}

// Callers pass the suffix's own length as min_len. The strict comparison then leaves at least one
// character before the suffix and keeps the subtraction from wrapping.
bool ends_with(const std::string &s, const char *suffix, size_t min_len) {
  size_t n = strlen(suffix);
  return s.size() > min_len && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

INPUT_ENTRY *new_input_entry() {
  INPUT_ENTRY *e = static_cast<INPUT_ENTRY *>(xzalloc(sizeof(INPUT_ENTRY)));
  return e;
}

void set_entry_text(INPUT_ENTRY *entry, const char *text, int64_t len) {
  // Copying before freeing lets text point into the entry's own old text.
  char *copy = copy_string(text, static_cast<size_t>(len));
  free(entry->text);
  entry->text = copy;
  entry->text_len = len;
}

// Stores the name pointer itself without copying it, so the string must stay allocated as long as
// the section is used.
INPUT_SECTION *new_input_section(char *name, int missing) {
  INPUT_SECTION *s = static_cast<INPUT_SECTION *>(xzalloc(sizeof(INPUT_SECTION)));
  s->name = name;
  s->missing = missing;
  return s;
}

DIR_NODE *parse_dir_file(FILE_LINE *lines, long count) {
  DIR_NODE *list = nullptr;
  DIR_NODE *node = nullptr;
  for (long i = 0; i < count; i++) {
    const FILE_LINE &line = lines[i];
    // The header is the line right after a separator. This test comes before the separator test
    // below, while node is still the one that the previous line opened.
    if (i > 0 && lines[i - 1].size > 0 && lines[i - 1].start[0] == '\x1f' && node) {
      char *name = header_node_name(line);
      if (name) {
        free(node->name);
        node->name = name;
      }
    }
    if (line.size > 0 && line.start[0] == '\x1f') {
      // A separator ends both the previous node and that node's last section, so their ranges
      // exclude it.
      if (node) {
        node->end_line = i;
        if (node->last_section) node->last_section->end_line = i;
      }
      node = static_cast<DIR_NODE *>(xzalloc(sizeof(DIR_NODE)));
      node->start_line = i;
      node->menu_line = -1;
      node->next = list;
      list = node;
    }
    if (!node) continue;
    if (starts_with(line, "* Menu:")) {
      // When the menu line is the last line, this reads the element after it, so the array needs
      // one element beyond count. A null start there leaves the node without a menu.
      node->menu_start = lines[i + 1].start;
      node->menu_line = node->menu_start ? i : -1;
      continue;
    }
    // Inside a menu, a non-empty line that is neither a menu item nor indented is a section
    // header. A new node has no menu_start yet, so its separator line cannot be taken for one.
    if (node->menu_start && line.size > 0 && line.start[0] != '\t' && line.start[0] != ' ' &&
        line.start[0] != '*') {
      DIR_SECTION *sec = static_cast<DIR_SECTION *>(xzalloc(sizeof(DIR_SECTION)));
      sec->name = copy_string(line.start, static_cast<size_t>(line.size));
      sec->start_line = i + 1;
      if (node->last_section) {
        node->last_section->end_line = i;
        node->last_section->next = sec;
      } else {
        node->sections = sec;
      }
      node->last_section = sec;
    }
  }
  if (node) {
    node->end_line = count;
    if (node->last_section) node->last_section->end_line = count;
  }
  return list;
}

int parse_input(FILE_LINE *lines, long count, INPUT_SECTION **sections, INPUT_ENTRY **entries) {
  bool sections_given = *sections != nullptr;
  // With sections given by the caller, the range stays the whole given list for each entry,
  // because the document's section lines are then ignored.
  INPUT_SECTION *range_start = *sections;
  INPUT_SECTION *range_end = nullptr;
  bool reset_range_end = false;
  long block_line = -1;  // the first line of the open block, or -1
  const char *entry_start = nullptr;
  int made = 0;
  for (long i = 0; i < count; i++) {
    const FILE_LINE &line = lines[i];
    if (!sections_given && starts_with(line, "INFO-DIR-SECTION ")) {
      size_t skip = strlen("INFO-DIR-SECTION ");
      INPUT_SECTION *sec = new_input_section(
          copy_string(line.start + skip, static_cast<size_t>(line.size) - skip), 1);
      sec->next = *sections;
      // The first section line after an entry block starts a new group, and the old list head
      // becomes the excluded end of its range. With X and Y before a block and Z after it, the
      // list is Z, Y, X; earlier entries have the range Y to the list end, later ones Z up to Y.
      if (reset_range_end) {
        range_end = *sections;
        reset_range_end = false;
      }
      *sections = sec;
      range_start = sec;
    } else if (is_exactly(line, "START-INFO-DIR-ENTRY")) {
      if (!*sections) {
        *sections = new_input_section(xstrdup("Miscellaneous"), 1);
        range_start = *sections;
      }
      reset_range_end = true;
      if (block_line >= 0) {
        error("%s", _("START-INFO-DIR-ENTRY without matching END-INFO-DIR-ENTRY"));
        return -1;
      }
      block_line = i + 1;
      // The start marker may be the last line, so this too relies on the element after the last
      // line. The check after the loop then reports the open block.
      entry_start = lines[i + 1].start;
    } else if (block_line >= 0) {
      bool end = is_exactly(line, "END-INFO-DIR-ENTRY");
      // A line starting with "* " ends the entry before it, except on the block's first line,
      // where no entry precedes it. Other lines stay in the current entry as continuation text.
      if (end || (starts_with(line, "* ") && i != block_line)) {
        INPUT_ENTRY *e = make_entry(entry_start, line.start, range_start, range_end);
        e->next = *entries;
        *entries = e;
        made++;
        if (end)
          block_line = -1;
        else
          entry_start = line.start;
      }
    } else if (is_exactly(line, "END-INFO-DIR-ENTRY")) {
      error("%s", _("END-INFO-DIR-ENTRY without matching START-INFO-DIR-ENTRY"));
      return -1;
    }
  }
  if (block_line >= 0) {
    // Entries and sections linked before an error stay in the caller's lists.
    error("%s", _("START-INFO-DIR-ENTRY without matching END-INFO-DIR-ENTRY"));
    return -1;
  }
  return made;
}

int menu_item_equal(const char *text, const char *line_end, char terminator, const char *name) {
  const char *term = static_cast<const char *>(memchr(text, terminator, line_end - text));
  if (!remove_exactly) {
    // Drops just the first directory, and looks for the slash only before the terminator:
    // "tools/sample" is compared as "sample", but "a/b/sample" as "b/sample".
    const char *slash =
        static_cast<const char *>(memchr(text, '/', (term ? term : line_end) - text));
    if (slash) text = slash + 1;
  }
  // Compare character by character in the locale's encoding on a terminated
  // copy of the rest of the line.
  std::string rest(text, static_cast<size_t>(line_end - text));
  const char *r = rest.c_str();
  size_t rlen = strlen(r);
  // Counts characters, not bytes, because the two cases of a letter can differ in encoded length.
  // The iterator below then finds the byte offset in r at which the name ends.
  size_t chars = mbslen(name);
  if (mbsncasecmp(r, name, chars) != 0) return 0;
  mbi_iterator it;
  mbi_init(it, r, rlen);
  for (size_t k = 0; k < chars && mbi_avail(it); k++)
    mbi_advance(it);
  size_t after = static_cast<size_t>(it.cur - r);
  static const char *const suffixes[] = {"", ".info.gz", ".info", ".inf", ".gz"};
  for (const char *suffix : suffixes) {
    size_t n = strlen(suffix);
    // The terminator must follow the suffix directly. For name "sample" and "sample.info.gz).",
    // after is 6 and ".info.gz" adds 8, so r[14] must be ")"; in "sample-intro)" the byte at 6 is
    // "-", and no suffix fits.
    if (after + n < rlen && strncasecmp(r + after, suffix, n) == 0 && r[after + n] == terminator)
      return 1;
  }
  return 0;
}

int mark_entry_for_deletion(FILE_LINE *lines, long count, const char *name) {
  int marked = 0;
  for (long i = 0; i < count; i++) {
    FILE_LINE &line = lines[i];
    if (line.size == 0) continue;
    const char *end = line.start + line.size;
    if (line.start[0] == '*') {
      const char *p = line.start + 1;
      while (p < end && *p == ' ')
        p++;
      const char *colon = static_cast<const char *>(memchr(p, ':', end - p));
      if (!colon) continue;
      bool match;
      if (colon + 1 < end && colon[1] == ':') {
        // "* Name:: ..." names a node of the file called Name.
        match = menu_item_equal(p, end, ':', name);
      } else {
        const char *q = colon + 1;
        while (q < end && *q == ' ')
          q++;
        if (q >= end || *q != '(') continue;
        match = menu_item_equal(q + 1, end, ')', name);
      }
      if (match) {
        line.delete_p = 1;
        marked = 1;
      }
    } else if (i > 0 && (line.start[0] == ' ' || line.start[0] == '\t')) {
      // Copying the mark of the line above carries it through any number of continuation lines. An
      // empty line is skipped, so it ends the chain.
      line.delete_p = lines[i - 1].delete_p;
    }
  }
  return marked;
}

char *strip_info_suffix(const char *name) {
  std::string s = name;
  // At most one compression suffix goes, then at most one Info suffix, so the order matters:
  // "doc.info.gz" becomes "doc.info" and then "doc". The comparison is case-sensitive.
  if (ends_with(s, ".gz", 3) || ends_with(s, ".xz", 3))
    s.resize(s.size() - 3);
  else if (ends_with(s, ".bz2", 4))
    s.resize(s.size() - 4);
  else if (ends_with(s, ".lz", 3))
    s.resize(s.size() - 3);
  else if (ends_with(s, ".lzma", 5))
    s.resize(s.size() - 5);
  if (ends_with(s, ".info", 5))
    s.resize(s.size() - 5);
  else if (ends_with(s, ".inf", 4))
    s.resize(s.size() - 4);
  return xstrdup(s.c_str());
}

int menu_line_equal(const char *a, long alen, const char *b, long blen) {
  // An empty entry has no name to match; taking it for equal to every menu
  // line would delete a whole section's entries.
  if (alen == 0 || blen == 0) return 0;
  long n = alen < blen ? alen : blen;
  for (long i = 0; i < n; i++) {
    // Two colons at the same position mean that all bytes before them were equal, so the names
    // match whatever follows.
    if (a[i] == ':' && b[i] == ':') return 1;
    if (a[i] != b[i]) return 0;
  }
  // One line ended before a difference or a shared colon, and the common beginning counts as a
  // match.
  return 1;
}

int menu_line_lessp(const char *a, long alen, const char *b, long blen) {
  long n = alen < blen ? alen : blen;
  for (long i = 0; i < n; i++) {
    // Without this rule "* a-b:" would sort before "* a:", since "-" has a lower code than ":".
    if (a[i] == ':' && b[i] != ':') return 1;
    if (b[i] == ':' && a[i] != ':') return 0;
    // The signed comparison makes bytes from 0x80 negative on every platform, whatever the sign of
    // plain char. When the names are equal, the text after the colon decides.
    signed char ca = static_cast<signed char>(a[i]), cb = static_cast<signed char>(b[i]);
    if (ca != cb) return ca < cb;
  }
  return 0;
}

bool entry_in_section(const INPUT_ENTRY *entry, const char *name) {
  for (const INPUT_SECTION *s = entry->entry_sections; s && s != entry->entry_sections_tail;
       s = s->next)
    if (strcmp(s->name, name) == 0) return true;
  return false;
}

int compare_entries_text(const INPUT_ENTRY *a, const INPUT_ENTRY *b) {
  std::string na = entry_name(a), nb = entry_name(b);
  int c = mbscasecmp(na.c_str(), nb.c_str());
  if (c != 0) return c;
  // Breaks ties between names that differ only in case, so that 0 means identical names.
  return strcmp(na.c_str(), nb.c_str());
}

int compare_section_names(const INPUT_SECTION *a, const INPUT_SECTION *b) {
  return strcmp(a->name, b->name);
}
