#include "document/nodes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/dir.h"
#include "document/filesys.h"
#include "document/man.h"
#include "document/search.h"
#include "mbstr.h"
#include "xalloc.h"

FILE_BUFFER **info_loaded_files = nullptr;
int32_t info_loaded_files_slots = 0;

const char *info_recent_file_error = nullptr;

char *info_parsed_filename = nullptr;
char *info_parsed_nodename = nullptr;
int32_t info_parsed_line_number = 0;
static size_t parsed_filename_size = 0;
static size_t parsed_nodename_size = 0;

int strict_node_location_p = 0;
int info_trust_loaded_files_p = 0;

namespace {

// Memory that nodes handed out may still point into (the text, names and
// tags of a buffer taken out of the table or whose tags were rebuilt). It is
// kept for the rest of the run rather than freed.
std::vector<void *> retired_memory;

void retire(void *p) {
  if (p) retired_memory.push_back(p);
}

// An index by name beside a buffer's tags: the position of the first tag of
// each name, so that a lookup is no linear walk. It remembers which tags
// array it was built for and is rebuilt when that changes; giving up the
// tags drops it. The table is open addressing over tag positions (plus 1, 0
// marking an empty slot), so that building it allocates once.
struct TagIndex {
  TAG **tags = nullptr;
  int32_t slots = 0;
  size_t count = 0;
  std::vector<uint32_t> table;  // a power of two, at least twice count
};
std::unordered_map<const FILE_BUFFER *, TagIndex> tag_indices;

// Small tables are walked; the index pays off beyond this many tags.
constexpr size_t kIndexThreshold = 16;

size_t name_hash(const char *name) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++)
    h = (h ^ *p) * 1099511628211ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

bool index_is_current(const TagIndex &ix, const FILE_BUFFER *fb) {
  if (ix.tags != fb->tags || ix.slots != fb->tags_slots) return false;
  if (ix.count == 0) return fb->tags[0] == nullptr;
  return fb->tags[ix.count - 1] != nullptr && fb->tags[ix.count] == nullptr;
}

// The slot of ix that holds name, or the empty slot where it would go.
size_t index_slot(const TagIndex &ix, const FILE_BUFFER *fb, const char *name) {
  const size_t mask = ix.table.size() - 1;
  size_t h = name_hash(name) & mask;
  while (ix.table[h] != 0 && strcmp(fb->tags[ix.table[h] - 1]->nodename, name) != 0)
    h = (h + 1) & mask;
  return h;
}

void build_index(TagIndex &ix, const FILE_BUFFER *fb) {
  ix.tags = fb->tags;
  ix.slots = fb->tags_slots;
  size_t n = 0;
  while (fb->tags[n])
    n++;
  ix.count = n;
  size_t size = 16;
  while (size < 2 * n)
    size *= 2;
  ix.table.assign(size, 0);
  for (size_t i = 0; i < n; i++) {
    size_t h = index_slot(ix, fb, fb->tags[i]->nodename);
    if (ix.table[h] == 0) ix.table[h] = static_cast<uint32_t>(i + 1);
  }
}

// Position of the first tag of fb named exactly name, or -1.
int64_t find_tag(const FILE_BUFFER *fb, const char *name) {
  if (!fb->tags) return -1;
  auto it = tag_indices.find(fb);
  if (it == tag_indices.end()) {
    size_t i = 0;
    for (; fb->tags[i] && i < kIndexThreshold; i++)
      if (strcmp(fb->tags[i]->nodename, name) == 0) return static_cast<int64_t>(i);
    if (!fb->tags[i]) return -1;
    it = tag_indices.emplace(fb, TagIndex{}).first;
  }
  TagIndex &ix = it->second;
  if (!index_is_current(ix, fb)) build_index(ix, fb);
  uint32_t hit = ix.table[index_slot(ix, fb, name)];
  return hit == 0 ? -1 : static_cast<int64_t>(hit) - 1;
}

void forget_tag_index(const FILE_BUFFER *fb) {
  tag_indices.erase(fb);
}

// Where the expansion of embedded tags changed the length of each loaded
// text (only texts that had such tags are listed). A tag table counts the
// bytes as written, so its positions go through this list: a file's own
// table when it is read, a split document's positions in a subfile when
// they are first used.
std::unordered_map<const FILE_BUFFER *, std::vector<TAG_EXPANSION>> expansions_of;

void remember_expansions(const FILE_BUFFER *fb, std::vector<TAG_EXPANSION> &&expansions) {
  if (expansions.empty())
    expansions_of.erase(fb);
  else
    expansions_of[fb] = std::move(expansions);
}

