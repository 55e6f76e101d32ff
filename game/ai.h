// The AI brain: the strategy choosers, target search and holding attack,
// the per-object AI step with its target upkeep and the steps of weapon
// objects in flight, the per-step update of beams, arcs and flown
// distances, and the target choices of the player and the computer.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- choosers
// The stored combat mode; a stored 0 draws 1..3 at every call.
i32 get_combat_mode(i32 object);
// What an idle unit does; a non-unit only logs.
void set_default_strategy(i32 object);
// What a unit does once its target is gone.
void set_default_strategy_by_type(i32 object);
// The attack strategy for the current target.
void choose_attack_strategy(i32 object);
// The manoeuvre after a pass at the target.
void choose_evasive_strategy(i32 object);
// After a team combat-mode order, once the new mode is stored.
void apply_combat_mode_strategy(i32 object);
// FIGHTER or INTERCEPTOR.
i32 is_fighter_type(i32 object);

// ---------------------------------------------------------------- search
// The rationed scan for the lowest-numbered enemy in range (forced).
void search_target(i32 object);
// Hold position and fire at what comes into range.
void attack_target(i32 object);
// Fire when the shot would go toward the target.
void fire_when_aimed(i32 object);
// outside_playground of the object's position (the border is inside).
i32 object_outside_playground(i32 object);
// lo <= a <= hi, or, when lo >= hi, the window wraps through 0.
i32 in_angle_window(i32 a, i32 lo, i32 hi);
// Pitch_Offset and Yaw_Offset both within the object's firing cone.
i32 aim_within_firing_cone(i32 object);

// ---------------------------------------------------------------- brain
// One AI step of one object: target upkeep and aim, then its strategy.
void execute_strategy(i32 object);
// A number in 2 .. Nof_Universe_Object - 1 (and inside the tables).
i32 is_universe_object(i32 object);
typedef void (*Strategy_Step_Fn)(i32 object);
// The step a strategy number runs, null for those that do nothing.
Strategy_Step_Fn ai_step_of(i32 strategy);
// The steps of weapon objects in flight.
void step_slow_homing(i32 object);      // 1
void step_homing_weapon(i32 object);    // 2
void step_straight_shot(i32 object);    // 39
void step_stuck_mag_bomb(i32 object);   // 40
void step_probe(i32 object);            // 41
void step_mine(i32 object);             // 42

// ---------------------------------------------------------------- per step
// Once per simulation step after the moves: flown distances, arcs, beams.
void update_special_objects();
void update_laser_beam(i32 object);
// The AI steps of timed objects: debris and disabled units, electric arcs,
// shock waves, fires and other objects that end at their time.
void step_debris(i32 object);
void step_electric_arc(i32 object);
void step_shock_wave(i32 object);
void step_timed_object(i32 object);

// ---------------------------------------------------------------- targets
i32 find_own_unit_in_view();
void target_object_in_view();
void select_next_target(i32 step);
void select_nearest_target();
i32 choose_ai_target(i32 object, i32 range);
i32 attack_nearest_enemy(i32 object, i32 distance, i32 excluded_class);
void send_idle_defender(i32 fleet, i32 attacker);
void pick_intro_target();
