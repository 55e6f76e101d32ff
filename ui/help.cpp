// The help pages and their dialog, and the information screen.
#include "fleet/groups.h"
#include "game/neighbours.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/startup.h"
#include "ui/dialog.h"
#include "ui/menus.h"
#include "ui/options.h"
#include "ui/presentation.h"
#include "world/objbutton.h"

// Kept outside the dialog, so help reopens on the page last shown. The two button actions hold it
// within 1..3.
i32 Help_Page = 1;

namespace {

// Leaves the help colours set, so the body lines printed after a title need no colour call of
// their own.
void title_at_y(i32 y, i32 message) {
  set_normal_text_colors();
  print_centered_at_y(y, Game_Message(message));
  set_help_text_colors();
}

void title_at_row(i32 row, i32 message) {
  set_normal_text_colors();
  print_centered_at_row(row, Game_Message(message));
  set_help_text_colors();
}

// Messages first.. on rows from first_row, at column 1.
void lines(i32 first, i32 last, i32 first_row) {
  // Each message takes one row: lines(634, 656, 2) puts 23 messages on rows 2 to 24.
  for (i32 m = first; m <= last; m++) print_at_cell(first_row + (m - first), 1, "%s", Game_Message(m));
}

i32 help_button(i32 x1, i32 x2, i32 value, i32 message, Field_Function action) {
  return create_object_button("button1", 5, 0, x1, 396, x2, 429, value, Game_Message(message), action,
                              field_highlight, 0, 1);
}

}  // namespace

void show_help_page(i32 page) {
  switch (page) {
    case 1:
      title_at_y(Char_Height / 2, 633);
      lines(634, 656, 2);
      break;
    case 2:
      title_at_y(18, 657);
      lines(658, 670, 3);
      title_at_row(18, 671);
      lines(672, 675, 20);
      break;
    case 3:
      title_at_y(Char_Height / 2, 676);
      lines(677, 693, 2);
      title_at_y(Char_Height * 20 - 10, 694);
      lines(695, 698, 21);
      break;
    default:
      break;
  }
  update_screen();
}

void help_previous_page(i32) {
  if (Help_Page > 1) Help_Page--;
}

void help_next_page(i32) {
  if (Help_Page < 3) Help_Page++;
}

void help_dialog() {
  // Escape (or a dialog no input can reach) closes it as OK does.
  i32 result = 0;
  // Previous and next carry the value 2, which is neither 1 nor -1, so the loop goes round and
  // rebuilds the dialog with the changed Help_Page.
  while (result != 1 && result != -1 && Quit_Flag != 1) {
    begin_dialog(nullptr);
    set_font_mode1(6);
    set_help_text_colors();
    // On -1 the text and the matching pop are skipped, but the buttons are still made, so the
    // dialog can be left.
    if (open_object_image("button1", 5, 0, 5, 5, 634, 385, Object_View_Parameters) != -1) {
      show_help_page(Help_Page);
      pop_graphic_output();
    }
    set_menu_font();
    add_chat_button();
    help_button(73, 148, 2, 388, help_previous_page);
    help_button(181, 256, 2, 383, help_next_page);
    help_button(389, 464, 1, 382, nullptr);
    menu_transition();
    result = run_dialog(game_menu_idle);
  }
  set_dim_text_colors();
  rebuild_command_menu();
}

void show_information_text() {
  // Paired with pop_text_state at the end, so the caller gets back its font and colours.
  push_text_state();
  begin_dialog(nullptr);
  set_font_mode1(6);
  set_help_text_colors();
  if (open_object_image("button1", 5, 0, 10, 10, 629, 375, Object_View_Parameters) != -1) {
    set_normal_text_colors();
    // 23 messages, 1345 to 1367, go on rows 1 to 23.
    for (i32 i = 0; i <= 22; i++) print_centered_at_row(i + 1, Game_Message(1345 + i));
    pop_graphic_output();
  }
  create_object_button("button1", 5, 0, 260, 390, 380, 429, 1, Game_Message(382), nullptr, field_highlight, 0, 1);
  menu_transition();
  run_dialog(menu_idle);
  pop_text_state();
}
