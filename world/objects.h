// The object database: every thing in the universe is an object number
// 0..4999 indexing the parallel arrays below, one element per object. The
// packed 1197-byte Object_Record holds one element of each array, in the
// order of the field list.
#pragma once
#include <atomic>
#include "core/types.h"

constexpr i32 MAX_OBJECTS = 5000;
constexpr i32 OBJECT_RECORD_SIZE = 1197;
constexpr i32 NOF_OBJECT_FIELDS = 210;
constexpr i32 MAX_CHILDREN = 12;
constexpr i32 OBJECT_NAME_SIZE = 9;
constexpr i32 NOF_OBJECT_TYPES = 179;
constexpr i32 NOF_FLEETS = 16;
constexpr i16 ROOT_PARENT = -32768;

// KV_F(name, type): one value per object; KV_A(name, type, n): n values;
// KV_A2(name, type, n, m): n x m values; KV_STR(name, n): a zero-terminated
// name of n bytes; KV_ATOM(name, type): one value the timer thread also
// reads. Order and widths are the record's.
#define KV_OBJECT_FIELDS(KV_F, KV_A, KV_A2, KV_STR, KV_ATOM) \
  KV_F(Object_Point_Size, i32) \
  KV_A(Object_Orbit_Matrix, i32, 9) \
  KV_A(Object_Orbit, i32, 3) \
  KV_F(Object_Orbit_Angle, i32) \
  KV_F(Object_Orbit_Step, i32) \
  KV_F(Object_Orbit_Center, i32) \
  KV_F(Object_Orbit_Radius, i32) \
  KV_F(Object_Has_Sequence, u8) \
  KV_A(Object_Aim_Offset, i32, 3) \
  KV_A(Object_Aim_Error, i16, 3) \
  KV_A(Effect_State, u8, 10) \
  KV_A(Effect_Charge, i32, 10) \
  KV_A(Effect_Time, u32, 10) \
  KV_A(Effect_Value, i32, 10) \
  KV_F(Object_Render, i32) \
  KV_A(Object_Base_Ambient, i16, 3) \
  KV_A(Object_Ambient, i16, 3) \
  KV_F(Object_Shading, u8) \
  KV_F(Object_Reserved_234, u8) \
  KV_F(Object_Light_Rendering, u8) \
  KV_A(Object_Light_Color, i16, 3) \
  KV_F(Object_Relight, u8) \
  KV_F(Object_Light_Radius, i32) \
  KV_F(Object_Static_Update, u8) \
  KV_F(Object_Generate, u8) \
  KV_F(Object_Nof_Generated, i32) \
  KV_F(Object_Reserved_253, i32) \
  KV_F(Generated_At_Once, i32) \
  KV_F(Object_First_Generated, i32) \
  KV_F(Object_Last_Generated, i32) \
  KV_F(Object_Last_Generation_Time, i32) \
  KV_F(Object_Generation_Delay, i32) \
  KV_F(Object_Reserved_277, i32) \
  KV_F(Object_Reserved_281, i32) \
  KV_F(Generated_Delay_Min, i32) \
  KV_F(Generated_Delay_Max, i32) \
  KV_F(Generated_Qty_Min, i32) \
  KV_F(Generated_Qty_Max, i32) \
  KV_A(Generated_Object_List, i16, 7) \
  KV_F(Object_Nof_Generated_Object, u8) \
  KV_F(Generated_Flag, u8) \
  KV_F(Object_Death_Time, i32) \
  KV_F(Generated_Life_Time_Min, i32) \
  KV_F(Generated_Life_Time_Max, i32) \
  KV_F(Generated_Speed_Min, i32) \
  KV_F(Generated_Speed_Max, i32) \
  KV_F(Generated_Acceleration_Min, i32) \
  KV_F(Generated_Acceleration_Max, i32) \
  KV_F(Generated_Coord_Scale_X_Min, i32) \
  KV_F(Generated_Coord_Scale_X_Max, i32) \
  KV_F(Generated_Coord_Scale_Y_Min, i32) \
  KV_F(Generated_Coord_Scale_Y_Max, i32) \
  KV_A(Generated_Coord_Min, i32, 3) \
  KV_A(Generated_Coord_Max, i32, 3) \
  KV_A(Generated_Matrix_Angle_Min, i32, 3) \
  KV_A(Generated_Matrix_Angle_Max, i32, 3) \
  KV_A(Generated_Thrust_Angle_Min, i32, 3) \
  KV_A(Generated_Thrust_Angle_Max, i32, 3) \
  KV_A(Generated_Scale_Min, i32, 3) \
  KV_A(Generated_Scale_Max, i32, 3) \
  KV_A(Generated_Life_Zone_Min, i32, 3) \
  KV_A(Generated_Life_Zone_Max, i32, 3) \
  KV_F(Object_Generate_Child, u8) \
  KV_F(Object_Parent, i16) \
  KV_A(Object_Translate, i32, 3) \
  KV_A(Object_Child, i16, 12) \
  KV_F(Object_Nof_Child, u8) \
  KV_F(Generated_Life_Zone_Relative_To_Camera, u8) \
  KV_F(Object_Scale_Vary, u8) \
  KV_F(Object_Scale_Time, i32) \
  KV_F(Object_Scale_Stage, i32) \
  KV_A(Object_Scale_Adsr_Time, i32, 5) \
  KV_A2(Object_Scale_Adsr_Value, i16, 5, 3) \
  KV_A(Object_Scale, i32, 3) \
  KV_F(Object_Launch_Style, u8) \
  KV_F(Object_Launch_Counter, u8) \
  KV_F(Object_Weapon_Slot, u8) \
  KV_F(Object_Weapon, u8) \
  KV_A(Object_Ammo, i16, 4) \
  KV_A(Object_Weapon_Range, i32, 4) \
  KV_A(Object_Weapon_Delay, i16, 4) \
  KV_A(Object_Weapon_Speed, i16, 4) \
  KV_A(Object_Last_Fire_Time, i32, 4) \
  KV_F(Object_Weapon_Param, i16) \
  KV_F(Object_Range, i32) \
  KV_F(Object_Firing_Cone, i16) \
  KV_F(Object_Reload_Delay, i32) \
  KV_F(Object_Shot_Speed, i16) \
  KV_F(Object_Upgrade_Value, i32) \
  KV_F(Object_Reserved_671, i32) \
  KV_F(Object_Upgrade_Factor, u8) \
  KV_F(Object_Team_Slot, u8) \
  KV_A(Object_Destination, i32, 3) \
  KV_A(Object_View_Position, i32, 3) \
  KV_F(Object_Group, u8) \
  KV_F(Object_Copies, u8) \
  KV_F(Object_Screen_X, i32) \
  KV_F(Object_Screen_Y, i32) \
  KV_F(Object_Team_Ordered, u8) \
  KV_F(Object_Radar_Visible, u8) \
  KV_F(Object_Targetable, u8) \
  KV_F(Object_Hittable, u8) \
  KV_F(Object_Net_Flag, u8) \
  KV_STR(Object_Name, 9) \
  KV_F(Object_Race_Time, i32) \
  KV_F(Object_Race_Value, i32) \
  KV_F(Object_Lap, u8) \
  KV_F(Object_Race_Pole_No, u8) \
  KV_F(Object_Fleet_No, u8) \
  KV_F(Object_Fleet_Post_No, u8) \
  KV_F(Object_Unit_No, u8) \
  KV_F(Object_Unit_Type, u8) \
  KV_F(Object_Player_No, u8) \
  KV_F(Object_Type_No, i32) \
  KV_F(Object_Class, u8) \
  KV_F(Object_Level, u8) \
  KV_F(Object_Original_Rayon, i32) \
  KV_F(Object_Rayon_Store, i32) \
  KV_F(Object_Net_Value_5, i32) \
  KV_A(Object_Net_Vector_1, i32, 3) \
  KV_A(Object_Net_Velocity, i32, 3) \
  KV_A(Object_Net_Target_Velocity, i32, 3) \
  KV_F(Object_Net_Hold, i32) \
  KV_A(Object_Position_Store, i32, 3) \
  KV_F(Object_Nof_Coord, i32) \
  KV_F(Object_Nof_Face, i32) \
  KV_F(Object_First_Face, i32) \
  KV_F(Object_First_Coord, i32) \
  KV_F(Object_Screen_Size, i32) \
  KV_F(Object_Convex, u8) \
  KV_F(Object_Takes_Damage, u8) \
  KV_F(Object_Child_Transformed, u8) \
  KV_F(Object_Transformed, u8) \
  KV_F(Object_Projected, u8) \
  KV_F(Object_Shooter, i16) \
  KV_F(Object_Active, u8) \
  KV_F(Object_Box_Min_X, i32) \
  KV_F(Object_Box_Max_X, i32) \
  KV_F(Object_Box_Min_Y, i32) \
  KV_F(Object_Box_Max_Y, i32) \
  KV_F(Object_Box_Min_Z, i32) \
  KV_F(Object_Box_Max_Z, i32) \
  KV_F(Object_Min_View_Z, i32) \
  KV_F(Object_Max_View_Z, i32) \
  KV_F(Object_First_Draw, i32) \
  KV_F(Object_Last_Draw, i32) \
  KV_F(Object_Combat_Mode, u8) \
  KV_F(Object_Acceptable_Damage, u8) \
  KV_F(Object_Task, u8) \
  KV_F(Object_Strategy, u8) \
  KV_F(Object_Avoid_A, u8) \
  KV_F(Object_Avoid_B, u8) \
  KV_F(Object_Max_Energy, i32) \
  KV_F(Object_Energy, i32) \
  KV_F(Object_Light_Speed, i32) \
  KV_F(Object_Battery, i32) \
  KV_F(Object_Energy_Drain, i32) \
  KV_F(Object_Regeneration_Sum, i32) \
  KV_F(Object_Regeneration, u8) \
  KV_F(Object_Leader, i16) \
  KV_F(Object_Leader_2, i16) \
  KV_F(Object_Reserved_913, i16) \
  KV_F(Object_Forced_Target, i16) \
  KV_F(Object_Target, i32) \
  KV_F(Object_Strategy_Time, i32) \
  KV_F(Object_Scan_Time, i32) \
  KV_F(Object_Desired_Speed, i32) \
  KV_A(Object_Reserved_933, i32, 3) \
  KV_F(Object_Speed, i32) \
  KV_F(Object_Reserved_949, i32) \
  KV_F(Object_Max_Speed, i32) \
  KV_A(Object_Speed_Step, i32, 4) \
  KV_F(Object_Acceleration, i32) \
  KV_F(Object_Acceleration_Limit, i32) \
  KV_F(Object_Max_Bank_Angle, i32) \
  KV_F(Object_Max_Turn_Angle, i32) \
  KV_F(Object_Nof_Waypoint, u8) \
  KV_F(Object_First_Waypoint, i32) \
  KV_F(Object_Last_Waypoint, i32) \
  KV_F(Object_Current_Waypoint, i32) \
  KV_F(Object_Desired_Pitch, i32) \
  KV_F(Object_Desired_Yaw, i32) \
  KV_F(Object_Desired_Roll, i32) \
  KV_F(Object_Pitch, i32) \
  KV_F(Object_Yaw, i32) \
  KV_F(Object_Roll, i32) \
  KV_F(Object_Net_Angle, i32) \
  KV_A(Object_Matrix, i32, 9) \
  KV_A(Object_Steer_Matrix, i32, 9) \
  KV_A(Object_Previous_Position, i32, 3) \
  KV_F(Object_Thrust_Pitch, i32) \
  KV_F(Object_Thrust_Yaw, i32) \
  KV_F(Object_Thrust_Roll, i32) \
  KV_F(Object_Distance, i32) \
  KV_A(Object_Firing_Angles, i32, 4) \
  KV_F(Object_Race_Rank, i32) \
  KV_F(Object_Min_Y, i32) \
  KV_F(Object_Voice_Volume, u8) \
  KV_F(Object_Voice_Frequency, i16) \
  KV_F(Object_Motor_Type, u8) \
  KV_F(Object_Motor_Frequency, u16) \
  KV_ATOM(Object_Engine_Frequency, i32) \
  KV_F(Object_Motor_Freq_Range, u16) \
  KV_F(Object_To_Save, u8) \
  KV_F(Object_Net_Value_1, i32) \
  KV_A(Object_Net_Vector_2, i32, 3) \
  KV_A(Object_Net_Pair, i16, 2) \
  KV_F(Object_Net_Value_2, i32) \
  KV_F(Object_Net_Value_3, i32) \
  KV_F(Object_Net_Value_4, i16)

