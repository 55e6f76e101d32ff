// The display test: one step a call, driven by scripted keys.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/dispatch.h"
#include "selftest_fixture.h"
#include "sound/dsound.h"

namespace {

// The pattern puts the value x at (x + offset, y) for x 0..255 and y
// 100..149, for an offset of 0..60: the offset found in the picture, or -1.
template <typename Pixel>
i32 pattern_offset(Pixel pixel, i32 width) {
  for (i32 o = 0; o <= 60; o++) {
    bool all = true;
    for (i32 y = 100; y < 150 && all; y += 7)
      for (i32 x = 0; x < 256 && x + o < width && all; x++) all = pixel(x + o, y) == (u16)x;
    if (all && pixel(o, 100) == 0 && pixel(o + 255, 149) == 255) return o;
  }
  return -1;
}

i32 back_offset() { return pattern_offset(SelfTestScreen::back_pixel, (i32)Current_Video_Mode.Width); }
i32 front_offset() {
  int w = 0;
  host_headless_front(&w, nullptr, nullptr);
  return pattern_offset(HeadlessDisplay::front_pixel, w);
}

// The counter line "[ppppp] fffff" at row 0, column 20, as the back buffer
// holds it.
std::vector<u16> counter_cells() {
  std::vector<u16> cells;
  for (i32 y = 0; y < Char_Height; y++)
    for (i32 x = 20 * Char_Width; x < 33 * Char_Width; x++) cells.push_back(SelfTestScreen::back_pixel(x, y));
  return cells;
}

// The same line for the given numbers, printed into memory of the screen's
// size with the same font, mode and colours.
std::vector<u16> printed_counter(i32 pump, i32 frame) {
  i32 w = (i32)Current_Video_Mode.Width;
  std::vector<u16> memory((size_t)w * (size_t)Char_Height, 0);
  set_graphic_output((u8 *)memory.data(), w, Char_Height, w * 2);
  set_auto_update(0);
  print_at_cell(0, 20, "[%05d] %05d", pump, frame);
  set_graphic_output_to_screen();
  std::vector<u16> cells;
  for (i32 y = 0; y < Char_Height; y++)
    for (i32 x = 20 * Char_Width; x < 33 * Char_Width; x++) cells.push_back(memory[(size_t)y * w + x]);
  return cells;
}

std::vector<u8> sound_bytes(u32 count) {
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  std::vector<u8> bytes;
  if (host_sound_lock(0, count, &p1, &n1, &p2, &n2) != HOST_OK) return bytes;
  bytes.assign((u8 *)p1, (u8 *)p1 + n1);
  host_sound_unlock();
  return bytes;
}

using DisplayTestStep = SelfTestScreen;

TEST_F(DisplayTestStep, TheModeKeysSwitchModesAndEscapeQuits) {
  const struct { i32 key; i32 mode; u32 w, h; } script[] = {
    {0, 2, 640, 480},   {'2', 1, 640, 400}, {0, 1, 640, 400}, {'3', 0, 320, 200},
    {0, 0, 320, 200},   {'1', 2, 640, 480}, {'4', 0, 320, 200},   // 320 x 240 is no mode: mode 0 is set
    {0, 0, 320, 200},   {27, 0, 320, 200},
  };
  for (const auto &s : script) {
    ASSERT_EQ(Quit_Flag, 0) << s.key;
    if (s.key) push_key(s.key);
    display_test_step();
    EXPECT_EQ(key_available(), 0) << s.key;
    EXPECT_EQ(Video_Mode_No, s.mode) << s.key;
    EXPECT_EQ(Current_Video_Mode.Width, s.w) << s.key;
    EXPECT_EQ(Current_Video_Mode.Height, s.h) << s.key;
    EXPECT_EQ(Screen_Locked, 1) << s.key;
    if (s.key == 0 || s.key == 27) {
      EXPECT_GE(back_offset(), 0) << s.key;   // the pattern fits each mode
    }
  }
  EXPECT_EQ(Quit_Flag, 1);
}

TEST_F(DisplayTestStep, ThePatternMovesOneColumnAStepAndTheFlipShowsTheLastStep) {
  display_test_step();
  i32 first = back_offset();
  ASSERT_GE(first, 0);
  for (i32 i = 1; i <= 70; i++) {   // past the wrap after 60
    display_test_step();
    EXPECT_EQ(back_offset(), (first + i) % 61) << i;
    // The step flipped first: the front shows what the step before drew.
    EXPECT_EQ(front_offset(), (first + i - 1) % 61) << i;
  }
  // Only the pattern and the counter line were drawn on the cleared buffer.
  for (i32 y = 20; y < 100; y++)
    for (i32 x = 0; x < 640; x += 3) ASSERT_EQ(back_pixel(x, y), 0) << x << "," << y;
}

TEST_F(DisplayTestStep, TheCounterLineShowsThePumpCountAndAFrameNumber) {
  display_test_step();
  std::vector<u16> shown = counter_cells();
  i32 frame = -1;
  for (i32 f = 0; f < 1000 && frame < 0; f++)
    if (printed_counter(Pump_Count, f) == shown) frame = f;
  ASSERT_GE(frame, 0) << "no counter line at row 0, column 20";
  // The frame number goes up by one a step and runs 0..999.
  for (i32 i = 1; i <= 1001; i++) {
    display_test_step();
    if (i % 100 == 0 || (frame + i) % 1000 < 2) {
      ASSERT_EQ(counter_cells(), printed_counter(Pump_Count, (frame + i) % 1000)) << i;
    }
  }
  // Nothing left of the line.
  for (i32 y = 0; y < Char_Height; y++)
    for (i32 x = 0; x < 20 * Char_Width; x++) ASSERT_EQ(back_pixel(x, y), 0) << x << "," << y;
}

TEST_F(DisplayTestStep, Keys9And0WriteARampAndSilenceIntoTheSoundBuffer) {
  ASSERT_EQ(init_direct_sound(1, 22050, 8), 1);
  Sound_On = 1;   // as start-up does after the device opened
  push_key('9');
  display_test_step();
  std::vector<u8> ramp = sound_bytes(100);
  ASSERT_EQ(ramp.size(), 100u);
  for (u32 i = 0; i < 100; i++) EXPECT_EQ(ramp[i], i) << i;
  push_key('0');
  display_test_step();
  std::vector<u8> silence = sound_bytes(100);
  ASSERT_EQ(silence.size(), 100u);
  for (u32 i = 0; i < 100; i++) EXPECT_EQ(silence[i], 128) << i;
  stop_sound_device();
}

}  // namespace
