/*
 * Checks moving objects one simulation step at a time: turning, banking, thrust, braking, engine
 * frequency, network following, orbits and free spin. The state lives in global tables indexed by
 * object number, so a test fills an object's entries, calls a step function and reads the tables
 * back. steer_object, apply_thrust, step_speed and update_engine_frequency are called directly to
 * isolate one rule, while the later tests go through update_object, whose behaviour depends on
 * owner, class, strategy and pause. Values carry over between calls, so cases that share an object
 * must reset what they depend on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/angles.h"
#include "core/fixed.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/motion.h"
#include "game/neighbours.h"
#include "motion_fixture.h"
#include "world/neighbours.h"
#include "world/strategies.h"

namespace {

using namespace motion_test;

class Motion : public MotionTest {
 protected:
  // The base SetUp runs first, so the values below are the ones in force when a test body begins.
  // They describe a running game in which no test unit is the player's ship; tests that need a
  // pause or a player change them.
  void SetUp() override {
    MotionTest::SetUp();
    Paused = 0;
    Local_Player = 0;
    Player_Object = 0;
    Ai_Step = 0;
    Simulation_Started = 1;
    GamLogic = 0;
    View_Logic = 5;
    Pilot_Device = 0;
  }
  // A unit run by this machine and steered by the simulation.
  i32 add_unit(i32 max_speed = 1000) {
    // The qualified name is needed: this overload hides the base one, and a plain call would
    // recurse.
    i32 o = MotionTest::add_unit(max_speed);
    Object_Team_Ordered[o] = 1;
    // A turn limit of 400 caps the yaw rate at 400 with changes of 200 a step, and the pitch rate
    // at 200 with changes of 100. Many expected numbers below depend on it.
    Object_Max_Turn_Angle[o] = 400;
    Object_Max_Bank_Angle[o] = 1000;
    return o;
  }
};

TEST_F(Motion, AnAiShipTurnsHalfATurnWithinItsRateLimits) {
  i32 ship = add_unit();
  // A full turn is 16384, so 8192 is equally far both ways round. The checks use absolute rates
  // and hold whichever way the ship turns.
  Object_Desired_Yaw[ship] = 8192;
  Object_Desired_Pitch[ship] = 4000;
  i32 last_yaw_rate = 0, last_pitch_rate = 0, widest_yaw = 0, widest_pitch = 0;
  // At 400 a step the yaw needs a little over 20 steps, and the pitch about as many at 200. The
  // remaining steps show that the ship stays on its heading instead of swinging past it.
  for (i32 step = 0; step < 200; step++) {
    steer_object(ship);
    i32 yr = Object_Thrust_Yaw[ship], pr = Object_Thrust_Pitch[ship];
    EXPECT_LE(std::abs(yr - last_yaw_rate), 200) << step;
    EXPECT_LE(std::abs(yr), 400) << step;
    EXPECT_LE(std::abs(pr - last_pitch_rate), 100) << step;
    EXPECT_LE(std::abs(pr), 200) << step;
    widest_yaw = std::max(widest_yaw, std::abs(yr));
    widest_pitch = std::max(widest_pitch, std::abs(pr));
    last_yaw_rate = yr;
    last_pitch_rate = pr;
  }
  // The checks in the loop are upper bounds, which a ship that never turned would also meet. These
  // equalities prove that both rates really reached their limits.
  EXPECT_EQ(widest_yaw, 400);
  EXPECT_EQ(widest_pitch, 200);
  // It arrives and stops there.
  EXPECT_EQ(Object_Yaw[ship], 8192);
  EXPECT_EQ(Object_Pitch[ship], 4000);
  EXPECT_EQ(Object_Thrust_Yaw[ship], 0);
  EXPECT_EQ(Object_Thrust_Pitch[ship], 0);
  // The first two steps: the rate grows by half the limit.
  Object_Yaw[ship] = 0;
  Object_Thrust_Yaw[ship] = 0;
  steer_object(ship);
  EXPECT_EQ(Object_Yaw[ship], 200);
  steer_object(ship);
  // The second step raises the rate from 200 to 400 and adds it to the 200 already turned.
  EXPECT_EQ(Object_Yaw[ship], 600);
}

TEST_F(Motion, TheKeyboardPlayerTurnsTheWholeDifferenceAtOnce) {
  i32 ship = add_unit();
  Player_Object = ship;
  Object_Team_Ordered[ship] = 0;
  // With a limit of 400, a difference of 300 is turned whole and 1000 is cut to 400. A desired yaw
  // of 16000 is just 384 away the short way round, so it too is reached in one step. Device 1
  // turns a quarter of the difference: 300 / 4 = 75.
  struct {
    i32 device, desired, expected_yaw;
  } cases[] = {{0, 300, 300}, {2, 300, 300}, {0, 1000, 400}, {0, 16000, 16000}, {1, 300, 75}};
  for (auto c : cases) {
    Pilot_Device = static_cast<u32>(c.device);
    Object_Yaw[ship] = 0;
    Object_Thrust_Yaw[ship] = 0;
    Object_Desired_Yaw[ship] = c.desired;
    steer_object(ship);
    EXPECT_EQ(Object_Yaw[ship], c.expected_yaw) << c.device << " " << c.desired;
  }
}

TEST_F(Motion, BankingFollowsOneAndAHalfTimesTheYawRate) {
  // The bank is added, held at the limit, and then levelled by 90, in that order. From 900 at yaw
  // rate 400 the sum is 900 + 600 = 1500, held at 1000, giving 910; levelling before the limit
  // would give 1000. Left banks are stored as 16384 minus the angle.
  struct {
    i32 roll, max_bank, yaw_rate, expected;
  } cases[] = {
      {0, 1000, 100, 150 - 90},           // banks in, levels by 90
      {0, 1000, 10, 0},                   // 10 or less: no bank
      {0, 1000, -10, 0},
      {500, 1000, 10, 410},               // no turn: back toward level by 90
      {900, 1000, 400, 1000 - 90},        // held at the limit
      {0, 0, 400, 0},                     // no bank limit
      {16384 - 900, 1000, -400, 16384 - 1000 + 90},
      {50, 1000, 0, 0},                   // passing level stops at 0
      {16384 - 50, 1000, 0, 0},
      {8192, 1000, 0, 8192 + 90},
  };
  // bank_into_turn works on plain values and returns the new roll, so no object is set up here.
  for (auto c : cases)
    EXPECT_EQ(bank_into_turn(c.roll, c.max_bank, c.yaw_rate), c.expected) << c.roll << " " << c.yaw_rate;
}

TEST_F(Motion, ARollingTurnRebuildsBothMatrices) {
  i32 ship = add_unit();
  // The first step from rest reaches a yaw rate of 200, which banks by 300 and levels by 90,
  // leaving a roll of 210.
  Object_Desired_Yaw[ship] = 3000;
  Object_Transformed[ship] = 1;
  steer_object(ship);
  i32 expected[9];
  build_rotation_matrix(expected, Object_Pitch[ship], Object_Yaw[ship], Object_Roll[ship]);
  // With a roll of 0 the comparison below would also pass if the matrices ignored the roll.
  EXPECT_NE(Object_Roll[ship], 0);
  for (i32 k = 0; k < 9; k++) {
    EXPECT_EQ(Object_Matrix[ship][k], expected[k]);
    EXPECT_EQ(Object_Steer_Matrix[ship][k], expected[k]);
  }
  EXPECT_EQ(Object_Transformed[ship], 0);
  // Drawn without rotation: never banks.
  Object_Render[ship] = 1;
  // The roll from the first step is cleared, so a nonzero value afterwards could come just from
  // new banking.
  Object_Roll[ship] = 0;
  steer_object(ship);
  EXPECT_EQ(Object_Roll[ship], 0);
}

TEST_F(Motion, MovingCostsEnergyAboveTheFreeSpeedButNeverEmptiesAUnit) {
  i32 ship = add_unit(30000);
  // Speed and desired speed are equal, so the speed holds still and the energy is the one thing
  // under test.
  Object_Speed[ship] = Object_Desired_Speed[ship] = 2461;
  for (i32 step = 0; step < 50; step++) apply_thrust(ship);
  EXPECT_EQ(Object_Energy[ship], 1000);
  EXPECT_EQ(Object_Energy_Drain[ship], 0);

  // 24,616 costs 10 hundredths a step: the drain first exceeds 100 at the
  // eleventh step.
  Object_Speed[ship] = Object_Desired_Speed[ship] = 24616;
  // Ten steps of 10 bring the drain to exactly 100, which is not yet above 100, so no energy is
  // taken.
  for (i32 step = 1; step <= 10; step++) apply_thrust(ship);
  EXPECT_EQ(Object_Energy[ship], 1000);
  EXPECT_EQ(Object_Energy_Drain[ship], 100);
  apply_thrust(ship);
  EXPECT_EQ(Object_Energy[ship], 999);
  EXPECT_EQ(Object_Energy_Drain[ship], 10);
  // The drain starts at the 10 carried over, so ten steps reach 110: one more unit of energy goes
  // and 10 is left again.
  for (i32 step = 0; step < 10; step++) apply_thrust(ship);
  EXPECT_EQ(Object_Energy[ship], 998);

  // Nearly empty: the loss is given back.
  Object_Energy[ship] = 1;
  // 95 + 10 = 105 passes 100, so the drain still drops to 5 although the energy goes back to 1.
  Object_Energy_Drain[ship] = 95;
  apply_thrust(ship);
  EXPECT_EQ(Object_Energy[ship], 1);
  EXPECT_EQ(Object_Energy_Drain[ship], 5);

  // Not a unit, not yet simulating, or a player's ship with no ship to fly:
  // free.
  i32 rock = add_ship();
  Object_Max_Speed[rock] = 30000;
  Object_Energy[rock] = Object_Max_Energy[rock] = 1000;
  Object_Speed[rock] = Object_Desired_Speed[rock] = 30000;
  for (i32 step = 0; step < 20; step++) apply_thrust(rock);
  EXPECT_EQ(Object_Energy[rock], 1000);
  Player_Object = ship;
  GamLogic = 8;
  Object_Energy[ship] = 1000;
  Object_Energy_Drain[ship] = 0;
  // Twenty steps at 10 each would cost one unit of energy if this ship were charged.
  for (i32 step = 0; step < 20; step++) apply_thrust(ship);
  EXPECT_EQ(Object_Energy[ship], 1000);
}

TEST_F(Motion, LowEnergySlowsDownAndAZeroMaximumSkipsTheTest) {
  i32 ship = add_unit(1000);
  // 900 is below both the maximum of 1000 and the free speed, so neither a speed limit nor a
  // movement cost affects the result.
  Object_Speed[ship] = Object_Desired_Speed[ship] = 900;
  Object_Energy[ship] = 40;   // 4 percent
  apply_thrust(ship);
  EXPECT_LT(Object_Desired_Speed[ship], 900);
  Object_Speed[ship] = Object_Desired_Speed[ship] = 900;
  // The energy percentage has no meaning with a maximum of 0, so the test is passed over and the
  // desired speed survives.
  Object_Max_Energy[ship] = 0;
  apply_thrust(ship);
  EXPECT_EQ(Object_Desired_Speed[ship], 900);
}

TEST_F(Motion, SpeedChangesByRegime) {
  i32 ship = add_unit(1000);   // turbo steps 2000, 3000, 4000, 5000
  // The acceleration is 50 and the braking limit 100, and a gap smaller than the step is closed
  // exactly: 980 goes to 1000, not 1030. In turbo, 4000 / 60 = 66 is raised to 216, while 20000 /
  // 60 = 333 stands. Slowing, 4000 / 22 = 181 is raised to 590, while 29000 / 22 = 1318 stands.
  // Negative speeds mirror this.
  struct {
    i32 speed, desired, expected;
  } cases[] = {
      // normal: gain by the acceleration, loss by the braking limit
      {0, 1000, 50},
      {800, 0, 700},
      {-500, 0, -400},
      {-500, -1000, -550},
      {980, 1000, 1000},
      // turbo: a sixtieth away from zero (at least 216), a twenty-second
      // toward it (at least 590); small gaps whole
      {1000, 5000, 1000 + 216},
      {1000, 21000, 1000 + 20000 / 60},
      {5000, 1000, 5000 - 590},
      {30000, 1000, 30000 - 29000 / 22},
      {4900, 5000, 5000},
      {-1000, -5000, -1000 - 216},
      {-5000, -1000, -5000 + 590},
      {-30000, -1000, -30000 + 29000 / 22},
  };
  for (auto c : cases) {
    // Both speeds are set again for each case because apply_thrust can rewrite the desired speed
    // as well as the speed.
    Object_Speed[ship] = c.speed;
    Object_Desired_Speed[ship] = c.desired;
    apply_thrust(ship);
    EXPECT_EQ(Object_Speed[ship], c.expected) << c.speed << " -> " << c.desired;
  }
}

TEST_F(Motion, BetweenCruiseAndTheFirstTurboStepTheMaximumIsHeld) {
  i32 ship = add_unit(1000);
  // 1999 is the last value below the first turbo step of 2000. The ship already flies at its
  // maximum, so a speed above 1000 would mean the request had been followed.
  for (i32 desired : {1500, 1999}) {
    Object_Speed[ship] = 1000;
    Object_Desired_Speed[ship] = desired;
    apply_thrust(ship);
    EXPECT_EQ(Object_Desired_Speed[ship], 1000);
    EXPECT_EQ(Object_Speed[ship], 1000);
  }
  Object_Speed[ship] = -1000;
  Object_Desired_Speed[ship] = -1500;
  apply_thrust(ship);
  EXPECT_EQ(Object_Desired_Speed[ship], -1000);
  // Something that is no mobile unit goes by its plain limits.
  i32 rock = add_ship();
  // The rock gets the same maximum and first turbo step as the ship. It still accelerates by its
  // full 300 past the maximum, toward 1500.
  Object_Max_Speed[rock] = 1000;
  Object_Speed_Step[rock][0] = 2000;
  Object_Acceleration[rock] = 300;
  Object_Speed[rock] = 1000;
  Object_Desired_Speed[rock] = 1500;
  apply_thrust(rock);
  EXPECT_EQ(Object_Speed[rock], 1300);
}

TEST_F(Motion, TheMoveFollowsTheForwardAxis) {
  i32 ship = add_unit(1000);
  // The heading is put into the matrix alone, a quarter turn of 4096, because the move is taken
  // from the matrix and not from the yaw angle.
  build_rotation_matrix(Object_Matrix[ship], 0, 4096, 0);
  Object_Speed[ship] = Object_Desired_Speed[ship] = 1000;
  Object_Transformed[ship] = 1;
  apply_thrust(ship);
  EXPECT_TRUE(near_angle(reference_yaw(Object_Position[ship][0], Object_Position[ship][1], Object_Position[ship][2]),
                         4096, 2));
  EXPECT_NEAR(std::hypot(Object_Position[ship][0], Object_Position[ship][2]), 1000, 2);
  EXPECT_EQ(Object_Transformed[ship], 0);
  // At the edge of the world the position saturates instead of wrapping.
  Write_Position[ship][0] = -2147483600;
  // This heading leads toward negative x. The position is 48 above the lowest 32-bit value, so a
  // move of about 1000 would wrap to a large positive number.
  apply_thrust(ship);
  EXPECT_EQ(Object_Position[ship][0], -0x7FFFFFFF);
}

TEST_F(Motion, BrakingStepsHalveTurboAndStepTowardZeroBelow) {
  i32 ship = add_unit(1000);
  // Above cruise the speed is halved but not below the maximum: 1500 / 2 = 750 becomes 1000. At or
  // below it, twice the step comes off: 800 - 200 = 600, and 150 stops at 0 instead of reversing.
  // A step of 0 or less changes nothing, so 777 remains.
  struct {
    i32 speed, step, expected;
  } cases[] = {{5000, 100, 2500}, {1500, 100, 1000}, {-5000, 100, -2500}, {-1500, 100, -1000},
               {800, 100, 600}, {-800, 100, -600}, {150, 100, 0}, {800, 0, 777}, {800, -5, 777}};
  for (auto c : cases) {
    Object_Speed[ship] = c.speed;
    Object_Desired_Speed[ship] = 777;
    step_speed(ship, c.step);
    EXPECT_EQ(Object_Desired_Speed[ship], c.expected) << c.speed << " " << c.step;
    EXPECT_EQ(Object_Speed[ship], c.speed);
  }
  // The player's ship brakes its speed itself.
  Player_Object = ship;
  // The desired speed still holds 777 from the last case, which shows below that it is not touched
  // for the player's ship.
  Object_Speed[ship] = 5000;
  step_speed(ship, 100);
  EXPECT_EQ(Object_Speed[ship], 2500);
  EXPECT_EQ(Object_Desired_Speed[ship], 777);
}

TEST_F(Motion, EngineFrequencyBySpeedOrByTurning) {
  i32 ship = add_unit(1000);   // top turbo step 5000
  Object_Motor_Type[ship] = 1;
  Object_Motor_Frequency[ship] = 11000;
  Object_Motor_Freq_Range[ship] = 4000;
  // Up to the maximum speed the range of 4000 is scaled by speed / 1000, without regard to sign,
  // so -500 adds 2000. Above it the full range is added, plus a share of the top turbo step: 3000
  // / 5000 of 4000 is 2400. That share stops at 1, so 9000 sounds like 5000.
  struct {
    i32 speed, expected;
  } cases[] = {{1000, 15000}, {5000, 19000}, {9000, 19000}, {-500, 13000}, {0, 11000}, {3000, 15000 + 2400}};
  for (auto c : cases) {
    Object_Speed[ship] = c.speed;
    update_engine_frequency(ship);
    EXPECT_EQ(Object_Engine_Frequency[ship].load(), c.expected) << c.speed;
  }
  // A turret sounds by its turn rates.
  Object_Max_Speed[ship] = 0;
  // The signs are opposite on purpose: the rates are added as magnitudes, 100 + 100 = 200, where a
  // signed sum would give 0.
  Object_Thrust_Pitch[ship] = -100;
  Object_Thrust_Yaw[ship] = 100;
  update_engine_frequency(ship);
  EXPECT_EQ(Object_Engine_Frequency[ship].load(), 11000 + 200 * 4000 / 400);
  // 100 + 900 exceeds the turn limit of 400, so the added part is held at the whole range.
  Object_Thrust_Yaw[ship] = 900;
  update_engine_frequency(ship);
  EXPECT_EQ(Object_Engine_Frequency[ship].load(), 15000);
  // No engine, or limits that are not above 0: the value stays.
  Object_Motor_Type[ship] = 99;
  // With a speed of 3000 left from the table, a ship with an engine would now go to 17400. The
  // unchanged 15000 therefore comes from the motor type.
  Object_Max_Speed[ship] = 1000;
  update_engine_frequency(ship);
  EXPECT_EQ(Object_Engine_Frequency[ship].load(), 15000);
  Object_Motor_Type[ship] = 1;
  Object_Max_Speed[ship] = 0;
  // Both possible divisors are now 0, so there is no ratio to compute.
  Object_Max_Turn_Angle[ship] = 0;
  update_engine_frequency(ship);
  EXPECT_EQ(Object_Engine_Frequency[ship].load(), 15000);
  Object_Max_Speed[ship] = -5;
  update_engine_frequency(ship);
  EXPECT_EQ(Object_Engine_Frequency[ship].load(), 15000);
}

// The factor is about 0.7 in 2.30 fixed point. Rounding is downward for both signs, so 1000
// becomes 700 but -1000 becomes -701.
i32 decayed(i32 v) { return static_cast<i32>(std::floor(v * (751619277.0 / 1073741824.0))); }

TEST_F(Motion, ARemoteObjectFollowsItsReceivedVelocityThenDecays) {
  i32 ship = add_unit(1000);
  // Local_Player is 0, so owner 1 makes this a remote object.
  Object_Player_No[ship] = 1;
  Object_Acceleration[ship] = 0;
  Object_Acceleration_Limit[ship] = 300;
  Object_Desired_Speed[ship] = 1000;
  Object_Net_Hold[ship] = 2;
  Object_Net_Target_Velocity[ship][0] = 1000;
  Object_Net_Target_Velocity[ship][1] = -1000;
  i32 expected_target[2] = {1000, -1000}, expected_velocity[2] = {0, 0};
  i32 x = 0, expected_desired = 1000;
  for (i32 step = 1; step <= 12; step++) {
    // The hold is read before the update because its old value governs this step, and the update
    // lowers it. Starting from 2, the target velocity begins to decay in step 3 and the desired
    // speed in step 8.
    i32 hold = Object_Net_Hold[ship];
    update_object(ship);
    for (i32 k = 0; k < 2; k++) {
      // The velocity moves toward the target by at most 300 before the target decays. On the first
      // axis it runs 300, 600, 900; the target then falls to 700, and step 4 brings the velocity
      // down to meet it.
      i32 d = std::clamp(expected_target[k] - expected_velocity[k], -300, 300);
      expected_velocity[k] += d;
      if (hold <= 0) expected_target[k] = decayed(expected_target[k]);
    }
    x += expected_velocity[0];
    if (hold <= -5) expected_desired = decayed(expected_desired);
    EXPECT_EQ(Object_Net_Velocity[ship][0], expected_velocity[0]) << step;
    EXPECT_EQ(Object_Net_Velocity[ship][1], expected_velocity[1]) << step;
    EXPECT_EQ(Object_Net_Target_Velocity[ship][0], expected_target[0]) << step;
    EXPECT_EQ(Object_Net_Target_Velocity[ship][1], expected_target[1]) << step;
    EXPECT_EQ(Object_Net_Hold[ship], std::max(hold - 1, -5)) << step;
    EXPECT_EQ(Object_Desired_Speed[ship], expected_desired) << step;
    EXPECT_EQ(Object_Position[ship][0], x) << step;
  }
  EXPECT_LT(Object_Desired_Speed[ship], 1000);
}

TEST_F(Motion, InAPauseAPlanetOrbitsWhileAShipStands) {
  Paused = 1;
  i32 sun = add_ship(100, 0, 0);
  i32 planet = add_ship();
  Object_Class[planet] = 2;
  Object_Strategy[planet] = STRATEGY_ORBIT;
  Object_Orbit_Center[planet] = sun;
  Object_Orbit_Radius[planet] = 1000;
  Object_Orbit_Step[planet] = 1000;
  // An identity orbit matrix leaves the orbit in the horizontal plane, which is why y must stay 0
  // below.
  for (i32 k = 0; k < 9; k++) Object_Orbit_Matrix[planet][k] = Identity_Matrix[k];
  Object_Thrust_Yaw[planet] = 30;   // the body turns on itself as well
  i32 ship = add_unit();
  Object_Speed[ship] = Object_Desired_Speed[ship] = 500;
  Object_Desired_Yaw[ship] = 4000;
  for (i32 step = 1; step <= 5; step++) {
    // The position is copied first because the update overwrites it, and the previous position
    // must match the old one.
    i32 before[3] = {Object_Position[planet][0], Object_Position[planet][1], Object_Position[planet][2]};
    update_object(planet);
    update_object(ship);
    const i32 *p = Object_Position[planet];
    // The sun stands at x = 100, so that offset is removed before the angle and radius are
    // measured.
    EXPECT_TRUE(near_angle(reference_yaw(p[0] - 100, p[1], p[2]), 1000 * step, 2)) << step;
    EXPECT_NEAR(std::hypot(p[0] - 100, p[2]), 1000, 2) << step;
    EXPECT_EQ(p[1], 0);
    for (i32 k = 0; k < 3; k++) EXPECT_EQ(Object_Previous_Position[planet][k], before[k]);
    EXPECT_EQ(Object_Yaw[planet], 30 * step);
  }
  for (i32 k = 0; k < 3; k++) EXPECT_EQ(Object_Position[ship][k], 0);
  EXPECT_EQ(Object_Yaw[ship], 0);
  EXPECT_EQ(Object_Speed[ship], 500);
  // A centre outside the object table: the orbit is about the origin.
  Object_Orbit_Center[planet] = 70000;
  // The planet must stay 1000 from the origin, without reading a centre outside the table.
  update_object(planet);
  EXPECT_NEAR(std::hypot(Object_Position[planet][0], Object_Position[planet][2]), 1000, 2);
  // After the pause the ship flies on.
  Paused = 0;
  update_object(ship);
  EXPECT_NE(Object_Position[ship][2], 0);
}

TEST_F(Motion, AFreeSpinWaitsWhileTheObjectIsSeenBelowFourPixels) {
  i32 rock = add_ship();
  Object_Strategy[rock] = STRATEGY_DEBRIS;
  Object_Max_Turn_Angle[rock] = 100;
  Object_Thrust_Yaw[rock] = 50;
  Object_Thrust_Roll[rock] = -20;
  Object_Screen_Size[rock] = 3;
  update_object(rock);
  EXPECT_EQ(Object_Yaw[rock], 0);
  EXPECT_EQ(Object_Roll[rock], 0);
  Object_Screen_Size[rock] = 4;
  update_object(rock);
  // Two updates at size 4 give a yaw of 2 * 50 = 100 and a roll of 2 * -20 = -40, stored as 16384
  // - 40. The update at size 3 added nothing.
  update_object(rock);
  EXPECT_EQ(Object_Yaw[rock], 100);
  EXPECT_EQ(Object_Roll[rock], 16384 - 40);
  i32 expected[9];
  build_rotation_matrix(expected, 0, 100, 16384 - 40);
  for (i32 k = 0; k < 9; k++) EXPECT_EQ(Object_Steer_Matrix[rock][k], expected[k]);
  // Without a turn limit it never spins.
  Object_Max_Turn_Angle[rock] = 0;
  update_object(rock);
  EXPECT_EQ(Object_Yaw[rock], 100);
}

TEST_F(Motion, AShotInFlightMovesWithoutTurning) {
  i32 shot = add_unit(1000);
  // The unit is turned into a shot by class and strategy. It keeps its turn limit, so the
  // unchanged yaw is not due to a missing one.
  Object_Class[shot] = 0;
  Object_Strategy[shot] = STRATEGY_SLOW_HOMING;
  Object_Desired_Yaw[shot] = 4000;
  Object_Speed[shot] = Object_Desired_Speed[shot] = 700;
  update_object(shot);
  EXPECT_EQ(Object_Yaw[shot], 0);
  EXPECT_EQ(Object_Position[shot][2], 700);
  EXPECT_EQ(Object_Previous_Position[shot][2], 0);
}

}  // namespace
