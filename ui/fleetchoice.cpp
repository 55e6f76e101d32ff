/*
 * Builds the mission page and the two pages of the fleet choice dialog, and prepares fleets and
 * their colours for a mission. The chosen page, race and unit slot are kept in globals; a button
 * stores its number there and build_fleet_choice_dialog then draws everything anew from them.
 * setup_mission_fleets fills the fleet table at the start, and add_network_player_fleet later
 * gives a fleet to one more player. The option fields write straight into Pilot, so a change takes
 * effect without a separate step to accept it.
 */
#include "ui/fleetchoice.h"

#include "fleet/command.h"
#include "fleet/fleetdef.h"
#include "fleet/neighbours.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/unit_life.h"
#include "graphics/messages.h"
#include "fleet/units.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "ui/dialog.h"
#include "ui/missions.h"
#include "ui/neighbours.h"
#include "ui/presentation.h"
#include "world/effect_slots.h"
#include "world/menu3d.h"
#include "world/objbutton.h"
#include "world/objects.h"
#include "ui/pilot.h"
#include "world/neighbours.h"

// 0 is the player table and 1 the race and unit page. A higher value is set back to 0 when the
// dialog is built.
u32 Fleet_Choice_Page = 0;
u32 Fleet_Choice_Race = 0;
u32 Fleet_Choice_Slot = 0;
// What create_object_button returned for each unit button, or -1 before the page is first built.
i32 Unit_Button_Image[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// All the old colours are given up before the first new one is assigned. In a single pass, the
// first fleet would get its colour while later ones still held theirs.
void reassign_computer_fleet_colours() {
  for (Fleet_Record &f : Fleet)
    if (f.Active == 1 && f.Contr == 1) f.Color_No = -1;
  for (i32 n = 0; n < NOF_FLEETS; n++)
    if (Fleet[n].Active == 1 && Fleet[n].Contr == 1) assign_fleet_color(n);
}

// The player's colour is settled first, so the computer fleets are coloured around it and not the
// other way round.
void apply_fleet_colours() {
  apply_player_fleet_color();
  reassign_computer_fleet_colours();
}

// Mode 1 only reserves the race fleets. Otherwise the fleets come from the mission's definition
// when Mission_Kind is 1, or from the game's defaults with a count of 4. Storage is emptied in
// either case.
void setup_mission_fleets(i32 mode) {
  if (mode == 1) {
    reserve_race_fleets();
  } else {
    if (Mission_Kind != 1) {
      init_game_fleets();
      Pilot.Nof_Fleets = 4;
      print_fleet_credits(11);
    } else {
      char name[64];
      // The number follows the prefix without padding, so mission 7 ends in "7" and not "07".
      snprintf(name, sizeof name, "%s%ld", mission_path_prefix(), (long)current_mission_no());
      load_fleet_definition(name);
      print_fleet_credits(10);
    }
    if (Pilot.Game_Style != 0 && Pilot.Game_Style != 1) {
      // Stops at the pilot's count, at the size of the table or when no fleet can be allocated,
      // whichever comes first.
      for (u32 k = 0; k < Pilot.Nof_Fleets && k < static_cast<u32>(NOF_FLEETS); k++) {
        i32 n = allocate_fleet();
        if (n < 0) break;
        // Only fleet number 0 goes to the local player; the test is on the number allocated, not
        // on the loop's counter.
        if (n == 0) assign_fleet_to_player(n, static_cast<i32>(Local_Player));
        else Fleet[n].Slot_State = 0;
      }
      print_fleet_credits(12);
    }
  }
  // Runs over the whole table, active or not, so that no fleet starts with storage left from
  // before.
  for (i32 n = 0; n < NOF_FLEETS; n++) empty_fleet_storage(n);
  print_fleet_credits(13);
}

// Returns 1 only when a fleet was assigned. A player number out of range or a full table gives 0
// and changes no owner.
i32 add_network_player_fleet(i32 player) {
  if (player < 0 || player >= NOF_PLAYERS) return 0;
  // In style 0, a mission of type 1 gives no further fleet while RaceStart is 1.
  if (Pilot.Game_Style == 0 && current_mission_type() == 1 && RaceStart == 1) return 0;
  i32 n = allocate_fleet();
  if (n < 0) return 0;
  assign_fleet_to_player(n, player);
  return 1;
}

void select_page_and_close(i32 page) {
  Fleet_Choice_Page = static_cast<u32>(page);
  // The message for page 0 is held back on a network machine that is not the master, while page 1
  // is announced from any machine.
  if (page == 0 && (Network_Mode == 0 || i_am_master())) show_system_message("%s", Game_Message(480));
  else if (page == 1) show_system_message("%s", Game_Message(481));
  close_dialog();
}

// Unlike select_page_and_close, this redraws the dialog at once and leaves it running.
void select_page(i32 page) {
  Fleet_Choice_Page = static_cast<u32>(page);
  build_fleet_choice_dialog();
}

void select_choice_race(i32 race) {
  // A number outside 0 to 3 becomes race 0, so a button number of 7 shows the first race.
  Fleet_Choice_Race = race >= 0 && race <= 3 ? static_cast<u32>(race) : 0;
  show_race_units_in_viewers(static_cast<i32>(Fleet_Choice_Race));
  build_fleet_choice_dialog();
}

// The slot is kept when the race changes, so with slot 3 chosen another race shows its own unit 3.
void select_choice_slot(i32 slot) {
  Fleet_Choice_Slot = slot >= 0 && slot <= 9 ? static_cast<u32>(slot) : 0;
  build_fleet_choice_dialog();
}

namespace {
// A changed count rebuilds the dialog.
void close_on_change(i32) { close_dialog(); }
void select_page_and_close_field(i32 page) { select_page_and_close(page); }
void select_page_field(i32 page) { select_page(page); }
void select_choice_race_field(i32 race) { select_choice_race(race); }
void select_choice_slot_field(i32 slot) { select_choice_slot(slot); }

// The player's and the fleets' numbers, changed only on the master's machine.
i32 with_buttons() { return Network_Mode == 0 || i_am_master() ? 1 : 0; }

// The caller's array needs room for count entries, and count must be at least 1 because the first
// entry is returned.
const char *message_list(i32 first, i32 count, const char **out) {
  for (i32 k = 0; k < count; k++) out[k] = Game_Message(first + k);
  return out[0];
}

void fleet_count_field(i32 x, i32 y) {
  // Style 1 asks for at least two fleets, the others for one.
  const i32 low = Pilot.Game_Style == 1 ? 2 : 1;
  create_decimal_field(x, y, Game_Message(474), &Pilot.Nof_Fleets, 4, low, 16, close_on_change, with_buttons());
}
}  // namespace

void mission_options() {
  if (Pilot.Game_Style == 0) return;
  static const i16 *parameters = Object_View_Parameters;
  if (open_object_image("button1", 5, 0, 320, 15, 624, 225, parameters) < 0) return;
  set_font(4);
  // Must be used after the font is set, since it reads the height of the current one. With a
  // height of 11 the rows are 18 apart, so row 2 lies at 2 * 18 + 10 = 46.
  auto row = [](i32 k) { return k * (Char_Height + 7) + 10; };
  // Static, so that the names are still there when the dialog runs after this function has
  // returned.
  static const char *on_off[2];
  message_list(269, 2, on_off);
  if (current_mission_type() == 1) {
    set_dim_text_colors();
    print_text_at_pixel(10, row(0), Game_Message(459));
    create_decimal_field(10, row(1), Game_Message(460), &Pilot.Nof_Laps, 4, 1, 99, nullptr, with_buttons());
    create_numeric_field(10, row(2), Game_Message(467), &Pilot.Game_Option_3, 4, 0, 1, on_off, 7, nullptr,
                         with_buttons());
    fleet_count_field(10, row(3));
  } else {
    set_normal_text_colors();
    print_text_at_pixel(10, row(0), Game_Message(310 + static_cast<i32>(Pilot.Game_Style)));
    create_numeric_field(10, row(1), Game_Message(467), &Pilot.Game_Option_3, 4, 0, 1, on_off, 7, nullptr,
                         with_buttons());
    create_switch_field(10, row(2), Game_Message(469), &Pilot.Game_Option_4, 4, nullptr, with_buttons());
    // With this option on, the row shows a fixed text in place of the Unlim switch, which keeps
    // the rows below where they are.
    if (Pilot.Game_Option_4 == 1) {
      set_dim_text_colors();
      print_text_at_pixel(10, row(3), Game_Message(464));
    } else {
      create_switch_field(10, row(3), Game_Message(470), &Pilot.Unlim, 4, nullptr, with_buttons());
    }
    set_dim_text_colors();
    print_text_at_pixel(10, row(4), Game_Message(463));
    fleet_count_field(10, row(5));
    // The share's field keeps the loader's range.
    create_decimal_field(10, row(6), Game_Message(475), &Pilot.Fleet_Setting_1, 4, 16, 24, close_on_change,
                         with_buttons());
    // Guards the division below. The signed comparison also catches a count so large that it reads
    // as negative.
    if (static_cast<i32>(Pilot.Nof_Fleets) < 1) Pilot.Nof_Fleets = 1;
    // Whole units only: 24 shared among 5 fleets gives 4, and the rest is dropped. A share that
    // would come to 0 is raised to 1.
    const u32 share = Pilot.Fleet_Setting_1 / Pilot.Nof_Fleets;
    Pilot.Fleet_Setting_2 = share < 1 ? 1 : share;
    set_dim_text_colors();
    print_text_at_pixel(10, row(7), Game_Message(476));
    set_field_text_colors();
    print_at_pixel(Char_Width * 26 + 10, row(7), "%3ld", (long)Pilot.Fleet_Setting_2);
  }
  set_dim_text_colors();
  pop_graphic_output();
}

void build_mission_page() {
  begin_dialog(nullptr);
  set_font(4);
  set_dim_text_colors();
  show_mission_map(0);
  // A machine that is not the master can't change the numbers, so it is told who the master is, or
  // gets message 479 while that is not settled.
  if (Network_Mode != 0 && !i_am_master()) {
    const u32 master = Master_Player;
    // The master's number may lie outside the player table, so it is checked before it is used as
    // an index.
    const char *name = master < static_cast<u32>(NOF_PLAYERS) ? Player[master].Name : "";
    char line[128];
    if (Master_Determination_State == 5 && master != 16 && name[0]) {
      const char *text = Game_Message(478);
      // The message serves as the format here, so it is used only when its conversions match one
      // string. Otherwise the name is simply put after the text.
      if (message_conversions_fit(text, "S")) snprintf(line, sizeof line, text, name);
      else snprintf(line, sizeof line, "%s %s", text, name);
    } else {
      snprintf(line, sizeof line, "%s", Game_Message(479));
    }
    print_centered_at_row(10, line);
  }
  // The sector buttons came with the mission map.
  mission_options();
  set_dim_text_colors();
  create_object_button("button1", 5, 0, 180, 408, 280, 445, -2, Game_Message(20), nullptr, field_highlight, 0, 1);
  create_object_button("button1", 5, 0, 370, 408, 460, 445, -1, Game_Message(22), nullptr, field_highlight, 0, 1);
  add_chat_button();
}

namespace {
const char *const Race_Emblem[4] = {"KV", "REVORI", "CW", "DOZID"};

// The race and unit page: the race emblems, the race's ten unit buttons and
// the chosen unit's panel.
void build_race_and_unit_page() {
  begin_dialog(nullptr);
  set_font(4);
  set_dim_text_colors();
  for (i32 i = 0; i < 4; i++) {
    // The emblems stand two by two, 80 pixels apart: number 3 starts at x 90, y 90.
    const i32 x = 10 + 80 * (i % 2), y = 10 + 80 * (i / 2);
    create_object_button(Race_Emblem[i], -1, 0, x, y, x + 70, y + 55, i, Game_Message(1584 + i),
                         select_choice_race_field, nullptr, 0, 1);
    // Sets the emblem just created turning. The number is checked first, as the scene may hold no
    // such object.
    if (Menu3d_Last_Object >= 2 && Menu3d_Last_Object < MAX_OBJECTS) Object_Thrust_Yaw[Menu3d_Last_Object] = 600;
  }
  const Fleet_Record &races = Fleet_Template[Fleet_Choice_Race < 4 ? Fleet_Choice_Race : 0];
  for (i32 i = 0; i < 10; i++) {
    const u32 o = races.Unit_Object_No[i];
    // An object number below 2 or past the table means the race has no unit in this slot, and type
    // 0 is used for the label.
    const i32 type = o >= 2 && o < static_cast<u32>(MAX_OBJECTS) ? Object_Unit_Type[o] : 0;
    // Five buttons to a row: number 7 is the third of the second row, at x 159 + 196 = 355 and y
    // 88.
    const i32 x = 159 + 98 * (i % 5), y = 10 + 78 * (i / 5);
    push_text_state();
    set_font(1);
    set_normal_text_colors();
    Unit_Button_Image[i] = create_object_button("button1", 5, 0, x, y, x + 88, y + 62, i, Game_Message(45 + type),
                                                select_choice_slot_field, nullptr, 0, 0);
    pop_text_state();
  }
  const u32 o = races.Unit_Object_No[Fleet_Choice_Slot < 10 ? Fleet_Choice_Slot : 0];
  // The type is capped here because it indexes the Unit_Definition tables below.
  const i32 t = o >= 2 && o < static_cast<u32>(MAX_OBJECTS) && Object_Unit_Type[o] < NOF_UNIT_TYPES ? Object_Unit_Type[o] : 0;
  // The panel reads the object tables at o, so it is left out when the slot has no object.
  if (o >= 2 && o < static_cast<u32>(MAX_OBJECTS) &&
      open_object_image("button1", 5, 0, 10, 170, 629, 170 + 17 * Char_Height, Object_View_Parameters) >= 0) {
    set_normal_text_colors();
    const struct {
      i32 row, column, message;
    } labels[] = {{1, 1, 1614}, {3, 1, 1615}, {5, 1, 1616}, {7, 1, 1617}, {9, 1, 1618}, {11, 1, 1619},
                  {2, 31, 1620}, {2, 42, 1621}, {2, 53, 1622}, {2, 68, 1623}};
    for (const auto &l : labels) print_text_at_cell(l.row, l.column, Game_Message(l.message));
    set_dim_text_colors();
    print_text_at_cell(1, 20, Game_Message(45 + t));
    print_at_cell(3, 20, "%5ld", (long)Unit_Definition.Cost[t]);
    print_at_cell(5, 20, "%5ld", (long)Unit_Definition.CreateTime[t]);
    print_at_cell(7, 20, "%5ld", (long)Object_Max_Energy[o]);
    print_at_cell(9, 20, "%5ld", (long)Object_Max_Turn_Angle[o]);
    print_at_cell(11, 20, "%5ld", (long)Object_Max_Speed[o]);
    // Weapons start two rows below their column headings, which stand on row 2.
    i32 row = 4;
    for (i32 w = 0; w < MAX_UNIT_WEAPONS; w++) {
      const i32 kind = Unit_Definition.Weapon_List[t][w];
      // An empty weapon slot takes no row, so the weapons listed follow each other without gaps.
      if (kind == -1) continue;
      // A kind outside the table is shown as kind 0, since k also indexes Weapon_Energy.
      const i32 k = kind >= 0 && kind < NOF_WEAPON_KINDS ? kind : 0;
      print_text_at_cell(row, 31, Game_Message(1548 + k));
      print_at_cell(row, 42, "%5ld", (long)Unit_Definition.MaxAmmo[t][w]);
      print_at_cell(row, 53, "%5ld", (long)Unit_Definition.Weapon_Range[t][w][0]);
      print_at_cell(row, 68, "%5ld", (long)Weapon_Energy[k]);
      row++;
    }
    // Leaves one blank row between the weapons and the effects, however many weapons were listed.
    row++;
    set_normal_text_colors();
    print_text_at_cell(row++, 31, Game_Message(1624));
    set_dim_text_colors();
    for (i32 e = 0; e < 8; e++)
      if (Effect_State[o][e] != EFFECT_NONE) print_text_at_cell(row++, 31, Game_Message(1625 + e));
    pop_graphic_output();
  }
  // The unit viewers come with the command screens.
  add_chat_button();
}
}  // namespace

// The one place that turns the stored choices into a screen. Each page starts its own dialog, so
// callbacks may call this again after any change.
void build_fleet_choice_dialog() {
  if (Fleet_Choice_Page > 1) Fleet_Choice_Page = 0;
  if (Fleet_Choice_Page == 1) {
    build_race_and_unit_page();
    set_menu_font();
    // Carries page number 0, which select_page_field stores to lead back to the player table. Its
    // counterpart on that page carries 1.
    create_object_button("button1", 5, 0, 10, 408, 160, 445, 0, Game_Message(1266), select_page_field, nullptr, 0, 1);
    return;
  }
  begin_dialog(nullptr);
  set_font(4);
  set_dim_text_colors();
  build_player_table_panel(0);
  set_menu_font();
  create_object_button("button1", 5, 0, 10, 408, 200, 445, 1, Game_Message(1265), select_page_field, nullptr, 0, 1);
  create_object_button("button1", 5, 0, 250, 408, 340, 445, 1, Game_Message(20), nullptr, nullptr, 0, 1);
  create_object_button("button1", 5, 0, 390, 408, 480, 445, 0, Game_Message(22), nullptr, nullptr, 0, 1);
  add_chat_button();
  (void)select_page_and_close_field;
}
