// The command screen's pointer: which pointer each order mode shows over
// what, the point of the plane under the pointer, and the bounds' renewal.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "fleet/command.h"
#include "fleet/command_fixture.h"
#include "fleet/groups.h"
#include "fleet/pointers.h"
#include "game/gameloop.h"
#include "graphics/draw2d.h"
#include "graphics/update.h"
#include "host/host.h"
#include "platform/mouse.h"
#include "platform/video.h"
#include "ui/hud.h"
#include "world/trees.h"
#include "support/guarded_output.h"
#include "support/scratch_dir.h"
#include "graphics/text.h"

namespace {

// Checks the choice of the command screen's pointer, the search for the plane point under it and
// the frames drawn round selected units. The fixture sets up a view window and an own, an allied
// and an enemy fighter whose screen positions are written directly, so no scene has to be
// projected. In the mode table nearest_unit_to_pointer fills Pointed_Unit, Pointer_On_Plane is set
// by hand, and choose_command_pointer then leaves its answer in Pointer_No. The plane tests set a
// camera and let locate_pointer_on_plane set the flag itself. These globals are shared, so the
// fixture saves the window and camera values first.
constexpr i32 ONE = 1 << 30;

class CommandPointer : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    // Copied before set_window_corners overwrites the entry, since TearDown writes this copy back.
    kept_window_ = Window_Table[10];
    kept_view_window_ = View_Window;
    // The view covers x 204 to 635 and y 50 to 455; what lies left of it belongs to the panels.
    set_window_corners(10, 0, 204, 50, 635, 455, 0);
    View_Window = 10;
    own = fighter(0, 0, 0);
    ally = fighter(2, 3000, 0);
    enemy = fighter(1, 6000, 0);
    for (i32 u : {own, ally, enemy}) {
      Object_Parent[u] = -32768;
      Object_Screen_Size[u] = 10;
      Object_Screen_Y[u] = 200;
    }
    // The units stand 100 pixels apart on one line, so a pointer 5 pixels off one of them is
    // clearly nearest to that one.
    Object_Screen_X[own] = 300;
    Object_Screen_X[ally] = 400;
    Object_Screen_X[enemy] = 500;
    Fleet[2].Active = 1;
    // The alliance is entered on both sides. Fleet 1 gets no such entry, which leaves its fighter
    // an enemy.
    Fleet[0].Ally[2] = Fleet[2].Ally[0] = 1;
    Player_Fleet = 0;
    kept_camera_[0] = Camera_X, kept_camera_[1] = Camera_Y, kept_camera_[2] = Camera_Z;
    std::copy(Camera_Inverse_Matrix, Camera_Inverse_Matrix + 9, kept_matrix_);
    kept_shift_ = Horizontal_Stretch_Shift;
    kept_scale_ = Projection_Scale;
    kept_size_ = Playground_Size;
    kept_radius_ = Playground_Radius;
  }
  void TearDown() override {
    // Released here so that a Shift case does not leave the key down for later tests.
    host_headless_key(HOST_VK_SHIFT, 0);
    Mouse_State = Mouse_State_Record{};
    Command_Mode = 0;
    Pointer_On_Plane = 0;
    Pointer_No = ARROW_POINTER;
    Fleet[0].Ally[2] = Fleet[2].Ally[0] = 0;
    Camera_X = kept_camera_[0], Camera_Y = kept_camera_[1], Camera_Z = kept_camera_[2];
    std::copy(kept_matrix_, kept_matrix_ + 9, Camera_Inverse_Matrix);
    Horizontal_Stretch_Shift = kept_shift_;
    Projection_Scale = kept_scale_;
    Playground_Size = kept_size_;
    Playground_Radius = kept_radius_;
    Window_Table[10] = kept_window_;
    View_Window = kept_view_window_;
    CommandTest::TearDown();
  }
  // A camera at height h looking straight down (view z to world -y, view
  // y to world z).
  static void look_down(i32 h) {
    Camera_X = Camera_Z = 0;
    Camera_Y = h;
    // ONE stands for 1.0. The matrix is stored by rows and each column is the world direction of
    // one view axis: the third, (0, -ONE, 0), sends view z straight down.
    const i32 m[9] = {ONE, 0, 0, 0, 0, -ONE, 0, ONE, 0};
    std::copy(m, m + 9, Camera_Inverse_Matrix);
  }
  i32 own = 0, ally = 0, enemy = 0;

 private:
  Window kept_window_{};
  i32 kept_view_window_ = 0, kept_camera_[3] = {}, kept_matrix_[9] = {}, kept_shift_ = 0, kept_scale_ = 0,
      kept_size_ = 0, kept_radius_ = 0;
};

