// Each race's campaign: its done flags, its current mission and the
// missions placed on its sector map; the campaign menus and the step to
// the next campaign mission.
#pragma once
#include "core/types.h"

// 1 once a menu has chosen a game to set up.
extern u32 Game_Chosen;
// The menu models of the four races.
extern const char Race_Model_Name[4][10];

// Starts race r's campaign afresh (races outside 0..3 change nothing).
void new_campaign(i32 race);
// 1 when the race's campaign has a current mission.
i32 has_campaign_mission(i32 race);
// The mission to play next in the race's campaign, 0..29, or 30 when no
// open undone mission is left.
i32 find_next_campaign_mission(i32 race);
// The campaign race's next mission becomes the pilot's; with none left the
// current one stays.
void take_next_campaign_mission();
// A race button's value 1..4 chooses its race (any other race 0).
void set_campain_race(i32 value);
// The game style of a button's value; a game is chosen.
void set_game_style(i32 value);
// State 32: the next mission of the campaign is set up.
void next_campaign_mission();

// The campaign menu, the race choice and the extras menu.
i32 campaign_menu();
void campaign_race_dialog(i32 new_campaign);
void race_choice_dialog();
void extras_menu();
