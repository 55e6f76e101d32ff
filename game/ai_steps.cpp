// The unit strategies' steps are not built yet: each logs once and does
// nothing, so a unit in such a strategy keeps its course and speed.
#include "game/ai_steps.h"

#include "graphics/messages.h"

void step_pending_attack(i32) { log_placeholder_once("step_pending_attack"); }
void step_dogfight(i32) { log_placeholder_once("step_dogfight"); }
void step_keep_station(i32) { log_placeholder_once("step_keep_station"); }
void step_break_off(i32) { log_placeholder_once("step_break_off"); }
void step_evade(i32) { log_placeholder_once("step_evade"); }
void step_fly_past(i32) { log_placeholder_once("step_fly_past"); }
void step_hold_and_fire(i32) { log_placeholder_once("step_hold_and_fire"); }
void step_approach_tail(i32) { log_placeholder_once("step_approach_tail"); }
void step_chase(i32) { log_placeholder_once("step_chase"); }
void step_stay(i32) { log_placeholder_once("step_stay"); }
void step_back_off(i32) { log_placeholder_once("step_back_off"); }
void step_stand_and_fight(i32) { log_placeholder_once("step_stand_and_fight"); }
void step_local_teleporter(i32) { log_placeholder_once("step_local_teleporter"); }
void step_lay_mag_bomb(i32) { log_placeholder_once("step_lay_mag_bomb"); }
void step_area_shot(i32) { log_placeholder_once("step_area_shot"); }
void step_reverse_after_shot(i32) { log_placeholder_once("step_reverse_after_shot"); }
void step_kamikaze(i32) { log_placeholder_once("step_kamikaze"); }
void step_gate_jammer(i32) { log_placeholder_once("step_gate_jammer"); }
void step_energy_drain(i32) { log_placeholder_once("step_energy_drain"); }
void step_blade_charge(i32) { log_placeholder_once("step_blade_charge"); }
void step_waypoints(i32) { log_placeholder_once("step_waypoints"); }
void step_guard(i32) { log_placeholder_once("step_guard"); }
void step_patrol(i32) { log_placeholder_once("step_patrol"); }
void step_race(i32) { log_placeholder_once("step_race"); }
void step_speed_cycling(i32) { log_placeholder_once("step_speed_cycling"); }
void step_race_climb(i32) { log_placeholder_once("step_race_climb"); }
void step_formation(i32) { log_placeholder_once("step_formation"); }
void step_return_to_playground(i32) { log_placeholder_once("step_return_to_playground"); }
void step_race_reverse(i32) { log_placeholder_once("step_race_reverse"); }
void step_go_to_point(i32) { log_placeholder_once("step_go_to_point"); }
void step_lay_mines(i32) { log_placeholder_once("step_lay_mines"); }
