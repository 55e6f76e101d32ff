// kvtool render with and without --device, compared pixel by pixel in
// 5-bit channels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device_compare.h"

namespace {

using namespace dev_compare;

// A 24-bit picture of W x H as 5-bit channels at 10, 5, 0; empty when the
// file is not one.
std::vector<u16> read_picture(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<u8> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto le32 = [&](size_t at) { return (u32)d[at] | (u32)d[at + 1] << 8 | (u32)d[at + 2] << 16 | (u32)d[at + 3] << 24; };
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return {};
  u32 offset = le32(10), w = le32(18), h = le32(22), bits = d[28] | d[29] << 8;
  if (w != (u32)W || h != (u32)H || bits != 24 || offset + (size_t)W * H * 3 > d.size()) return {};
  std::vector<u16> out((size_t)W * H);
  for (size_t i = 0; i < out.size(); ++i) {
    const u8 *p = &d[offset + 3 * i];
    out[i] = (u16)((p[2] >> 3) << 10 | (p[1] >> 3) << 5 | (p[0] >> 3));
  }
  return out;
}

// kvtool render draws the same objects and world both ways. Inside the
// drawn area the faces agree; the RING world's twisted quad is filled by
// the software edge walk and by the device's fan differently, so its share
// inside is lower.
TEST(DeviceCompareTool, RenderWithAndWithoutTheDeviceAgree) {
  char tmpl[] = "/tmp/kv-render-device-XXXXXX";
  const char *dir = mkdtemp(tmpl);
  ASSERT_NE(dir, nullptr);
  // The world from near its cube, so that edges are a small share of what
  // is drawn.
  struct Case { const char *kind, *file, *camera; f64 inside; } cases[] = {
      {"--object", "cube.3do", "", 0.95},
      {"--object", "panel.3do", "", 0.95},
      {"--world", "RING.WOR", " --camera 200 150 2200 0 0 0", 0.9}};
  for (const Case &c : cases) {
    std::string in = std::string(KV_BUILD_DATA_DIR) + "/" + c.file;
    std::string soft = std::string(dir) + "/soft.bmp", dev = std::string(dir) + "/dev.bmp";
    std::string cmd = std::string(KV_KVTOOL) + " render " + c.kind + " " + in + " " + soft + c.camera + " > /dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    cmd = std::string(KV_KVTOOL) + " render " + c.kind + " " + in + " " + dev + c.camera + " --device > /dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    std::vector<u16> a = read_picture(soft), b = read_picture(dev);
    ASSERT_EQ(a.size(), (size_t)W * H);
    ASSERT_EQ(b.size(), (size_t)W * H);
    Agreement r = compare(a, b);
    EXPECT_GT(r.covered, 1000) << c.file;
    EXPECT_GE(r.share(), 0.98) << c.file;
    EXPECT_GE(r.covered_share(), c.inside) << c.file;
    remove(soft.c_str());
    remove(dev.c_str());
  }
  rmdir(dir);
}

}  // namespace
