/*
 * Reads the units file token by token into tables indexed by unit type, weapon kind and upgrade,
 * and copies the values straight onto matching objects already in the universe. The file's version
 * comes first, then ten factors that the record readers multiply into their values, then records
 * picked by keyword. The record readers share the tokenizer's current token, so each must take its
 * fields in file order. A reload then resizes the unit objects and rebuilds their lights and
 * thrusters, in that order. The finished tables also supply the fleets' unit prices and the links
 * between object types and weapon kinds.
 */
#include "fleet/units.h"

#include <cmath>
#include <cstdio>

#include "core/angles.h"
#include "core/datafile.h"
#include "core/iolib.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "fleet/lights.h"
#include "game/neighbours.h"
#include "game/predicates.h"
#include "graphics/messages.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "fleet/neighbours.h"
#include "world/effect_slots.h"
#include "world/objects.h"
#include "world/objfile.h"
#include "world/pools.h"

// Sizes start at 1.0 so that a type no record names keeps its objects'
// size instead of shrinking them to nothing.
static Unit_Definition_Table initial_unit_definitions() {
  // Everything but the sizes starts at zero, so Weapon_List holds 0, not the empty mark -1, for a
  // type until its record is read.
  Unit_Definition_Table table{};
  for (i32 t = 0; t < NOF_UNIT_TYPES; t++) {
    table.Unit_Scale[t] = 1.0f;
    table.Applied_Unit_Scale[t] = 1.0f;
  }
  return table;
}

// The references below are other names for this storage, not copies: a value written through one
// is seen through the other at once.
Unit_Definition_Table Unit_Definition = initial_unit_definitions();
i32 (&Unit_Light_Limit)[NOF_UNIT_TYPES][2] = Unit_Definition.Unit_Light_Level;
i32 (&Launch_Style)[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS][MAX_LAUNCH_STYLES] = Unit_Definition.Launch_Style;
u32 (&Nof_Launch)[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS] = Unit_Definition.Nof_Launch;
i32 (&Launch_Coord)[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS][MAX_LAUNCH_POINTS][3] = Unit_Definition.Launch_Coord;
// The tables under the names the game's unit life reads them by.
i16 (&MaxAmmo)[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS] = Unit_Definition.MaxAmmo;
i16 (&Weapon_Speed)[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS][3] = Unit_Definition.Weapon_Speed;
i32 (&Weapon_Delay)[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS][3] = Unit_Definition.Weapon_Delay;
i32 (&Weapon_Range)[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS][3] = Unit_Definition.Weapon_Range;
i32 (&Weapon_List)[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS] = Unit_Definition.Weapon_List;
i32 (&Weapon_Kind_Slot)[NOF_UNIT_TYPES][NOF_WEAPON_KINDS] = Unit_Definition.Weapon_Slot_Of_Kind;
// These four bind before Upgrade_Definition is defined below. That works because the header
// declares it and binding a reference needs only the storage, not its contents.
u32 (&Nof_Upgrade)[NOF_UPGRADES] = Upgrade_Definition.Nof_Upgrade;
u32 (&Upgrade_Prereq)[NOF_UPGRADES] = Upgrade_Definition.Upgrade_Prereq;
u32 (&Upgrade_Delay)[NOF_UPGRADES][8] = Upgrade_Definition.Upgrade_Delay;
u32 (&Upgrade_Ameliora)[NOF_UPGRADES][8] = Upgrade_Definition.Upgrade_Ameliora;
Upgrade_Definition_Table Upgrade_Definition;
i32 Weapon_Param[NOF_WEAPON_KINDS];
i32 Weapon_Energy[NOF_WEAPON_KINDS];
i32 Weapon_Hit_Light[NOF_WEAPON_KINDS];
i32 Weapon_Blast_Radius[NOF_WEAPON_KINDS];
i32 Weapon_Firing_Cone[NOF_WEAPON_KINDS];
// Indexes as the readers use them: 0 unit scale, 1 structure energy, 2 unit energy, 3 weapon
// energy, 4 weapon delay, 5 and 6 the two light levels, 7 turn and bank, 8 top speed, 9
// acceleration.
f32 Unit_File_Factor[NOF_UNIT_FILE_FACTORS];
// Keeps its value between reads, so a file whose second factor is not a float leaves the last one
// in force.
f32 Structure_Energy_Factor = 1.0f;
// Indexed by the kind number of a TYPE record, its second field; the result becomes the object
// type of every object of that unit type.
const i32 Unit_Object_Type_Table[NOF_UNIT_OBJECT_KINDS] = {
    138, 139, 140, 141, 142, 143, 144, 145, 146, 147,
    148, 149, 150, 151, 152, 153, 154, 155, 26, 21,
};

static const char UNITS_FILE[] = "kvgame.cfg";

// ---------------------------------------------------------------- mappings

