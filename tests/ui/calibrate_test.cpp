// The joystick calibration with the host's virtual joystick: four presses,
// the refused ones, the margins, swaps and shift, and Escape.
#include <gtest/gtest.h>

#include <cstring>

#include "screen_fixture.h"

namespace {

struct Calibration : MenuScreen {
  void SetUp() override {
    MenuScreen::SetUp();
    HostJoyCaps caps = {};
    strcpy(caps.name, "stick");
    caps.axes = 2;
    caps.buttons = 2;
    host_headless_set_joysticks(1, &caps);
    stick(50, 50, false)();
    memset(Joystick_Calibration, 0, sizeof Joystick_Calibration);
  }
  static std::function<void()> stick(int x, int y, bool pressed) {
    return [x, y, pressed] {
      HostJoyState s = {};
      s.x = x;
      s.y = y;
      s.buttons = pressed ? 1u : 0u;
      s.pov = -1;
      host_headless_set_joystick_state(0, &s);
    };
  }
  // A press at x, y and its release.
  static void press(std::vector<std::function<void()>> *script, int x, int y) {
    script->push_back(stick(x, y, true));
    script->push_back(stick(x, y, false));
  }
};

TEST_F(Calibration, FourPressesGiveTheExtremesWithMarginsAndOrderedCentres) {
  std::vector<std::function<void()>> script;
  press(&script, 50, 50);   // centre
  press(&script, 70, 40);   // "upper left" right of the centre: refused
  press(&script, 10, 12);
  press(&script, 40, 60);   // "lower right" above the centre: refused
  press(&script, 90, 88);
  press(&script, 48, 53);   // centre again
  ui_test::script_pumps(script);
  Pilot.Control_Device = 2;
  EXPECT_EQ(calibrate_joystick(), 1);
  const i32 *c = Pilot.Joystick_Calibration;
  // The extremes 5 inside; x's centres rise, y's fall; no shift needed.
  const i32 want[10] = {1, 0, 15, 17, 48, 53, 50, 50, 85, 83};
  for (i32 i = 0; i < 10; i++) {
    EXPECT_EQ(c[i], want[i]) << i;
    EXPECT_EQ(Joystick_Calibration[i], want[i]) << "input layer " << i;
  }
  EXPECT_EQ(Pilot.Control_Device, 1u);
  // The last release is not waited for.
  EXPECT_EQ(ui_test::Pump_Step, script.size() - 1);
}

TEST_F(Calibration, WideReadingsAreShiftedIntoTheTable) {
  std::vector<std::function<void()>> script;
  press(&script, 200, 200);
  press(&script, 20, 20);
  press(&script, 400, 300);
  press(&script, 200, 200);
  ui_test::script_pumps(script);
  EXPECT_EQ(calibrate_joystick(), 1);
  // 395 >> 1 is 197, >> 2 is 98: a shift of 2.
  const i32 want[10] = {1, 2, 25 >> 2, 25 >> 2, 50, 50, 50, 50, 395 >> 2, 295 >> 2};
  for (i32 i = 0; i < 10; i++) EXPECT_EQ(Pilot.Joystick_Calibration[i], want[i]) << i;
}

TEST_F(Calibration, EscapeCancelsKeepingTheDeviceAndPassesWhatWasTaken) {
  std::vector<std::function<void()>> script;
  press(&script, 46, 54);
  script.push_back([] { push_key(27); });
  ui_test::script_pumps(script);
  Pilot.Control_Device = 2;
  EXPECT_EQ(calibrate_joystick(), 0);
  EXPECT_EQ(Pilot.Joystick_Calibration[0], 0);
  EXPECT_EQ(Pilot.Control_Device, 2u);
  EXPECT_EQ(Joystick_Calibration[0], 0);
  EXPECT_EQ(Joystick_Calibration[4], 46);
  EXPECT_EQ(Joystick_Calibration[5], 54);
}

TEST_F(Calibration, WithoutAJoystickTheMouseTakesOverFromAChosenJoystick) {
  host_headless_set_joysticks(0, nullptr);
  Pilot.Joystick_Calibration[0] = 1;
  Joystick_Calibration[0] = 1;
  // The message waits for a key.
  ui_test::script_pumps({[] { push_key(13); }});
  Pilot.Control_Device = 1;
  EXPECT_EQ(calibrate_joystick(), -1);
  EXPECT_EQ(Pilot.Control_Device, 2u);
  EXPECT_EQ(Pilot.Steer_Limit, 99u);
  EXPECT_EQ(Pilot.Joystick_Calibration[0], 0);
  EXPECT_EQ(Joystick_Calibration[0], 0);
  // Another device stays.
  ui_test::script_pumps({[] { push_key(13); }});
  set_control_defaults(0);
  EXPECT_EQ(calibrate_joystick(), -1);
  EXPECT_EQ(Pilot.Control_Device, 0u);
}

}  // namespace
