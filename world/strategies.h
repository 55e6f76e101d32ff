// The strategy numbers an object's Object_Strategy holds: what its AI step
// does. Numbers without a step of their own (7, 8, 12, 14, 19 and above 50)
// take the default strategy when they come up.
#pragma once
#include "core/types.h"

enum Strategy : i32 {
  STRATEGY_PENDING_ATTACK = 0,      // drop the target, stop, take the type's standard strategy
  STRATEGY_SLOW_HOMING = 1,         // re-aim every 46 ticks, vanish at range + 2000
  STRATEGY_HOMING_WEAPON = 2,       // missiles, torpedoes, bombs
  STRATEGY_EXPLOSION = 3,           // explosion sprite: nothing
  STRATEGY_WAYPOINTS = 4,           // follow the waypoint run
  STRATEGY_GUARD = 5,               // follow waypoints, search for a target
  STRATEGY_PATROL = 6,              // as the guard
  STRATEGY_UNUSED_7 = 7,
  STRATEGY_UNUSED_8 = 8,
  STRATEGY_DOGFIGHT = 9,
  STRATEGY_KEEP_STATION = 10,       // close to half range and keep there
  STRATEGY_BREAK_OFF = 11,          // one step, then approach the tail
  STRATEGY_UNUSED_12 = 12,
  STRATEGY_EVADE = 13,              // jink away from a target that faces the ship
  STRATEGY_UNUSED_14 = 14,
  STRATEGY_FLY_PAST = 15,
  STRATEGY_RACE = 16,               // fly the waypoint course
  STRATEGY_DEBRIS = 17,             // tumbling debris or disabled unit, ends at its time
  STRATEGY_HOLD_AND_FIRE = 18,
  STRATEGY_UNUSED_19 = 19,
  STRATEGY_SPEED_CYCLING = 20,      // speed steps with random headings
  STRATEGY_RACE_CLIMB = 21,         // climb over the track after a collision
  STRATEGY_FORMATION = 22,          // fly in formation on the leader
  STRATEGY_APPROACH_TAIL = 23,
  STRATEGY_RETURN_TO_PLAYGROUND = 24,
  STRATEGY_COLLAPSING_SHIELD = 25,
  STRATEGY_CHASE = 26,              // chase at full speed
  STRATEGY_RACE_REVERSE = 27,       // reverse after a collision
  STRATEGY_STAY = 28,               // take the standard strategy, hold and fire
  STRATEGY_GO_TO_POINT = 29,
  STRATEGY_LOCAL_TELEPORTER = 30,   // mining and supply service, hold and fire
  STRATEGY_BACK_OFF = 31,           // back off from a target that is too close
  STRATEGY_LAY_MAG_BOMB = 32,
  STRATEGY_AREA_SHOT = 33,          // close in and fire an area weapon from a standstill
  STRATEGY_REVERSE_AFTER_SHOT = 34,
  STRATEGY_KAMIKAZE = 35,
  STRATEGY_LAY_MINES = 36,          // waypoint run, a mine at each waypoint
  STRATEGY_GATE_JAMMER = 37,
  STRATEGY_ENERGY_DRAIN = 38,
  STRATEGY_STRAIGHT_SHOT = 39,      // explode at range
  STRATEGY_STUCK_MAG_BOMB = 40,     // explode after 2730 ticks
  STRATEGY_PROBE = 41,              // hover over the target and sting it
  STRATEGY_MINE = 42,               // drift 3000, wait, home in
  STRATEGY_ELECTRIC_ARC = 43,       // vanish after 910 ticks
  STRATEGY_LASER_BEAM = 44,         // updated every step, nothing in the brain
  STRATEGY_SHOCK_WAVE = 45,         // removed once fully grown
  STRATEGY_STAND_AND_FIGHT = 46,
  STRATEGY_GENERATED = 47,          // generated object: nothing
  STRATEGY_BLADE_CHARGE = 48,       // charge behind a force field
  STRATEGY_ORBIT = 49,              // moved by the motion, nothing in the brain
  STRATEGY_TIMED = 50,              // switched off at its time
};

constexpr i32 LAST_STRATEGY = STRATEGY_TIMED;
constexpr i32 NOF_STRATEGIES = LAST_STRATEGY + 1;
