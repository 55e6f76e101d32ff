// kvtool bmp: size and pixel hash of a picture, or the reader's message.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/types.h"

namespace {

struct Tool_Run {
  int status;
  std::string out;
};

Tool_Run run_tool(const std::string &args) {
  std::string cmd = std::string(KV_KVTOOL) + " " + args + " 2>&1";
  FILE *p = popen(cmd.c_str(), "r");
  Tool_Run r{-1, ""};
  if (!p) return r;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) r.out += buf;
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// A bottom-up 24-bit file of width x height whose pixel (x, y) has blue
// 8x, green 8y, red 255.
std::vector<u8> picture(int width, int height) {
  std::vector<u8> f = {'B', 'M'};
  auto d = [&](u32 v) {
    for (int k = 0; k < 4; k++) f.push_back(static_cast<u8>(v >> (8 * k)));
  };
  auto w = [&](u32 v) {
    f.push_back(static_cast<u8>(v));
    f.push_back(static_cast<u8>(v >> 8));
  };
  d(0);
  w(0);
  w(0);
  d(54);
  d(40);
  d(static_cast<u32>(width));
  d(static_cast<u32>(height));
  w(1);
  w(24);
  for (int k = 0; k < 6; k++) d(0);
  for (int y = height - 1; y >= 0; y--) {
    for (int x = 0; x < width; x++) {
      f.push_back(static_cast<u8>(8 * x));
      f.push_back(static_cast<u8>(8 * y));
      f.push_back(255);
    }
    for (int k = 0; k < width % 4; k++) f.push_back(0);
  }
  return f;
}

class KvtoolBmp : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv-toolbmp-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  std::string put(const std::string &name, const std::vector<u8> &bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string dir_;
};

TEST_F(KvtoolBmp, PrintsSizeAndHashOfThe555Pixels) {
  const int width = 3, height = 2;
  std::string path = put("Pic.BMP", picture(width, height));
  // The hash computed here from the picture: 5-5-5 pixels, red at bit 10,
  // top row first, each pixel low byte first.
  u64 h = 0xcbf29ce484222325ull;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      u16 p = static_cast<u16>((31 << 10) | ((8 * y >> 3) << 5) | (8 * x >> 3));
      h = (h ^ (p & 0xFF)) * 0x100000001b3ull;
      h = (h ^ (p >> 8)) * 0x100000001b3ull;
    }
  char expected[64];
  snprintf(expected, sizeof expected, "3 2\nFNV1A64 %016llx\n", static_cast<unsigned long long>(h));
  Tool_Run r = run_tool("bmp " + path);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, expected);
  // The tool leaves nothing beside the file (no log, no packaging script).
  EXPECT_NE(access((dir_ + "/Pic.BMP").c_str(), F_OK), -1);
  EXPECT_EQ(access((dir_ + "/error.out").c_str(), F_OK), -1);
  EXPECT_EQ(access((dir_ + "/prepkv.dat").c_str(), F_OK), -1);
  EXPECT_NE(run_tool("bmp " + dir_ + "/missing.bmp").status, 0);
}

TEST_F(KvtoolBmp, RefusedFileShowsTheMessage) {
  std::vector<u8> bytes = picture(2, 2);
  bytes[28] = 16;   // 16 bits a pixel
  std::string path = put("deep.bmp", bytes);
  Tool_Run r = run_tool("bmp " + path);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("'deep.bmp' BMP 1002: 1 16 0 0 0 2 2"), std::string::npos) << r.out;
}

}  // namespace
