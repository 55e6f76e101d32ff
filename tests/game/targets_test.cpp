// Target choices: the player's keys, the computer's random choice with its
// roll, the nearest enemy, the idle defender and the intro camera's pick.
#include "ai_fixture.h"
#include "core/angles.h"
#include "game/ai.h"
#include "game/orders.h"
#include "support/recorder.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "world/strategies.h"

namespace {

constexpr i32 FIGHTER = 151, WAR_SHIP = 16, CANNON = 21, SHIELD_MODULE = 30, EXPLOSION = 1, TURRET = 153,
              UNIT_GATE = 135, MINE = 93;

// The player's ship is the first system object and belongs to fleet 0. Its steering matrix is the
// identity, with 1 << 30 standing for 1.0 on the diagonal, so an object at +z is straight ahead
// and enemies can be placed by plain coordinates.
class Targets : public AiWorld {
 protected:
  i32 ship;
  void SetUp() override {
    AiWorld::SetUp();
    ship = add(FIGHTER, 0);
    Player_Object = (u32)ship;
    Player_Fleet = 0;
    for (int k = 0; k < 9; ++k) Object_Steer_Matrix[ship][k] = (k % 4 == 0) ? (1 << 30) : 0;
  }
};

TEST_F(Targets, NextTargetStartsAfterTheCurrentAndWraps) {
  i32 a = add(FIGHTER, 1, 0, 0, 100);   // 3
  i32 b = add(FIGHTER, 1, 0, 0, 200);   // 4
  i32 c = add(FIGHTER, 1, 0, 0, 300);   // 5
  // The recorder logs service calls, so the click of each key press can be counted and its
  // arguments checked.
  Service_Recorder rec;
  select_next_target(+1);
  EXPECT_EQ(Object_Target[ship], a) << "from none the search starts after the first system object";
  EXPECT_EQ(Object_Forced_Target[ship], a);
  select_next_target(+1);
  EXPECT_EQ(Object_Target[ship], b);
  select_next_target(+1);
  EXPECT_EQ(Object_Target[ship], c);
  select_next_target(+1);
  EXPECT_EQ(Object_Target[ship], a) << "past the last it wraps and skips the ship itself";
  // Backward from the first enemy the search meets the ship itself, skips it and wraps to the
  // highest number.
  select_next_target(-1);
  EXPECT_EQ(Object_Target[ship], c);
  ASSERT_EQ(rec.count("play_sound"), 5);
  EXPECT_EQ(rec.calls_of("play_sound")[0].args, (std::vector<i32>{Click_Sound, 2000, 127}));
}

TEST_F(Targets, NextTargetSkipsOrderedAndComesBackToTheOnlyOne) {
  i32 a = add(FIGHTER, 1, 0, 0, 100);
  i32 ordered = add(FIGHTER, 1, 0, 0, 200);
  Object_Team_Ordered[ordered] = 1;
  i32 harmless = add(EXPLOSION, 1, 0, 0, 300);
  // Going up from a, the search passes the ordered ship and the explosion, wraps, passes the
  // player's ship and arrives at a again. The starting object is thus tested last, not left out.
  set_target(ship, a, 1);
  select_next_target(+1);
  EXPECT_EQ(Object_Target[ship], a) << "a full turn back to the current target";
  Object_Team_Ordered[a] = 1;
  Service_Recorder rec;
  select_next_target(+1);
  EXPECT_EQ(Object_Target[ship], 0) << "every candidate skipped clears the target";
  // The click is played even when no candidate was found.
  EXPECT_EQ(rec.count("play_sound"), 1);
  (void)harmless;
}

TEST_F(Targets, ObjectInViewFoldsAndScores) {
  i32 behind = add(FIGHTER, 1, 0, 0, -1000);
  i32 aside = add(FIGHTER, 1, 1000, 0, 1000);
  // An x of +100 gives a yaw just below a whole turn, around 16124 before any widening. Unless it
  // is folded to about -260 it would score worse than the object directly behind.
  i32 ahead_left = add(FIGHTER, 1, 100, 0, 1000);
  target_object_in_view();
  EXPECT_EQ(Object_Target[ship], ahead_left);
  // The last object measured was ahead and to one side: its folded yaw
  // is written back as a small signed angle.
  EXPECT_LT(std::abs(Yaw_Offset), ANGLE_QUARTER_TURN);
  (void)behind, (void)aside;
}

// The object behind is 10 away and the one in front about 7071, so a choice by distance would take
// the wrong one. The angle off the nose decides.
TEST_F(Targets, ObjectInViewBehindLosesToAnythingInFront) {
  i32 behind = add(FIGHTER, 1, 0, 0, -10);
  i32 front_far = add(FIGHTER, 1, 5000, 0, 5000);
  target_object_in_view();
  EXPECT_EQ(Object_Target[ship], front_far);
  relative_angles_from_view(1, behind);
  i32 yaw = Yaw_Offset > ANGLE_HALF_TURN ? Yaw_Offset - ANGLE_TURN : Yaw_Offset;
  // 67108864 is 8192 squared, half a turn. Taking off 2 * 8192 admits 8191 squared, which is
  // 67092481, so the angle may be one unit short through rounding.
  EXPECT_GE(yaw * yaw, 67108864 - 2 * 8192) << "behind folds to about half a turn";
}

TEST_F(Targets, ObjectInViewFarOnlyTakesTheNearest) {
  // Both enemies are too far for the first pass. This one is dead ahead and the other a quarter
  // turn aside but one unit nearer, so a choice by angle would take this one.
  i32 far1 = add(FIGHTER, 1, 0, 0, 0x20000000);
  i32 far2 = add(FIGHTER, 1, 0x1fffffff, 0, 0);
  target_object_in_view();
  EXPECT_EQ(Object_Target[ship], far2) << "the second pass keeps the nearer, whatever the angle";
  Object_Active[far1] = Object_Active[far2] = 0;
  target_object_in_view();
  EXPECT_EQ(Object_Target[ship], 0);
}

TEST_F(Targets, NearestTargetOnlyWithAPlayerShip) {
  i32 far_enemy = add(FIGHTER, 1, 0, 0, 9000);
  i32 near_enemy = add(FIGHTER, 1, 0, 0, 4000);
  // This enemy is exactly as far as near_enemy and has a higher number. It must not replace it, so
  // the comparison has to be a strict one.
  i32 same_distance = add(FIGHTER, 1, 4000, 0, 0);
  i32 friend_near = add(FIGHTER, 0, 0, 0, 10);
  select_nearest_target();
  EXPECT_EQ(Object_Target[ship], near_enemy) << "first of equals wins";
  for (i32 logic : {7, 8}) {
    // The far enemy is set beforehand so that a search which still ran would show itself by
    // switching to the near one.
    set_target(ship, far_enemy, 1);
    GamLogic = logic;
    select_nearest_target();
    EXPECT_EQ(Object_Target[ship], far_enemy) << logic;
  }
  (void)same_distance, (void)friend_near;
}

TEST_F(Targets, OwnUnitInView) {
  i32 enemy = add(FIGHTER, 1, 0, 0, 100);
  i32 own_aside = add(FIGHTER, 0, 1000, 0, 1000);
  i32 own_ahead = add(FIGHTER, 0, 10, 0, 1000);
  // The part lies exactly ahead, better placed than own_ahead, which is 10 aside. It loses because
  // it has a parent and so is not a unit of its own.
  i32 part = add(FIGHTER, 0, 0, 0, 1000);
  Object_Parent[part] = (i16)own_aside;
  EXPECT_EQ(find_own_unit_in_view(), own_ahead);
  Object_Active[own_ahead] = Object_Active[own_aside] = 0;
  // The player's ship and the part are still active in the fleet, and neither counts as an answer.
  EXPECT_EQ(find_own_unit_in_view(), 0);
  (void)enemy;
}

// The chooser is the first system object, in fleet 1, with a speed that lets it chase and a range
// that lets it fire. Random values are scripted in the order the choice draws them: starting
// object, direction (0 up, 1 down), shield-module preference (0 asks for it), then the roll.
class AiChoice : public AiWorld {
 protected:
  i32 chooser;
  void SetUp() override {
    AiWorld::SetUp();
    chooser = add(FIGHTER, 1);
    Object_Max_Speed[chooser] = 500;
    Object_Range[chooser] = 10000;
    Object_Strategy[chooser] = STRATEGY_STAY;
  }
};

TEST_F(AiChoice, RollDecidesWhatIsAdmitted) {
  // In number order: the chooser, a plain ship, a cannon (a special object)
  // and a mine (neither a unit nor special), all enemies within reach.
  i32 ship = add(FIGHTER, 0, 0, 0, 100);
  i32 cannon = add(CANNON, 0, 0, 0, 200);
  i32 mine = add(MINE, 0, 0, 0, 300);
  // Rolls 1 to 7 admit the cannon but not the plain ship, from 8 the ship is admitted too, and
  // from 11 the mine as well. With start at the mine, downward, and roll 10, the mine is refused
  // and the cannon below it is taken; with 11 the mine itself is taken.
  struct Case {
    i32 start, direction_draw, roll, expected;
  } cases[] = {
      {ship, 0, 1, cannon}, {ship, 0, 7, cannon}, {ship, 0, 8, ship},   {ship, 0, 10, ship},
      {mine, 1, 10, cannon}, {mine, 1, 11, mine}, {mine, 1, 15, mine},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " roll " << c.roll);
    // Clears the target of the previous case, so the result compared below comes from this call.
    set_target(chooser, 0, 1);
    // No shield-module preference (third draw 1), then the roll.
    script_random_values({c.start, c.direction_draw, 1, c.roll});
    EXPECT_EQ(choose_ai_target(chooser, 0x7fffffff), 1);
    EXPECT_EQ(Object_Target[chooser], c.expected);
    EXPECT_EQ(Object_Forced_Target[chooser], c.expected);
    EXPECT_EQ(random_script_left(), 0);
  }
}

