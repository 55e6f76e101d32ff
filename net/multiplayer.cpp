#include "net/multiplayer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/report.h"
#include "game/fleetrec.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "ui/neighbours.h"
#include "world/objects.h"

i32 MultiplayerStage = 0;
u32 Master_Determination_State = 0;
u32 Network_Mode = 0;
u32 Nof_Player_In_Game = 0;

namespace {
u32 Last_Multiplayer_Frame = 0;

constexpr i32 NOF_SCREEN_MESSAGES = 10;
constexpr i32 SCREEN_MESSAGE_SIZE = 128;
struct Screen_Message_Line {
  char Text[SCREEN_MESSAGE_SIZE];
  u32 Time;
};
Screen_Message_Line Screen_Messages[NOF_SCREEN_MESSAGES];
i32 Next_Screen_Message = 0;
}  // namespace

// No network layer yet: nothing to open.
void init_multiplayer() {
  log_placeholder_once("init_multiplayer");
  MultiplayerStage = 0;
  Master_Determination_State = 0;
  Master_Player = 16;
}

// Alone, this machine is the master at once; there is nothing to receive
// or send.
void multiplayer_frame() {
  u32 now = Game_Time.load(std::memory_order_relaxed);
  if (Network_Mode == 0) {
    Master_Player = Local_Player;
    Master_Determination_State = 5;
  } else if (now - Last_Multiplayer_Frame < 6) {
    return;
  }
  Last_Multiplayer_Frame = now;
}

u32 Show_Network_Status = 0;

// No other machine to send it to yet.
void prepare_chat_message(const char *line, i32 to_all) {
  log_placeholder_once("prepare_chat_message");
  report_service("prepare_chat_message", {to_all}, line);
}

void close_multiplayer() { log_placeholder_once("close_multiplayer"); }

void draw_network_status() { log_placeholder_once("draw_network_status"); }

// No transport yet: the events are reported and go nowhere.
void queue_energy_event(i32 object) {
  log_placeholder_once("queue_energy_event");
  report_service("queue_energy_event", {object});
}

void queue_weapon_fire_event(i32 object) {
  log_placeholder_once("queue_weapon_fire_event");
  report_service("queue_weapon_fire_event", {object});
}

void queue_target_event(i32 object) {
  log_placeholder_once("queue_target_event");
  report_service("queue_target_event", {object});
}

// ---- game events for the other machines: no transport, nothing is sent;
// the events are reported so that tests see them.

void prepare_in_game_object_update(i32 object) {
  log_placeholder_once("prepare_in_game_object_update");
  report_service("prepare_in_game_object_update", {object});
}

void queue_unit_removed_event(i32 object) {
  log_placeholder_once("queue_unit_removed_event");
  report_service("queue_unit_removed_event", {object});
}

void prepare_request_to_control_object(i32 unit, i32 object) {
  log_placeholder_once("prepare_request_to_control_object");
  report_service("prepare_request_to_control_object", {unit, object});
}

i32 is_surrounding_object(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS) return 0;
  switch (Object_Type_No[object]) {
    case 0: case 5: case 6: case 7: case 8: case 9: case 10:
    case 11: case 12: case 14: case 37: case 38:
      return 1;
    default:
      return 0;
  }
}

void queue_shot_hit_event(i32 target, i32 shooter, i32 shot) {
  log_placeholder_once("queue_shot_hit_event");
  report_service("queue_shot_hit_event", {target, shooter, shot});
}

void queue_collision_damage_event(i32 object, i32 damage) {
  log_placeholder_once("queue_collision_damage_event");
  report_service("queue_collision_damage_event", {object, damage});
}

// No transport: the race events are only reported.
void queue_waypoint_event(i32 obj) {
  log_placeholder_once("queue_waypoint_event");
  report_service("queue_waypoint_event", {obj});
}

void prepare_end_of_race_message() {
  log_placeholder_once("prepare_end_of_race_message");
  report_service("prepare_end_of_race_message");
}

// The ring is kept and logged; drawing it comes with the message lines.
void screen_message(const char *format, ...) {
  Screen_Message_Line &line = Screen_Messages[Next_Screen_Message];
  Next_Screen_Message = (Next_Screen_Message + 1) % NOF_SCREEN_MESSAGES;
  va_list args;
  va_start(args, format);
  vsnprintf(line.Text, sizeof line.Text, format, args);
  va_end(args);
  line.Time = Game_Time.load(std::memory_order_relaxed);
  report_service("screen_message", {}, line.Text);
  append_log_line(line.Text);
}

void draw_message_lines() { log_placeholder_once("draw_message_lines"); }
