// The message compiler: numbered UTF-8 sources into language files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "graphics/gfx_test_util.h"

namespace {

void write_text(const char *name, const std::string &text) {
  std::ofstream f(name, std::ios::binary);
  f << text;
}

std::string read_bytes(const char *name) {
  std::ifstream f(name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

int msgbin(const char *source, const char *out, int entries, int bytes) {
  std::string cmd = std::string(KV_KVTOOL) + " msgbin " + source + " " + out + " " +
                    std::to_string(entries) + " " + std::to_string(bytes) + " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

TEST(Msgbin, GapsBecomeEmptyStringsAndAccentsCodePage437) {
  gfx_test::TestDir here;
  write_text("src.txt", "# comment\n\n1 caf\xC3\xA9 \xC3\xA0 \xC3\xA7\xC3\xAA\xC3\xB4\xC3\xB9\n3 %s done\n");
  ASSERT_EQ(msgbin("src.txt", "out.BIN", 10, 100), 0);
  // 0 empty, 1 the text (e acute 130, a grave 133, c cedilla 135, e circumflex
  // 136, o circumflex 147, u grave 151), 2 empty, 3.
  std::string expected = std::string("\0", 1) + "caf\x82 \x85 \x87\x88\x93\x97" + std::string("\0\0", 2) +
                         "%s done" + std::string("\0", 1);
  EXPECT_EQ(read_bytes("out.BIN"), expected);
}

TEST(Msgbin, RefusedSources) {
  gfx_test::TestDir here;
  struct Case { const char *text; int entries, bytes; };
  const Case cases[] = {
      {"2 b\n1 a\n", 10, 100},                 // numbers must rise
      {"x no number\n", 10, 100},
      {"1 \xE2\x82\xAC euro\n", 10, 100},      // not in the fonts' code page
      {"1 \xC3\n", 10, 100},                   // broken UTF-8
      {"8 a\n", 10, 100},                      // 9 messages: the loader takes 8 of 10 entries
      {"1 0123456789\n", 10, 12},              // 12 bytes: the loader takes 10
  };
  for (const Case &c : cases) {
    write_text("bad.txt", c.text);
    remove("bad.BIN");
    EXPECT_NE(msgbin("bad.txt", "bad.BIN", c.entries, c.bytes), 0) << c.text;
    EXPECT_FALSE(std::ifstream("bad.BIN").good()) << c.text;
  }
  write_text("ok.txt", "7 a\n");
  EXPECT_EQ(msgbin("ok.txt", "ok.BIN", 10, 100), 0);
  write_text("ok.txt", "1 012345678\n");   // 1 + 10 bytes
  EXPECT_EQ(msgbin("ok.txt", "ok.BIN", 10, 13), 0);
}

// The sample screen of every font and primitive is written as a 640 x 480
// 24-bit picture.
TEST(TextTool, WritesTheSampleScreen) {
  gfx_test::TestDir here;
  std::string cmd = std::string(KV_KVTOOL) + " text sample.bmp " + KV_BUILD_DATA_DIR + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string bmp = read_bytes("sample.bmp");
  ASSERT_EQ(bmp.size(), 54u + 640u * 480u * 3u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  auto le32 = [&](size_t at) {
    return (unsigned)(unsigned char)bmp[at] | (unsigned)(unsigned char)bmp[at + 1] << 8 |
           (unsigned)(unsigned char)bmp[at + 2] << 16 | (unsigned)(unsigned char)bmp[at + 3] << 24;
  };
  EXPECT_EQ(le32(18), 640u);
  EXPECT_EQ(le32(22), 480u);
  EXPECT_EQ((unsigned char)bmp[28], 24);
}

}  // namespace
