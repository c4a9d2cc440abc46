/*
 * Rewrites a text holding embedded tags (NUL, backspace, "[", content, NUL, backspace, "]") by
 * copying it into a new buffer with the handled tags replaced. tags_expand moves from NUL to NUL,
 * looks the tag's name up in tagtab and passes the arguments to the handler, which appends its
 * replacement to the shared output buffer. The image handler turns the arguments into an attribute
 * list, picks one value and frees the list. The expansions recorded on the way let
 * tags_expanded_offset translate old offsets afterwards.
 */
#include "document/tag.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <iterator>

#include "base/text-buffer.h"
#include "mbiter.h"
#include "xalloc.h"

const TAG_HANDLER tagtab[] = {
    {"image", 5, tag_image},
    {nullptr, 0, nullptr},
};

const TAG_HANDLER *find_tag_handler(const char *tag, size_t taglen) {
  for (const TAG_HANDLER *h = tagtab; h->name; h++)
    if (taglen >= h->len && memcmp(tag, h->name, h->len) == 0) return h;
  return nullptr;
}

void tags_expand(char **pbuf, int64_t *pbuflen, std::vector<TAG_EXPANSION> *expansions) {
  if (expansions) expansions->clear();
  char *text = *pbuf;
  const int64_t len = *pbuflen;
  TEXT_BUFFER out;
  text_buffer_init(&out);
  bool handled = false;
  int64_t copied = 0;  // text before this offset is already in out
  int64_t pos = 0;
  while (pos < len) {
    const char *nul = static_cast<const char *>(memchr(text + pos, '\0', len - pos));
    if (!nul) break;
    int64_t open = nul - text;
    pos = open + 1;
    if (open + 2 >= len || text[open + 1] != '\b' || text[open + 2] != '[') continue;
    int64_t content = open + 3;
    const char *close = static_cast<const char *>(memchr(text + content, '\0', len - content));
    // No NUL is left after this opener, so no later tag can exist either.
    if (!close) break;
    int64_t closing = close - text;
    // pos is still open + 1, so the NUL that failed to close this tag is tried next as an opener.
    if (closing + 2 >= len || text[closing + 1] != '\b' || text[closing + 2] != ']') continue;
    int64_t name_end = content;
    while (name_end < closing && text[name_end] != ' ' && text[name_end] != '\t')
      name_end++;
    const TAG_HANDLER *h =
        find_tag_handler(text + content, static_cast<size_t>(name_end - content));
    if (!h) continue;
    int64_t args = name_end;
    while (args < closing && (text[args] == ' ' || text[args] == '\t'))
      args++;
    // The text up to the tag goes first, so the handler appends after it.
    text_buffer_add_string(&out, text + copied, static_cast<size_t>(open - copied));
    // If the handler declines, the tag counts as uncopied text and goes out unchanged with the
    // next piece.
    copied = open;
    // The closing NUL ends the arguments, so the handler can read them as a C string.
    if (h->handler(text + args, &out) == 0) {
      handled = true;
      copied = closing + 3;
      pos = copied;
      // out.used counts all output so far, which makes the shift cumulative: for "a" and a 20-byte
      // tag replaced by "Hi", copied is 21, out.used is 3 and the shift is -18.
      if (expansions)
        expansions->push_back(TAG_EXPANSION{copied, static_cast<int64_t>(out.used) - copied});
    }
  }
  if (!handled) {
    text_buffer_free(&out);
    return;
  }
  // The tail is read from text, so this must precede the free.
  text_buffer_add_string(&out, text + copied, static_cast<size_t>(len - copied));
  free(text);
  *pbuf = out.base;
  *pbuflen = static_cast<int64_t>(out.used);
}

int64_t tags_expanded_offset(const std::vector<TAG_EXPANSION> &expansions, int64_t pos) {
  // The last tag that ends at or before pos gives the shift.
  auto after = std::upper_bound(expansions.begin(), expansions.end(), pos,
                                [](int64_t p, const TAG_EXPANSION &e) { return p < e.end; });
  // An offset inside a replaced tag gets only the shift of the tags before it.
  return after == expansions.begin() ? pos : pos + std::prev(after)->shift;
}

