// The graphics self-test, run through with a key for every wait; at each
// wait the test notes what the screen and the test picture show.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/messages.h"
#include "selftest_fixture.h"
#include "support/log_file.h"

namespace {

struct Snapshot {
  std::vector<u16> front;   // 640 x 480, the picture presented
  std::vector<u16> image;   // the test picture's pixels, when it is loaded
  i32 image_width = 0;
};

std::vector<Snapshot> Snapshots;

i32 test_picture() {
  for (i32 n = 0; n < Nof_Img; n++)
    if (strcmp(Image_Table[n].Name, "PAU1") == 0) return n;
  return -1;
}

// Called after every wait for a key: notes the pictures and keeps two keys
// waiting, so a status line's wait in between has its key too.
void note_and_feed() {
  Snapshot s;
  int w = 0, h = 0, pitch = 0;
  const u16 *f = host_headless_front(&w, &h, &pitch);
  if (f)
    for (int y = 0; y < h; y++) s.front.insert(s.front.end(), f + (size_t)y * pitch, f + (size_t)y * pitch + w);
  i32 n = test_picture();
  if (n >= 0) {
    const Image &img = Image_Table[n];
    s.image.assign(img.Bmp, img.Bmp + (size_t)img.Width * img.Height);
    s.image_width = img.Width;
  }
  Snapshots.push_back(std::move(s));
  // A run that waits far more often than the test has steps is stopped.
  if (Snapshots.size() > 200) Quit_Flag = 1;
  while (((Key_Write - Key_Read) & (KEY_RING_SIZE - 1)) < 2) push_key(13);
}

// 5-5-5 pixel of an 8-bit colour.
u16 rgb(u32 r, u32 g, u32 b) { return (u16)(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)); }

struct GraphicsSelfTest : SelfTestScreen {
  void SetUp() override {
    SelfTestScreen::SetUp();
    Snapshots.clear();
    set_key_hook(note_and_feed);
    push_key(13);
    push_key(13);
  }
  static u16 front(const Snapshot &s, i32 x, i32 y) { return s.front.at((size_t)y * 640 + (size_t)x); }
  static u16 image(const Snapshot &s, i32 x, i32 y) { return s.image.at((size_t)y * s.image_width + (size_t)x); }
};

// Waits of one pass: the output chosen, "before", steps 1 to 8, the four
// image groups of step 9, "after".
enum { WAIT_CHOSEN, WAIT_BEFORE, WAIT_CLEARS, WAIT_POINTS, WAIT_TEXT, WAIT_LINES, WAIT_READ_BACK,
       WAIT_DOTTED, WAIT_FONTS, WAIT_BOXES, WAIT_STRETCHED, WAIT_COMBINED, WAIT_COPIED,
       WAIT_TRANSPARENT, WAIT_AFTER, WAITS_A_PASS };

// The point pattern of step 2 on an output of w x h: colours x, x << 5 and
// x << 10 along the top, middle and bottom rows, then y, y << 5 and y << 10
// down the left, middle and right columns.
template <typename Pixel>
void expect_points(Pixel pixel, i32 w, i32 h) {
  i32 cx = (w - 1) >> 1, cy = (h - 1) >> 1;
  for (i32 x = 1; x < w - 1; x++) {
    if (x == cx) continue;
    ASSERT_EQ(pixel(x, 0), (u16)x) << x;
    ASSERT_EQ(pixel(x, cy), (u16)(x << 5)) << x;
    ASSERT_EQ(pixel(x, h - 1), (u16)(x << 10)) << x;
  }
  for (i32 y = 0; y < h; y++) {
    ASSERT_EQ(pixel(0, y), (u16)y) << y;
    ASSERT_EQ(pixel(cx, y), (u16)(y << 5)) << y;
    ASSERT_EQ(pixel(w - 1, y), (u16)(y << 10)) << y;
  }
}

