// A headless display with the 3D device on its back buffer, a private
// working folder (the log is read back from "error.out") and hand-made
// images.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/dispatch.h"
#include "graphics/images.h"
#include "graphics/imagedraw.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "host/host3d.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "support/headless_display.h"
#include "support/scratch_dir.h"
#include "world/d3d.h"
#include "world/d3ddraw.h"
#include "world/neighbours.h"
#include "world/lighting.h"
#include "world/renderstate.h"
#include "world/texcache.h"
#include "support/log_file.h"

namespace dev_test {

// Builds and tears down the process-wide display and drawing state that tests of the 3D device
// rely on. SetUp enters the scratch folder, resets the headless host, opens the display, makes
// sure a 3D device exists and then fills the tables the drawing code reads. TearDown drops
// textures and images while the device is still there, then releases the device and the display.
// Images take their pixels from a static pool with one slot per image number, so nothing has to be
// freed.
enum { MAX_TEST_IMAGE_PIXELS = 128 * 128, NOF_TEST_IMAGES = 16 };
inline u16 Image_Pixels[NOF_TEST_IMAGES][MAX_TEST_IMAGE_PIXELS];

struct Device_Test : ::testing::Test {
  ScratchDir scratch;
  // Set only when display start-up left no D3D_Device. TearDown releases this one itself; a device
  // that start-up made is not released through this pointer.
  Host3DDevice *own_device = nullptr;
  Graphic_Function_Table saved_slots{};

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(scratch.enter("kv-device-"));
    saved_slots = Graphic_Function;
    Debug_Log_On = 1;
    Quit_Flag = 0;
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    host3d_headless_reset();
    forget_display_state();
    D3D_Device = nullptr;
    enumerate_direct_draw_devices();
    ASSERT_EQ(init_direct_draw(), 1);
    if (!D3D_Device) {
      ASSERT_EQ(host3d_device_create(DD_Screen_Buffer, 1, &own_device), 0);
      D3D_Device = own_device;
    }
    Video_Textures = 1;
    // Red sits at bit 10, green at 5 and blue at 0, so 0x7C00, 0x03E0 and 0x001F are the full
    // primaries used in the tests.
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
    build_color_tables();
    // Widens 5 bits to 8, rounding down: 31 gives 255, 16 gives 131.
    for (i32 v = 0; v < 32; v++) Color_5_To_8[v] = v * 255 / 31;
    build_float_tables();
    init_render_state_tables();
    Game_Time = 1000;
    // The log messages carry this number, and tests look for "Frame#7".
    Frame_No = 7;
    set_texture_eviction(1, 0);
    Nof_Img = 0;
    Nof_D3D_Triangles = Nof_D3D_Points = 0;
    set_draw_primitive_wait(0);
    empty_log_file();
  }

  void TearDown() override {
    release_texture_range(0, MAX_IMAGES - 1);
    for (i32 n = 0; n < NOF_TEST_IMAGES; ++n) Image_Table[n] = Image{};
    Nof_Img = 0;
    Nof_D3D_Triangles = Nof_D3D_Points = 0;
    Graphic_Function = saved_slots;
    Texture_Mode = 0;
    Face_Rendering_Library = 0;
    if (own_device) {
      host3d_device_release(own_device);
      D3D_Device = nullptr;
    }
    release_direct_draw();
    host3d_headless_reset();
    host_headless_reset();
    Screen_Locked = 0;
    DD_Screen = DD_Screen_Buffer = nullptr;
    Current_Video_Mode = Video_Mode{};
    Quit_Flag = 0;
    set_texture_eviction(1, 0);
    scratch.leave();
  }

  // Image n of width x height, its pixels filled with colour.
  static i32 add_image(i32 n, i32 width, i32 height, u16 color = 0x7FFF, const char *name = "TEX") {
    EXPECT_LT(n, NOF_TEST_IMAGES);
    EXPECT_LE(width * height, MAX_TEST_IMAGE_PIXELS);
    Image &img = Image_Table[n];
    img = Image{};
    img.Width = width;
    img.Height = height;
    img.Bmp = Image_Pixels[n];
    for (i32 k = 0; k < width * height; ++k) img.Bmp[k] = color;
    snprintf(img.Name, sizeof img.Name, "%s%d", name, (int)n);
    // The count only grows: adding image 2 alone makes it 3.
    if (Nof_Img <= n) Nof_Img = n + 1;
    return n;
  }

  static std::string log_text() { return read_log_file(); }
  static bool log_has(const std::string &line) { return log_text().find(line) != std::string::npos; }
};

}  // namespace dev_test
