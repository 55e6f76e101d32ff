#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "core/format.h"

namespace {

// A caller as the game's writers are: its own fixed array.
std::string through_small_writer(const char *format, ...) KV_PRINTF(1, 2);
std::string through_small_writer(const char *format, ...) {
  char text[8];
  memset(text, '#', sizeof text);
  FORMAT_ARGS_INTO(text, format);
  return std::string(text, strnlen(text, sizeof text));   // strnlen: a missing terminator shows
}

TEST(FormatInto, KeepsWhatFitsAndSaysWhenCut) {
  struct Case {
    size_t size;
    const char *expected;
    bool cut;
  };
  // "abc" and 12 make the 5 characters "abc12".
  const Case cases[] = {
      {16, "abc12", false},   // room to spare
      {6, "abc12", false},    // exact fit: five and the terminator
      {5, "abc1", true},      // one past: the last character goes
      {2, "a", true},
      {1, "", true},          // only the terminator fits
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    char out[32];
    memset(out, '#', sizeof out);
    const Format_Result r = format_into(out, c.size, "%s%d", "abc", 12);
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(r.length, strlen(c.expected));
    EXPECT_EQ(r.cut, c.cut);
    EXPECT_EQ(out[c.size], '#');   // nothing past the buffer
  }
}

TEST(FormatInto, EmptyNullAndZeroSizedBuffers) {
  char out[4] = {'#', '#', '#', '#'};
  Format_Result r = format_into(out, sizeof out, "%s", "");
  EXPECT_STREQ(out, "");
  EXPECT_EQ(r.length, 0u);
  EXPECT_FALSE(r.cut);

  memset(out, '#', sizeof out);
  va_list none{};
  r = format_args_into(out, sizeof out, nullptr, none);
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(r.cut);

  // No room at all: nothing is written, and a text that had to go is cut.
  memset(out, '#', sizeof out);
  r = format_into(out, 0, "%d", 7);
  EXPECT_EQ(out[0], '#');
  EXPECT_EQ(r.length, 0u);
  EXPECT_TRUE(r.cut);
  r = format_into(out, 0, "%s", "");
  EXPECT_FALSE(r.cut);
}

TEST(FormatInto, LongPeerTextIsCutAtTheBufferEnd) {
  // A name sent by another player may be any length.
  const std::string peer(300, 'p');
  char line[256];
  const Format_Result r = format_into(line, sizeof line, "%s joined", peer.c_str());
  EXPECT_EQ(std::string(line), std::string(255, 'p'));
  EXPECT_EQ(r.length, 255u);
  EXPECT_TRUE(r.cut);
}

TEST(FormatInto, RefusedFormatLeavesAnEmptyText) {
  // A wide character the C locale cannot write makes vsnprintf fail.
  const std::string locale = setlocale(LC_ALL, nullptr);
  setlocale(LC_ALL, "C");
  const wchar_t wide[] = {0x4e2d, 0};
  char out[16];
  memset(out, '#', sizeof out);
  const Format_Result r = format_into(out, sizeof out, "a%lsb", wide);
  setlocale(LC_ALL, locale.c_str());
  EXPECT_STREQ(out, "");
  EXPECT_EQ(r.length, 0u);
  EXPECT_TRUE(r.cut);
}

TEST(FormatInto, WritersUseTheirArraySize) {
  EXPECT_EQ(through_small_writer("%d-%s", 42, "ok"), "42-ok");
  EXPECT_EQ(through_small_writer("%s", "abcdefghij"), "abcdefg");   // 7 and the terminator
}

}  // namespace
