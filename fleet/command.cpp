#include "fleet/command.h"

#include "game/neighbours.h"
#include "graphics/messages.h"

// There is no command screen yet, so there are no panels to redraw.
void refresh_command_panels() { log_placeholder_once("refresh_command_panels"); }

// No voice files are known yet: no names, no slots, no race voices.
void build_voice_names() { log_placeholder_once("build_voice_names"); }

void clear_voice_slots() { log_placeholder_once("clear_voice_slots"); }

void count_race_voices() { log_placeholder_once("count_race_voices"); }

// Background task 2: no voice slots to play or free yet.
void update_voice_slots() { log_placeholder_once("update_voice_slots"); }

// ---- unit bookkeeping of the fleet command (the command screen and the
// fleet tasks are not built yet: no selection, no tasks, no voices).
#include "core/report.h"
#include "game/neighbours.h"
#include "game/gameloop.h"
#include "game/orders.h"
#include "game/placeholders.h"
#include "world/objects.h"

void leave_player_ship() {
  log_placeholder_once("leave_player_ship");
  const u32 p = Player_Object;
  if (p >= static_cast<u32>(MAX_OBJECTS) || Object_Team_Ordered[p] != 0) return;
  Object_Team_Ordered[p] = 1;
  set_target(static_cast<i32>(p), 0, 1);
  set_default_strategy(static_cast<i32>(p));
  Player_Object = 0;
}

void unselect_unit(i32) { log_placeholder_once("unselect_unit"); }

void remove_unit_from_tasks(i32, i32 object) {
  log_placeholder_once("remove_unit_from_tasks");
  if (object >= 0 && object < MAX_OBJECTS) Object_Task[object] = 16;
}

void reset_attack_tasks_of_target(i32) { log_placeholder_once("reset_attack_tasks_of_target"); }

void alert_unit_destroyed() {
  log_placeholder_once("alert_unit_destroyed");
  report_service("alert_unit_destroyed");
}

void produce_next_unit(i32 fleet) {
  log_placeholder_once("produce_next_unit");
  report_service("produce_next_unit", {fleet});
}