TEST_F(AiChoice, ScanWrapsInItsDirection) {
  i32 a = add(FIGHTER, 0, 0, 0, 100);
  i32 b = add(FIGHTER, 0, 0, 0, 200);   // the last object
  // Start at b, upward: past the end to the first system object (the
  // chooser itself), then a.
  script_random_values({b, 0, 1, 9});
  // The starting number may belong to an inactive object; the scan then simply moves on from it.
  Object_Active[b] = 0;
  choose_ai_target(chooser, 0x7fffffff);
  EXPECT_EQ(Object_Target[chooser], a);
  EXPECT_EQ(random_script_left(), 0);
}

TEST_F(AiChoice, ShieldModulePreferenceReadsTheModulesRow) {
  i32 ship = add(FIGHTER, 0, 0, 0, 100);
  i32 module = add(SHIELD_MODULE, 2, 0, 0, 200);
  // The two fleets disagree about being allies on purpose, so the result shows whose row is read.
  Fleet[1].Ally[2] = 0;
  Fleet[2].Ally[1] = 1;   // the module's fleet counts the chooser's as an ally
  Object_Takes_Damage[module] = 1;
  script_random_values({ship, 0, 0, 12});
  choose_ai_target(chooser, 0x7fffffff);
  EXPECT_EQ(Object_Target[chooser], ship) << "not preferred: the roll came next";
  EXPECT_EQ(random_script_left(), 0);

  Fleet[2].Ally[1] = 0;
  set_target(chooser, 0, 1);
  // Three values are enough here: once the module is preferred no roll is drawn. The scan starts
  // at the plain ship, which is not admitted, and goes on to the module.
  script_random_values({ship, 0, 0});
  choose_ai_target(chooser, 0x7fffffff);
  EXPECT_EQ(Object_Target[chooser], module) << "preferred: roll 0 admits only the module";
  EXPECT_EQ(random_script_left(), 0);
}

