// The named numbers that world files, object records, network updates and
// "SETUP.CFG" store: renaming or reordering a constant must not change what
// it means in a file written before.
#include <gtest/gtest.h>

#include "platform/startup.h"
#include "world/effect_slots.h"
#include "world/strategies.h"

namespace {

// Both members are long so that constants from different headers fit one table and are compared as
// the same type.
struct Stored {
  long name;
  long stored;
};

// A wrong row is reported and the loop goes on, so one run shows all mismatches. The row in the
// message counts from 0 in table order and is not the stored number: row 7 of the strategies table
// is STRATEGY_DOGFIGHT, stored as 9.
void expect_stored(const Stored *rows, int n) {
  for (int k = 0; k < n; ++k) EXPECT_EQ(rows[k].name, rows[k].stored) << "row " << k;
}

TEST(StoredNumbers, StrategiesKeepTheNumbersObjectRecordsHold) {
  // The numbers 7, 8, 12, 14 and 19 have no row here, and closing such a gap would renumber the
  // strategies after it. NOF_STRATEGIES is therefore the last number plus one (50 + 1 = 51), not a
  // count of the names.
  const Stored rows[] = {
      {STRATEGY_PENDING_ATTACK, 0},   {STRATEGY_SLOW_HOMING, 1},       {STRATEGY_HOMING_WEAPON, 2},
      {STRATEGY_EXPLOSION, 3},        {STRATEGY_WAYPOINTS, 4},         {STRATEGY_GUARD, 5},
      {STRATEGY_PATROL, 6},           {STRATEGY_DOGFIGHT, 9},          {STRATEGY_KEEP_STATION, 10},
      {STRATEGY_BREAK_OFF, 11},       {STRATEGY_EVADE, 13},            {STRATEGY_FLY_PAST, 15},
      {STRATEGY_RACE, 16},            {STRATEGY_DEBRIS, 17},           {STRATEGY_HOLD_AND_FIRE, 18},
      {STRATEGY_SPEED_CYCLING, 20},   {STRATEGY_RACE_CLIMB, 21},       {STRATEGY_FORMATION, 22},
      {STRATEGY_APPROACH_TAIL, 23},   {STRATEGY_RETURN_TO_PLAYGROUND, 24}, {STRATEGY_COLLAPSING_SHIELD, 25},
      {STRATEGY_CHASE, 26},           {STRATEGY_RACE_REVERSE, 27},     {STRATEGY_STAY, 28},
      {STRATEGY_GO_TO_POINT, 29},     {STRATEGY_LOCAL_TELEPORTER, 30}, {STRATEGY_BACK_OFF, 31},
      {STRATEGY_LAY_MAG_BOMB, 32},    {STRATEGY_AREA_SHOT, 33},        {STRATEGY_REVERSE_AFTER_SHOT, 34},
      {STRATEGY_KAMIKAZE, 35},        {STRATEGY_LAY_MINES, 36},        {STRATEGY_GATE_JAMMER, 37},
      {STRATEGY_ENERGY_DRAIN, 38},    {STRATEGY_STRAIGHT_SHOT, 39},    {STRATEGY_STUCK_MAG_BOMB, 40},
      {STRATEGY_PROBE, 41},           {STRATEGY_MINE, 42},             {STRATEGY_ELECTRIC_ARC, 43},
      {STRATEGY_LASER_BEAM, 44},      {STRATEGY_SHOCK_WAVE, 45},       {STRATEGY_STAND_AND_FIGHT, 46},
      {STRATEGY_GENERATED, 47},       {STRATEGY_BLADE_CHARGE, 48},     {STRATEGY_ORBIT, 49},
      {STRATEGY_TIMED, 50},           {LAST_STRATEGY, 50},             {NOF_STRATEGIES, 51},
  };
  // The division counts the rows, so a new row is checked without a count to update. It has to be
  // done here, where rows is still an array; inside expect_stored it is only a pointer.
  expect_stored(rows, sizeof rows / sizeof rows[0]);
}

TEST(StoredNumbers, EffectSlotsAndStatesKeepTheirRecordValues) {
  // Two separate series share this table: slots 0 to 9 with their count, then states 0 to 8. The
  // row number in a failure tells them apart, since a value such as 3 occurs in both.
  const Stored rows[] = {
      {CLOAK_SLOT, 0},          {STEALTH_SLOT, 1},         {SHIELD_BOOST_SLOT, 2},   {DIMENSIONAL_SHIFT_SLOT, 3},
      {SHIELD_BOOSTER_SLOT, 4}, {FORCE_FIELD_SLOT, 5},     {WARP_FIELD_SLOT, 6},     {ELECTRIC_FIELD_SLOT, 7},
      {MATERIALISE_SLOT, 8},    {DEMATERIALISE_SLOT, 9},   {NOF_EFFECT_SLOTS, 10},
      {EFFECT_NONE, 0},         {EFFECT_READY, 1},         {EFFECT_SWITCHING_ON_OWN, 2},
      {EFFECT_SWITCHING_ON_BOTH, 3}, {EFFECT_SWITCHING_ON_OUTSIDE, 4}, {EFFECT_ENGAGED_OWN, 5},
      {EFFECT_ENGAGED_BOTH, 6}, {EFFECT_ENGAGED_OUTSIDE, 7}, {EFFECT_SWITCHING_OFF, 8},
  };
  expect_stored(rows, sizeof rows / sizeof rows[0]);
  // Each switching-on state has the engaged state of the same source.
  EXPECT_EQ(EFFECT_SWITCHING_ON_OWN + EFFECT_ON_TO_ENGAGED, EFFECT_ENGAGED_OWN);
  // With the states fixed above, the offset has to be 3: 2 + 3 = 5, 3 + 3 = 6 and 4 + 3 = 7.
  // Moving one state of a pair without the other breaks this sum.
  EXPECT_EQ(EFFECT_SWITCHING_ON_BOTH + EFFECT_ON_TO_ENGAGED, EFFECT_ENGAGED_BOTH);
  EXPECT_EQ(EFFECT_SWITCHING_ON_OUTSIDE + EFFECT_ON_TO_ENGAGED, EFFECT_ENGAGED_OUTSIDE);
  // The loop runs one past the last state, 8, so that 9 is seen to belong to neither group, like
  // 0, 1 and 8.
  for (int s = 0; s <= 9; ++s) {
    EXPECT_EQ(is_engaged_state(s), s >= 5 && s <= 7) << s;
    EXPECT_EQ(is_switching_on_state(s), s >= 2 && s <= 4) << s;
  }
}

TEST(StoredNumbers, SetupEntriesAreTheirPlacesInTheSettingsFile) {
  // The places run from 0 to 13 without a gap. An entry inserted after SETUP_MAP_DISTANCE would
  // push SETUP_SPACE_HEARING_RANGE from 6 to 7, and so on for each later row.
  const Stored rows[] = {
      {SETUP_POINTER_LIGHT_RADIUS, 0},   {SETUP_HIGHLIGHT_LIGHT_RADIUS, 1}, {SETUP_HIGHLIGHT_LIGHTS_DEPTH, 2},
      {SETUP_HIGHLIGHT_LIGHTS_RADIUS, 3}, {SETUP_POINTER_LIGHT_SCALE, 4},   {SETUP_MAP_DISTANCE, 5},
      {SETUP_SPACE_HEARING_RANGE, 6},    {SETUP_MAP_HEARING_RANGE, 7},      {SETUP_SMALL_OBSTACLE_PASS, 8},
      {SETUP_LARGE_OBSTACLE_PASS, 9},    {SETUP_EXPLOSION_SPRITES, 10},     {SETUP_DOT_DEBRIS, 11},
      {SETUP_POLYGON_DEBRIS, 12},        {SETUP_MULTI_POLYGON_DEBRIS, 13},
  };
  expect_stored(rows, sizeof rows / sizeof rows[0]);
}

}  // namespace
