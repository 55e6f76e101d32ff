// The units file: version and factors, the shared list rules, and what
// each record kind stores and pushes into the objects of the universe.
#include "units_fixture.h"

#include "core/objtypes.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "ui/language.h"
#include "world/effect_slots.h"

using namespace units_test;

namespace {

class UnitsFile : public UnitsTest {};

TEST_F(UnitsFile, MissingFileIsALoadErrorAndChangesNothing) {
  std::string lib = std::string(KV_BUILD_DATA_DIR) + "/lib0.BIN";
  write_text("lib0.BIN", read_text(lib));
  Language = 0;
  load_library_messages();
  ASSERT_EQ(Quit_Flag, 0);
  empty_log_file();
  Structure_Energy_Factor = 1.5f;
  load_unit_definitions(0);
  EXPECT_EQ(log(),
            "Could not load the file 'kvgame.cfg'\n"
            "Check that the game's data files are all there.\n");
  EXPECT_EQ(Structure_Energy_Factor, 1.5f);
}

TEST_F(UnitsFile, AnotherVersionIsRefusedBeforeAnyRecord) {
  load("9713\n" + factors("2.0") + "UPGRADE 3 2 0  10 20  1 2  5 5\n");
  EXPECT_TRUE(logged("Wrong version for units 'kvgame.cfg'..."));
  EXPECT_EQ(Structure_Energy_Factor, 1.0f);
  EXPECT_EQ(Upgrade_Definition.Nof_Upgrade[3], 0u);
}

// The second of the ten factors is the structure energy factor: a float
// sets it, any other token keeps the value it had.
TEST_F(UnitsFile, StructureEnergyFactorIsTheSecondFactor) {
  struct Case {
    const char *token;
    f32 before, after;
  } cases[] = {{"2.5", 1.0f, 2.5f}, {"0.5", 3.0f, 0.5f}, {"3", 1.75f, 1.75f}, {"x", 0.25f, 0.25f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.token);
    Structure_Energy_Factor = c.before;
    // One record after the factors: a file of factors alone is cut short.
    load("9712\n" + factors(c.token) + "UPGRADE 0 0 0\n");
    EXPECT_EQ(Structure_Energy_Factor, c.after);
  }
  EXPECT_EQ(messages(), "");
}

// The factors scale unit energy (3), weapon energy (4), delays (5), light
// levels (6, 7), turn and bank (8), speed (9), acceleration (10) and size (1).
TEST_F(UnitsFile, FactorsScaleTheirValues) {
  i32 o = wb_add_object(1, 1);
  Object_Unit_Type[o] = 5;
  i32 shot = wb_add_object(1, 1, 64);
  Object_Class[shot] = 9;
  load("9712\n2.0 1.0 1.5 3.0 0.5 2.0 0.5 2.0 0.5 4.0\n" +
       type_record(5, 13, "1.5", weapon("FRAGMENTATION_BOMB_WEAPON", "1000 1000 1000", "0 -1", 1, "0 0 0") + " -1") +
       "WEAPON 3 50 100 0 50 0 400 20 0 0 0 0 0 0 0\n");
  const Unit_Definition_Table &d = Unit_Definition;
  EXPECT_EQ(Object_Max_Energy[o], 1500);
  EXPECT_EQ(Object_Max_Turn_Angle[o], 600);
  EXPECT_EQ(Object_Max_Bank_Angle[o], 2 * (90 * 16384 / 360));
  EXPECT_EQ(Object_Max_Speed[o], 450);
  EXPECT_EQ(Object_Acceleration[o], 240);
  EXPECT_EQ(d.Unit_Light_Level[5][0], 128);
  EXPECT_EQ(d.Unit_Light_Level[5][1], 16);
  EXPECT_EQ(d.Weapon_Delay[5][0][0], 45);       // 1000 ms = 91 ticks, halved
  EXPECT_EQ(d.Unit_Scale[5], 3.0f);
  EXPECT_EQ(Weapon_Energy[3], 300);
  EXPECT_EQ(Object_Energy[shot], 300);
  EXPECT_EQ(messages(), "");
}

// A number position skips one "=", a token that is not an integer uses up
// its place unstored, and text between records is skipped.
TEST_F(UnitsFile, ListRules) {
  Upgrade_Definition.Upgrade_Cost[4][2] = 77;
  load(head() + "words 12 3.5 \"text\" before\n"
                "UPGRADE 4 3 = 1  = 100 x 300  20 30 40  5 10 15\n"
                "between 9 UPGRADE 6 2 0 7 8 1 2 3 4\n");
  const Upgrade_Definition_Table &u = Upgrade_Definition;
  EXPECT_EQ(u.Nof_Upgrade[4], 3u);
  EXPECT_EQ(u.Upgrade_Prereq[4], 1u);
  EXPECT_EQ(u.Upgrade_Cost[4][0], 100u);
  EXPECT_EQ(u.Upgrade_Cost[4][1], 300u);
  EXPECT_EQ(u.Upgrade_Cost[4][2], 77u);
  const u32 delay[3] = {20 * 91, 30 * 91, 40 * 91};
  const u32 better[3] = {5, 10, 15};
  for (i32 i = 0; i < 3; i++) {
    EXPECT_EQ(u.Upgrade_Delay[4][i], delay[i]);
    EXPECT_EQ(u.Upgrade_Ameliora[4][i], better[i]);
  }
  EXPECT_EQ(u.Upgrade_Cost[6][0], 7u);
  EXPECT_EQ(u.Upgrade_Cost[6][1], 8u);
  EXPECT_EQ(u.Upgrade_Delay[6][1], 2u * 91);
  EXPECT_EQ(u.Upgrade_Ameliora[6][1], 4u);
  EXPECT_EQ(messages(), "");
}

TEST_F(UnitsFile, TypeRecordFillsItsTables) {
  load(head() +
       "TYPE 12 13 1000 300 90 900 60 250 10 2 1500 300  1 0 2 0 0 0 0 1  64 32  2.0\n"
       "  lights= 2  3 400 10 20 30  1 500 -10 -20 -30\n"
       "  thrusters 1  250 0 5 -300\n" +
       weapon("MISSILE_1_WEAPON", "1000 500 2000", "0 1 2 -1", 2, "-5 0 10  5 0 10") +
       weapon("FRAGMENTATION_BOMB_WEAPON", "100 100 100", "1 -1", 1, "0 1 2") + "  -1\n");
  const Unit_Definition_Table &d = Unit_Definition;
  EXPECT_EQ(d.Cost[12], 250u);
  EXPECT_EQ(d.CreateTime[12], 910u);
  EXPECT_EQ(d.Unit_Scale[12], 2.0f);
  const u32 effects[10] = {1, 0, 2, 0, 0, 0, 0, 1, 0, 0};
  for (i32 s = 0; s < 10; s++) EXPECT_EQ(d.Unit_Effect_Available[12][s], effects[s]) << s;
  EXPECT_EQ(d.Nof_Unit_Light[12], 2);
  EXPECT_EQ(d.Unit_Light_Template[12][1], 1);
  EXPECT_EQ(d.Unit_Light_Radius[12][0], 400u);
  EXPECT_EQ(d.Unit_Light_Position[12][1][2], -30);
  EXPECT_EQ(d.Nof_Unit_Thruster[12], 1);
  EXPECT_EQ(d.Unit_Thruster_Size[12][0], 250u);
  EXPECT_EQ(d.Unit_Thruster_Position[12][0][2], -300);
  // Slot 0 carries kind 3, slot 1 kind 1; the rest is empty.
  EXPECT_EQ(d.Weapon_List[12][0], 3);
  EXPECT_EQ(d.Weapon_List[12][1], 1);
  EXPECT_EQ(d.Weapon_List[12][2], -1);
  EXPECT_EQ(d.Weapon_Slot_Of_Kind[12][3], 0);
  EXPECT_EQ(d.Weapon_Slot_Of_Kind[12][1], 1);
  EXPECT_EQ(d.Weapon_Slot_Of_Kind[12][2], -1);
  EXPECT_EQ(d.Weapon_Avail_List[12][3], 1u);
  EXPECT_EQ(d.Weapon_Avail_List[12][4], 0u);
  EXPECT_EQ(d.MaxAmmo[12][0], 40);
  EXPECT_EQ(d.Firing_Energy[12][0][2], 3);
  EXPECT_EQ(d.Weapon_Speed[12][1][1], 800);
  EXPECT_EQ(d.Weapon_Range[12][0][2], 7000);
  // Delays: milliseconds to ticks, times the slot's two launch points.
  EXPECT_EQ(d.Weapon_Delay[12][0][0], 182);
  EXPECT_EQ(d.Weapon_Delay[12][0][1], 90);
  EXPECT_EQ(d.Weapon_Delay[12][0][2], 364);
  EXPECT_EQ(d.Weapon_Delay[12][1][0], 9);
  EXPECT_EQ(d.Weapon_Delay[12][2][0], 0);
  const i32 styles[4] = {0, 1, 2, -1};
  for (i32 s = 0; s < 4; s++) EXPECT_EQ(d.Launch_Style[12][0][s], styles[s]);
  EXPECT_EQ(d.Launch_Style[12][1][1], -1);
  EXPECT_EQ(d.Nof_Launch[12][0], 2u);
  EXPECT_EQ(d.Nof_Launch[12][1], 1u);
  EXPECT_EQ(d.Nof_Launch[12][2], 0u);
  EXPECT_EQ(d.Launch_Coord[12][0][1][0], 5);
  EXPECT_EQ(d.Launch_Coord[12][0][1][2], 10);
  EXPECT_EQ(d.Launch_Coord[12][1][0][2], 2);
  EXPECT_EQ(messages(), "");
}

TEST_F(UnitsFile, TypeRecordSetsItsObjects) {
  i32 unit = wb_add_object(3, 1);
  Object_Unit_Type[unit] = 12;
  Coordinate_Light[Object_First_Coord[unit]][0] = 10;
  Coordinate_Light[Object_First_Coord[unit] + 1][1] = 100;
  Coordinate_Light[Object_First_Coord[unit] + 2][2] = (u16)-5;
  Effect_Charge[unit][1] = 7;
  i32 other = wb_add_object(1, 1, 40);
  Object_Unit_Type[other] = 13;
  Object_Max_Energy[other] = 5;
  // Speed 900 with acceleration 10: raised to a thirtieth of the speed.
  load(head() + type_record(12, 13, "1.0", weapon("PL_WEAPON", "1000 500 500", "0 -1", 1, "0 0 0") + " -1",
                            1000, 900, 10) +
       "TYPE 13 2 1 1 1 1 1 1 1 1 150 1  0 0 0 0 0 0 0 0  0 0  1.0 l 0 t 0 -1\n");
  EXPECT_EQ(Object_Type_No[unit], 151);
  EXPECT_EQ(Object_Class[unit], (u8)object_type_class(151));
  EXPECT_EQ(Object_Unit_No[unit], 2);
  EXPECT_EQ(Object_Max_Energy[unit], 1000);
  EXPECT_EQ(Object_Max_Turn_Angle[unit], 300);
  EXPECT_EQ(Object_Max_Bank_Angle[unit], 90 * 16384 / 360);
  EXPECT_EQ(Object_Max_Speed[unit], 900);
  for (i32 s = 0; s < 4; s++) EXPECT_EQ(Object_Speed_Step[unit][s], 900 + 100 * (s + 1));
  EXPECT_EQ(Object_Acceleration[unit], 30);
  EXPECT_EQ(Object_Acceleration_Limit[unit], 60);
  EXPECT_EQ(Object_Motor_Type[unit], 2);
  EXPECT_EQ(Object_Motor_Frequency[unit], 1500);
  EXPECT_EQ(Object_Motor_Freq_Range[unit], 300);
  EXPECT_EQ(Object_Weapon_Speed[unit][0], 700);
  EXPECT_EQ(Object_Weapon_Delay[unit][0], 91);
  EXPECT_EQ(Object_Weapon_Range[unit][0], 5000);
  EXPECT_EQ(Object_Ammo[unit][0], 40);
  EXPECT_EQ(Object_Ammo[unit][1], 0);
  // Effects "1 0 2 0 ...": slots 0 and 2 ready and charged, slot 1 none.
  EXPECT_EQ(Effect_State[unit][0], EFFECT_READY);
  EXPECT_EQ(Effect_Charge[unit][0], 100);
  EXPECT_EQ(Effect_State[unit][1], EFFECT_NONE);
  EXPECT_EQ(Effect_Charge[unit][1], 7);
  EXPECT_EQ(Effect_State[unit][2], EFFECT_READY);
  for (i32 c = 0; c < 3; c++) {
    EXPECT_EQ(Object_Base_Ambient[unit][c], 32);
    EXPECT_EQ(Object_Ambient[unit][c], 32);
  }
  // Vertex lights are raised to 64 (signed comparison), never lowered.
  EXPECT_EQ(Coordinate_Light[Object_First_Coord[unit]][0], 64);
  EXPECT_EQ(Coordinate_Light[Object_First_Coord[unit] + 1][1], 100);
  EXPECT_EQ(Coordinate_Light[Object_First_Coord[unit] + 2][2], 64);
  // Type 13 is a miner; its motor frequency 150 is raised to 200.
  EXPECT_EQ(Object_Type_No[other], 140);
  EXPECT_EQ(Object_Unit_No[other], 3);
  EXPECT_EQ(Object_Max_Energy[other], 1);
  EXPECT_EQ(Object_Motor_Frequency[other], 200);
  EXPECT_EQ(messages(), "");
}

// The size token: a float is clamped to 0.1..10.0, an integer or a word
// leaves the size as it was.
TEST_F(UnitsFile, SizeToken) {
  struct Case {
    const char *token;
    f32 want;
  } cases[] = {{"2.5", 2.5f}, {"0.05", 0.1f}, {"12.5", 10.0f}, {"3", 4.0f}, {"big", 4.0f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.token);
    Unit_Definition.Unit_Scale[8] = 4.0f;
    load(head() + type_record(8, 13, c.token, " -1"));
    EXPECT_FLOAT_EQ(Unit_Definition.Unit_Scale[8], c.want);
  }
  EXPECT_EQ(messages(), "");
}

// A light count of -1 is the byte 255, lowered to four lights; a thruster
// count above three is lowered to three.
TEST_F(UnitsFile, LightAndThrusterCountsAreBounded) {
  load(head() +
       "TYPE 9 13 1 1 1 1 1 1 1 1 1500 1  0 0 0 0 0 0 0 0  0 0  1.0\n"
       "  lights= -1  0 1 1 1 1  0 2 2 2 2  0 3 3 3 3  0 4 4 4 4\n"
       "  thrusters= 9  5 1 1 1  6 2 2 2  7 3 3 3\n"
       "  -1\n");
  const Unit_Definition_Table &d = Unit_Definition;
  EXPECT_EQ(d.Nof_Unit_Light[9], 4);
  EXPECT_EQ(d.Unit_Light_Radius[9][3], 4u);
  EXPECT_EQ(d.Nof_Unit_Thruster[9], 3);
  EXPECT_EQ(d.Unit_Thruster_Size[9][2], 7u);
  EXPECT_EQ(d.Weapon_List[9][0], -1);
  EXPECT_EQ(messages(), "");
}

// Four styles without a -1: the message, and the next token is the label
// before the launch point count.
TEST_F(UnitsFile, TooManyLaunchStyles) {
  load(head() + type_record(7, 13, "1.0", weapon("LASER_WEAPON", "1000 1000 1000", "0 1 2 3", 2, "1 1 1 2 2 2") +
                                              " -1"));
  const Unit_Definition_Table &d = Unit_Definition;
  for (i32 s = 0; s < 4; s++) EXPECT_EQ(d.Launch_Style[7][0][s], s);
  EXPECT_EQ(d.Nof_Launch[7][0], 2u);
  EXPECT_EQ(d.Launch_Coord[7][0][1][0], 2);
  EXPECT_EQ(d.Weapon_List[7][1], -1);
  EXPECT_EQ(messages(), "Line= 4, too many launch styles\n");
}

// A list that starts with -1 leaves every slot empty, even of a type that
// had weapons before.
TEST_F(UnitsFile, EmptyWeaponListClearsTheSlots) {
  load(head() + type_record(6, 13, "1.0", weapon("FRAGMENTATION_BOMB_WEAPON", "500 500 500", "0 -1", 3, "0 0 0 1 1 1 2 2 2") + " -1"));
  ASSERT_EQ(Unit_Definition.Weapon_List[6][0], 1);
  load(head() + type_record(6, 13, "1.0", " -1"));
  const Unit_Definition_Table &d = Unit_Definition;
  for (i32 w = 0; w < 4; w++) {
    EXPECT_EQ(d.Weapon_List[6][w], -1);
    EXPECT_EQ(d.Nof_Launch[6][w], 0u);
    for (i32 l = 0; l < 3; l++) EXPECT_EQ(d.Weapon_Delay[6][w][l], 0);
    for (i32 s = 0; s < 4; s++) EXPECT_EQ(d.Launch_Style[6][w][s], -1);
  }
  EXPECT_EQ(d.Weapon_Slot_Of_Kind[6][1], -1);
  EXPECT_EQ(d.Weapon_Avail_List[6][1], 0u);
  EXPECT_EQ(d.Launch_Coord[6][0][2][2], 0);
  EXPECT_EQ(messages(), "");
}

TEST_F(UnitsFile, WeaponRecordTablesAndShotObjects) {
  struct Case {
    i32 param, turn;
    i32 want_param, want_cone;
  } cases[] = {{50, 50, 50, 500}, {150, 200, 100, 1000}, {-5, 99, 0, 500}, {0, 101, 0, 505}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "turn " << c.turn);
    wb_reset_world();
    i32 shot = wb_add_object(1, 1, 64);
    Object_Class[shot] = 9;
    i32 launcher = wb_add_object(1, 1, 65);   // a pick-up of the same kind
    Object_Class[launcher] = 4;
    i32 other = wb_add_object(1, 1, 67);
    Object_Class[other] = 9;
    i32 launcher_energy = Object_Max_Energy[launcher], other_energy = Object_Max_Energy[other];
    std::ostringstream r;
    r << "WEAPON 3 " << c.param << " 120 1500 " << c.turn << " 30 800 40 9 9 9 3 2222 70000 0\n";
    load(head() + r.str());
    EXPECT_EQ(Weapon_Param[3], c.want_param);
    EXPECT_EQ(Weapon_Energy[3], 120);
    EXPECT_EQ(Weapon_Blast_Radius[3], 1500);
    EXPECT_EQ(Weapon_Firing_Cone[3], c.want_cone);
    EXPECT_EQ(Object_Max_Turn_Angle[shot], c.turn);
    EXPECT_EQ(Object_Max_Energy[shot], 120);
    EXPECT_EQ(Object_Energy[shot], 120);
    EXPECT_EQ(Object_Max_Bank_Angle[shot], 30);
    EXPECT_EQ(Object_Max_Speed[shot], 800);
    for (i32 s = 0; s < 4; s++) EXPECT_EQ(Object_Speed_Step[shot][s], 800);
    EXPECT_EQ(Object_Acceleration[shot], 40);
    EXPECT_EQ(Object_Acceleration_Limit[shot], 40);
    EXPECT_EQ(Object_Motor_Type[shot], 3);
    EXPECT_EQ(Object_Engine_Frequency[shot].load(), 2222);
    EXPECT_EQ(Object_Motor_Freq_Range[shot], (u16)70000);
    // Only shots (class 9) of the kind take the values.
    EXPECT_EQ(Object_Max_Energy[launcher], launcher_energy);
    EXPECT_EQ(Object_Max_Energy[other], other_energy);
  }
  EXPECT_EQ(messages(), "");
}

