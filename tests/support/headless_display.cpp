/*
 * Only assigns the globals: the screen pointers are dropped without being freed, so anything
 * needing release must be released before.
 */
#include "support/headless_display.h"

#include "platform/display.h"
#include "platform/video.h"

void forget_display_state() {
  Screen_Locked = 0;
  DD_Screen = DD_Screen_Buffer = nullptr;
  Direct_Draw_Object = 0;
  Selected_Direct_Draw_Device = 0;
  Red_Shift = 10;
  Green_Shift = 5;
  Blue_Shift = 0;
  First_Format_Change = 1;
  Current_Video_Mode = Video_Mode{};
  Nof_Direct_Draw_Devices = 0;
}
