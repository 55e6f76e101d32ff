// One-line prompts that wait for the player, and the developers' browser
// of the field table.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/format.h"
#include "core/strings.h"
#include "graphics/library.h"
#include "graphics/lineedit.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "host/host.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "ui/dialog.h"

// Formats messages, puts them on screen and holds the program until input arrives, and steps
// through the field table one record at a time. The key prompts format into a local buffer, draw,
// update the screen and then block in wait_key. wait_any_input polls the keyboard and the left
// button itself and keeps the windows processed meanwhile. field_inspector redraws a record after
// every key. It changes the shared text state and auto update, so it saves both on entry and
// restores them when its loop ends.
void show_centerd_message(const char *format, ...) {
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  i32 rows = (i32)Max_Text_Row, columns = (i32)Max_Text_Column, length = (i32)strlen(text);
  // With Max_Text_Column 79 and 10 characters, first is 39 - 5 - 1 = 33 and last 45. The text then
  // fills columns 34 to 43, inside the frame. Eleven characters give the same box and reach column
  // 44.
  i32 first = columns / 2 - length / 2 - 1, last = columns / 2 + length / 2 + 1;
  if (first < 0) first = 0;
  if (last > columns - 1) last = columns - 1;
  push_text_state();
  draw_dialog_box_frame(rows / 2 - 1, first, rows / 2 + 1, last);
  // What lies past the last column cannot be shown.
  i32 room = columns + 1 - (first + 1);
  if (room < 0) room = 0;
  // room is smaller than length here, so the terminator lands inside the text.
  if (length > room) text[room] = 0;
  set_text_mode(2);
  print_at_cell(rows / 2, first + 1, "%s", text);
  pop_text_state();
}

i32 message_and_wait_key(const char *format, ...) {
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  // Passing the finished text through "%s" keeps a percent sign in it from being read as a format
  // again.
  show_centerd_message("%s", text);
  update_screen();
  return char_upper(wait_key());
}

// Draws no box and takes pixels, not cells; the text keeps the font and colours in force at the
// call.
i32 print_and_wait_key(i32 x, i32 y, const char *format, ...) {
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  print_text_at_pixel(x, y, text);
  update_screen();
  return char_upper(wait_key());
}

// Returns nothing, so a caller that must tell an answer from a quit or a lost window has to test
// those flags itself.
void wait_any_input() {
  host_script_start();
  // A button still down from the click that led here would end the wait at once, so its release is
  // awaited first.
  if (Mouse_Present) {
    while (Mouse_State.Left && Quit_Flag != 1 && Window_Ready != 0 && input_can_come()) process_windows();
  }
  for (;;) {
    if (Quit_Flag == 1) return;
    if (key_available()) {
      // The key is taken out of the queue, so that the next reader does not get it as its own
      // answer.
      pop_key();
      return;
    }
    if (Mouse_Present && Mouse_State.Left) return;
    // Without a window no input can come: the wait ends, as wait_key's does.
    if (Window_Ready == 0) return;
    process_windows();
    // Input may have arrived while the windows were processed, so it is tested again. The wait is
    // noted as unanswered only when nothing came and nothing can.
    if (Quit_Flag != 1 && !key_available() && !(Mouse_Present && Mouse_State.Left) && !input_can_come()) {
      note_unanswered_wait();
      return;
    }
  }
}

// ---------------------------------------------------------------- the field inspector