TEST_F(GraphicsSelfTest, BothPassesDrawWhereTheStepsSay) {
  run_graphics_self_test();
  ASSERT_EQ(Quit_Flag, 0);
  ASSERT_EQ(Snapshots.size(), (size_t)(2 * WAITS_A_PASS));
  EXPECT_EQ(Screen_Buffering_Mode, 1);
  EXPECT_EQ(Graphic_Buffer_Is_Video, 1);

  // Pass 0, on the screen (blit mode: each step is presented as drawn).
  const Snapshot *pass = &Snapshots[0];
  expect_points([&](i32 x, i32 y) { return front(pass[WAIT_POINTS], x, y); }, 640, 480);
  // Step 4: every line from (x, 0) to (639 - x, 479) is inside for x
  // 0..639 and ends in colour x; where the lines are steep, row 0 holds
  // only its own start.
  for (i32 x = 100; x <= 540; x++) ASSERT_EQ(front(pass[WAIT_LINES], x, 0), (u16)x) << x;
  // Step 5 moved the picture one row down; row 0 took the nothing above it.
  for (i32 x = 100; x <= 540; x++) {
    ASSERT_EQ(front(pass[WAIT_READ_BACK], x, 1), (u16)x) << x;
    ASSERT_EQ(front(pass[WAIT_READ_BACK], x, 0), 0) << x;
  }
  // Step 8: four nested frames from the edges, and framed boxes; a box over
  // an edge is not drawn at all.
  const u16 frame_colors[4] = {0x7FFF, 0x7C00, 0x03E0, 0x001F};
  const Snapshot &boxes = pass[WAIT_BOXES];
  for (i32 o = 0; o < 4; o++) {
    EXPECT_EQ(front(boxes, o, 240), frame_colors[o]) << o;
    EXPECT_EQ(front(boxes, 639 - o, 240), frame_colors[o]) << o;
    EXPECT_EQ(front(boxes, 320, o), frame_colors[o]) << o;
    EXPECT_EQ(front(boxes, 320, 479 - o), frame_colors[o]) << o;
    i32 bx = 20 + o * 70, by = 20 + o * 50;
    EXPECT_EQ(front(boxes, bx, by), frame_colors[o]) << o;
    EXPECT_EQ(front(boxes, bx + 59, by + 39), frame_colors[o]) << o;
    EXPECT_EQ(front(boxes, bx + 30, by + 20), 0) << o;   // the inside in the background colour
  }
  EXPECT_EQ(front(boxes, 609, 459), 0);   // the box over the bottom-right corner
  EXPECT_EQ(front(boxes, 620, 470), 0);
  // Step 9: the arrow copied plainly at (10, 10).
  i32 arrow = -1;
  for (i32 n = Nof_Img - 1; n >= 0 && arrow < 0; n--)
    if (strcmp(Image_Table[n].Name, "arrow") == 0) arrow = n;
  ASSERT_GE(arrow, 0);
  const Image &a = Image_Table[arrow];
  for (i32 y = 0; y < a.Height; y++)
    for (i32 x = 0; x < a.Width; x++)
      ASSERT_EQ(front(pass[WAIT_COPIED], 10 + x, 10 + y), a.Bmp[(size_t)y * a.Width + x]) << x << "," << y;

  // Pass 1, in the test picture.
  pass = &Snapshots[WAITS_A_PASS];
  const Snapshot &chosen = pass[WAIT_CHOSEN];
  ASSERT_EQ(chosen.image_width, 320);
  ASSERT_EQ(chosen.image.size(), (size_t)320 * 200);
  // The picture as drawn: colour bars over the top 120 rows, a grey ramp,
  // a checker at the bottom, a grid every 40 pixels and a ring.
  const struct { i32 x, y; u16 pixel; } picture[] = {
    {20, 10, rgb(255, 255, 255)}, {60, 10, rgb(255, 255, 0)}, {100, 10, rgb(0, 255, 255)},
    {220, 10, rgb(255, 0, 0)},    {300, 10, rgb(16, 16, 16)}, {40, 10, rgb(96, 96, 96)},
    {10, 80, rgb(96, 96, 96)},    {319, 199, rgb(96, 96, 96)}, {161, 130, rgb(128, 128, 128)},
    {5, 165, rgb(40, 40, 200)},   {15, 165, rgb(200, 40, 40)}, {230, 100, rgb(255, 128, 0)},
  };
  for (const auto &p : picture) EXPECT_EQ(image(chosen, p.x, p.y), p.pixel) << p.x << "," << p.y;
  expect_points([&](i32 x, i32 y) { return image(pass[WAIT_POINTS], x, y); }, 320, 200);
  for (i32 x = 1; x < 319; x++) ASSERT_EQ(image(pass[WAIT_READ_BACK], x, 0), 0) << x;

  std::string log = read_log_file();
  for (const char *line : {"screen Graphic_Buffer = ", "image Graphic_Buffer = ", "before Graphic_Buffer = ",
                           "after  Graphic_Buffer = "})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(GraphicsSelfTest, WithoutTheTestPictureTheSecondPassDrawsOnTheScreen) {
  std::filesystem::remove("PAU1.bmp");
  run_graphics_self_test();
  ASSERT_EQ(Quit_Flag, 0);
  // Pass 1 has no wait for the chosen picture; its status line takes a key.
  ASSERT_EQ(Snapshots.size(), (size_t)(2 * WAITS_A_PASS - 1));
  std::string log = read_log_file();
  EXPECT_NE(log.find("Could not load image for testing..."), std::string::npos);
  EXPECT_EQ(log.find("image Graphic_Buffer = "), std::string::npos);
  const Snapshot *pass = &Snapshots[WAITS_A_PASS - 1];
  expect_points([&](i32 x, i32 y) { return front(pass[WAIT_POINTS], x, y); }, 640, 480);
}

TEST_F(GraphicsSelfTest, AQuitEndsEveryWait) {
  Quit_Flag = 1;
  remove_key_hook();
  reset_key_ring();
  run_graphics_self_test();   // returns: each wait ends with Escape
  EXPECT_EQ(Graphic_Buffer_Is_Video, 1);
  EXPECT_EQ(Screen_Buffering_Mode, 1);
}

}  // namespace
