// The menus run on a headless screen: the options menu's buttons, Cancel in
// the sound options, the help pages' buttons, the quit box's letters and
// the rendering device choice.
#include <gtest/gtest.h>

#include "graphics/dispatch.h"
#include "screen_fixture.h"
#include "ui/dialog.h"
#include "ui/language.h"
#include "ui/menus.h"
#include "ui/options.h"

namespace {

// The live field whose function is f, or -1.
i32 field_with(Field_Function f) {
  for (i32 n = 0; n < Nof_Field; n++)
    if (Field[n].Function == f) return n;
  return -1;
}

// The pump activates a field as Enter on it would.
std::function<void()> activate(Field_Function f) {
  return [f] {
    i32 n = field_with(f);
    if (n < 0) return;
    Current_Field = n;
    push_key(13);
  };
}

// A dialog with its fields is running.
bool in_dialog() { return is_dialog_running() == 1 && Nof_Field > 0; }

using MenuScreens = MenuScreen;

TEST_F(MenuScreens, TheOptionsMenuHasTheDisplayTestOnlyWithThe3DDevice) {
  i32 saved = Direct3D_Available;
  for (i32 available : {0, 1}) {
    Direct3D_Available = available;
    i32 option_buttons = -1;
    bool first_place = true;
    ui_test::script_pumps({[&] {
      option_buttons = 0;
      first_place = false;
      for (i32 n = 0; n < Nof_Field; n++) {
        const Field_Record &f = Field[n];
        if (f.Last_X - f.First_X != 115 || f.Last_Y - f.First_Y != 95) continue;
        option_buttons++;
        first_place |= f.First_X == 15 && f.First_Y == 100;
      }
      push_key(27);
    }}, in_dialog);
    options_menu();
    EXPECT_EQ(option_buttons, available ? 8 : 7);
    EXPECT_EQ(first_place, available == 1);
  }
  Direct3D_Available = saved;
}

TEST_F(MenuScreens, CancelInTheSoundOptionsPutsTheVolumesBackButKeepsTheSoundMode) {
  struct {
    Field_Function button;
    u32 want_volume;
  } cases[] = {{cancel_dialog, 100}, {exit_dialog, 40}};
  for (const auto &c : cases) {
    reset_pilot();
    Quit_Flag = 0;   // no mission folder here
    Pilot.Sound_Mode = 0;
    ui_test::script_pumps({[] {
                             Pilot.Sound_Volume = 40;   // as "-" would leave it
                             Pilot.Volumes[2] = 5;
                           },
                           activate(c.button)},
                          in_dialog);
    sound_options();
    EXPECT_EQ(Pilot.Sound_Volume, c.want_volume);
    EXPECT_EQ(Pilot.Volumes[2], c.want_volume == 100 ? 40u : 5u);
    EXPECT_EQ(Pilot.Sound_Mode, 1u);
    // The pilot is saved either way.
    static Pilot_Record p;
    i32 bytes;
    ASSERT_EQ(read_pilot_file("_LAST_.PIL", &p, &bytes), PILOT_ACCEPTED);
    EXPECT_EQ(p.Sound_Volume, c.want_volume);
    EXPECT_EQ(p.Sound_Mode, 1u);
  }
}

TEST_F(MenuScreens, ThePageButtonsStopAtTheFirstAndLastPage) {
  struct {
    i32 start;
    Field_Function button;
    i32 want;
  } cases[] = {{1, help_previous_page, 1}, {1, help_next_page, 2}, {3, help_next_page, 3}, {3, help_previous_page, 2}};
  for (const auto &c : cases) {
    Help_Page = c.start;
    i32 shown_after = 0;
    ui_test::script_pumps({activate(c.button), [&] { shown_after = Help_Page; }, [] {
                             for (i32 n = 0; n < Nof_Field; n++)
                               if (Field[n].Assigned_Dialog_Box_No == 1) Current_Field = n;
                             push_key(13);
                           }},
                          in_dialog);
    help_dialog();
    EXPECT_EQ(shown_after, c.want) << c.start;
    // The dialog opens again on the page last shown.
    EXPECT_EQ(Help_Page, c.want);
  }
  Help_Page = 1;
}

TEST_F(MenuScreens, TheQuitBoxTakesOnlyTheYesLetterOfTheLanguage) {
  struct {
    i32 language;
    i32 key;
    bool quits;
  } cases[] = {{0, 'O', false}, {0, 'Y', true}, {1, 'Y', false}, {1, 'O', true}, {0, 'N', false}};
  for (const auto &c : cases) {
    Language = c.language;
    Init_language();
    Quit_Flag = 0;
    i32 key = c.key;
    ui_test::script_pumps({[key] { push_key(key); }});
    confirm_quit();
    EXPECT_EQ(Quit_Flag == 1, c.quits) << c.language << " " << static_cast<char>(c.key);
  }
  Quit_Flag = 0;
  Language = 0;
  Init_language();
}

TEST_F(MenuScreens, TheRenderingChoiceIsKeptInThePilot) {
  enumerate_direct_draw_devices();
  ASSERT_GE(Nof_Direct_Draw_Devices, 1);
  i32 library = select_rendering_device(1);
  EXPECT_EQ(Pilot.Settings[1], 1u);
  EXPECT_EQ(Pilot.Settings[2], static_cast<u32>(library));
  EXPECT_EQ(static_cast<u32>(Face_Rendering_Library), Pilot.Settings[2]);
  EXPECT_EQ(select_rendering_device(0), 0);
  EXPECT_EQ(Pilot.Settings[1], 0u);
  EXPECT_EQ(Pilot.Settings[2], 0u);
  // A number past the devices is software.
  select_rendering_device(Nof_Direct_Draw_Devices + 1);
  EXPECT_EQ(Pilot.Settings[1], 0u);
  lock_screen_buffer();
}

}  // namespace
