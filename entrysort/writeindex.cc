#include "writeindex.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "entrysort.h"
#include "i18n.h"
#include "sortkey.h"

// 0 when no page list is open, else 1 plus the pages written into it.
static int32_t pending;
// The primary and secondary texts of the last entry written; the
// secondary is empty while the current primary has none yet.
static std::string lastprimary;
static std::string lastsecondary;
// Whether a primary was written for this file, so that the first line
// starts an entry even when its primary text is empty.
static bool primary_written_p;
// Whether a secondary list was opened under the current primary, so that an
// empty secondary right after a new primary still opens one.
static bool secondary_open_p;
// The last initial written. A one-byte initial lives in lastinitial1; a
// braced one points into the file's text, which outlives the index.
static const char *lastinitial;
static size_t lastinitiallength;
static char lastinitial1[2];
static int write_error;

// Every write is checked; the first failure's error is kept for the caller,
// which reports it with the file's name.
static void put(FILE *out, const char *p, size_t n) {
  if (n && fwrite_unlocked(p, 1, n, out) != n && !write_error) write_error = errno ? errno : EIO;
}

static void put(FILE *out, const char *s) {
  put(out, s, strlen(s));
}

int index_write_error() {
  return write_error;
}

void init_index() {
  pending = 0;
  lastinitial = lastinitial1;
  lastinitiallength = 0;
  lastinitial1[0] = lastinitial1[1] = '\0';
  lastprimary.clear();
  lastprimary.reserve(100);
  lastsecondary.clear();
  lastsecondary.reserve(100);
  primary_written_p = false;
  secondary_open_p = false;
  write_error = 0;
}

// Whether text differs from the remembered one over text's own length: a
// text that the remembered one begins with counts as the same.
static bool differs(const char *text, size_t len, const std::string &last) {
  return len > last.size() || memcmp(text, last.data(), len) != 0;
}

static void close_page_list(FILE *out) {
  if (!pending) return;
  put(out, "}\n");
  pending = 0;
}

void indexify(char *line, FILE *out) {
  // The groups: sort key, page, primary text, secondary text.
  const char *group[4];
  int32_t length[4];
  find_groups(line, 4, group, length);

  // The initial: a braced group at the start of the sort key whole, braces
  // included; otherwise the key's first byte in upper case.
  const char *initial = group[0];
  size_t initiallength = 1;
  char initial1[2] = {0, 0};
  if (initial && *initial == '{') {
    const char *end = find_braced_end(initial + 1);
    initiallength = end - initial + (*end == '}');
  } else {
    initial1[0] = initial ? static_cast<char>(toupper(static_cast<unsigned char>(*initial))) : 0;
    initial = initial1;
  }

  const char *page = group[1];
  int32_t pagelength = length[1];
  if (!page || pagelength == 0) {
    // fatal's exit flushes what was written so far into the file.
    fatal(_("No page number in %s"), line);
  }
  const char *primary = group[2] ? group[2] : "";
  int32_t primarylength = length[2];
  const char *secondary = group[3];
  int32_t secondarylength = length[3];

  if (!primary_written_p || differs(primary, primarylength, lastprimary)) {
    close_page_list(out);
    if (need_initials &&
        (initiallength != lastinitiallength || memcmp(initial, lastinitial, initiallength) != 0)) {
      put(out, "\\initial {");
      put(out, initial, initiallength);
      put(out, "}\n");
      if (initial == initial1) {
        memcpy(lastinitial1, initial1, sizeof lastinitial1);
        lastinitial = lastinitial1;
      } else {
        lastinitial = initial;
      }
      lastinitiallength = initiallength;
    }
    if (secondary) {
      put(out, "\\primary {");
      put(out, primary, primarylength);
      put(out, "}\n");
    } else {
      put(out, "\\entry {");
      put(out, primary, primarylength);
      put(out, "}{");
      pending = 1;
    }
    lastprimary.assign(primary, primarylength);
    primary_written_p = true;
    lastsecondary.clear();
    secondary_open_p = false;
  }

  if (!secondary && !lastsecondary.empty())
    error(_("entry %s follows an entry with a secondary name"), line);

  if (secondary && (!secondary_open_p || differs(secondary, secondarylength, lastsecondary))) {
    close_page_list(out);
    put(out, "\\secondary {");
    put(out, secondary, secondarylength);
    put(out, "}{");
    pending = 1;
    lastsecondary.assign(secondary, secondarylength);
    secondary_open_p = true;
  }

  if (pending != 1) put(out, ", ");
  pending++;
  put(out, page, pagelength);
}

void finish_index(FILE *out) {
  close_page_list(out);
  std::string().swap(lastprimary);
  std::string().swap(lastsecondary);
}

void writelines(char **lines, size_t count, FILE *out) {
  init_index();
  located_keys keys, previous;
  for (size_t i = 0; i < count; i++) {
    // The lines lie in the text in file order, not in sorted order: ask for
    // the ones ahead early so that their reading overlaps this work.
    if (i + 16 < count) __builtin_prefetch(lines[i + 16]);
    locate_keys(lines[i], 2, &keys);
    // The same sort key and page number as the line before: a duplicate.
    bool duplicate = i > 0 && compare_located(keys, previous, 2) == 0;
    previous = keys;
    if (duplicate) continue;
    *strchrnul(lines[i], '\n') = '\0';
    indexify(lines[i], out);
  }
  finish_index(out);
}