TEST_F(AiChoice, RangeCountsFromTheCandidatesSurface) {
  i32 touching = add(FIGHTER, 0, 0, 0, 1000);
  // The distance of 1000 less a radius of 999 leaves 1, which is over the limit of 0. With a
  // radius of 1000 it is exactly 0 and passes, so this limit is inclusive. The roll of 15 admits
  // anything, leaving the range as the sole test.
  Write_Rayon[touching] = 999;
  script_random_values({touching, 0, 1, 15});
  EXPECT_EQ(choose_ai_target(chooser, 0), 0) << "1 short of touching";
  Write_Rayon[touching] = 1000;
  script_random_values({touching, 0, 1, 15});
  EXPECT_EQ(choose_ai_target(chooser, 0), 1);
  EXPECT_EQ(Object_Target[chooser], touching);
}

TEST_F(AiChoice, TakingReportsAndChoosesTheAttack) {
  // At 50000 the enemy is well beyond the chooser's range of 10000, so staying in place could not
  // bring it under fire.
  i32 enemy = add(FIGHTER, 0, 0, 0, 50000);
  Service_Recorder rec;
  script_random_values({enemy, 0, 1, 15});
  choose_ai_target(chooser, 0x7fffffff);
  EXPECT_EQ(Object_Strategy[chooser], STRATEGY_CHASE) << "a mobile chooser in mode 2 chases";
  ASSERT_EQ(rec.count("queue_target_event"), 1);
  EXPECT_EQ(rec.calls_of("queue_target_event")[0].args, std::vector<i32>{chooser});

  // Not the master: only the objects this machine runs choose, and they
  // report nothing.
  Master_Player = 1;
  set_target(chooser, 0, 1);
  Object_Player_No[chooser] = 1;
  script_random_values({enemy});
  EXPECT_EQ(choose_ai_target(chooser, 0x7fffffff), 0);
  EXPECT_EQ(random_script_left(), 1) << "returns before drawing";
  // The refused call left its value unused, and it would otherwise be drawn by the next call.
  clear_random_script();
  Object_Player_No[chooser] = 0;
  script_random_values({enemy, 0, 1, 15});
  EXPECT_EQ(choose_ai_target(chooser, 0x7fffffff), 1);
  EXPECT_EQ(rec.count("queue_target_event"), 1);
}

