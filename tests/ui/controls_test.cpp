// The player's steering by keys, pointer and stick, and the control rate.
#include <gtest/gtest.h>

#include <cstring>

#include "game/gameloop.h"
#include "game/neighbours.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "support/world_builder.h"
#include "ui/controls.h"
#include "ui/pilot.h"
#include "ui/services.h"
#include "world/objects.h"

namespace {

struct Controls : ::testing::Test {
  i32 ship = 0;
  void SetUp() override {
    wb_reset_world();
    ship = wb_add_object(3, 1, 6);
    Object_Active[ship] = 1;
    Player_Object = static_cast<u32>(ship);
    Object_Max_Turn_Angle[ship] = 400;
    Object_Max_Speed[ship] = 300;
    const i32 steps[4] = {400, 500, 600, 700};
    memcpy(Object_Speed_Step[ship], steps, sizeof steps);
    Object_Energy[ship] = Object_Max_Energy[ship] = 1000;
    Object_Desired_Speed[ship] = 0;
    Mission_Minutes = 5;
    GamLogic = 0;
    MisLogicStg = 0;
    View_Logic = 0;
    Pilot.Invert_Pitch = 0;
    Key_Steer_X = Key_Steer_Y = 50;
    Key_Steer_Boost_X = Key_Steer_Boost_Y = 0;
    Yaw_Input = Pitch_Input = Roll_Input = 0;
    Fire_Counter = 0;
    reset_mouse_state();
    Video_Mode_No = 0;   // the pointer's x / 3 and y / 2 index the table
    // A table whose entry tells its index: i - 50, times 10.
    for (i32 i = 0; i < SPEED_TABLE_SIZE; i++) Speed_Table[i] = (i - 50) * 10;
  }
  void TearDown() override {
    Player_Object = 0;
    Pilot.Invert_Pitch = 0;
    Fire_Counter = 0;
    reset_mouse_state();
  }
  // The pointer where the table gives (x, y).
  void point_at(i32 x, i32 y) {
    Mouse_State.X = (x / 10 + 50) * 3;
    Mouse_State.Y = (y / 10 + 50) * 2;
  }
};

TEST_F(Controls, SensitivityBuildsTheTableAndRecentres) {
  Pilot.Turn_Sensitivity = 55;
  Pilot.Control_Dead_Zone = 2;
  Pilot.Control_Curve = 0;
  Key_Steer_X = 80;
  Roll_Input = 70;
  apply_control_sensitivity();
  // 55 % of a turn limit of 400.
  EXPECT_EQ(Joystick_Range, 220);
  EXPECT_EQ(Speed_Table[0], -220);
  EXPECT_EQ(Speed_Table[99], 220);
  EXPECT_EQ(Speed_Table[50], 0);
  EXPECT_EQ(Key_Steer_X, 50);
  EXPECT_EQ(Key_Steer_Y, 50);
  EXPECT_EQ(Yaw_Input, 0);
  EXPECT_EQ(Roll_Input, 0);
}

TEST_F(Controls, KeyPositionsJumpBackAndBoost) {
  for (i32 want : {54, 58, 62, 66}) {
    steer_player_ship(333);
    EXPECT_EQ(Key_Steer_X, want);
  }
  steer_player_ship(331);
  EXPECT_EQ(Key_Steer_X, 54);   // (66 + 50) >> 1 = 58, less 4
  EXPECT_EQ(Key_Steer_Boost_X, 0);
  EXPECT_EQ(Yaw_Input, 40);

  Key_Steer_X = 99;
  steer_player_ship(331);
  EXPECT_EQ(Key_Steer_X, 70);   // jumps to 74, beyond 62: boost
  EXPECT_EQ(Key_Steer_Boost_X, 5);
  steer_player_ship(331);
  EXPECT_EQ(Key_Steer_X, 54);   // jumps to 60, then a boosted step of 6
  EXPECT_EQ(Key_Steer_Boost_X, 4);

  struct {
    i32 from, want;
  } ends[] = {{0, 37}, {99, 62}, {50, 50}};
  for (const auto &e : ends) {
    Key_Steer_X = e.from;
    steer_player_ship(335);
    EXPECT_EQ(Key_Steer_X, e.want) << e.from;
  }
}

TEST_F(Controls, PointerSteersByViewLogic) {
  struct {
    u32 logic;
    i32 x, y, invert, yaw, pitch;
  } cases[] = {
      {0, 200, -100, 0, 200, -100}, {1, -300, 400, 0, -300, 400}, {2, 200, -100, 0, -200, 100},
      {5, 200, -100, 1, -200, -100},   // inverted pitch
      {0, 490, -490, 0, 400, -400},    // held to the turn limit
      {3, 400, 100, 0, -300, 22},      // a quarter less; the vertical axis is the throttle
      {6, 200, 200, 0, 11, 22},        // nothing
  };
  for (const auto &c : cases) {
    View_Logic = c.logic;
    Pilot.Invert_Pitch = c.invert;
    Yaw_Input = 11;
    Pitch_Input = 22;
    point_at(c.x, c.y);
    steer_by_mouse();
    EXPECT_EQ(Yaw_Input, c.yaw) << "logic " << c.logic << " x " << c.x;
    EXPECT_EQ(Pitch_Input, c.pitch) << "logic " << c.logic << " y " << c.y;
  }
}

TEST_F(Controls, VerticalAxisIsTheThrottleInViewLogicFour) {
  View_Logic = 4;
  Joystick_Range = 400;
  // Pushed forward: T = 200 of the turn limit 400, speed 200 x 300 / 350.
  point_at(0, -200);
  steer_by_mouse();
  EXPECT_EQ(Object_Desired_Speed[ship], 200 * 300 / 350);
  EXPECT_EQ(Pitch_Input, 0);
  // In turbo only a pull beyond half the range brings the maximum back.
  Object_Desired_Speed[ship] = 500;
  point_at(0, 100);
  steer_by_mouse();
  EXPECT_EQ(Object_Desired_Speed[ship], 500);
  point_at(0, 300);
  steer_by_mouse();
  EXPECT_EQ(Object_Desired_Speed[ship], 300);
  // A turn limit of exactly 50 leaves the speed.
  Object_Max_Turn_Angle[ship] = 50;
  Object_Desired_Speed[ship] = 120;
  point_at(0, -40);
  steer_by_mouse();
  EXPECT_EQ(Object_Desired_Speed[ship], 120);
}

TEST_F(Controls, TheLeftButtonFires) {
  Game_Time = 10000;
  point_at(0, 0);
  Mouse_State.Left = 1;
  for (i32 want : {1, 2, 3, 3}) {
    steer_by_mouse();
    EXPECT_EQ(Fire_Counter.load(), want);
  }
  // A click less than 455 ticks old counts one shot and is used up.
  Mouse_State.Left = 0;
  Fire_Counter = 0;
  Mouse_State.Press_Button = 0;
  Mouse_State.Press_Time = 10000 - 454;
  steer_by_mouse();
  EXPECT_EQ(Fire_Counter.load(), 1);
  EXPECT_EQ(Mouse_State.Press_Time, 0);
  steer_by_mouse();
  EXPECT_EQ(Fire_Counter.load(), 1);
  // Older clicks and right clicks fire nothing.
  Mouse_State.Press_Time = 10000 - 455;
  steer_by_mouse();
  Mouse_State.Press_Button = 1;
  Mouse_State.Press_Time = 9990;
  steer_by_mouse();
  EXPECT_EQ(Fire_Counter.load(), 1);
  Game_Time = 0;
}

}  // namespace
