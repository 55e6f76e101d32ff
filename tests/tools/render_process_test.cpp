// kvtool render: the picture of a world and of one object from the default
// camera and from cameras given on the command line.
#include <gtest/gtest.h>

#include "command_lines.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned> pixels;   // top row first, as stored
  unsigned at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

struct RenderRun {
  int status = -1;
  std::vector<std::string> lines;
  Picture picture;
};

unsigned le(const std::vector<unsigned char> &b, size_t at, int bytes) {
  unsigned v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | b[at + k];
  return v;
}

// A 16- or 24-bit BMP, bottom-up or top-down.
Picture read_picture(const std::string &path) {
  Picture p;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return p;
  const int bytes = (int)le(b, 28, 2) / 8;
  if (bytes != 2 && bytes != 3) return p;
  unsigned offset = le(b, 10, 4);
  int w = (int)le(b, 18, 4), h = (int)le(b, 22, 4);
  bool bottom_up = h > 0;
  if (!bottom_up) h = -h;
  size_t row = ((size_t)w * bytes + 3) / 4 * 4;
  if (w <= 0 || h <= 0 || offset + row * h > b.size()) return p;
  p.width = w;
  p.height = h;
  p.pixels.resize((size_t)w * h);
  for (int y = 0; y < h; ++y) {
    size_t src = offset + row * (size_t)(bottom_up ? h - 1 - y : y);
    for (int x = 0; x < w; ++x) p.pixels[(size_t)y * w + x] = le(b, src + (size_t)bytes * x, bytes);
  }
  return p;
}

RenderRun render(const std::string &args) {
  RenderRun r;
  static int runs = 0;
  const std::string out = "rt" + std::to_string(getpid()) + "_" + std::to_string(runs++) + ".bmp";
  std::remove(out.c_str());
  r.status = read_command_lines(std::string(KV_KVTOOL) + " render " + args + " " + out + " 2>&1", &r.lines);
  if (r.status == -1) return r;
  r.picture = read_picture(out);
  std::remove(out.c_str());
  return r;
}

bool lists(const RenderRun &r, int object) {
  const std::string key = "object " + std::to_string(object) + " ";
  for (const std::string &l : r.lines)
    if (l.rfind(key, 0) == 0) return true;
  return false;
}

// Share of lit pixels in a rectangle.
double lit_share(const Picture &p, int x0, int y0, int x1, int y1) {
  if (x0 < 0 || y0 < 0 || x1 >= p.width || y1 >= p.height) return -1;
  int lit = 0, all = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x, ++all) lit += p.at(x, y) != 0;
  return all ? (double)lit / all : 0;
}

const std::string Data = KV_BUILD_DATA_DIR;

// Objects of the system world (2 .. n - 1): a mission's entries follow them.
int system_world_objects() {
  std::string command = std::string(KV_KVTOOL) + " world " + Data + "/SWEAPON.WOR 2>&1";
  FILE *p = popen(command.c_str(), "r");
  if (!p) return -1;
  char line[1024];
  int n = -1;
  while (fgets(line, sizeof line, p))
    if (sscanf(line, "objects %d", &n) == 1) break;
  while (fgets(line, sizeof line, p)) {
  }
  pclose(p);
  return n;
}

TEST(RenderTool, WorldFromACameraBeforeTheCubeShowsItsObjects) {
  // Just before the cube and the ship, a little to the left and above.
  RenderRun r = render("--world " + Data + "/RING.WOR --camera -100 437 48 0 0 0");
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.picture.width, 640);
  ASSERT_EQ(r.picture.height, 480);
  // the cube (the mission's sixth entry), the panel above it and the ship
  // beside it are in front of the camera; the system part of the universe
  // is not drawn
  const int first = system_world_objects();
  ASSERT_GT(first, 2);
  EXPECT_TRUE(lists(r, first + 5));
  EXPECT_TRUE(lists(r, first + 6));
  EXPECT_TRUE(lists(r, first + 8));
  for (int o : {2, 3, 4, 5, first - 1}) EXPECT_FALSE(lists(r, o)) << o;
  // the cube lies a little below the middle of the picture, the corners
  // show the dark sky
  EXPECT_GT(lit_share(r.picture, 322, 280, 340, 298), 0.9);
  EXPECT_LT(lit_share(r.picture, 0, 0, 100, 100), 0.1);
}

TEST(RenderTool, CameraPositionAndTurn) {
  // the cube object of 200 units at the origin: seen from 1000 units away
  // its front, 900 units off, is 100 x 320 / 900 = 35.6 pixels either side
  // of the centre
  RenderRun centred = render("--object " + Data + "/cube.3do --camera 0 0 -1000 0 0 0");
  ASSERT_EQ(centred.status, 0);
  EXPECT_GT(lit_share(centred.picture, 300, 220, 340, 260), 0.99);
  EXPECT_EQ(lit_share(centred.picture, 380, 220, 400, 260), 0.0);

  // the camera 300 units to the right: the front's centre moves left by
  // 300 x 320 / 900 = 106.7 pixels, to 213; the right side face shows, its
  // far edge at 320 - 200 x 320 / 1100 = 262
  RenderRun moved = render("--object " + Data + "/cube.3do --camera 300 0 -1000 0 0 0");
  ASSERT_EQ(moved.status, 0);
  EXPECT_GT(lit_share(moved.picture, 185, 220, 240, 260), 0.99);
  EXPECT_EQ(lit_share(moved.picture, 270, 220, 400, 260), 0.0);
  EXPECT_EQ(lit_share(moved.picture, 100, 220, 170, 260), 0.0);

  // half a turn: the camera looks away from the cube
  RenderRun away = render("--object " + Data + "/cube.3do --camera 0 0 -1000 8192 0 0");
  ASSERT_EQ(away.status, 0);
  EXPECT_FALSE(lists(away, 2));
  EXPECT_EQ(lit_share(away.picture, 0, 0, 639, 479), 0.0);
}

TEST(RenderTool, BadArgumentsAreRefused) {
  EXPECT_NE(render("--world").status, 0);
  EXPECT_NE(render("--world " + Data + "/RING.WOR --camera 1 2 x 0 0 0").status, 0);
  EXPECT_NE(render("--world " + Data + "/NO_SUCH.WOR").status, 0);
}

}  // namespace