TEST_F(AiChoice, IntroNeverTakesThePlayersShip) {
  i32 camera_ship = add(FIGHTER, 0, 0, 0, 100);
  i32 other = add(FIGHTER, 0, 0, 0, 200);
  Player_Object = (u32)camera_ship;
  GamLogic = 7;
  // The scan starts right on the player's ship with a roll that admits anything, so the intro rule
  // is the one thing that can turn it down.
  script_random_values({camera_ship, 0, 1, 15});
  choose_ai_target(chooser, 0x7fffffff);
  EXPECT_EQ(Object_Target[chooser], other);
}

TEST_F(AiChoice, NoSystemObjects) {
  // This leaves no object numbers to search. Both choosers have to cope with the empty range and
  // leave the target at 0.
  First_System_Object = Nof_Universe_Object;
  EXPECT_EQ(choose_ai_target(chooser, 0x7fffffff), 0);
  Player_Object = (u32)chooser;
  pick_intro_target();
  EXPECT_EQ(Object_Target[chooser], 0);
}

TEST_F(AiChoice, NearestEnemyStrictlyWithinTheBound) {
  i32 gate = add(UNIT_GATE, 0, 0, 0, 100);
  i32 at_bound = add(FIGHTER, 0, 0, 0, 5000);
  // The bound is exclusive here, unlike in choose_ai_target: 5000 away fails at 5000 and passes at
  // 5001. The gate is much nearer but belongs to the excluded class 3.
  EXPECT_EQ(attack_nearest_enemy(chooser, 5000, 3), 0);
  EXPECT_EQ(attack_nearest_enemy(chooser, 5001, 3), 1);
  EXPECT_EQ(Object_Target[chooser], at_bound);
  set_target(chooser, 0, 1);
  EXPECT_EQ(attack_nearest_enemy(chooser, 0x7fffffff, 11), 1);
  EXPECT_EQ(Object_Target[chooser], gate) << "class 11 excludes nothing";
}

