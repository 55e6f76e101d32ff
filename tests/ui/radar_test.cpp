// The radar: a top view centred on the world's origin, turned with the
// heading, its marks clipped to its window pixel by pixel.
#include "ui/cockpit_fixture.h"

#include <set>
#include <utility>

#include "core/fixed.h"
#include "game/camera.h"
#include "game/fleetrec.h"
#include "graphics/update.h"
#include "support/log_file.h"
#include "world/neighbours.h"

namespace {

constexpr i32 ONE = 1 << 30;
using Pixels = std::set<std::pair<i32, i32>>;

class Radar : public Cockpit_Test {
 protected:
  void SetUp() override {
    Cockpit_Test::SetUp();
    std::copy(Radar_Matrix, Radar_Matrix + 9, saved_matrix);
    std::copy(View_Offset_Matrix, View_Offset_Matrix + 9, saved_view);
    saved_radius = Playground_Radius;
    saved_scale = Projection_Scale;
    saved_shift = Horizontal_Stretch_Shift;
    turn(0);
    const i32 level[9] = {ONE, 0, 0, 0, ONE, 0, 0, 0, ONE};
    std::copy(level, level + 9, View_Offset_Matrix);
    // The window is 123 across (x 2 .. 125): twice 6,150 over it is 100
    // world units a pixel.
    Playground_Radius = 6150;
    Horizontal_Stretch_Shift = 8;
    Current_View = 3;
    // The map camera's view, a point in window 10 looking level: every
    // corner's ray misses the ground and lies far off the radar.
    set_window(10, 0, 0, 0, 1, 1, 0);
    Scene_Camera_Position[0] = Scene_Camera_Position[2] = 0;
    Scene_Camera_Position[1] = 1000;
    for (i32 f = 0; f < 2; f++)
      for (i32 g = 0; g < 2; g++) Fleet[f].Ally[g] = f == g ? 1 : 0;
    Fleet[1].Color = rgb(1, 2, 3);
    Fleet[0].Color = rgb(4, 5, 6);
    Object_Fleet_No[ship] = 0;
    Write_Position[ship][0] = 60000;   // the radar does not follow the ship
    fill_picture(picture[RAD], 0);
  }
  void TearDown() override {
    std::copy(saved_matrix, saved_matrix + 9, Radar_Matrix);
    std::copy(saved_view, saved_view + 9, View_Offset_Matrix);
    Playground_Radius = saved_radius;
    Projection_Scale = saved_scale;
    Horizontal_Stretch_Shift = saved_shift;
    set_window(10, 0, 0, 0, 0, 0, 1);
    set_window(11, 0, 0, 0, 0, 0, 1);
    Scene_Camera_Position[1] = 0;
    for (i32 f = 0; f < 2; f++)
      for (i32 g = 0; g < 2; g++) Fleet[f].Ally[g] = 0;
    Fleet[0].Color = Fleet[1].Color = 0;
    Cockpit_Test::TearDown();
  }
  // The heading's turn: 0 none, 1 a quarter (world +x ahead on the radar).
  static void turn(i32 quarters) {
    i32 identity[9] = {ONE, 0, 0, 0, ONE, 0, 0, 0, ONE};
    i32 quarter[9] = {0, 0, -ONE, 0, ONE, 0, ONE, 0, 0};
    std::copy(quarters ? quarter : identity, (quarters ? quarter : identity) + 9, Radar_Matrix);
  }
  i32 unit(i32 fleet, i32 x, i32 y, i32 z) {
    i32 o = wb_add_object(3, 1, 151);
    Object_Active[o] = 1;
    Object_Class[o] = 6;
    Object_Fleet_No[o] = static_cast<u8>(fleet);
    Write_Position[o][0] = x, Write_Position[o][1] = y, Write_Position[o][2] = z;
    return o;
  }
  // The pixels of the radar picture that are not background.
  Pixels lit() {
    Pixels out;
    for (i32 y = 0; y < 128; y++)
      for (i32 x = 0; x < 128; x++)
        if (pixel(picture[RAD], x, y) != 0) out.insert({x, y});
    return out;
  }
  static Pixels square(i32 x, i32 y) { return {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}}; }
  i32 saved_matrix[9], saved_view[9], saved_radius = 0, saved_scale = 0, saved_shift = 0;
};

