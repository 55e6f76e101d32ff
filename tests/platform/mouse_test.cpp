/*
 * Checks how mouse messages become button records and steering values on the headless host.
 * Messages passed straight to mouse_message update Mouse_State, init_mouse keeps or recentres the
 * position for the current video mode, and read_mouse_steering turns it into indexes into
 * Speed_Table, which build_mouse_speed_table fills. All of this is global state, so the fixture
 * resets the mouse, and tests that change the video mode or the game time put those back
 * themselves.
 */
#include <gtest/gtest.h>

#include "host/host.h"
#include "platform/mouse.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/video.h"

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    // The click test relies on this: a press before any move must be recorded at 0, 0.
    reset_mouse_state();
    Quit_Flag = 0;
  }
  void TearDown() override {
    Quit_Flag = 0;
    host_headless_reset();
  }
};

// With dead zone 10 the positive ramp climbs from 0 at entry 61 to 1000 at 96, which is 35 steps.
// Entry 62 is therefore 1000 / 35, cut to 28, and entry 5 on the other side is 34/35 of -1000, or
// -971. Exponent 3 lowers entry 62 to 13.
TEST_F(Mouse, SpeedTableFollowsTheDeadZoneAndExponent) {
  const struct { i32 max, dead; f32 k; i32 index, value; } cases[] = {
    // Linear, no dead zone: flat ends up to 4 and from 96, a single 0 at 50.
    {1000, 0, 0.0f, 0, -1000}, {1000, 0, 0.0f, 4, -1000}, {1000, 0, 0.0f, 5, -1000},
    {1000, 0, 0.0f, 48, -22}, {1000, 0, 0.0f, 49, 0}, {1000, 0, 0.0f, 50, 0}, {1000, 0, 0.0f, 51, 0},
    {1000, 0, 0.0f, 52, 22}, {1000, 0, 0.0f, 95, 1000}, {1000, 0, 0.0f, 96, 1000}, {1000, 0, 0.0f, 99, 1000},
    // Linear with dead zone 10.
    {1000, 10, 0.0f, 3, -1000}, {1000, 10, 0.0f, 5, -971}, {1000, 10, 0.0f, 39, 0},
    {1000, 10, 0.0f, 50, 0}, {1000, 10, 0.0f, 61, 0}, {1000, 10, 0.0f, 62, 28}, {1000, 10, 0.0f, 96, 1000},
    // Exponent 3: steep near the edges, flat near the centre.
    {1000, 10, 3.0f, 5, -948}, {1000, 10, 3.0f, 6, -898}, {1000, 10, 3.0f, 7, -850},
    {1000, 10, 3.0f, 62, 13}, {1000, 10, 3.0f, 63, 27}, {1000, 10, 3.0f, 64, 42},
  };
  for (const auto &c : cases) {
    build_mouse_speed_table(c.max, c.dead, c.k);
    EXPECT_EQ(Speed_Table[c.index], c.value) << "dead " << c.dead << " k " << c.k << " [" << c.index << "]";
  }
}

// Whatever the dead zone, both ends must keep full speed and the centre must stay 0. INT32_MAX
// would overflow if it were added to the centre index without being limited first.
TEST_F(Mouse, SpeedTableKeepsADeadZoneFromABadFileInsideTheTable) {
  for (i32 dead : {-40, 26, 1000, INT32_MAX}) {
    build_mouse_speed_table(1000, dead, 0.0f);
    EXPECT_EQ(Speed_Table[0], -1000) << dead;
    EXPECT_EQ(Speed_Table[50], 0) << dead;
    EXPECT_EQ(Speed_Table[99], 1000) << dead;
  }
}

