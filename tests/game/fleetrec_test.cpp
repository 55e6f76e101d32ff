// The players' start values and the score reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "support/recorder.h"
#include "support/world_builder.h"
#include "world/objects.h"

namespace {

TEST(PlayerRecords, ScoreResetKeepsTheRatioAndTheUnusedValues) {
  Player_Record &p = Player[3];
  for (i32 k = 0; k < NOF_SCORE_VALUES; k++) p.Score_Block[k] = 1000 + k;
  p.Score_Block[40] = 12;   // shots fired
  reset_player_score(3);
  for (i32 k = 0; k < NOF_SCORE_VALUES; k++) {
    u32 want = 1000 + k;                        // kept: 0, 5..20, 37..39
    if ((k >= 1 && k <= 4) || (k >= 21 && k <= 36) || k == 40 || k == 41 || k == 44) want = 0;
    if (k == 42) want = 99;                     // no best lap yet: 99:59
    if (k == 43) want = 59;
    EXPECT_EQ(p.Score_Block[k], want) << k;
  }
  reset_player_score(16);   // no such player: nothing happens
}

TEST(PlayerRecords, StartValuesNameNoMaster) {
  Player_Record &p = Player[0];
  p.Valid = p.Present = 1;
  p.Current = 3;
  p.Place = 2;
  p.Ship = 44;
  snprintf(p.Name, sizeof p.Name, "ACE");
  init_player_record(0);
  EXPECT_EQ(p.Valid, 0);
  EXPECT_EQ(p.Present, 0);
  EXPECT_EQ(p.Current, 16);
  EXPECT_EQ(p.Place, 0);
  EXPECT_EQ(p.Ship, 0u);
  EXPECT_STREQ(p.Name, "");
  EXPECT_EQ(p.Score_Block[42], 99u);
}

TEST(FleetRecords, GameFleetsStartInactiveAndSelfAllied) {
  for (Fleet_Record &f : Fleet) {
    memset(&f, 0x5A, sizeof f);   // whatever an earlier game left
  }
  init_game_fleets();
  // Supply per weapon kind: ten pick-ups of 0, 20, 10, 10, 10, then 30.
  const u32 supply[NOF_WEAPON_KINDS] = {0,   200, 100, 100, 100, 300, 300, 300, 300, 300, 300, 300, 300,
                                        300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300};
  for (i32 n = 0; n < NOF_FLEETS; n++) {
    const Fleet_Record &f = Fleet[n];
    EXPECT_EQ(f.Active, 0u);
    EXPECT_EQ(f.Name[0], 0);
    EXPECT_EQ(f.Cdt_Left, 0);
    EXPECT_EQ(f.Nof_Units, 0u);
    for (i32 k = 0; k < NOF_FLEETS; k++) EXPECT_EQ(f.Ally[k], k == n ? 1u : 0u) << n << " " << k;
    for (i32 s = 0; s < NOF_FLEET_SLOTS; s++) {
      EXPECT_EQ(f.Default_Combat_Mode[s], 2u);
      EXPECT_EQ(f.Default_Acceptable_Damage[s], 50u);
      EXPECT_EQ(f.Production_Start[s], 0u);
      EXPECT_EQ(f.Production_Count[s], 0u);
    }
    for (i32 w = 0; w < NOF_WEAPON_KINDS; w++) {
      EXPECT_EQ(f.Weapon_Supply_Max[w], supply[w]) << w;
      EXPECT_EQ(f.Weapon_Supply[w], supply[w]) << w;
    }
    // No upgrade is reached or ordered at the start.
    for (i32 u = 0; u < NOF_UPGRADES; u++) EXPECT_EQ(f.Upgrade_Done[u][0], 0u);
    for (i32 p = 0; p < 2; p++) {
      EXPECT_EQ(f.Storage_Capacity[p], 5000u);
      EXPECT_EQ(f.Storage[p], 5000u);
    }
  }
}

TEST(FleetRecords, TemplatesAreAlliedAtTheirRaceOnly) {
  Fleet[2].Active = 1;
  init_fleet_templates();
  for (i32 r = 0; r < NOF_RACES; r++)
    for (i32 k = 0; k < NOF_FLEETS; k++) EXPECT_EQ(Fleet_Template[r].Ally[k], k == r ? 1u : 0u);
  EXPECT_EQ(Fleet_Template[2].Storage[1], 5000u);
  EXPECT_EQ(Fleet[2].Active, 1u);   // the game fleets are not touched
  init_fleet_record(16, 0);         // outside both tables: nothing happens
  init_fleet_record(4, 1);
}

TEST(FleetRecords, DestructionRatio) {
  struct Case {
    u32 won, lost, ratio;
  } cases[] = {
      {500, 2000, 2500},      // 25.00 %
      {700, 0, 99999},        // nothing lost
      {0, 0, 0},              // nothing happened
      {3000000, 1, 99999},    // capped
      {4000000000u, 3, 99999},
  };
  for (const Case &c : cases) {
    u32 s[NOF_STATISTICS] = {};
    s[1] = c.won;
    s[3] = c.lost;
    EXPECT_EQ(destruction_ratio(s), c.ratio) << c.won << " / " << c.lost;
  }
}

TEST(PlayerRecords, ScoreBlockTravelsLittleEndianInOrder) {
  u32 block[NOF_SCORE_VALUES];
  for (i32 k = 0; k < NOF_SCORE_VALUES; k++) block[k] = 0x01020300u + k;
  block[26] = 3;   // three units of fleet 5 destroyed
  u8 bytes[SCORE_BLOCK_BYTES + 1];
  bytes[SCORE_BLOCK_BYTES] = 0xEE;
  write_score_block(block, bytes);
  for (i32 k = 0; k < NOF_SCORE_VALUES; k++) {
    u32 v = block[k];
    for (i32 b = 0; b < 4; b++) EXPECT_EQ(bytes[4 * k + b], (v >> (8 * b)) & 0xFF) << k << " " << b;
  }
  EXPECT_EQ(bytes[4 * 26], 3);
  EXPECT_EQ(bytes[SCORE_BLOCK_BYTES], 0xEE);   // 180 bytes, no more
  u32 back[NOF_SCORE_VALUES] = {};
  read_score_block(bytes, back);
  EXPECT_EQ(memcmp(back, block, sizeof block), 0);
}

TEST(PlayerRecords, LocalPlayerTakesThePilotsNameAndRanks) {
  struct Case {
    const char *pilot;   // 11 bytes as the pilot file holds them
    const char *name;
  } cases[] = {
      {"ACE\0\0\0\0\0\0\0\0", "ACE"},
      {"ABCDEFGHIJ\0", "ABCDEFGHIJ"},   // ten characters fill the field with its zero byte
      {"ABCDEFGHIJK", "ABCDEFGHIJ"},     // no zero byte in the file: cut to ten
  };
  Local_Player = 4;
  for (const Case &c : cases) {
    init_player_record(4);
    memset(Player[4].Name, 'x', sizeof Player[4].Name);
    memcpy(Pilot_Name, c.pilot, sizeof Pilot_Name);
    Pilot_Rank[0] = 7;
    Pilot_Rank[1] = 13;
    set_local_player_from_pilot();
    EXPECT_STREQ(Player[4].Name, c.name);
    EXPECT_EQ(Player[4].Valid, 1);
    EXPECT_EQ(Player[4].Present, 1);
    EXPECT_EQ(Player[4].Rank[0], 7u);
    EXPECT_EQ(Player[4].Rank[1], 13u);
    EXPECT_EQ(Player[3].Valid, 0);   // only the local record
  }
  Local_Player = 0;
}

}  // namespace