struct Weapon_Kind_Types {
  // The one type weapon_kind_to_type gives back for the kind.
  i32 Shot;
  i32 Other[2];     // -1 none
  // Where it is set, it repeats one of the Other entries, so type_to_weapon_kind finds an ammo
  // type as well.
  i32 Ammo;         // -1 none
};

// The row number is the weapon kind. Row 0 means no kind and is skipped by the lookups. The types
// do not rise with the kind: 58 to 60 belong to kind 19.
static const Weapon_Kind_Types Kind_Types[NOF_WEAPON_KINDS] = {
    {-1, {-1, -1}, -1},
    {55, {57, -1}, 57},
    {61, {62, 63}, 63},
    {64, {65, 66}, 66},
    {67, {68, 69}, 69},
    {70, {71, 72}, 72},
    {73, {74, 75}, 75},
    {76, {77, 78}, 78},
    {79, {80, 81}, 81},
    {82, {83, 84}, 84},
    {85, {86, 87}, 87},
    {88, {89, 90}, 90},
    {91, {-1, -1}, -1},
    {92, {-1, -1}, -1},
    {93, {94, -1}, 94},
    {95, {96, 97}, 97},
    {98, {99, 100}, 100},
    {101, {102, -1}, -1},
    {103, {104, 105}, 105},
    {58, {59, 60}, 60},
    {106, {107, 108}, 108},
    {109, {110, 111}, 111},
    {112, {113, -1}, 113},
    {114, {115, -1}, -1},
    {116, {117, -1}, -1},
};

// Searches the rows in order and returns 0 when none holds the type. Type 63, for example, is the
// second Other entry of row 2, so it gives kind 2.
i32 type_to_weapon_kind(i32 type) {
  // Empty entries hold -1, so without this test a type of -1 would match row 1.
  if (type < 0) return 0;
  for (i32 k = 1; k < NOF_WEAPON_KINDS; k++) {
    const Weapon_Kind_Types &w = Kind_Types[k];
    if (type == w.Shot || type == w.Other[0] || type == w.Other[1]) return k;
  }
  return 0;
}

// Not a full inverse of type_to_weapon_kind: type 63 gives kind 2, and kind 2 gives type 61.
i32 weapon_kind_to_type(i32 kind) {
  if (kind < 1 || kind >= NOF_WEAPON_KINDS) return -1;
  return Kind_Types[kind].Shot;
}

// A result of -1 means either a bad kind or a valid kind without ammo, such as 17.
i32 weapon_kind_to_ammo_type(i32 kind) {
  if (kind < 1 || kind >= NOF_WEAPON_KINDS) return -1;
  return Kind_Types[kind].Ammo;
}

// ---------------------------------------------------------------- health

i32 get_health_percent(i32 object) {
  // The test for a maximum below 1 also keeps the division below from dividing by zero.
  if (object < 0 || object >= MAX_OBJECTS || Object_Max_Energy[object] < 1) return 0;
  // The product is formed in 64 bits because energies above about 21 million would overflow 32
  // bits once multiplied by 100. The quotient is truncated, so 2 of 3 gives 66, and energy above
  // the maximum gives more than 100.
  return (i32)((i64)Object_Energy[object] * 100 / Object_Max_Energy[object]);
}

// An object number out of range has health 0 and therefore counts as 100 percent damaged.
i32 get_damage_percent(i32 object) { return 100 - get_health_percent(object); }

// ---------------------------------------------------------------- helpers

static i32 saturate32(i64 v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return (i32)v;
}

static i16 saturate16(i64 v) {
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return (i16)v;
}

// value x factor, truncated toward zero; a product outside the 32-bit range
// saturates and one that is not a number gives 0.
static i32 times_factor(i32 value, f32 factor) {
  // Double precision holds any 32-bit integer exactly, which a float product would not.
  f64 product = (f64)value * (f64)factor;
  if (std::isnan(product)) return 0;
  // Converting a double outside the target's range to an integer is undefined in C++, so both ends
  // are caught before the cast.
  if (product >= 2147483647.0) return INT32_MAX;
  if (product <= -2147483648.0) return INT32_MIN;
  return (i32)product;
}

// Bounds the object loops by the array size even if the counter has gone past it. The comparison
// is unsigned, so a huge count is cut before the cast could turn it negative.
static i32 universe_end() {
  return Nof_Universe_Object > (u32)MAX_OBJECTS ? MAX_OBJECTS : (i32)Nof_Universe_Object;
}

// One number of a list position; a token that is not an integer leaves
// the initial value.
static i32 read_number(i32 initial = 0) {
  i32 v = initial;
  // The last argument is the size in bytes of one element: 4 here, 2 for the i16 tables and 1 for
  // the u8 counts. It must match the type pointed to.
  read_numeric_list(&v, 1, 4);
  return v;
}

static void read_numbers(i32 *out, i32 count) { read_numeric_list(out, count, 4); }

// Consumes one token without checking it, so a missing label would shift every field read after
// it.
static void skip_label() { next_token(); }

