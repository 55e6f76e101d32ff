// The five option dialogs and the language choice of the options menu.
#include "ui/options.h"

#include <cstring>


#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "game/neighbours.h"
#include "ui/dialog.h"
#include "ui/language.h"
#include "ui/menus.h"
#include "ui/pilot.h"
#include "ui/presentation.h"
#include "ui/services.h"
#include "world/objbutton.h"

namespace {

// A list field's texts: message first + value for each value.
struct Message_List {
  // The array belongs to the object, so the pointer at() returns is good only while the list
  // lives, and a second call on the same list overwrites the first texts.
  const char *text[16];
  const char *const *at(i32 first, i32 count) {
    // Stops at the 16 entries of the array; a larger count leaves the rest out. The texts are
    // fetched again on each call, so a dialog opened after a language change does not reuse the
    // old pointers.
    for (i32 k = 0; k < count && k < 16; k++) text[k] = Game_Message(first + k);
    return text;
  }
};

const char *const Video_Mode_Names[3] = {"  320 x 200", "  640 x 400", "  640 x 480"};

// The dialog's frame and its panel; true when the panel is the output (the
// fields go on it; the caller restores the output).
bool begin_option_dialog(i32 title) {
  // The dialog is begun even when the panel cannot be opened, so callers skip only the fields on
  // false and still add buttons and run it. On true they owe one pop_graphic_output.
  begin_dialog(nullptr);
  show_race_emblem();
  draw_menu_title(Game_Message(title));
  set_font(4);
  return open_object_image("button1", 5, 0, 120, 80, 520, 385, Object_View_Parameters) != -1;
}

void dim_heading(i32 row, i32 column, i32 message) {
  push_colors();
  set_dim_text_colors();
  print_at_cell(row, column, "%s", Game_Message(message));
  pop_colors();
}

// OK or Cancel: the options into force and the pilot saved.
void end_option_dialog() {
  // The fields were given pointers into Pilot, so there are no values to copy back first.
  // run_dialog's result is not looked at: the same two steps follow however the dialog ended.
  apply_options(0);
  save_last_pilot();
}

void run_option_dialog(bool dim) {
  add_ok_cancel_buttons();
  // Must follow the OK and Cancel buttons, which set the label colours; set earlier, the dim
  // colours would be replaced before the chat button is added.
  if (dim) set_dim_text_colors();
  add_chat_button();
  menu_transition();
  run_dialog(game_menu_idle);
}

}  // namespace

void add_ok_cancel_buttons() {
  set_label_text_colors();
  create_object_button("button1", 5, 0, 150, 408, 243, 445, 0, Game_Message(21), exit_dialog, field_highlight, 0, 1);
  create_object_button("button1", 5, 0, 390, 408, 489, 445, 0, Game_Message(22), cancel_dialog, field_highlight, 0,
                       1);
}

void reset_control_defaults(i32) {
  // The device is taken from the pilot's record, not from the argument. The fields are shown again
  // afterwards because the defaults can change values that other fields of the dialog display.
  set_control_defaults(static_cast<i32>(Pilot.Control_Device));
  show_all_fields();
}

void image_options() {
  // Two lists, because both sets of texts are needed at once; static, so that they outlast the
  // creation of the fields.
  static Message_List lighting, display;
  if (begin_option_dialog(558)) {
    // Lowest and highest value are both 2, so no other mode can be chosen. The 12 is one more than
    // the 11 characters of a mode name, as strlen + 1 is for the lighting texts.
    create_numeric_field_at_cell(5, 3, Game_Message(559), &Pilot.Video_Mode, 4, 2, 2, Video_Mode_Names, 12, nullptr,
                                 1);
    create_numeric_field_at_cell(7, 3, Game_Message(560), &Pilot.Settings[8], 4, 0, 4, lighting.at(305, 5),
                                 static_cast<i32>(strlen(Game_Message(305))) + 1, nullptr, 1);
    // The Settings indices do not follow the rows: 10, 9, 11 and 5 go with messages 561 to 564.
    // Moving a row means moving its index and message together.
    create_switch_field_at_cell(9, 3, Game_Message(561), &Pilot.Settings[10], 4, nullptr, 1);
    create_switch_field_at_cell(11, 3, Game_Message(562), &Pilot.Settings[9], 4, nullptr, 1);
    create_switch_field_at_cell(13, 3, Game_Message(563), &Pilot.Settings[11], 4, nullptr, 1);
    create_switch_field_at_cell(15, 3, Game_Message(564), &Pilot.Settings[5], 4, nullptr, 1);
    // Values 0 to 13 need 14 texts, which must stay within the 16 a Message_List holds.
    create_numeric_field_at_cell(17, 3, Game_Message(565), &Pilot.Display_Option, 4, 0, 13, display.at(271, 14), 9,
                                 nullptr, 1);
    Pilot.Image_Option = 2;
    pop_graphic_output();
  }
  add_ok_cancel_buttons();
  set_dim_text_colors();
  add_chat_button();
  menu_transition();
  run_dialog(game_menu_idle);
  // Done once the dialog has closed and before the options are applied, which is why the steps are
  // not left to a shared ending.
  restore_cockpit_window_faces();
  end_option_dialog();
}

