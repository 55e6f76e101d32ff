#include <gtest/gtest.h>

#include <vector>

#include "host/host.h"
#include "platform/joystick.h"
#include "platform/mouse.h"
#include "platform/neighbours.h"
#include "joystick_control.h"

class Joystick : public ::testing::Test {
 protected:
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    reset_joysticks();
    Joystick_Present = 0;
    Joystick_X = Joystick_Y = 0;
    Joystick_Smooth_X = Joystick_Smooth_Y = 0;
    Fire_Held = 0;
    Fire_Repeat_Count = 0;
    Fire_Counter = 0;
    set_test_control_device(1);
  }
  void TearDown() override {
    Fire_Counter = 0;
    host_headless_reset();
  }
  static void plug_joystick(int x, int y, uint32_t buttons) {
    host_headless_set_joysticks(1, nullptr);
    set_buttons(buttons, x, y);
  }
  static void set_buttons(uint32_t buttons, int x = 50, int y = 50) {
    HostJoyState s{};
    s.x = x;
    s.y = y;
    s.z = s.r = s.u = s.v = 50;
    s.buttons = buttons;
    s.pov = -1;
    host_headless_set_joystick_state(0, &s);
  }
};

TEST_F(Joystick, WithoutAJoystickEverythingReadsCentredAndIdle) {
  init_joysticks();
  EXPECT_EQ(Joystick_Present, 0);
  EXPECT_EQ(Nof_Joystick_Devices, 0);
  Joystick_X = Joystick_Y = 7;
  read_joystick_position(0);
  EXPECT_EQ(Joystick_X, 0);
  EXPECT_EQ(Joystick_Y, 0);
  EXPECT_EQ(joystick_button1(), 0);
  EXPECT_EQ(joystick_centred(), 1);
  for (int i = 0; i < 20; i++) poll_joystick_buttons();
  EXPECT_EQ(Fire_Counter.load(), 0);
  EXPECT_EQ(Joystick_Button2.load(), 0);
}

TEST_F(Joystick, DetectionAndRawPositions) {
  plug_joystick(12, 87, 2);
  init_joysticks();
  EXPECT_EQ(Joystick_Present, 1);
  EXPECT_EQ(Nof_Joystick_Devices, 1);
  EXPECT_EQ(Joystick_Device_Present[0], 1);
  EXPECT_EQ(Joystick_Device_Present[1], 0);
  read_joystick_position(0);
  EXPECT_EQ(Joystick_X, 12);
  EXPECT_EQ(Joystick_Y, 87);
  EXPECT_EQ(joystick_button1(), 0);
  EXPECT_EQ(joystick_button2(), 1);
  // Devices past the table or not present read 0, 0.
  for (u8 device : {(u8)1, (u8)16, (u8)255}) {
    read_joystick_position(device);
    EXPECT_EQ(Joystick_X, 0) << (int)device;
    EXPECT_EQ(Joystick_Y, 0) << (int)device;
  }
}

// Button 1 held for 40 ticks (a poll every 3 ticks): shots at polls 0, 9
// and 13, that is ticks 0, 27 and 39.
TEST_F(Joystick, HeldFireButtonRepeatsAfterNineThenEveryFourPolls) {
  plug_joystick(50, 50, 1);
  std::vector<int> shot_polls;
  for (int poll = 0; poll * 3 < 40; poll++) {
    Fire_Counter = 0;
    poll_joystick_buttons();
    if (Fire_Counter.load() == 1) shot_polls.push_back(poll);
  }
  EXPECT_EQ(shot_polls, (std::vector<int>{0, 9, 13}));
  // Released and pressed again: a new press fires at once.
  set_buttons(0);
  poll_joystick_buttons();
  EXPECT_EQ(Fire_Held.load(), 0);
  set_buttons(1);
  Fire_Counter = 0;
  poll_joystick_buttons();
  EXPECT_EQ(Fire_Counter.load(), 1);
}

TEST_F(Joystick, PendingShotsNeverPassThree) {
  plug_joystick(50, 50, 1);
  for (int i = 0; i < 200; i++) {
    poll_joystick_buttons();
    ASSERT_LE(Fire_Counter.load(), 3);
    // Tap the button now and then so new presses keep coming.
    set_buttons((i % 2) ? 1u : 0u);
  }
  EXPECT_EQ(Fire_Counter.load(), 3);
}

TEST_F(Joystick, WithTheMouseAsControlDeviceTheButtonAddsNoShots) {
  set_test_control_device(2);
  plug_joystick(50, 50, 1 | 2);
  for (int i = 0; i < 20; i++) poll_joystick_buttons();
  EXPECT_EQ(Fire_Counter.load(), 0);
  EXPECT_EQ(Joystick_Button2.load(), 1);
  set_buttons(1);
  poll_joystick_buttons();
  EXPECT_EQ(Joystick_Button2.load(), 0);
}