#define KV_DECLARE_F(name, type) extern type name[MAX_OBJECTS];
#define KV_DECLARE_A(name, type, n) extern type name[MAX_OBJECTS][n];
#define KV_DECLARE_A2(name, type, n, m) extern type name[MAX_OBJECTS][n][m];
#define KV_DECLARE_STR(name, n) extern char name[MAX_OBJECTS][n];
#define KV_DECLARE_ATOM(name, type) extern std::atomic<type> name[MAX_OBJECTS];
KV_OBJECT_FIELDS(KV_DECLARE_F, KV_DECLARE_A, KV_DECLARE_A2, KV_DECLARE_STR, KV_DECLARE_ATOM)
#undef KV_DECLARE_F
#undef KV_DECLARE_A
#undef KV_DECLARE_A2
#undef KV_DECLARE_STR
#undef KV_DECLARE_ATOM

// The objects written since their reader last took them, each once, in the
// order of their first write. A write of a whole table raises whole
// instead. One reader takes them: the look-ahead's index (game/avoid.cpp).
// A number outside 0..4999 is listed as 5000, which is no object: the
// writer's own index stays its caller's to check.
struct Object_Changes {
  u64 bits[MAX_OBJECTS / 64 + 1];
  i16 list[MAX_OBJECTS + 1];
  u32 count;
  u32 whole;
  void note(i32 o) {
    const u32 i = (u32)o < (u32)MAX_OBJECTS ? (u32)o : (u32)MAX_OBJECTS;
    u64 &word = bits[i >> 6];
    const u64 bit = u64{1} << (i & 63);
    if (word & bit) return;
    word |= bit;
    list[count++] = (i16)i;
  }
  void note_all() { ++whole; }
  void clear() {
    for (u32 k = 0; k < count; ++k) bits[list[k] >> 6] = 0;
    count = 0;
  }
};
extern Object_Changes Moved_Objects, Resized_Objects;