// Where position pos of fb's text as written is in its text as held.
int64_t expanded_position(const FILE_BUFFER *fb, int64_t pos) {
  auto it = expansions_of.find(fb);
  return it == expansions_of.end() ? pos : tags_expanded_offset(it->second, pos);
}

// Carries the positions of fb's own tag table, nodes and anchors alike,
// into its text as held.
void follow_expansions(FILE_BUFFER *fb) {
  auto it = expansions_of.find(fb);
  if (it == expansions_of.end() || !fb->tags) return;
  for (TAG **t = fb->tags; *t; t++)
    (*t)->nodestart = tags_expanded_offset(it->second, (*t)->nodestart);
}

// Gives up fb's tags and subfiles, handing each block to release.
void drop_file_buffer_tags(FILE_BUFFER *fb, void (*release)(void *)) {
  forget_tag_index(fb);
  if (fb->tags) {
    for (TAG **t = fb->tags; *t; t++) {
      release((*t)->nodename);
      release(*t);
    }
    release(fb->tags);
  }
  if (fb->subfiles) {
    for (char **s = fb->subfiles; *s; s++)
      release(*s);
    release(fb->subfiles);
  }
  fb->tags = nullptr;
  fb->tags_slots = 0;
  fb->subfiles = nullptr;
}

// Moves fb's tags and subfiles to the retired memory.
void retire_file_buffer_tags(FILE_BUFFER *fb) {
  drop_file_buffer_tags(fb, retire);
}

void add_tag(FILE_BUFFER *fb, TAG *tag, size_t &count) {
  append_terminated(&fb->tags, &count, &fb->tags_slots, 100, tag);
}

TAG *make_tag(const char *filename, const char *name, int64_t namelen, int64_t start, int64_t len) {
  TAG *t = static_cast<TAG *>(xmalloc(sizeof(TAG)));
  t->filename = filename;
  t->nodename = xstrndup(name, static_cast<size_t>(namelen));
  t->nodestart = start;
  t->nodelen = len;
  return t;
}

// Bytes from text up to the next 0x1F or form feed, or to text + avail.
int64_t get_node_length(const char *text, int64_t avail) {
  if (avail <= 0) return 0;
  const char *us = static_cast<const char *>(memchr(text, '\x1f', avail));
  int64_t limit = us ? us - text : avail;
  const char *ff = static_cast<const char *>(memchr(text, '\f', limit));
  return ff ? ff - text : limit;
}

// The decimal number at text read as strtoll reads it (leading white space,
// a sign, clamped to the range of the type), without its locale and base
// handling: a large tag table has one on each of its thousands of lines.
long long read_position(const char *text) {
  const char *p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    p++;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') p++;
  const unsigned long long limit =
      negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
  unsigned long long value = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    unsigned digit = static_cast<unsigned>(*p - '0');
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  if (!negative) return static_cast<long long>(value);
  return value == limit ? LLONG_MIN : -static_cast<long long>(value);
}

int64_t count_tags(const FILE_BUFFER *fb) {
  int64_t n = 0;
  if (fb->tags)
    while (fb->tags[n])
      n++;
  return n;
}

// Reads the lines of a tag table in range r into fb's tags.
void get_nodes_of_tags_table(FILE_BUFFER *fb, const SEARCH_BINDING *r) {
  int64_t table = find_tags_table(r);
  if (table < 0) return;
  char *text = fb->contents;
  int64_t end = r->end;
  int64_t cursor =
      table + skip_node_separator(text + table) + 10;  // the newline after "Tag Table:"
  size_t count = static_cast<size_t>(count_tags(fb));
  size_t added = 0;
  // The next DEL found so far, reused while it lies ahead: a table of lines
  // without DEL is read in one pass.
  const char *next_del = nullptr;
  bool no_more_del = false;
  for (;;) {
    if (cursor >= end) break;
    const char *nl = static_cast<const char *>(memchr(text + cursor, '\n', end - cursor));
    if (!nl) break;
    const char *line = nl + 1;
    cursor = line - text;
    if (added == 0) {
      SEARCH_BINDING at{text, cursor, fb->filesize, SB_FOLD_CASE};
      if (looking_at("(Indirect)", &at)) continue;
    }
    // Most lines begin with the label, where the search would find it first.
    int64_t label = strncmp(line, "Node:", 5) == 0 ? 5 : string_in_line("Node:", line);
    bool anchor = false;
    if (label < 0) {
      label = string_in_line("Ref:", line);
      anchor = true;
    }
    if (label < 0) break;
    const char *name = line + label;
    name += skip_whitespace(name);
    if (!no_more_del && (!next_del || next_del < name)) {
      next_del = static_cast<const char *>(
          memchr(name, '\x7f', static_cast<size_t>(text + fb->filesize - name)));
      if (!next_del) no_more_del = true;
    }
    cursor = (line + label) - text;
    if (no_more_del) continue;
    long long pos = read_position(next_del + 1);
    add_tag(fb, make_tag(fb->fullpath, name, next_del - name, pos, anchor ? 0 : -1), count);
    added++;
  }
}

