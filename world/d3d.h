// The 3D device's long-lived objects (device, viewport, light), scenes, the
// release before a mode change and the result names for the log.
#pragma once
#include "core/types.h"
#include "graphics/messages.h"   // KV_PRINTF

extern void *D3D_Viewport;
extern void *D3D_Light;

// Name of a result code; "Unknown Error Code" when it has none.
const char *dx_error_name(i32 code);
// Logs "Error '<text>' : '<name>' " through error_message.
void report_dx_error(i32 code, const char *format, ...) KV_PRINTF(2, 3);
i32 create_viewport();
void release_d3d_objects();
