// Menu-scene tests: the object-file fixture plus trigonometric tables, a
// 640 x 480 output in memory with window 0 over it, distinct palette pixels,
// the menu light model, and the settings the scene saves put back after
// each test.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/angles.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "objload_fixture.h"
#include "platform/video.h"
#include "world/lighting.h"
#include "world/menu3d.h"
#include "world/neighbours.h"
#include "world/slots.h"

namespace menu3d_test {

constexpr i32 SCREEN_W = 640, SCREEN_H = 480;

// One white point, as the game's menu light.
inline const char *kMenuLight =
    "9805 1 1\n1.0 1.0 1.0\n0 0 0\n"
    "0 0.0 0.0  0 0.0 0.0  0 0.0 0.0  0 0.0 0.0  1 STANDARD 32767 2\n";

class MenuSceneTest : public objload_test::ObjectFileTest {
 protected:
  std::vector<u16> screen = std::vector<u16>((size_t)SCREEN_W * SCREEN_H, 0);

  void SetUp() override {
    ObjectFileTest::SetUp();
    Program_Is_Game = 1;
    std::vector<i32> quadrant(4096);
    // The table covers a quarter turn: 4096 steps of a circle cut into 16384. Values are scaled by
    // 2^30, so entry 0 is 1073741824, the same 0x40000000 that stands for 1.0 on the camera matrix
    // diagonal.
    for (i32 i = 0; i < 4096; ++i) quadrant[i] = (i32)std::lround(std::cos(i * 2 * M_PI / 16384) * 1073741824.0);
    std::vector<i16> atan(2049, 0);
    build_trig_tables(quadrant.data(), atan.data());
    build_identity_matrix();
    build_color_tables();
    // The saves come before anything below changes these globals. The function table is held by
    // value, so one assignment in TearDown puts back all its slots.
    saved_slots_ = Graphic_Function;
    saved_lighting_ = Lighting_Mode;
    saved_textures_ = Object_Textures;
    saved_fov_ = Field_Of_View;
    saved_saved_fov_ = Saved_Field_Of_View;
    saved_d3d_ = Direct3D_Available;
    saved_shift_ = Horizontal_Stretch_Shift;
    saved_aspect_ = Screen_Aspect;
    saved_min_size_ = Min_Object_Screen_Size;
    Menu3d_Active = 0;
    // The last argument is the row pitch in bytes: 640 pixels of two bytes make 1280.
    set_graphic_output((u8 *)screen.data(), SCREEN_W, SCREEN_H, SCREEN_W * 2);
    compute_screen_shape(SCREEN_W, SCREEN_H);
    set_field_of_view(640);
    init_windows();
    set_window(0, 0, 0, 0, SCREEN_W, SCREEN_H, 0);
    select_window(0);
    Min_Object_Screen_Size = 2;
    Background_Color = 0;
    // Each entry gets its own value, so a test can tell from a pixel which entry drew it: entry 50
    // is 0x4032.
    for (i32 i = 0; i < PALETTE_ENTRIES; ++i) Palette_Pixel[i] = (u16)(0x4000 + i);
    objload_test::write_text("MENULIT2.3do", kMenuLight);
  }
  void TearDown() override {
    // Closing the scene writes settings back itself, so it must come before the assignments below,
    // or it would overwrite them.
    if (Menu3d_Active) end_menu3d();
    Graphic_Function = saved_slots_;
    Lighting_Mode = saved_lighting_;
    Object_Textures = saved_textures_;
    Field_Of_View = saved_fov_;
    Saved_Field_Of_View = saved_saved_fov_;
    Direct3D_Available = saved_d3d_;
    Current_Rendering_Library = 0;
    Horizontal_Stretch_Shift = saved_shift_;
    Screen_Aspect = saved_aspect_;
    Min_Object_Screen_Size = saved_min_size_;
    // The output still points into the screen vector, which dies with the fixture, so it is turned
    // away from it here.
    set_graphic_output_to_screen();
    ObjectFileTest::TearDown();
  }

 private:
  Graphic_Function_Table saved_slots_;
  i32 saved_lighting_ = 0, saved_textures_ = 0, saved_fov_ = 0, saved_saved_fov_ = 0, saved_d3d_ = 0;
  i32 saved_shift_ = 0, saved_min_size_ = 0;
  f32 saved_aspect_ = 0;
};

}  // namespace menu3d_test