// The kill bookkeeping, on two fleets of a small world.

namespace {

TEST(KillRecords, BothFleetsCountAndThePlayerKeepsHisOwnCounters) {
  wb_reset_world();
  init_game_fleets();
  i32 killer = wb_add_object(3, 1, 151), victim = wb_add_object(3, 1, 151), part = wb_add_object(3, 1, 151);
  for (i32 o : {killer, victim, part}) {
    Object_Class[o] = 6;
    Object_Parent[o] = ROOT_PARENT;
  }
  Object_Parent[part] = static_cast<i16>(victim);   // a piece of a unit, not a whole unit
  Object_Fleet_No[killer] = 0;
  Object_Fleet_No[victim] = Object_Fleet_No[part] = 5;
  Object_Unit_Type[victim] = 3;
  Fleet[5].Unit_Cost[3] = 700;
  Local_Player = 0;
  Player_Fleet = 0;
  GamLogic = 0;
  u32 *own = Player[0].Score_Block;
  own[SCORE_MACHINE_SHOTS] = 9;
  own[SCORE_SHOTS_FIRED] = 12;
  own[SCORE_BEST_LAP_MINUTES] = 1;
  Service_Recorder rec;
  for (i32 k = 0; k < 3; k++) record_kill(killer, victim);
  record_kill(killer, part);
  const u32 *f0 = Fleet[0].Statistics, *f5 = Fleet[5].Statistics;
  EXPECT_EQ(f0[1], 3u * 700 + 100);
  EXPECT_EQ(f0[2], 4u);
  EXPECT_EQ(f0[26], 4u);   // units of fleet 5 destroyed
  EXPECT_EQ(f5[3], 3u * 700 + 100);
  EXPECT_EQ(f5[4], 4u);
  EXPECT_EQ(own[26], 4u);
  EXPECT_EQ(own[1], f0[1]);
  // The player's own counters after the fleet's block are not wiped.
  EXPECT_EQ(own[SCORE_MACHINE_SHOTS], 9u);
  EXPECT_EQ(own[SCORE_SHOTS_FIRED], 12u);
  EXPECT_EQ(own[SCORE_BEST_LAP_MINUTES], 1u);
  EXPECT_EQ(rec.count("prepare_player_score"), 4);

  // A kill within the fleet: no credit for the killer, the loss counts;
  // a team-ordered victim is not in the kill table.
  Object_Fleet_No[victim] = 0;
  Object_Team_Ordered[victim] = 1;
  Fleet[0].Unit_Cost[3] = 50;
  record_kill(killer, victim);
  EXPECT_EQ(f0[2], 4u);
  EXPECT_EQ(f0[21], 0u);
  EXPECT_EQ(f0[3], 50u);
  EXPECT_EQ(f0[4], 1u);
}

}  // namespace