TEST_F(AiChoice, IdleDefenderFilters) {
  // The chooser is in fleet 1 as well and has no target. Another strategy keeps it from being sent
  // in place of the ship under test.
  Object_Strategy[chooser] = STRATEGY_HOLD_AND_FIRE;
  i32 attacker = add(FIGHTER, 0, 0, 0, 0);
  // Each row that stays at home differs from the first row in one condition. A parent of -32768
  // means none, and the target of 9 merely makes the ship busy.
  struct Case {
    const char *why;
    i32 strategy, target, mode, type, parent;
    bool sent;
  } cases[] = {
      {"an idle staying ship goes", 28, 0, 2, FIGHTER, -32768, true},
      {"a turret goes too", 28, 0, 3, TURRET, -32768, true},
      {"mode 1 stays", 28, 0, 1, FIGHTER, -32768, false},
      {"a busy one stays", 28, 9, 2, FIGHTER, -32768, false},
      {"another strategy stays", 18, 0, 2, FIGHTER, -32768, false},
      {"a part stays", 28, 0, 2, FIGHTER, 3, false},
      {"a war ship is of class 6 and goes", 28, 0, 2, WAR_SHIP, -32768, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    i32 d = add(c.type, 1, 0, 0, 1000);
    Object_Strategy[d] = (u8)c.strategy;
    Object_Target[d] = c.target;
    Object_Combat_Mode[d] = (u8)c.mode;
    Object_Parent[d] = (i16)c.parent;
    Object_Max_Speed[d] = 500;
    Object_Range[d] = 10000;
    send_idle_defender(1, attacker);
    EXPECT_EQ(Object_Target[d] == attacker, c.sent);
    // The defender is switched off and moved to another fleet, so it cannot answer the call of a
    // later case.
    Object_Active[d] = 0;
    Object_Fleet_No[d] = 5;
  }
  // The nearer of two idle defenders goes; an ally never triggers it.
  i32 far_one = add(FIGHTER, 1, 0, 0, 3000);
  i32 near_one = add(FIGHTER, 1, 0, 0, 2000);
  for (i32 d : {far_one, near_one}) Object_Strategy[d] = 28, Object_Max_Speed[d] = 500;
  send_idle_defender(0, attacker);
  EXPECT_EQ(Object_Target[near_one], 0) << "fleet 0 is the attacker's own";
  send_idle_defender(1, attacker);
  EXPECT_EQ(Object_Target[near_one], attacker);
  EXPECT_EQ(Object_Target[far_one], 0);
}

// The search works on the player's ship, so the chooser is made that ship. A candidate must have a
// target of its own, and the first one without ends the search instead of being passed over.
TEST_F(AiChoice, IntroPickNeedsAShipThatFights) {
  Player_Object = (u32)chooser;
  i32 idle_ship = add(FIGHTER, 0, 0, 0, 100);
  i32 fighting = add(FIGHTER, 0, 0, 0, 200);   // the last object
  Object_Target[fighting] = idle_ship;
  // Start at the player's ship: the next object has no target and ends the search.
  script_random_values({chooser});
  pick_intro_target();
  EXPECT_EQ(Object_Target[chooser], 0);
  EXPECT_EQ(random_script_left(), 0) << "no new view distance";
  // Start at the idle ship: the next one fights and is taken; the view
  // distance is drawn.
  View_Distance = 2;
  script_random_values({idle_ship, 3, 11});
  pick_intro_target();
  EXPECT_EQ(Object_Target[chooser], fighting);
  EXPECT_EQ(View_Distance, 11);
  // Keep the old start (draw 0): past the end to the player's ship, which
  // is skipped, then the idle ship, which now fights.
  Object_Target[idle_ship] = fighting;
  // The search resumes from the ship picked last, which has the highest number, so it wraps at
  // once.
  script_random_values({0, 1, 5});
  pick_intro_target();
  EXPECT_EQ(Object_Target[chooser], idle_ship);
  EXPECT_EQ(View_Distance, 5);
}

TEST_F(AiChoice, IntroPickInARaceTakesAnyShip) {
  Player_Object = (u32)chooser;
  i32 racer = add(FIGHTER, 0, 0, 0, 100);
  Pilot.Mission_No = 3;
  Mission[3].Type = 1;
  // The racer has no target, which would end the search outside a race. Mission type 1 lifts that
  // condition.
  script_random_values({chooser, 0, 4});
  pick_intro_target();
  EXPECT_EQ(Object_Target[chooser], racer);
  // The mission table and the pilot are globals, so they are put back for the tests that follow.
  Mission[3].Type = 0;
  Pilot.Mission_No = 0;
}

}  // namespace