TEST_F(CommandPointer, EachModeShowsItsPointerOverWhatLiesUnderIt) {
  enum Under { NOTHING, OWN, ALLY, ENEMY };
  struct Case {
    const char *what;
    i32 mode;
    bool selection;
    Under under;
    bool plane, shift, right, full = true;
    // In modes 1 to 7 the result is the mode's own number when the order is possible, else 12 or
    // 17. Mode 0 has several: 0 over an enemy, 8 for a free point of the plane, 9 with Shift, 11
    // with the right button.
    i32 pointer;
  } cases[] = {
      {"right button: the camera", 0, true, NOTHING, true, false, true, true, 11},
      {"nothing selected in mode 0", 0, false, NOTHING, true, false, false, true, 17},
      {"go there", 0, true, NOTHING, true, false, false, true, 8},
      {"above the sky", 0, true, NOTHING, false, false, false, true, 17},
      {"attack an enemy", 0, true, ENEMY, true, false, false, true, 0},
      {"an own unit is no attack", 0, true, OWN, true, false, false, true, 17},
      {"Shift on the plane: a waypoint", 0, true, ENEMY, true, true, false, true, 9},
      {"Shift off the plane", 0, true, NOTHING, false, true, false, true, 17},
      {"stop shows its own", 1, true, ENEMY, true, false, false, true, 1},
      {"take control of an ally", 2, false, ALLY, true, false, false, true, 2},
      {"no control of an enemy", 2, false, ENEMY, true, false, false, true, 12},
      {"control over nothing", 2, false, NOTHING, false, false, false, true, 2},
      {"protect an ally", 3, true, ALLY, true, false, false, true, 3},
      {"no protecting an enemy", 3, true, ENEMY, true, false, false, true, 12},
      {"protect with nothing selected", 3, false, ALLY, true, false, false, true, 17},
      {"follow anyone near", 4, true, ENEMY, true, false, false, true, 4},
      {"follow nothing", 4, true, NOTHING, true, false, false, true, 17},
      {"patrol on the plane", 5, true, NOTHING, true, false, false, true, 5},
      {"patrol above the sky", 5, true, NOTHING, false, false, false, true, 12},
      {"repair a damaged ally", 6, false, ALLY, true, false, false, false, 6},
      {"repair a full unit", 6, false, ALLY, true, false, false, true, 12},
      {"repair an enemy", 6, false, ENEMY, true, false, false, false, 12},
      {"recycle an own unit", 7, false, OWN, true, false, false, true, 7},
      {"recycle an ally", 7, false, ALLY, true, false, false, true, 12},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    clear_selection();
    if (c.selection) select({own});
    Command_Mode = c.mode;
    // 0 means no unit, and the same value is expected from nearest_unit_to_pointer when nothing is
    // near.
    const i32 target = c.under == OWN ? own : c.under == ALLY ? ally : c.under == ENEMY ? enemy : 0;
    // With no target the pointer goes to (600, 400), still inside the view but more than 200
    // pixels from the nearest unit.
    Mouse_State.X = target ? Object_Screen_X[target] + 5 : 600;
    Mouse_State.Y = target ? 205 : 400;
    Mouse_State.Right = c.right ? 1 : 0;
    // Filled up again for every case, since an earlier one may have halved the energy.
    for (i32 u : {own, ally, enemy}) Object_Energy[u] = Object_Max_Energy[u];
    // The enemy is damaged as well, so that its repair is refused for being an enemy and not for
    // being undamaged.
    if (!c.full) Object_Energy[ally] = Object_Energy[enemy] = Object_Max_Energy[ally] / 2;
    host_headless_key(HOST_VK_SHIFT, c.shift ? 1 : 0);
    Pointed_Unit = nearest_unit_to_pointer();
    // Checked first, so that a wrong pointer below is the fault of the choice and not of the unit
    // search.
    ASSERT_EQ(Pointed_Unit, target);
    Pointer_On_Plane = c.plane ? 1 : 0;
    choose_command_pointer();
    EXPECT_EQ(Pointer_No, c.pointer);
  }
}

TEST_F(CommandPointer, OutsideTheViewTheArrowStays) {
  select({own});
  Mouse_State.X = 100;   // over the panels
  Mouse_State.Y = 300;
  // Inside the view a held right button gives pointer 11, so the arrow can come only from the
  // position at x 100.
  Mouse_State.Right = 1;
  Pointer_On_Plane = 1;
  choose_command_pointer();
  EXPECT_EQ(Pointer_No, ARROW_POINTER);
}

