// The ship module's start-up and the tables it builds, and the headings of
// wandering ships.
#include "game/shipmodule.h"

#include "core/angles.h"
#include "core/fixed.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "world/neighbours.h"
#include "world/objects.h"

i32 Sound_Direction_Slope = 495573149;
i32 Sound_Direction_Base = 677283305;
u8 Default_No_Target_Strategy[NOF_STRATEGIES];

namespace {

// Marks entries not yet filled in; the last loop of init_default_no_target_strategy looks for it.
constexpr u8 UNDEFINED_STRATEGY = 51;
// 2.30 fixed-point values: each is the fraction times 2 to the power 30.
constexpr i32 POINT_6 = 644245094, ONE_POINT_3 = 1395864371, POINT_8 = 858993459;

// A turn of 455..2048 units either way; 0 from the even draw is the
// negative range.
i32 random_wander_turn() {
  if (random_between(0, 1) == 0) return random_between(-2048, -455);
  return random_between(455, 2048);
}

}  // namespace

void init_ship_module() {
  reset_sound_channels();
  init_default_no_target_strategy();
  Sound_Direction_Slope = ratio_2_30(POINT_6, ONE_POINT_3);
  Sound_Direction_Base = FIXED_ONE_2_30 - mul_2_30(POINT_8, Sound_Direction_Slope);
}

void end_ship_module() {}

// The order matters: every entry is first marked, then set to its own strategy, and only then are
// the exceptions overwritten. The final loop replaces any mark that is left, so the table ends up
// without one.
void init_default_no_target_strategy() {
  for (u8 &s : Default_No_Target_Strategy) s = UNDEFINED_STRATEGY;
  for (i32 s = 0; s < NOF_STRATEGIES; s++) Default_No_Target_Strategy[s] = static_cast<u8>(s);
  // These fall back to a pending attack order, which leads to the type's own strategy.
  for (i32 s : {STRATEGY_UNUSED_7, STRATEGY_DOGFIGHT, STRATEGY_KEEP_STATION, STRATEGY_BREAK_OFF, STRATEGY_UNUSED_12,
                STRATEGY_EVADE, STRATEGY_UNUSED_14, STRATEGY_FLY_PAST, STRATEGY_APPROACH_TAIL, STRATEGY_CHASE,
                STRATEGY_LAY_MAG_BOMB, STRATEGY_KAMIKAZE, STRATEGY_STAND_AND_FIGHT, STRATEGY_BLADE_CHARGE})
    Default_No_Target_Strategy[s] = STRATEGY_PENDING_ATTACK;
  for (i32 s = 0; s < NOF_STRATEGIES; s++) {
    if (Default_No_Target_Strategy[s] != UNDEFINED_STRATEGY) continue;
    status_error_message("no Default_No_Target_Strategy[%ld] defined...", static_cast<long>(s));
    Default_No_Target_Strategy[s] = STRATEGY_PENDING_ATTACK;
  }
}

void apply_default_no_target_strategy(i32 obj) {
  u8 s = Object_Strategy[obj];
  // A strategy number beyond the table takes the pending attack instead of reading past the end.
  Object_Strategy[obj] = s < NOF_STRATEGIES ? Default_No_Target_Strategy[s] : u8{STRATEGY_PENDING_ATTACK};
}

// Types not listed here hold their place and fire.
void special_unit_strategy(i32 obj) {
  i32 strategy = STRATEGY_HOLD_AND_FIRE;
  switch (Object_Type_No[obj]) {
    case 138: strategy = STRATEGY_LOCAL_TELEPORTER; break;   // LOCAL TELEPORTER
    case 142: strategy = STRATEGY_GATE_JAMMER; break;        // ANTI TELEPORT
    case 148: strategy = STRATEGY_ENERGY_DRAIN; break;       // TELEPORT STEALER
    default: break;
  }
  set_strategy(obj, strategy);
}

void set_random_wander_heading(i32 obj) {
  // With 16384 units to the full turn, the pitch stays within about 80 degrees of level, while the
  // yaw may be any heading.
  Object_Desired_Pitch[obj] = random_between(-3640, 3640);
  Object_Desired_Yaw[obj] = random_between(0, 16383);
}

// Turns yaw by about 10 to 45 degrees either way, but steers a steep pitch back towards level.
void change_wander_heading(i32 obj) {
  i32 pitch = Object_Desired_Pitch[obj];
  i32 pitch_change;
  // Within 45 degrees of level the pitch may turn either way. From 2048 to 8192 it is lowered, so
  // 3000 may become 2000; above that it is raised towards 16384, which is level again, so 13000
  // may become 14000.
  if (pitch < 2048 || pitch > 14336) pitch_change = random_wander_turn();
  else if (pitch <= 8192) pitch_change = random_between(-2048, -455);
  else pitch_change = random_between(455, 2048);
  i32 yaw_change = random_wander_turn();
  Object_Desired_Pitch[obj] = add_angles(pitch, pitch_change);
  Object_Desired_Yaw[obj] = add_angles(Object_Desired_Yaw[obj], yaw_change);
}
