/*
 * Sets up the viewport and light of the 3D device, opens and closes its scenes, and releases
 * everything tied to the display. The device has to exist before create_viewport or begin_scene,
 * which otherwise return 0. Between begin_scene and end_scene, triangles and points gather in
 * batches that are drawn at the latest when the scene closes. Failed host calls are logged by
 * result name and come back to the caller as 0.
 */
#include "world/d3d.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/format.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/video.h"
#include "world/d3ddraw.h"
#include "world/renderstate.h"
#include "world/texcache.h"

Host3DViewport *D3D_Viewport = nullptr;
Host3DLight *D3D_Light = nullptr;

static Host3DDevice *device() { return (Host3DDevice *)D3D_Device; }

const char *dx_error_name(i32 code) {
  // The range check comes first because codes outside the host's results have no name to look up.
  if (code < 0 || code >= HOST_RESULT_COUNT) return "Unknown Error Code";
  return host_result_name(code);
}

void report_dx_error(i32 code, const char *format, ...) {
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  error_message("Error '%s' : '%s' ", text, dx_error_name(code));
}

// The fixed 0 lets create_viewport log a failure and leave in one statement.
static i32 viewport_failed(int32_t result, const char *text) {
  report_dx_error(result, "%s", text);
  return 0;
}

// The viewport is made once and kept across calls. After a failure the objects made so far stay in
// their globals, for the next call or release_d3d_objects to deal with.
i32 create_viewport() {
  if (!device()) return 0;
  int32_t r;
  if (!D3D_Viewport) {
    r = host3d_viewport_create(&D3D_Viewport);
    if (r != HOST_OK) return viewport_failed(r, "IDirect3D2::CreateViewport");
  }
  // A new light each call: the one made before goes first.
  if (D3D_Light) {
    host3d_light_release(D3D_Light);
    D3D_Light = nullptr;
  }
  r = host3d_light_create(&D3D_Light);
  if (r != HOST_OK) return viewport_failed(r, "IDirect3D::CreateLight");

  // The vertices come lit; the light only completes the viewport.
  Host3DLightDesc light;
  // Clearing first leaves the x and y of the direction at 0, so the light points straight along
  // +z.
  memset(&light, 0, sizeof light);
  light.type = HOST3D_LIGHT_DIRECTIONAL;
  light.r = light.g = light.b = 1.0f;
  light.a = 0.0f;
  light.position[0] = -2.0f;
  light.position[1] = 2.0f;
  light.position[2] = -2.0f;
  light.direction[2] = 1.0f;
  r = host3d_light_set(D3D_Light, &light);
  if (r != HOST_OK) return viewport_failed(r, "IDirect3DLight::SetLight");
  r = host3d_viewport_add_light(D3D_Viewport, D3D_Light);
  if (r != HOST_OK) return viewport_failed(r, "IDirect3DViewport2::AddLight");
  r = host3d_device_add_viewport(device(), D3D_Viewport);
  if (r != HOST_OK) return viewport_failed(r, "IDirect3DDevice2::AddViewport");

  Host3DViewportDesc view;
  memset(&view, 0, sizeof view);
  view.x = 0;
  view.y = 0;
  view.width = (int)Current_Video_Mode.Width;
  view.height = (int)Current_Video_Mode.Height;
  // During a mode set the device comes before the mode's size is recorded:
  // the back buffer has the size that is being set.
  HostSurfaceDesc back;
  if (DD_Screen_Buffer && host_surface_desc(DD_Screen_Buffer, &back) == HOST_OK) {
    view.width = back.width;
    view.height = back.height;
  }
  // The clip volume runs from -1 to 1 in x, from 1 down to -1 in y and from 0 to 1 in depth.
  view.clip_x = -1.0f;
  view.clip_y = 1.0f;
  view.clip_width = 2.0f;
  view.clip_height = 2.0f;
  view.min_z = 0.0f;
  view.max_z = 1.0f;
  r = host3d_viewport_set(D3D_Viewport, &view);
  if (r != HOST_OK) return viewport_failed(r, "IDirect3DViewport2::SetViewport2");
  r = host3d_device_set_current_viewport(device(), D3D_Viewport);
  if (r != HOST_OK) return viewport_failed(r, "IDirect3DDevice2::SetCurrentViewport");
  return 1;
}

i32 begin_scene() {
  if (!device()) return 0;
  int32_t r = host3d_begin_scene(device());
  if (r != HOST_OK) {
    report_dx_error(r, "IDirect3DDevice2::BeginScene");
    return 0;
  }
  set_default_render_states();
  // Anything still batched from before is dropped, not drawn in the new scene.
  Nof_D3D_Points = 0;
  Nof_D3D_Triangles = 0;
  return 1;
}

i32 end_scene() {
  // Both batches must go out while the scene is still open, triangles before points.
  flush_d3d_triangles();
  flush_d3d_points();
  if (!device()) return 0;
  int32_t r = host3d_end_scene(device());
  if (r != HOST_OK) {
    report_dx_error(r, "IDirect3DDevice2::EndScene");
    return 0;
  }
  return 1;
}

// Textures go before the device, and the display surfaces go last. Clearing each pointer lets a
// second call skip what is already gone.
void release_d3d_objects() {
  release_texture_range(0, Nof_Img - 1);
  if (D3D_Device) {
    host3d_device_release(device());
    D3D_Device = nullptr;
  }
  if (D3D_Viewport) {
    host3d_viewport_release(D3D_Viewport);
    D3D_Viewport = nullptr;
  }
  if (D3D_Light) {
    host3d_light_release(D3D_Light);
    D3D_Light = nullptr;
  }
  // The lock goes with the surfaces: drawing continues in the static
  // buffer until new surfaces are locked.
  if (Screen_Locked) {
    // Drawing has to move to the static buffer before the surfaces go, or the buffer pointers
    // would still lead into released memory.
    Screen_Locked = 0;
    Current_Video_Mode.Buffer = Static_Screen_Buffer;
    if (Graphic_Buffer_Is_Video) set_graphic_address((u8 *)Static_Screen_Buffer);
  }
  if (DD_Screen_Buffer) host_release_surface(DD_Screen_Buffer);
  if (DD_Screen) host_release_surface(DD_Screen);
  DD_Screen_Buffer = nullptr;
  DD_Screen = nullptr;
  DD_Palette = nullptr;
}

void d3d_empty_hook() {}
