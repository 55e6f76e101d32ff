// The start menu, the way back to the menus, the quit and leave boxes, the
// options menu and the waiting screen of a network game.
#include <cstdio>

#include "fleet/groups.h"
#include "game/fleetrec.h"
#include "game/frame.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "ui/dialog.h"
#include "ui/display_test.h"
#include "ui/campaign.h"
#include "ui/menus.h"
#include "ui/missions.h"
#include "ui/neighbours.h"
#include "ui/options.h"
#include "ui/pilot.h"
#include "ui/presentation.h"
#include "ui/services.h"
#include "ui/startmission.h"
#include "world/menu3d.h"
#include "world/objbutton.h"
#include "world/objects.h"
#include "world/slots.h"
#include "world/viewer.h"

namespace {

// A rendered menu button: "button1" with its label printed into it.
i32 menu_button(i32 x1, i32 y1, i32 x2, i32 y2, i32 value, const char *label, Field_Function action) {
  return create_object_button("button1", 5, 0, x1, y1, x2, y2, value, label, action, field_highlight, 0, 1);
}

// The start menu's row of wide buttons over x 90..550.
i32 wide_button(i32 y, i32 value, i32 message, Field_Function action) {
  // Rows are 40 high and the callers step y by 60, so 20 stays free between them: the row at 80
  // ends at 120 and the next starts at 140.
  return menu_button(90, y, 550, y + 40, value, Game_Message(message), action);
}

// Waits while messages are pumped, until the ticks have passed since start
// or the program quits.
void pump_until(u32 start, u32 ticks) {
  // Both times are unsigned, so the difference stays right when the tick count wraps. At 91 ticks
  // a second, 182 ticks are two seconds.
  while (Quit_Flag != 1 && Game_Time.load() - start < ticks) {
    process_windows();
    // A stopped timer leaves the tick count where it is, and the time test alone would then hold
    // the loop for good.
    if (Timer_Running.load() != 1 || Window_Ready == 0) break;
  }
}

// Set when start_menu plays the shortcut's world and cleared by init_menus, so coming back from
// that world shows the real menu.
bool Shortcut_Played = false;

}  // namespace

void init_menus() {
  Shortcut_Played = false;
  Help_Page = 1;
  Menu_Saved_View = 0;
  Game_Chosen = 0;
}

// Fonts set here end with the pop, and the menu font is then put in force for the caller. A caller
// that wants another font must set it after this call, as options_menu does.
void draw_menu_title(const char *text) {
  push_font();
  // On -1 no image was opened as output, so the drawing and the matching pop are both skipped.
  // Inside the image, y counts from its own top.
  if (open_object_image("button1", 5, 0, 100, 5, 539, 49, Object_View_Parameters) != -1) {
    set_font_additive(7);
    set_normal_text_colors();
    print_centered_at_y((Graphic_Height - Char_Height) / 2, text);
    pop_graphic_output();
  }
  pop_font();
  set_menu_font();
}

void show_race_emblem() {
  // Race_Model_Name has four rows; a campaign race above 3 takes the last one, so 7 reads row 3.
  u32 race = Pilot.Campaign_Race <= 3 ? Pilot.Campaign_Race : 3;
  i32 before = Menu3d_Last_Object;
  create_object_image(Race_Model_Name[race], OBJECT_IMAGE_PLACE_ONLY, 0, 5, 5, 75, 75, Object_View_Parameters);
  // A changed Menu3d_Last_Object is the sign that the emblem was created. Without this test a
  // failed creation would give the yaw to some earlier object.
  if (Menu3d_Last_Object != before && Menu3d_Last_Object >= 2) Object_Thrust_Yaw[Menu3d_Last_Object] = 600;
}

void main_menu() {}

void prepare_menus() {
  trim_object_world();
  free_images_to_weap_mark();
  enter_menu_screen();
  set_low_sound_latency(1);
  Show_Network_Status = 0;
  show_mouse_pointer(1);
}

// Runs at the head of each turn of the start menu. A Game_Chosen left at 1 would otherwise start a
// mission set-up after the next dialog, whatever was pressed there.
void reset_game_choice() {
  Game_Chosen = 0;
  Net_Game_State = 0;
  if (Local_Player < static_cast<u32>(NOF_PLAYERS)) {
    Player[Local_Player].Ready = 0;
    Player[Local_Player].In_Game = 0;
  }
  init_game_fleets();
  set_local_player_from_pilot();
  reset_player_score(static_cast<i32>(Local_Player));
  Seconds_Since_Start = 0;
}