// The directory that holds the subfiles of the split document at fullpath:
// its own directory, made absolute when it is relative (or when the path has
// none), so that a subfile is looked up in that one directory, with the Info
// and compression suffixes, and never along the search path. False when
// there is none to give (the subfile names are then used as they stand).
bool subfile_directory(const char *fullpath, std::string *dir) {
  const char *slash = strrchr(fullpath, '/');
  if (slash) dir->assign(fullpath, slash - fullpath);
  if (fullpath[0] == '/') return true;
  char *cwd = getcwd(nullptr, 0);
  if (!cwd) return slash != nullptr;
  std::string absolute = cwd;
  free(cwd);
  if (absolute.back() == '/') absolute.pop_back();  // the root
  if (slash) absolute += "/" + *dir;
  *dir = absolute;
  return true;
}

// Reads the indirect table in range ind and the tag table in range r; the
// tags' virtual positions become positions in their subfiles.
void get_tags_of_indirect_tags_table(FILE_BUFFER *fb, const SEARCH_BINDING *ind,
                                     const SEARCH_BINDING *r) {
  get_nodes_of_tags_table(fb, r);
  struct Subfile {
    std::string name;
    long long offset;
  };
  std::vector<Subfile> list;
  const char *text = fb->contents;
  int64_t pos = ind->start;
  while (pos < ind->end) {
    const char *line = text + pos;
    const char *nl = static_cast<const char *>(memchr(line, '\n', ind->end - pos));
    int64_t linelen = nl ? nl - line : ind->end - pos;
    const char *colon = static_cast<const char *>(memchr(line, ':', linelen));
    if (!colon) break;
    const char *num = colon + 1;
    num += skip_whitespace(num);
    list.push_back({std::string(line, colon - line), strtoll(num, nullptr, 10)});
    pos += linelen + 1;
  }
  if (list.empty()) {
    free_file_buffer_tags(fb);
    return;
  }
  SEARCH_BINDING whole{fb->contents, 0, fb->filesize, 0};
  int64_t preamble = find_node_separator(&whole);
  if (preamble < 0) preamble = 0;

  std::string dir;
  bool have_dir = subfile_directory(fb->fullpath, &dir);
  fb->subfiles = xnew_array<char *>(list.size() + 1);
  for (size_t i = 0; i < list.size(); i++) {
    std::string path = have_dir ? dir + "/" + list[i].name : list[i].name;
    fb->subfiles[i] = xstrdup(path.c_str());
  }
  fb->subfiles[list.size()] = nullptr;

  for (TAG **t = fb->tags; t && *t; t++) {
    TAG *tag = *t;
    size_t which = list.size();
    for (size_t i = 0; i < list.size(); i++) {
      if (list[i].offset > tag->nodestart) break;
      which = i;
    }
    if (which == list.size()) {
      free_file_buffer_tags(fb);
      return;
    }
    tag->filename = fb->subfiles[which];
    int64_t local;
    if (__builtin_sub_overflow(tag->nodestart, list[which].offset, &local) ||
        __builtin_add_overflow(local, preamble, &local))
      local = -1;  // absurd positions are simply not found
    tag->nodestart = local;
  }
  fb->flags |= NF_INDIRECT;
}

// Scans a file without a usable tag table for its nodes and anchors.
void get_nodes_of_info_file(FILE_BUFFER *fb) {
  size_t count = static_cast<size_t>(count_tags(fb));
  SEARCH_BINDING b{fb->contents, 0, fb->filesize, 0};
  const char *end = fb->contents + fb->filesize;
  for (;;) {
    int64_t sep = find_node_separator(&b);
    if (sep < 0) break;
    const char *header = fb->contents + sep + skip_node_separator(fb->contents + sep);
    b.start = header - fb->contents;
    int64_t label = string_in_line("Node:", header);
    bool anchor = false;
    if (label < 0) {
      label = string_in_line("Ref:", header);
      anchor = true;
    }
    if (label < 0) continue;
    const char *name = header + label;
    name += skip_whitespace(name);
    int64_t len = skip_node_characters_bounded(name, end - name, NODE_NAME_DEFAULT);
    int64_t nodelen = anchor ? 0 : get_node_length(header, end - header);
    add_tag(fb, make_tag(fb->fullpath, name, len, sep, nodelen), count);
  }
}

