// The in-game command overlay: the key commands for units, groups and
// orders, the selection's shared settings and the selected units.
#include <algorithm>

#include "fleet/command.h"
#include "fleet/groups.h"
#include "fleet/units.h"
#include "game/ai.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "ui/controls.h"
#include "ui/hud.h"
#include "ui/services.h"
#include "world/objects.h"

namespace {

constexpr i32 FIRST_ROW = 4, LEFT = 1, INDENT = 2, RIGHT_TITLE = 55, RIGHT_ITEMS = 56, TITLE_ROW = 6;
constexpr i32 NOF_COMBAT_MODES = 4, MAX_LISTED = 10;

// Combat modes 0..3 have a name in the message texts. Other values must not reach the 1606 + mode
// lookup in draw_left_column() or become the mode the order keys send.
bool mode_known(i32 mode) { return mode >= 0 && mode < NOF_COMBAT_MODES; }

// The selection's shared combat mode and damage become the values the
// order keys apply.
void take_shared_settings() {
  summarize_selection();
  // A selection with mixed or unknown modes leaves Order_Combat_Mode at its last value, and damage
  // works the same way, so the order keys still have a usable setting.
  if (Sel_Same_Combat_Mode == 1 && mode_known(Sel_Combat_Mode)) Order_Combat_Mode = Sel_Combat_Mode;
  if (Sel_Same_Damage == 1) Order_Acceptable_Damage = Sel_Damage;
}

const char *unit_name(u32 unit) {
  if (unit >= static_cast<u32>(MAX_OBJECTS)) return "";
  i32 type = Object_Unit_Type[unit];
  // Type 3 gives message 48; a type at or past NOF_UNIT_TYPES gets the fallback text 1166.
  return Game_Message(type < NOF_UNIT_TYPES ? 45 + type : 1166);
}

// The left column; returns nothing, prints from row 4 down.
void draw_left_column(bool full, bool view_2, bool selection) {
  // row is a running cursor, so a skipped line pulls the later ones up. Without a selection the
  // simplified menu prints on rows 4, 6 and 8, the full one on 4, 6, 7, 9 and 10.
  i32 row = FIRST_ROW;
  print_at_cell(row, LEFT, "CTL-S - Simplified/Full Menu/No Menu");
  row += 2;
  if (!full) {
    print_at_cell(row, LEFT, view_2 ? "SPACE - Back to Cockpit control" : "SPACE - Look around, Select and order unit(s)");
    row += 2;
  } else {
    print_at_cell(row++, LEFT, "SHIFT-0..9      Create Unit Type 0..9");
    print_at_cell(row++, LEFT, "CTL-SHIFT-0..9  Maintain Unit Type 0..9");
    row++;
    print_at_cell(row++, LEFT, "ALT-0..9  Select All Type 0..9 Unit");
  }
  if (selection) print_at_cell(row++, LEFT, "CTL-0..9  Create Group 0..9");
  print_at_cell(row++, LEFT, "    0..9  Select Group 0..9");
  if (!selection) return;
  // Called before the settings are printed, because the lines below read the Sel_ values it
  // refreshes.
  take_shared_settings();
  row++;
  print_at_cell(row++, LEFT, "CURRENT SETTINGS:");
  row++;
  const bool mode_shared = Sel_Same_Combat_Mode == 1 && mode_known(Sel_Combat_Mode);
  print_at_cell(row++, INDENT, "%s    %s", Game_Message(1605),
                mode_shared ? Game_Message(1606 + Sel_Combat_Mode) : Game_Message(1610));
  // Number and dashes both take three places, so the percent sign keeps its column.
  if (Sel_Same_Damage == 1)
    print_at_cell(row++, INDENT, "%s%3ld%%", Game_Message(1611), static_cast<long>(Sel_Damage));
  else
    print_at_cell(row++, INDENT, "%s---%%", Game_Message(1611));
  row++;
  print_at_cell(row++, LEFT, "CURRENT SELECTION:");
  row++;
  // Each unit is labelled with one digit, '0' + i, which works for ten units at most: with 12
  // selected, units 0 to 9 are listed.
  const i32 listed = std::min(std::min(Nof_Selected_Unit, MAX_LISTED), static_cast<i32>(MAX_SELECTED_UNITS));
  for (i32 i = 0; i < listed; ++i) print_at_cell(row++, INDENT, "%c - %s", '0' + i, unit_name(Selected_Unit[i]));
}

// Rows are absolute, unlike the left column's. In both tables the full_only lines come last, so
// the simplified menu is the same list cut short, without holes.
struct Menu_Line {
  i32 row;
  bool full_only;
  const char *text;
};

const Menu_Line Mode_Lines[] = {
    {8, false, "A - Attack/Go there"}, {9, false, "S - Stay there"},         {10, false, "F - Follow"},
    {12, false, "D - Drive"},          {13, false, "R - Repair"},            {14, false, "O - Patrol"},
    {16, true, "P - Protect"},         {18, true, "[ - Max. Damage -10%"}, {19, true, "] - Max. Damage +10%"},
    {20, true, "M - Combat Mode Toggle"}, {22, true, "E - Sell unit"},
};

const Menu_Line Order_Lines[] = {
    {8, false, "H - Help (Protect me)"},       {9, false, "A - Attack my target"},
    {11, false, "S - Stay there"},             {12, false, "C - Come and stay here"},
    {13, false, "F - Follow me"},              {15, true, "P - Protect my target"},
    {16, true, "V - Go near my target"},       {17, true, "ALT-T - Follow my target"},
    {19, true, "[ - Max. Damage -10%"},       {20, true, "] - Max. Damage +10%"},
    {21, true, "M - Combat Mode Toggle"},      {23, true, "R - Repair unit(s)"},
    {24, true, "O - Patrol Here to You"},
};

template <size_t N>
void draw_right_column(const char *title, const Menu_Line (&lines)[N], bool full) {
  // Title and lines go through "%s" because print_at_cell() takes a format, and texts such as
  // "Max. Damage -10%" contain a percent sign.
  print_at_cell(TITLE_ROW, RIGHT_TITLE, "%s", title);
  for (const Menu_Line &line : lines)
    if (full || !line.full_only) print_at_cell(line.row, RIGHT_ITEMS, "%s", line.text);
}

void update_pointed_unit() { Pointed_Unit = Current_View == 2 ? find_own_unit_in_view() : 0; }

}  // namespace

// Does the state changes of draw_command_menu() without drawing. With the menu hidden or nothing
// selected, the order settings stay as the keys left them.
void update_command_menu_state() {
  update_pointed_unit();
  if (Command_Menu_Mode != 0 && Nof_Selected_Unit > 0) take_shared_settings();
}

void draw_command_menu() {
  update_pointed_unit();
  draw_player_status_line();
  // The status line above is drawn even with the menu hidden. Leaving here, before push_font(),
  // keeps push and pop paired.
  if (Command_Menu_Mode == 0) return;
  push_font();
  set_font(2);
  set_text_mode(1);
  set_normal_text_colors();
  const bool full = Command_Menu_Mode == 2, view_2 = Current_View == 2, selection = Nof_Selected_Unit > 0;
  draw_left_column(full, view_2, selection);
  // View 2 wins over a selection: its key list is shown even when units are selected.
  if (view_2)
    draw_right_column("MODES:", Mode_Lines, full);
  else if (selection)
    draw_right_column("ORDER SELECTED UNIT(S):", Order_Lines, full);
  pop_font();
}
