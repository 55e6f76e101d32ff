#include "net/multiplayer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/report.h"
#include "fleet/fleetdef.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "net/link.h"
#include "net/protocol.h"
#include "platform/timer.h"
#include "ui/neighbours.h"
#include "world/objects.h"

namespace {
constexpr i32 NOF_SCREEN_MESSAGES = 10;
constexpr i32 SCREEN_MESSAGE_SIZE = 128;
struct Screen_Message_Line {
  char Text[SCREEN_MESSAGE_SIZE];
  u32 Time;
};
Screen_Message_Line Screen_Messages[NOF_SCREEN_MESSAGES];
i32 Next_Screen_Message = 0;
u32 now() { return Game_Time.load(std::memory_order_relaxed); }
}  // namespace

void reset_protocol_state() {
  init_crc24_table();
  reset_tx_ring();
  reset_rx_ring();
  reset_link_statistics();
  reset_stage_machine();
  reset_frame_state();
  Network_Mode = 0;
  Request_Id = 0;
  Answered_Request_Id = 31;
  memset(Mission_Info_Received, 0, sizeof Mission_Info_Received);
  Mission_Info_Time = 0;
  Nof_Linked_Player = 1;
  Nof_Player_In_Game = 0;
  Score_Answer_Time = 0;
  forget_loaded_world();
}

void init_multiplayer() {
  log_placeholder_once("init_multiplayer");
  reset_protocol_state();
  open_link();
}

void close_multiplayer() {
  log_placeholder_once("close_multiplayer");
  if (Network_Mode != 0) close_link();
}

u32 Show_Network_Status = 0;

void draw_network_status() { log_placeholder_once("draw_network_status"); }

// ---------------------------------------------------------------- stand-ins for the message lines
// Until the lines are drawn, their texts are kept and logged.

char System_Line_Text[60];
u32 System_Line_Time = 0;
char Chat_Line_Text[60];
u32 Chat_Line_Time = 0;
u32 Chat_Line_Sender = 0;

void show_system_message(const char *format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The line holds 59 characters.
  memcpy(System_Line_Text, text, sizeof System_Line_Text - 1);
  System_Line_Text[sizeof System_Line_Text - 1] = 0;
  System_Line_Time = now() == 0 ? 1 : now();
  report_service("show_system_message", {}, System_Line_Text);
  log_message("%s", System_Line_Text);
}

void report_link_notice() {
  report_service("report_link_notice");
  log_message("%s", Game_Message(1194));
}

void report_link_error(i32 code, const char *text) {
  report_service("report_link_error", {code}, text);
  log_message("%s", text);
}

void report_link_error_detail(i32, i32 code, const char *detail) {
  report_service("report_link_error_detail", {code}, detail);
  log_message("net: socket error %ld: %s", (long)code, detail);
}

// The ring is kept and logged; drawing it comes with the message lines.
void screen_message(const char *format, ...) {
  Screen_Message_Line &line = Screen_Messages[Next_Screen_Message];
  Next_Screen_Message = (Next_Screen_Message + 1) % NOF_SCREEN_MESSAGES;
  va_list args;
  va_start(args, format);
  vsnprintf(line.Text, sizeof line.Text, format, args);
  va_end(args);
  line.Time = now();
  report_service("screen_message", {}, line.Text);
  append_log_line(line.Text);
}

void draw_message_lines() { log_placeholder_once("draw_message_lines"); }

// ---------------------------------------------------------------- stand-ins for the results and campaign

// No score file yet: every table is empty and nothing is written.
void load_scores(u8 *scores) {
  log_placeholder_once("load_scores");
  memset(scores, 0, SCORES_FILE_SIZE);
}

void save_scores(const u8 *) { log_placeholder_once("save_scores"); }

i32 add_network_player_fleet(i32 player) {
  log_placeholder_once("add_network_player_fleet");
  if (player < 0 || player >= NOF_PLAYERS) return 0;
  if (Pilot_Game_Style == 0 && current_mission_type() == 1 && RaceStart == 1) return 0;
  const i32 fleet = allocate_fleet();
  if (fleet < 0) return 0;
  assign_fleet_to_player(fleet, player);
  return 1;
}
