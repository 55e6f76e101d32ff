/*
 * Keeps each race's campaign progress in the pilot record and runs the menus that start, continue
 * or restart a campaign. The mission table's open flags and the pilot's done flags together decide
 * the next mission, and the menus and the step to the next mission share that search. Game_Chosen
 * joins the menus: they clear it, set_game_style raises it, and the race dialog repeats until it
 * is raised, the player goes back or the program quits. A restart must clear the done flags before
 * it takes a mission, because the search reads them.
 */
#include "ui/campaign.h"

#include "graphics/text.h"
#include "ui/briefing.h"
#include "ui/dialog.h"
#include "ui/menus.h"
#include "ui/presentation.h"
#include "world/menu3d.h"
#include "world/objbutton.h"
#include "world/objects.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "platform/startup.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "ui/sectormap.h"
#include "ui/startmission.h"

u32 Game_Chosen = 0;
const char Race_Model_Name[4][10] = {"KV", "REVORI", "CW", "DOZID"};

namespace {
// Must not be below NOF_MISSIONS: callers take a smaller result as a real mission number.
constexpr i32 NO_MISSION = 30;

bool race_in_table(i32 r) { return r >= 0 && r <= 3; }

// Neither index is checked here; the caller has to test both first.
bool open_and_undone(i32 r, i32 m) { return Mission[m].Race[r] == 1 && Pilot.Mission_Done[r][m] != 1; }
}  // namespace

// Only this race's flags are cleared. The -1 is the mark has_campaign_mission reads as no
// campaign, and it is set before the missions are placed.
void new_campaign(i32 race) {
  if (!race_in_table(race)) return;
  get_list_of_mission();
  for (i32 m = 0; m < NOF_MISSIONS; m++) Pilot.Mission_Done[race][m] = 0;
  Pilot.Campaign_Mission[race] = -1;
  place_campaign_missions(race);
}

i32 has_campaign_mission(i32 race) { return race_in_table(race) && Pilot.Campaign_Mission[race] != -1 ? 1 : 0; }

// A current mission that is still open and undone is kept. Otherwise the search starts above the
// highest done mission, so gaps below it are passed over: with 0, 1 and 4 done and 2, 3 and 5
// open, the answer is 5, not 2.
i32 find_next_campaign_mission(i32 r) {
  if (!race_in_table(r)) return NO_MISSION;
  const i32 current = Pilot.Campaign_Mission[r];
  if (current >= 0 && current < NOF_MISSIONS && open_and_undone(r, current)) return current;
  // With nothing done, -1 makes the second search begin at mission 0.
  i32 highest_done = -1;
  for (i32 m = 0; m < NOF_MISSIONS; m++)
    if (Mission[m].Race[r] == 1 && Pilot.Mission_Done[r][m] == 1) highest_done = m;
  for (i32 m = highest_done + 1; m < NOF_MISSIONS; m++)
    if (open_and_undone(r, m)) return m;
  return NO_MISSION;
}

void set_campain_race(i32 value) { Pilot.Campaign_Race = value >= 1 && value <= 4 ? static_cast<u32>(value - 1) : 0; }

void set_game_style(i32 value) {
  // Values 2, 3 and 4 store styles 1, 2 and 3; anything else, such as the 1 passed by the race
  // dialog, stores 0.
  Pilot.Game_Style = value == 2 ? 1 : value == 3 ? 2 : value == 4 ? 3 : 0;
  Game_Chosen = 1;
}

void take_next_campaign_mission() {
  // No mission left keeps the current one: a mission number stays 0..29.
  const i32 next = find_next_campaign_mission(current_campaign_race());
  if (next < NOF_MISSIONS) Pilot.Mission_No = static_cast<u32>(next);
}

void next_campaign_mission() {
  leave_menus_for_game();
  take_next_campaign_mission();
  Game_Chosen = 1;
  choose_and_start_mission();
}

namespace {
// A confirmation of two buttons: 1 yes (the message), 0 the other.
i32 confirm_campaign_change(i32 message) {
  begin_dialog(nullptr);
  set_font(7);
  create_object_button("button1", 5, 0, 90, 200, 550, 240, 1, Game_Message(message), nullptr, field_highlight, 0, 1);
  create_object_button("button1", 5, 0, 90, 260, 550, 300, 0, Game_Message(22), nullptr, field_highlight, 0, 1);
  add_chat_button();
  menu_transition();
  // Only the first button's 1 is a yes; every other way out of the dialog counts as a refusal.
  return run_dialog(menu_idle) == 1 ? 1 : 0;
}

// The button's value becomes new_one: 1 asks for a new campaign, 0 continues.
void campaign_race_field(i32 value) { campaign_race_dialog(value); }
}  // namespace

