/*
 * Flies the player's ship through fly_player_ship under each view logic and compares its turn
 * rates, matrices, pitch, yaw, speed and position with worked values. The tests work on the game's
 * global arrays: a fixture adds a live ship and makes it the player's, a test sets inputs and
 * mode, and each call advances the flight by one step. Rates carry over between calls, so several
 * tests depend on the order of their steps. Two derived fixtures use the same ship for the ring of
 * delayed camera matrices and for the reset at a mission's start. Angles count 16384 units to a
 * full turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/angles.h"
#include "game/camera.h"
#include "core/fixed.h"
#include "game/fleetrec.h"
#include "game/flight.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "motion_fixture.h"
#include "platform/joystick.h"
#include "platform/mouse.h"
#include "ui/missions.h"
#include "world/neighbours.h"
#include "world/pools.h"
#include "world/strategies.h"

namespace {

using namespace motion_test;

// Bank of a drawn matrix: the angle of its right axis against the level,
// in angle units (positive when the right wing tip is below).
double bank_of(const i32 *m) { return std::asin(m[3] / double(ONE)) * 16384 / (2 * M_PI); }

// Holds one live player ship and neutral controls. The base set-up must run first, because the
// ship is added to the world it prepares. The values set here are globals that outlive a test, so
// a mode or input left by an earlier test is overwritten.
class Flight : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    Paused = 0;
    GamLogic = 0;
    Local_Player = 0;
    View_Logic = 0;
    Pilot_Device = 0;
    // With 99 the rate may change by up to 99 units per call, so tests that want a settled rate
    // set the rate equal to its input.
    Pilot_Turn_Response = 99;
    Match_Target_Speed = 0;
    Yaw_Input = Pitch_Input = Roll_Input = 0;
    Player_Yaw_Rate = Player_Pitch_Rate = Player_Roll_Rate = 0;
    Mission_Minutes = 5;
    ship = add_unit();
    Player_Object = ship;
    Object_Active[ship] = 1;
    // The two limits give round numbers: yaw and pitch rates stop at 400, and the bank that goes
    // with a turn is (800 >> 3) x rate / 400, a quarter of the yaw rate.
    Object_Max_Turn_Angle[ship] = 400;
    Object_Max_Bank_Angle[ship] = 800;
  }
  void TearDown() override {
    // Held buttons and a pause would change the flight of tests in other fixtures, so they are
    // released before the base class cleans up.
    Joystick_Button2 = 0;
    Mouse_State.Right = 0;
    Paused = 0;
    MotionTest::TearDown();
  }
  // A ship turned by (pitch, yaw, roll): drawn matrix and its transpose.
  void orient(i32 pitch, i32 yaw, i32 roll) {
    build_rotation_matrix(Object_Matrix[ship], pitch, yaw, roll);
    // The steer matrix is kept as the transpose of the drawn one. Both must be set together, or
    // the next step would start from two different attitudes.
    std::memcpy(Object_Steer_Matrix[ship], Object_Matrix[ship], sizeof Object_Matrix[ship]);
    transpose_matrix(Object_Steer_Matrix[ship]);
    Object_Pitch[ship] = pitch;
    Object_Yaw[ship] = yaw;
  }
  i32 ship = 0;
};

TEST_F(Flight, TheTurnRateFollowsItsInputByTheTurnResponse) {
  Pilot_Turn_Response = 60;
  Yaw_Input = 300;
  // The rate climbs 60, 120, 180, 240, 300; the sixth step shows that it then stays at its input
  // without overshoot.
  for (i32 step = 1; step <= 6; step++) {
    fly_player_ship();
    EXPECT_EQ(Player_Yaw_Rate, std::min(60 * step, 300)) << step;
  }
  Yaw_Input = 0;
  for (i32 step = 1; step <= 6; step++) {
    fly_player_ship();
    EXPECT_EQ(Player_Yaw_Rate, std::max(300 - 60 * step, 0)) << step;
  }
  // Never beyond the ship's turn limit.
  Yaw_Input = -5000;
  Pitch_Input = 5000;
  // Twenty steps of 60 could add up to 1200, so a rate that ends at 400 was stopped by the ship's
  // limit and not by a lack of steps.
  for (i32 step = 0; step < 20; step++) fly_player_ship();
  EXPECT_EQ(Player_Yaw_Rate, -400);
  EXPECT_EQ(Player_Pitch_Rate, 400);
  // A response outside 20..99 from the pilot file is the device's default.
  struct {
    u32 response, device;
    i32 step;
  } cases[] = {{0, 0, 99}, {100, 2, 99}, {7, 1, 60}, {20, 1, 20}};
  for (auto c : cases) {
    Pilot_Turn_Response = c.response;
    Pilot_Device = c.device;
    Joystick_Button2 = 0;
    Player_Yaw_Rate = 0;
    Yaw_Input = 300;
    fly_player_ship();
    EXPECT_EQ(Player_Yaw_Rate, c.step) << c.response << " " << c.device;
  }
}

TEST_F(Flight, FreeFlightTurnsTheSteerMatrixAndRebuildsTheDrawnOne) {
  Yaw_Input = Player_Yaw_Rate = 100;
  fly_player_ship();
  i32 transposed[9];
  std::memcpy(transposed, Object_Steer_Matrix[ship], sizeof transposed);
  transpose_matrix(transposed);
  // The comparison is byte for byte: the drawn matrix has to be the exact transpose, with no
  // rounding allowance.
  EXPECT_EQ(std::memcmp(transposed, Object_Matrix[ship], sizeof transposed), 0);
  // Either sign of the turn is accepted, as 100 or as 16384 - 100; the test fixes the size of the
  // turn and not its direction.
  EXPECT_TRUE(near_angle(Object_Yaw[ship], 100, 3) || near_angle(Object_Yaw[ship], 16384 - 100, 3)) << Object_Yaw[ship];
  // It banks with the turn: (800 >> 3) x 100 / 400.
  EXPECT_EQ(Player_Roll_Rate, 25);
  // Keyboard roll keys add to it; another device's do not.
  Roll_Input = 40;
  fly_player_ship();
  // 25 from the turn plus 40 from the keys. The sum is formed anew in each call, otherwise a
  // second call would give 90.
  EXPECT_EQ(Player_Roll_Rate, 65);
  Pilot_Device = 2;
  fly_player_ship();
  EXPECT_EQ(Player_Roll_Rate, 25);
}

TEST_F(Flight, TheBoostButtonRollsInsteadOfYawingAtOneAndAHalfTimes) {
  for (i32 device : {1, 2}) {
    orient(0, 0, 0);
    Pilot_Device = static_cast<u32>(device);
    // Each device has its own boost button: the second joystick button for device 1, the right
    // mouse button for device 2.
    Joystick_Button2 = device == 1;
    Mouse_State.Right = device == 2;
    Yaw_Input = Player_Yaw_Rate = 100;
    fly_player_ship();
    // The nose does not move; the wings turn by 150.
    EXPECT_EQ(Object_Yaw[ship], 0) << device;
    EXPECT_EQ(Object_Pitch[ship], 0) << device;
    EXPECT_NEAR(std::fabs(bank_of(Object_Matrix[ship])), 150, 2) << device;
    Joystick_Button2 = 0;
    Mouse_State.Right = 0;
  }
  // With the keyboard there is no boost button.
  orient(0, 0, 0);
  Pilot_Device = 0;
  Mouse_State.Right = 1;
  // The yaw input and rate of 100 are left over from the loop, so a changed yaw shows that the
  // held mouse button was ignored.
  fly_player_ship();
  EXPECT_NE(Object_Yaw[ship], 0);
}

TEST_F(Flight, ModeOneLevelsTheWingsNearTheHorizonOnly) {
  View_Logic = 1;
  // 910 units are 910 x 360 / 16384, or about 20 degrees.
  orient(0, 0, 910);   // banked about 20 degrees
  double bank = std::fabs(bank_of(Object_Matrix[ship]));
  EXPECT_NEAR(bank, 910, 3);
  for (i32 step = 0; step < 12; step++) {
    fly_player_ship();
    double now = std::fabs(bank_of(Object_Matrix[ship]));
    EXPECT_LE(now, bank + 0.5) << step;
    // One step may take at most 100 units off the bank and may not add to it; the 0.5 and 2 are
    // slack for matrix rounding.
    EXPECT_GE(now, bank - 100 - 2) << step;
    bank = now;
  }
  EXPECT_LT(bank, 910 - 500);
  // With the nose 45 degrees up it keeps its bank.
  orient(16384 - 2048, 0, 910);
  double before = std::fabs(bank_of(Object_Matrix[ship]));
  fly_player_ship();
  fly_player_ship();
  EXPECT_NEAR(std::fabs(bank_of(Object_Matrix[ship])), before, 2);
}

TEST_F(Flight, ModeFiveKeepsTheNoseWithinAQuarterTurnOfTheHorizon) {
  View_Logic = 5;
  struct {
    // The sum of pitch and input is wrapped, then held: 8000 + 300 = 8300 goes to 12288, 4000 +
    // 200 = 4200 to 4096, and 16300 + 200 = 16500 wraps to 116. A negative pitch of -3640 is
    // stored as 12744. A sum of exactly 8192 is left alone.
    i32 desired, input, expected;
  } cases[] = {{8000, 300, 12288}, {4000, 200, 4096}, {8100, 92, 8192}, {12000, 300, 12300},
               {3000, 100, 3100},  {16300, 200, 116}, {-3640, 0, 16384 - 3640}};
  for (auto c : cases) {
    Object_Desired_Pitch[ship] = c.desired;
    Pitch_Input = c.input;
    fly_player_ship();
    EXPECT_EQ(Object_Desired_Pitch[ship], c.expected) << c.desired;
  }
  // Yaw sums wrap too, and the boost triples both inputs.
  Object_Desired_Yaw[ship] = 16300;
  Yaw_Input = 100;
  Pitch_Input = 0;
  Pilot_Device = 1;
  Joystick_Button2 = 1;
  fly_player_ship();
  // The input of 100 counts as 300, and 16600 - 16384 leaves 216.
  EXPECT_EQ(Object_Desired_Yaw[ship], 16300 + 300 - 16384);
  // The steered matrices: the steer matrix is the drawn one's transpose.
  i32 transposed[9];
  std::memcpy(transposed, Object_Matrix[ship], sizeof transposed);
  transpose_matrix(transposed);
  EXPECT_EQ(std::memcmp(transposed, Object_Steer_Matrix[ship], sizeof transposed), 0);
}

TEST_F(Flight, FlatModesTurnOnlyInYawAndModeTwoMovesVertically) {
  for (i32 mode : {2, 4}) {
    View_Logic = mode;
    Write_Position[ship][1] = 1000;
    // A pitch left over from another mode must be cleared, or the ship would not fly level in
    // these modes.
    Object_Desired_Pitch[ship] = 3000;
    Yaw_Input = 50;
    Pitch_Input = 10;
    fly_player_ship();
    EXPECT_EQ(Object_Desired_Pitch[ship], 0) << mode;
    // In mode 2 the pitch input of 10 moves the ship by -70 in Y in one step; mode 4 ignores it.
    EXPECT_EQ(Object_Position[ship][1], mode == 2 ? 1000 - 70 : 1000) << mode;
  }
}

TEST_F(Flight, ModeThreeClimbsTowardTheCurrentWaypoint) {
  View_Logic = 3;
  Waypoint[5] = Waypoint_Record{};
  // Climbing means a smaller Y, so a waypoint at Y -10000 and Z 10000 lies ahead and above at 45
  // degrees.
  Waypoint[5].Y = -10000;
  Waypoint[5].Z = 10000;
  Object_First_Waypoint[ship] = Object_Last_Waypoint[ship] = Object_Current_Waypoint[ship] = 5;
  fly_player_ship();
  EXPECT_TRUE(near_angle(Object_Desired_Pitch[ship], reference_pitch(0, -10000, 10000), 2));
  // Without a route in the table the pitch is left as it was.
  Object_First_Waypoint[ship] = Object_Last_Waypoint[ship] = 900;
  Object_Desired_Pitch[ship] = 77;
  fly_player_ship();
  EXPECT_EQ(Object_Desired_Pitch[ship], 77);
}

TEST_F(Flight, AViewLogicOutOfRangeIsOneWithoutATurn) {
  View_Logic = 9;
  Yaw_Input = Player_Yaw_Rate = 300;
  // A single call is made on purpose: the call that replaces the 9 by 1 does not turn the ship,
  // even with a rate of 300 waiting.
  fly_player_ship();
  EXPECT_EQ(View_Logic, 1);
  EXPECT_EQ(Object_Yaw[ship], 0);
}

TEST_F(Flight, SpeedMatchingIsCappedAtCruiseAndEndsWithTheTarget) {
  i32 target = add_ship(0, 0, 50000);
  Object_Active[target] = 1;
  Object_Speed[target] = 4000;   // turbo
  Object_Target[ship] = target;
  Match_Target_Speed = 1;
  fly_player_ship();
  // The target's 4000 is cut to 1000, while the 600 below is taken over unchanged.
  EXPECT_EQ(Object_Desired_Speed[ship], 1000);
  Object_Speed[target] = 600;
  fly_player_ship();
  EXPECT_EQ(Object_Desired_Speed[ship], 600);
  // A dead target clears the matching flag but leaves the desired speed at the last matched 600.
  // Target 0 stands for no target and clears the flag too.
  Object_Active[target] = 0;
  fly_player_ship();
  EXPECT_EQ(Match_Target_Speed, 0);
  EXPECT_EQ(Object_Desired_Speed[ship], 600);
  Match_Target_Speed = 1;
  Object_Target[ship] = 0;
  fly_player_ship();
  EXPECT_EQ(Match_Target_Speed, 0);
}

TEST_F(Flight, APauseKeepsEverything) {
  orient(100, 200, 300);
  Object_Speed[ship] = Object_Desired_Speed[ship] = 700;
  Yaw_Input = 200;
  Player_Yaw_Rate = 120;
  Player_Pitch_Rate = -40;
  Write_Position[ship][0] = 5;
  Paused = 1;
  i32 matrix[9], steer[9];
  std::memcpy(matrix, Object_Matrix[ship], sizeof matrix);
  std::memcpy(steer, Object_Steer_Matrix[ship], sizeof steer);
  for (i32 step = 0; step < 3; step++) fly_player_ship();
  EXPECT_EQ(std::memcmp(matrix, Object_Matrix[ship], sizeof matrix), 0);
  EXPECT_EQ(std::memcmp(steer, Object_Steer_Matrix[ship], sizeof steer), 0);
  EXPECT_EQ(Object_Position[ship][0], 5);
  EXPECT_EQ(Object_Speed[ship], 700);
  EXPECT_EQ(Player_Yaw_Rate, 120);
  EXPECT_EQ(Player_Pitch_Rate, -40);
  Paused = 0;
  // The same ship moves as soon as the pause ends, which shows that it stood still because of the
  // pause and not for want of speed.
  fly_player_ship();
  EXPECT_NE(Object_Position[ship][2], 0);
}

TEST_F(Flight, NoShipOrADeadShipIsNeverWritten) {
  Write_Position[ship][0] = 9;
  Object_Speed[ship] = Object_Desired_Speed[ship] = 700;
  Object_Active[ship] = 0;
  fly_player_ship();
  EXPECT_EQ(Object_Previous_Position[ship][0], 0);
  EXPECT_EQ(Object_Position[ship][0], 9);
  // Slot 0 is made active and given speed, so nothing but the check for object 0 can keep it in
  // place.
  Object_Active[0] = 1;
  Object_Max_Speed[0] = 1000;
  Object_Speed[0] = 500;
  Player_Object = 0;
  fly_player_ship();
  EXPECT_EQ(Object_Position[0][2], 0);
  Player_Object = 7000;
  // No value is compared here; with an index of 7000 the call need only return.
  fly_player_ship();
}

TEST_F(Flight, RollRateFromYawRate) {
  struct {
    i32 yaw, bank, turn, expected;
  } cases[] = {{300, 800, 400, 75}, {-300, 800, 400, -75}, {300, 0, 400, 0}, {300, 800, 0, 0}, {300, 800, -5, 0},
               {100000, 2000000000, 100000, 2000000000 >> 3}};   // the product needs 64 bits
  for (auto c : cases)
    EXPECT_EQ(roll_rate_from_yaw_rate(c.yaw, c.bank, c.turn), c.expected) << c.yaw << " " << c.bank << " " << c.turn;
}

class CameraRing : public Flight {};

TEST_F(CameraRing, TheCameraLagsTwoRecordsBehindInTheChaseView) {
  Current_View = 7;
  reset_camera_ring();
  EXPECT_EQ(Camera_Ring_Length, 4);
  // Records A .. E: the yaw of each recorded steer matrix names it.
  const i32 names[5] = {100, 200, 300, 400, 500};
  // What the camera shows after each record: the first one until three are stored, then the one
  // two before the newest, so 400 shows 200 and 500 shows 300.
  const i32 seen[5] = {100, 100, 100, 200, 300};
  for (i32 k = 0; k < 5; k++) {
    orient(0, names[k], 0);
    record_own_camera_matrix();
    i32 expected[9];
    build_rotation_matrix(expected, 0, seen[k], 0);
    EXPECT_EQ(std::memcmp(Camera_Matrix_Ring[Camera_Ring_Read], expected, sizeof expected), 0) << k;
    transpose_matrix(expected);
    EXPECT_EQ(std::memcmp(Camera_Steer_Ring[Camera_Ring_Read], expected, sizeof expected), 0) << k;
  }
}

TEST_F(CameraRing, LengthsByViewAndShip) {
  struct {
    // Views 7 and 8 use 4 records, or 7 when GamLogic is 8; the other views tested use 23 whatever
    // GamLogic is.
    i32 view, logic, length;
  } cases[] = {{7, 0, 4}, {8, 1, 4}, {7, 8, 7}, {8, 8, 7}, {9, 0, 23}, {9, 8, 23}, {3, 0, 23}};
  for (auto c : cases) {
    Current_View = c.view;
    GamLogic = c.logic;
    // Positions other than 0 are planted so that the reset has something to clear.
    Camera_Ring_Read = 3;
    Camera_Ring_Write = 5;
    reset_camera_ring();
    EXPECT_EQ(Camera_Ring_Length, c.length) << c.view << " " << c.logic;
    EXPECT_EQ(Camera_Ring_Read, 0);
    EXPECT_EQ(Camera_Ring_Write, 0);
  }
  // Length 7: from the seventh record on the camera is five behind.
  Current_View = 7;
  GamLogic = 8;
  reset_camera_ring();
  for (i32 k = 0; k < 9; k++) advance_camera_ring();
  // The write position is one past the newest record, so 6 slots from read to write means the
  // camera is five behind. Adding 7 keeps the difference from going negative once the write
  // position has wrapped.
  EXPECT_EQ((Camera_Ring_Write - Camera_Ring_Read + 7) % 7, 6);
  // Damaged slots never index outside the ring.
  Camera_Ring_Write = 99;
  Camera_Ring_Length = -3;
  record_own_camera_matrix();
  EXPECT_GE(Camera_Ring_Write, 0);
  EXPECT_LT(Camera_Ring_Write, 26);
}

// The view's set-up, when the next frame redraws the views, starts the ring.
TEST_F(CameraRing, ChoosingTheChaseOrTargetViewStartsTheRing) {
  i32 target = add_ship();
  build_rotation_matrix(Object_Matrix[target], 0, 4000, 0);
  Object_Target[ship] = target;
  orient(0, 1234, 0);
  Current_View = 3;
  SELECT_VIEW(7);
  draw_views(0);
  EXPECT_EQ(Current_View, 7);
  // One record is already stored when the view opens, so the camera has a matrix to show in the
  // first frame.
  EXPECT_EQ(Camera_Ring_Write, 1);
  EXPECT_EQ(std::memcmp(Camera_Matrix_Ring[0], Object_Matrix[ship], 36), 0);
  SELECT_VIEW(9);
  draw_views(0);
  EXPECT_EQ(Current_View, 9);
  EXPECT_EQ(Camera_Ring_Length, 23);
  // View 9 records the target's matrix, not the ship's; 36 bytes are its nine 32-bit values.
  EXPECT_EQ(std::memcmp(Camera_Matrix_Ring[0], Object_Matrix[target], 36), 0);
  Current_View = 0;
}

// Adds a route from waypoint 20 to 21 and clears all mission types, so the type a test sets is the
// one that counts. Only waypoint 21 has coordinates, which tells a start at the route's end from
// one at its current waypoint.
class ResetShip : public Flight {
 protected:
  void SetUp() override {
    Flight::SetUp();
    Pilot_Mission_No = 4;
    for (Mission_Record &m : Mission) m.Type = 0;
    Waypoint[20] = Waypoint_Record{};
    Waypoint[21] = Waypoint_Record{};
    Waypoint[21].X = 1111;
    Waypoint[21].Y = 2222;
    Waypoint[21].Z = 3333;
    Object_First_Waypoint[ship] = Object_Current_Waypoint[ship] = 20;
    Object_Last_Waypoint[ship] = 21;
  }
};

TEST_F(ResetShip, TheShipStartsFullAtTheEndOfItsRoute) {
  Object_Energy[ship] = 5;
  Player_Yaw_Rate = 50;
  Object_Target[ship] = 3;
  Object_Strategy[ship] = STRATEGY_DOGFIGHT;
  Mission[4].Type = 1;
  reset_player_ship();
  EXPECT_EQ(Object_Energy[ship], 1000);
  EXPECT_EQ(Player_Yaw_Rate, 0);
  EXPECT_EQ(Object_Target[ship], 0);
  EXPECT_EQ(Object_Strategy[ship], STRATEGY_PENDING_ATTACK);
  EXPECT_EQ(Object_Speed[ship], 100);
  EXPECT_EQ(Object_Desired_Speed[ship], 100);
  EXPECT_EQ(Object_Position[ship][0], 1111);
  // The previous position is set along with the current one, so the jump to the start does not
  // look like movement.
  EXPECT_EQ(Object_Previous_Position[ship][2], 3333);
  EXPECT_EQ(GamLogic, 1);
}

TEST_F(ResetShip, TheGameLogicFollowsTheMissionStartsRules) {
  struct {
    i32 mission_no;
    u32 type;
    i32 logic;
  } cases[] = {{4, 2, 2}, {4, 3, 0}, {4, 7, 0}, {4, 8, 0}, {4, 6, 6}, {99, 5, 0}};
  for (auto c : cases) {
    Pilot_Mission_No = static_cast<u32>(c.mission_no);
    // Mission 99 has no entry of its own, so its type 5 goes into entry 4. The expected 0 shows
    // that neither the number nor that entry is used, and it replaces the 6 left by the case
    // before.
    Mission[c.mission_no < 30 ? c.mission_no : 4].Type = c.type;
    Mission[0].Type = 0;
    reset_player_ship();
    EXPECT_EQ(GamLogic, c.logic) << c.mission_no << " " << c.type;
  }
}

TEST_F(ResetShip, WithoutAShipNothingChanges) {
  Player_Object = 0;
  GamLogic = 8;
  Mission[4].Type = 1;
  reset_player_ship();
  // Mission 4 has type 1, which would set GamLogic to 1; the 8 stays because the reset stops when
  // there is no ship.
  EXPECT_EQ(GamLogic, 8);
  // A routeless ship keeps its position.
  Player_Object = ship;
  Object_First_Waypoint[ship] = Object_Last_Waypoint[ship] = 700;
  Write_Position[ship][0] = 42;
  reset_player_ship();
  EXPECT_EQ(Object_Position[ship][0], 42);
  EXPECT_EQ(GamLogic, 1);
}

}  // namespace