// There are 91 ticks to a second. 1000 ms gives 91, 500 ms gives 45 after truncation, and 10 ms
// gives 0.
static i32 ms_to_ticks(i32 ms) { return (i32)((i64)ms * 91 / 1000); }

static i32 seconds_to_ticks(i32 s) { return saturate32((i64)s * 91); }

static u32 Last_Pump_Time = 0;

void keep_window_alive(u32 &last_pump) {
  u32 now = Game_Time.load(std::memory_order_relaxed);
  // Unsigned subtraction gives the right elapsed time even when the tick counter has wrapped past
  // zero.
  if (now - last_pump > 91) {
    last_pump = now;
    process_windows();
  }
}

// ---------------------------------------------------------------- WEAPON

static void read_weapon_record() {
  // A missing number stays -1 and fails the range test. After a rejection the record's other
  // numbers are left unread, and the main loop skips them until the next keyword.
  i32 kind = read_number(-1);
  if (kind < 1 || kind > 24) {
    status_error_message("Weapon_Type = %ld  Max = %ld ", (long)kind, 24L);
    return;
  }
  // A token that is not an integer keeps the value already stored; anything else is limited to
  // 0..100.
  i32 param = read_number(Weapon_Param[kind]);
  Weapon_Param[kind] = param < 0 ? 0 : param > 100 ? 100 : param;
  i32 energy = times_factor(read_number(), Unit_File_Factor[3]);
  Weapon_Energy[kind] = energy;
  Weapon_Blast_Radius[kind] = read_number(Weapon_Blast_Radius[kind]);
  i32 turn = read_number();
  // The cone is five times the turn rate, but at least 500: a turn of 80 gives 400 and so 500,
  // while 200 gives 1000.
  i32 cone = saturate32((i64)turn * 5);
  Weapon_Firing_Cone[kind] = cone < 500 ? 500 : cone;
  i32 bank = read_number();
  i32 max_speed = read_number();
  i32 acceleration = read_number();
  // Field 9 is the reach of the hit's light; 10 and 11 carry nothing.
  Weapon_Hit_Light[kind] = read_number();
  // The values are dropped, but they must be read to bring the tokenizer to the motor type.
  for (i32 i = 0; i < 2; i++) read_number();
  i32 motor_type = read_number();
  i32 engine_frequency = read_number();
  i32 freq_range = read_number();
  i32 generate = read_number();

  i32 gen[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  i32 triple[8][3] = {};
  // The sixteen groups that follow, eight single numbers and eight triples, are read only when
  // this field is not zero.
  if (generate != 0) {
    for (i32 i = 0; i < 8; i++) gen[i] = read_number();
    for (i32 i = 0; i < 8; i++) read_numbers(triple[i], 3);
    // Entries 0, 1, 4 and 5 are the delay and life time limits, given in milliseconds. Entries 2
    // and 3 are quantities and 6 and 7 speeds, which stay as read.
    gen[0] = ms_to_ticks(gen[0]);
    gen[1] = ms_to_ticks(gen[1]);
    gen[4] = ms_to_ticks(gen[4]);
    gen[5] = ms_to_ticks(gen[5]);
    // Triples 2 and 3 are the minimum and maximum matrix angles, the only triples given in
    // degrees.
    for (i32 i = 2; i < 4; i++)
      for (i32 c = 0; c < 3; c++) degrees_to_angle(&triple[i][c]);
  }

  i32 end = universe_end();
  for (i32 o = 2; o < end; o++) {
    // The kind lookup accepts the Other types too, so one record reaches every class 9 object
    // whose type lies anywhere in the kind's row.
    if (Object_Class[o] != 9 || type_to_weapon_kind(Object_Type_No[o]) != kind) continue;
    Object_Max_Energy[o] = energy;
    Object_Energy[o] = energy;
    Object_Max_Turn_Angle[o] = turn;
    Object_Max_Bank_Angle[o] = bank;
    Object_Max_Speed[o] = max_speed;
    for (i32 s = 0; s < 4; s++) Object_Speed_Step[o][s] = max_speed;
    Object_Acceleration[o] = acceleration;
    Object_Acceleration_Limit[o] = acceleration;
    Object_Motor_Type[o] = (u8)motor_type;
    Object_Engine_Frequency[o].store((i32)(u16)engine_frequency, std::memory_order_relaxed);
    Object_Motor_Freq_Range[o] = (u16)freq_range;
    // A record can switch generation off or change its settings, but it does not switch it on for
    // an object that had none.
    if (generate == 0 || Object_Generate[o] == 0) {
      Object_Generate[o] = 0;
      continue;
    }
    i32 at_once = Generated_At_Once[o] < 0 ? 0 : Generated_At_Once[o];
    Generated_Delay_Min[o] = gen[0];
    Generated_Delay_Max[o] = gen[1];
    // Quantities are held within 0 and the object's Generated_At_Once, the number of objects set
    // aside for it: with 4 set aside, a quantity of 10 becomes 4.
    Generated_Qty_Min[o] = gen[2] < 0 ? 0 : gen[2] > at_once ? at_once : gen[2];
    Generated_Qty_Max[o] = gen[3] < 0 ? 0 : gen[3] > at_once ? at_once : gen[3];
    Generated_Life_Time_Min[o] = gen[4];
    Generated_Life_Time_Max[o] = gen[5];
    Generated_Speed_Min[o] = gen[6];
    Generated_Speed_Max[o] = gen[7];
    for (i32 c = 0; c < 3; c++) {
      Generated_Coord_Min[o][c] = triple[0][c];
      Generated_Coord_Max[o][c] = triple[1][c];
      Generated_Matrix_Angle_Min[o][c] = triple[2][c];
      Generated_Matrix_Angle_Max[o][c] = triple[3][c];
      Generated_Life_Zone_Min[o][c] = triple[4][c];
      Generated_Life_Zone_Max[o][c] = triple[5][c];
      Generated_Scale_Min[o][c] = triple[6][c];
      Generated_Scale_Max[o][c] = triple[7][c];
    }
    Object_Generate[o] = (u8)generate;
  }
}

// ---------------------------------------------------------------- TYPE

// The weapon list of unit type t; returns when it ends.
static void read_weapon_list(i32 t) {
  Unit_Definition_Table &d = Unit_Definition;
  // Each pass reads one weapon into slot w. The errors below return at once, which leaves the
  // slots filled so far in use and the later ones as read_type_record cleared them.
  for (i32 w = 0;; w++) {
    next_token();
    // Kept now because reading on moves Token_Line.
    i32 line = (i32)Token_Line;
    i32 kind = 0;
    if (Token_Type >= TOKEN_FIRST_KEYWORD) kind = type_to_weapon_kind(keyword_to_object_type((i32)Token_Type));
    if (kind < 1 || kind > 24) {
      // The integer -1 is the normal end of the list; any other token that names no weapon kind is
      // reported.
      if (Token_Type == TOKEN_INTEGER && Token_Integer == -1) return;
      status_error_message("Line= %ld, weapon invalid %ld ", (long)line, (long)kind);
      return;
    }
    if (w >= MAX_UNIT_WEAPONS) {
      status_error_message("Line= %ld, too many weapons", (long)line);
      return;
    }
    d.Weapon_Slot_Of_Kind[t][kind] = w;
    d.Weapon_List[t][w] = kind;
    skip_label();
    read_numeric_list(&d.MaxAmmo[t][w], 1, 2);
    skip_label();
    read_numeric_list(d.Firing_Energy[t][w], 3, 2);
    skip_label();
    read_numeric_list(d.Weapon_Speed[t][w], 3, 2);
    skip_label();
    i32 delay[3] = {0, 0, 0};
    read_numbers(delay, 3);
    // Milliseconds become ticks before the factor is applied: 500 ms is 45 ticks, and a factor of
    // 2.0 makes it 90.
    for (i32 l = 0; l < 3; l++) d.Weapon_Delay[t][w][l] = times_factor(ms_to_ticks(delay[l]), Unit_File_Factor[4]);
    skip_label();
    read_numbers(d.Weapon_Range[t][w], 3);
    skip_label();
    d.Weapon_Avail_List[t][kind] = 1;
    for (i32 s = 0; s < MAX_LAUNCH_STYLES && Quit_Flag != 1; s++) {
      read_numeric_list(&d.Launch_Style[t][w][s], 1, 4);
      // The -1 that ends the styles is stored as well, and it takes one of the four places. A list
      // with four styles and no end mark is therefore reported.
      if (d.Launch_Style[t][w][s] == -1) break;
      if (s == MAX_LAUNCH_STYLES - 1) status_error_message("Line= %ld, too many launch styles", (long)Token_Line);
    }
    skip_label();
    i32 n = read_number();
    if (n < 1 || n > MAX_LAUNCH_POINTS) {
      status_error_message("Line %ld, Nof_Launch_Coord invalid %ld ", (long)Token_Line, (long)n);
      // The slot keeps no launch points, so nothing later walks past its six.
      d.Nof_Launch[t][w] = 0;
      return;
    }
    d.Nof_Launch[t][w] = (u32)n;
    skip_label();
    // The points lie one after another in memory, so n points are read as one run of n * 3
    // numbers; n was checked against the six places above.
    read_numbers(&d.Launch_Coord[t][w][0][0], n * 3);
    if (Quit_Flag == 1) return;
  }
}

static void read_type_record() {
  Unit_Definition_Table &d = Unit_Definition;
  // Both index fields are checked before any table is touched, so a rejected record leaves the
  // type's earlier values alone.
  i32 t = read_number(-1);
  if (t < 0 || t >= NOF_UNIT_TYPES) {
    status_error_message("Line= %ld Type = %ld  Max = %ld ", (long)Token_Line, (long)t, 46L);
    return;
  }
  i32 k = read_number(-1);
  if (k < 0 || k >= NOF_UNIT_OBJECT_KINDS) {
    status_error_message("Line= %ld Kind = %ld  Max = %ld ", (long)Token_Line, (long)k, 19L);
    return;
  }
  i32 max_energy = times_factor(read_number(), Unit_File_Factor[2]);
  i32 turn = times_factor(read_number(), Unit_File_Factor[7]);
  i32 bank = read_number();
  // Bank is given in degrees and is converted before its factor is applied; turn, above, is used
  // in the file's own unit.
  degrees_to_angle(&bank);
  bank = times_factor(bank, Unit_File_Factor[7]);
  i32 max_speed = times_factor(read_number(), Unit_File_Factor[8]);
  i32 acceleration = times_factor(read_number(), Unit_File_Factor[9]);
  u32 cost = (u32)read_number();
  u32 create_time = (u32)seconds_to_ticks(read_number());
  u8 motor_type = (u8)read_number();
  i32 motor_frequency = read_number();
  motor_frequency = motor_frequency < 200 ? 200 : motor_frequency > 20000 ? 20000 : motor_frequency;
  u16 freq_range = (u16)read_number();

  // All ten effects are cleared but the file gives eight, so effects 8 and 9 always end up as 0.
  for (i32 s = 0; s < NOF_UNIT_EFFECTS; s++) d.Unit_Effect_Available[t][s] = 0;
  read_numeric_list(d.Unit_Effect_Available[t], 8, 4);
  read_numbers(d.Unit_Light_Level[t], 2);
  d.Unit_Light_Level[t][0] = times_factor(d.Unit_Light_Level[t][0], Unit_File_Factor[5]);
  d.Unit_Light_Level[t][1] = times_factor(d.Unit_Light_Level[t][1], Unit_File_Factor[6]);

  next_token();
  // Only a float token counts: a scale written as a plain integer leaves the type's size as it
  // was. The product with factor 0 is limited to 0.1..10.
  if (Token_Type == TOKEN_FLOAT) {
    f32 scale = Token_Float * Unit_File_Factor[0];
    if (!std::isnan(scale)) d.Unit_Scale[t] = scale < 0.1f ? 0.1f : scale > 10.0f ? 10.0f : scale;
  }

  skip_label();
  read_numeric_list(&d.Nof_Unit_Light[t], 1, 1);
  // The count comes from the file, and the loop below uses it to index arrays of four.
  if (d.Nof_Unit_Light[t] > MAX_UNIT_LIGHTS) d.Nof_Unit_Light[t] = MAX_UNIT_LIGHTS;
  for (i32 i = 0; i < d.Nof_Unit_Light[t]; i++) {
    read_numeric_list(&d.Unit_Light_Template[t][i], 1, 1);
    read_numeric_list(&d.Unit_Light_Radius[t][i], 1, 4);
    read_numbers(d.Unit_Light_Position[t][i], 3);
  }
  skip_label();
  read_numeric_list(&d.Nof_Unit_Thruster[t], 1, 1);
  if (d.Nof_Unit_Thruster[t] > MAX_UNIT_THRUSTERS) d.Nof_Unit_Thruster[t] = MAX_UNIT_THRUSTERS;
  for (i32 i = 0; i < d.Nof_Unit_Thruster[t]; i++) {
    read_numeric_list(&d.Unit_Thruster_Size[t][i], 1, 4);
    read_numbers(d.Unit_Thruster_Position[t][i], 3);
  }

  // A record may list fewer weapons than the one read before it, so every slot is emptied first.
  // Otherwise old weapons would remain in the slots after the new list.
  for (i32 kind = 0; kind < NOF_WEAPON_KINDS; kind++) {
    d.Weapon_Avail_List[t][kind] = 0;
    d.Weapon_Slot_Of_Kind[t][kind] = -1;
  }
  for (i32 w = 0; w < MAX_UNIT_WEAPONS; w++) {
    d.Weapon_List[t][w] = -1;
    for (i32 s = 0; s < MAX_LAUNCH_STYLES; s++) d.Launch_Style[t][w][s] = -1;
    d.Nof_Launch[t][w] = 0;
    for (i32 p = 0; p < MAX_LAUNCH_POINTS; p++)
      for (i32 c = 0; c < 3; c++) d.Launch_Coord[t][w][p][c] = 0;
  }
  d.Cost[t] = cost;
  d.CreateTime[t] = create_time;
  // Leaves the delay of a single launch in each slot; the loop after it multiplies by the launch
  // points. 45 ticks with two points become 90, and an empty slot, having no points, gets 0.
  read_weapon_list(t);

  // A volley's delay covers every launch point of its slot.
  for (i32 w = 0; w < MAX_UNIT_WEAPONS; w++)
    for (i32 l = 0; l < 3; l++)
      d.Weapon_Delay[t][w][l] = saturate32((i64)d.Weapon_Delay[t][w][l] * d.Nof_Launch[t][w]);
  d.Cost[t] = cost;
  d.CreateTime[t] = create_time;

  i32 type = Unit_Object_Type_Table[k];
  i32 type_class = object_type_class(type);
  i32 end = universe_end();
  for (i32 o = 2; o < end; o++) {
    // Applies to every object of the type from 2 upwards, templates and living units alike, so
    // reading the file also refills their energy settings, ammo and effect charges.
    if (Object_Unit_Type[o] != t) continue;
    for (i32 s = 0; s < NOF_UNIT_EFFECTS; s++) {
      if (d.Unit_Effect_Available[t][s] == 0) {
        Effect_State[o][s] = EFFECT_NONE;
      } else {
        Effect_State[o][s] = EFFECT_READY;
        Effect_Charge[o][s] = 100;
      }
    }
    // Only the last digit of the type is kept: type 23 gives unit number 3.
    Object_Unit_No[o] = (u8)(t % 10);
    Object_Type_No[o] = type;
    Object_Class[o] = (u8)type_class;
    for (i32 w = 0; w < MAX_UNIT_WEAPONS; w++) {
      // Each weapon table has three columns; objects start with column 0.
      Object_Weapon_Speed[o][w] = d.Weapon_Speed[t][w][0];
      // The object's field has 16 bits, so a delay of 40000 ticks is held at 32767 instead of
      // turning negative.
      Object_Weapon_Delay[o][w] = saturate16(d.Weapon_Delay[t][w][0]);
      Object_Weapon_Range[o][w] = d.Weapon_Range[t][w][0];
      Object_Ammo[o][w] = d.MaxAmmo[t][w];
    }
    Object_Max_Energy[o] = max_energy;
    Object_Max_Turn_Angle[o] = turn;
    Object_Max_Bank_Angle[o] = bank;
    Object_Max_Speed[o] = max_speed;
    // The four steps lie 100 to 400 above the top speed: 1000 gives 1100, 1200, 1300 and 1400.
    for (i32 s = 0; s < 4; s++) Object_Speed_Step[o][s] = saturate32((i64)max_speed + 100 * (s + 1));
    // Acceleration is at least a thirtieth of the top speed, so a top speed of 900 gets no less
    // than 30.
    Object_Acceleration[o] = acceleration < max_speed / 30 ? max_speed / 30 : acceleration;
    Object_Acceleration_Limit[o] = saturate32((i64)Object_Acceleration[o] * 2);
    Object_Motor_Type[o] = motor_type;
    Object_Motor_Frequency[o] = (u16)motor_frequency;
    Object_Motor_Freq_Range[o] = freq_range;
    i16 ambient = (i16)d.Unit_Light_Level[t][1];
    for (i32 c = 0; c < 3; c++) {
      Object_Base_Ambient[o][c] = ambient;
      Object_Ambient[o][c] = ambient;
    }
    i16 floor_light = (i16)d.Unit_Light_Level[t][0];
    i32 first = Object_First_Coord[o];
    i32 count = Object_Nof_Coord[o];
    if (first >= 0 && count > 0 && first < MAX_COORDINATES) {
      // The count is cut to what is left of the array; subtracting first avoids the overflow that
      // first + count could cause. The loop below then raises darker vertices to the floor and
      // leaves brighter ones alone.
      if (count > MAX_COORDINATES - first) count = MAX_COORDINATES - first;
      for (i32 c = first; c < first + count; c++)
        for (i32 a = 0; a < 3; a++)
          if ((i16)Coordinate_Light[c][a] < floor_light) Coordinate_Light[c][a] = (u16)floor_light;
    }
    load_ship_weapon(o);
    Object_Static_Update[o] = 0;
  }
}

// ---------------------------------------------------------------- UPGRADE

static void read_upgrade_record() {
  Upgrade_Definition_Table &d = Upgrade_Definition;
  i32 u = read_number(-1);
  if (u < 0 || u >= NOF_UPGRADES) {
    status_error_message("Line= %ld Upgrade = %ld  Max = %ld ", (long)Token_Line, (long)u, 20L);
    return;
  }
  i32 n = read_number(-1);
  if (n < 0 || n > 7) {
    status_error_message("Line= %ld Nof_Upgrade = %ld  Max = %ld ", (long)Token_Line, (long)n, 7L);
    return;
  }
  d.Nof_Upgrade[u] = (u32)n;
  read_numeric_list(&d.Upgrade_Prereq[u], 1, 4);
  // The field is unsigned, so a negative number in the file becomes very large and is caught by
  // the same test.
  if (d.Upgrade_Prereq[u] > 1) {
    status_error_message("Line= %ld Upgrade_Prereq = %ld  Max = %ld ", (long)Token_Line,
                         (long)(i32)d.Upgrade_Prereq[u], 1L);
    return;
  }
  // With no levels, the record ends after the prerequisite, and no cost, delay or percentage rows
  // are read.
  if (n == 0) return;
  read_numeric_list(d.Upgrade_Cost[u], n, 4);
  // Seven places are enough because n was checked above. The tables have eight columns, and the
  // last one is not written here.
  i32 delay[7] = {0, 0, 0, 0, 0, 0, 0};
  read_numbers(delay, n);
  for (i32 i = 0; i < n; i++) d.Upgrade_Delay[u][i] = (u32)seconds_to_ticks(delay[i]);
  read_numeric_list(d.Upgrade_Ameliora[u], n, 4);
}

// ---------------------------------------------------------------- the file

i32 read_unit_definition_file(FILE *file, const char *name) {
  open_definition_file(file);
  rewind_definition_file();
  next_token();
  // The version must be the first token. On a mismatch, neither the factors nor the tables have
  // been touched.
  if (Token_Type != TOKEN_INTEGER || Token_Integer != UNITS_FILE_VERSION) {
    // A quit stops the file's read: then nothing was read and nothing is
    // damaged.
    if (Quit_Flag != 1) status_error_message("Wrong version for units '%s'...", name);
    return 0;
  }
  // Every factor uses up one token even when it is not a float, so the positions of the later ones
  // hold. The fallback is 1.0, which changes nothing.
  for (i32 f = 0; f < NOF_UNIT_FILE_FACTORS; f++) {
    next_token();
    if (Token_Type == TOKEN_FLOAT)
      Unit_File_Factor[f] = Token_Float;
    else
      Unit_File_Factor[f] = f == 1 ? Structure_Energy_Factor : 1.0f;
  }
  Structure_Energy_Factor = Unit_File_Factor[1];

  Last_Pump_Time = Game_Time.load(std::memory_order_relaxed);
  i32 records = 0;
  for (;;) {
    // Tokens that are no record keyword are passed over, which is how reading finds its place
    // again after a rejected record.
    next_token();
    if (Token_Type == TOKEN_END_OF_FILE || Quit_Flag == 1) break;
    bool record = true;
    if (Token_Type == KW_UPGRADE)
      read_upgrade_record();
    else if (Token_Type == KW_TYPE)
      read_type_record();
    else if (Token_Type == KW_WEAPON)
      read_weapon_record();
    else
      record = false;
    if (record) records++;
    // A record whose numbers ran into the end of the file: the file is cut.
    if (record && Token_Type == TOKEN_END_OF_FILE && Quit_Flag != 1) {
      status_error_message("'%s' is cut short: its last record ends at line %ld", name, (long)Token_Line);
      break;
    }
    keep_window_alive(Last_Pump_Time);
  }
  if (records == 0 && Quit_Flag != 1) status_error_message("'%s' holds no record: it is cut short", name);
  // Once the version has matched, the result is 1 even for a file that was cut short or empty, so
  // the caller goes on with what was read.
  return 1;
}

void load_unit_definitions(i32 reload) {
  FILE *file = open_data_file(UNITS_FILE, "rb");
  if (!file) {
    report_load_error(UNITS_FILE);
    return;
  }
  i32 read = read_unit_definition_file(file, UNITS_FILE);
  fclose(file);
  if (!read) return;

  if (reload != 1) return;
  // Resizing rewrites the light and thruster tables, so it comes before any light or thruster is
  // added again.
  apply_unit_scales();
  remove_all_unit_lights();
  remove_all_unit_thrusters();
  i32 end = universe_end();
  // Starts at First_System_Object, so the templates stored below it get no lights or thrusters.
  for (i32 o = (i32)First_System_Object; o < end; o++) {
    if (o < 0 || Object_Active[o] != 1 || !is_unit(o)) continue;
    add_unit_lights(o);
    add_unit_thrusters(o);
    Object_Static_Update[o] = 0;
  }
}

// ---------------------------------------------------------------- prices

void compute_unit_costs(i32 fleet) {
  if (fleet < 0 || fleet >= NOF_FLEETS) return;
  u32 *unit_cost = Fleet[fleet].Unit_Cost;
  const Unit_Definition_Table &d = Unit_Definition;
  // Upgrades 11..14 belong to the field-effect slots 0, 3, 1 and 2.
  static const i32 effect_slot[4] = {0, 3, 1, 2};
  for (i32 t = 0; t < NOF_UNIT_TYPES; t++) {
    u64 price = d.Cost[t];
    // Type 0 pays for upgrades 2 to 20, the other types only for 2 to 14.
    i32 last = t == 0 ? 20 : 14;
    for (i32 u = 2; u <= last; u++) {
      if (u >= 11 && u <= 14) {
        // An effect upgrade counts only for types that have the effect. Upgrade 12, for example,
        // looks at effect slot 3.
        u32 available = d.Unit_Effect_Available[t][effect_slot[u - 11]];
        if (available != 1 && available != 2) continue;
      }
      u32 done = Fleet[fleet].Upgrade_Done[u][0];
      u32 level = done > 7 ? 7 : done;
      // Adds the single entry for the level reached, not the sum of the levels before it. The sum
      // is kept in 64 bits and limited on storing, so it cannot wrap to a low price.
      price += Upgrade_Definition.Upgrade_Cost[u][level];
    }
    unit_cost[t] = price > UINT32_MAX ? UINT32_MAX : (u32)price;
  }
}

// ---------------------------------------------------------------- sizes

void reset_unit_scale_factors() {
  // The next apply_unit_scales will multiply by the full Unit_Scale, so this fits only while the
  // objects have their unscaled size.
  for (i32 t = 0; t < NOF_UNIT_TYPES; t++) Unit_Definition.Applied_Unit_Scale[t] = 1.0f;
}

static i32 scaled(i32 value, f32 factor) { return times_factor(value, factor); }

void scale_object_points(i32 object, f32 factor) {
  if (object < 0 || object >= MAX_OBJECTS) return;
  i32 first = Object_First_Coord[object];
  i32 count = Object_Nof_Coord[object];
  if (first >= 0 && count > 0 && first < MAX_COORDINATES) {
    if (count > MAX_COORDINATES - first) count = MAX_COORDINATES - first;
    // The points are scaled in place and truncated, so the factor is relative to the current size
    // and repeated calls add up.
    for (i32 c = first; c < first + count; c++)
      for (i32 a = 0; a < 3; a++) Local_Coordinate[c][a] = scaled(Local_Coordinate[c][a], factor);
  }
  Write_Rayon[object] = scaled(Object_Rayon[object], factor);
  Object_Transformed[object] = 0;
  if (Object_Parent[object] >= 0) Object_Child_Transformed[object] = 0;
}

void apply_unit_scales() {
  Unit_Definition_Table &d = Unit_Definition;
  f32 factor[NOF_UNIT_TYPES];
  for (i32 t = 0; t < NOF_UNIT_TYPES; t++) {
    if (d.Applied_Unit_Scale[t] <= 0.0f || std::isnan(d.Applied_Unit_Scale[t])) {
      factor[t] = 1.0f;
      d.Applied_Unit_Scale[t] = 1.0f;
    } else {
      // Objects already carry the applied size, so only the ratio is needed: from 2.0 to 3.0 the
      // factor is 1.5, and an unchanged size gives 1.0.
      factor[t] = d.Unit_Scale[t] / d.Applied_Unit_Scale[t];
    }
  }
  i32 end = universe_end();
  for (i32 o = 2; o < end; o++) {
    if (!is_unit(o)) continue;
    u8 t = Object_Unit_Type[o];
    // Reserved objects carry type 47, one past the last valid index, and must not reach the factor
    // array.
    if (t >= NOF_UNIT_TYPES) continue;
    f32 f = factor[t];
    scale_object_points(o, f);
    i32 children = Object_Nof_Child[o] > MAX_CHILDREN ? MAX_CHILDREN : Object_Nof_Child[o];
    for (i32 i = 0; i < children; i++) {
      i32 c = Object_Child[o][i];
      if (c < 0 || c >= MAX_OBJECTS) continue;
      // Moves each child's offset along with its parent's size; the child's own points are not
      // touched here.
      for (i32 a = 0; a < 3; a++) Object_Translate[c][a] = scaled(Object_Translate[c][a], f);
      Object_Transformed[c] = 0;
      if (Object_Parent[c] >= 0) Object_Child_Transformed[c] = 0;
    }
  }
  for (i32 t = 0; t < NOF_UNIT_TYPES; t++) {
    // Unlike the objects, the tables are multiplied by the full size, because they are expected to
    // hold the file's raw numbers. A second call without a fresh read would take a position of 50
    // at size 2.0 to 100 and then to 200.
    f32 s = d.Unit_Scale[t];
    for (i32 i = 0; i < d.Nof_Unit_Light[t] && i < MAX_UNIT_LIGHTS; i++) {
      for (i32 a = 0; a < 3; a++) d.Unit_Light_Position[t][i][a] = scaled(d.Unit_Light_Position[t][i][a], s);
      d.Unit_Light_Radius[t][i] = (u32)scaled((i32)d.Unit_Light_Radius[t][i], s);
    }
    for (i32 i = 0; i < d.Nof_Unit_Thruster[t] && i < MAX_UNIT_THRUSTERS; i++) {
      for (i32 a = 0; a < 3; a++)
        d.Unit_Thruster_Position[t][i][a] = scaled(d.Unit_Thruster_Position[t][i][a], s);
      d.Unit_Thruster_Size[t][i] = (u32)scaled((i32)d.Unit_Thruster_Size[t][i], s);
    }
    for (i32 w = 0; w < MAX_UNIT_WEAPONS; w++)
      for (u32 p = 0; p < d.Nof_Launch[t][w] && p < (u32)MAX_LAUNCH_POINTS; p++)
        for (i32 a = 0; a < 3; a++) d.Launch_Coord[t][w][p][a] = scaled(d.Launch_Coord[t][w][p][a], s);
    // Remembered so that the next call can work out its ratio from this size.
    d.Applied_Unit_Scale[t] = s;
  }
}
