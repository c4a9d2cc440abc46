/*
 * Checks tilde expansion with HOME set and unset under HomeGuard, using the running user's own
 * password entry where a real user is needed.
 */
#include "document/tilde.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

std::string expand(const char *s) {
  char *e = tilde_expand_word(s);
  std::string r = e;
  free(e);
  return r;
}

// Runs the test body with HOME set to value (or unset for null), restoring it.
class HomeGuard {
 public:
  explicit HomeGuard(const char *value) {
    const char *old = getenv("HOME");
    // had_ keeps an unset HOME apart from an empty one, and the value is copied because changing
    // the environment may invalidate the pointer from getenv.
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv("HOME", value, 1);
    else
      unsetenv("HOME");
  }
  // Runs even when an ASSERT leaves the test early, so later tests see the former HOME.
  ~HomeGuard() {
    if (had_)
      setenv("HOME", old_.c_str(), 1);
    else
      unsetenv("HOME");
  }

 private:
  bool had_;
  std::string old_;
};

TEST(Tilde, ExpandWord) {
  HomeGuard home("/home/u");
  EXPECT_EQ("/home/u", expand("~"));
  EXPECT_EQ("/home/u/info/x", expand("~/info/x"));
  EXPECT_EQ("plain/~", expand("plain/~"));
  EXPECT_EQ("~nosuchuser-qm/x", expand("~nosuchuser-qm/x"));
  // A user name longer than any fixed buffer is looked up whole.
  std::string longname = "~" + std::string(5000, 'u') + "/x";
  EXPECT_EQ(longname, expand(longname.c_str()));
  EXPECT_EQ(nullptr, tilde_expand_word(nullptr));
  struct passwd *pw = getpwuid(getuid());
  ASSERT_NE(nullptr, pw);
  // Copied because the lookup inside expand may overwrite the static record pw points to.
  std::string name = pw->pw_name, dir = pw->pw_dir;
  EXPECT_EQ(dir + "/doc", expand(("~" + name + "/doc").c_str()));
}

TEST(Tilde, HomeUnsetUsesTheUserDatabase) {
  struct passwd *pw = getpwuid(getuid());
  ASSERT_NE(nullptr, pw);
  std::string dir = pw->pw_dir;
  HomeGuard home(nullptr);
  EXPECT_EQ(dir + "/x", expand("~/x"));
}

TEST(Tilde, ExpandString) {
  HomeGuard home("/h");
  EXPECT_EQ(0, tilde_find_prefix("~/a"));
  EXPECT_EQ(0, tilde_find_prefix(""));
  // The "~" at offset 2 does not count; without one at the start the result is the whole length.
  EXPECT_EQ(3, tilde_find_prefix("a/~"));
  EXPECT_EQ(4, tilde_find_suffix("~abc/d"));
  // In "~/a:b" only the "~" is replaced, and the ":" does not start a new word.
  for (auto [in, out] : {std::pair{"~/a:b", "/h/a:b"}, {"x/~", "x/~"}, {"", ""}}) {
    char *e = tilde_expand(in);
    EXPECT_EQ(std::string(out), e) << in;
    free(e);
  }
}

}  // namespace