TEST_F(Joystick, CurveHasTheMouseTableShapeForTheFullRange) {
  // Calibrated over 0..99 with the centre at 50 and no dead zone the curve
  // has the ends and ramps of the mouse table with dead zone 0.
  build_joystick_curve(0, 1000, 0.0f, 0, 99, 50, 0);
  const struct { i32 index, value; } cases[] = {
    {0, -1000}, {4, -1000}, {48, -22}, {50, 0}, {52, 22}, {96, 1000}, {99, 1000},
  };
  for (const auto &c : cases) EXPECT_EQ(Joystick_Curve[0][c.index], c.value) << c.index;
  build_mouse_speed_table(1000, 10, 3.0f);
  build_joystick_curve(1, 1000, 3.0f, 0, 99, 50, 10);
  for (i32 i = 0; i < JOYSTICK_CURVE_SIZE; i++) EXPECT_EQ(Joystick_Curve[1][i], Speed_Table[i]) << i;
}

TEST_F(Joystick, RampsNextToTheDeadZoneAreWidenedAndLimitedToTheTable) {
  // Minimum 49 and maximum 51 around centre 50: each ramp end moves two
  // entries out, so the ramps run 47..49 and 51..53 in steps of a half.
  build_joystick_curve(0, 1000, 0.0f, 49, 51, 50, 0);
  const struct { i32 index, value; } widened[] = {
    {46, -1000}, {47, -1000}, {48, -500}, {49, 0}, {50, 0}, {51, 0}, {52, 500}, {53, 1000}, {54, 1000},
  };
  for (const auto &c : widened) EXPECT_EQ(Joystick_Curve[0][c.index], c.value) << c.index;
  // Centre 93, dead zone 5: the positive ramp would start at 99 and end
  // past the table; its single entry takes full speed.
  build_joystick_curve(1, 1000, 0.0f, 0, 99, 93, 5);
  EXPECT_EQ(Joystick_Curve[1][98], 0);
  EXPECT_EQ(Joystick_Curve[1][99], 1000);
}

TEST_F(Joystick, CurveStaysInsideTheTableForBadCalibrations) {
  const struct { i32 lo, hi, c, dead; } cases[] = {
    {-500, 5000, 50, 5}, {90, 10, 50, 5}, {0, 99, 200, 5}, {0, 99, -200, 5}, {0, 99, 50, 1000},
  };
  for (const auto &c : cases) {
    for (auto &row : Joystick_Curve)
      for (i32 &v : row) v = 12345;
    build_joystick_curve(0, 1000, 0.0f, c.lo, c.hi, c.c, c.dead);
    for (i32 i = 0; i < JOYSTICK_CURVE_SIZE; i++) {
      EXPECT_GE(Joystick_Curve[0][i], -1000) << i;
      EXPECT_LE(Joystick_Curve[0][i], 1000) << i;
    }
    EXPECT_EQ(Joystick_Curve[1][0], 12345);   // the other axis is untouched
  }
}

TEST_F(Joystick, SteeringClampsToTheCalibrationAndSmooths) {
  plug_joystick(10, 95, 0);
  init_joysticks();
  i32 cal[10] = {1, 0, 20, 30, 50, 50, 50, 50, 80, 90};
  for (int i = 0; i < 10; i++) Joystick_Calibration[i] = cal[i];
  for (i32 i = 0; i < JOYSTICK_CURVE_SIZE; i++) Joystick_Curve[0][i] = Joystick_Curve[1][i] = i;   // value = index
  read_joystick_steering();
  // Below the minimum reads as the minimum 20, above the maximum as 90;
  // from 0 the smoothed value is three quarters of the new one.
  EXPECT_EQ(Joystick_X, 20 - (20 >> 2));
  EXPECT_EQ(Joystick_Y, 90 - (90 >> 2));
  Joystick_Smooth_X = 40;
  set_buttons(0, 80, 50);
  read_joystick_steering();
  EXPECT_EQ(Joystick_X, 10 + 80 - 20);
}

TEST_F(Joystick, CentredTestsAThirdOfTheSteeringRange) {
  plug_joystick(50, 50, 0);
  init_joysticks();
  i32 cal[10] = {1, 0, 0, 0, 50, 50, 50, 50, 99, 99};
  for (int i = 0; i < 10; i++) Joystick_Calibration[i] = cal[i];
  Joystick_Range = 900;
  build_joystick_curves(900, 0, 0.0f);
  EXPECT_EQ(joystick_centred(), 1);
  set_buttons(0, 99, 50);
  EXPECT_EQ(joystick_centred(), 0);
}
