// The in-game command overlay: which lines go on which rows and columns in
// each mode and view, the selection's shared settings, and the pointed unit
// kept up to date with the menu off.
#include "ui/cockpit_fixture.h"

#include <map>

#include "fleet/command.h"
#include "fleet/groups.h"
#include "ui/controls.h"
#include "support/log_file.h"
#include "world/slots.h"

namespace {

using Cells = std::map<std::pair<i32, i32>, std::string>;

class Command_Menu : public Cockpit_Test {
 protected:
  // The menu is drawn into an image of 640 x 480. The two order values are saved because drawing a
  // menu with a selection writes to them.
  void SetUp() override {
    Cockpit_Test::SetUp();
    screen = create_image(640, 480);
    set_graphic_output_to_image(screen);
    kept_mode = Order_Combat_Mode;
    kept_damage = Order_Acceptable_Damage;
    Current_View = 3;
  }
  // Also puts the menu back to mode 1, the simplified one, and empties the selection. Tests that
  // set neither depend on that.
  void TearDown() override {
    Order_Combat_Mode = kept_mode;
    Order_Acceptable_Damage = kept_damage;
    Nof_Selected_Unit = 0;
    Command_Menu_Mode = 1;
    Cockpit_Test::TearDown();
  }
  // The units selected, of unit type 1 ("M46"), with their settings.
  void select(i32 n, i32 mode_a = 2, i32 mode_b = 2, i32 damage_a = 40, i32 damage_b = 40) {
    Nof_Selected_Unit = 0;
    // The first unit takes the a values and all later ones the b values, so differing a and b make
    // a selection without a shared setting.
    for (i32 k = 0; k < n; k++) {
      i32 u = wb_add_object(3, 1, 151);
      Object_Unit_Type[u] = 1;
      Object_Combat_Mode[u] = static_cast<u8>(k == 0 ? mode_a : mode_b);
      Object_Acceptable_Damage[u] = static_cast<u8>(k == 0 ? damage_a : damage_b);
      Selected_Unit[Nof_Selected_Unit++] = static_cast<u32>(u);
    }
  }
  // What was printed, by (row, column).
  Cells drawn() {
    // Prints pile up from call to call, so the old ones go first. If a cell is printed twice in
    // one drawing, the map keeps the later text.
    prints().clear();
    draw_command_menu();
    Cells out;
    for (const Printed &p : prints()) out[{p.row, p.column}] = p.text;
    return out;
  }
  // The map is sorted by row and then column, so the rows come out ascending and can be compared
  // with a plain list.
  static std::vector<i32> rows_at(const Cells &cells, i32 column) {
    std::vector<i32> rows;
    for (const auto &[cell, text] : cells)
      if (cell.second == column) rows.push_back(cell.first);
    return rows;
  }
  i32 screen = -1, kept_mode = 0, kept_damage = 0;
};

TEST_F(Command_Menu, TheFullMenuWithASelectionFillsItsRows) {
  Command_Menu_Mode = 2;
  select(2);
  Cells c = drawn();
  EXPECT_EQ(rows_at(c, 1), (std::vector<i32>{4, 6, 7, 9, 10, 11, 13, 18}));
  // Column 2 holds two kinds of lines: the settings on rows 15 and 16, and one row per selected
  // unit from 20 on.
  EXPECT_EQ(rows_at(c, 2), (std::vector<i32>{15, 16, 20, 21}));
  EXPECT_EQ((c[{4, 1}]), "CTL-S - Simplified/Full Menu/No Menu");
  EXPECT_EQ((c[{6, 1}]), "SHIFT-0..9      Create Unit Type 0..9");
  EXPECT_EQ((c[{7, 1}]), "CTL-SHIFT-0..9  Maintain Unit Type 0..9");
  EXPECT_EQ((c[{9, 1}]), "ALT-0..9  Select All Type 0..9 Unit");
  EXPECT_EQ((c[{10, 1}]), "CTL-0..9  Create Group 0..9");
  EXPECT_EQ((c[{11, 1}]), "    0..9  Select Group 0..9");
  EXPECT_EQ((c[{13, 1}]), "CURRENT SETTINGS:");
  // Mode 2 is shown by text 1608 and mode 3 by 1609, so the number is 1606 plus the mode.
  EXPECT_EQ((c[{15, 2}]), "M1605    M1608");
  EXPECT_EQ((c[{16, 2}]), "M1611 40%");
  EXPECT_EQ((c[{18, 1}]), "CURRENT SELECTION:");
  EXPECT_EQ((c[{20, 2}]), "0 - M46");
  EXPECT_EQ((c[{21, 2}]), "1 - M46");
  // The orders for the selection, full menu.
  EXPECT_EQ((c[{6, 55}]), "ORDER SELECTED UNIT(S):");
  EXPECT_EQ(rows_at(c, 56), (std::vector<i32>{8, 9, 11, 12, 13, 15, 16, 17, 19, 20, 21, 23, 24}));
  EXPECT_EQ((c[{8, 56}]), "H - Help (Protect me)");
  EXPECT_EQ((c[{17, 56}]), "ALT-T - Follow my target");
  EXPECT_EQ((c[{19, 56}]), "[ - Max. Damage -10%");
  EXPECT_EQ((c[{24, 56}]), "O - Patrol Here to You");
}

TEST_F(Command_Menu, TheSimplifiedMenuWithoutASelection) {
  // Nothing sets the menu mode here; the simplified menu is the state the other tests leave
  // behind.
  Cells c = drawn();
  EXPECT_EQ(rows_at(c, 1), (std::vector<i32>{4, 6, 8}));
  EXPECT_EQ((c[{6, 1}]), "SPACE - Look around, Select and order unit(s)");
  EXPECT_TRUE(rows_at(c, 55).empty() && rows_at(c, 56).empty()) << "no orders without a selection";
  // In view 2 the order modes, six of them in the simplified menu.
  Current_View = 2;
  c = drawn();
  EXPECT_EQ((c[{6, 1}]), "SPACE - Back to Cockpit control");
  EXPECT_EQ((c[{6, 55}]), "MODES:");
  EXPECT_EQ(rows_at(c, 56), (std::vector<i32>{8, 9, 10, 12, 13, 14}));
  EXPECT_EQ((c[{14, 56}]), "O - Patrol");
  Command_Menu_Mode = 2;
  c = drawn();
  // The first six rows are those of the simplified menu; the full one adds five below them.
  EXPECT_EQ(rows_at(c, 56), (std::vector<i32>{8, 9, 10, 12, 13, 14, 16, 18, 19, 20, 22}));
  EXPECT_EQ((c[{22, 56}]), "E - Sell unit");
}

TEST_F(Command_Menu, TwelveSelectedUnitsListTheFirstTen) {
  Command_Menu_Mode = 2;
  select(12);
  Cells c = drawn();
  std::vector<i32> want;
  // The digit is the unit's place in the selection, so the tenth unit is "9" on row 29.
  for (i32 k = 0; k < 10; k++) {
    want.push_back(20 + k);
    EXPECT_EQ((c[{20 + k, 2}]), std::string(1, static_cast<char>('0' + k)) + " - M46");
  }
  // The first two entries are the settings rows 15 and 16. Comparing all the rest also shows that
  // the eleventh and twelfth units get no row.
  std::vector<i32> listed = rows_at(c, 2);
  EXPECT_EQ(std::vector<i32>(listed.begin() + 2, listed.end()), want);
}

TEST_F(Command_Menu, SharedSettingsBecomeTheOrdersValues) {
  Command_Menu_Mode = 1;
  // In the first case the modes differ, so text 1610 is shown and the order mode stays 7, while
  // the shared damage 40 is taken over. In the second it is the other way round: mode 3 is taken
  // over and the damage shows dashes. In the third, mode 9 is shared but has no text, so it counts
  // as mixed. The damage fills three cells, hence " 40" and "100".
  struct {
    i32 mode_a, mode_b, damage_a, damage_b;
    const char *mode_line, *damage_line;
    i32 order_mode, order_damage;
  } cases[] = {
      {1, 3, 40, 40, "M1605    M1610", "M1611 40%", 7, 40},
      {3, 3, 40, 60, "M1605    M1609", "M1611---%", 3, 9},
      {9, 9, 100, 100, "M1605    M1610", "M1611100%", 7, 100},   // a mode outside the texts
  };
  for (const auto &c : cases) {
    // Both are set anew for each case, or a value taken over in one case would pass for an
    // untouched one in the next.
    Order_Combat_Mode = 7;
    Order_Acceptable_Damage = 9;
    select(2, c.mode_a, c.mode_b, c.damage_a, c.damage_b);
    Cells cells = drawn();
    EXPECT_EQ((cells[{13, 2}]), c.mode_line) << c.mode_a << c.mode_b;
    EXPECT_EQ((cells[{14, 2}]), c.damage_line) << c.damage_a << c.damage_b;
    EXPECT_EQ(Order_Combat_Mode, c.order_mode);
    EXPECT_EQ(Order_Acceptable_Damage, c.order_damage);
  }
  // An undrawn frame does the same.
  Order_Combat_Mode = 7;
  select(2, 3, 3);
  update_command_menu_state();
  EXPECT_EQ(Order_Combat_Mode, 3);
  // With the menu off the values stay.
  Command_Menu_Mode = 0;
  Order_Combat_Mode = 7;
  draw_command_menu();
  update_command_menu_state();
  // The selected units still share mode 3, so the 7 survives only because the menu is off.
  EXPECT_EQ(Order_Combat_Mode, 7);
}

TEST_F(Command_Menu, ThePointedUnitIsKeptWithTheMenuOff) {
  Command_Menu_Mode = 0;
  // The ship looks along world +z, which puts the unit placed at z = 3000 straight ahead.
  std::copy(Identity_Matrix, Identity_Matrix + 9, Object_Steer_Matrix[ship]);
  const u32 kept_first = First_System_Object;
  First_System_Object = 2;
  forget_logged_placeholders();
  i32 own = wb_add_object(3, 1, 151);
  Object_Active[own] = 1;
  Object_Class[own] = 6;
  Object_Fleet_No[own] = 0;
  Write_Position[own][2] = 3000;
  Current_View = 2;
  Cells c = drawn();
  EXPECT_EQ(Pointed_Unit, own);
  // Only the status line is drawn: its credits, kills and losses.
  ASSERT_FALSE(c.empty()) << "the status line is drawn all the same";
  for (const auto &[cell, text] : c) EXPECT_NE(std::string("$KD").find(text.substr(0, 1)), std::string::npos) << text;
  Current_View = 3;
  update_command_menu_state();
  // Outside view 2 no unit is pointed at, and the one kept from the last drawing has to be
  // dropped.
  EXPECT_EQ(Pointed_Unit, 0);
  Current_View = 2;
  update_command_menu_state();
  EXPECT_EQ(Pointed_Unit, own);
  First_System_Object = kept_first;
}

}  // namespace