// True when the header line at header names nodename, read in mode.
bool header_names(const char *header, const char *end, const char *nodename, int mode) {
  int64_t label = string_in_line("Node:", header);
  if (label < 0) return false;
  const char *name = header + label;
  name += skip_whitespace(name);
  if (name >= end) return false;
  int64_t len = skip_node_characters_bounded(name, end - name, mode);
  size_t want = strlen(nodename);
  return static_cast<size_t>(len) == want && memcmp(name, nodename, want) == 0;
}

// Finds the node near its recorded position pos in text (of length size),
// within back bytes before and fwd bytes after it. Sets node->contents to
// its header line and returns the separator's offset, or -1.
int64_t adjust_nodestart(NODE *node, char *text, int64_t size, int64_t pos, int64_t back,
                         int64_t fwd) {
  int seplen = skip_node_separator(text + pos);
  if (seplen) {
    int64_t from = pos;
    if (text[pos] != '\x1f' && back > 2) from = pos - 3;
    SEARCH_BINDING b{text, from, pos + fwd, 0};
    int64_t sep = find_node_separator(&b);
    if (sep >= 0 && sep + seplen <= size &&
        header_names(text + sep + seplen, text + size, node->nodename, NODE_NAME_PERIODS)) {
      node->contents = text + sep + seplen;
      return sep;
    }
  }
  SEARCH_BINDING b{text, pos - back, pos + fwd, 0};
  int64_t sep = find_node_in_binding(node->nodename, &b);
  if (sep < 0) return -1;
  node->contents = text + sep + skip_node_separator(text + sep);
  if (node->flags & NF_TAG_TABLE) node->flags |= NF_RELOCATED;
  return sep;
}

NODE *node_of_tag(FILE_BUFFER *fb, int64_t index, FILE_BUFFER **holder_out = nullptr);

// The file holding a node (a subfile, or a text dropped and read again)
// could not be read. When its decompressor failed, the file is damaged:
// that is kept for the caller to report instead of a node that is missing.
void holder_failed(const char *filename) {
  if (filesys_error_number == FILESYS_DECOMPRESSOR_FAILED)
    info_recent_file_error = filesys_error_string(filename, filesys_error_number);
}

// The buffer whose text holds tag (fb itself, or the subfile it names,
// loaded without tags when needed), with its text read; null when that
// cannot be had.
FILE_BUFFER *holder_of_tag(FILE_BUFFER *fb, const TAG *tag) {
  FILE_BUFFER *holder = fb;
  if (!fb->fullpath || strcmp(tag->filename, fb->fullpath) != 0) {
    holder = info_find_file_internal(tag->filename, 0);
    if (!holder) {
      holder_failed(tag->filename);
      return nullptr;
    }
  }
  if (!holder->contents) info_reload_file_buffer_contents(holder);
  if (!holder->contents) {
    holder_failed(tag->filename);
    return nullptr;
  }
  return holder;
}

// Where tag of fb lies in the text of holder, the buffer that holds it. A
// split document's table counts in its subfiles as written: its positions
// are carried into their texts as held until a node is located (an anchor
// never is), while a file's own table was carried over when it was read.
int64_t position_in_holder(const FILE_BUFFER *fb, const TAG *tag, const FILE_BUFFER *holder) {
  if ((fb->flags & NF_INDIRECT) && tag->nodelen <= 0)
    return expanded_position(holder, tag->nodestart);
  return tag->nodestart;
}

// The node that holds the anchor at position index of fb's tags, with its
// point on the anchored spot. The anchor's own entry is the starting point,
// so an anchor of a split document never resolves through another subfile's
// tag that happens to have the same position.
NODE *find_node_of_anchor(FILE_BUFFER *fb, int64_t index) {
  const TAG *anchor = fb->tags[index];
  int64_t i = index;
  while (i >= 0 && fb->tags[i]->nodelen == 0)
    i--;
  if (i < 0) return nullptr;
  FILE_BUFFER *holder = nullptr;
  NODE *node = node_of_tag(fb, i, &holder);
  if (!node) return nullptr;
  if (anchor->filename != fb->tags[i]->filename) holder = holder_of_tag(fb, anchor);
  int64_t spot = holder ? position_in_holder(fb, anchor, holder) : anchor->nodestart;
  int64_t ip;
  bool overflow = __builtin_sub_overflow(spot, fb->tags[i]->nodestart, &ip) ||
                  __builtin_sub_overflow(ip, 2, &ip);
  if (overflow || static_cast<uint64_t>(ip) >= static_cast<uint64_t>(node->nodelen))
    ip = node->nodelen > 0 ? node->nodelen - 1 : 0;
  node->initial_point = ip;
  node->flags |= NF_ANCHOR;
  return node;
}

