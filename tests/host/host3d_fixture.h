// A headless display with the 3D device on its back buffer, and small
// helpers to read pixels and to make vertices.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/host.h"
#include "host/host3d.h"

class Device3D : public ::testing::Test {
 protected:
  HostSurface *primary = nullptr, *back = nullptr;
  Host3DDevice *dev = nullptr;
  static constexpr uint16_t BACKGROUND = 0x1234 & 0x7FFF;

  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
  }
  void TearDown() override { host_headless_reset(); }

  // 640 x 480, 5-5-5, the device made (hardware unless told), the back
  // buffer filled with BACKGROUND, a scene open with plain states.
  void open(int hardware = 1, int pitch_bytes = 0) {
    if (pitch_bytes) host_headless_set_pitch(pitch_bytes);
    ASSERT_EQ(host_display_open(0), HOST_OK);
    ASSERT_EQ(host_display_set_mode(640, 480), HOST_OK);
    ASSERT_EQ(host_create_flipping_surfaces(&primary, &back), HOST_OK);
    ASSERT_EQ(host_surface_fill(back, nullptr, BACKGROUND), HOST_OK);
    ASSERT_EQ(host3d_device_create(back, hardware, &dev), HOST_OK);
    ASSERT_EQ(host3d_begin_scene(dev), HOST_OK);
    state(HOST3D_RS_DITHERENABLE, 0);
    state(HOST3D_RS_TEXTUREMAG, HOST3D_FILTER_NEAREST);
    state(HOST3D_RS_TEXTUREMIN, HOST3D_FILTER_NEAREST);
  }
  // The target filled between two scenes (a fill waits for no scene).
  void clear(uint16_t colour) {
    ASSERT_EQ(host3d_end_scene(dev), HOST_OK);
    ASSERT_EQ(host_surface_fill(back, nullptr, colour), HOST_OK);
    ASSERT_EQ(host3d_begin_scene(dev), HOST_OK);
  }
  void state(uint32_t s, uint32_t v) { ASSERT_EQ(host3d_set_render_state(dev, s, v), HOST_OK); }

  // The whole back buffer, row after row, pitch included.
  std::vector<uint16_t> snapshot() {
    HostSurfaceDesc d;
    EXPECT_EQ(host3d_end_scene(dev), HOST_OK);
    EXPECT_EQ(host_surface_lock(back, &d), HOST_OK);
    std::vector<uint16_t> out((size_t)d.pitch / 2 * d.height);
    memcpy(out.data(), d.memory, out.size() * 2);
    EXPECT_EQ(host_surface_unlock(back), HOST_OK);
    EXPECT_EQ(host3d_begin_scene(dev), HOST_OK);
    return out;
  }
  int stride() {
    HostSurfaceDesc d;
    host_surface_desc(back, &d);
    return d.pitch / 2;
  }
  uint16_t pixel(int x, int y) { return snapshot()[(size_t)y * stride() + x]; }

  static Host3DVertex vtx(float x, float y, uint32_t color, float u = 0, float v = 0, float rhw = 1.0f,
                          uint32_t specular = 0) {
    return Host3DVertex{x, y, 0.5f, rhw, color, specular, u, v};
  }
  int32_t draw(uint32_t prim, const std::vector<Host3DVertex> &v) {
    return host3d_draw_primitive(dev, prim, HOST3D_TLVERTEX, v.data(), (uint32_t)v.size(), HOST3D_DP_DONOTCLIP);
  }

  // 5-5-5 channels of a pixel.
  static int red5(uint16_t p) { return (p >> 10) & 31; }
  static int green5(uint16_t p) { return (p >> 5) & 31; }
  static int blue5(uint16_t p) { return p & 31; }
  static uint16_t rgb5(int r, int g, int b) { return (uint16_t)(r << 10 | g << 5 | b); }
  // The nearest 5-bit level of an 8-bit intensity.
  static int level5(double c8) { return (int)std::floor(c8 * 31.0 / 255.0 + 0.5); }
  // An 8-bit intensity that is exactly the 5-bit level l on screen.
  static uint32_t wide5(int l) { return (uint32_t)(l * 255 / 31); }
  static uint32_t rgb8(int r, int g, int b) { return (uint32_t)(r << 16 | g << 8 | b); }
};
