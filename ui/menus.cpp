/*
 * Steps through the mission list, takes the program from a mission back to the menus and words the
 * rows of the network waiting screen. The mission steps share one wrapping search over the Mission
 * table; the compatible ones repeat it until a second test passes. Leaving a mission picks the
 * results or the start menu by the seconds played, clears this machine's play state and hands
 * control on through Background_Loop_State. The row functions turn stages and player records into
 * message numbers or text in the caller's buffer.
 */
#include "ui/menus.h"

#include <cstdio>

#include "game/fleetrec.h"
#include "game/frame.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/mouse.h"
#include "platform/pump.h"
#include "ui/missions.h"
#include "ui/neighbours.h"
#include "ui/pilot.h"
#include "ui/presentation.h"
#include "ui/services.h"
#include "world/objects.h"
#include "world/slots.h"

i32 Menu_Saved_View = 0;

void game_menu_idle() {
  if (Net_Game_State == 3) game_frame();
  process_windows();
  menu_idle();
}

// ---------------------------------------------------------------- the mission list

namespace {
// By mission type (rows) and game style (columns).
const u8 Compatible[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}};

// The second modulo brings negative numbers in: -1 % 30 is -1 in C++, and adding 30 gives 29.
i32 wrapped(i32 m) { return ((m % NOF_MISSIONS) + NOF_MISSIONS) % NOF_MISSIONS; }

bool defined(i32 m) { return Mission[m].Defined == 1; }

// Moves before it tests, so the starting mission is looked at last, on the 30th step. When none
// passes, the number ends where it began, brought into range.
void step_until(i32 *mission, i32 step, bool (*wanted)(i32)) {
  i32 m = wrapped(*mission);
  for (i32 tries = 0; tries < NOF_MISSIONS; tries++) {
    m = wrapped(m + step);
    if (wanted(m)) break;
  }
  *mission = m;
}

bool compatible(i32 m) { return compatible_mission(m) == 1; }
}  // namespace

i32 compatible_mission(i32 m) {
  if (m < 0 || m >= NOF_MISSIONS || Mission[m].Defined != 1) return 0;
  u32 type = Mission[m].Type, style = Pilot.Game_Style;
  // Both values index the 4 by 4 table, so larger ones are turned away first.
  if (type > 3 || style > 3) return 0;
  if (style <= 1) {
    // A campaign race outside the four is offered nothing.
    if (Pilot.Campaign_Race > 3 || Mission[m].Race[Pilot.Campaign_Race] != 1) return 0;
  }
  return Compatible[type][style];
}

void previous_defined_mission(i32 *mission) { step_until(mission, -1, defined); }
void next_defined_mission(i32 *mission) { step_until(mission, 1, defined); }

// Each step goes to the next defined mission; repeated until one is
// compatible, at most 30 times.
void previous_compatible_mission(i32 *mission) {
  // When missions are defined but none is compatible, the number still moves: with 7 defined, 30
  // rounds from one of them end two places further back, on a mission that fails the test.
  for (i32 tries = 0; tries < NOF_MISSIONS; tries++) {
    previous_defined_mission(mission);
    if (compatible(*mission)) return;
  }
}

void next_compatible_mission(i32 *mission) {
  for (i32 tries = 0; tries < NOF_MISSIONS; tries++) {
    next_defined_mission(mission);
    if (compatible(*mission)) return;
  }
}

// ---------------------------------------------------------------- leaving a mission

void reset_local_play_state() {
  MultiplayerStage = 0;
  Net_Game_State = 0;
  Seconds_Since_Start = 0;
  // The flags are cleared only when Local_Player is an index in the table; the stage, state and
  // time above are reset in either case.
  if (Local_Player < static_cast<u32>(NOF_PLAYERS)) {
    Player[Local_Player].Ready = 0;
    Player[Local_Player].In_Game = 0;
  }
}

void return_to_start_menu() {
  reset_local_play_state();
  Background_Loop_State = 5;
}

void go_to_results() {
  start_menu_music();
  reset_local_play_state();
  Background_Loop_State = 31;
}

void leave_mission() {
  trim_object_world();
  free_images_to_weap_mark();
  // The time has to be tested first, as both ways out set Seconds_Since_Start to 0.
  if (Seconds_Since_Start < 1)
    return_to_start_menu();
  else
    go_to_results();
}

// ---------------------------------------------------------------- the waiting screen's rows

// A message that takes one number, or its text alone when its conversions
// do not fit.
void number_message(char *out, size_t size, i32 message, i32 value) {
  const char *text = Game_Message(message);
  // The message text itself serves as the format, so it is checked against the one long argument
  // before snprintf gets it.
  if (message_conversions_fit(text, "L"))
    snprintf(out, size, text, static_cast<long>(value));
  else
    snprintf(out, size, "%s", text);
}

// Stage numbers do not rise with the steps: for steps 1 to 10 they run 14, 9 or 10, 15, 11, 16,
// 13, 17, 12, 18, 19. Other stages give 0.
i32 setup_step_number(i32 stage) {
  switch (stage) {
    case 9: case 10: return 2;
    case 11: return 4;
    case 12: return 8;
    case 13: return 6;
    case 14: return 1;
    case 15: return 3;
    case 16: return 5;
    case 17: return 7;
    case 18: return 9;
    case 19: return 10;
    default: return 0;
  }
}

i32 player_state_message(i32 player) {
  if (player < 0 || player >= NOF_PLAYERS) return 545;
  const Player_Record &p = Player[player];
  if (p.Ready != 1) return 545;
  return p.In_Game == 1 ? 543 : 544;
}

void player_ping_text(i32 player, u32 now, char *out, size_t size) {
  if (player < 0 || player >= NOF_PLAYERS) {
    snprintf(out, size, "%s", "");
    return;
  }
  const Player_Record &p = Player[player];
  // For another player the unsigned difference gives the right age across a wrap of the counter:
  // now 100 and a Ping_Time of 0xFFFFFF9C make 200 ticks.
  if (static_cast<u32>(player) == Local_Player)
    snprintf(out, size, "  ---");
  else if (now - p.Ping_Time < 911)
    number_message(out, size, 542, p.Ping);
  else
    snprintf(out, size, "%s", Game_Message(541));
}