TEST_F(UnitsFile, WeaponRecordGenerators) {
  i32 generator = wb_add_object(1, 1, 64);
  Object_Class[generator] = 9;
  Object_Generate[generator] = 1;
  Generated_At_Once[generator] = 3;
  i32 plain = wb_add_object(1, 1, 66);
  Object_Class[plain] = 9;
  Generated_Delay_Min[plain] = 55;
  const std::string g = "WEAPON 3 0 10 0 10 0 100 10 0 0 0 0 0 0 2\n"
                        "  1000 2000  1 5  500 1500  7 8\n"
                        "  1 2 3  4 5 6  90 180 0  0 0 360  10 11 12  13 14 15  2 2 2  3 3 3\n";
  load(head() + g);
  EXPECT_EQ(Object_Generate[generator], 2);
  EXPECT_EQ(Generated_Delay_Min[generator], 91);
  EXPECT_EQ(Generated_Delay_Max[generator], 182);
  EXPECT_EQ(Generated_Qty_Min[generator], 1);
  EXPECT_EQ(Generated_Qty_Max[generator], 3);       // at most three at once
  EXPECT_EQ(Generated_Life_Time_Min[generator], 45);
  EXPECT_EQ(Generated_Life_Time_Max[generator], 136);
  EXPECT_EQ(Generated_Speed_Min[generator], 7);
  EXPECT_EQ(Generated_Speed_Max[generator], 8);
  EXPECT_EQ(Generated_Coord_Min[generator][2], 3);
  EXPECT_EQ(Generated_Coord_Max[generator][0], 4);
  EXPECT_EQ(Generated_Matrix_Angle_Min[generator][0], 4096);
  EXPECT_EQ(Generated_Matrix_Angle_Min[generator][1], 8192);
  EXPECT_EQ(Generated_Matrix_Angle_Max[generator][2], 16384);
  EXPECT_EQ(Generated_Life_Zone_Min[generator][1], 11);
  EXPECT_EQ(Generated_Life_Zone_Max[generator][2], 15);
  EXPECT_EQ(Generated_Scale_Min[generator][0], 2);
  EXPECT_EQ(Generated_Scale_Max[generator][0], 3);
  // A flag never makes a generator of an object that is not one.
  EXPECT_EQ(Object_Generate[plain], 0);
  EXPECT_EQ(Generated_Delay_Min[plain], 55);
  // Flag 0 switches the generator off.
  load(head() + "WEAPON 3 0 10 0 10 0 100 10 0 0 0 0 0 0 0\n");
  EXPECT_EQ(Object_Generate[generator], 0);
  EXPECT_EQ(messages(), "");
}

