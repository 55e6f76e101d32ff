#include "fleet/command.h"

#include "fleet/neighbours.h"
#include "game/frame.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "graphics/update.h"
#include "platform/keys.h"
#include "platform/pump.h"

// There is no command screen yet, so there are no panels to redraw.
void refresh_command_panels() { log_placeholder_once("refresh_command_panels"); }

// No voice files are known yet: no names, no slots, no race voices.
void build_voice_names() { log_placeholder_once("build_voice_names"); }

void clear_voice_slots() { log_placeholder_once("clear_voice_slots"); }

void count_race_voices() { log_placeholder_once("count_race_voices"); }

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