TEST_F(CommandPointer, ARayStraightDownHitsThePlaneUnderThePointer) {
  look_down(10000);
  Horizontal_Stretch_Shift = 40;   // no widening to undo
  Projection_Scale = 500;
  Playground_Size = Playground_Radius = 100000;
  const Window &w = Window_Table[10];
  struct Case {
    i32 dx, dy;
  } cases[] = {{0, 0}, {50, 25}, {100, -40}};
  for (const Case &c : cases) {
    Mouse_State.X = w.Center_X + c.dx;
    Mouse_State.Y = w.Center_Y + c.dy;
    // Filled with 7 so that a coordinate the function fails to write shows up, both for a hit and
    // for a miss.
    i32 p[3] = {7, 7, 7};
    locate_pointer_on_plane(p);
    ASSERT_EQ(Pointer_On_Plane, 1u) << c.dx;
    // Similar triangles: the offset on the plane is height x offset /
    // scale, to the hit test's step along the segment (5 R / 1024).
    const double step = 5.0 * Playground_Radius / 1024 * std::hypot(c.dx, c.dy) / 500 + 2;
    // For an offset of (50, 25) the point is x = 10000 x 50 / 500 = 1000 and z = -500, as screen y
    // grows downward. The allowed error is 488 x 55.9 / 500 + 2, about 57.
    EXPECT_NEAR(p[0], 10000.0 * c.dx / 500, step) << c.dx;
    EXPECT_NEAR(p[2], -10000.0 * c.dy / 500, step) << c.dy;
    // On the pointer's ray whatever the step.
    EXPECT_NEAR(static_cast<double>(p[0]) * c.dy, -static_cast<double>(p[2]) * c.dx, 2.0 * (std::abs(c.dx) + std::abs(c.dy)));
    // The camera looks down on the plane y = 0, so the height of a hit is exact and needs no
    // tolerance.
    EXPECT_EQ(p[1], 0);
  }
  // Looking at the horizon nothing is hit, and the point is the origin.
  const i32 level[9] = {ONE, 0, 0, 0, ONE, 0, 0, 0, ONE};
  // The identity matrix leaves view z level, and a pointer 100 pixels above the centre sends the
  // ray upward from a camera already above the plane.
  std::copy(level, level + 9, Camera_Inverse_Matrix);
  Mouse_State.X = w.Center_X;
  Mouse_State.Y = w.Center_Y - 100;
  i32 p[3] = {7, 7, 7};
  locate_pointer_on_plane(p);
  EXPECT_EQ(Pointer_On_Plane, 0u);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
}

TEST_F(CommandPointer, HugeNumbersStayInRange) {
  look_down(2000000000);
  Horizontal_Stretch_Shift = 3;
  Projection_Scale = 0;   // a divisor: held to 1
  // Five times this radius is 5000000000, more than an i32 can hold, so the steps along the ray
  // need wider arithmetic.
  Playground_Radius = 1000000000;
  Playground_Size = 2147483647;
  // The values take in both edges of the view, its middle and points outside it. Either a hit or a
  // miss is accepted; what counts is a flag of 0 or 1, a height of 0, and x at 0 after a miss.
  for (i32 x : {0, 204, 419, 635, 639}) {
    Mouse_State.X = x;
    Mouse_State.Y = 479;
    i32 p[3] = {7, 7, 7};
    locate_pointer_on_plane(p);
    EXPECT_LE(Pointer_On_Plane, 1u);
    EXPECT_EQ(p[1], 0);
    if (!Pointer_On_Plane) {
      EXPECT_EQ(p[0], 0);
    }
  }
}

// A selected unit just inside the view's left edge: its frame's lines are
// cut to the view and its group mark, which would stand left of it over
// the panels, is left out; one in the middle gets both.
TEST_F(CommandPointer, FramesAndMarksStayInsideTheView) {
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.enter("kvframes"));
  // The fonts are copied under their bare names into the scratch directory, where load_font looks
  // for them.
  for (const auto &e : std::filesystem::directory_iterator(KV_BUILD_DATA_DIR))
    if (e.path().extension() == ".fon") std::filesystem::copy_file(e.path(), e.path().filename());
  for (i32 f = 1; f <= 7; f++) load_font(f);
  GuardedOutput screen(640, 480, 64, 0x7C1F);
  screen.use_as_output();
  const Window &w = Window_Table[10];
  Object_Screen_X[own] = w.Left + 4;
  Object_Screen_X[ally] = (w.Left + w.Right) / 2;
  // The middle unit joins the player's fleet for this test, so both selected units are own ones;
  // the last line gives it back to fleet 2.
  Object_Fleet_No[ally] = 0;
  select({own, ally});
  // The view has to be the current window before drawing, as the frames are cut to it.
  select_window(10);
  draw_unit_frames();
  i32 outside = 0, marks = 0;
  for (i32 y = 0; y < 480; y++)
    for (i32 x = 0; x < 640; x++) {
      const bool in = x >= w.Left && x <= w.Right && y >= w.Top && y <= w.Bottom;
      // Any pixel that is not 0 outside the view counts as a line or mark that escaped. The area
      // searched for the mark is x 380 to 404 and y 151 to 185, with the unit at (419, 200), well
      // away from the other unit at x 208.
      if (!in && screen.at(x, y) != 0) outside++;
      // Above and left of the middle unit's frame: its mark.
      if (in && x < Object_Screen_X[ally] - 14 && x > Object_Screen_X[ally] - 40 && y < 200 - 14 && y > 150 &&
          screen.at(x, y) != 0)
        marks++;
    }
  EXPECT_EQ(outside, 0);
  // Without this the test would also pass if nothing were drawn at all.
  EXPECT_GT(marks, 0);
  // The pixel loop sees only the 640 x 480 picture; the guards tell of writes beyond it.
  EXPECT_TRUE(screen.guards_intact());
  Object_Fleet_No[ally] = 2;
}

}  // namespace
