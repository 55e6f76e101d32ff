// The application's state machine: one step of the current state per turn
// of the main loop, then the message lines over everything but play.
#include "game/frame.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/missions.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/mouse.h"
#include "platform/startup.h"
#include "world/trees.h"

namespace {

// Runs once per turn while state 27 lasts. Until MultiplayerStage reaches 19 it only shows the
// waiting menu or status line, and the push and pop keep its font change from leaking into other
// text.
void prepare_play() {
  push_text_state();
  set_normal_font();
  if (is_game_screen_active()) {
    if (Network_Mode != 0) wait_for_players_menu();
  } else {
    status_line_message("%s", Game_Message(629));
  }
  pop_text_state();
  if (MultiplayerStage != 19) return;
  enter_game_screen();
  // A mission already at stage 10 never starts play: the ship's object tree is switched off and
  // the state goes straight to 29.
  if (MisLogicStg == 10) {
    if (Player_Object != 0) deactivate_object_tree(static_cast<i32>(Player_Object));
    Background_Loop_State = 29;
  } else {
    begin_play_state();
  }
}

void play() {
  if (MultiplayerStage != 19) return;
  // Frames run only while Master_Determination_State is 5, but the check for stage 10 below runs
  // in either case.
  if (Master_Determination_State == 5) {
    if (Current_View == 10)
      play_game_command_style();
    else if (Current_View == 2)
      play_game_binocular_style();
    else
      game_frame();
  }
  // Tested after the frame, so a stage 10 set during that frame leaves play in the same turn.
  if (MisLogicStg == 10) {
    Player_Object = 0;
    Background_Loop_State = 29;
  }
}

// Keeps control until the dialog returns 4 or 0 or Quit_Flag becomes 1, so the main loop takes no
// turn meanwhile. State 32 follows in each of these cases.
void result_pages() {
  freeze_race_time();
  compute_mission_results();
  i32 page = 1;
  do {
    if (page == 2)
      show_unit_results();
    else if (page == 3)
      show_player_kill_table();
    else
      show_fleet_results();
    menu_transition();
    page = run_result_dialog();
    if (page == 4 || page == 0) break;
    // Outside network games any other answer goes back to page 1, so pages 2 and 3 appear only in
    // network games.
    if (Network_Mode == 0) page = 1;
  } while (Quit_Flag != 1);
  save_last_pilot();
  Background_Loop_State = 32;
}

}  // namespace

void background_loop() {
  switch (Background_Loop_State.load()) {
    case 0:
      show_mouse_pointer(0);
      startup_sequence();
      build_brightness_tables(10);
      Background_Loop_State = 4;
      break;
    case 4:
      stop_all_sounds();
      music_stop(0);
      set_cursor_position(Graphic_Center_X, Graphic_Center_Y);
      Background_Loop_State = 5;
      break;
    case 5:
      stop_all_sounds();
      start_menu();
      stop_all_sounds();
      break;
    case 25:
      start_mission();
      break;
    case 26:
      MultiplayerStage = 0;
      break;
    case 27:
      prepare_play();
      break;
    case 28:
      // Outside the running game nothing at all happens, not even the
      // message lines.
      if (MultiplayerStage != 19) return;
      play();
      break;
    case 29:
      // The next state is set first, so end_mission waits for the next turn and the screen is
      // drawn once more with dimmed text.
      Background_Loop_State = 30;
      set_dim_text_colors();
      update_screen();
      break;
    case 30:
      end_mission();
      break;
    case 31:
      result_pages();
      break;
    case 32:
      next_campaign_mission();
      break;
    default:
      break;
  }
  // The state is read again here because a handler may have changed it: a turn that leaves 28 for
  // 29 already draws the lines.
  if (Background_Loop_State.load() != 28) {
    draw_message_lines();
    draw_network_status();
  }
}

void leave_game_to_menu() {
  show_mouse_pointer(0);
  set_font_mode1(4);
  apply_options(1);
  if (Pilot_Device == 2) set_cursor_position(Graphic_Center_X, Graphic_Center_Y);
  Redraw_All = 1;
}

void enter_game_screen() {
  clear_pause();
  show_mouse_pointer(0);
  set_font_mode1(4);
  apply_options(1);
  // Only stage 7 is turned back to 4. Stage 10 survives this call, and prepare_play relies on that
  // when it tests for it right afterwards.
  if (MisLogicStg == 7) MisLogicStg = 4;
  if (Pilot_Device == 2) set_cursor_position(Graphic_Center_X, Graphic_Center_Y);
  Redraw_All = 1;
}
