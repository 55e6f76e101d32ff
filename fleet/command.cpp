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

// ---- unit bookkeeping of the fleet command (the command screen and the
// fleet tasks are not built yet: no selection, no tasks, no voices).


void remove_unit_from_tasks(i32, i32 object) {
  log_placeholder_once("remove_unit_from_tasks");
  if (object >= 0 && object < MAX_OBJECTS) Object_Task[object] = 16;
}

void reset_attack_tasks_of_target(i32) { log_placeholder_once("reset_attack_tasks_of_target"); }

void produce_next_unit(i32 fleet) {
  log_placeholder_once("produce_next_unit");
  report_service("produce_next_unit", {fleet});
}

// The computer fleets' strategy, the unit frames, the alerts and the
// standing tasks come with the fleet AI and the command screens.
void run_fleet_ai() { log_placeholder_once("run_fleet_ai"); }
void draw_unit_frames() { log_placeholder_once("draw_unit_frames"); }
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
