// The 3D device's long-lived objects (device, viewport, light), scenes, the
// release before a mode change and the result names for the log.
#pragma once
#include "core/types.h"
#include "graphics/messages.h"   // KV_PRINTF
#include "host/host3d.h"

// The device itself is the display's (D3D_Device, platform/display.h).
extern Host3DViewport *D3D_Viewport;
extern Host3DLight *D3D_Light;

// Name of a result code; "Unknown Error Code" when it has none.
const char *dx_error_name(i32 code);
// Logs "Error '<text>' : '<name>' " through error_message.
void report_dx_error(i32 code, const char *format, ...) KV_PRINTF(2, 3);
// 1 when the viewport and its light are in place, 0 at the first failure.
i32 create_viewport();
// Every texture, the device, viewport, light and the display surfaces.
void release_d3d_objects();
// 1 when the scene is open (default states sent, batches empty), else 0.
i32 begin_scene();
// Draws what is pending, then closes the scene; 1, or 0 when closing failed.
i32 end_scene();
void d3d_empty_hook();
