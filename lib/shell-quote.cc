/*
 * Copies byte by byte: it's becomes 'it'\''s', and an empty word becomes ''.
 */
#include "shell-quote.h"

std::string shell_quote(std::string_view word) {
  std::string out;
  out.reserve(word.size() + 2);
  out += '\'';
  for (char c : word) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}
