// The menus around a game: the start menu, the way back from a mission,
// the options menu, the leave and quit boxes, the waiting screen of a
// network game and the steps through the mission list.
#pragma once
#include "core/types.h"

// The view that was current when the menu screen was entered.
extern i32 Menu_Saved_View;

// Idle routine of menus opened during play: a running network game goes on.
void game_menu_idle();
// The start menu (application state 5): until a mission starts (state 25)
// or the program quits.
void start_menu();
// Leaving a game for the menus: the world cut back, the menu screen.
void prepare_menus();
void reset_game_choice();
void enter_menu_screen();
void end_mission();
void confirm_quit();
// The start menu's network button.
void network_game_menu();
// 1 when the player chose to end the mission.
i32 confirm_leave_mission();
void options_menu();
// A menu's title bar, and the campaign race's model spinning in the corner.
void draw_menu_title(const char *text);
void show_race_emblem();
// Does nothing.
void main_menu();
// Application state 27 in a network game.
void wait_for_players_menu();
// Mission m can be played in the pilot's game style (and campaign race).
i32 compatible_mission(i32 mission);
// Step the mission number down or up, wrapping within 0..29, to a defined
// (or compatible) mission; at most 30 steps, ending where they reached.
void previous_defined_mission(i32 *mission);
void next_defined_mission(i32 *mission);
void previous_compatible_mission(i32 *mission);
void next_compatible_mission(i32 *mission);
// The way from a mission to the menus.
void leave_mission();
void return_to_start_menu();
void go_to_results();
void reset_local_play_state();

// The waiting screen's rows: the set-up step shown for a network stage,
// a player's state message, and its ping column (message 542 with the
// ping, 541 for an answer 911 ticks old or more, "  ---" for this machine).
i32 setup_step_number(i32 stage);
void number_message(char *out, size_t size, i32 message, i32 value);
i32 player_state_message(i32 player);
void player_ping_text(i32 player, u32 now, char *out, size_t size);