// A bad record is abandoned with its message; the next record is read.
TEST_F(UnitsFile, BadRecordsAreAbandoned) {
  struct Case {
    std::string record;
    const char *message;
  } cases[] = {
      {"WEAPON 25 1 2 3 4 5 6 7 8 9 10 11 12 13 0", "Weapon_Type = 25  Max = 24 "},
      {"WEAPON 0 1", "Weapon_Type = 0  Max = 24 "},
      {"TYPE 47 13 1 1 1", "Line= 3 Type = 47  Max = 46 "},
      {"TYPE -1 13 1 1 1", "Line= 3 Type = -1  Max = 46 "},
      {"TYPE 3 20 1 1 1", "Line= 3 Kind = 20  Max = 19 "},
      {"UPGRADE 21 1 0 5 5 5", "Line= 3 Upgrade = 21  Max = 20 "},
      {"UPGRADE 2 8 0", "Line= 3 Nof_Upgrade = 8  Max = 7 "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.record);
    reset_tables();
    empty_log_file();
    load(head() + c.record + "\nUPGRADE 5 1 0 10 20 30\n");
    EXPECT_EQ(messages(), std::string(c.message) + "\n");
    EXPECT_EQ(Upgrade_Definition.Upgrade_Cost[5][0], 10u);
    EXPECT_EQ(Upgrade_Definition.Upgrade_Delay[5][0], 20u * 91);
  }
  EXPECT_EQ(Unit_Definition.Cost[3], 0u);
  EXPECT_EQ(Upgrade_Definition.Nof_Upgrade[2], 0u);
}

