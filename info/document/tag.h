// Embedded tags: markers inside file text that ask for something plain text
// cannot show (images), expanded when a file is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TEXT_BUFFER;

// One attribute of a tag's arguments; the list runs from the last parsed
// attribute back to the first.
struct TAG_ATTRIBUTE {
  TAG_ATTRIBUTE *next;
  char *key;    // owned
  char *value;  // owned, quotes and escapes removed
};

// A handler for tags whose name begins with `name`: appends the replacement
// to the output and returns 0, or returns nonzero having appended nothing.
struct TAG_HANDLER {
  const char *name;  // null in the row that ends the table
  size_t len;
  int (*handler)(char *text, TEXT_BUFFER *outbuf);
};

// The handler table: "image", then the terminating row.
extern const TAG_HANDLER tagtab[];

// Where tags_expand changed the length of a text: `end` is the offset, in
// the text as read, just past one replaced tag, and every offset from there
// on moved by `shift` (what this tag and those before it added, never more
// than 0).
struct TAG_EXPANSION {
  int64_t end;
  int64_t shift;
};

// Replaces every handled tag in *pbuf (of *pbuflen bytes). When one was
// handled, the old text is freed and replaced (not NUL-terminated);
// otherwise the text is left exactly as it was. With expansions, that list
// receives one entry per replaced tag, in order (none when nothing was).
void tags_expand(char **pbuf, int64_t *pbuflen, std::vector<TAG_EXPANSION> *expansions = nullptr);
// The offset in the expanded text of offset pos of the text as read, by the
// list tags_expand gave.
int64_t tags_expanded_offset(const std::vector<TAG_EXPANSION> &expansions, int64_t pos);
// The first handler whose name the tag name begins with, or null.
const TAG_HANDLER *find_tag_handler(const char *tag, size_t taglen);
// The image handler: appends the "text" attribute, else "alt", else nothing.
int tag_image(char *text, TEXT_BUFFER *outbuf);
// Ends the attribute collected in tmpbuf ("key\0value"): returns a new
// attribute holding copies of both and empties tmpbuf; *kw follows its storage.
TAG_ATTRIBUTE *tag_found_keyword(TEXT_BUFFER *tmpbuf, char **kw);
// The first attribute of the list whose key equals key, or null.
TAG_ATTRIBUTE *info_tag_find(TAG_ATTRIBUTE *tag, const char *key);
// Frees the list with every key and value.
void info_tag_free(TAG_ATTRIBUTE *tag);

// Called by the renderer for each tag still present in node text, with a
// NUL-terminated copy of its content. It does nothing.
void handle_tag(const char *tag);
