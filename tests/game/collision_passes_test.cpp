// The shot pass and the object pass: what is hit, what a contact costs,
// the type rules and what is told to the rest of the game.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/objtypes.h"
#include "game/collisions.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "support/random_script.h"
#include "support/recorder.h"
#include "support/world_builder.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/strategies.h"
#include "world/trees.h"

namespace {

// Objects, mostly on the x axis, go through one call of collide_shots or collide_objects, and the
// tests read back energy, position, speed and the calls a Service_Recorder caught. The path of an
// object runs from its previous to its current position, so a test that wants motion sets the two
// apart. Object_Speed moves nothing here but enters the cost of a contact: a ship at 600 meeting
// an enemy at rest loses (600 + 0 + 100) >> 2 = 175. The recorder has to exist before the pass
// whose calls are counted.
constexpr i32 WAR_SHIP = 16, MPL_WEAPON = 55, MINE = 93, MAG_BOMB = 109, SHIELD = 29;

class Passes : public testing::Test {
 protected:
  void SetUp() override {
    init_object_types();
    wb_reset_world();
    clear_random_script();
    Nof_Active_Object = 0;
    Local_Player = 0;
    Player_Object = 0;
    GamLogic = 1;
    Pilot_Exact_Hits = 0;
    Pilot.Mission_No = 0;
    Mission[0].Type = 0;
    for (auto &f : Fleet)
      for (u32 &a : f.Ally) a = 0;
    // A fleet starts as its own ally and nobody else's.
    for (i32 f = 0; f < NOF_FLEETS; ++f) Fleet[f].Ally[f] = 1;
    // No blasts (the units file's radii, once loaded, would add them): a
    // hit costs the shot's energy alone.
    std::memcpy(saved_blasts_, Weapon_Blast_Radius, sizeof saved_blasts_);
    std::memset(Weapon_Blast_Radius, 0, sizeof Weapon_Blast_Radius);
  }
  void TearDown() override {
    std::memcpy(Weapon_Blast_Radius, saved_blasts_, sizeof saved_blasts_);
    clear_random_script();
  }
  // Must hold as many values as Weapon_Blast_Radius: SetUp clears the table by the table's size,
  // and TearDown puts back by this one's.
  i32 saved_blasts_[25] = {};
  // Both positions are set alike, so the object has no path until a test moves one end. Energy is
  // left to tests that measure a loss.
  i32 add(i32 type, u8 klass, i32 x, i32 r, u8 fleet = 1) {
    i32 o = wb_add_object(1, 0, type);
    Object_Class[o] = klass;
    Object_Active[o] = 1;
    Write_Position[o][0] = Object_Previous_Position[o][0] = x;
    Write_Rayon[o] = r;
    Object_Fleet_No[o] = fleet;
    Object_Takes_Damage[o] = static_cast<u8>(object_takes_damage(o));
    Active_Object_List[Nof_Active_Object++] = static_cast<u32>(o);
    return o;
  }
  // Losses are counted from 1000 energy, and a speed above the maximum of 1000 is what the damage
  // table calls boosting.
  i32 ship(i32 x, u8 fleet = 1, i32 r = 100) {
    i32 o = add(WAR_SHIP, 6, x, r, fleet);
    Object_Max_Speed[o] = 1000;
    Object_Max_Energy[o] = Object_Energy[o] = 1000;
    Object_Max_Turn_Angle[o] = 100;
    return o;
  }
  i32 shot(i32 from, i32 to, i32 shooter, i32 type = MPL_WEAPON) {
    i32 o = add(type, 9, to, 10);
    Object_Previous_Position[o][0] = from;
    Object_Shooter[o] = static_cast<i16>(shooter);
    return o;
  }
  // Gives an empty list when the service was not called, so a missing call fails the comparison
  // instead of reading an element that is not there.
  static std::vector<i32> args(const Service_Recorder &rec, const char *service) {
    auto calls = rec.calls_of(service);
    return calls.empty() ? std::vector<i32>{} : calls.front().args;
  }
};

// ---- shots

TEST_F(Passes, AShotHitsTheNearestShipItsPathCrosses) {
  i32 shooter = ship(-1000);
  // Distances that halve and quarter the path exactly.
  i32 far_ship = ship(6144, 2), near_ship = ship(2048, 2);
  i32 beside = ship(4096, 2);
  // 500 off the path is well beyond the two radii, 100 and 10.
  Write_Position[beside][1] = Object_Previous_Position[beside][1] = 500;
  i32 o = shot(0, 8192, shooter);   // through both between two steps
  Object_Energy[o] = 100;             // what a hit costs
  collide_shots();
  // The far ship comes first in the active list, so this holds because distance decides, not list
  // order.
  EXPECT_EQ(Object_Energy[near_ship], 900);
  EXPECT_EQ(Object_Shooter[near_ship], shooter);
  EXPECT_EQ(Object_Energy[far_ship], 1000);
  EXPECT_EQ(Object_Energy[beside], 1000);
  EXPECT_EQ(Object_Active[o], 0);            // spent in its explosion
  EXPECT_EQ(Object_Position[o][0], 2048);   // stopped at the contact
}

// The path starts inside the shooter's own sphere of 500 and crosses both shields. The shot may
// stop anywhere within the enemy shield's radius, hence the tolerance of 300, which still excludes
// the own shield at 2000.
TEST_F(Passes, ShieldsOfTheShootersSidePassAndTheShooterIsNeverHit) {
  i32 shooter = ship(0, 1, 500);
  i32 own_shield = add(SHIELD, 2, 2000, 300, 1);
  i32 enemy_shield = add(SHIELD, 2, 4000, 300, 2);
  for (i32 s : {own_shield, enemy_shield}) Object_Max_Energy[s] = Object_Energy[s] = 1000;
  i32 o = shot(0, 10000, shooter);
  Object_Energy[o] = 100;
  collide_shots();
  // Stopped at the enemy shield, spent there.
  EXPECT_NEAR(Object_Position[o][0], 4000, 300);
  EXPECT_EQ(Object_Active[o], 0);
  EXPECT_EQ(Object_Energy[shooter], 1000);
  EXPECT_EQ(Object_Energy[own_shield], 1000);
  // The shot has to stop whether or not shields take damage; the loss is checked just where they
  // do.
  if (Object_Takes_Damage[enemy_shield] == 1) {
    EXPECT_EQ(Object_Energy[enemy_shield], 900);
  }
}

// Start and end are the same, so there is no path to cross; the mine hits because the target at 50
// with radius 200 contains it.
TEST_F(Passes, AStillMineTouchesWhatContainsItAndExactHitsNeedFaces) {
  i32 target = ship(50, 2, 200);
  i32 mine = shot(0, 0, 0, MINE);
  Object_Energy[mine] = 100;
  collide_shots();
  EXPECT_EQ(Object_Energy[target], 900);
  EXPECT_EQ(Object_Active[mine], 0);
  // With exact hits a faceless small ship is not hit by a path through its
  // sphere.
  Object_Active[mine] = 1;
  Pilot_Exact_Hits = 1;
  Object_Previous_Position[mine][0] = -1000;
  Write_Position[mine][0] = 1000;
  collide_shots();
  EXPECT_EQ(Object_Energy[target], 900);
  EXPECT_EQ(Object_Active[mine], 1);
  EXPECT_EQ(Object_Position[mine][0], 1000);
}

TEST_F(Passes, AMagBombSticksWithoutDamageAndStaysFreeWhenNoChildSlotIsLeft) {
  i32 shooter = ship(-500);
  i32 target = ship(2048, 2);
  i32 bomb = shot(0, 4096, shooter, MAG_BOMB);
  // Both speeds start above zero so that their clearing shows.
  Object_Speed[bomb] = Object_Desired_Speed[bomb] = 900;
  Service_Recorder rec;
  collide_shots();
  EXPECT_EQ(Object_Parent[bomb], target);
  EXPECT_EQ(Object_Translate[bomb][0], 0);   // it struck at the target's centre plane
  EXPECT_EQ(Object_Speed[bomb], 0);
  EXPECT_EQ(Object_Desired_Speed[bomb], 0);
  EXPECT_EQ(Object_Strategy[bomb], STRATEGY_STUCK_MAG_BOMB);
  EXPECT_EQ(Object_Energy[target], 1000);
  EXPECT_EQ(rec.count("weapon_hit"), 0);
  EXPECT_EQ(rec.count("explode_object"), 0);

  // A target with all 12 child slots taken: the bomb stays a root object at
  // the contact point.
  i32 full = ship(8000, 2);
  for (i32 k = 0; k < MAX_CHILDREN; ++k) {
    // Made without add(), these take up child slots but stay out of the active list.
    i32 c = wb_add_object(1, 0, 1);
    wb_link(full, c);
  }
  i32 second = shot(6000, 10000, shooter, MAG_BOMB);
  collide_shots();
  // Sticking does not depend on the link: strategy and stop are set without a parent too.
  EXPECT_EQ(Object_Parent[second], ROOT_PARENT);
  EXPECT_EQ(Object_Position[second][0], 8000);
  EXPECT_EQ(Object_Strategy[second], STRATEGY_STUCK_MAG_BOMB);
  EXPECT_EQ(Object_Speed[second], 0);
}

// A hit on a friend raises the score from 4 to 5 as well; the message alone depends on the fleet.
TEST_F(Passes, ThePlayersHitsAreCountedAndEnemiesShowTheMessage) {
  for (u8 fleet : {2, 1}) {
    SCOPED_TRACE(fleet == 1 ? "a friend" : "an enemy");
    wb_reset_world();
    Nof_Active_Object = 0;
    i32 player = ship(-500);
    Player_Object = static_cast<u32>(player);
    Player[0].Score_Block[SCORE_SHOTS_HIT] = 4;
    ship(3000, fleet);
    shot(0, 5000, player);
    Service_Recorder rec;
    collide_shots();
    EXPECT_EQ(Player[0].Score_Block[SCORE_SHOTS_HIT], 5u);
    EXPECT_EQ(rec.count("set_cockpit_message"), fleet == 1 ? 0 : 1);
    if (fleet == 2) {
      EXPECT_EQ(args(rec, "set_cockpit_message"), (std::vector<i32>{31, 0}));
    }
  }
}

// Player 3 is not the local player 0, so the ship's energy is left alone here and the hit goes out
// as an event naming target, shooter and shot.
TEST_F(Passes, ARemoteTargetIsToldNotDamaged) {
  i32 shooter = ship(-500);
  i32 remote = ship(3000, 2);
  Object_Player_No[remote] = 3;
  i32 o = shot(0, 5000, shooter);
  Service_Recorder rec;
  collide_shots();
  EXPECT_EQ(rec.count("weapon_hit"), 0);
  EXPECT_EQ(Object_Shooter[remote], shooter);
  EXPECT_EQ(args(rec, "queue_shot_hit_event"), (std::vector<i32>{remote, shooter, o}));
  // Scenery is nobody's: no event.
  rec.clear();
  Object_Type_No[remote] = 14;   // a rock
  // The first contact may have moved the path's end, so both ends are laid out again.
  Object_Previous_Position[o][0] = 0;
  Write_Position[o][0] = 5000;
  collide_shots();
  EXPECT_EQ(rec.count("queue_shot_hit_event"), 0);
}

// ---- objects

TEST_F(Passes, DamageByWhatIsHit) {
  // Speed counts by size, so -600 costs as much as 600: (600 + 200 + 100) >> 2 = 225. Within a
  // fleet a quarter of that is lost, 56, and in an intro ten times as much, 2250, which empties
  // the ship. A planet costs 60 at speed 600 but 1000 at 1200, above the ship's maximum.
  struct {
    const char *what;
    i32 type;
    u8 klass;
    i32 speed, c_speed;
    u8 c_fleet;
    i32 intro;
    i32 loss;
    u32 mission_type = 0;
  } cases[] = {
      {"debris", 3, 1, 600, 0, 2, 0, 3},
      {"light", 134, 2, 600, 0, 2, 0, 3},
      {"sun", 5, 2, 600, 0, 2, 0, 1000},
      {"planet", 7, 2, 600, 0, 2, 0, 60},
      {"planet, boosting", 7, 2, 1200, 0, 2, 0, 1000},
      {"planet in a race", 7, 2, 600, 0, 2, 0, 1000 / 6, 1},
      {"station", 32, 2, 450, 0, 2, 0, 45},
      {"asteroid", 13, 2, 600, 0, 2, 0, 500},
      {"enemy ship", WAR_SHIP, 6, 600, 200, 2, 0, (600 + 200 + 100) >> 2},
      {"enemy ship reversing", WAR_SHIP, 6, -600, 200, 2, 0, (600 + 200 + 100) >> 2},
      {"same fleet", WAR_SHIP, 6, 600, 200, 1, 0, ((600 + 200 + 100) >> 2) >> 2},
      {"satellite, other rule", 22, 2, 600, 0, 2, 0, (600 + 0 + 100) >> 2},
      {"radar fuzzer (any other type)", 49, 2, 400, 0, 2, 0, 125},
      {"enemy ship in an intro", WAR_SHIP, 6, 600, 200, 2, 1, 10 * ((600 + 200 + 100) >> 2)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    wb_reset_world();
    Nof_Active_Object = 0;
    GamLogic = c.intro ? 7 : 1;
    Mission[0].Type = c.mission_type;
    i32 o = ship(0);
    Write_Position[o][0] = 1000;
    Object_Speed[o] = c.speed;
    i32 t = add(c.type, c.klass, 500, 100, c.c_fleet);
    Object_Speed[t] = c.c_speed;
    Object_Max_Energy[t] = Object_Energy[t] = 5000;
    // Stops the case early if the type cannot collide, since the energy checks would then mislead.
    ASSERT_EQ(Object_Type.Collides[c.type], 1);
    collide_objects();
    EXPECT_EQ(Object_Energy[o], std::max(0, 1000 - c.loss));
    EXPECT_EQ(Object_Position[o][0], 500);   // stopped level with the centre
    // A movable partner may leave the ship some speed after the response, so the full stop is
    // expected against fixed ones.
    if (!object_is_movable(t)) {
      EXPECT_EQ(Object_Speed[o], 0);   // the response's head-on stop
    }
    // The loss is not split: a partner that takes damage pays the same full amount.
    if (Object_Takes_Damage[t] == 1) EXPECT_EQ(Object_Energy[t], 5000 - c.loss);
    else EXPECT_EQ(Object_Energy[t], 5000);
  }
}

TEST_F(Passes, EnemiesAtRestStillCostAQuarterOfAHundred) {
  // The spheres of 100 overlap at a distance of 50, and (0 + 0 + 100) >> 2 gives 25 without any
  // speed.
  i32 a = ship(0), b = ship(50, 2);
  collide_objects();
  // The first contact costs both of them 25; its response pushes them
  // apart, so the second one's pass meets nothing.
  EXPECT_EQ(Object_Energy[a], 1000 - 25);
  EXPECT_EQ(Object_Energy[b], 1000 - 25);
}

TEST_F(Passes, ExplosionsAndShieldsGiveNoContact) {
  // Both obstacles lie on the path from 0 to 1000, so arriving at 1000 with full energy means they
  // were passed through.
  i32 o = ship(0);
  Write_Position[o][0] = 1000;
  Object_Speed[o] = 600;
  add(1, 2, 300, 100, 2);       // explosion
  add(SHIELD, 2, 600, 100, 2);  // shield
  Service_Recorder rec;
  collide_objects();
  EXPECT_EQ(rec.count("collision_response"), 0);
  EXPECT_EQ(Object_Energy[o], 1000);
  EXPECT_EQ(Object_Position[o][0], 1000);
}

// The hole acts through effect slot 9, charged to 100 and started, and not through a contact, so
// no energy is lost.
TEST_F(Passes, AWormHoleTakesTheShipOutOfPlay) {
  i32 o = ship(0);
  Write_Position[o][0] = 1000;
  Object_Speed[o] = 600;
  add(131, 2, 500, 100, 2);
  Service_Recorder rec;
  collide_objects();
  EXPECT_EQ(Effect_Charge[o][9], 100);
  EXPECT_GE(Effect_State[o][9], 2);   // switching on from its own device
  EXPECT_EQ(Object_Energy[o], 1000);
  EXPECT_EQ(rec.count("collision_response"), 0);
}

// The field takes 500 off the speed but leaves 10 in the direction of travel: 1200 becomes 700,
// 400 becomes 10 and -300 becomes -10. A ship already below 10 keeps its speed, so it is not sped
// up.
TEST_F(Passes, AWarpFieldSlowsEnemiesNotAllies) {
  struct {
    const char *what;
    bool child_of_ally;
    i32 speed, after;
  } cases[] = {
      {"standing alone", false, 1200, 700},
      {"standing alone, slow", false, 400, 10},
      {"reversing", false, -300, -10},
      {"crawling", false, 5, 5},
      {"an ally's", true, 1200, 1200},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    wb_reset_world();
    Nof_Active_Object = 0;
    i32 o = ship(0);
    Write_Position[o][0] = 1000;
    Object_Speed[o] = c.speed;
    i32 warp = add(157, 2, 500, 100, 2);
    if (c.child_of_ally) {
      Fleet[2].Ally[1] = 1;
      // The owner waits at 90000, clear of the path, so that the field alone is met.
      i32 owner = ship(90000, 2);
      wb_link(owner, warp);
    }
    collide_objects();
    EXPECT_EQ(Object_Speed[o], c.after);
    Fleet[2].Ally[1] = 0;
  }
}

TEST_F(Passes, AKamikazeRunEndsAtAnyContactWithoutDamage) {
  i32 o = ship(0);
  Object_Type_No[o] = 141;
  Object_Strategy[o] = STRATEGY_KAMIKAZE;
  Write_Position[o][0] = 1000;
  Object_Speed[o] = 600;
  i32 t = ship(500, 2);
  // Enough energy to outlast the blast, so the exact loss can be read.
  Object_Max_Energy[t] = Object_Energy[t] = 100000;
  Service_Recorder rec;
  collide_objects();
  EXPECT_EQ(args(rec, "queue_unit_removed_event"), (std::vector<i32>{o}));
  EXPECT_EQ(Object_Active[o], 0);   // blown up
  // No contact: neither is moved, and the target loses only what the blast
  // costs at its gap, not the contact's 175 on top.
  EXPECT_EQ(Object_Position[o][0], 1000);
  EXPECT_EQ(Object_Position[t][0], 500);
  i64 gap = object_gap(t, o);
  ASSERT_LT(gap, 3500);
  // The blast falls off evenly from 5000 at gap 0 to nothing at 3500: a gap of 700 gives 700 *
  // 5000 / 3500 = 1000, a loss of 4000. Measuring the gap afterwards works because neither object
  // moved.
  EXPECT_EQ(Object_Energy[t], 100000 + gap * 5000 / 3500 - 5000);
}

// A pick-up on the path is no contact, but its distance narrows the search:
// a ship behind it is not reached, one before it is.
TEST_F(Passes, APickUpThenAContactAndTheNarrowing) {
  i32 o = ship(0);
  Write_Position[o][0] = 1000;
  Object_Speed[o] = 600;
  i32 pick = add(40, 4, 600, 50, 0);
  i32 behind = ship(800, 2, 50);
  collide_objects();
  EXPECT_EQ(Object_Energy[o], 1000);
  EXPECT_EQ(Object_Energy[behind], 1000);
  EXPECT_EQ(Object_Speed[o], 600);   // nothing stopped it
  // Added last, it comes after the pick-up in the list, yet at 300 it still lies inside the
  // distance of 600 the pick-up left.
  i32 before = ship(300, 2, 50);
  // Puts the pick-up back in play, so the second pass is narrowed in the same way.
  Object_Active[pick] = 1;
  Write_Position[o][0] = 1000;
  collide_objects();
  EXPECT_EQ(Object_Energy[before], 1000 - ((600 + 100) >> 2));
  EXPECT_EQ(Object_Energy[o], 1000 - ((600 + 100) >> 2));
  EXPECT_EQ(Object_Energy[behind], 1000);
}

// The local ship pays its 175 at once, while the partner of player 2 keeps its energy here and its
// loss goes out as an event.
TEST_F(Passes, ARemotePartnerIsToldItsDamage) {
  i32 o = ship(0);
  Write_Position[o][0] = 1000;
  Object_Speed[o] = 600;
  i32 t = ship(500, 2);
  Object_Player_No[t] = 2;
  Service_Recorder rec;
  collide_objects();
  EXPECT_EQ(Object_Energy[o], 1000 - 175);
  EXPECT_EQ(Object_Energy[t], 1000);
  EXPECT_EQ(args(rec, "queue_collision_damage_event"), (std::vector<i32>{t, 175}));
}

// Stopping and damage are separate steps: without energy the mover is still halted at 500, but the
// exchange of damage is skipped for both sides.
TEST_F(Passes, AMoverWithoutEnergyNeitherTakesNorDealsDamage) {
  i32 o = ship(0);
  Write_Position[o][0] = 1000;
  Object_Speed[o] = 600;
  Object_Energy[o] = 0;
  i32 t = ship(500, 2);
  collide_objects();
  EXPECT_EQ(Object_Position[o][0], 500);   // the contact still stands
  EXPECT_EQ(Object_Energy[o], 0);
  EXPECT_EQ(Object_Energy[t], 1000);
}

}  // namespace
