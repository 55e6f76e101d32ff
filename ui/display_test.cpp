// The rendering device choice and the display test screen.
#include "graphics/dispatch.h"
#include "platform/display.h"
#include "ui/pilot.h"
#include "ui/services.h"

i32 select_rendering_device(i32 n) {
  if (n > 0 && n <= Nof_Direct_Draw_Devices) {
    select_direct_draw_device(n - 1);
    set_3d_rendering_library(1);
    if (Screen_Locked != 1) n = 0;
  } else {
    n = 0;
  }
  if (n == 0) {
    select_direct_draw_device(0);
    set_3d_rendering_library(0);
  }
  Pilot.Settings[2] = static_cast<u32>(Face_Rendering_Library);
  Pilot.Settings[1] = static_cast<u32>(n);
  return Face_Rendering_Library;
}
