#include "support/startup_state.h"

#include "graphics/library.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "platform/timer.h"

void clear_startup_flags() {
  Quit_Flag = 0;
  Exit_Code = 0;
  Window_Ready = 0;
  Startup_Failure = 0;
  Library_Ready = 0;
  // An earlier run in this process may have left its tick handler on.
  disable_timer_handler();
  forget_logged_placeholders();
}

void end_startup_run() {
  stop_timer();
  release_direct_draw();
  Screen_Locked = 0;
  Quit_Flag = 0;
  Window_Ready = 0;
  Startup_Failure = 0;
  Library_Ready = 0;
  host_headless_reset();
}