void sound_options() {
  if (begin_option_dialog(566)) {
    // Written when the dialog is built, not when a button is pressed.
    Pilot.Sound_Mode = 1;
    // Labels 572 and 573 appear twice, once under heading 571 and once under 574, and the volumes
    // run against the rows: 4 then 3, and 6 then 5. The heading rows 10 and 16 are left free in
    // the table.
    struct {
      i32 row, label;
      u32 *value;
    } rows[] = {{2, 567, &Pilot.Sound_Volume}, {4, 568, &Pilot.Volumes[0]}, {6, 569, &Pilot.Volumes[1]},
                {8, 570, &Pilot.Volumes[2]},   {12, 572, &Pilot.Volumes[4]}, {14, 573, &Pilot.Volumes[3]},
                {18, 572, &Pilot.Volumes[6]},  {20, 573, &Pilot.Volumes[5]}};
    for (const auto &r : rows)
      create_decimal_field_at_cell(r.row, 2, Game_Message(r.label), r.value, 4, 0, 100, nullptr, 1);
    dim_heading(10, 2, 571);
    dim_heading(16, 2, 574);
    pop_graphic_output();
  }
  run_option_dialog(true);
  end_option_dialog();
}

void music_options() {
  if (begin_option_dialog(575)) {
    Pilot.Music_Mode = 3;
    create_decimal_field_at_cell(13, 3, Game_Message(578), &Pilot.Music_Volume, 4, 0, 100, nullptr, 1);
    // The saved colours keep the dimming to these two lines of text.
    push_colors();
    set_dim_text_colors();
    print_centered_at_row(17, Game_Message(579));
    print_centered_at_row(18, Game_Message(580));
    pop_colors();
    pop_graphic_output();
  }
  run_option_dialog(false);
  end_option_dialog();
}

void view_options() {
  if (begin_option_dialog(581)) {
    create_switch_field_at_cell(8, 3, Game_Message(582), &Pilot.Camera_Shake, 4, nullptr, 1);
    pop_graphic_output();
  }
  run_option_dialog(false);
  end_option_dialog();
}

void control_options() {
  static Message_List devices, logics;
  if (begin_option_dialog(584)) {
    create_decimal_field_at_cell(2, 3, Game_Message(585), &Pilot.Map_Scroll_Speed_X, 4, 1, 10000, nullptr, 1);
    create_decimal_field_at_cell(4, 3, Game_Message(586), &Pilot.Spare_7, 4, 1, 10000, nullptr, 1);
    // The callback resets the control settings for the device chosen, so the fields below can show
    // new values after a change here.
    create_numeric_field_at_cell(6, 3, Game_Message(587), &Pilot.Control_Device, 4, 0, 2, devices.at(285, 3), 9,
                                 reset_control_defaults, 1);
    // One list serves both view logic fields, as they offer the same three texts.
    const char *const *logic = logics.at(288, 3);
    create_numeric_field_at_cell(8, 3, Game_Message(588), &Pilot.View_Logic[0], 4, 0, 2, logic, 18, nullptr, 1);
    create_numeric_field_at_cell(10, 3, Game_Message(589), &Pilot.View_Logic[1], 4, 0, 2, logic, 18, nullptr, 1);
    create_switch_field_at_cell(12, 3, Game_Message(590), &Pilot.Invert_Pitch, 4, nullptr, 1);
    create_decimal_field_at_cell(14, 3, Game_Message(591), &Pilot.Control_Dead_Zone, 4, 0, 25, nullptr, 1);
    create_decimal_field_at_cell(16, 3, Game_Message(592), &Pilot.Turn_Sensitivity, 4, 10, 100, nullptr, 1);
    create_decimal_field_at_cell(18, 3, Game_Message(594), &Pilot.Control_Curve, 4, 0, 10, nullptr, 1);
    Pilot.Map_Scroll_Speed_Y = Pilot.Map_Scroll_Speed_X;
    pop_graphic_output();
  }
  run_option_dialog(false);
  end_option_dialog();
}

void language_options() {
  begin_dialog(nullptr);
  show_race_emblem();
  set_font(7);
  // The buttons have no routine of their own; their numbers 1 and 2 are what run_dialog hands back
  // below.
  create_object_button("button1", 5, 0, 90, 140, 550, 180, 1, Game_Message(1677), nullptr, field_highlight, 0, 1);
  create_object_button("button1", 5, 0, 90, 200, 550, 240, 2, Game_Message(1678), nullptr, field_highlight, 0, 1);
  add_chat_button();
  menu_transition();
  i32 chosen = run_dialog(game_menu_idle);
  // Escape (or a quit) keeps the language.
  if (chosen == 1 || chosen == 2) set_language(chosen - 1);
}