void enter_menu_screen() {
  Menu_Saved_View = Current_View;
  Current_View = 12;
  process_windows();
  set_menu_font();
  set_background_color(0);
  // Clears and shows the screen twice, once for each of two pages, so that no old picture returns
  // with a later update.
  for (i32 page = 0; page < 2; page++) {
    set_graphic_output_to_screen();
    clear_screen();
    update_screen();
  }
  process_windows();
  init_display(2);
  delay_ms(200);
  set_mouse_image(Arrow_Image, 0);
  show_mouse_pointer(1);
  process_windows();
}

void end_mission() {
  pause_all_sound();
  clear_pause();
  enter_menu_screen();
  MisLogicStg = 10;
  // In loop state 26 the menu screen and stage 10 are all that is done; neither the network stage
  // nor leave_mission is touched.
  if (Background_Loop_State.load() == 26) return;
  if (Network_Mode != 0)
    MultiplayerStage = 20;
  else
    leave_mission();
}

// ---------------------------------------------------------------- the start menu

void start_menu() {
  // The test shortcut plays its world at once, the first time.
  if (world_shortcut_requested() && !Shortcut_Played) {
    // Marked before the world is chosen, so a second call falls through to the menu.
    // choose_world_start also sets loop state 25 and the mark that makes start_mission_world take
    // the chosen world.
    Shortcut_Played = true;
    start_menu_music();
    choose_world_start();
    return;
  }
  process_windows();
  start_menu_music();
  prepare_menus();
  // State 25 is what choose_and_start_mission sets when the briefing is confirmed. A briefing
  // given up without a network sets 5 instead, so the loop goes round and shows the menu again.
  while (Quit_Flag != 1 && Background_Loop_State.load() != 25) {
    reset_game_choice();
    begin_dialog(nullptr);
    show_race_emblem();
    set_font(7);
    wide_button(80, 1, 1675, [](i32) { campaign_menu(); });
    wide_button(140, 0, 1676, [](i32) { network_game_menu(); });
    wide_button(200, 0, 16, [](i32) { extras_menu(); });
    wide_button(260, 0, 537, [](i32) { help_dialog(); });
    wide_button(320, 0, 1262, [](i32) { show_information_text(); });
    wide_button(380, 0, 17, [](i32) { confirm_quit(); });
    add_chat_button();
    menu_transition();
    run_dialog(menu_idle);
    // The flag was cleared at the top of this turn, so 1 here means a choice made in the dialog
    // just closed.
    if (Game_Chosen == 1 && Quit_Flag != 1) {
      choose_and_start_mission();
      print_fleet_credits(1);
    }
  }
}

// With a link (KORVANE_NET) the network game is a game of style 2 set up
// with the others: the mission set-up's network steps elect the master and
// take its mission. Alone the button does nothing.
void network_game_menu() {
  if (Network_Mode == 0) return;
  set_game_style(3);
}

void confirm_quit() {
  show_mouse_pointer(0);
  set_font_mode1(4);
  set_normal_text_colors();
  i32 key = message_box("button1", 5, "%s", Game_Message(12));
  // The zero test keeps an unset letter from matching a box closed without a key. The cast keeps a
  // letter above 127 positive: byte 196 would compare as -60 where char is signed.
  if (key != 0 && key == static_cast<unsigned char>(Yes_Letter)) {
    show_mouse_pointer(0);
    set_graphic_output_to_screen();
    clear_screen();
    update_screen();
    if (Network_Mode != 0) {
      MultiplayerStage = 21;
      u32 start = Game_Time.load();
      // Gives the network stage up to 273 ticks, three seconds, to come back to 0, so a silent
      // link cannot hold up the quit.
      while (MultiplayerStage != 0 && Quit_Flag != 1 && Game_Time.load() - start < 273) {
        process_windows();
        if (Timer_Running.load() != 1 || Window_Ready == 0) break;
      }
    }
    show_screenshots();
    // Set last, because the wait above ends as soon as this flag is 1.
    Quit_Flag = 1;
  } else {
    show_mouse_pointer(1);
  }
}

// Returns 1 when the player leaves, with stage 10 already set, and 0 when he stays. Both pairs of
// buttons give the leaving one the value 1, so one test serves a running and a finished mission.
i32 confirm_leave_mission() {
  set_mouse_image(Arrow_Image, 0);
  show_mouse_pointer(1);
  push_font();
  set_font_additive(5);
  set_normal_text_colors();
  begin_dialog(nullptr);
  set_font(7);
  if (is_mission_over()) {
    wide_button(140, 1, Mission_Result == 1 ? 456 : 457, nullptr);
    wide_button(200, 0, 458, nullptr);
  } else {
    wide_button(140, 1, 455, nullptr);
    wide_button(200, 0, 454, nullptr);
  }
  add_chat_button();
  menu_transition();
  i32 result = run_dialog(menu_idle);
  pop_font();
  if (result == 1) {
    MisLogicStg = 10;
    return 1;
  }
  // Staying moves stage 8 on to 9; another stage is kept, since the options menu and the waiting
  // screen ask here too.
  if (MisLogicStg == 8) MisLogicStg = 9;
  return 0;
}

