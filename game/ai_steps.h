// One AI step per strategy for the unit strategies: combat, special
// attacks and movement. The brain dispatches to these; each reads the aim
// and distance the brain's target upkeep has just left.
#pragma once
#include "core/types.h"

// The dogfight's rule tables. They read only the scratch values of the
// same AI step (Target_Distance, the lead errors, the aim and offsets) and
// the two ships' angles, and write only the desired angles and the mode:
// 2 speed up, 0 slow down, 1 hold a distance.
void dogfight_yaw(i32 object, i32 &speed_mode);
void dogfight_pitch(i32 object);

// combat
void step_pending_attack(i32 object);      // 0
void step_dogfight(i32 object);            // 9
void step_keep_station(i32 object);        // 10
void step_break_off(i32 object);           // 11
void step_evade(i32 object);               // 13
void step_fly_past(i32 object);            // 15
void step_hold_and_fire(i32 object);       // 18
void step_approach_tail(i32 object);       // 23
void step_chase(i32 object);               // 26
void step_stay(i32 object);                // 28
void step_back_off(i32 object);            // 31
void step_stand_and_fight(i32 object);     // 46
// special attacks
void step_local_teleporter(i32 object);    // 30
void step_lay_mag_bomb(i32 object);        // 32
void step_area_shot(i32 object);           // 33
void step_reverse_after_shot(i32 object);  // 34
void step_kamikaze(i32 object);            // 35
void step_gate_jammer(i32 object);         // 37
void step_energy_drain(i32 object);        // 38
void step_blade_charge(i32 object);        // 48
// movement
void step_waypoints(i32 object);           // 4
void step_guard(i32 object);               // 5
void step_patrol(i32 object);              // 6
void step_race(i32 object);                // 16
void step_speed_cycling(i32 object);       // 20
void step_race_climb(i32 object);          // 21
void step_formation(i32 object);           // 22
void step_return_to_playground(i32 object);  // 24
void step_race_reverse(i32 object);        // 27
void step_go_to_point(i32 object);         // 29
void step_lay_mines(i32 object);           // 36