TAG_ATTRIBUTE *tag_found_keyword(TEXT_BUFFER *tmpbuf, char **kw) {
  text_buffer_add_char(tmpbuf, '\0');
  *kw = tmpbuf->base;
  size_t used = tmpbuf->used;
  // used includes the terminator just added: "key", NUL, "value" gives 10 with keylen 3, so the
  // value starts at 4. Without a separator keylen + 1 equals used and the value is empty.
  size_t keylen = strnlen(*kw, used);
  const char *value = keylen + 1 < used ? *kw + keylen + 1 : "";
  TAG_ATTRIBUTE *attr = static_cast<TAG_ATTRIBUTE *>(xzalloc(sizeof(TAG_ATTRIBUTE)));
  attr->key = xstrndup(*kw, keylen);
  attr->value = xstrdup(value);
  tmpbuf->used = 0;
  return attr;
}

TAG_ATTRIBUTE *info_tag_find(TAG_ATTRIBUTE *tag, const char *key) {
  for (; tag; tag = tag->next)
    if (strcmp(tag->key, key) == 0) return tag;
  return nullptr;
}

void info_tag_free(TAG_ATTRIBUTE *tag) {
  while (tag) {
    TAG_ATTRIBUTE *next = tag->next;
    free(tag->key);
    free(tag->value);
    free(tag);
    tag = next;
  }
}

namespace {

// KEY and AFTER both collect a key, but AFTER drops white space, so the gap between attributes
// stays out of the next key.
enum class AttrState { KEY, VALUE, QUOTED, AFTER };

bool is_space(const mbchar_t &c) {
  return c.valid && iswspace(static_cast<wint_t>(c.wc));
}

bool is_byte(const mbchar_t &c, char b) {
  return c.bytes == 1 && *c.ptr == b;
}

// Parses the attributes of a tag's arguments, last one first.
TAG_ATTRIBUTE *parse_attributes(const char *text) {
  TAG_ATTRIBUTE *list = nullptr;
  TEXT_BUFFER work;
  text_buffer_init(&work);
  char *kw = nullptr;
  AttrState state = AttrState::KEY;
  size_t len = strlen(text);
  const char *end = text + len;
  mbi_iterator it;
  mbi_init(it, text, len);
  auto add = [&](const mbchar_t &c) { text_buffer_add_string(&work, c.ptr, c.bytes); };
  auto found = [&] {
    TAG_ATTRIBUTE *attr = tag_found_keyword(&work, &kw);
    // Prepending means that of two attributes with the same key info_tag_find meets the later one
    // first.
    attr->next = list;
    list = attr;
  };
  while (mbi_avail(it)) {
    mbchar_t c = mbi_cur(it);
    mbi_advance(it);
    // Inside quotes "=" is an ordinary character of the value.
    if (is_byte(c, '=') && state != AttrState::QUOTED) {
      text_buffer_add_char(&work, '\0');
      state = AttrState::VALUE;
      const char *next = c.ptr + 1;
      if (next < end) {
        if (*next == '"')
          state = AttrState::QUOTED;
        else
          text_buffer_add_char(&work, *next);
        // The byte after "=" was consumed by hand, so the iterator restarts behind it.
        mbi_init(it, next + 1, static_cast<size_t>(end - next - 1));
      }
      continue;
    }
    switch (state) {
      case AttrState::KEY:
        add(c);
        break;
      case AttrState::VALUE:
        if (is_space(c)) {
          found();
          state = AttrState::AFTER;
        } else if (is_byte(c, '"')) {
          state = AttrState::QUOTED;
        } else {
          add(c);
        }
        break;
      case AttrState::QUOTED:
        if (is_byte(c, '"')) {
          found();
          state = AttrState::AFTER;
        } else if (is_byte(c, '\\')) {
          // The character after a backslash is taken literally, so an escaped quote does not end
          // the value.
          if (mbi_avail(it)) {
            add(mbi_cur(it));
            mbi_advance(it);
          }
        } else {
          add(c);
        }
        break;
      case AttrState::AFTER:
        if (!is_space(c)) add(c);
        break;
    }
  }
  text_buffer_free(&work);
  return list;
}

}  // namespace

int tag_image(char *text, TEXT_BUFFER *outbuf) {
  TAG_ATTRIBUTE *list = parse_attributes(text);
  TAG_ATTRIBUTE *shown = info_tag_find(list, "text");
  // Only a missing "text" falls back to "alt"; an empty one still wins.
  if (!shown) shown = info_tag_find(list, "alt");
  if (shown) text_buffer_add_string(outbuf, shown->value, strlen(shown->value));
  info_tag_free(list);
  // Returning 0 even without a value removes the tag from the text.
  return 0;
}

void handle_tag(const char *) {}
