// The dogfight's rule tables and the combat strategies' state machine:
// each step given the scratch values the brain's upkeep would leave, with
// scripted draws where a chance decides.
#include "ai_fixture.h"
#include "core/angles.h"
#include "game/ai.h"
#include "game/ai_steps.h"
#include "game/collisions.h"
#include "game/orders.h"
#include "world/strategies.h"
#include "platform/startup.h"
#include "world/slots.h"

namespace {

// Puts a fighter and its target into a chosen situation, calls one yaw, pitch or strategy step,
// and reads back the desired heading, speed, strategy and start time. The distance, errors and aim
// travel through globals that hold one situation at a time, so they must be written before the
// step under test. Random draws take scripted values in order, and the ranges asked for are
// checked where they matter. Angles run 16384 to the turn: 4096 is 90 degrees, and errors near 0
// or 16384 mean the target's nose points here, 8192 its tail.
constexpr i32 FIGHTER = 151, CRUISER = 155, TRANSPORT_SHIP = 26;

// The scratch values of one AI step.
struct Aim {
  // The default aim, 1111 and 2222, equals none of the headings the rules derive from the target's
  // course or from fixed pitches. A result of 1111 or 2222 therefore shows that the aim itself was
  // taken.
  i32 d, lye, lpe, yo, py = 1111, pp = 2222;
};

class Dogfight : public AiWorld {
 protected:
  i32 ship = 0, enemy = 0;
  void SetUp() override {
    AiWorld::SetUp();
    ship = add(FIGHTER, 1);
    enemy = add(FIGHTER, 0, 0, 0, 3000);
    // Half of this range is 5000, the limit up to which the band rules apply: the tables use 5000
    // itself, and the test of the far case uses 5001.
    Object_Range[ship] = 10000;
    set_target(ship, enemy, 1);
    // With a course of 6000 the turns used in the table, to 1904, 10096 and 14192, stay inside the
    // circle, so wrapping is left to a test of its own.
    Object_Yaw[enemy] = 6000;
  }
  void aim(const Aim &a) {
    Target_Distance = a.d;
    Lead_Yaw_Error = a.lye;
    Lead_Pitch_Error = a.lpe;
    Yaw_Offset = a.yo;
    Point_Yaw = a.py;
    Point_Pitch = a.pp;
  }
};

TEST_F(Dogfight, YawBandsGiveTheHeadingAndTheSpeedMode) {
  const i32 ty = 6000;
  struct Case {
    // Yaw and mode are the expected results. Mode 2 goes with speeding up, 1 with holding the
    // distance and 0 with slowing down, as the speed mode test shows through step_dogfight.
    i32 lye, yo, yaw, mode;
  } cases[] = {
      // Beyond half the range (set below) every case points at the aim.
      // Close in front of the nose: across the target's course.
      {0, 4096, ty + 4096, 2},
      {0, 12000, ty - 4096, 2},
      {1364, 12000, ty - 4096, 2},
      {1365, 12000, ty + 4096, 2},      // the next band
      {1365, 100, ty - 4096, 2},
      {2047, 2048, ty + 4096, 2},
      // The upper edge of the nose: 15018 is the lower band, 15019 the upper.
      {15018, 100, ty + 4096, 2},
      {15019, 100, ty - 4096, 2},
      {15019, 1000, ty + 4096, 2},
      {16383, 6144, ty - 4096, 2},
      // Off the nose: point at the aim near the nose, else turn away.
      {2048, 100, 1111, 2},
      {2729, 12000, ty + 4096, 2},
      {2729, 8000, ty + 8192, 2},
      {13654, 15000, 1111, 2},
      {14336, 3000, ty - 4096, 0},
      {13654, 8000, ty + 8192, 0},
      // Side and tail: point at it, slow down unless the aim is ahead.
      {8192, 1365, 1111, 1},
      {8192, 2730, 1111, 0},
      {2730, 15000, 1111, 1},
      {13653, 6000, 1111, 0},
      {4096, 0, 1111, 1},
  };
  for (const Case &c : cases) {
    aim({5000, c.lye, 0, c.yo});
    // The mode is passed by reference and starts at 2, so the rows that expect 0 or 1 prove that
    // the rule writes it.
    i32 mode = 2;
    dogfight_yaw(ship, mode);
    // The table gives plain sums on the target's course; the remainder folds a sum past a full
    // turn, should the course be raised, but would not fold a negative one.
    EXPECT_EQ(Object_Desired_Yaw[ship], c.yaw % ANGLE_TURN) << "LYE " << c.lye << " YO " << c.yo;
    EXPECT_EQ(mode, c.mode) << "LYE " << c.lye << " YO " << c.yo;
  }
}

TEST_F(Dogfight, FartherThanHalfTheRangeItPointsAtTheAimAndHoldsDistance) {
  // Nose, tail and the other side of the nose, each with three offsets: one unit past half the
  // range none of these nine combinations may change the answer.
  for (i32 lye : {0, 8192, 15500})
    for (i32 yo : {0, 4096, 12000}) {
      aim({5001, lye, 0, yo});
      i32 mode = 2;
      dogfight_yaw(ship, mode);
      dogfight_pitch(ship);
      EXPECT_EQ(Object_Desired_Yaw[ship], 1111);
      EXPECT_EQ(Object_Desired_Pitch[ship], 2222);
      EXPECT_EQ(mode, 1);
    }
}

TEST_F(Dogfight, TurnsAcrossTheCourseWrapAroundTheCircle) {
  // 14000 + 4096 is 18096, past the full turn of 16384, so the heading must come out as 1712.
  Object_Yaw[enemy] = 14000;
  aim({100, 0, 0, 4096});
  // Starting at 0 shows that the rule itself writes 2, which the tables starting from 2 cannot
  // show.
  i32 mode = 0;
  dogfight_yaw(ship, mode);
  EXPECT_EQ(Object_Desired_Yaw[ship], 14000 + 4096 - 16384);
  EXPECT_EQ(mode, 2);
}

TEST_F(Dogfight, PitchCasesInFrontOfTheTarget) {
  struct Case {
    // Here tp and op are the target's and the own pitch, below 8192 nose up and above it nose
    // down. The fixed answers are 0 for level, 910 and 2048 for about 20 and 45 degrees up, and
    // 15473 and 14336 for the same angles down. An error of exactly 45 degrees, 2048 or 14336,
    // already falls outside the nose zone and gives the aim's pitch.
    i32 tp, lye, lpe, yo, op, pp, pitch;
  } cases[] = {
      {0, 0, 500, 8000, 10000, 2222, 14336},        // level target, own nose down
      {0, 0, 500, 8000, 4000, 2222, 910},
      {16000, 0, 15500, 8000, 9000, 2222, 15473},
      {0, 16000, 15500, 8000, 100, 2222, 2048},
      {0, 0, 1000, 0, 0, 2222, 0},                  // aim ahead: level off
      {0, 0, 1000, 8000, 0, 2222, 910},
      {0, 0, 15000, 8000, 0, 2222, 15473},
      {2000, 0, 500, 8000, 5000, 2222, 0},          // climbing target
      {2000, 0, 500, 8000, 1000, 2222, 15473},
      {2000, 0, 15500, 8000, 10000, 2222, 14336},
      {2000, 0, 15500, 0, 1000, 2222, 910},
      {2000, 0, 1000, 8000, 10000, 2222, 14336},
      {2000, 0, 1000, 8000, 1000, 2222, 2048},
      {2000, 0, 15000, 0, 0, 2222, 15473},
      {5000, 0, 500, 0, 0, 9000, 15473},            // steeply up
      {5000, 0, 500, 0, 0, 500, 500},
      {10000, 0, 500, 0, 0, 9000, 9000},            // steeply down
      {10000, 0, 500, 0, 0, 500, 910},
      {3640, 0, 15500, 0, 0, 2222, 0},              // 3640 is a diving case
      {3640, 0, 15500, 8000, 0, 2222, 910},
      {13000, 0, 500, 8000, 4000, 2222, 2048},
      {13000, 0, 500, 0, 0, 2222, 15473},
      {13000, 0, 500, 8000, 10000, 2222, 15473},
      {13000, 0, 500, 8000, 14000, 2222, 910},
      {13000, 0, 1000, 8000, 4000, 2222, 2048},
      {13000, 0, 1000, 8000, 14000, 2222, 14336},
      {15473, 0, 15000, 8000, 0, 2222, 910},
      // Not within 45 degrees of the nose in both: the aim's pitch.
      {0, 2048, 500, 8000, 10000, 2222, 2222},
      {0, 0, 14336, 8000, 10000, 2222, 2222},
  };
  for (const Case &c : cases) {
    // Both pitches are read from the objects and not from the scratch values, so each row has to
    // set them beside aim().
    Object_Pitch[enemy] = c.tp;
    Object_Pitch[ship] = c.op;
    aim({5000, c.lye, c.lpe, c.yo, 1111, c.pp});
    dogfight_pitch(ship);
    EXPECT_EQ(Object_Desired_Pitch[ship], c.pitch) << "TP " << c.tp << " LPE " << c.lpe << " OP " << c.op;
  }
}

TEST_F(Dogfight, EveryInputGivesAnAngleOfTheCircle) {
  // The strides 97 and 1301 share no factor with 16384, so the samples drift across the band
  // edges. They give 169 errors by 13 offsets by 4 pitches, 8788 situations.
  for (i32 lye = 0; lye < ANGLE_TURN; lye += 97)
    for (i32 yo = 0; yo < ANGLE_TURN; yo += 1301)
      for (i32 tp : {0, 3640, 9000, 16383}) {
        Object_Pitch[enemy] = tp;
        // The target's course runs round the circle seven times during the sweep, which brings
        // quarter turns across both ends of the range.
        Object_Yaw[enemy] = (lye * 7) % ANGLE_TURN;
        aim({100, lye, (lye * 3) % ANGLE_TURN, yo, 5, 16000});
        i32 mode = 2;
        dogfight_yaw(ship, mode);
        dogfight_pitch(ship);
        // An assertion that ends the test is used here, so one broken rule reports its first bad
        // input and not thousands of them.
        ASSERT_GE(Object_Desired_Yaw[ship], 0);
        ASSERT_LT(Object_Desired_Yaw[ship], ANGLE_TURN);
        ASSERT_GE(Object_Desired_Pitch[ship], 0);
        ASSERT_LT(Object_Desired_Pitch[ship], ANGLE_TURN);
        ASSERT_TRUE(mode >= 0 && mode <= 2);
      }
}

// ---------------------------------------------------------------- the strategies

class Combat : public UnitStepWorld {
 protected:
  // R is 50000, as the fly-past table takes 37500 for three quarters of it. The common distance of
  // 40000 is thus in range, yet beyond both half the range, 25000, and the 30000 that the dogfight
  // counts as near.
  Combat() : UnitStepWorld(50000, 40000) {}
  void SetUp() override {
    UnitStepWorld::SetUp();
    // On a random tick the evading step makes an extra draw, which would use up scripted values;
    // only the test that wants this sets it to 1.
    Ai_Random_Tick = 0;
    Pilot_Level = 10;
  }
  // The unit in strategy s for age ticks, its target at distance d.
  void start(i32 s, i32 d, i64 age = 10) {
    Object_Strategy[ship] = (u8)s;
    // The start time is set back from NOW, so a step that restarts the timer is told apart from
    // one that leaves it.
    Object_Strategy_Time[ship] = (i32)(NOW - age);
    // The position and the scratch distance are kept in agreement, so a step gets the same answer
    // whether it measures the gap or reads the scratch value.
    Write_Position[enemy][2] = d;
    Target_Distance = d;
    Lead_Yaw_Error = Lead_Pitch_Error = 8192;   // looking at the target's tail
    Yaw_Offset = Pitch_Offset = 0;
    Point_Yaw = 300;
    Point_Pitch = 200;
  }
  // Both errors are set because one alone does not count as facing: the dogfight ignores a pitch
  // error of 0 while the yaw error is 13653.
  void faced(i32 e) { Lead_Yaw_Error = Lead_Pitch_Error = e; }
  i32 strategy() const { return Object_Strategy[ship]; }
};

TEST_F(Combat, DogfightBreaksAwayWhenFacedInsideItsRange) {
  struct Case {
    i32 d, error, draw, next;
  } cases[] = {
      {40000, 13654, 0, STRATEGY_EVADE},        // far: 1 in 3 evades
      {40000, 2729, 1, STRATEGY_KEEP_STATION},
      {20000, 0, 4, STRATEGY_FLY_PAST},         // near: 1 in 5 flies past
      {20000, 16383, 3, STRATEGY_EVADE},
      {30000, 100, 0, STRATEGY_EVADE},          // 30000 counts as near
  };
  for (const Case &c : cases) {
    start(STRATEGY_DOGFIGHT, c.d, 300);
    faced(c.error);
    // The first value picks the next strategy and the second becomes the desired speed. At 40000 a
    // draw of 0 evades and 1 keeps station; at 20000 only a 4 flies past.
    script_random_values({c.draw, 700});
    step_dogfight(ship);
    EXPECT_EQ(strategy(), c.next) << c.d << " " << c.error;
    EXPECT_EQ(Object_Strategy_Time[ship], NOW);
    EXPECT_EQ(Object_Desired_Speed[ship], 700);
    // The count must hold before the second entry is read, or a missing draw would index past the
    // end of the list.
    ASSERT_EQ(random_ranges_asked().size(), 2u);
    EXPECT_EQ(random_ranges_asked()[1], std::make_pair(M * 3 / 4, M)) << "75 % to 100 % of the top speed";
    // Clearing here lets the next row count its own two draws.
    clear_random_script();
  }
}

TEST_F(Combat, DogfightErrorOf13653IsNotFacingAndOutOfRangeItChases) {
  start(STRATEGY_DOGFIGHT, 40000);
  // 13653 is one below the first facing value, 13654, so the pitch error of 0 must not be enough
  // to start a break-away draw.
  Lead_Yaw_Error = 13653;
  Lead_Pitch_Error = 0;
  Object_Desired_Speed[ship] = 500;
  step_dogfight(ship);
  EXPECT_EQ(strategy(), STRATEGY_DOGFIGHT) << "a side view keeps the dogfight";
  EXPECT_TRUE(random_ranges_asked().empty());

  // The range has to be tested before the facing: with no value scripted, a facing target one unit
  // out of range must lead straight to a chase.
  start(STRATEGY_DOGFIGHT, R + 1, 300);
  faced(0);
  step_dogfight(ship);
  EXPECT_EQ(strategy(), STRATEGY_CHASE) << "beyond the range even a facing target is chased";
  EXPECT_EQ(Object_Strategy_Time[ship], NOW);
}

TEST_F(Combat, DogfightSpeedModes) {
  // Close in front of the target's nose: speed up past it.
  start(STRATEGY_DOGFIGHT, 20000);
  // A yaw error of 1000 lies in the nose band and selects speeding up, while the pitch error of
  // 5000 keeps the target from counting as facing, so the dogfight carries on.
  Lead_Yaw_Error = 1000;
  Lead_Pitch_Error = 5000;
  Object_Desired_Speed[ship] = 500;
  step_dogfight(ship);
  // One step adds 40 to the desired speed.
  EXPECT_EQ(Object_Desired_Speed[ship], 540);
  EXPECT_EQ(strategy(), STRATEGY_DOGFIGHT) << "within 30000 no draw";
  EXPECT_TRUE(random_ranges_asked().empty());

  // Beyond 30000 (and within half the range) 1 in 3 closes in.
  Object_Range[ship] = 80000;
  // Half of the widened range is 40000, so 35000 still follows the band rules. With the usual
  // range it would lie beyond half, where the distance is held and the ship does not speed up.
  start(STRATEGY_DOGFIGHT, 35000);
  Lead_Yaw_Error = 1000;
  Lead_Pitch_Error = 5000;
  script_random_values({0});
  step_dogfight(ship);
  EXPECT_EQ(strategy(), STRATEGY_KEEP_STATION);
  // The usual range must be back before the next part, which relies on it.
  Object_Range[ship] = R;

  // At its tail with the aim 60 degrees off: slow down, not below M / 2.
  start(STRATEGY_DOGFIGHT, 20000);
  Yaw_Offset = 2730;
  Object_Desired_Speed[ship] = 700;
  step_dogfight(ship);
  // One step takes off 60. From 420 that would leave 360, so the second call ends on the floor of
  // half the top speed.
  EXPECT_EQ(Object_Desired_Speed[ship], 640);
  Object_Desired_Speed[ship] = 420;
  step_dogfight(ship);
  EXPECT_EQ(Object_Desired_Speed[ship], M / 2);
}

TEST_F(Combat, DogfightCrowdedByMovingShipsBreaksOff) {
  ::Setup[SETUP_SMALL_OBSTACLE_PASS] = 1;
  Object_Speed[ship] = 300;
  Object_Max_Turn_Angle[ship] = 100;
  // Fills the candidate list by hand with n new ships in place of a collision search. The ships of
  // an earlier call still exist but are no longer listed, so the count alone decides.
  auto crowd = [&](i32 n) {
    Nof_Collision_Candidate = 0;
    for (i32 k = 0; k < n; ++k) {
      i32 c = unit(FIGHTER, 1, 3000 + 500 * k);
      Write_Rayon[c] = 200;
      // A speed and a turn angle above zero make these ships moving obstacles, the kind this rule
      // counts.
      Object_Speed[c] = 100;
      Object_Max_Turn_Angle[c] = 100;
      Collision_Candidate[Nof_Collision_Candidate++] = (u32)c;
    }
    // The stamp changes with the list, so a result kept for the former candidates cannot stand for
    // the new ones.
    ++Collision_Candidate_Stamp;
  };
  crowd(3);
  start(STRATEGY_DOGFIGHT, 40000);
  step_dogfight(ship);
  EXPECT_EQ(strategy(), STRATEGY_DOGFIGHT) << "three moving obstacles are not a crowd";
  crowd(4);
  start(STRATEGY_DOGFIGHT, 40000, 100);
  step_dogfight(ship);
  EXPECT_EQ(strategy(), STRATEGY_BREAK_OFF);
  EXPECT_EQ(Object_Strategy_Time[ship], NOW);
}

TEST_F(Combat, EvadeEndsAfter455TicksOrBeyondTheTargetsRange) {
  i32 cruiser = unit(CRUISER, 1, 0), transport = unit(TRANSPORT_SHIP, 1, 0);
  struct Case {
    i32 type, d, waypoint;
    i64 age;
    i32 next;
  } cases[] = {
      {FIGHTER, 40000, 0, 456, STRATEGY_DOGFIGHT},
      {FIGHTER, 40000, 0, 455, STRATEGY_EVADE},           // still jinking
      {FIGHTER, R + 1, 0, 10, STRATEGY_CHASE},            // beyond the target's range: ends at once
      {CRUISER, 40000, 0, 456, STRATEGY_CHASE},
      {TRANSPORT_SHIP, 40000, 3, 456, STRATEGY_WAYPOINTS},
      {TRANSPORT_SHIP, 40000, 0, 456, STRATEGY_EVADE},    // no waypoints: stays
  };
  for (const Case &c : cases) {
    i32 o = c.type == FIGHTER ? ship : c.type == CRUISER ? cruiser : transport;
    // start() and strategy() work on the member ship, so the row's unit is swapped into it. The
    // second swap puts the fighter back; without it a later fighter row would test the wrong unit.
    std::swap(ship, o);
    set_target(ship, enemy, 1);
    start(STRATEGY_EVADE, c.d, c.age);
    // Only the transport's outcome depends on this: with waypoint 3 it resumes its route, with 0
    // it has nowhere to go and keeps evading.
    Object_Current_Waypoint[ship] = c.waypoint;
    step_evade(ship);
    EXPECT_EQ(strategy(), c.next) << c.type << " age " << c.age << " d " << c.d;
    std::swap(ship, o);
  }
}

TEST_F(Combat, EvadeJinkSpeedByPilotLevel) {
  // Level 0 draws r = 0 every time: a quarter of the top speed.
  Pilot_Level = 0;
  // No values are scripted here. At level 0 the draw can only give 0, and the repeats show that
  // the speed does not depend on luck.
  for (i32 k = 0; k < 20; ++k) {
    start(STRATEGY_EVADE, 40000, 10);
    step_evade(ship);
    EXPECT_EQ(Object_Desired_Speed[ship], M >> 2);
  }
  Pilot_Level = 10;
  clear_random_script();
  struct Case {
    i32 r;
    std::pair<i32, i32> range;
  } cases[] = {{1, {M >> 2, M}}, {2, {M >> 1, M}}, {5, {M >> 1, M}}};
  for (const Case &c : cases) {
    start(STRATEGY_EVADE, 40000, 10);
    Object_Desired_Yaw[ship] = 8000;   // far from its heading: no new random one
    // The first value is used up before the speed draw r, the second is r itself, from 0 to the
    // pilot level, and the third is the speed taken from the range that r selects.
    script_random_values({0, c.r, 777});
    step_evade(ship);
    EXPECT_EQ(Object_Desired_Speed[ship], 777);
    ASSERT_EQ(random_ranges_asked().size(), 3u);
    EXPECT_EQ(random_ranges_asked()[1], std::make_pair(0, 10));
    EXPECT_EQ(random_ranges_asked()[2], c.range) << "r " << c.r;
    clear_random_script();
  }
  start(STRATEGY_EVADE, 40000, 10);
  Object_Desired_Yaw[ship] = 8000;
  // Two values are enough, since an r above 5 sets the top speed without drawing one.
  script_random_values({0, 6});
  step_evade(ship);
  EXPECT_EQ(Object_Desired_Speed[ship], M) << "above 5 flees at full speed";
}

TEST_F(Combat, EvadeAfterItsJinksKeepsAShipAtHalfSpeedAtLeast) {
  i32 transport = unit(TRANSPORT_SHIP, 1, 0);
  set_target(transport, enemy, 1);
  for (i32 o : {ship, transport}) {
    Object_Strategy[o] = STRATEGY_EVADE;
    // At an age of 100 the opening jinks are over, unlike the age of 10 used above, so what is
    // left is the minimum speed rule.
    Object_Strategy_Time[o] = NOW - 100;
    Object_Desired_Speed[o] = 100;
    Target_Distance = 40000;
    script_random_values({555});
    step_evade(o);
    EXPECT_EQ(Object_Desired_Speed[o], o == ship ? 555 : 100) << "a transport keeps its speed";
    // The transport draws nothing, so its scripted value must be thrown away before the next part.
    clear_random_script();
  }
  // On a random tick 2 of 3 draws jink.
  start(STRATEGY_EVADE, 40000, 100);
  Ai_Random_Tick = 1;
  Object_Desired_Speed[ship] = 600;
  Object_Desired_Yaw[ship] = 8000;
  script_random_values({2});
  step_evade(ship);
  EXPECT_EQ(Object_Desired_Speed[ship], 600) << "draw 2: no jink";
  // The 1 starts a jink, and the last 0 is the speed draw, which gives a quarter of the top speed.
  script_random_values({1, 0, 0});
  Pilot_Level = 0;
  step_evade(ship);
  EXPECT_EQ(Object_Desired_Speed[ship], M >> 2);
}

TEST_F(Combat, OneStepStrategiesAndTheirFollowUps) {
  i32 cruiser = unit(CRUISER, 1, 0);
  set_target(cruiser, enemy, 1);
  Object_Combat_Mode[cruiser] = 3;

  // 10 always ends in the evasive choice: a non-fighter stands and fights.
  Object_Strategy[cruiser] = STRATEGY_KEEP_STATION;
  // The cruiser is not the member ship, so its strategy and distance are set directly and not
  // through start().
  Target_Distance = 1000;
  step_keep_station(cruiser);
  EXPECT_EQ(Object_Strategy[cruiser], STRATEGY_STAND_AND_FIGHT);

  // A fighter re-draws: 0 dogfights, else it keeps station again.
  start(STRATEGY_KEEP_STATION, 40000, 100);
  script_random_values({0});
  step_keep_station(ship);
  EXPECT_EQ(strategy(), STRATEGY_DOGFIGHT);
  start(STRATEGY_KEEP_STATION, 40000, 100);
  script_random_values({2});
  step_keep_station(ship);
  EXPECT_EQ(strategy(), STRATEGY_KEEP_STATION);
  EXPECT_EQ(Object_Strategy_Time[ship], NOW) << "its time restarts";
  // Holding its ground, it returns to its standard strategy.
  Object_Combat_Mode[ship] = 1;
  // In combat mode 1 no draw is scripted because none decides; mode 2, put back afterwards, is the
  // one that draws.
  start(STRATEGY_KEEP_STATION, 40000, 100);
  step_keep_station(ship);
  EXPECT_EQ(strategy(), STRATEGY_HOLD_AND_FIRE);
  Object_Combat_Mode[ship] = 2;

  // 11 breaks off into 23 with a wander heading near the old one.
  start(STRATEGY_BREAK_OFF, 40000, 100);
  Object_Desired_Yaw[ship] = 5000;
  Object_Desired_Pitch[ship] = 0;
  step_break_off(ship);
  EXPECT_EQ(strategy(), STRATEGY_APPROACH_TAIL);
  EXPECT_EQ(Object_Strategy_Time[ship], NOW);
  // The new heading is random, so only its distance from 5000 is checked: 455 to 2048 is 10 to 45
  // degrees either way, measured around the circle.
  i32 turn = std::abs(angle_difference(Object_Desired_Yaw[ship], 5000));
  EXPECT_TRUE(turn >= 455 && turn <= 2048) << turn;

  // 0 drops the target and stops; 28 takes the standard strategy.
  start(STRATEGY_PENDING_ATTACK, 40000);
  Object_Desired_Speed[ship] = 500;
  step_pending_attack(ship);
  EXPECT_EQ(Object_Target[ship], 0);
  EXPECT_EQ(Object_Desired_Speed[ship], 0);
  EXPECT_EQ(strategy(), STRATEGY_HOLD_AND_FIRE);
  // The step before cleared the target, so it has to be given again.
  set_target(ship, enemy, 1);
  start(STRATEGY_STAY, 40000);
  step_stay(ship);
  EXPECT_EQ(strategy(), STRATEGY_HOLD_AND_FIRE);
  EXPECT_EQ(Object_Desired_Speed[ship], 0);

  // The player's ship keeps its orders in 0.
  Player_Object = (u32)ship;
  // The same step dropped the target above; this part comes last because the ship is the player's
  // from here on.
  start(STRATEGY_PENDING_ATTACK, 40000);
  step_pending_attack(ship);
  EXPECT_EQ(Object_Target[ship], enemy);
  EXPECT_EQ(strategy(), STRATEGY_PENDING_ATTACK);
}

TEST_F(Combat, ApproachTailDoesNotAimAndEndsOnItsTimerRangeOrWhenFaced) {
  // A second target stands out of range for good, because start() moves only enemy.
  i32 far = unit(FIGHTER, 0, 0);
  Write_Position[far][2] = R + 5000;
  struct Case {
    i32 error;
    i64 age;
    bool in_range;
    i32 draw, next;
  } cases[] = {
      {1592, 183, false, -1, STRATEGY_KEEP_STATION},   // not faced, old: closes in
      {14791, 100, true, -1, STRATEGY_KEEP_STATION},   // not faced, in range
      {5000, 100, false, -1, STRATEGY_APPROACH_TAIL},
      {1591, 100, true, 3, STRATEGY_FLY_PAST},         // faced: 1 in 4 flies past
      {14792, 100, true, 2, STRATEGY_EVADE},
  };
  for (const Case &c : cases) {
    // The facing zone is narrower here than in the dogfight: 1591 and 14792, about 35 degrees
    // either side, are the last values inside it, against 2729 and 13654 there.
    set_target(ship, c.in_range ? enemy : far, 1);
    start(STRATEGY_APPROACH_TAIL, c.in_range ? 40000 : R + 5000, c.age);
    faced(c.error);
    // These differ from the aim of 300 and 200 that start() leaves, so any aiming would show.
    Object_Desired_Yaw[ship] = 4321;
    Object_Desired_Pitch[ship] = 1234;
    // A draw of -1 marks a row that scripts nothing; the others supply the choice and then the
    // speed.
    if (c.draw >= 0) script_random_values({c.draw, 650});
    step_approach_tail(ship);
    EXPECT_EQ(strategy(), c.next) << c.error << " " << c.age;
    EXPECT_EQ(Object_Desired_Yaw[ship], 4321) << "no aim";
    EXPECT_EQ(Object_Desired_Pitch[ship], 1234);
    if (c.draw >= 0) {
      EXPECT_EQ(Object_Desired_Speed[ship], 650);
    }
    clear_random_script();
  }
}

TEST_F(Combat, FlyPastEndsAfter455TicksOrBeyondThreeQuartersOfTheRange) {
  i32 transport = unit(TRANSPORT_SHIP, 1, 0);
  struct Case {
    i32 who, d, waypoint;
    i64 age;
    i32 next, speed;
  } cases[] = {
      {0, 37500, 0, 100, STRATEGY_FLY_PAST, M},       // 3/4 R itself: flies on at full speed
      {0, 37501, 0, 100, STRATEGY_KEEP_STATION, 0},
      {0, 1000, 0, 456, STRATEGY_KEEP_STATION, 0},
      {1, 37501, 2, 100, STRATEGY_WAYPOINTS, 0},
      {1, 37501, 0, 100, STRATEGY_FLY_PAST, 0},
  };
  for (const Case &c : cases) {
    i32 o = c.who ? transport : ship;
    set_target(o, enemy, 1);
    Object_Strategy[o] = STRATEGY_FLY_PAST;
    Object_Strategy_Time[o] = (i32)(NOW - c.age);
    Object_Current_Waypoint[o] = c.waypoint;
    Object_Desired_Speed[o] = 0;
    // Only the scratch distance changes between rows, and the step decides by it.
    Target_Distance = c.d;
    step_fly_past(o);
    EXPECT_EQ(Object_Strategy[o], c.next) << c.d << " " << c.age;
    EXPECT_EQ(Object_Desired_Speed[o], c.speed);
    // An expected speed of 0 means the flight is over. A transport without waypoints keeps the
    // strategy even then, but its timer restarts; only the first row, still flying past, must keep
    // its old time.
    if (c.next != STRATEGY_FLY_PAST || c.speed == 0) {
      EXPECT_EQ(Object_Strategy_Time[o], NOW);
    }
  }
}

TEST_F(Combat, BackOffReversesUntilFarEnoughOrItsTimerEnds) {
  // Gap = centre distance here (radius 0).
  start(STRATEGY_BACK_OFF, 20000, 100);
  step_back_off(ship);
  EXPECT_EQ(strategy(), STRATEGY_BACK_OFF);
  EXPECT_EQ(Object_Desired_Speed[ship], -(M >> 1)) << "reverses at half speed";
  EXPECT_EQ(Object_Desired_Yaw[ship], 300) << "facing its target";

  // One unit beyond half the range, 25001, is far enough. The next part stays close at 1000 and
  // ends by age alone.
  start(STRATEGY_BACK_OFF, R / 2 + 1, 100);
  step_back_off(ship);
  EXPECT_EQ(strategy(), STRATEGY_KEEP_STATION);
  start(STRATEGY_BACK_OFF, 1000, 456);
  step_back_off(ship);
  EXPECT_EQ(strategy(), STRATEGY_KEEP_STATION);
}

TEST_F(Combat, StandAndFightBacksOffWhenCloseAndChasesOutOfRange) {
  // 24999 is too close and 25000 is not. The ship is only stopped here; reversing is left to the
  // back-off step that follows.
  start(STRATEGY_STAND_AND_FIGHT, R / 2 - 1);
  Object_Desired_Speed[ship] = 500;
  step_stand_and_fight(ship);
  EXPECT_EQ(strategy(), STRATEGY_BACK_OFF);
  EXPECT_EQ(Object_Desired_Speed[ship], 0);

  start(STRATEGY_STAND_AND_FIGHT, R / 2);
  script_random_values({6});
  step_stand_and_fight(ship);
  EXPECT_EQ(strategy(), STRATEGY_STAND_AND_FIGHT) << "7 of 8 draws stay";
  // 7 is the one draw in eight that leaves the strategy, and the 0 then answers the evasive
  // choice.
  script_random_values({7, 0});
  step_stand_and_fight(ship);
  EXPECT_EQ(strategy(), STRATEGY_DOGFIGHT) << "the evasive choice of a fighter";

  start(STRATEGY_STAND_AND_FIGHT, R + 1);
  step_stand_and_fight(ship);
  EXPECT_EQ(strategy(), STRATEGY_CHASE);
}

TEST_F(Combat, ChaseAtFullSpeedUntilInRange) {
  start(STRATEGY_CHASE, R + 1);
  step_chase(ship);
  EXPECT_EQ(strategy(), STRATEGY_CHASE);
  EXPECT_EQ(Object_Desired_Speed[ship], M);
  EXPECT_EQ(Object_Desired_Yaw[ship], 300);
  EXPECT_EQ(Object_Desired_Pitch[ship], 200);
  // Back in range the chase hands over to the evasive choice, where a fighter's draw of 0 means a
  // dogfight.
  start(STRATEGY_CHASE, R - 1);
  script_random_values({0});
  step_chase(ship);
  EXPECT_EQ(strategy(), STRATEGY_DOGFIGHT);
}

}  // namespace
