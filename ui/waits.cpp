// Waiting for the player and the centred message box of the early errors.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/dispatch.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/neighbours.h"
#include "platform/pump.h"
#include "host/host.h"
#include "platform/startup.h"

// Returns on a key, a left click, a quit request or a lost window, and also when no more input can
// come, the one case passed to note_unanswered_wait.
void wait_any_input() {
  host_script_start();
  // A button still held from an earlier click has to come up first, or the loop below would take
  // that old press as the answer.
  if (Mouse_Present) {
    while (Mouse_State.Left && Quit_Flag != 1 && Window_Ready != 0 && input_can_come()) process_windows();
  }
  for (;;) {
    if (Quit_Flag == 1) return;
    if (key_available()) {
      // The key is consumed here, so that a later wait does not end on it.
      pop_key();
      return;
    }
    if (Mouse_Present && Mouse_State.Left) return;
    // Without a window no input can come: the wait ends, as wait_key's does.
    if (Window_Ready == 0) return;
    process_windows();
    if (Quit_Flag != 1 && !key_available() && !(Mouse_Present && Mouse_State.Left) && !input_can_come()) {
      note_unanswered_wait();
      return;
    }
  }
}

void show_centerd_message(const char *format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  if (vsnprintf(text, sizeof text, format, args) < 0) text[0] = 0;
  va_end(args);
  push_text_state();
  i32 len = (i32)strlen(text);
  i32 columns = (i32)Max_Text_Column + 1;
  // One blank column stays free on each side: 80 columns leave room for 78 characters, and longer
  // text is cut.
  if (len > columns - 2) len = columns - 2 > 0 ? columns - 2 : 0;
  text[len] = 0;
  i32 middle = (i32)Max_Text_Row / 2;
  // With 80 columns and 20 characters the box is 22 wide and starts at column (80 - 22) / 2 = 29,
  // its text at 30.
  i32 first_column = (columns - (len + 2)) / 2;
  if (first_column < 0) first_column = 0;
  i32 x = first_column * Char_Width, y = (middle > 0 ? middle - 1 : 0) * Char_Height;
  Graphic_Function.Fill_Rectangle(y, x, 3 * Char_Height, (len + 2) * Char_Width, Foreground_Color);
  set_text_mode(2);
  Graphic_Function.Set_Cursor(middle, first_column + 1);
  Graphic_Function.Print_String(text);
  pop_text_state();
}
