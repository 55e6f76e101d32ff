#include "fleet/command.h"

#include "core/report.h"
#include "fleet/neighbours.h"
#include "game/frame.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "graphics/update.h"
#include "platform/keys.h"
#include "platform/pump.h"
#include "game/gameloop.h"
#include "game/orders.h"
#include "game/placeholders.h"
#include "world/objects.h"

// There is no command screen yet, so there are no panels to redraw.
void refresh_command_panels() { log_placeholder_once("refresh_command_panels"); }

// No voice files are known yet: no names, no slots, no race voices.
void build_voice_names() { log_placeholder_once("build_voice_names"); }

void clear_voice_slots() { log_placeholder_once("clear_voice_slots"); }

void count_race_voices() { log_placeholder_once("count_race_voices"); }

// No voice slots yet: the message is reported and not spoken.
void play_voice_message(i32 message, i32 volume) {
  log_placeholder_once("play_voice_message");
  report_service("play_voice_message", {message, volume});
}

// ---- unit bookkeeping of the fleet command (the command screen and the
// fleet tasks are not built yet: no selection, no tasks, no voices).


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

// No race voices yet: the request is reported and not spoken.
void play_race_voice(i32 race, i32 unit, i32 type, i32 variant, i32 volume) {
  log_placeholder_once("play_race_voice");
  report_service("play_race_voice", {race, unit, type, variant, volume});
}

// No selection or unit groups yet: there is nothing to empty.
void clear_selection() { log_placeholder_once("clear_selection"); }
void clear_all_unit_groups() { log_placeholder_once("clear_all_unit_groups"); }

// The computer fleets' strategy, the unit frames, the alerts and the
// standing tasks come with the fleet AI and the command screens.
void run_fleet_ai() { log_placeholder_once("run_fleet_ai"); }
void draw_unit_frames() { log_placeholder_once("draw_unit_frames"); }
void check_fleet_alerts() { log_placeholder_once("check_fleet_alerts"); }
void init_fleet_tasks() { log_placeholder_once("init_fleet_tasks"); }
void restore_cursor_position() { log_placeholder_once("restore_cursor_position"); }

namespace {
// The command screens are not built: a pass runs one frame for the
// picture, presents it, and gives waiting keys to the map keys, so that
// Escape leads back to the cockpit.
void play_style_pass() {
  game_frame();
  update_screen();
  process_windows();
  for (i32 key = get_key(); key != 0; key = get_key()) handle_map_key(key);
}
}  // namespace

void play_game_command_style() {
  log_placeholder_once("play_game_command_style");
  play_style_pass();
}

void play_game_binocular_style() {
  log_placeholder_once("play_game_binocular_style");
  play_style_pass();
}

// Background task 2: no voice slots to play or free yet.
void update_voice_slots() { log_placeholder_once("update_voice_slots"); }

// The weapon choice by kind is not built yet: the unit keeps its current
// weapon.
void select_ship_weapon(i32, i32) { log_placeholder_once("select_ship_weapon"); }