// A new NODE for the tag at position index of fb's tags, or null; the
// buffer that holds its text goes to *holder_out.
NODE *node_of_tag(FILE_BUFFER *fb, int64_t index, FILE_BUFFER **holder_out) {
  TAG *tag = fb->tags[index];
  FILE_BUFFER *holder = holder_of_tag(fb, tag);
  if (!holder) return nullptr;
  if (holder_out) *holder_out = holder;
  int64_t size = holder->filesize;
  int64_t pos = position_in_holder(fb, tag, holder);
  if (pos < 0 || pos >= size) return nullptr;

  NODE *node = static_cast<NODE *>(xzalloc(sizeof(NODE)));
  node->filename = holder->fullpath;
  node->main_file = nullptr;
  node->nodename = tag->nodename;
  node->contents = holder->contents + pos;
  node->initial_point = 0;
  node->flags = 0;
  if (fb->flags & NF_TAG_TABLE) {
    node->flags |= NF_TAG_TABLE;
    if (fb->flags & NF_INDIRECT) {
      node->flags |= NF_INDIRECT;
      node->main_file = fb->fullpath;
    }
  }
  if (holder->flags & NF_COMPRESSED) node->flags |= NF_COMPRESSED;

  if (tag->nodelen == -1) {
    int64_t back = strict_node_location_p ? 0 : 1000;
    int64_t fwd = strict_node_location_p ? 2 : 1000;
    if (back > pos) back = pos;
    if (fwd > size - pos) fwd = size - pos;
    int64_t sep = adjust_nodestart(node, holder->contents, size, pos, back, fwd);
    if (sep < 0) {
      free(node);
      return nullptr;
    }
    tag->nodestart = sep;
    tag->nodelen = get_node_length(node->contents, holder->contents + size - node->contents);
    node->nodelen = tag->nodelen;
    node_set_body_start(node);
    return node;
  }
  if (tag->nodelen == 0) {
    free(node);
    return find_node_of_anchor(fb, index);
  }
  node->contents += skip_node_separator(node->contents);
  int64_t avail = holder->contents + size - node->contents;
  // A text read again may be shorter than when the tag was located.
  node->nodelen = tag->nodelen <= avail ? tag->nodelen : avail;
  node_set_body_start(node);
  return node;
}

NODE *info_node_of_file_buffer_tags(FILE_BUFFER *fb, const char *nodename) {
  int64_t i = find_tag(fb, nodename);
  if (i < 0) return nullptr;
  return node_of_tag(fb, i);
}

void set_parsed(char **result, size_t *size, const char *text, int64_t len) {
  if (!text) {
    free(*result);
    *result = nullptr;
    *size = 0;
    return;
  }
  size_t n = static_cast<size_t>(len);
  if (*size < n + 1) {
    *size = n + 1;
    *result = static_cast<char *>(xrealloc(*result, *size));
  }
  memcpy(*result, text, n);
  (*result)[n] = '\0';
}