TEST_F(Radar, TheOriginIsTheCentreAndTheHeadingTurnsIt) {
  // The window's centre is (2 + 124 / 2, 2 + 124 / 2); each world
  // coordinate is divided by 100, towards zero.
  struct {
    i32 quarters, x, z, px, py;
  } cases[] = {
      {0, 0, 1000, 64, 54},    // ahead: up
      {0, 250, -430, 66, 68},  // 2 right, 4 behind
      {0, -199, 0, 63, 64},    // -1.99 is -1
      {1, 1000, 0, 64, 54},    // turned a quarter, +x is ahead
      {1, 0, 1000, 54, 64},    // and +z to the left
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z) + " turned " + std::to_string(c.quarters));
    wb_reset_world();
    ship = wb_add_object(3, 1, 151);
    Player_Object = static_cast<u32>(ship);
    Write_Position[ship][0] = 60000;
    Object_Active[ship] = 0;
    i32 o = unit(1, c.x, 77, c.z);
    turn(c.quarters);
    draw_radar();
    EXPECT_EQ(Radar_Scale, 100);
    EXPECT_EQ(lit(), square(c.px, c.py));
    EXPECT_EQ(pixel(picture[RAD], c.px, c.py), Fleet[1].Color);
    EXPECT_EQ(Instrument_Texture_Valid[INSTRUMENT_RADAR], 0u);
    (void)o;
  }
}

TEST_F(Radar, HiddenEnemiesAndChildrenAreLeftOut) {
  Object_Active[ship] = 0;
  i32 enemy = unit(1, 0, 0, 1000), ally = unit(0, 0, 0, -1000), child = unit(1, 1000, 0, 0);
  Object_Radar_Visible[enemy] = Object_Radar_Visible[ally] = 0;
  wb_link(ally, child);
  draw_radar();
  EXPECT_EQ(lit(), square(64, 74)) << "only the hidden ally";
  Object_Radar_Visible[enemy] = 1;
  draw_radar();
  Pixels both = square(64, 74);
  both.merge(square(64, 54));
  EXPECT_EQ(lit(), both);
}

TEST_F(Radar, TheShipAndItsTargetLieOnTopWithTheirMarks) {
  i32 target = unit(1, 1000, 0, 0);
  Write_Position[ship][0] = 0, Write_Position[ship][2] = -2000;
  Object_Target[ship] = target;
  draw_radar();
  // The cross round the ship (arms of two), the brackets round the
  // target, each with the fleet's dot.
  Pixels want = square(64, 84), marks;
  for (i32 d : {1, 2}) marks.insert({{64 - d, 84}, {64 + d, 84}, {64, 84 - d}, {64, 84 + d}});
  for (i32 d = -2; d <= 2; d++) marks.insert({{74 - 3, 64 + d}, {74 + 3, 64 + d}});
  marks.insert({{72, 62}, {72, 66}, {76, 62}, {76, 66}});
  want.merge(marks);
  want.merge(square(74, 64));
  EXPECT_EQ(lit(), want);
  EXPECT_EQ(pixel(picture[RAD], 62, 84), Palette_Pixel[14]);
  EXPECT_EQ(pixel(picture[RAD], 71, 64), Palette_Pixel[90]);
  EXPECT_EQ(pixel(picture[RAD], 64, 84), Fleet[0].Color) << "the dot over the cross";
}