// Positions and radii are read everywhere under these names and written
// only through Write_Position and Write_Rayon, which note the object they
// hand out, so that the look-ahead's index can follow every change. A
// row they hand out is written at once, never kept to write later.
inline constexpr const i32 (&Object_Position)[MAX_OBJECTS][3] = Object_Position_Store;
inline constexpr const i32 (&Object_Rayon)[MAX_OBJECTS] = Object_Rayon_Store;
struct Position_Writer {
  i32 (&operator[](i32 o) const)[3] {
    Moved_Objects.note(o);
    return Object_Position_Store[o];
  }
};
struct Rayon_Writer {
  i32 &operator[](i32 o) const {
    Resized_Objects.note(o);
    return Object_Rayon_Store[o];
  }
};
inline constexpr Position_Writer Write_Position{};
inline constexpr Rayon_Writer Write_Rayon{};

// Objects in use: 2 .. Nof_Universe_Object - 1 (0 and 1 are reserved);
// the units part of the universe starts at First_System_Object.
extern u32 Nof_Universe_Object;
extern u32 First_System_Object;

// Record to arrays, arrays to record (the record's bytes after the name's
// zero are left as they were), and arrays to arrays. No checks: callers
// pass object numbers 0..4999.
void unpack_object_record(i32 object, const u8 *record);
void pack_object_record(i32 object, u8 *record);
void copy_object_properties(i32 destination, i32 source);

// For a record read from a file or a packet: 1 when every index it holds
// (tree links, pool runs, waypoint run, fleet, type, slots, targets) lies
// within its table, else 0 after logging the first bad field. object is
// only named in the message.
i32 check_object_record(i32 object, const u8 *record);
// check_object_record, then unpack_object_record; 0 and nothing written
// when the record is refused.
i32 unpack_checked_object_record(i32 object, const u8 *record);

// Name, offset and width of every record field, in record order.
struct Object_Field_Info {
  const char *Name;
  i32 Offset;
  i32 Size;
};
extern const Object_Field_Info Object_Record_Fields[NOF_OBJECT_FIELDS];
// Offset of the named field, -1 when there is none.
i32 object_field_offset(const char *name);
