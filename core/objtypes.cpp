/*
 * Holds the fixed properties of each object type and translates between keyword rows and type
 * numbers. One constant row per type feeds everything: its attributes are spread into Object_Type,
 * one array per attribute, and its keyword number fills Analyze_To_Object_Type, from which the
 * reverse table is then searched out. init_definition_reader runs these steps and has to come
 * before any look-up, since the tables start zeroed and would answer type 0 for every keyword. The
 * look-ups check their index first and return a fallback value; those taking an object go through
 * Object_Type_No to its type.
 */
#include "core/objtypes.h"

#include <cstring>

#include "graphics/messages.h"
#include "platform/neighbours.h"

// One array per attribute, each indexed by type number, so a whole column can be handed to
// attribute() as a plain i32 pointer.
Object_Type_Table Object_Type;
// Indexed by keyword row. Holds the type that the keyword names, or -1 where it names none.
i32 Analyze_To_Object_Type[NOF_KEYWORD];
// The reverse, indexed by type. It is derived from Analyze_To_Object_Type, so a change there needs
// build_object_type_to_analyze run again.
i32 Object_Type_To_Analyze[NOF_OBJECT_TYPE];

namespace {
// Rows are filled by position and nearly all fields are i32, so moving or inserting a field here
// shifts values silently unless every row changes with it. The ASTEROID row reads: type 13, class
// 2, collides 1, occupies space 1, not on radar, not attackable, not selectable, Attr9 2, takes no
// damage, not movable, keyword 247.
struct Type_Row {
  // The index the row is stored under. It is written out because the rows are not in numeric
  // order, and the position of a row in the table carries no meaning.
  i32 Type;
  // Not a unique key: types 134 and 171 are both "LIGHT" and differ in their keyword, 305 against
  // 364. The longest names here have 31 characters, which takes 32 bytes with the terminator.
  const char *Name;
  // The rows use 0 to 10. The value -2 must stay free, because init_object_types uses it to mark a
  // type that has no row.
  i32 Class;
  // Flags of 0 or 1, except Attr9, which is 1 or 2 in these rows.
  i32 Collides, Occupies_Space, On_Radar, Attackable, Selectable, Attr9, Takes_Damage, Movable;
  // Each row has a keyword of its own. If two rows shared one, the later row would take it over in
  // init_analyze_to_object_type, and the earlier type would then be reported as not found in
  // build_object_type_to_analyze.
  i32 Keyword;                       // the keyword row that names the type
};

// In the order the types are defined: 58 to 60 come right after 47.
const Type_Row Type_Rows[NOF_OBJECT_TYPE] = {
  {  0, "STAR",  2, 0, 0, 0, 0, 0, 2, 0, 0, 238},
  {  1, "EXPLOSION",  2, 1, 0, 0, 0, 0, 2, 0, 0, 267},
  {  2, "ONE_DOT_DEBRIS",  2, 1, 0, 0, 0, 0, 2, 1, 1, 264},
  {  3, "ONE_POLY_DEBRIS",  2, 1, 0, 0, 0, 0, 2, 1, 1, 265},
  {  4, "MULTI_POLY_DEBRIS",  2, 1, 0, 0, 0, 0, 2, 1, 1, 266},
  {  5, "SUN",  2, 1, 1, 0, 0, 0, 2, 0, 0, 239},
  {  6, "PLANET 1",  2, 1, 1, 1, 0, 0, 2, 0, 0, 241},
  {  7, "PLANET 2",  2, 1, 1, 1, 0, 0, 2, 0, 0, 242},
  {  8, "PLANET 3",  2, 1, 1, 1, 0, 0, 2, 0, 0, 243},
  {  9, "PLANET 4",  2, 1, 1, 1, 0, 0, 2, 0, 0, 244},
  { 10, "MOON",  2, 1, 1, 1, 0, 0, 2, 0, 0, 245},
  { 11, "SPACE FORM",  2, 0, 0, 1, 0, 0, 2, 0, 0, 240},
  { 12, "CLOUD",  2, 0, 0, 0, 0, 0, 2, 0, 0, 258},
  { 13, "ASTEROID",  2, 1, 1, 0, 0, 0, 2, 0, 0, 247},
  { 14, "ROCK",  2, 1, 1, 0, 0, 0, 2, 0, 0, 257},
  { 15, "CANNON BASE",  2, 1, 1, 1, 1, 1, 1, 1, 0, 250},
  { 16, "WAR SHIP",  6, 1, 1, 1, 1, 1, 2, 1, 1, 259},
  { 17, "PATROL SHIP",  6, 1, 1, 1, 1, 1, 2, 1, 1, 168},
  { 18, "GUARD SHIP",  6, 1, 1, 1, 1, 1, 2, 1, 1, 167},
  { 19, "INTERCEPTED SHIP",  7, 1, 1, 1, 1, 1, 2, 1, 1, 169},
  { 20, "MOVING BASE",  2, 1, 1, 1, 1, 1, 1, 1, 0, 249},
  { 21, "CANNON",  8, 1, 1, 1, 1, 1, 1, 1, 1, 256},
  { 22, "SATELLITE",  2, 1, 1, 1, 1, 1, 1, 1, 0, 246},
  { 23, "FIXED TARGET",  2, 1, 1, 1, 1, 1, 1, 1, 0, 255},
  { 24, "ATTACKED SHIP",  7, 1, 1, 1, 1, 1, 1, 1, 1, 260},
  { 25, "WING MAN SHIP",  6, 1, 1, 1, 1, 1, 2, 1, 1, 261},
  { 26, "TRANSPORT SHIP",  7, 1, 1, 1, 1, 1, 1, 1, 1, 262},
  { 27, "RACE SHIP",  7, 1, 1, 1, 1, 1, 2, 1, 1, 263},
  { 28, "GENERATOR",  2, 1, 1, 1, 1, 1, 1, 1, 0, 254},
  { 29, "SHIELD",  2, 1, 1, 1, 0, 0, 2, 0, 0, 269},
  { 30, "SHIELD MODULE",  2, 1, 1, 1, 1, 1, 1, 1, 0, 270},
  { 31, "BUILDING",  2, 1, 1, 1, 1, 1, 1, 1, 0, 248},
  { 32, "SPACE STATION",  2, 1, 1, 1, 1, 1, 1, 1, 0, 252},
  { 33, "SPACE STATION MODULE",  2, 1, 1, 1, 1, 1, 1, 1, 0, 253},
  { 34, "COMMUNICATION JAMMER",  2, 1, 1, 1, 1, 1, 2, 1, 0, 81},
  { 35, "TELEPORTATION BEAM DISRUPTER",  2, 1, 1, 1, 1, 1, 2, 1, 0, 82},
  { 36, "ATTACKED BASE",  2, 1, 1, 1, 1, 1, 1, 1, 0, 251},
  { 37, "RACE POLE",  2, 1, 0, 1, 0, 0, 2, 0, 0, 194},
  { 38, "HOLOGRAM RACE POLE",  2, 0, 0, 1, 0, 0, 2, 0, 0, 193},
  { 39, "ENERGY SOURCE",  2, 1, 1, 1, 0, 1, 2, 0, 0, 268},
  { 40, "ALL AMMO BOX",  4, 1, 0, 0, 0, 1, 2, 1, 1, 66},
  { 41, "CLOACKING DEVICE",  4, 1, 0, 0, 0, 1, 2, 1, 1, 67},
  { 42, "ENERGY BOOST 1",  4, 1, 0, 0, 0, 1, 2, 1, 1, 68},
  { 43, "ENERGY BOOST 2",  4, 1, 0, 0, 0, 1, 2, 1, 1, 69},
  { 44, "ENERGY BOOST 3",  4, 1, 0, 0, 0, 1, 2, 1, 1, 70},
  { 45, "ENERGY BOOST 4",  4, 1, 0, 0, 0, 1, 2, 1, 1, 71},
  { 46, "LIGHT SPEED",  4, 1, 0, 0, 0, 1, 2, 1, 1, 72},
  { 47, "BATTERY PACK",  4, 1, 0, 0, 0, 1, 2, 1, 1, 73},
  { 58, "DOOR KEY",  9, 1, 0, 0, 0, 0, 2, 0, 0, 74},
  { 59, "DOOR",  4, 1, 0, 0, 0, 1, 2, 1, 1, 75},
  { 60, "AI BOOST",  4, 1, 0, 0, 0, 1, 2, 1, 1, 76},
  { 48, "DAMAGE MULTIPLIER",  4, 1, 0, 0, 0, 1, 2, 1, 1, 77},
  { 49, "RADAR FUZZER",  2, 1, 0, 0, 0, 1, 2, 1, 0, 78},
  { 50, "HOLO SHIP",  4, 1, 0, 0, 0, 1, 2, 1, 1, 79},
  { 51, "INVINCIBILITY",  4, 1, 0, 0, 0, 1, 2, 1, 1, 80},
  { 52, "FRAGMENTATION BOMB WEAPON",  2, 1, 0, 0, 0, 1, 2, 1, 1, 83},
  { 53, "FRAGMENTATION BOMB",  7, 1, 0, 0, 0, 1, 2, 0, 0, 84},
  { 54, "FRAGMENTATION BOMB AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 85},
  { 55, "MPL WEAPON",  9, 1, 1, 0, 0, 0, 2, 0, 0, 86},
  { 56, "MULTIPLE PARTICLE LAUNCHER",  4, 1, 0, 0, 0, 1, 2, 1, 1, 87},
  { 57, "MULTIPLE PARTICLE LAUNCHER AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 88},
  { 61, "DAM WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 89},
  { 62, "DISTANCE ACTIVATED MISSILE",  4, 1, 0, 0, 0, 1, 2, 1, 1, 90},
  { 63, "DISTANCE ACTIVATED MISSILE AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 91},
  { 64, "MISSILE 1 WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 92},
  { 65, "MISSILE 1",  4, 1, 0, 0, 0, 1, 2, 1, 1, 93},
  { 66, "MISSILE 1 AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 94},
  { 67, "MISSILE 2 WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 95},
  { 68, "MISSILE 2",  4, 1, 0, 0, 0, 1, 2, 1, 1, 96},
  { 69, "MISSILE 2 AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 97},
  { 70, "MISSILE 3 WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 98},
  { 71, "MISSILE 3",  4, 1, 0, 0, 0, 1, 2, 1, 1, 99},
  { 72, "MISSILE 3 AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 100},
  { 73, "PHOTON TORPEDOE WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 101},
  { 74, "PHOTON TORPEDOE",  4, 1, 0, 0, 0, 1, 2, 1, 1, 102},
  { 75, "PHOTON TORPEDOE AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 103},
  { 76, "PLASMA BOMB WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 104},
  { 77, "PLASMA BOMB",  4, 1, 0, 0, 0, 1, 2, 1, 1, 105},
  { 78, "PLASMA BOMB AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 106},
  { 79, "FIRE BALL WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 107},
  { 80, "FIRE BALL",  4, 1, 0, 0, 0, 1, 2, 1, 1, 108},
  { 81, "FIRE BALL AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 109},
  { 82, "ELECTRIC DETONATER WEAPON",  9, 1, 1, 0, 0, 0, 2, 0, 0, 110},
  { 83, "ELECTRIC DETONATER",  4, 1, 0, 0, 0, 1, 2, 1, 1, 111},
  { 84, "ELECTRIC DETONATER AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 112},
  { 85, "BLACK HOLE WEAPON",  9, 1, 1, 0, 0, 0, 2, 0, 0, 113},
  { 86, "BLACK HOLE",  4, 1, 0, 0, 0, 1, 2, 1, 1, 114},
  { 87, "BLACK HOLE AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 115},
  { 88, "FLARE WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 116},
  { 89, "FLARE",  4, 1, 0, 0, 0, 1, 2, 1, 1, 117},
  { 90, "FLARE AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 118},
  { 91, "SHAFT",  4, 1, 0, 0, 0, 1, 2, 1, 1, 119},
  { 92, "PORTABLE CANNON",  4, 1, 0, 0, 1, 1, 2, 1, 1, 120},
  { 93, "MINE",  9, 1, 1, 0, 1, 1, 2, 1, 1, 121},
  { 94, "MINE AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 122},
  { 95, "LASER WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 123},
  { 96, "LASER",  4, 1, 0, 0, 0, 1, 2, 1, 1, 124},
  { 97, "LASER AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 125},
  { 98, "STOPPER WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 126},
  { 99, "STOPPER",  4, 1, 0, 0, 0, 1, 2, 1, 1, 127},
  {100, "STOPPER AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 128},
  {101, "MOSQUITOE PROBE WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 129},
  {102, "MOSQUITOE PROBE",  4, 1, 0, 0, 0, 1, 2, 1, 1, 130},
  {103, "PL WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 131},
  {104, "PARTICULE LAUNCHER",  4, 1, 0, 0, 0, 1, 2, 1, 1, 132},
  {105, "PARTICULE LAUNCHER AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 133},
  {106, "RPL WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 134},
  {107, "ROTARY PARTICULE LAUNCHER",  4, 1, 0, 0, 0, 1, 2, 1, 1, 135},
  {108, "ROTARY PARTICULE LAUNCHER AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 136},
  {109, "MAG BOMB WEAPON",  9, 1, 1, 0, 0, 0, 2, 0, 0, 137},
  {110, "MAGNETIC BOMB",  4, 1, 0, 0, 0, 1, 2, 1, 1, 138},
  {111, "MAGNETIC BOMB AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 139},
  {112, "LASER BEAM WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 140},
  {113, "LASER BEAM AMMO",  4, 1, 0, 0, 0, 1, 2, 1, 1, 141},
  {114, "MAG ANTI LIGHT SPEED WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 142},
  {115, "MAGNETIC ANTI LIGHT SPEED",  4, 1, 0, 0, 0, 1, 2, 1, 1, 143},
  {116, "MAG DESTABILIZER WEAPON",  9, 1, 0, 0, 0, 0, 2, 0, 0, 144},
  {117, "MAGNETIC DESTABILIZER",  4, 1, 0, 0, 0, 1, 2, 1, 1, 145},
  {118, "PARTICULE",  2, 0, 0, 0, 0, 0, 2, 0, 0, 13},
  {119, "DIRT IN SPACE",  1, 0, 0, 0, 0, 0, 2, 0, 0, 14},
  {120, "WATER",  2, 0, 0, 0, 0, 0, 2, 0, 0, 15},
  {121, "RAIN",  2, 0, 0, 0, 0, 0, 2, 0, 0, 16},
  {122, "FOG",  2, 0, 0, 0, 0, 0, 2, 0, 0, 17},
  {123, "NEBULA",  2, 1, 1, 0, 0, 0, 2, 0, 0, 18},
  {124, "TORNADO",  2, 0, 0, 0, 0, 0, 2, 0, 0, 19},
  {125, "SMOG",  2, 0, 0, 0, 0, 0, 2, 0, 0, 20},
  {126, "SMOKE",  2, 0, 0, 0, 0, 0, 2, 0, 0, 21},
  {127, "CLOUDY",  2, 0, 0, 0, 0, 0, 2, 0, 0, 22},
  {128, "SPARK",  2, 0, 0, 0, 0, 0, 2, 0, 0, 23},
  {129, "FIRE",  2, 0, 0, 0, 0, 0, 2, 0, 0, 24},
  {130, "DUST",  2, 0, 0, 0, 0, 0, 2, 0, 0, 25},
  {131, "WORM HOLE",  2, 1, 0, 1, 0, 0, 2, 0, 0, 26},
  {132, "FAKE BACKGROUND",  2, 0, 0, 0, 0, 0, 2, 0, 0, 27},
  {133, "FAKE FOREGROUND",  2, 0, 0, 0, 0, 0, 2, 0, 0, 28},
  {134, "LIGHT",  2, 1, 1, 1, 1, 1, 2, 1, 0, 305},
  {135, "UNIT GATE",  3, 1, 1, 1, 1, 1, 2, 1, 0, 30},
  {136, "AMMO GATE",  3, 1, 1, 1, 1, 1, 2, 1, 0, 31},
  {137, "ENERGY GATE",  3, 1, 1, 1, 1, 1, 2, 1, 0, 32},
  {138, "LOCAL TELEPORTER",  5, 1, 1, 1, 1, 1, 2, 1, 1, 273},
  {139, "SNIPER CANNON",  8, 1, 1, 1, 1, 1, 2, 1, 1, 274},
  {140, "MINER",  6, 1, 1, 1, 1, 1, 2, 1, 1, 275},
  {141, "KAMIKAZE",  6, 1, 1, 1, 1, 1, 2, 1, 1, 276},
  {142, "ANTI TELEPORT",  6, 1, 1, 1, 1, 1, 2, 1, 1, 277},
  {143, "SHELTER",  6, 1, 1, 1, 1, 1, 2, 1, 1, 278},
  {144, "BLADE",  6, 1, 1, 1, 1, 1, 2, 1, 1, 279},
  {145, "SLOWER",  6, 1, 1, 1, 1, 1, 2, 1, 1, 280},
  {146, "SABOTAGE",  6, 1, 1, 1, 1, 1, 2, 1, 1, 281},
  {147, "NUKER",  6, 1, 1, 1, 1, 1, 2, 1, 1, 282},
  {148, "TELEPORT STEALER",  6, 1, 1, 1, 1, 1, 2, 1, 1, 283},
  {149, "MOTHERSHIP",  6, 1, 1, 1, 1, 1, 2, 1, 1, 284},
  {150, "DESTROYER",  6, 1, 1, 1, 1, 1, 2, 1, 1, 285},
  {151, "FIGHTER",  6, 1, 1, 1, 1, 1, 2, 1, 1, 286},
  {152, "INTERCEPTOR",  6, 1, 1, 1, 1, 1, 2, 1, 1, 287},
  {153, "TURRET",  8, 1, 1, 1, 1, 1, 2, 1, 1, 288},
  {154, "SPACE CANNON",  8, 1, 1, 1, 1, 1, 2, 1, 1, 289},
  {155, "CRUISER",  6, 1, 1, 1, 1, 1, 2, 1, 1, 290},
  {156, "SHOCK WAVE",  2, 1, 1, 0, 0, 0, 2, 0, 0, 291},
  {157, "WARP FIELD",  2, 1, 0, 0, 0, 0, 2, 0, 0, 292},
  {158, "FORCE FIELD",  2, 1, 1, 0, 0, 0, 2, 0, 0, 293},
  {159, "ENERGY BOOSTER FIELD", 10, 1, 0, 0, 0, 0, 2, 0, 0, 294},
  {160, "SHIELD BOOSTER FIELD", 10, 1, 0, 0, 0, 0, 2, 0, 0, 295},
  {161, "CLOACKING FIELD", 10, 1, 0, 0, 0, 0, 2, 0, 0, 296},
  {162, "DIMENSIONAL SHIFT FIELD", 10, 1, 0, 0, 0, 0, 2, 0, 0, 297},
  {163, "STEALTH FIELD", 10, 1, 0, 0, 0, 0, 2, 0, 0, 298},
  {164, "SILENCER FIELD", 10, 1, 0, 0, 0, 0, 2, 0, 0, 299},
  {165, "RADAR FIELD", 10, 1, 0, 0, 0, 0, 2, 0, 0, 300},
  {166, "USER CAMERA",  2, 1, 0, 0, 0, 0, 2, 0, 0, 301},
  {167, "MENU",  0, 0, 0, 0, 0, 0, 2, 0, 0, 302},
  {168, "ATMOSPHERE",  2, 0, 0, 0, 0, 0, 2, 0, 0, 235},
  {169, "LENS FLARE",  2, 0, 0, 0, 0, 0, 2, 0, 0, 236},
  {170, "STAR CLUSTER",  2, 0, 0, 0, 0, 0, 2, 0, 0, 237},
  {171, "LIGHT",  2, 0, 0, 0, 0, 0, 2, 1, 0, 364},
  {172, "THRUSTER",  2, 0, 0, 0, 0, 0, 2, 0, 0, 365},
  {173, "TELEPORTER",  2, 1, 1, 1, 1, 1, 1, 1, 0, 366},
  {174, "CONTAINER",  2, 1, 1, 1, 1, 1, 1, 1, 1, 367},
  {175, "RADAR",  2, 1, 1, 1, 1, 1, 1, 1, 0, 368},
  {176, "SHIELD GENERATOR",  2, 1, 1, 1, 1, 1, 1, 1, 0, 369},
  {177, "BEACON",  2, 1, 1, 1, 1, 1, 1, 1, 1, 370},
  {178, "MAP GRID",  2, 0, 0, 0, 0, 0, 2, 0, 0, 371},
};
}

// Overwrites the whole entry of one type, so a second call for the same number replaces the first.
// The keyword tables are not touched: a type defined here is reached by keyword only if
// Analyze_To_Object_Type also names it.
void define_object_type(i32 type, const char *name, i32 class_no, i32 collides,
                        i32 occupies_space, i32 on_radar, i32 attackable, i32 selectable,
                        i32 attr9, i32 takes_damage, i32 movable) {
  // Every array below is indexed by type, so a bad number is reported and nothing is stored.
  if (type < 0 || type >= NOF_OBJECT_TYPE) {
    // Cast to long to match %ld whatever the width of i32; the other messages do the same.
    status_error_message("Invalid object type %ld ", (long)type);
    return;
  }
  // Cuts a name to OBJECT_TYPE_NAME_SIZE - 1 characters and still ends it with a zero byte.
  snprintf(Object_Type.Name[type], OBJECT_TYPE_NAME_SIZE, "%s", name);
  Object_Type.Class[type] = class_no;
  Object_Type.Collides[type] = collides;
  Object_Type.Occupies_Space[type] = occupies_space;
  Object_Type.On_Radar[type] = on_radar;
  Object_Type.Attackable[type] = attackable;
  Object_Type.Selectable[type] = selectable;
  Object_Type.Attr9[type] = attr9;
  Object_Type.Takes_Damage[type] = takes_damage;
  Object_Type.Movable[type] = movable;
}

// Fills Object_Type from the rows, then checks that no type was left out. Adding a type means
// raising NOF_OBJECT_TYPE and adding its row together: with too few rows, the array ends in zeroed
// ones, which would define type 0 again with a null name.
void init_object_types() {
  // Marks every type as undefined. Only Class is marked, as it alone is tested afterwards.
  for (i32 t = 0; t < NOF_OBJECT_TYPE; t++) Object_Type.Class[t] = -2;
  for (const Type_Row &r : Type_Rows)
    define_object_type(r.Type, r.Name, r.Class, r.Collides, r.Occupies_Space, r.On_Radar, r.Attackable,
                       r.Selectable, r.Attr9, r.Takes_Damage, r.Movable);
  // A class still at -2 means that no row carried this number. The type is reported and keeps the
  // -2, which object_type_class then returns.
  for (i32 t = 0; t < NOF_OBJECT_TYPE; t++)
    if (Object_Type.Class[t] == -2) status_error_message("no object definition for %ld ", (long)t);
}

// Builds the keyword-to-type direction from the rows alone, so it does not depend on Object_Type
// being filled. STAR, for example, puts type 0 at index 238 and SUN puts type 5 at index 239.
void init_analyze_to_object_type() {
  for (i32 row = 0; row < NOF_KEYWORD; row++) Analyze_To_Object_Type[row] = -2;
  // Most object types are named by one keyword but a keyword need not name a type: -1 stands for
  // that, and keyword_to_object_type turns it into NO_OBJECT_TYPE. Zero could not serve, being the
  // type number of STAR.
  for (i32 row = 0; row < NOF_KEYWORD; row++) Analyze_To_Object_Type[row] = -1;
  // The range test keeps a keyword number outside the table from writing past it; such a row is
  // passed over here, and its type turns up as not found in the reverse pass.
  for (const Type_Row &r : Type_Rows)
    if (r.Keyword >= 0 && r.Keyword < NOF_KEYWORD) Analyze_To_Object_Type[r.Keyword] = r.Type;
  for (i32 row = 0; row < NOF_KEYWORD; row++)
    if (Analyze_To_Object_Type[row] == -2)
      status_error_message("no Analyze_To_Object_Type definition for %ld '%s' ", (long)row, Keyword_Table[row]);
}

// Inverts Analyze_To_Object_Type by searching it once for each type, so that table must be
// complete first. The cost is up to NOF_OBJECT_TYPE times NOF_KEYWORD steps, paid when the tables
// are built so that later look-ups are a single index.
void build_object_type_to_analyze() {
  for (i32 t = 0; t < NOF_OBJECT_TYPE; t++) {
    i32 found = -1;
    // Stops at the first match, so if several keywords named one type, the lowest row would be the
    // answer.
    for (i32 row = 0; row < NOF_KEYWORD && found < 0; row++)
      if (Analyze_To_Object_Type[row] == t) found = row;
    if (found < 0) {
      // Row 0 is stored as a usable index, not -1. A caller of object_type_to_keyword therefore
      // cannot tell such a type from one really named by row 0; the message is the only sign.
      Object_Type_To_Analyze[t] = 0;
      status_error_message("Object_type not found in analyze %ld ", (long)t);
    } else {
      Object_Type_To_Analyze[t] = found;
    }
  }
}

// Order matters for the last step: build_object_type_to_analyze reads what
// init_analyze_to_object_type wrote. The two init steps in between read only the constant rows and
// do not depend on each other.
void init_definition_reader() {
  reset_iolib();
  init_analyze_to_object_type();
  init_object_types();
  build_object_type_to_analyze();
}

// ---------------------------------------------------------------- look-ups

static i32 valid_type(i32 type, const char *what) {
  // Shared range check of the look-ups by type. A failure is logged under the name of the calling
  // look-up and leaves the fallback value to the caller, so a bad number never indexes a table.
  if (type >= 0 && type < NOF_OBJECT_TYPE) return 1;
  debug_log("%s: object type %ld out of range", what, (long)type);
  return 0;
}

i32 keyword_to_object_type(i32 row) {
  // No log entry here, unlike the look-ups by type: a keyword that names no object type is an
  // ordinary case.
  if (row < 0 || row >= NOF_KEYWORD) return NO_OBJECT_TYPE;
  i32 type = Analyze_To_Object_Type[row];
  // Tests the stored value as well as the index, so the -1 entries and any number outside the type
  // range both come back as NO_OBJECT_TYPE. Keyword 247 gives 13.
  return (type >= 0 && type < NOF_OBJECT_TYPE) ? type : NO_OBJECT_TYPE;
}

i32 object_type_to_keyword(i32 type) {
  // Out of range gives -1, which differs from the 0 stored for a type without a keyword.
  return valid_type(type, "object_type_to_keyword") ? Object_Type_To_Analyze[type] : -1;
}

i32 object_type_class(i32 type) {
  // The fallback equals the mark of an undefined type, so one comparison with -2 covers both
  // cases.
  return valid_type(type, "object_type_class") ? Object_Type.Class[type] : -2;
}

const char *object_type_name(i32 type) {
  // Points into the table itself, not to a copy, so defining the type again changes the text
  // behind a pointer kept by the caller. The result is never null.
  return valid_type(type, "object_type_name") ? Object_Type.Name[type] : "";
}

// Two steps, object to type and type to value, each with its own range check. The table must be a
// column of Object_Type, since it is indexed up to NOF_OBJECT_TYPE - 1. For an object of type 13,
// Occupies_Space gives 1 and Attackable gives 0.
static i32 attribute(const i32 *table, i32 object, const char *what) {
  // The bound is taken from the array's own size, so it follows a change of that size. It does not
  // tell whether the object's slot is in use.
  if (object < 0 || object >= (i32)(sizeof Object_Type_No / sizeof Object_Type_No[0])) {
    debug_log("%s: object %ld out of range", what, (long)object);
    return 0;
  }
  i32 type = Object_Type_No[object];
  // A type number out of range reads as 0, so the object counts as lacking the attribute and the
  // caller needs no separate check.
  return valid_type(type, what) ? table[type] : 0;
}

i32 object_occupies_space(i32 object) { return attribute(Object_Type.Occupies_Space, object, "object_occupies_space"); }
i32 object_on_radar(i32 object) { return attribute(Object_Type.On_Radar, object, "object_on_radar"); }
i32 object_is_attackable(i32 object) { return attribute(Object_Type.Attackable, object, "object_is_attackable"); }
i32 object_is_selectable(i32 object) { return attribute(Object_Type.Selectable, object, "object_is_selectable"); }
// Not a yes or no value: the rows hold 1 or 2, so with the tables filled from them a 0 means that
// the object or its type was out of range.
i32 object_attr9(i32 object) { return attribute(Object_Type.Attr9, object, "object_attr9"); }
i32 object_takes_damage(i32 object) { return attribute(Object_Type.Takes_Damage, object, "object_takes_damage"); }
i32 object_is_movable(i32 object) { return attribute(Object_Type.Movable, object, "object_is_movable"); }
