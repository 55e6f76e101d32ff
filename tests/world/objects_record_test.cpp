// The packed object record: every field at its offset and width, and the
// three whole-object operations over it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/world_builder.h"
#include "world/objects.h"
#include "world/pools.h"

namespace {

// One row of the layout written out by hand, so that the table in the program is checked against a
// second statement of it. The size is that of the whole field in bytes, all array elements
// together.
struct Expected_Field {
  const char *name;
  i32 offset;
  i32 size;
};

// The record layout, field by field.
const Expected_Field Layout[] = {
    {"Object_Point_Size", 0, 4},
    {"Object_Orbit_Matrix", 4, 36},
    {"Object_Orbit", 40, 12},
    {"Object_Orbit_Angle", 52, 4},
    {"Object_Orbit_Step", 56, 4},
    {"Object_Orbit_Center", 60, 4},
    {"Object_Orbit_Radius", 64, 4},
    {"Object_Has_Sequence", 68, 1},
    {"Object_Aim_Offset", 69, 12},
    {"Object_Aim_Error", 81, 6},
    {"Effect_State", 87, 10},
    {"Effect_Charge", 97, 40},
    {"Effect_Time", 137, 40},
    {"Effect_Value", 177, 40},
    {"Object_Render", 217, 4},
    {"Object_Base_Ambient", 221, 6},
    {"Object_Ambient", 227, 6},
    {"Object_Shading", 233, 1},
    {"Object_Reserved_234", 234, 1},
    {"Object_Light_Rendering", 235, 1},
    {"Object_Light_Color", 236, 6},
    {"Object_Relight", 242, 1},
    {"Object_Light_Radius", 243, 4},
    {"Object_Static_Update", 247, 1},
    {"Object_Generate", 248, 1},
    {"Object_Nof_Generated", 249, 4},
    {"Object_Reserved_253", 253, 4},
    {"Generated_At_Once", 257, 4},
    {"Object_First_Generated", 261, 4},
    {"Object_Last_Generated", 265, 4},
    {"Object_Last_Generation_Time", 269, 4},
    {"Object_Generation_Delay", 273, 4},
    {"Object_Reserved_277", 277, 4},
    {"Object_Reserved_281", 281, 4},
    {"Generated_Delay_Min", 285, 4},
    {"Generated_Delay_Max", 289, 4},
    {"Generated_Qty_Min", 293, 4},
    {"Generated_Qty_Max", 297, 4},
    {"Generated_Object_List", 301, 14},
    {"Object_Nof_Generated_Object", 315, 1},
    {"Generated_Flag", 316, 1},
    {"Object_Death_Time", 317, 4},
    {"Generated_Life_Time_Min", 321, 4},
    {"Generated_Life_Time_Max", 325, 4},
    {"Generated_Speed_Min", 329, 4},
    {"Generated_Speed_Max", 333, 4},
    {"Generated_Acceleration_Min", 337, 4},
    {"Generated_Acceleration_Max", 341, 4},
    {"Generated_Coord_Scale_X_Min", 345, 4},
    {"Generated_Coord_Scale_X_Max", 349, 4},
    {"Generated_Coord_Scale_Y_Min", 353, 4},
    {"Generated_Coord_Scale_Y_Max", 357, 4},
    {"Generated_Coord_Min", 361, 12},
    {"Generated_Coord_Max", 373, 12},
    {"Generated_Matrix_Angle_Min", 385, 12},
    {"Generated_Matrix_Angle_Max", 397, 12},
    {"Generated_Thrust_Angle_Min", 409, 12},
    {"Generated_Thrust_Angle_Max", 421, 12},
    {"Generated_Scale_Min", 433, 12},
    {"Generated_Scale_Max", 445, 12},
    {"Generated_Life_Zone_Min", 457, 12},
    {"Generated_Life_Zone_Max", 469, 12},
    {"Object_Generate_Child", 481, 1},
    {"Object_Parent", 482, 2},
    {"Object_Translate", 484, 12},
    {"Object_Child", 496, 24},
    {"Object_Nof_Child", 520, 1},
    {"Generated_Life_Zone_Relative_To_Camera", 521, 1},
    {"Object_Scale_Vary", 522, 1},
    {"Object_Scale_Time", 523, 4},
    {"Object_Scale_Stage", 527, 4},
    {"Object_Scale_Adsr_Time", 531, 20},
    {"Object_Scale_Adsr_Value", 551, 30},
    {"Object_Scale", 581, 12},
    {"Object_Launch_Style", 593, 1},
    {"Object_Launch_Counter", 594, 1},
    {"Object_Weapon_Slot", 595, 1},
    {"Object_Weapon", 596, 1},
    {"Object_Ammo", 597, 8},
    {"Object_Weapon_Range", 605, 16},
    {"Object_Weapon_Delay", 621, 8},
    {"Object_Weapon_Speed", 629, 8},
    {"Object_Last_Fire_Time", 637, 16},
    {"Object_Weapon_Param", 653, 2},
    {"Object_Range", 655, 4},
    {"Object_Firing_Cone", 659, 2},
    {"Object_Reload_Delay", 661, 4},
    {"Object_Shot_Speed", 665, 2},
    {"Object_Upgrade_Value", 667, 4},
    {"Object_Reserved_671", 671, 4},
    {"Object_Upgrade_Factor", 675, 1},
    {"Object_Team_Slot", 676, 1},
    {"Object_Destination", 677, 12},
    {"Object_View_Position", 689, 12},
    {"Object_Group", 701, 1},
    {"Object_Copies", 702, 1},
    {"Object_Screen_X", 703, 4},
    {"Object_Screen_Y", 707, 4},
    {"Object_Team_Ordered", 711, 1},
    {"Object_Radar_Visible", 712, 1},
    {"Object_Targetable", 713, 1},
    {"Object_Hittable", 714, 1},
    {"Object_Net_Flag", 715, 1},
    {"Object_Name", 716, 9},
    {"Object_Race_Time", 725, 4},
    {"Object_Race_Value", 729, 4},
    {"Object_Lap", 733, 1},
    {"Object_Race_Pole_No", 734, 1},
    {"Object_Fleet_No", 735, 1},
    {"Object_Fleet_Post_No", 736, 1},
    {"Object_Unit_No", 737, 1},
    {"Object_Unit_Type", 738, 1},
    {"Object_Player_No", 739, 1},
    {"Object_Type_No", 740, 4},
    {"Object_Class", 744, 1},
    {"Object_Level", 745, 1},
    {"Object_Original_Rayon", 746, 4},
    {"Object_Rayon", 750, 4},
    {"Object_Net_Value_5", 754, 4},
    {"Object_Net_Vector_1", 758, 12},
    {"Object_Net_Velocity", 770, 12},
    {"Object_Net_Target_Velocity", 782, 12},
    {"Object_Net_Hold", 794, 4},
    {"Object_Position", 798, 12},
    {"Object_Nof_Coord", 810, 4},
    {"Object_Nof_Face", 814, 4},
    {"Object_First_Face", 818, 4},
    {"Object_First_Coord", 822, 4},
    {"Object_Screen_Size", 826, 4},
    {"Object_Convex", 830, 1},
    {"Object_Takes_Damage", 831, 1},
    {"Object_Child_Transformed", 832, 1},
    {"Object_Transformed", 833, 1},
    {"Object_Projected", 834, 1},
    {"Object_Shooter", 835, 2},
    {"Object_Active", 837, 1},
    {"Object_Box_Min_X", 838, 4},
    {"Object_Box_Max_X", 842, 4},
    {"Object_Box_Min_Y", 846, 4},
    {"Object_Box_Max_Y", 850, 4},
    {"Object_Box_Min_Z", 854, 4},
    {"Object_Box_Max_Z", 858, 4},
    {"Object_Min_View_Z", 862, 4},
    {"Object_Max_View_Z", 866, 4},
    {"Object_First_Draw", 870, 4},
    {"Object_Last_Draw", 874, 4},
    {"Object_Combat_Mode", 878, 1},
    {"Object_Acceptable_Damage", 879, 1},
    {"Object_Task", 880, 1},
    {"Object_Strategy", 881, 1},
    {"Object_Avoid_A", 882, 1},
    {"Object_Avoid_B", 883, 1},
    {"Object_Max_Energy", 884, 4},
    {"Object_Energy", 888, 4},
    {"Object_Light_Speed", 892, 4},
    {"Object_Battery", 896, 4},
    {"Object_Energy_Drain", 900, 4},
    {"Object_Regeneration_Sum", 904, 4},
    {"Object_Regeneration", 908, 1},
    {"Object_Leader", 909, 2},
    {"Object_Leader_2", 911, 2},
    {"Object_Reserved_913", 913, 2},
    {"Object_Forced_Target", 915, 2},
    {"Object_Target", 917, 4},
    {"Object_Strategy_Time", 921, 4},
    {"Object_Scan_Time", 925, 4},
    {"Object_Desired_Speed", 929, 4},
    {"Object_Reserved_933", 933, 12},
    {"Object_Speed", 945, 4},
    {"Object_Reserved_949", 949, 4},
    {"Object_Max_Speed", 953, 4},
    {"Object_Speed_Step", 957, 16},
    {"Object_Acceleration", 973, 4},
    {"Object_Acceleration_Limit", 977, 4},
    {"Object_Max_Bank_Angle", 981, 4},
    {"Object_Max_Turn_Angle", 985, 4},
    {"Object_Nof_Waypoint", 989, 1},
    {"Object_First_Waypoint", 990, 4},
    {"Object_Last_Waypoint", 994, 4},
    {"Object_Current_Waypoint", 998, 4},
    {"Object_Desired_Pitch", 1002, 4},
    {"Object_Desired_Yaw", 1006, 4},
    {"Object_Desired_Roll", 1010, 4},
    {"Object_Pitch", 1014, 4},
    {"Object_Yaw", 1018, 4},
    {"Object_Roll", 1022, 4},
    {"Object_Net_Angle", 1026, 4},
    {"Object_Matrix", 1030, 36},
    {"Object_Steer_Matrix", 1066, 36},
    {"Object_Previous_Position", 1102, 12},
    {"Object_Thrust_Pitch", 1114, 4},
    {"Object_Thrust_Yaw", 1118, 4},
    {"Object_Thrust_Roll", 1122, 4},
    {"Object_Distance", 1126, 4},
    {"Object_Firing_Angles", 1130, 16},
    {"Object_Race_Rank", 1146, 4},
    {"Object_Min_Y", 1150, 4},
    {"Object_Voice_Volume", 1154, 1},
    {"Object_Voice_Frequency", 1155, 2},
    {"Object_Motor_Type", 1157, 1},
    {"Object_Motor_Frequency", 1158, 2},
    {"Object_Engine_Frequency", 1160, 4},
    {"Object_Motor_Freq_Range", 1164, 2},
    {"Object_To_Save", 1166, 1},
    {"Object_Net_Value_1", 1167, 4},
    {"Object_Net_Vector_2", 1171, 12},
    {"Object_Net_Pair", 1183, 4},
    {"Object_Net_Value_2", 1187, 4},
    {"Object_Net_Value_3", 1191, 4},
    {"Object_Net_Value_4", 1195, 2},
};

// Searches from the start and returns a pointer into Layout, or null for an unknown name. The
// callers assert on null before they use the result.
const Expected_Field *find_expected(const char *name) {
  for (const Expected_Field &f : Layout)
    if (std::strcmp(f.name, name) == 0) return &f;
  return nullptr;
}

// Starts at the highest byte and shifts each lower one in, so the bytes 34 12 give 0x1234. Nothing
// is sign-extended here; the caller narrows the value to the field's type. Sizes up to 8 fit the
// result.
u64 le_value(const u8 *p, i32 size) {
  u64 v = 0;
  for (i32 k = size - 1; k >= 0; --k) v = (v << 8) | p[k];
  return v;
}

// A record whose every byte differs from its neighbours; the name's last
// byte is its terminating zero.
std::vector<u8> pattern_record() {
  std::vector<u8> r(OBJECT_RECORD_SIZE);
  // Neighbours differ by 7, and because 7 is odd the sequence repeats only after 256 bytes. A
  // field read at a slightly wrong offset therefore shows different bytes.
  for (i32 k = 0; k < OBJECT_RECORD_SIZE; ++k) r[k] = static_cast<u8>((k * 7 + 3) & 0xff);
  // The name needs real characters and a zero, because packing copies it only up to its zero. With
  // pattern bytes here the round trip could not give back the same record.
  for (i32 k = 716; k < 724; ++k) r[k] = static_cast<u8>('A' + (k - 716));
  r[724] = 0;
  return r;
}

// Each array element of the object, read in memory, against the record's
// little-endian bytes at the field's offset in the layout above. Signed
// fields are compared after sign extension from their width.
template <class T> void expect_elements(const char *name, const T *elements, i32 count,
                                        const std::vector<u8> &record) {
  // The arrays kept behind their writers carry the record's name and a
  // suffix.
  std::string record_name = name;
  // Cuts the six characters of the suffix, so Object_Position_Store would be looked up as
  // Object_Position. A name made of the suffix alone is left as it is.
  if (record_name.size() > 6 && record_name.ends_with("_Store")) record_name.resize(record_name.size() - 6);
  const Expected_Field *f = find_expected(record_name.c_str());
  ASSERT_NE(f, nullptr) << name;
  // The element type and count must fill the field exactly, otherwise the loop would step through
  // the record at the wrong stride. A failed assertion leaves only this helper, so the remaining
  // fields are still checked.
  ASSERT_EQ(f->size, (i32)sizeof(T) * count) << name;
  for (i32 k = 0; k < count; ++k) {
    // Element k starts k element widths after the field's offset: the third two-byte entry of
    // Object_Child is at 496 + 4 = 500.
    u64 raw = le_value(&record[f->offset + k * sizeof(T)], sizeof(T));
    T expected;
    // The value goes through the unsigned type of the same width first and then to T. The two
    // bytes FE FF thus become 65534 and, for a signed field, -2.
    if constexpr (sizeof(T) == 1) expected = static_cast<T>(static_cast<u8>(raw));
    else if constexpr (sizeof(T) == 2) expected = static_cast<T>(static_cast<u16>(raw));
    else expected = static_cast<T>(static_cast<u32>(raw));
    EXPECT_EQ(elements[k], expected) << name << "[" << k << "]";
  }
}

class ObjectRecord : public ::testing::Test {
 protected:
  // The object arrays are global, so each test starts from a reset world and cannot see what an
  // earlier one left.
  void SetUp() override { wb_reset_world(); }
};

TEST_F(ObjectRecord, FieldTableMatchesTheLayout) {
  // This has to stop the test on a mismatch, because the loop below indexes both tables with the
  // same k.
  ASSERT_EQ(sizeof(Layout) / sizeof(Layout[0]), (size_t)NOF_OBJECT_FIELDS);
  i32 end = 0;
  for (i32 k = 0; k < NOF_OBJECT_FIELDS; ++k) {
    EXPECT_STREQ(Object_Record_Fields[k].Name, Layout[k].name) << k;
    EXPECT_EQ(Object_Record_Fields[k].Offset, Layout[k].offset) << Layout[k].name;
    EXPECT_EQ(Object_Record_Fields[k].Size, Layout[k].size) << Layout[k].name;
    EXPECT_EQ(object_field_offset(Layout[k].name), Layout[k].offset);
    // The variable end holds the first byte after the previous field, so this check finds gaps and
    // overlaps alike. Object_Aim_Offset ends at 69 + 12 = 81, where Object_Aim_Error has to begin.
    EXPECT_EQ(Layout[k].offset, end) << "gap before " << Layout[k].name;
    end = Layout[k].offset + Layout[k].size;
  }
  // The last field ends at 1195 + 2 = 1197, and that must be the full record size with no padding
  // behind it.
  EXPECT_EQ(end, OBJECT_RECORD_SIZE);
  EXPECT_EQ(object_field_offset("Object_Nothing"), -1);
}

TEST_F(ObjectRecord, UnpackPutsEveryFieldInItsArray) {
  std::vector<u8> record = pattern_record();
  unpack_object_record(7, record.data());
// KV_OBJECT_FIELDS calls one of these macros for each field, chosen by its kind: single value,
// array, array of arrays, string or atomic. A field added to that list is checked here without
// further code, as long as Layout has a row for it.
#define CHECK_F(name, type) expect_elements<type>(#name, &name[7], 1, record);
#define CHECK_A(name, type, n) expect_elements<type>(#name, &name[7][0], n, record);
// The inner arrays lie one after the other in memory, so n * m elements can be read through a
// pointer to the first.
#define CHECK_A2(name, type, n, m) expect_elements<type>(#name, &name[7][0][0], (n) * (m), record);
// The string is compared with the text that pattern_record puts at 716 to 723, and not byte by
// byte through Layout.
#define CHECK_STR(name, n) EXPECT_STREQ(name[7], "ABCDEFGH");
// An atomic cannot be read through a plain element pointer, so its value is loaded into a local
// and compared as an array of one.
#define CHECK_ATOM(name, type)                                \
  {                                                           \
    type v = name[7].load();                                  \
    expect_elements<type>(#name, &v, 1, record);              \
  }
  KV_OBJECT_FIELDS(CHECK_F, CHECK_A, CHECK_A2, CHECK_STR, CHECK_ATOM)
  // Spot checks written out: sign extension and the last field.
  EXPECT_EQ(Object_Parent[7], (i16)(record[482] | (record[483] << 8)));
  EXPECT_EQ(Object_Net_Value_4[7], (i16)(record[1195] | (record[1196] << 8)));
  // Entry [4][2] is number 4 * 3 + 2 = 14 in the flattened array, so its two bytes are at 551 + 28
  // = 579.
  EXPECT_EQ(Object_Scale_Adsr_Value[7][4][2], (i16)(record[579] | (record[580] << 8)));
}

TEST_F(ObjectRecord, PackAfterUnpackGivesTheSameBytesAndCopiesAgree) {
  std::vector<u8> record = pattern_record();
  unpack_object_record(7, record.data());
  // The filler makes a byte that packing fails to write stand out as 0xEE, where zeros could be
  // taken for packed data.
  std::vector<u8> packed(OBJECT_RECORD_SIZE, 0xEE);
  pack_object_record(7, packed.data());
  EXPECT_EQ(packed, record);

  // A copy of the properties is the same as packing and unpacking.
  copy_object_properties(9, 7);
  // The destination is the first argument of the copy above and the source the second. Packing
  // object 9 has to give the record that was unpacked into object 7.
  std::vector<u8> copied(OBJECT_RECORD_SIZE, 0xEE);
  pack_object_record(9, copied.data());
  EXPECT_EQ(copied, record);
  EXPECT_STREQ(Object_Name[9], Object_Name[7]);

  // Onto itself it changes nothing.
  copy_object_properties(7, 7);
  std::vector<u8> again(OBJECT_RECORD_SIZE);
  pack_object_record(7, again.data());
  EXPECT_EQ(again, record);
}

TEST_F(ObjectRecord, ZeroRecordGivesZeroArraysAndRootParentPacksAsMinimum) {
  std::vector<u8> zero(OBJECT_RECORD_SIZE, 0);
  unpack_object_record(5, zero.data());
  EXPECT_EQ(Object_Name[5][0], 0);
  std::vector<u8> packed(OBJECT_RECORD_SIZE, 0x55);
  pack_object_record(5, packed.data());
  std::vector<u8> expected = zero;
  // Packing stops at the name's zero at 716, so the eight bytes behind it keep the 0x55 that the
  // buffer held before.
  for (i32 k = 717; k < 725; ++k) expected[k] = 0x55;   // after the empty name's zero
  EXPECT_EQ(packed, expected);

  Object_Parent[5] = -32768;
  pack_object_record(5, packed.data());
  // The value -32768 is 0x8000 in sixteen bits, and the low byte comes first. The checked unpack
  // accepts this number as a parent although it refuses -1.
  EXPECT_EQ(packed[482], 0x00);
  EXPECT_EQ(packed[483], 0x80);
}

TEST_F(ObjectRecord, NameIsCopiedUpToItsZeroAndCutWithoutOne) {
  std::strcpy(Object_Name[4], "ABC");
  std::vector<u8> packed(OBJECT_RECORD_SIZE, 0xEE);
  pack_object_record(4, packed.data());
  EXPECT_EQ(std::string(reinterpret_cast<char *>(&packed[716])), "ABC");
  // The letters take 716 to 718 and the zero 719. Packing does not clear the rest of the field, so
  // a caller who needs fixed bytes there must clear the buffer beforehand.
  for (i32 k = 720; k < 725; ++k) EXPECT_EQ(packed[k], 0xEE) << k;   // after the zero: left alone

  std::vector<u8> record(OBJECT_RECORD_SIZE, 0);
  std::memcpy(&record[716], "ABCDEFGHI", 9);   // no zero byte
  // The field has nine bytes and the text fills all of them. Unpacking keeps the first eight and
  // puts a zero in the ninth place, so the stored name is always terminated.
  unpack_object_record(4, record.data());
  EXPECT_STREQ(Object_Name[4], "ABCDEFGH");
}

// Only the record is copied, and with it the numbers of the first coordinate and face. Afterwards
// both objects refer to the same entries of the pools, so a change to the coordinates of one would
// show in the other.
TEST_F(ObjectRecord, CopyLeavesThePoolsAndTakesTheSourceRuns) {
  i32 a = wb_add_object(3, 2);
  i32 b = wb_add_object(5, 4);
  i32 old_b_coord = Object_First_Coord[b];
  i32 old_b_face = Object_First_Face[b];
  Universe_Coordinate[old_b_coord][1] = 77;
  copy_object_properties(b, a);
  EXPECT_EQ(Object_First_Coord[b], Object_First_Coord[a]);
  EXPECT_EQ(Object_First_Face[b], Object_First_Face[a]);
  EXPECT_EQ(Object_Nof_Coord[b], 3);
  // The pool entries of the old run are untouched.
  EXPECT_EQ(Universe_Coordinate[old_b_coord][1], 77);
  // The face in b's former run still names b as its owner, although b no longer refers to that
  // run.
  EXPECT_EQ(Universe_Face[old_b_face].Owner, b);
}

// ------------------------------------------------------------ checked unpack

void set_le(std::vector<u8> &r, const char *field, i32 index, i32 width, i64 value) {
  const Expected_Field *f = find_expected(field);
  ASSERT_NE(f, nullptr) << field;
  // Writes the value low byte first into one element. The width must be that of a single element:
  // for index 11 of Object_Child with width 2 the bytes go to 496 + 22 = 518 and 519. Negative
  // values work because the shifted value is cut to its lowest eight bits.
  for (i32 k = 0; k < width; ++k) r[f->offset + index * width + k] = static_cast<u8>(value >> (8 * k));
}

// One change to an otherwise acceptable record. The value is 64 bits wide, so negative numbers and
// 0x7fffffff can stand in the same table.
struct Bad_Field {
  const char *field;
  i32 index, width;
  i64 value;
};

TEST_F(ObjectRecord, CheckedUnpackRefusesIndexesOutsideTheirTables) {
  std::vector<u8> good(OBJECT_RECORD_SIZE, 0);
  set_le(good, "Object_Parent", 0, 2, -32768);
  // All twelve child slots are in use and each holds 4999, the highest object number. A count of
  // 13 would run past the list and is refused below.
  set_le(good, "Object_Nof_Child", 0, 1, 12);
  for (i32 k = 0; k < 12; ++k) set_le(good, "Object_Child", k, 2, 4999);
  set_le(good, "Object_First_Coord", 0, 4, 48000);
  // One coordinate more would put that entry at 48000 + 1000 = 49000, which is the case refused
  // below.
  set_le(good, "Object_Nof_Coord", 0, 4, 999);   // its colour-average entry is 48,999
  set_le(good, "Object_First_Face", 0, 4, 40000);
  set_le(good, "Object_Nof_Face", 0, 4, 999);
  // Two waypoints starting at 670 are 670 and 671. A third would be 672, which the cases below
  // refuse as a count and as an index.
  set_le(good, "Object_Nof_Waypoint", 0, 1, 2);
  set_le(good, "Object_First_Waypoint", 0, 4, 670);
  set_le(good, "Object_Last_Waypoint", 0, 4, 671);
  set_le(good, "Object_Current_Waypoint", 0, 4, 670);
  set_le(good, "Object_Fleet_No", 0, 1, 15);
  set_le(good, "Object_Type_No", 0, 4, 178);
  // The unit number 255 passes although 10 is refused, so the check treats it as a value of its
  // own and not as part of the range.
  set_le(good, "Object_Unit_No", 0, 1, 255);
  // The test cannot go on without this: if the base record were refused already, each refusal
  // below would prove nothing.
  ASSERT_EQ(check_object_record(3, good.data()), 1);

  // Many values lie just past a limit that the good record touches, such as type 179 after 178 or
  // fleet 16 after 15. The first face of 0x7fffffff is there for the sum: with 999 faces added it
  // no longer fits in 32 signed bits, so a wrapped result must not pass.
  const Bad_Field bad[] = {
      {"Object_Parent", 0, 2, 5000},
      {"Object_Parent", 0, 2, -1},
      {"Object_Nof_Child", 0, 1, 13},
      {"Object_Child", 11, 2, 5000},
      {"Object_Child", 0, 2, -5},
      {"Object_Nof_Coord", 0, 4, 1000},
      {"Object_First_Coord", 0, 4, -1},
      {"Object_Nof_Coord", 0, 4, -1},
      {"Object_Nof_Face", 0, 4, 1000},
      {"Object_First_Face", 0, 4, 0x7fffffff},
      {"Object_Nof_Waypoint", 0, 1, 3},
      {"Object_First_Waypoint", 0, 4, 672},
      {"Object_Last_Waypoint", 0, 4, 672},
      {"Object_Current_Waypoint", 0, 4, -1},
      {"Object_Fleet_No", 0, 1, 16},
      {"Object_Type_No", 0, 4, 179},
      {"Object_Type_No", 0, 4, -1},
      {"Object_Unit_No", 0, 1, 10},
      {"Object_Weapon_Slot", 0, 1, 4},
      {"Object_Nof_Generated_Object", 0, 1, 8},
      {"Object_Target", 0, 4, 5000},
      {"Object_Shooter", 0, 2, -1},
      {"Object_Orbit_Center", 0, 4, 5000},
  };
  for (const Bad_Field &b : bad) {
    // Each round starts from a fresh copy, so the record has exactly one altered field and a
    // refusal can be traced to it.
    std::vector<u8> record = good;
    set_le(record, b.field, b.index, b.width, b.value);
    EXPECT_EQ(check_object_record(3, record.data()), 0) << b.field << " " << b.value;
  }

  // A refused record writes nothing into the object.
  std::vector<u8> record = good;
  set_le(record, "Object_Type_No", 0, 4, 500);
  set_le(record, "Object_Energy", 0, 4, 1234);
  // A value different from the record's 1234, so that any write to the object by the refused
  // unpack would be seen.
  Object_Energy[3] = 55;
  EXPECT_EQ(unpack_checked_object_record(3, record.data()), 0);
  EXPECT_EQ(Object_Energy[3], 55);
  // Only the type is put right. The same record is now accepted, which shows that the type alone
  // caused the refusal and that the energy is written once the check passes.
  set_le(record, "Object_Type_No", 0, 4, 20);
  EXPECT_EQ(unpack_checked_object_record(3, record.data()), 1);
  EXPECT_EQ(Object_Energy[3], 1234);
  EXPECT_EQ(Object_Type_No[3], 20);
}

// The writers note each object they hand out once, in the order of the
// first write, numbers beyond the table as 5000; the whole-object
// operations note the object they write; clear starts the lists afresh.
TEST(ObjectChanges, EachWrittenObjectIsListedOnceInTheOrderOfItsFirstWrite) {
  // The lists are global and this test does not use the ObjectRecord fixture, so it empties them
  // itself before it counts on their contents.
  Moved_Objects.clear();
  Resized_Objects.clear();
  // Going through Write_Position notes the object and then gives access to its element. The second
  // write to object 9 adds no entry, so 9 keeps its place ahead of 4.
  Write_Position[9][0] = 1;
  Write_Position[4][2] = 2;
  Write_Position[9][1] = 3;
  Write_Position[4999][0] = 4;
  // The numbers 63 and 64 lie on either side of a 64-bit word boundary, where a slip in the bit
  // arithmetic would merge or lose them.
  Write_Rayon[63] = 5;
  Write_Rayon[64] = 6;
  Write_Rayon[63] = 7;
  // All three numbers are outside the table and share the single entry 5000, which is listed once.
  // It also keeps 70000 out of a list of 16-bit numbers, where it would not fit.
  Moved_Objects.note(-1);
  Moved_Objects.note(5000);
  Moved_Objects.note(70000);
  // Only the first count entries belong to the current list, so the comparison copies just those.
  const std::vector<i16> moved(Moved_Objects.list, Moved_Objects.list + Moved_Objects.count);
  const std::vector<i16> resized(Resized_Objects.list, Resized_Objects.list + Resized_Objects.count);
  EXPECT_EQ(moved, (std::vector<i16>{9, 4, 4999, 5000}));
  EXPECT_EQ(resized, (std::vector<i16>{63, 64}));
  // The writers change the ordinary arrays: the value read here is 3, from the second write to
  // object 9.
  EXPECT_EQ(Object_Position[9][1], 3);
  EXPECT_EQ(Object_Rayon[63], 7);

  Moved_Objects.clear();
  Resized_Objects.clear();
  EXPECT_EQ(Moved_Objects.count, 0u);
  // The bits remember which objects are listed. If clear reset only the count, object 9 would
  // still pass as noted and the next write to it would be missed.
  for (u64 word : Moved_Objects.bits) EXPECT_EQ(word, 0u);
  Write_Position[9][0] = 8;   // listed again after the clear
  std::vector<u8> record(OBJECT_RECORD_SIZE);
  // Packing reads object 9 and adds nothing to the lists. The unpack into 12 and the copy into 30
  // write whole objects, so those two appear in both lists, while 9 is missing from the resized
  // ones because only its position was written.
  pack_object_record(9, record.data());
  unpack_object_record(12, record.data());
  copy_object_properties(30, 9);
  EXPECT_EQ(std::vector<i16>(Moved_Objects.list, Moved_Objects.list + Moved_Objects.count),
            (std::vector<i16>{9, 12, 30}));
  EXPECT_EQ(std::vector<i16>(Resized_Objects.list, Resized_Objects.list + Resized_Objects.count),
            (std::vector<i16>{12, 30}));
  // The 8 written to object 9 arrives through the copy, so the properties are really moved and not
  // just noted.
  EXPECT_EQ(Object_Position[30][0], 8);
  // Leaves the global lists empty, so the numbers noted here do not reach a later test.
  Moved_Objects.clear();
  Resized_Objects.clear();
}

}  // namespace