// ---------------------------------------------------------------- the options menu

namespace {

struct Option_Button {
  i32 x, y, message;
  Field_Function action;
};

// An option button ran its screen: the menu is shown again, whatever the
// screen left in the field table the result is read from.
bool Option_Ran = false;

// Two rows of four, 160 apart across; options_menu adds the size of 115 by 95. The display test
// must stay at index 0, because that is the entry skipped without the 3D device.
const Option_Button Option_Buttons[8] = {
    {15, 100, 1633, [](i32) { Option_Ran = true, test_display_screen(); }},
    {175, 100, 449, [](i32) { Option_Ran = true, control_options(); }},
    {335, 100, 23, [](i32) { Option_Ran = true, image_options(); }},
    {495, 100, 447, [](i32) { Option_Ran = true, sound_options(); }},
    {15, 250, 448, [](i32) { Option_Ran = true, music_options(); }},
    {175, 250, 450, [](i32) { Option_Ran = true, view_options(); }},
    {335, 250, 4, [](i32) { Option_Ran = true, language_options(); }},
    {495, 250, 451, [](i32) { Option_Ran = true, calibrate_joystick(); }},
};

}  // namespace

// A result of 0 shows the menu again, 1 closes it, and 2 closes it once leaving is confirmed.
void options_menu() {
  i32 result = 0;
  do {
    begin_dialog(nullptr);
    draw_menu_title(Game_Message(446));
    set_normal_text_colors();
    set_font_additive(3);
    // The display test exists only with the 3D device.
    for (i32 k = Direct3D_Available == 1 ? 0 : 1; k < 8; k++) {
      const Option_Button &b = Option_Buttons[k];
      menu_button(b.x, b.y, b.x + 115, b.y + 95, 0, Game_Message(b.message), b.action);
    }
    set_menu_font();
    menu_button(225, 408, 300, 445, 1, Game_Message(382), nullptr);
    if (Net_Game_State == 3) {
      menu_button(325, 408, 400, 445, 2, Game_Message(452), nullptr);
      if (Paused == 1 && paused_by != Local_Player) {
        // A pause counts down from 5460 ticks, which is 60 seconds: 910 ticks after Pause_Time
        // this gives 50. The signed 64-bit sum lets an overrun go negative, and then nothing is
        // printed.
        i64 left = (5460 - static_cast<i64>(Game_Time.load() - Pause_Time)) / 91;
        if (left > 0) print_at_pixel(300, 403, "%2ld", static_cast<long>(left));
      }
    }
    add_chat_button();
    menu_transition();
    // Cleared right before the dialog runs, so that it tells of this run's buttons and not of an
    // earlier one's.
    Option_Ran = false;
    result = run_dialog(game_menu_idle);
    if (Option_Ran) result = 0;
    if (result == 2 && confirm_leave_mission() == 0) result = 0;
  } while (result == 0 && Quit_Flag == 0);
  refresh_command_panels();
}

// ---------------------------------------------------------------- the waiting screen of a network game