TEST_F(Radar, MarksAreCutPixelByPixelAtTheWindowsEdge) {
  set_graphic_output_to_image(picture[RAD]);
  set_window_corners(11, 0, 2, 2, 125, 125, 0);
  select_window(11);
  struct {
    i32 mode, x, y;
    void (*mark)(i32, u16, i32, i32);
    Pixels all;
  } cases[] = {
      {2, 100, 50, plot_radar_dot, square(100, 50)},
      {0, 100, 50, plot_radar_dot, {{100, 50}}},
      {0, 100, 50, plot_radar_cross, {{99, 50}, {101, 50}, {100, 49}, {100, 51}}},
      {0, 100, 50, plot_radar_target_mark,
       {{98, 49}, {98, 50}, {98, 51}, {102, 49}, {102, 50}, {102, 51}, {99, 49}, {99, 51}, {101, 49}, {101, 51}}},
      // At the right edge the bracket's outer column goes, the rest stays.
      {2, 123, 50, plot_radar_target_mark,
       {{120, 48}, {120, 49}, {120, 50}, {120, 51}, {120, 52}, {121, 48}, {121, 52}, {125, 48}, {125, 52}}},
      {2, 125, 125, plot_radar_dot, {{125, 125}}},
  };
  for (const auto &c : cases) {
    fill_picture(picture[RAD], 0);
    Video_Mode_No = c.mode;
    c.mark(11, 9, c.x, c.y);
    EXPECT_EQ(lit(), c.all) << c.x << "," << c.y << " mode " << c.mode;
  }
  // A blip whose dot would fall one pixel beyond the right edge is not
  // drawn at all.
  Video_Mode_No = 2;
  fill_picture(picture[RAD], 0);
  Radar_Scale = 1;
  i32 o = unit(1, 0, 0, 0);
  Work_Vector[0] = 126 - 64, Work_Vector[1] = 0, Work_Vector[2] = 0;
  plot_radar_blip(o);
  EXPECT_TRUE(lit().empty());
  Work_Vector[0] = 125 - 64;
  plot_radar_blip(o);
  EXPECT_EQ(lit(), (Pixels{{125, 64}, {125, 65}}));
}

TEST_F(Radar, TheScaleIsAtLeastOneAndANarrowWindowIsLoggedOncePerWidth) {
  Playground_Radius = 10;
  draw_radar();
  EXPECT_EQ(Radar_Scale, 1) << "20 over 123 would be 0";
  set_window(11, 0, 5, 5, 1, 1, 0);
  select_window(11);
  for (i32 k = 0; k < 3; k++) set_radar_scale(1000);
  EXPECT_EQ(Radar_Scale, 1);
  set_window(11, 0, 5, 5, 0, 1, 0);
  select_window(11);
  set_radar_scale(1000);
  const std::string log = read_log_file();
  EXPECT_EQ(log.find("ERR: Window Size= 0 "), log.rfind("ERR: Window Size= 0 "));
  EXPECT_NE(log.find("ERR: Window Size= 0 "), std::string::npos);
  EXPECT_NE(log.find("ERR: Window Size= -1 "), std::string::npos);
}

TEST_F(Radar, TheMapCameraLookingDownDrawsItsViewOnTheGround) {
  // Looking straight down from 5 x the radius: a view direction (x, y, z)
  // is the world's (x, -z, y), and a corner (dx, dy) from window 10's
  // centre gives the direction (dx, -dy, 5) x 5 x 12,300 / 300, which meets
  // the ground at (205 dx, -205 dy): (dx, -dy) x 1.025 radar pixels at 200
  // a pixel, cut towards zero.
  Playground_Radius = 12300;
  i32 down[9] = {ONE, 0, 0, 0, 0, -ONE, 0, ONE, 0};
  std::copy(down, down + 9, View_Offset_Matrix);
  Projection_Scale = 300;
  Scene_Camera_Position[1] = 5 * 12300;
  set_window(10, 0, 0, 0, 60, 40, 0);   // centre (30, 20), corners 0..59, 0..39
  Object_Active[ship] = 0;
  draw_radar();
  // dx - (dx >> 8): -30 becomes -29, 29 stays.
  const i32 left = 64 - 29, right = 64 + 29, top = 64 - 20, bottom = 64 + 19;
  const u16 grey = rgb(15, 15, 15);
  for (auto [x, y] : {std::pair{left, top}, {right, top}, {right, bottom}, {left, bottom}})
    EXPECT_EQ(pixel(picture[RAD], x, y), grey) << x << "," << y;
  EXPECT_EQ(pixel(picture[RAD], 64, top), grey);
  EXPECT_EQ(pixel(picture[RAD], left, 64), grey);
  EXPECT_EQ(pixel(picture[RAD], 64, 64), 0) << "inside the frame";
}

TEST_F(Radar, NothingIsDrawnWithoutItsPicture) {
  Instrument_Image[INSTRUMENT_RADAR] = -1;
  i32 o = unit(1, 0, 0, 0);
  (void)o;
  draw_radar();
  EXPECT_TRUE(lit().empty());
  EXPECT_EQ(Instrument_Texture_Valid[INSTRUMENT_RADAR], 1u);
}

}  // namespace
