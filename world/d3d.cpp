#include "world/d3d.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/library.h"
#include "host/host.h"
#include "platform/display.h"

void *D3D_Viewport = nullptr;
void *D3D_Light = nullptr;

const char *dx_error_name(i32 code) {
  if (code < 0 || code >= HOST_RESULT_COUNT) return "Unknown Error Code";
  return host_result_name(code);
}

void report_dx_error(i32 code, const char *format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) text[0] = 0;
  error_message("Error '%s' : '%s' ", text, dx_error_name(code));
}

i32 create_viewport() {
  log_placeholder_once("create_viewport");
  return 0;
}

void release_d3d_objects() {
  // Textures are not kept yet; the surfaces are released for real so no
  // pointer outlives them.
  log_placeholder_once("release_d3d_objects");
  D3D_Device = nullptr;
  D3D_Viewport = nullptr;
  D3D_Light = nullptr;
  if (Screen_Locked) {
    Screen_Locked = 0;
    Current_Video_Mode.Buffer = Static_Screen_Buffer;
    if (Graphic_Buffer_Is_Video) set_graphic_address((u8 *)Static_Screen_Buffer);
  }
  if (DD_Screen) host_release_surface(DD_Screen);   // takes its back buffer with it
  else if (DD_Screen_Buffer) host_release_surface(DD_Screen_Buffer);
  DD_Screen_Buffer = nullptr;
  DD_Screen = nullptr;
  DD_Palette = nullptr;
}