i32 campaign_menu() {
  Game_Chosen = 0;
  begin_dialog(nullptr);
  set_font(7);
  const bool in_progress = has_campaign_mission(current_campaign_race()) == 1;
  // Continue stands first while the race has a campaign under way.
  const i32 first = in_progress ? 0 : 1, second = in_progress ? 1 : 0;
  // The text follows the button's value and not its place, so swapping the two keeps each label
  // with its action.
  create_object_button("button1", 5, 0, 90, 140, 550, 180, first, Game_Message(first == 0 ? 1599 : 1598),
                       campaign_race_field, field_highlight, 0, 1);
  create_object_button("button1", 5, 0, 90, 200, 550, 240, second, Game_Message(second == 0 ? 1599 : 1598),
                       campaign_race_field, field_highlight, 0, 1);
  create_object_button("button1", 5, 0, 90, 260, 550, 300, 3, Game_Message(1600), nullptr, field_highlight, 0, 1);
  create_object_button("button1", 5, 0, 90, 320, 550, 360, 3, Game_Message(1601), nullptr, field_highlight, 0, 1);
  create_object_button("button1", 5, 0, 90, 380, 550, 420, -2, Game_Message(382), nullptr, field_highlight, 0, 1);
  add_chat_button();
  menu_transition();
  return run_dialog(menu_idle);
}

// Only builds the dialog; the caller makes the transition and runs it. The models stand two by
// two: i = 3 gives the box from 400,265 to 560,395 with value 4.
void race_choice_dialog() {
  begin_dialog(nullptr);
  set_font(7);
  for (i32 i = 0; i < 4; i++) {
    const i32 x = 80 + 320 * (i % 2), y = 45 + 220 * (i / 2);
    create_object_button(Race_Model_Name[i], -1, 0, x, y, x + 160, y + 130, i + 1, Game_Message(1584 + i),
                         set_campain_race, nullptr, 0, 1);
    if (Menu3d_Last_Object >= 2 && Menu3d_Last_Object < MAX_OBJECTS) Object_Thrust_Yaw[Menu3d_Last_Object] = 600;
  }
  create_object_button("button1", 5, 0, 260, 439, 380, 477, -2, Game_Message(382), nullptr, field_highlight, 0, 1);
  add_chat_button();
}

void campaign_race_dialog(i32 new_one) {
  Game_Chosen = 0;
  i32 reset = 0;
  for (;;) {
    race_choice_dialog();
    menu_transition();
    const i32 value = run_dialog(menu_idle);
    // The race is read back from the pilot, not taken from value, so this relies on the button's
    // set_campain_race having run.
    if (value >= 1 && value <= 4) {
      const i32 race = current_campaign_race();
      const bool in_progress = has_campaign_mission(race) == 1;
      // The next mission is looked up before any reset.
      const i32 next = find_next_campaign_mission(race);
      // A new campaign over one under way, and a continue with none under way, both need a yes.
      // The other two cases go ahead at once. A refusal leaves Game_Chosen at 0, so the races are
      // shown again.
      if (new_one == 1 && in_progress) {
        reset = confirm_campaign_change(1596);
        if (reset == 1) set_game_style(1);
      } else if (new_one == 1) {
        set_game_style(1);
        reset = 1;
      } else if (in_progress) {
        set_game_style(1);
      } else {
        reset = confirm_campaign_change(1597);
        if (reset == 1) set_game_style(1);
      }
      // No mission left keeps the current one.
      if (next < NOF_MISSIONS) Pilot.Mission_No = static_cast<u32>(next);
    }
    if (value == -2 || Game_Chosen == 1 || Quit_Flag == 1) break;
  }
  // The flags are cleared only now, so backing out loses no progress. The mission set in the loop
  // was found with the old flags, which is why it is looked up again below.
  if (reset == 1 && Game_Chosen == 1) {
    new_campaign(current_campaign_race());
    play_campaign_intro();
    // The fresh campaign's first mission.
    take_next_campaign_mission();
  }
}

void extras_menu() {
  static const i32 Messages[5] = {15, 14, 1368, 1369, 1370};
  // The score table, the crew and the film return at once.
  static const Field_Function Actions[5] = {[](i32) { options_menu(); }, [](i32) { main_menu(); }, [](i32) {},
                                            [](i32) {}, [](i32) {}};
  i32 result = 0;
  // The five entries carry 0, so the menu is built afresh after each action returns; only the last
  // button's 1 or a quit ends the loop.
  while (result != 1 && Quit_Flag != 1) {
    begin_dialog(nullptr);
    set_font(7);
    for (i32 k = 0; k < 5; k++)
      create_object_button("button1", 5, 0, 90, 80 + 60 * k, 550, 120 + 60 * k, 0, Game_Message(Messages[k]),
                           Actions[k], field_highlight, 0, 1);
    create_object_button("button1", 5, 0, 90, 380, 550, 420, 1, Game_Message(382), nullptr, field_highlight, 0, 1);
    add_chat_button();
    menu_transition();
    result = run_dialog(menu_idle);
  }
}
