// A headless display opened from scratch for each test.
#pragma once
#include <gtest/gtest.h>

#include "graphics/library.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/video.h"
#include "support/headless_display.h"

class HeadlessDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    reset_display_state();
  }
  void TearDown() override {
    release_direct_draw();
    reset_display_state();
    host_headless_reset();
  }
  static void reset_display_state() {
    forget_display_state();
    Video_Mode_No = -1;
  }
  // Opens the display on the default device in 640 x 480, unlocked.
  void open_display() {
    enumerate_direct_draw_devices();
    ASSERT_EQ(init_direct_draw(), 1);
  }

 public:
  // The picture last shown, one pixel.
  static uint16_t front_pixel(int x, int y) {
    int w = 0, h = 0, pitch = 0;
    const uint16_t *front = host_headless_front(&w, &h, &pitch);
    if (!front || x >= w || y >= h) return 0xFFFF;
    return front[(size_t)y * pitch + x];
  }
};