// Reads the number of a "(line N)" suffix, with the base of its prefix.
int32_t parse_line_number(const char *text, int64_t len) {
  std::string digits(text, static_cast<size_t>(len < 32 ? len : 32));
  long value = strtol(digits.c_str(), nullptr, 0);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

// Node-name parsing.

void save_filename(const char *filename) {
  if (filename && *filename)
    set_parsed(&info_parsed_filename, &parsed_filename_size, filename, strlen(filename));
  else
    set_parsed(&info_parsed_filename, &parsed_filename_size, nullptr, 0);
}

void save_nodename(const char *nodename) {
  if (nodename && *nodename)
    set_parsed(&info_parsed_nodename, &parsed_nodename_size, nodename, strlen(nodename));
  else
    set_parsed(&info_parsed_nodename, &parsed_nodename_size, nullptr, 0);
}

void saven_filename(const char *filename, int64_t len) {
  set_parsed(&info_parsed_filename, &parsed_filename_size, filename, len);
}

void saven_nodename(const char *nodename, int64_t len) {
  set_parsed(&info_parsed_nodename, &parsed_nodename_size, nodename, len);
}

void info_parse_node_bounded(const char *text, int64_t len, int mode) {
  save_filename(nullptr);
  save_nodename(nullptr);
  if (!text || len <= 0 || !*text) return;
  // The text ends at a NUL within the bound. The parse reads it from the
  // start, one byte after another, so it stops at the first NUL it meets
  // instead of looking for one first: the bound is often the end of a
  // large node, and a menu of many items is parsed once per item.
  auto more = [text, len](int64_t at) { return at < len && text[at] != '\0'; };
  int64_t i = 0;
  while (more(i) && (text[i] == ' ' || text[i] == '\t'))
    i++;
  if (more(i) && text[i] == '(') {
    int64_t start = ++i;
    int level = 0;
    for (; more(i); i++) {
      if (text[i] == '(')
        level++;
      else if (text[i] == ')') {
        if (level == 0) break;
        level--;
      }
    }
    saven_filename(text + start, i - start);
    if (more(i)) i++;  // past the ")"
  }
  int64_t namelen = skip_node_characters_bounded(text + i, len - i, mode);
  saven_nodename(text + i, namelen);
  canonicalize_whitespace(info_parsed_nodename);
  if (!*info_parsed_nodename) save_nodename(nullptr);
  i += namelen;

  if (more(i)) i++;  // the character that ended the name
  while (more(i) && (text[i] == ' ' || text[i] == '\t'))
    i++;
  if (more(i) && text[i] == '\n') {
    i++;
    while (more(i) && (text[i] == ' ' || text[i] == '\t'))
      i++;
  }
  // "(line " holds no NUL, so a match lies before any; the number ends at
  // a NUL, which ends the digits read.
  static const char kLine[] = "(line ";
  const int64_t kLineLen = sizeof kLine - 1;
  if (len - i >= kLineLen && memcmp(text + i, kLine, kLineLen) == 0)
    info_parsed_line_number = parse_line_number(text + i + kLineLen, len - i - kLineLen);
  else
    info_parsed_line_number = 0;
}

void info_parse_node(const char *text, int mode) {
  info_parse_node_bounded(text, text ? static_cast<int64_t>(strlen(text)) : 0, mode);
}

// Nodes.

void node_set_body_start(NODE *node) {
  int64_t len = node->nodelen;
  int64_t off = 0;
  if (len > 0) off = skip_node_separator(node->contents);
  if (off > len) off = len;
  const char *nl =
      static_cast<const char *>(memchr(node->contents + off, '\n', static_cast<size_t>(len - off)));
  off = nl ? nl - node->contents + 1 : len;
  if (off < len && node->contents[off] == '\n') off++;
  node->body_start = off;
}

NODE *info_get_node_of_file_buffer(const char *nodename, FILE_BUFFER *fb) {
  if (!fb) return nullptr;
  if (!fb->contents) info_reload_file_buffer_contents(fb);
  bool asked = nodename != nullptr;
  if (!nodename) nodename = "Top";
  if (strcmp(nodename, "*") == 0) {
    if (!fb->contents) return nullptr;
    NODE *node = static_cast<NODE *>(xzalloc(sizeof(NODE)));
    node->filename = fb->fullpath;
    node->nodename = xstrdup("*");
    node->contents = fb->contents;
    node->nodelen = fb->filesize;
    node_set_body_start(node);
    return node;
  }
  if (asked && (fb->flags & NF_MANPAGE)) return get_manpage_node(fb, nodename);
  if (!fb->tags) return nullptr;
  return info_node_of_file_buffer_tags(fb, nodename);
}

NODE *info_get_node(const char *filename_in, const char *nodename_in, int mode) {
  info_recent_file_error = nullptr;
  info_parse_node(nodename_in, mode);
  // Private copies: the manual-page fallback parses names of its own.
  std::string filename, nodename;
  bool have_file = false, have_node = false;
  if (info_parsed_filename) {
    filename = info_parsed_filename;
    have_file = true;
  } else if (filename_in && *filename_in) {
    // An empty name (that of a node the reader made) names no file.
    filename = filename_in;
    have_file = true;
  }
  if (info_parsed_nodename) {
    nodename = info_parsed_nodename;
    have_node = true;
  }
  if (!have_file) filename = "dir";

  const bool dir_name = is_dir_name(filename.c_str());
  if (dir_name) maybe_build_dir_node(filename.c_str());
  FILE_BUFFER *fb = info_find_file(filename.c_str());
  if (!fb) {
    int error = filesys_error_number;
    // The dir node is never a manual page, whatever program is called dir.
    NODE *man = dir_name ? nullptr : make_manpage_node(filename.c_str());
    if (man) return man;
    if (error) info_recent_file_error = filesys_error_string(filename.c_str(), error);
    return nullptr;
  }
  NODE *node = info_get_node_of_file_buffer(have_node ? nodename.c_str() : nullptr, fb);
  if (node) return node;
  if (mbscasecmp(filename.c_str(), "*manpages*") != 0 &&
      (!have_node || mbscasecmp(nodename.c_str(), "Top") == 0)) {
    for (const char *top : {"Top", "top", "TOP"}) {
      node = info_get_node_of_file_buffer(top, fb);
      if (node) return node;
    }
  }
  return nullptr;
}

// File buffers.

FILE_BUFFER *make_file_buffer() {
  return static_cast<FILE_BUFFER *>(xzalloc(sizeof(FILE_BUFFER)));
}

void remember_info_file(FILE_BUFFER *fb) {
  int32_t count = 0;
  if (info_loaded_files)
    while (info_loaded_files[count])
      count++;
  append_terminated(&info_loaded_files, &count, &info_loaded_files_slots, 10, fb);
}

static void forget_file_buffer_at(int32_t i) {
  FILE_BUFFER *fb = info_loaded_files[i];
  for (; info_loaded_files[i]; i++)
    info_loaded_files[i] = info_loaded_files[i + 1];
  retire(fb->filename);
  retire(fb->fullpath);
  retire(fb->contents);
  fb->filename = nullptr;
  fb->fullpath = nullptr;
  fb->contents = nullptr;
  fb->filesize = 0;
  retire_file_buffer_tags(fb);
  remember_expansions(fb, {});
}

void forget_info_file(const char *filename) {
  if (!info_loaded_files) return;
  for (int32_t i = 0; info_loaded_files[i]; i++) {
    FILE_BUFFER *fb = info_loaded_files[i];
    if ((fb->filename && strcmp(fb->filename, filename) == 0) ||
        (fb->fullpath && strcmp(fb->fullpath, filename) == 0)) {
      forget_file_buffer_at(i);
      return;
    }
  }
}

void info_retire_memory(void *p) {
  retire(p);
}

void free_info_tag(TAG *tag) {
  free(tag->nodename);
  free(tag);
}

void free_file_buffer_tags(FILE_BUFFER *fb) {
  drop_file_buffer_tags(fb, free);
}

void build_tags_and_nodes(FILE_BUFFER *fb) {
  // Nodes handed out keep pointing at the old tag names.
  retire_file_buffer_tags(fb);
  fb->flags &= ~NF_TAG_TABLE;
  char *text = fb->contents;
  int64_t size = fb->filesize;
  if (!text) return;

  int64_t end_match, table_match, e, t;
  SEARCH_BINDING b{text, size, size > 1000 ? size - 1000 : 0, SB_FOLD_CASE | SB_FAR_END};
  if (search_backward("\nEnd Tag Table", &b, &end_match) == 0) {
    SEARCH_BINDING near{text, end_match - 5, end_match + 1, 0};
    e = find_node_separator(&near);
    if (e >= 0) {
      SEARCH_BINDING back{text, e, 0, SB_FOLD_CASE | SB_FAR_END};
      if (search_backward("Tag Table:\n", &back, &table_match) == 0) {
        SEARCH_BINDING near2{text, table_match - 5, table_match + 1, 0};
        t = find_node_separator(&near2);
        if (t >= 0) {
          fb->flags |= NF_TAG_TABLE;
          SEARCH_BINDING after{text, table_match + 11, size, SB_FOLD_CASE};
          if (looking_at("(Indirect)", &after)) {
            SEARCH_BINDING ib{text, t, 0, SB_FOLD_CASE | SB_FAR_END};
            int64_t ind;
            if (search_backward("Indirect:\n", &ib, &ind) != 0) return;
            SEARCH_BINDING indirect{text, ind + 10, t, 0};
            SEARCH_BINDING tags{text, t, e, SB_FOLD_CASE};
            get_tags_of_indirect_tags_table(fb, &indirect, &tags);
            return;
          }
          SEARCH_BINDING tags{text, t, e, SB_FOLD_CASE};
          get_nodes_of_tags_table(fb, &tags);
          follow_expansions(fb);
          return;
        }
      }
    }
  }
  get_nodes_of_info_file(fb);
}

void info_reload_file_buffer_contents(FILE_BUFFER *fb) {
  if ((fb->flags & NF_MANPAGE) || !fb->fullpath) return;
  fb->flags &= ~NF_COMPRESSED;
  int compressed = 0;
  int64_t size = 0;
  std::vector<TAG_EXPANSION> expansions;
  fb->contents = filesys_read_info_file(fb->fullpath, &size, &fb->stat, &compressed, &expansions);
  fb->filesize = fb->contents ? size : 0;
  if (compressed) fb->flags |= NF_COMPRESSED;
  if (fb->contents) remember_expansions(fb, std::move(expansions));
}

FILE_BUFFER *info_load_file_internal(const char *filename, int get_tags) {
  std::string path = info_find_fullpath(filename);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // Retry with the last component in lower case.
    std::string lower = filename;
    size_t last = lower.rfind('/');
    for (size_t i = last == std::string::npos ? 0 : last + 1; i < lower.size(); i++)
      lower[i] = static_cast<char>(tolower(static_cast<unsigned char>(lower[i])));
    path = info_find_fullpath(lower.c_str());
    if (stat(path.c_str(), &st) != 0) {
      filesys_error_number = errno;
      return nullptr;
    }
  }
  int64_t size = 0;
  int compressed = 0;
  std::vector<TAG_EXPANSION> expansions;
  char *text = filesys_read_info_file(path.c_str(), &size, &st, &compressed, &expansions);
  if (!text) return nullptr;
  FILE_BUFFER *fb = make_file_buffer();
  remember_expansions(fb, std::move(expansions));
  fb->filename = xstrdup(filename);
  fb->fullpath = xstrdup(path.c_str());
  fb->stat = st;
  fb->contents = text;
  fb->filesize = size;
  if (compressed) fb->flags |= NF_COMPRESSED;
  if (get_tags) build_tags_and_nodes(fb);
  return fb;
}

