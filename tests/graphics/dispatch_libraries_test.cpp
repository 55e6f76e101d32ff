// The rendering-library settings and what they install in the slots.
#include <gtest/gtest.h>

#include "graphics/gfx_test_util.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "platform/display.h"
#include "platform/neighbours.h"
#include "platform/video.h"

namespace {

using gfx_test::read_log;

// Samples three of the slots. The polygon slot is only checked for not being the device's, so this
// is not the exact opposite of device_installed: a mixed set of slots fails both.
bool software_installed() {
  return Graphic_Function.Put_Pixel == put_pixel && Graphic_Function.Line == draw_line &&
         Graphic_Function.Polygon != D3D_fill_polygone;
}

bool device_installed() {
  return Graphic_Function.Put_Pixel == D3D_draw_point && Graphic_Function.Line == D3D_draw_line &&
         Graphic_Function.Polygon == D3D_fill_polygone;
}

struct Libraries : ::testing::Test {
  gfx_test::TestDir here_;
  std::vector<u16> screen = std::vector<u16>(64 * 48, 0), image = std::vector<u16>(8 * 8, 0);
  // The settings are globals, so each test first puts them back to software with no device. The
  // screen is a 64 x 48 block of memory; its line offset is in bytes, 64 * 2 = 128.
  void SetUp() override {
    empty_log_file();
    Direct3D_Available = 0;
    Screen_Rendering_Library = 0;
    set_rendering_library(0);
    Current_Video_Mode.Buffer = screen.data();
    Current_Video_Mode.Width = 64;
    Current_Video_Mode.Height = 48;
    Current_Video_Mode.Line_Offset = 128;
  }
  void TearDown() override {
    Direct3D_Available = 0;
    Screen_Rendering_Library = 0;
    set_rendering_library(0);
  }
};

TEST_F(Libraries, RequestsThatCannotBeServedFallBackToSoftware) {
  // Library 1 is known but needs the device, so it is reported as unavailable. 7 and -1 are not
  // libraries at all and get the other message.
  struct Case { i32 library; const char *line; };
  const Case cases[] = {{1, "Unavailable rendering library... 1 "}, {7, "Unknown rendering library... 7 "},
                        {-1, "Unknown rendering library... -1 "}};
  for (const Case &c : cases) {
    empty_log_file();
    set_rendering_library(c.library);
    EXPECT_TRUE(software_installed()) << c.library;
    EXPECT_EQ(Current_Rendering_Library, 0);
    EXPECT_NE(read_log().find(c.line), std::string::npos) << c.line;
  }
}

TEST_F(Libraries, ScreenChoiceIsCheckedAndAppliedAtTheNextScreenSelection) {
  choose_screen_rendering_library(1);
  // A refused choice leaves the setting at software and does not store the request for later.
  EXPECT_EQ(Screen_Rendering_Library, 0);
  EXPECT_NE(read_log().find("Unavailable rendering library... 1 "), std::string::npos);
  Direct3D_Available = 1;
  choose_screen_rendering_library(1);
  EXPECT_EQ(Screen_Rendering_Library, 1);
  EXPECT_TRUE(software_installed());   // the slots are not touched yet
  // Choosing only records the library; selecting the screen as output is what installs its
  // functions in the slots.
  set_graphic_output_to_screen();
  EXPECT_TRUE(device_installed());
  EXPECT_EQ(Current_Rendering_Library, 1);
  // Drawing into memory is software; back on the screen, the device again.
  push_graphic_output();
  set_graphic_output((u8 *)image.data(), 8, 8, 16);
  EXPECT_TRUE(software_installed());
  EXPECT_EQ(Current_Rendering_Library, 0);
  // Restoring the pushed screen output must also bring back its library, or later screen drawing
  // would stay in software.
  pop_graphic_output();
  EXPECT_TRUE(device_installed());
}

TEST_F(Libraries, FaceLibraryFollowsTheDevice) {
  set_3d_rendering_library(1);
  // Without the device a request for library 1 leaves faces in software, and the blend format
  // stays 0 with it.
  EXPECT_EQ(Face_Rendering_Library, 0);
  EXPECT_EQ(Alpha_Blend_Format, 0);
  set_3d_rendering_library(9);
  EXPECT_EQ(Face_Rendering_Library, 0);
  EXPECT_NE(read_log().find("Unknown rendering library... 9 "), std::string::npos);
  Direct3D_Available = 1;
  set_3d_rendering_library(1);
  EXPECT_EQ(Face_Rendering_Library, 1);
  // Direct3D_Available is still 1 here, so the return to software comes from the reset itself and
  // not from a missing device.
  reset_rendering_libraries();
  EXPECT_EQ(Face_Rendering_Library, 0);
  EXPECT_EQ(Alpha_Blend_Format, 0);
  EXPECT_TRUE(software_installed());
}

}  // namespace