namespace {

constexpr i32 KEY_ENTER = 13, KEY_ESCAPE = 27, KEY_HOME = 327, KEY_UP = 328, KEY_PGUP = 329, KEY_DOWN = 336,
              KEY_PGDN = 337, KEY_CTRL_PGDN = 374, KEY_CTRL_PGUP = 388;
// Two hex digits for each byte of a pointer: 16 where pointers have 8 bytes.
constexpr int ADDRESS_DIGITS = (int)(2 * sizeof(void *));

unsigned long long address(const void *p) { return (unsigned long long)(uintptr_t)p; }

// A template, since the field's routines may differ in type, and a function pointer needs an
// explicit cast to become a plain address.
template <typename F>
unsigned long long routine_address(F f) {
  return (unsigned long long)(uintptr_t)reinterpret_cast<void *>(f);
}

// n must be a valid index of Field; the caller checks it. Rows count up from 4, so a line added in
// the middle moves those after it down.
void print_record(i32 n) {
  const Field_Record &f = Field[n];
  i32 r = 4;
  print_at_cell(r++, 0, "Field  %3ld ", (long)n);
  print_at_cell(r++, 0, "FIELD_TYPE_TYPE %3ld ", (long)f.FIELD_TYPE_TYPE);
  print_at_cell(r++, 0, "First_X %ld, Last_X %ld ", (long)f.First_X, (long)f.Last_X);
  print_at_cell(r++, 0, "First_Y %ld, Last_Y %ld ", (long)f.First_Y, (long)f.Last_Y);
  print_at_cell(r++, 0, "(*Show_Function)    %0*llX ", ADDRESS_DIGITS, routine_address(f.Show_Function));
  print_at_cell(r++, 0, "(*Function)         %0*llX ", ADDRESS_DIGITS, routine_address(f.Function));
  print_at_cell(r++, 0, "(*In_Area_Function) %0*llX ", ADDRESS_DIGITS, routine_address(f.In_Area_Function));
  print_at_cell(r++, 0, "Stay_In_Dialog_Box %ld ", (long)f.Stay_In_Dialog_Box);
  print_at_cell(r++, 0, "Font %ld ", (long)f.Font);
  print_at_cell(r++, 0, "Button_Of_Field_No %ld  Assigned_Dialog_Box_No %ld ", (long)f.Button_Of_Field_No,
                (long)f.Assigned_Dialog_Box_No);
  print_at_cell(r++, 0, "Data_Address %0*llX ", ADDRESS_DIGITS, address(f.Data_Address));
  print_at_cell(r++, 0, "Data_Size %ld ", (long)f.Data_Size);
  print_at_cell(r++, 0, "Description %0*llX  *Strings %0*llX ", ADDRESS_DIGITS, address(f.Description),
                ADDRESS_DIGITS, address(f.Strings));
  print_at_cell(r++, 0, "String_Size %ld ", (long)f.String_Size);
  print_at_cell(r++, 0, "Min %ld  Max %ld ", (long)f.Min, (long)f.Max);
  print_at_cell(r++, 0, "Delay_Between_Changes %ld ", (long)f.Delay_Between_Changes);
  print_at_cell(r++, 0, "Justification %ld ", (long)f.Justification);
  print_at_cell(r++, 0, "Saved_Value %ld ", (long)f.Saved_Value);
  print_at_cell(r++, 0, "Graphic_Output.Address %0*llX ", ADDRESS_DIGITS, address(f.Graphic_Output.Address));
  print_at_cell(r++, 0, "Graphic_Output.Width   %4ld  ", (long)f.Graphic_Output.Width);
  print_at_cell(r++, 0, "Graphic_Output.Height  %4ld  ", (long)f.Graphic_Output.Height);
  print_at_cell(r++, 0, "Graphic_Output.Line_Offset %4ld", (long)f.Graphic_Output.Line_Offset);
  print_at_cell(r++, 0, "Graphic_Output.Buffer_Is_Video %ld ", (long)f.Graphic_Output.Buffer_Is_Video);
  print_at_cell(r++, 0, "Object_No %ld Face_No %ld Image_No %ld ", (long)f.Object_No, (long)f.Face_No,
                (long)f.Image_No);
  print_at_cell(r++, 0, "Offset_X %ld Y %ld", (long)f.Offset_X, (long)f.Offset_Y);
}

// A step that passes either end goes to the other end.
i32 step_field(i32 n, i32 step, i32 count) {
  // With 25 fields, 10 on from 20 is 30 and lands on 0, not on 5; 10 back from 3 lands on 24.
  // count must be at least 1.
  i32 to = n + step;
  if (to < 0) return count - 1;
  if (to >= count) return 0;
  return to;
}

}  // namespace

void field_inspector() {
  push_auto_update();
  set_auto_update(0);
  push_text_state();
  set_normal_font();
  set_default_colors();
  set_text_mode(0);
  i32 n = 0;
  // Without a window no key can come to end it.
  while (Quit_Flag != 1 && Window_Ready != 0) {
    process_windows();
    // The count is read again each round, and n goes back to 0 if the table has become too short
    // for it.
    i32 count = Nof_Field;
    clear_screen();
    if (count <= 0) print_at_cell(4, 0, "Field  %3ld ", -1L);
    else {
      if (n >= count) n = 0;
      print_record(n);
    }
    update_screen();
    i32 key = wait_key();
    if (key == KEY_ESCAPE || Quit_Flag == 1) break;
    // An empty table has no valid index to step to or to type in; Escape and quitting are handled
    // above.
    if (count <= 0) continue;
    switch (key) {
      case KEY_HOME: n = 0; break;
      case KEY_UP: n = step_field(n, -1, count); break;
      case KEY_DOWN: n = step_field(n, 1, count); break;
      case KEY_PGUP: n = step_field(n, -10, count); break;
      case KEY_PGDN: n = step_field(n, 10, count); break;
      case KEY_CTRL_PGUP: n = step_field(n, -50, count); break;
      case KEY_CTRL_PGDN: n = step_field(n, 50, count); break;
      case KEY_ENTER: {
        i32 row = (i32)Max_Text_Row / 2, column = (i32)Max_Text_Column / 2 - 10;
        if (column < 0) column = 0;
        print_at_cell(row, column, "FIELD #             ");
        i32 chosen = 0;
        // The prompt "FIELD # " is 8 characters long, so the number is edited right behind it.
        edit_number_at_cell(row, column + 8, &chosen, 5, 4, 0, count - 1);
        // n changes only for a valid index, whatever the edit left in chosen.
        if (chosen >= 0 && chosen < count) n = chosen;
        break;
      }
      default: break;
    }
  }
  pop_text_state();
  pop_auto_update();
}