FILE_BUFFER *info_load_file(const char *filename) {
  return info_load_file_internal(filename, 1);
}

FILE_BUFFER *info_find_file_internal(const char *filename, int get_tags) {
  if (info_loaded_files) {
    bool absolute = filename[0] == '/';
    for (int32_t i = 0; info_loaded_files[i]; i++) {
      FILE_BUFFER *fb = info_loaded_files[i];
      bool match = (fb->filename && strcmp(filename, fb->filename) == 0) ||
                   (fb->fullpath && strcmp(filename, fb->fullpath) == 0) ||
                   (!absolute && fb->fullpath &&
                    strcmp(filename, filename_non_directory(fb->fullpath)) == 0);
      if (!match) continue;
      if (is_dir_name(filename_non_directory(filename)) || (fb->flags & NF_MANPAGE)) return fb;
      if (!info_trust_loaded_files_p) {
        struct stat st;
        if (stat(fb->fullpath, &st) != 0) {
          filesys_error_number = errno;
          return nullptr;
        }
        if (st.st_size != fb->stat.st_size || st.st_mtime != fb->stat.st_mtime) {
          forget_file_buffer_at(i);
          break;
        }
      }
      if (!fb->contents) info_reload_file_buffer_contents(fb);
      if (!fb->contents) return nullptr;
      if (get_tags && !fb->tags) build_tags_and_nodes(fb);
      return fb;
    }
  }
  FILE_BUFFER *fb = mbscasecmp(filename, "*manpages*") == 0
                        ? create_manpage_file_buffer()
                        : info_load_file_internal(filename, get_tags);
  if (fb) remember_info_file(fb);
  return fb;
}

FILE_BUFFER *info_find_file(const char *filename) {
  return info_find_file_internal(filename, 1);
}

void canonicalize_whitespace(char *string) {
  if (!string) return;
  char *out = string;
  bool pending = false;
  for (const char *in = string; *in; in++) {
    if (*in == ' ' || *in == '\t' || *in == '\n') {
      pending = true;
      continue;
    }
    if (pending && out != string) *out++ = ' ';
    pending = false;
    *out++ = *in;
  }
  *out = '\0';
}

int internal_info_node_p(const NODE *node) {
  return node && (node->flags & NF_GENERATED) ? 1 : 0;
}

void name_internal_node(NODE *node, char *name) {
  if (!node) return;
  node->filename = "";
  node->main_file = nullptr;
  node->nodename = name;
  node->flags |= NF_GENERATED;
}

char *node_printed_rep(const NODE *node) {
  const char *file = node->main_file ? node->main_file : node->filename;
  const char *name = node->nodename ? node->nodename : "";
  if (!file || !*file) return xstrdup(name);
  std::string rep = std::string("(") + filename_non_directory(file) + ")" + name;
  return xstrdup(rep.c_str());
}
