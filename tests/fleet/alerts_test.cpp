/*
 * Checks when a fleet reports a fight or a shortage by voice. new_attack_zone gathers hits close
 * in place and time into one zone and returns 1 only for a new fight; three alert functions keep a
 * minimum spacing; check_fleet_alerts waits until a condition has lasted. The tests advance
 * Game_Time by hand and read the requested messages from a Service_Recorder, which has to exist
 * before the alert is raised.
 */
#include "fleet/alerts.h"

#include <vector>

#include "command_fixture.h"
#include "fleet/fleetdef.h"
#include "graphics/messages.h"

namespace {

class Alerts : public CommandTest {
 protected:
  // The message number is the first argument of the call; the order of the calls is kept.
  static std::vector<i32> messages(const Service_Recorder &rec) {
    std::vector<i32> m;
    for (const Recorded_Call &c : rec.calls_of("play_voice_message")) m.push_back(c.args[0]);
    return m;
  }
  // Two objects of fleets 0 and 1 at the points, hitting each other.
  static i32 fight_at(i32 x, i32 z) {
    // The two stand 1000 to either side, so the centre of their zone is x itself.
    i32 a = fighter(0, x - 1000, z), b = fighter(1, x + 1000, z);
    return new_attack_zone(a, b);
  }
};

TEST_F(Alerts, HitsCloseTogetherShareOneZoneUntilItAges) {
  EXPECT_EQ(fight_at(0, 0), 1);
  EXPECT_EQ(Nof_Attack_Zone, 1u);
  EXPECT_EQ(Attack_Zone_Position[0][0], 0) << "the centre lies between the two";
  Game_Time += 3000;
  EXPECT_EQ(fight_at(50000, 0), 0) << "50,000 away within a minute";
  EXPECT_EQ(Attack_Zone_Time[0], (u32)now());
  // The fight pauses for 5460 ticks after its last hit: the zone still holds.
  Game_Time += 5460;
  // 8460 ticks after the zone was opened but 5460 after its last hit: each hit restarts the age,
  // and the limit itself still counts as held.
  EXPECT_EQ(fight_at(0, 0), 0);
  // One tick longer and it is gone: the same place opens a new zone.
  Game_Time += 5461;
  EXPECT_EQ(fight_at(0, 0), 1);
  EXPECT_EQ(Nof_Attack_Zone, 1u);
  EXPECT_EQ(fight_at(80000, 0), 1);
  EXPECT_EQ(Nof_Attack_Zone, 2u);
}

TEST_F(Alerts, AFullTableStillReportsANewFight) {
  // Steps of 100,000 keep the zones from merging; at 50,000 a hit still joins one.
  for (i32 k = 0; k < MAX_ATTACK_ZONES; k++) ASSERT_EQ(fight_at(100000 * k, 0), 1);
  EXPECT_EQ(Nof_Attack_Zone, 73u);
  empty_log_file();
  Debug_Log_On = 1;
  EXPECT_EQ(fight_at(0, 500000), 1);
  EXPECT_EQ(Nof_Attack_Zone, 73u) << "not remembered";
  EXPECT_EQ(fight_at(0, 500000), 1) << "so it is new again";
  // Zones are removed as they age and the later ones move down.
  Game_Time += 3000;
  // Refreshes zone 40 alone. After the next 3000 ticks it is 3000 old and the others 6000, past
  // the 5460, so it is the one that survives and moves to row 0.
  EXPECT_EQ(fight_at(100000 * 40, 0), 0);
  Game_Time += 3000;
  EXPECT_EQ(fight_at(0, 900000), 1);
  EXPECT_EQ(Nof_Attack_Zone, 2u);
  EXPECT_EQ(Attack_Zone_Position[0][0], 100000 * 40);
}

TEST_F(Alerts, TheZoneCentreOfFarApartObjectsDoesNotOverflow) {
  i32 a = fighter(0, 2000000000, 0), b = fighter(1, 2100000000, 0);
  EXPECT_EQ(new_attack_zone(a, b), 1);
  // The plain sum would be 4,100,000,000, beyond the 2,147,483,647 of an i32.
  EXPECT_EQ(Attack_Zone_Position[0][0], 2050000000);
  EXPECT_EQ(new_attack_zone(-1, b), 0);
  EXPECT_EQ(new_attack_zone(a, MAX_OBJECTS), 0);
}

TEST_F(Alerts, EachAlertKeepsItsSpacing) {
  struct {
    const char *what;
    void (*alert)();
    i32 message, spacing;
  } cases[] = {{"under attack", alert_under_attack, 1, 5460},
               {"engaging", alert_engaging_enemy, 2, 5460},
               {"unit destroyed", alert_unit_destroyed, 3, 2730}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    reset_attack_zones();
    Service_Recorder rec;
    c.alert();
    // Exactly at the spacing the alert is still silent. That silent call does not restart the
    // wait, since one tick later the message comes.
    Game_Time += c.spacing;
    c.alert();
    EXPECT_EQ(messages(rec), std::vector<i32>{c.message});
    Game_Time += 1;
    c.alert();
    EXPECT_EQ(messages(rec), (std::vector<i32>{c.message, c.message}));
  }
}

// SetUp builds a fleet to which none of the tested conditions applies: units, a filled store, no
// weapons in use and no money. Each test then breaks one of these.
class LastingAlerts : public Alerts {
 protected:
  void SetUp() override {
    Alerts::SetUp();
    // The first second at which conditions count; at 1364 the hold-off still applies.
    Seconds_Since_Start = 1365;
    Fleet[0].Cdt_Left = 0;
    i32 scout = add(151, 0);   // the fleet's slot-0 unit, of unit type 0
    Object_Unit_Type[scout] = 0;
    Object_Active[scout] = 0;
    Fleet[0].Unit_Object_No[0] = (u32)scout;
    Fleet[0].Unit_Cost[0] = 100;
    Race_Unit_Slot_By_Object_Type[0][138] = 5;
    Fleet[0].Nof_Units = 3;
    Fleet[0].Storage[0] = 500;
    for (u32 &a : Fleet[0].Weapon_Available) a = 0;
    start = now();
  }
  // Ticks run one by one with a check each; the ticks after the start at
  // which the message was asked for.
  std::vector<i64> run(i32 ticks, i32 message) {
    Service_Recorder rec;
    std::vector<i64> at;
    for (i32 t = 0; t < ticks; t++) {
      // Only calls added by this check are looked at, so each message is recorded once, at the
      // tick that raised it.
      size_t before = rec.calls().size();
      check_fleet_alerts();
      for (size_t k = before; k < rec.calls().size(); k++)
        if (rec.calls()[k].service == "play_voice_message" && rec.calls()[k].args[0] == message)
          at.push_back((i64)now() - start);
      Game_Time += 1;
    }
    return at;
  }
  i64 start = 0;
};

TEST_F(LastingAlerts, AnEmptyStoreMustLastBeforeItsAlertAndRepeatsSlowly) {
  Fleet[0].Storage[0] = 0;
  // The first message comes by tick 2731 and the second by 32,762 at the latest, inside these
  // 32,850 ticks; a third would need another 29,575.
  std::vector<i64> at = run(2275 + 29575 + 1000, 5);
  ASSERT_EQ(at.size(), 2u);
  // Checks come every 456 ticks.
  EXPECT_GT(at[0], 2275);
  EXPECT_LE(at[0], 2275 + 456);
  EXPECT_GT(at[1] - at[0], 29575);
  EXPECT_LE(at[1] - at[0], 29575 + 456);
}

TEST_F(LastingAlerts, NothingBuildsUpDuringTheHoldOff) {
  Seconds_Since_Start = 1364;
  Fleet[0].Storage[0] = 0;
  // 5000 ticks would be ample for the alert, due by 2731. run moves Game_Time but not
  // Seconds_Since_Start, so the hold-off lasts throughout.
  EXPECT_TRUE(run(5000, 5).empty());
  for (u32 w : Alert_Check) EXPECT_EQ(w, 0u);
  // Once the hold-off is over, the condition counts from then.
  Seconds_Since_Start = 1365;
  start = now();
  std::vector<i64> at = run(3000, 5);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_GT(at[0], 2275);
}

TEST_F(LastingAlerts, Conditions) {
  struct {
    const char *what;
    void (*setup)();
    i32 message, duration;   // duration -1: no alert
  } cases[] = {
      {"an empty supply", [] { Fleet[0].Weapon_Available[3] = 1; Fleet[0].Weapon_Supply_Max[3] = 0; }, 4, 1820},
      {"kind 11 has no supply to run out of",
       [] { Fleet[0].Weapon_Available[11] = 1; Fleet[0].Weapon_Supply_Max[11] = 0; }, 4, -1},
      {"a supply with room", [] { Fleet[0].Weapon_Available[3] = 1; Fleet[0].Weapon_Supply_Max[3] = 10; }, 4, -1},
      {"no units with money to buy", [] { Fleet[0].Nof_Units = 0; Fleet[0].Cdt_Left = 201; }, 6, 5460},
      {"no units and too little money", [] { Fleet[0].Nof_Units = 0; Fleet[0].Cdt_Left = 200; }, 6, -1},
      {"no teleporter with money", [] { Fleet[0].Cdt_Left = 201; }, 0, 1365},
      {"no teleporter, little money", [] { Fleet[0].Cdt_Left = 200; }, 0, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs a fresh fleet, so the fixture is rebuilt by hand inside the one test.
    SetUp();
    c.setup();
    // Longer than the slowest case, 5460 + 456 = 5916. Other messages may sound too, as money
    // without a teleporter also raises message 0; run filters them out.
    std::vector<i64> at = run(6500, c.message);
    if (c.duration < 0) {
      EXPECT_TRUE(at.empty());
    } else {
      ASSERT_EQ(at.size(), 1u);
      EXPECT_GT(at[0], c.duration);
      EXPECT_LE(at[0], c.duration + 456);
    }
    TearDown();
  }
  SetUp();
  // A live unit in the teleporter's slot ends the condition.
  Fleet[0].Cdt_Left = 201;
  // Slot 5 is the one SetUp gave to object type 138. Without this unit, message 0 would come by
  // tick 1365 + 456 = 1821.
  Fleet[0].Units_By_Slot[5] = 1;
  EXPECT_TRUE(run(3000, 0).empty());
}

}  // namespace
