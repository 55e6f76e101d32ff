#include "game/placeholders.h"

#include <cstdint>
#include "core/objtypes.h"
#include "core/report.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/predicates.h"
#include "world/neighbours.h"
#include "graphics/messages.h"
#include "world/objects.h"

// ---------------------------------------------------------------- game loop
Fleet_Record Fleet[16];
const i32 Weapon_Supply_Refill[25] = {0, 20, 10, 10, 10, 30, 30, 30, 30, 30, 30, 30, 30,
                                      30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
i32 Player_Fleet = 0;
i32 Local_Player = 0;
i32 Current_View = 10;

void count_fleet_units(i32 fleet) {
  log_placeholder_once("count_fleet_units");
  if (fleet < 0 || fleet >= NOF_FLEETS) return;
  Fleet_Record &f = Fleet[fleet];
  u32 n = 0;
  for (u32 o = f.First_Object; o <= f.Last_Object && o < static_cast<u32>(MAX_OBJECTS) && f.Last_Object != 0; ++o)
    if (Object_Active[o] == 1 && Object_Parent[o] == ROOT_PARENT) ++n;
  f.Nof_Units = n;
}

void record_kill(i32 killer, i32 victim) {
  log_placeholder_once("record_kill");
  report_service("record_kill", {killer, victim});
}

void leave_player_ship() {
  log_placeholder_once("leave_player_ship");
  const u32 p = Player_Object;
  if (p >= static_cast<u32>(MAX_OBJECTS) || Object_Team_Ordered[p] != 0) return;
  Object_Team_Ordered[p] = 1;
  set_target(static_cast<i32>(p), 0, 1);
  set_default_strategy(static_cast<i32>(p));
  Player_Object = 0;
}

void select_start_view() {
  log_placeholder_once("select_start_view");
  Current_View = (pilot_game_style() == 3 || current_mission_type() == 1) ? 3 : 10;
}

void set_chase_view() {
  log_placeholder_once("set_chase_view");
  Current_View = 8;
}

void cancel_speed_matching() { log_placeholder_once("cancel_speed_matching"); }

void set_cockpit_message(i32 code, i32 parameter) {
  log_placeholder_once("set_cockpit_message");
  report_service("set_cockpit_message", {code, parameter});
}

void select_best_weapon(i32, i32) { log_placeholder_once("select_best_weapon"); }

const char *game_message(i32) {
  log_placeholder_once("game_message");
  return "";
}

// ---------------------------------------------------------------- motion and flight
i32 Point_Pitch = 0, Point_Yaw = 0;

void angles_to_point(i32, const i32 *, i32) {
  log_placeholder_once("angles_to_point");
  Point_Pitch = 0;
  Point_Yaw = 0;
}

void make_a_copy(i32) { log_placeholder_once("make_a_copy"); }

// ---------------------------------------------------------------- weapons and hits
void change_energy(i32 object, i32 amount) {
  log_placeholder_once("change_energy");
  if (object < 0 || object >= MAX_OBJECTS) return;
  i64 e = static_cast<i64>(Object_Energy[object]) + amount;
  if (e > Object_Max_Energy[object]) e = Object_Max_Energy[object];
  if (e < 0) e = 0;
  Object_Energy[object] = static_cast<i32>(e);
}

void explode_object(i32 object) {
  log_placeholder_once("explode_object");
  report_service("explode_object", {object});
}

i32 is_root_unit(i32 object) {
  return (is_unit(object) && Object_Parent[object] == ROOT_PARENT) ? 1 : 0;
}

i32 is_allied_unit(i32 fleet, i32 object) {
  if (fleet < 0 || fleet >= NOF_FLEETS || object < 0 || object >= MAX_OBJECTS) return 0;
  u8 of = Object_Fleet_No[object];
  return (of < NOF_FLEETS && Fleet[fleet].Ally[of] != 0 && Object_Type_No[object] != 27 &&
          object_is_attackable(object)) ? 1 : 0;
}

i32 is_enemy(i32 fleet, i32 object) {
  if (fleet < 0 || fleet >= NOF_FLEETS || object < 0 || object >= MAX_OBJECTS) return 0;
  if (Object_Type_No[object] == 27) return 1;
  u8 of = Object_Fleet_No[object];
  return (of < NOF_FLEETS && Fleet[fleet].Ally[of] == 0 && object_is_attackable(object)) ? 1 : 0;
}

void scale_object_shape(i32, i32, const i32 *, const i32 *) { log_placeholder_once("scale_object_shape"); }

// ---------------------------------------------------------------- collisions
void find_gate_spot(const i32 *gate, i32 *out, i32) {
  log_placeholder_once("find_gate_spot");
  for (i32 a = 0; a < 3; ++a) out[a] = gate[a];
}

void find_spot_near(const i32 *centre, i32 *out, i32) {
  log_placeholder_once("find_spot_near");
  for (i32 a = 0; a < 3; ++a) out[a] = centre[a];
}

// ---------------------------------------------------------------- AI
void set_default_strategy(i32) { log_placeholder_once("set_default_strategy"); }
void set_default_strategy_by_type(i32) { log_placeholder_once("set_default_strategy_by_type"); }
