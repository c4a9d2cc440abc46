/*
 * Turns a leading "~" or "~user" into a home directory: tilde_expand cuts out the word before the
 * first "/", and tilde_expand_word looks the directory up and appends whatever follows the word.
 */
#include "document/tilde.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "xalloc.h"

char *tilde_expand_word(const char *name) {
  if (!name) return nullptr;
  if (name[0] != '~') return xstrdup(name);
  // Points at the first "/" or at the terminator; for "~user/x" the name looked up is "user" and
  // "/x" is appended at the end.
  const char *rest = strchrnul(name + 1, '/');
  std::string home;
  if (rest == name + 1) {
    // "~" alone or "~/...": the user's own home directory.
    if (const char *env = getenv("HOME")) {
      home = env;
    } else if (struct passwd *pw = getpwuid(getuid())) {
      home = pw->pw_dir;
    }
    endpwent();
  } else {
    // "~user": a user name of any length.
    std::string user(name + 1, rest - (name + 1));
    struct passwd *pw = getpwnam(user.c_str());
    if (!pw) {
      endpwent();
      return xstrdup(name);
    }
    // Copied before endpwent, because the record belongs to the library.
    home = pw->pw_dir;
    endpwent();
  }
  home += rest;
  return xstrdup(home.c_str());
}

int tilde_find_prefix(const char *string) {
  if (!*string || string[0] == '~') return 0;
  return static_cast<int>(strlen(string));
}

int tilde_find_suffix(const char *string) {
  return static_cast<int>(strchrnul(string, '/') - string);
}

char *tilde_expand(const char *string) {
  int start = tilde_find_prefix(string);
  // start is 0 or the string's length, so this byte is "~" or the terminator, and past this test
  // start is 0.
  if (string[start] != '~') return xstrdup(string);
  int len = tilde_find_suffix(string + start);
  std::string word(string + start, static_cast<size_t>(len));
  char *expanded = tilde_expand_word(word.c_str());
  std::string result =
      std::string(string, static_cast<size_t>(start)) + expanded + (string + start + len);
  free(expanded);
  return xstrdup(result.c_str());
}
