// The command screen's panels: the unit buttons (buy, refund, standing
// production), the upgrade rows and their bars, and the player table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fleet/command.h"
#include "fleet/command_fixture.h"
#include "fleet/fleetdef.h"
#include "fleet/map_layout.h"
#include "fleet/units.h"
#include "game/fleetrec.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/palette.h"
#include "graphics/update.h"
#include "host/host.h"
#include "platform/mouse.h"
#include "support/recorder.h"
#include "ui/dialog.h"
#include "ui/pilot.h"

namespace {

// Checks the command screen's panels by calling their functions directly and reading what they
// leave in Fleet[0], the Field list, the pixels and the recorded services. The fixture sends
// drawing to a 640 x 480 image and makes slot 2 of fleet 0 buildable at a price of 100. Input
// comes from the headless Ctrl key and Mouse_State.Press_Button, so both must be set before a unit
// button function is called. The panels work on globals that outlive a test, so the fixture and
// the tests keep copies of tables they change and put them back.
class CommandPanels : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    // Taken before create_image, so that free_images_after in TearDown releases the screen image
    // and whatever was created after it.
    first_image_ = Nof_Img;
    push_graphic_output();
    screen_ = create_image(640, 480);
    set_graphic_output_to_image(screen_);
    clear_fields();
    wing = fighter(0, 5000, 0);
    Player_Fleet = 0;
    Pilot_Level = 1;
    Pilot.Unlim = 0;
    Fleet_Record &f = Fleet[0];
    // Slot 2 can be built and slot 5 cannot, which gives the refusal test a slot that lies inside
    // the table and is still unavailable.
    f.Build_Limit[2] = 1;
    f.Build_Limit[5] = 0;
    f.Unit_Object_No[2] = static_cast<u32>(wing);
    f.Unit_Cost[1] = 100;
    kept_layout_ = Map_Layout;
  }
  void TearDown() override {
    host_headless_key(HOST_VK_CONTROL, 0);
    Mouse_State.Press_Button = 0;
    Pilot.Unlim = 0;
    Map_Layout = kept_layout_;
    clear_fields();
    // The output still points at the screen image here, so the earlier output comes back first and
    // the image is freed after it.
    pop_graphic_output();
    free_images_after(first_image_);
    CommandTest::TearDown();
  }
  i32 wing = 0;

 private:
  Map_Layout_Record kept_layout_{};
  i32 screen_ = -1, first_image_ = 0;
};

TEST_F(CommandPanels, UnitButtonsBuyRefundAndSetTheStandingProduction) {
  // As an unsigned limit this is far above 9, and adding one to it would wrap to 0.
  constexpr u32 BAD = 0xFFFFFFFFu;
  struct Case {
    const char *what;
    // Goes into Press_Button unchanged: 0 is the left button, 1 the right, 2 the middle one.
    i32 button;
    bool ctrl, unlimited;
    i32 credits;
    u32 queued, limit;
    u32 want_queued, want_limit;
    i32 want_credits;
    i32 message;   // 0: none
  } cases[] = {
      {"left buys when the credits are above the price", 0, false, false, 150, 0, 0, 1, 0, 50, 0},
      {"the price exactly left is not enough", 0, false, false, 100, 0, 0, 0, 0, 100, 1573},
      {"unlimited credits buy and still pay", 0, false, true, -5, 0, 0, 1, 0, -105, 0},
      {"a full queue buys nothing", 0, false, false, 1000, 9, 0, 9, 0, 1000, 0},
      {"right refunds a queued unit at the price", 1, false, false, 10, 2, 0, 1, 0, 110, 0},
      {"right with nothing queued changes nothing", 1, false, false, 10, 0, 0, 0, 0, 10, 0},
      {"a refund is held to the credit range", 1, false, false, 2147483600, 1, 0, 0, 0, 2147483647, 0},
      {"a queue above 9 still refunds", 1, false, false, 0, 12, 0, 11, 0, 100, 0},
      {"the middle button changes nothing", 2, false, false, 150, 1, 3, 1, 3, 150, 0},
      {"Ctrl+left raises the limit", 0, true, false, 150, 0, 4, 0, 5, 150, 0},
      {"Ctrl+left keeps 9", 0, true, false, 150, 0, 9, 0, 9, 150, 0},
      {"Ctrl+left brings a damaged limit to 9", 0, true, false, 150, 0, BAD, 0, 9, 150, 0},
      {"Ctrl+right lowers the limit", 1, true, false, 150, 0, 4, 0, 3, 150, 0},
      {"Ctrl+right keeps 0", 1, true, false, 150, 0, 0, 0, 0, 150, 0},
      {"Ctrl+right brings a damaged limit to 8", 1, true, false, 150, 0, BAD, 0, 8, 150, 0},
  };
  // At a price of 100, 150 credits leave 50, while exactly 100 buy nothing because the credits
  // must exceed the price. A refund on 2147483600 would give 2147483700, past the i32 range, and
  // stops at 2147483647. A damaged limit counts as 9 before the step down, so Ctrl+right ends at
  // 8.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Fleet_Record &f = Fleet[0];
    f.Cdt_Left = c.credits;
    f.Production_Count[2] = c.queued;
    f.Production_Max[2] = c.limit;
    Pilot.Unlim = c.unlimited ? 1 : 0;
    // Written for both states, since a Ctrl left down by one case would turn the next case's
    // purchase into a change of the limit.
    host_headless_key(HOST_VK_CONTROL, c.ctrl ? 1 : 0);
    Mouse_State.Press_Button = c.button;
    Service_Recorder rec;
    buy_or_refund_unit(2);
    EXPECT_EQ(f.Production_Count[2], c.want_queued);
    EXPECT_EQ(f.Production_Max[2], c.want_limit);
    EXPECT_EQ(f.Cdt_Left, c.want_credits);
    // Any nonzero message in the table asks for exactly one screen message.
    EXPECT_EQ(rec.count("screen_message"), c.message ? 1 : 0);
  }
}

