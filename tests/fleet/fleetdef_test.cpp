// Fleet definition files, the race tables from the system world's unit
// templates, the fleet slots, and buying units and upgrades.
#include "fleet_world.h"

#include "world/objfile.h"
#include "ui/presentation.h"

using namespace fleet_test;

namespace {

struct Record {
  i32 record_race = 0, number = 0, contr = 1, race = 0;
  long color = 0;
  const char *factor = "1.5";
  i32 max_units = 12;
};

// One record of a fleet file: start units slot s = s + 1, build limits
// s % 3, credits 4000 + number, the values 1..11 in their file order.
std::string record(const Record &r, const char *keyword = "FLEET_NO") {
  std::ostringstream s;
  s << keyword << " " << r.record_race << " " << r.number << "\n  " << r.contr << " " << r.race << " " << r.color
    << "\n  1 0 1 0 0\n  1\n ";
  for (i32 k = 0; k < 10; k++) s << " " << k + 1;
  s << "\n ";
  for (i32 k = 0; k < 10; k++) s << " " << k % 3;
  s << "\n  " << 4000 + r.number << " " << r.factor << "\n  2 3  4 5 6  7 8 9  10 11\n  " << r.max_units << "\n";
  return s.str();
}

class FleetFile : public FleetWorld {
 protected:
  static void load_fleets(const std::string &text) {
    write_text("MIS3.def", text);
    load_fleet_definition("MIS3");
  }
  static i32 active_fleets() {
    i32 n = 0;
    for (i32 f = 0; f < NOF_FLEETS; f++) n += Fleet[f].Active == 1;
    return n;
  }
};

// Records of the campaign race take the next free fleets whatever numbers
// they carry; each field lands where the record layout puts it.
TEST_F(FleetFile, CampaignRecordsTakeTheNextFreeFleets) {
  Pilot.Campaign_Race = 2;
  Record a;
  a.record_race = 2;
  a.number = 7;
  a.race = 3;
  // The colour's high half is not the colour: only the low 16 bits count.
  a.color = 0x12340000L | (31 << 10) | (8 << 5) | 2;
  Record other = a;
  other.record_race = 1;
  Record b = a;
  b.number = 3;
  b.race = 1;
  b.factor = "2";   // an integer factor keeps its own value
  b.color = 0;
  load_fleets("9801\n" + record(a) + "-- text between records is skipped\n" + record(other, "CAMPAIN") +
              record(b, "CAMPAIN"));
  EXPECT_EQ(Pilot.Nof_Fleets, 2u);
  EXPECT_EQ(active_fleets(), 2);
  const Fleet_Record &f = Fleet[0];
  EXPECT_EQ(f.Race, 3u);
  EXPECT_EQ(Fleet[1].Race, 1u);
  EXPECT_EQ(f.Contr, 1u);
  EXPECT_EQ(f.Color, (u16)((31 << 10) | (8 << 5) | 2));   // 5-5-5 display: the same bits
  EXPECT_EQ(Fleet[1].Color, 0);
  EXPECT_EQ(f.Ally[0], 1u);
  EXPECT_EQ(f.Ally[2], 1u);
  EXPECT_EQ(f.Ally[1], 0u);
  EXPECT_EQ(Fleet[1].Ally[1], 1u) << "a fleet is its own ally";
  for (i32 k = 0; k < 11; k++) EXPECT_EQ(f.Def_Values[k], (u32)(k + 1)) << k;
  for (i32 s = 0; s < 10; s++) {
    EXPECT_EQ(f.Start_Units[s], (u32)(s + 1));
    EXPECT_EQ(f.Build_Limit[s], (u32)(s % 3));
  }
  EXPECT_EQ(f.Cdt, 4007u);
  EXPECT_EQ(Fleet[1].Cdt, 4003u);
  EXPECT_FLOAT_EQ(f.Cdt_Factor, 1.5f);
  EXPECT_FLOAT_EQ(Fleet[1].Cdt_Factor, 2.0f);
  EXPECT_EQ(f.Max_Units, 12u);
  EXPECT_TRUE(logged("Now loading fleet definition 'MIS3'"));
  EXPECT_TRUE(logged("FLEET_DEF[1] Race 1 Contr 1 "));
  EXPECT_FALSE(logged("cut short")) << "the last record is whole";
}

TEST_F(FleetFile, ControllerZeroGivesTheFleetToTheLocalPlayer) {
  Record a;
  a.number = 4;
  a.race = 2;
  Record b = a;
  b.contr = 0;
  b.race = 3;
  load_fleets("9801\n" + record(a) + record(b));
  EXPECT_EQ(Player_Fleet, 1u);
  EXPECT_EQ(Player_Race, 3u);
  EXPECT_EQ(Fleet[1].Contr, 0u);
  EXPECT_EQ(Fleet[1].Slot_State, 3u);
  EXPECT_STREQ(Fleet[1].Name, "Human #2");
  EXPECT_EQ(Player[0].Fleet, 1u);
  EXPECT_EQ(Fleet[0].Contr, 1u);
}

// Files and records that give no fleet: the message, and the fleets stay
// reset or the record is skipped.
TEST_F(FleetFile, RefusedFilesAndRecords) {
  Record r16;
  r16.number = 16;
  Record race7;
  race7.race = 7;
  Record other;
  other.record_race = 3;
  Record bad_race;
  bad_race.record_race = 9;
  struct Case {
    std::string text, message;
    i32 fleets;
  } cases[] = {
      {"9800\n" + record(Record{}), "Wrong version for fleet 'MIS3.def'...", 0},
      {"9801\n" + record(r16), "fleet_no = 16  Max = 15 ", 0},
      {"9801\n" + record(other), "Could not find any valid campain fleet in MIS3 ", 0},
      {"9801\n" + record(bad_race), "Race = 9  Max = 3 ", 0},
      // The fleet is taken already: a bad race becomes race 0.
      {"9801\n" + record(race7), "Race = 7  Max = 3 ", 1},
      // Cut inside the start units: the fleet is kept with what it holds.
      {"9801\n" + record(Record{}).substr(0, 40), "'MIS3.def' is cut short: fleet 0's record ends at line", 1},
  };
  for (const Case &c : cases) {
    empty_log_file();
    Fleet[5].Active = 1;   // reset by the load
    load_fleets(c.text);
    EXPECT_TRUE(logged(c.message)) << c.message << "\n" << log();
    EXPECT_EQ(active_fleets(), c.fleets) << c.message;
    EXPECT_EQ(Pilot.Nof_Fleets, (u32)c.fleets) << c.message;
    EXPECT_EQ(Fleet[0].Race, 0u);
  }
  std::string seventeen = "9801\n";
  for (i32 k = 0; k < 17; k++) seventeen += record(Record{});
  empty_log_file();
  load_fleets(seventeen);
  EXPECT_EQ(active_fleets(), 16);
  EXPECT_TRUE(logged("error reserving fleet = 0  Max = 15 "));
  empty_log_file();
  load_fleet_definition("NONE");
  EXPECT_EQ(active_fleets(), 0);
  EXPECT_TRUE(logged("NONE.def"));
}

TEST_F(FleetFile, UpgradesAreClearedAfterTheLoad) {
  Upgrade_Definition.Upgrade_Prereq[4] = 1;
  load_fleets("9801\n" + record(Record{}));
  // A fleet that a file does not take is reset with the others.
  for (i32 s = 0; s < NOF_UPGRADE_STEPS; s++) EXPECT_EQ(Fleet[0].Upgrade_Done[4][s], 0u);
  Fleet[0].Upgrade_Done[4][0] = Fleet[0].Upgrade_Done[4][3] = 2;
  Fleet[0].Upgrade_Done[5][3] = Fleet[0].Upgrade_Time[5][6] = 2;
  clear_fleet_upgrades(0);
  EXPECT_EQ(Fleet[0].Upgrade_Done[4][0], 0u);
  EXPECT_EQ(Fleet[0].Upgrade_Done[4][3], 2u) << "a counted upgrade clears only its level";
  EXPECT_EQ(Fleet[0].Upgrade_Done[5][3], 0u);
  EXPECT_EQ(Fleet[0].Upgrade_Time[5][6], 0u);
}

// ---------------------------------------------------------------- race tables

class RaceTables : public FleetWorld {};

// The default weapon is the last slot whose kind is not 1, 9, 10, 14 or 21,
// 0 when every one is; the list ends at its first empty entry.
TEST_F(RaceTables, DefaultWeaponSkipsTheSpecialKinds) {
  struct Case {
    std::vector<i32> kinds;
    u32 weapon;
  } cases[] = {{{1, 14}, 0}, {{1, 3, 9}, 1}, {{3, 15, 21, 10}, 1}, {{15, -1, 4}, 0}, {{}, 0}, {{21, 6}, 1}};
  i32 slot = 0;
  for (const Case &c : cases) {
    i32 o = add_template(1, slot);
    for (size_t w = 0; w < c.kinds.size(); w++) Unit_Definition.Weapon_List[10 + slot][w] = c.kinds[w];
    (void)o;
    slot++;
  }
  build_race_unit_tables();
  for (i32 s = 0; s < slot; s++) EXPECT_EQ(Fleet_Template[1].Default_Weapon[s], cases[s].weapon) << s;
}

TEST_F(RaceTables, TemplatesLookupsAndCombatDefaults) {
  i32 first = add_template(2, 3, 151);
  i32 second = add_template(2, 3, 152);   // the same slot again: the first object wins
  i32 teleporter = add_template(2, 9, 138);
  i32 cruiser = add_template(2, 4, 155);
  i32 transport = add_template(2, 5, 26);
  add_unit(151, 5);   // fleet 0: no race's template
  i32 odd = add_template(0, 2, 151);
  Object_Unit_Type[odd] = 47;   // no unit type: not a template
  Unit_Definition.Weapon_Avail_List[23][3] = 1;
  Unit_Definition.Weapon_Avail_List[24][15] = 1;
  build_race_unit_tables();
  const Fleet_Record &t = Fleet_Template[2];
  EXPECT_EQ(t.Unit_Object_No[3], (u32)first);
  EXPECT_NE(t.Unit_Object_No[3], (u32)second);
  EXPECT_EQ(t.Unit_Object_No[9], (u32)teleporter);
  EXPECT_EQ(t.Default_Combat_Mode[9], 1u);
  EXPECT_EQ(t.Default_Acceptable_Damage[9], 100u);
  EXPECT_EQ(t.Default_Combat_Mode[4], 2u);
  EXPECT_EQ(t.Default_Acceptable_Damage[4], 100u);
  EXPECT_EQ(t.Default_Acceptable_Damage[5], 50u) << "a transport keeps the record's defaults";
  EXPECT_EQ(t.Weapon_Available[3], 1u);
  EXPECT_EQ(t.Weapon_Available[15], 1u);
  EXPECT_EQ(t.Weapon_Available[4], 0u);
  EXPECT_EQ(Fleet_Template[0].Unit_Object_No[2], 0u);
  EXPECT_EQ(Race_Unit_Type_By_Object_Type[2][138], 29u);
  EXPECT_EQ(Race_Unit_Slot_By_Object_Type[2][138], 9u);
  EXPECT_EQ(Race_Unit_Type_By_Object_Type[2][155], 24u);
  EXPECT_EQ(Race_Unit_Type_By_Object_Type[1][138], 0u);
  EXPECT_TRUE(logged("Missing unit 0 for race 2 "));
  EXPECT_TRUE(logged("Missing unit 9 for race 3 "));
  EXPECT_FALSE(logged("Missing unit 3 for race 2 "));
  (void)cruiser;
  (void)transport;

  // Every active fleet takes its race's tables.
  Fleet[4].Active = 1;
  Fleet[4].Race = 2;
  Fleet[4].Default_Acceptable_Damage[9] = 7;
  copy_race_tables_to_fleets();
  EXPECT_EQ(Fleet[4].Unit_Object_No[9], (u32)teleporter);
  EXPECT_EQ(Fleet[4].Default_Acceptable_Damage[9], 100u);
  EXPECT_EQ(Fleet[4].Weapon_Available[15], 1u);
  EXPECT_EQ(Fleet[3].Unit_Object_No[9], 0u);
  EXPECT_TRUE(logged("Fleet[4].Unit_Object_No[9] = " + std::to_string(teleporter) + " "));
}

// ---------------------------------------------------------------- fleet slots

TEST_F(FleetWorld, AllocatedFleetsTakeDistinctColours) {
  build_fleet_colors();
  for (i32 a = 0; a < NOF_FLEET_COLORS; a++)
    for (i32 b = a + 1; b < NOF_FLEET_COLORS; b++) EXPECT_NE(Fleet_Color_Table[a], Fleet_Color_Table[b]);
  Fleet[0].Active = 1;
  Fleet[0].Color_No = 0;
  EXPECT_EQ(allocate_fleet(), 1);
  EXPECT_EQ(Fleet[1].Color_No, 1);
  EXPECT_EQ(Fleet[1].Color, Fleet_Color_Table[1]);
  EXPECT_EQ(Fleet[1].Contr, 1u);
  EXPECT_EQ(Fleet[1].Slot_State, 1u);
  Fleet[0].Active = 0;   // its colour is free again
  EXPECT_EQ(allocate_fleet(), 0);
  EXPECT_EQ(Fleet[0].Color_No, 0);
  for (i32 k = 2; k < NOF_FLEETS; k++) EXPECT_EQ(allocate_fleet(), k);
  EXPECT_EQ(Fleet[15].Color_No, 15);
  EXPECT_EQ(allocate_fleet(), -1);
  assign_fleet_to_player(5, 2);
  EXPECT_STREQ(Player[2].Name, "Player2");
  EXPECT_STREQ(Fleet[5].Name, "Human #6");
  EXPECT_EQ(Fleet[5].Player_No, 2u);
  EXPECT_EQ(Player_Fleet, 0u) << "player 2 is not the local player";
}

// An intro's fleets: one a race, as many as are free.
TEST_F(FleetWorld, RaceFleetsOneARace) {
  reserve_race_fleets();
  EXPECT_EQ(Pilot.Nof_Fleets, 4u);
  for (i32 r = 0; r < 4; r++) {
    EXPECT_EQ(Fleet[r].Race, (u32)r);
    EXPECT_EQ(Fleet[r].Max_Units, 6u);
    EXPECT_EQ(Fleet[r].Ally[r], 1u);
  }
  init_game_fleets();
  for (i32 f = 0; f < 14; f++) Fleet[f].Active = 1;
  reserve_race_fleets();
  EXPECT_EQ(Pilot.Nof_Fleets, 2u);
  EXPECT_EQ(Fleet[14].Race, 0u);
  EXPECT_EQ(Fleet[15].Race, 1u);
}

// ---------------------------------------------------------------- buying

class Buying : public FleetWorld {
 protected:
  void SetUp() override {
    FleetWorld::SetUp();
    i32 o = add_template(0, 2);
    Fleet[3].Active = 1;
    Fleet[3].Unit_Object_No[2] = (u32)o;
    Fleet[3].Build_Limit[2] = 3;
    Unit_Definition.Cost[2] = 500;
    compute_unit_costs(3);
  }
};

TEST_F(Buying, PaysWhenTheCreditsAreAboveThePrice) {
  struct Case {
    i32 credits;
    u32 level, limit, unlimited, queued;
    bool bought;
  } cases[] = {
      {501, 5, 3, 0, 0, true},  {500, 5, 3, 0, 0, false}, {501, 2, 3, 0, 0, false}, {501, 5, 0, 0, 0, false},
      {-5, 5, 3, 1, 0, true},   {9000, 5, 3, 0, 8, true}, {9000, 5, 3, 0, 9, false}, {-2147483647, 5, 3, 0, 0, false},
      {-5, 5, 3, 1, 9, false},
  };
  for (const Case &c : cases) {
    Fleet[3].Cdt_Left = c.credits;
    Pilot.Level = c.level;
    Pilot.Unlim = c.unlimited;
    Fleet[3].Build_Limit[2] = c.limit;
    Fleet[3].Production_Count[2] = c.queued;
    buy_unit(3, 2);
    EXPECT_EQ(Fleet[3].Production_Count[2], c.queued + (c.bought ? 1 : 0)) << c.credits << " " << c.queued;
    EXPECT_EQ(Fleet[3].Cdt_Left, c.bought ? c.credits - 500 : c.credits) << c.credits << " " << c.queued;
  }
  // A price beyond the signed range never passes a limited purchase.
  Unit_Definition.Cost[2] = 3000000000u;
  compute_unit_costs(3);
  Pilot.Unlim = 0;
  Fleet[3].Production_Count[2] = 0;
  Fleet[3].Cdt_Left = 2000000000;
  buy_unit(3, 2);
  EXPECT_EQ(Fleet[3].Production_Count[2], 0u);
  for (i32 bad : {-1, 10}) buy_unit(3, bad);
  buy_unit(16, 2);
}

TEST_F(Buying, TheFirstPurchaseStartsTheClock) {
  Fleet[3].Cdt_Left = 100000;
  Game_Time = 20000;
  buy_unit(3, 2);
  Game_Time = 20300;
  buy_unit(3, 2);
  EXPECT_EQ(Fleet[3].Production_Start[2], 20000u);
  EXPECT_EQ(Fleet[3].Production_Count[2], 2u);
}

TEST_F(Buying, AnUpgradeLevelChangesThePrices) {
  Upgrade_Definition.Upgrade_Cost[3][2] = 70;
  set_upgrade_level(3, 3, 2);
  EXPECT_EQ(Fleet[3].Upgrade_Done[3][0], 2u);
  EXPECT_EQ(Fleet[3].Unit_Cost[2], 570u);
  EXPECT_EQ(slot_unit_cost(3, 2), 570u);
  set_upgrade_level(3, 21, 1);
  set_upgrade_level(-1, 3, 1);
  EXPECT_EQ(Fleet[3].Unit_Cost[2], 570u);
}

}  // namespace
