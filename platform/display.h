// The display device over the host display: device and mode lists, mode set
// with the back buffer and pixel layout, lock and unlock with the static
// screen, colour fills, blit and flip presentation, lost-surface recovery and
// the diagnostic dumps.
#pragma once
#include "core/types.h"
#include "host/host.h"
#include "platform/video.h"

enum {
  MAX_DIRECT_DRAW_DEVICES = 4,
  DIRECT_DRAW_DEVICE_NAME_SIZE = 128,
  MAX_DISPLAY_MODES = 19,
  STATIC_SCREEN_WIDTH = 640,
  STATIC_SCREEN_HEIGHT = 480,
  STATIC_SCREEN_LINE_OFFSET = 1280,
  // Rows as long as the widest line offset the display keeps, so drawing
  // at the back buffer's pitch while unlocked stays inside the buffer.
  STATIC_SCREEN_PIXELS = (MAX_LINE_OFFSET / 2) * 480,
  DD_CAPS_SIZE = 364,
  D3D_DEVICE_DESC_SIZE = 204,
};

// The display object: 1 while the host display is open on the selected
// device. The two 3D interfaces are the host's 3D device interfaces.
extern i32 Direct_Draw_Object;
extern i32 Direct3D_Interface;
extern i32 Direct3D2_Interface;
extern HostSurface *DD_Screen;          // primary surface
extern HostSurface *DD_Screen_Buffer;   // its back buffer
extern void *DD_Palette;                // never created in 16-bit modes
extern void *D3D_Device;                // none until the 3D device exists
extern u32 Video_Textures;

extern i32 Nof_Direct_Draw_Devices;
extern char Direct_Draw_Device_Name[MAX_DIRECT_DRAW_DEVICES][DIRECT_DRAW_DEVICE_NAME_SIZE];
extern i32 Selected_Direct_Draw_Device;

extern i32 Nof_Display_Modes;
extern Video_Mode Display_Mode[MAX_DISPLAY_MODES];

// Capability records. The display capabilities hold their size; the 3D
// device description has the fields the dump prints.
struct DD_Caps {
  u32 dwSize;
  u32 dwCaps;
  u32 dwCaps2;
  u32 dwSurfaceCaps;
  u32 dwVidMemTotal;
  u32 dwVidMemFree;
};
struct D3D_Primitive_Caps {
  u32 dwSize, dwMiscCaps, dwRasterCaps, dwZCmpCaps, dwSrcBlendCaps, dwDestBlendCaps,
      dwAlphaCmpCaps, dwShadeCaps, dwTextureCaps, dwTextureFilterCaps, dwTextureBlendCaps,
      dwTextureAddressCaps, dwStippleWidth, dwStippleHeight;
};
struct D3D_Device_Desc {
  u32 dwSize, dwFlags, dcmColorModel, dwDevCaps;
  i32 bClipping;
  D3D_Primitive_Caps dpcLineCaps;
  D3D_Primitive_Caps dpcTriCaps;
  u32 dwDeviceRenderBitDepth, dwDeviceZBufferBitDepth, dwMaxBufferSize, dwMaxVertexCount,
      dwMinTextureWidth, dwMinTextureHeight, dwMaxTextureWidth, dwMaxTextureHeight,
      dwMinStippleWidth, dwMaxStippleWidth, dwMinStippleHeight, dwMaxStippleHeight;
};
// Destination-blend capability bits of the triangle caps.
enum : u32 { D3D_BLEND_CAP_INVSRCCOLOR = 0x08, D3D_BLEND_CAP_INVSRCALPHA = 0x20 };
extern DD_Caps DD_Hardware_Caps;
extern DD_Caps DD_Emulation_Caps;
extern D3D_Device_Desc D3D_Hardware_Caps;
extern D3D_Device_Desc D3D_Emulation_Caps;

extern i32 Screen_Locked;
extern HostSurfaceDesc Lock_Desc;
extern u16 Static_Screen_Buffer[STATIC_SCREEN_PIXELS];

extern i32 Red_Shift;
extern i32 Green_Shift;
extern i32 Blue_Shift;
extern i32 First_Format_Change;

extern i32 Alpha_Blend_Format;
extern i32 Blend_Source;
extern i32 Blend_Destination;

struct Display_Error_Record {
  i32 Stage;
  i32 Code;
  char Text[256];
};
extern Display_Error_Record Display_Error;

void enumerate_direct_draw_devices();
void enumerate_display_modes();
i32 create_direct_draw(i32 n);
i32 init_direct_draw();
void release_direct_draw();
void select_direct_draw_device(i32 n);
i32 set_display_mode(i32 w, i32 h);
i32 set_direct_draw_mode(i32 w, i32 h);
i32 set_display_mode_direct(i32 w, i32 h);
void lock_screen_buffer();
void unlock_screen_buffer();
void fill_screen_rect(i32 x1, i32 y1, i32 x2, i32 y2);
void clear_screen_buffer();
void copy_screen_buffer_to_screen();
void flip_screen_buffer_to_screen();
i32 restore_screen_surfaces();
i32 color_mask_shift(u32 mask);
void set_palette(const u8 (*table)[3], i32 first, i32 count);
void dump_surface_desc(const HostSurfaceDesc *desc);
void dump_d3d_device_desc(const D3D_Device_Desc *desc);
i32 get_screen_buffer_dc(void **dc);
void release_screen_buffer_dc(void **dc);
i32 has_mmx();
// The display test: a moving pattern and a counter line, one step a call;
// Escape sets the quit flag, 1..4 switch modes, 9 and 0 write a ramp or
// silence into the sound buffer.
void display_test_pattern();
void display_test_step();
