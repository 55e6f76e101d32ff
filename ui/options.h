// The option dialogs: each edits pilot fields in place and, OK or Cancel,
// puts the options into force and saves the pilot.
#pragma once
#include "core/types.h"

void image_options();
void sound_options();
void music_options();
void view_options();
void control_options();
// The language asked first (Escape keeps it), then the language set-up.
void language_options();
// OK and Cancel under an option dialog.
void add_ok_cancel_buttons();
// The control settings of the device chosen, every field drawn again.
void reset_control_defaults(i32 field = 0);
// The help dialog with its pages, and the information screen.
extern i32 Help_Page;
void show_help_page(i32 page);
void help_previous_page(i32 value = 0);
void help_next_page(i32 value = 0);
void show_information_text();
// The display test screen and its pieces.
void test_display_screen();
void test_display_idle();
void show_blend_options();
void set_choice_colors(i32 chosen);