TEST_F(Mouse, ButtonsRecordTheLastMovePositionAndTime) {
  Game_Time = 77;
  // A click with no move before it is recorded at 0, 0.
  mouse_message(HOST_WM_RBUTTONDOWN, HOST_MK_RBUTTON, host_mouse_lparam(300, 200));
  EXPECT_EQ(Mouse_State.Right, 1);
  EXPECT_EQ(Mouse_State.Press_Button, 1);
  EXPECT_EQ(Mouse_State.Press_Time, 77);
  EXPECT_EQ(Mouse_State.Press_X, 0);
  EXPECT_EQ(Mouse_State.Press_Y, 0);
  mouse_message(HOST_WM_MOUSEMOVE, 0, host_mouse_lparam(600, 470));
  EXPECT_EQ(Mouse_State.X, 600);
  EXPECT_EQ(Mouse_State.Y, 470);
  Game_Time = 80;
  // The coordinates in a button message are ignored: this press at 1, 1 is recorded at 600, 470,
  // where the last move ended.
  mouse_message(HOST_WM_MBUTTONDOWN, HOST_MK_MBUTTON, host_mouse_lparam(1, 1));
  EXPECT_EQ(Mouse_State.Middle, 1);
  EXPECT_EQ(Mouse_State.Press_Button, 2);
  EXPECT_EQ(Mouse_State.Press_X, 600);
  EXPECT_EQ(Mouse_State.Press_Y, 470);
  Game_Time = 90;
  mouse_message(HOST_WM_RBUTTONUP, 0, host_mouse_lparam(2, 2));
  EXPECT_EQ(Mouse_State.Right, 0);
  EXPECT_EQ(Mouse_State.Middle, 1);
  EXPECT_EQ(Mouse_State.Release_Time, 90);
  EXPECT_EQ(Mouse_State.Release_X, 600);
  EXPECT_EQ(Mouse_State.Release_Y, 470);
  EXPECT_EQ(Mouse_State.Press_Button, 2);   // a release names no button
  mouse_message(HOST_WM_LBUTTONDOWN, HOST_MK_LBUTTON, 0);
  EXPECT_EQ(Mouse_State.Left, 1);
  EXPECT_EQ(Mouse_State.Press_Button, 0);
  // Clearing the clicks zeroes the press and release times but leaves a held button held.
  clear_mouse_clicks();
  EXPECT_EQ(Mouse_State.Press_Time, 0);
  EXPECT_EQ(Mouse_State.Release_Time, 0);
  EXPECT_EQ(Mouse_State.Left, 1);
  Game_Time = 0;
}

// Valid positions run from 0 to width - 1 and height - 1, so x = 320 is already outside. One bad
// coordinate recentres both, which is why 320, 10 becomes 159, 99. The centre is half the size
// minus 1.
TEST_F(Mouse, InitKeepsAPointerOnTheScreenAndRecentresOneOutsideIt) {
  Current_Video_Mode.Width = 320;
  Current_Video_Mode.Height = 200;
  const struct { i32 x, y, ex, ey; } cases[] = {
    {700, 300, 159, 99}, {100, 50, 100, 50}, {319, 199, 319, 199}, {320, 10, 159, 99}, {-1, 10, 159, 99},
  };
  for (const auto &c : cases) {
    Mouse_State.X = c.x;
    Mouse_State.Y = c.y;
    init_mouse();
    EXPECT_EQ(Mouse_Present, 1);
    EXPECT_EQ(Mouse_State.X, c.ex) << c.x << "," << c.y;
    EXPECT_EQ(Mouse_State.Y, c.ey) << c.x << "," << c.y;
  }
  Current_Video_Mode.Width = 640;
  Current_Video_Mode.Height = 480;
  // Y is still 99 from the last case and would be valid, but the bad X moves it to 239 as well.
  Mouse_State.X = 700;
  init_mouse();
  EXPECT_EQ(Mouse_State.X, 319);
  EXPECT_EQ(Mouse_State.Y, 239);
  Current_Video_Mode = Video_Mode{};
}

TEST_F(Mouse, NoMouseButtonsMeansNoMouse) {
  host_headless_set_mouse_buttons(0);
  Mouse_State.X = 700;
  init_mouse();
  EXPECT_EQ(Mouse_Present, 0);
  // Without a mouse the position is not touched, even when it is off the screen.
  EXPECT_EQ(Mouse_State.X, 700);
}

// In mode 2 the pointer is halved first, then x is divided by 3 and y by 2: 320 gives 160 / 3 = 53
// and 240 gives 120 / 2 = 60. Results past the table are limited to 99, as for x = 639, where 319
// / 3 is 106.
TEST_F(Mouse, SteeringMapsThePointerThroughTheTable) {
  for (i32 i = 0; i < SPEED_TABLE_SIZE; i++) Speed_Table[i] = 1000 + i;   // value tells the index
  const struct { i32 mode, x, y, ix, iy; } cases[] = {
    {2, 320, 240, 53, 60},      // the centre of 640 x 480
    {2, 599, 399, 99, 99}, {2, 639, 479, 99, 99},
    {1, 0, 0, 0, 0},
    {0, 160, 100, 53, 50},      // 320 x 200: not halved again
    {0, 319, 199, 99, 99},
  };
  for (const auto &c : cases) {
    Video_Mode_No = c.mode;
    Mouse_State.X = c.x;
    Mouse_State.Y = c.y;
    read_mouse_steering();
    EXPECT_EQ(Steer_X, 1000 + c.ix) << c.mode << ": " << c.x;
    EXPECT_EQ(Steer_Y, 1000 + c.iy) << c.mode << ": " << c.y;
  }
  Video_Mode_No = -1;
}

// No release ever arrives, so each wait can end only through Quit_Flag; Left is still 1
// afterwards.
TEST_F(Mouse, WaitsForAReleaseEndAtOnceOnQuit) {
  Mouse_State.Left = Mouse_State.Right = Mouse_State.Middle = 1;
  Quit_Flag = 1;
  wait_left_release();
  wait_right_release();
  wait_middle_release();
  wait_mouse_release();
  EXPECT_EQ(Mouse_State.Left, 1);
}