namespace {

// Tells waiting_idle which layout is up. Without it the dialog would be closed and rebuilt on each
// pass while Wait_For_All_Players is 1.
bool Built_With_Start_Now = false;
u32 Last_Ping_Time = 0, Last_Table_Time = 0;

// The player table as last taken: a row per valid player.
struct Waiting_Row {
  char name[PLAYER_NAME_SIZE + 1];
  i32 state;
  char ping[64];
};
// Sixteen rows match the screen rows 8 to 23 that draw_waiting_texts fills.
Waiting_Row Waiting_Rows[16];
i32 Nof_Waiting_Rows = 0;

void take_player_table() {
  Nof_Waiting_Rows = 0;
  u32 now = Game_Time.load();
  for (i32 p = 0; p < NOF_PLAYERS && Nof_Waiting_Rows < 16; p++) {
    if (Player[p].Valid != 1) continue;
    Waiting_Row &r = Waiting_Rows[Nof_Waiting_Rows++];
    // The precision stops the read at PLAYER_NAME_SIZE, so a name that fills its field without a
    // closing zero is still copied whole; the row has one byte more for that zero.
    snprintf(r.name, sizeof r.name, "%.*s", static_cast<int>(PLAYER_NAME_SIZE), Player[p].Name);
    r.state = player_state_message(p);
    player_ping_text(p, now, r.ping, sizeof r.ping);
  }
}

void build_waiting_dialog() {
  Built_With_Start_Now = false;
  begin_dialog(nullptr);
  add_chat_button();
  if (Wait_For_All_Players == 1) {
    menu_button(210, 404, 310, 432, 0, Game_Message(556), [](i32) { Wait_For_All_Players = 0; });
    menu_button(330, 404, 430, 432, 1, Game_Message(22), nullptr);
    Built_With_Start_Now = true;
  } else {
    menu_button(271, 404, 364, 432, 1, Game_Message(22), nullptr);
  }
}

void draw_waiting_texts() {
  push_text_state();
  // The title and the hints too: the moving backdrop clears the screen on
  // every pass.
  set_font_additive(7);
  set_normal_text_colors();
  print_centered_at_y(39, Game_Message(551));
  set_menu_font();
  for (i32 k = 0; k < 4; k++) print_at_cell(43 + k, 5, "%s", Game_Message(552 + k));
  set_normal_font();
  set_normal_text_colors();
  print_at_cell(6, 4, "%s", Game_Message(538));
  print_at_cell(6, 17, "%s", Game_Message(539));
  print_at_cell(6, 50, "%s", Game_Message(540));
  set_dim_text_colors();
  // Row 8 shows entry 0 and row 23 entry 15; rows past the last entry are still cleared, so a
  // player who left disappears. This must come before the step and hint lines, which lie within
  // the same rows and would be wiped.
  for (i32 row = 8; row <= 23; row++) {
    i32 k = row - 8;
    clear_text_row(row);
    if (k >= Nof_Waiting_Rows) continue;
    print_at_cell(row, 4, "%s", Waiting_Rows[k].name);
    print_at_cell(row, 17, "%s", Game_Message(Waiting_Rows[k].state));
    print_at_cell(row, 50, "%s", Waiting_Rows[k].ping);
  }
  char step[96];
  number_message(step, sizeof step, 546, setup_step_number(MultiplayerStage));
  print_at_cell(17, 10, "%s", step);
  if (Wait_For_All_Players == 1) {
    print_at_cell(22, 5, "%s", Game_Message(549));
    // The message serves as a format, so its conversions are checked against the two long values
    // first; a text that does not fit is printed as it stands.
    const char *text = Game_Message(550);
    char line[128];
    if (message_conversions_fit(text, "LL"))
      snprintf(line, sizeof line, text, static_cast<long>(Nof_Player_In_Game), static_cast<long>(Nof_Linked_Player));
    else
      snprintf(line, sizeof line, "%s", text);
    print_at_cell(23, 5, "%s", line);
    if (current_mission_type() == 1 && RaceStart == 0) {
      print_at_cell(19, 5, "%s", Game_Message(547));
      print_at_cell(20, 5, "%s", Game_Message(548));
    }
  } else {
    for (i32 row : {19, 20, 22, 23}) print_at_cell(row, 5, "%*s", 60, "");
  }
  pop_text_state();
}

void waiting_idle() {
  // The start-now button came: the dialog is built again with it.
  if (Wait_For_All_Players == 1 && !Built_With_Start_Now) {
    // Closing makes run_dialog return, and the loop in wait_for_players_menu builds the dialog
    // anew.
    close_dialog();
    return;
  }
  multiplayer_frame();
  u32 now = Game_Time.load();
  // A ping is prepared about every five seconds (455 ticks), while the table below is taken again
  // about every second (91 ticks).
  if (now - Last_Ping_Time > 455) {
    Last_Ping_Time = now;
    prepare_ping();
    multiplayer_frame();
  }
  menu_idle();
  if (now - Last_Table_Time > 91) {
    Last_Table_Time = now;
    take_player_table();
  }
  draw_waiting_texts();
  // Stage 19 ends the waiting: the last state is shown for a moment, then the dialog closes and
  // wait_for_players_menu returns on the same stage.
  if (MultiplayerStage == 19) {
    update_screen();
    delay_ms(100);
    close_dialog();
  }
  multiplayer_frame();
}

}  // namespace

void wait_for_players_menu() {
  Show_Network_Status = 0;
  Last_Ping_Time = Last_Table_Time = 0;
  u32 start = Game_Time.load();
  enter_menu_screen();
  // Taken before the first dialog, so the first drawing already has its rows.
  take_player_table();
  for (;;) {
    build_waiting_dialog();
    menu_transition();
    i32 result = run_dialog(waiting_idle);
    if (result == 1 && Quit_Flag != 1) {
      if (confirm_leave_mission() == 1) {
        // Two seconds from the confirmed leave, during which messages are still pumped.
        pump_until(Game_Time.load(), 182);
        return;
      }
    }
    if (MultiplayerStage == 19 || Quit_Flag == 1) {
      // Counted from the opening of the screen: it stays up for at least two seconds, and after a
      // longer wait this returns at once.
      pump_until(start, 182);
      return;
    }
  }
}