TEST_F(CommandPanels, NineCtrlClicksReachTheLimitAndAnUnavailableSlotIsRefused) {
  host_headless_key(HOST_VK_CONTROL, 1);
  Fleet[0].Production_Max[2] = 0;
  // Ten clicks from 0 are one more than the limit allows, so the last one has to leave 9 as it is.
  for (i32 k = 0; k < 10; k++) press_unit_button(2, 0);
  EXPECT_EQ(Fleet[0].Production_Max[2], 9u);
  host_headless_key(HOST_VK_CONTROL, 0);
  // Slot 5 has a build limit of 0, and -1 and 10 lie just outside the slots 0 to 9. Each must cost
  // nothing and give one message.
  for (i32 slot : {5, -1, 10}) {
    Service_Recorder rec;
    Fleet[0].Cdt_Left = 1000;
    press_unit_button(slot, 0);
    EXPECT_EQ(Fleet[0].Cdt_Left, 1000) << slot;
    EXPECT_EQ(rec.count("screen_message"), 1) << slot;
  }
}

TEST_F(CommandPanels, UpgradeRowsHaveOneButtonPerLevelInTheirColumns) {
  Upgrade_Definition_Table &d = Upgrade_Definition;
  // A copy of the whole table, since the cases overwrite level counts and prerequisites that other
  // tests read too.
  const Upgrade_Definition_Table kept = d;
  struct Case {
    const char *what;
    i32 upgrade;
    u32 prereq, levels;
    std::vector<i32> columns;   // of levels first..last
  } cases[] = {
      {"a counted upgrade of 4 levels: levels 1..3 in columns 0..2", 5, 1, 4, {0, 1, 2}},
      {"a per-level upgrade of 3 levels: 0..2", 6, 0, 3, {0, 1, 2}},
      {"more levels than the table holds: 8", 9, 0, 200, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    d.Nof_Upgrade[c.upgrade] = c.levels;
    d.Upgrade_Prereq[c.upgrade] = c.prereq;
    clear_fields();
    create_upgrade_buttons(c.upgrade, 10, 300, 24, 20, 26, 0);
    // Stops here on a wrong count, because the loop below indexes columns by field number and
    // would read past its end.
    ASSERT_EQ(Nof_Field, static_cast<i32>(c.columns.size()));
    for (i32 n = 0; n < Nof_Field; n++) {
      // The first button stands for the level numbered by the prerequisite. For upgrade 5 with
      // prerequisite 1, field 0 is level 1 in column 0 and its button number is 8 x 5 + 1 = 41.
      const i32 level = static_cast<i32>(c.prereq) + n;
      EXPECT_EQ(Field[n].First_X, 10 + c.columns[n] * 26);
      EXPECT_EQ(Field[n].First_Y, 300);
      // Last_X is inclusive, so a button 24 wide spans 23.
      EXPECT_EQ(Field[n].Last_X - Field[n].First_X, 23);
      EXPECT_EQ(Field[n].Button_Of_Field_No, 8 * c.upgrade + level);
      EXPECT_EQ(Field[n].Stay_In_Dialog_Box, 1u);
    }
  }
  // A level step that takes the later levels past the screen's edge: those
  // are left out, the first is cut to the screen.
  d.Nof_Upgrade[6] = 3;
  d.Upgrade_Prereq[6] = 0;
  clear_fields();
  // Level 2 would stand 2 x 2^30 to the right, which no longer fits an i32, so a wrapped sum must
  // not bring it back onto the screen. The first button would end at 653 uncut.
  create_upgrade_buttons(6, 630, 300, 24, 20, 1 << 30, 0);
  ASSERT_EQ(Nof_Field, 1);
  EXPECT_EQ(Field[0].First_X, 630);
  EXPECT_EQ(Field[0].Last_X, Graphic_Max_X);
  // Nothing for upgrades outside the table.
  clear_fields();
  for (i32 u : {-1, 21, 1 << 30}) create_upgrade_buttons(u, 0, 0, 10, 10, 10, 0);
  EXPECT_EQ(Nof_Field, 0);
  d = kept;
}

TEST_F(CommandPanels, PerLevelButtonsTellWhenALevelIsDoneOrBeingMade) {
  Upgrade_Definition_Table &d = Upgrade_Definition;
  const Upgrade_Definition_Table kept = d;
  d.Nof_Upgrade[6] = 3;
  d.Upgrade_Prereq[6] = 0;
  Fleet_Record &f = Fleet[0];
  // Each level of this upgrade has its own entry, and with a prerequisite of 0 the field number
  // equals the level.
  f.Upgrade_Done[6][0] = 1;                              // done
  f.Upgrade_Done[6][1] = 0, f.Upgrade_Ordered[6][1] = 1;  // being made
  f.Upgrade_Done[6][2] = 0, f.Upgrade_Ordered[6][2] = 0;  // free
  create_upgrade_buttons(6, 0, 0, 10, 10, 12, 0);
  ASSERT_EQ(Nof_Field, 3);
  EXPECT_EQ(Field[0].Function, upgrade_done_message);
  EXPECT_EQ(Field[1].Function, upgrade_in_progress_message);
  EXPECT_EQ(Field[2].Function, upgrade_button_click);
  // The free level's click writes entry 0 and the prices follow it.
  d.Upgrade_Cost[6][2] = 0;
  // The button number 8 x 6 + 2 = 50 carries both upgrade and level. The cost is zero because this
  // test sets no credits of its own.
  upgrade_button_click(8 * 6 + 2);
  EXPECT_EQ(f.Upgrade_Done[6][0], 2u);
  d = kept;
  f.Upgrade_Done[6][0] = f.Upgrade_Done[6][1] = f.Upgrade_Ordered[6][1] = 0;
}

TEST_F(CommandPanels, TheFleetUpgradeNamesOnlySlotsZeroToNine) {
  Upgrade_Definition_Table &d = Upgrade_Definition;
  const Upgrade_Definition_Table kept = d;
  d.Nof_Upgrade[0] = 4;
  d.Upgrade_Prereq[0] = 0;
  // One valid slot, then the first one past the end, then two values that turn negative when read
  // as signed and would slip through a check for less than 10 alone.
  d.Upgrade_Ameliora[0][0] = 2;
  d.Upgrade_Ameliora[0][1] = 10;
  d.Upgrade_Ameliora[0][2] = 0xFFFFFFFFu;
  d.Upgrade_Ameliora[0][3] = 0x80000000u;
  create_upgrade_buttons(0, 0, 0, 10, 10, 12, 0);
  ASSERT_EQ(Nof_Field, 4);
  // Slot 2's unit type name heads its text; the others have none.
  const std::string named = Field[0].Description;
  EXPECT_NE(named.find(" (+"), std::string::npos) << named;
  // rfind from position 0 can match only at the very start, so this asks that the text begins with
  // the bracket and no name stands before it.
  for (i32 n = 1; n < 4; n++) EXPECT_EQ(std::string(Field[n].Description).rfind(" (+", 0), 0u) << Field[n].Description;
  d = kept;
}

TEST_F(CommandPanels, UpgradeBarsFillTowardTheirDelay) {
  Upgrade_Definition_Table &d = Upgrade_Definition;
  const Upgrade_Definition_Table kept = d;
  d.Nof_Upgrade[5] = 3;
  d.Upgrade_Prereq[5] = 1;
  d.Upgrade_Delay[5][1] = d.Upgrade_Delay[5][2] = 100;
  Fleet_Record &f = Fleet[0];
  // A counted upgrade keeps the ordered level in entry 0. With a prerequisite of 1, level 2 falls
  // in column 1, whose left edge is 100 + 26 = 126.
  f.Upgrade_Ordered[5][0] = 2;
  // With the start time at 10 the elapsed time is 49990 against a delay of 100, so an unlimited
  // bar would run far past its column.
  Game_Time = 50000;
  // Started long before: far past its delay, the bar stops full at its end.
  f.Upgrade_Time[5][0] = 10;
  Graphic_Output out{};
  get_graphic_output(&out);
  // Line_Offset counts bytes and a pixel takes two, hence 2 * x.
  auto pixel = [&out](i32 x, i32 y) { return *reinterpret_cast<const u16 *>(out.Address + y * out.Line_Offset + 2 * x); };
  const u16 before = pixel(151, 198), kept_bar = Palette_Pixel[158];
  // A marker value in the bar's palette entry lets the checks recognise the bar's own pixels.
  Palette_Pixel[158] = 0x1234;
  draw_upgrade_progress(5, 100, 200, 24, 20, 26, 0);
  // Level 2 at column 1: its gauge spans x 127..149 at y 198..199, full.
  EXPECT_EQ(pixel(127, 198), pixel(149, 199));
  EXPECT_EQ(pixel(149, 198), 0x1234);
  EXPECT_EQ(pixel(151, 198), before);
  // Nothing drawn for an upgrade outside the table.
  draw_upgrade_progress(30, 0, 0, 24, 20, 26, 0);
  Palette_Pixel[158] = kept_bar;
  d = kept;
  f.Upgrade_Ordered[5][0] = 0;
  f.Upgrade_Time[5][0] = 0;
}

TEST_F(CommandPanels, ThePlayerPageListsThePlayerFirstAndOnlyRowsAboveThePanelsBottom) {
  u32 kept_active[NOF_FLEETS];
  for (i32 k = 0; k < NOF_FLEETS; k++) kept_active[k] = Fleet[k].Active;
  Map_Layout.Order_Buttons[1] = 288;
  Map_Layout.Order_Buttons[5] = 22;
  Map_Layout.Panel_Area[3] = 459;
  for (i32 fleets : {8, 16}) {
    SCOPED_TRACE(fleets);
    // Both fleet counts offer more rows than fit, so the panel's bottom decides and not the number
    // of players: an eighth row would start at 288 + 8 x 22 = 464, below 459.
    for (i32 k = 0; k < NOF_FLEETS; k++) Fleet[k].Active = k < fleets ? 1 : 0;
    Player_Fleet = 5;
    clear_fields();
    build_player_table_panel(1);
    // Rows at 288 + (r + 1) x 22 while they end above 459: seven.
    ASSERT_EQ(Nof_Field, 7);
    for (i32 r = 0; r < Nof_Field; r++) {
      EXPECT_EQ(Field[r].First_Y - Field[0].First_Y, r * 22);
      // The distance between rows is exact, while the first row may sit up to two pixels off its
      // computed place.
      EXPECT_NEAR(Field[r].First_Y, 288 + (r + 1) * 22, 2);
      // The list starts at the player's fleet and wraps at the active count: with 8 fleets the
      // rows are 5, 6, 7, 0, 1, 2, 3, with 16 they run from 5 to 11.
      EXPECT_EQ(Field[r].Data_Address, &Fleet[5].Ally[(5 + r) % fleets]) << r;
    }
  }
  Player_Fleet = 0;
  for (i32 k = 0; k < NOF_FLEETS; k++) Fleet[k].Active = kept_active[k];
}

}  // namespace