// A prerequisite above 1 is stored and reported, and the rest of the
// record is left to be skipped.
TEST_F(UnitsFile, UpgradePrerequisiteAboveOne) {
  load(head() + "UPGRADE 2 3 2 100 200 300 1 1 1 5 5 5\n");
  EXPECT_EQ(Upgrade_Definition.Nof_Upgrade[2], 3u);
  EXPECT_EQ(Upgrade_Definition.Upgrade_Prereq[2], 2u);
  EXPECT_EQ(Upgrade_Definition.Upgrade_Cost[2][0], 0u);
  EXPECT_EQ(messages(), "Line= 3 Upgrade_Prereq = 2  Max = 1 \n");
}

// Weapon lists that end badly: a token that names no weapon, a fifth
// weapon, a launch point count outside 1..6.
TEST_F(UnitsFile, WeaponListErrors) {
  const std::string w = weapon("FRAGMENTATION_BOMB_WEAPON", "1000 1000 1000", "0 -1", 1, "0 0 0");
  struct Case {
    std::string list;
    const char *message;
    i32 weapons;
  } cases[] = {
      {w + " SHIELD", "Line= 5, weapon invalid 0 \n", 1},
      {w + " 7", "Line= 5, weapon invalid 0 \n", 1},
      {w + w + w + w + w + " -1", "Line= 8, too many weapons\n", 4},
      {"  FRAGMENTATION_BOMB_WEAPON a 1 e 1 1 1 s 1 1 1 d 1 1 1 r 1 1 1 st 0 -1 p 7 c 1 1 1\n -1",
       "Line 4, Nof_Launch_Coord invalid 7 \n", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    reset_tables();
    empty_log_file();
    load(head() + type_record(4, 13, "1.0", c.list) + "UPGRADE 5 1 0 10 20 30\n");
    EXPECT_EQ(messages(), c.message);
    const Unit_Definition_Table &d = Unit_Definition;
    for (i32 s = 0; s < 4; s++) {
      EXPECT_EQ(d.Weapon_List[4][s], s < c.weapons ? 1 : -1) << s;
      EXPECT_LE(d.Nof_Launch[4][s], 6u);
    }
    EXPECT_EQ(d.Cost[4], 250u);
    EXPECT_EQ(Upgrade_Definition.Upgrade_Cost[5][0], 10u);
  }
}

}  // namespace
