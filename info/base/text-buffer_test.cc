#include "base/text-buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text_of(const TEXT_BUFFER &buf) {
  return std::string(buf.base, buf.used);
}

// Byte appends take exactly the room they need, never less than 512 bytes
// in all; formatted appends start at 512 and double until the text fits,
// NUL-terminated after it.
TEST(TextBuffer, GrowthAndTermination) {
  TEXT_BUFFER buf;
  text_buffer_init(&buf);
  EXPECT_EQ(0u, buf.size);
  EXPECT_EQ(3u, text_buffer_add_string(&buf, "a\0b", 3));
  EXPECT_EQ(512u, buf.size);
  EXPECT_EQ(600u, text_buffer_fill(&buf, '-', 600));
  EXPECT_EQ(603u, buf.size);
  text_buffer_add_char(&buf, 'z');
  EXPECT_EQ(604u, buf.size);
  EXPECT_EQ(std::string("a\0b", 3) + std::string(600, '-') + "z", text_of(buf));
  text_buffer_free(&buf);

  text_buffer_init(&buf);
  EXPECT_EQ(5u, text_buffer_printf(&buf, "%s=%d", "ab", 12));
  EXPECT_EQ(512u, buf.size);
  EXPECT_STREQ("ab=12", buf.base);
  const std::string long_text(1500, 'x');
  EXPECT_EQ(1500u, text_buffer_printf(&buf, "%s", long_text.c_str()));
  EXPECT_EQ(2048u, buf.size);
  EXPECT_EQ("ab=12" + long_text, text_of(buf));
  EXPECT_EQ('\0', buf.base[buf.used]);
  // A text that would leave no room for its NUL doubles the buffer too.
  const std::string rest(2048 - buf.used, 'y');
  EXPECT_EQ(rest.size(), text_buffer_printf(&buf, "%s", rest.c_str()));
  EXPECT_EQ(4096u, buf.size);
  EXPECT_EQ('\0', buf.base[buf.used]);
  text_buffer_free(&buf);
}

}  // namespace
