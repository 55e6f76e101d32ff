/*
 * Opens a host display device, sets 16-bit screen modes and gives the drawing code a pixel buffer,
 * which is either the locked back buffer or Static_Screen_Buffer. init_direct_draw opens the
 * device and calls set_display_mode, which makes the surface pair and the 3D device and adapts
 * images and faces to the pixel format the host reports. Fills, blits and flips unlock the back
 * buffer, make the host call through a retry loop and lock it again. Each lock or unlock can move
 * Current_Video_Mode.Buffer, so pointers into it must not be kept across these calls. Surfaces
 * must be unlocked before they are replaced or released.
 */
#include "platform/display.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include "graphics/dispatch.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/pixfmt.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "host/host3d.h"
#include "platform/joystick.h"
#include "platform/keys.h"
#include "platform/neighbours.h"
#include "platform/startup.h"

// These three are flags here, 1 while the display is open and 0 after release, not pointers to
// interfaces.
i32 Direct_Draw_Object = 0;
i32 Direct3D_Interface = 0;
i32 Direct3D2_Interface = 0;
// The visible surface and the back buffer behind it. Both are null until a mode set makes them and
// again after release_direct_draw; the drawing calls below test for that.
HostSurface *DD_Screen = nullptr;
HostSurface *DD_Screen_Buffer = nullptr;
void *DD_Palette = nullptr;
void *D3D_Device = nullptr;
// 1 when the accelerated 3D device was created, 0 when the software one had to be tried.
u32 Video_Textures = 0;

i32 Nof_Direct_Draw_Devices = 0;
char Direct_Draw_Device_Name[MAX_DIRECT_DRAW_DEVICES][DIRECT_DRAW_DEVICE_NAME_SIZE];
i32 Selected_Direct_Draw_Device = 0;

i32 Nof_Display_Modes = 0;
Video_Mode Display_Mode[MAX_DISPLAY_MODES];

DD_Caps DD_Hardware_Caps;
DD_Caps DD_Emulation_Caps;
// Only one of the two is filled by a mode set, the one that matches Video_Textures; the other
// stays zero apart from its size.
D3D_Device_Desc D3D_Hardware_Caps;
D3D_Device_Desc D3D_Emulation_Caps;

// 1 only while the back buffer itself is locked. Drawing into Static_Screen_Buffer leaves it 0, so
// unlock_screen_buffer then has nothing to do.
i32 Screen_Locked = 0;
HostSurfaceDesc Lock_Desc;
// Stands in for the screen whenever the back buffer is missing, unlocked or cannot be locked, so
// drawing still has memory to write to.
u16 Static_Screen_Buffer[STATIC_SCREEN_PIXELS];

// Shifts of the colour fields in the current pixel format. The starting values describe a 5-5-5
// layout and serve as the old format in the first conversion.
i32 Red_Shift = 10;
i32 Green_Shift = 5;
i32 Blue_Shift = 0;
// Makes the first mode set convert the images even if its shifts equal the starting values.
i32 First_Format_Change = 1;

i32 Alpha_Blend_Format = 0;
i32 Blend_Source = 2;
i32 Blend_Destination = 4;

Display_Error_Record Display_Error;

// Host result of the last failed step of set_display_mode.
static int32_t Last_Display_Result = HOST_OK;

// A blit, fill or flip that keeps reporting a busy or lost surface gives up
// after this many tries instead of hanging the program.
enum { MAX_SURFACE_RETRIES = 1000 };

// "description (driver)", shortened so both parts fit in a name field.
static void device_display_name(const HostDisplayDevice &dev, char *out) {
  // At most 60 + 2 + 63 + 1 = 126 characters and a terminator. The list and the search in
  // create_direct_draw both build names here, so they compare equal.
  snprintf(out, DIRECT_DRAW_DEVICE_NAME_SIZE, "%.60s (%.63s)", dev.description, dev.driver);
}

static void screen_buffer_moved() {
  // The drawing address follows the buffer only when drawing goes to the screen; an off-screen
  // target keeps its own address.
  if (Graphic_Buffer_Is_Video) set_graphic_address((u8 *)Current_Video_Mode.Buffer);
}

// ---------------------------------------------------------------- lists

void enumerate_direct_draw_devices() {
  Nof_Direct_Draw_Devices = 0;
  i32 count = host_display_device_count();
  for (i32 i = 0; i < count && Nof_Direct_Draw_Devices < MAX_DIRECT_DRAW_DEVICES; i++) {
    HostDisplayDevice dev;
    // A device that cannot be read is skipped, so an index in the name list need not equal the
    // host's index.
    if (!host_display_device(i, &dev)) continue;
    // Both strings are terminated by force before they are formatted or compared.
    dev.description[sizeof dev.description - 1] = 0;
    dev.driver[sizeof dev.driver - 1] = 0;
    device_display_name(dev, Direct_Draw_Device_Name[Nof_Direct_Draw_Devices]);
    Nof_Direct_Draw_Devices++;
  }
}

void enumerate_display_modes() {
  Nof_Display_Modes = 0;
  i32 count = host_display_mode_count();
  for (i32 i = 0; i < count && Nof_Display_Modes < MAX_DISPLAY_MODES; i++) {
    HostDisplayMode mode;
    // Modes that cannot be read or have fewer than 8 bits per pixel take no place in the list.
    if (!host_display_mode(i, &mode) || mode.bits < 8) continue;
    Video_Mode &m = Display_Mode[Nof_Display_Modes++];
    memset(&m, 0, sizeof m);
    m.Width = (u32)mode.width;
    m.Height = (u32)mode.height;
    m.Bits_Per_Pixel = (u32)mode.bits;
  }
}

// ---------------------------------------------------------------- creation

i32 create_direct_draw(i32 n) {
  // The first choice is the listed device n. An index outside the list, which is any index while
  // the list is empty, is only logged and leads on to host device 0.
  if (n >= 0 && n < Nof_Direct_Draw_Devices) {
    // Devices are found again by name: the list may have changed order.
    i32 count = host_display_device_count();
    for (i32 i = 0; i < count; i++) {
      HostDisplayDevice dev;
      if (!host_display_device(i, &dev)) continue;
      dev.description[sizeof dev.description - 1] = 0;
      dev.driver[sizeof dev.driver - 1] = 0;
      char full[DIRECT_DRAW_DEVICE_NAME_SIZE];
      device_display_name(dev, full);
      // A list entry may match by driver name alone or by the full display name; case does not
      // matter.
      if (strcasecmp(dev.driver, Direct_Draw_Device_Name[n]) == 0 ||
          strcasecmp(full, Direct_Draw_Device_Name[n]) == 0) {
        if (host_display_open(i) == HOST_OK) Direct_Draw_Object = 1;
        // The search ends at the first match even if it would not open, and host device 0 is tried
        // next.
        break;
      }
    }
  } else {
    log_message("Trying to create direct draw using device %ld range 0 - %ld ", (long)n,
                (long)(Nof_Direct_Draw_Devices - 1));
  }
  // Selected_Direct_Draw_Device is not changed when this second choice is the one that opens.
  if (!Direct_Draw_Object && host_display_open(0) == HOST_OK) Direct_Draw_Object = 1;
  if (!Direct_Draw_Object) {
    host_message_box("This app requires DirectDraw", "Korvane");
    return 0;
  }
  return 1;
}

// Leaves the back buffer unlocked on success; the caller locks it. If only the mode set fails, the
// display stays open and the caller has to release it, as select_direct_draw_device does before
// each new try.
i32 init_direct_draw() {
  debug_log("Init Direct Draw... 1");
  debug_log("Init Direct Draw... 2");
  if (!create_direct_draw(Selected_Direct_Draw_Device)) {
    debug_log("Could not create direct draw using device %ld ", (long)Selected_Direct_Draw_Device);
    return 0;
  }
  debug_log("Init Direct Draw... 3");
  debug_log("Init Direct Draw... 4.1 lpDD null ? %ld ", (long)(Direct_Draw_Object ? 0 : 1));
  debug_log("Init Direct Draw... 5.1");
  debug_log("Init Direct Draw... 5.2");
  // The host display has no capability query to fail.
  memset(&DD_Hardware_Caps, 0, sizeof DD_Hardware_Caps);
  memset(&DD_Emulation_Caps, 0, sizeof DD_Emulation_Caps);
  DD_Hardware_Caps.dwSize = DD_CAPS_SIZE;
  DD_Emulation_Caps.dwSize = DD_CAPS_SIZE;
  debug_log("Init Direct Draw... 6");
  debug_log("Init Direct Draw... 7");
  // The host window is ours alone: the exclusive level needs no call.
  set_graphic_output((u8 *)Static_Screen_Buffer, STATIC_SCREEN_WIDTH, STATIC_SCREEN_HEIGHT,
                     STATIC_SCREEN_LINE_OFFSET);
  debug_log("Init Direct Draw... 8.0");
  Direct3D_Interface = 1;
  Direct3D2_Interface = 1;
  debug_log("Init Direct Draw... 9.0");
  // The first mode has the size of Static_Screen_Buffer, to which the graphic output was just
  // pointed.
  if (set_display_mode(STATIC_SCREEN_WIDTH, STATIC_SCREEN_HEIGHT) != 1) {
    report_dx_error(Last_Display_Result, "DDRAW setmode");
    return 0;
  }
  return 1;
}

void release_direct_draw() {
  // A screen still locked is blanked and shown once before it goes. This needs the surfaces, so it
  // comes before everything else.
  if (Screen_Locked) {
    clear_screen();
    update_screen();
  }
  // Must run while DD_Screen_Buffer is still set, since the unlock is made on that surface.
  unlock_screen_buffer();
  // The 3D device was created on the back buffer and is released before the display closes.
  release_d3d_objects();
  DD_Screen = nullptr;
  DD_Screen_Buffer = nullptr;
  Direct3D2_Interface = 0;
  Direct3D_Interface = 0;
  if (Direct_Draw_Object) host_display_close();
  Direct_Draw_Object = 0;
}

// Switches devices at run time. An index outside the list changes nothing.
void select_direct_draw_device(i32 n) {
  if (n < 0 || n >= Nof_Direct_Draw_Devices) return;
  Selected_Direct_Draw_Device = n;
  // Unlocking here clears Screen_Locked, so release_direct_draw skips its blanking step.
  unlock_screen_buffer();
  release_direct_draw();
  if (!init_direct_draw()) {
    log_message("Could not init direct draw device %ld '%s' ", (long)n, Direct_Draw_Device_Name[n]);
    // If the chosen device fails, the whole list is tried from the start. The selection ends at
    // the first that works, or at the last entry if none does.
    for (i32 i = 0; i < Nof_Direct_Draw_Devices; i++) {
      release_direct_draw();
      Selected_Direct_Draw_Device = i;
      if (init_direct_draw()) break;
      log_message("Cant init direct draw device %ld '%s' ", (long)i, Direct_Draw_Device_Name[i]);
    }
  }
  // Done even when every device failed: without a back buffer the lock supplies
  // Static_Screen_Buffer.
  lock_screen_buffer();
  init_display(Video_Mode_No);
}

// ---------------------------------------------------------------- mode set

i32 color_mask_shift(u32 mask) {
  // A zero mask has no set bit and would keep the loop below running for ever.
  if (mask == 0) return 0;
  i32 shift = 0;
  while (!(mask & 1u)) {
    mask >>= 1;
    shift++;
  }
  // A six-bit field counts one place more, so that its top five bits are used like the other
  // fields. The mask 0x07E0 has 5 zero bits below it and reduces to 63, giving 6; 0x03E0 reduces
  // to 31 and gives 5.
  if (mask == 63) shift++;
  return shift;
}

static i32 display_mode_failed(int32_t result, const char *text) {
  // Kept so that init_direct_draw can report the host's code after set_display_mode has returned a
  // plain 0.
  Last_Display_Result = result;
  report_dx_error(result, "%s", text);
  return 0;
}

static void fill_surface_desc(HostSurface *surface, HostSurfaceDesc *desc) {
  // Without a surface the description is all zero, which gives a pitch of 0 and shifts of 0.
  memset(desc, 0, sizeof *desc);
  if (surface) host_surface_desc(surface, desc);
}

// The host's 3D device on the back buffer: the accelerated kind (1) or the
// software kind (0). Its capabilities fill the description the set-up reads.
static void *create_d3d_device(i32 hardware) {
  Host3DDevice *device = nullptr;
  if (host3d_device_create(DD_Screen_Buffer, hardware, &device) != HOST_OK) return nullptr;
  return device;
}

static void fill_d3d_caps(void *device, D3D_Device_Desc *desc) {
  Host3DCaps caps;
  // On failure the description stays as the caller cleared it, so no capability is claimed.
  if (host3d_device_caps((Host3DDevice *)device, &caps) != HOST_OK) return;
  D3D_Primitive_Caps *tri = &desc->dpcTriCaps;
  tri->dwSize = sizeof *tri;
  tri->dwSrcBlendCaps = caps.src_blend_caps;
  tri->dwDestBlendCaps = caps.dest_blend_caps;
  tri->dwShadeCaps = caps.shade_caps;
  tri->dwTextureCaps = caps.texture_caps;
  tri->dwTextureFilterCaps = caps.filter_caps;
  tri->dwTextureBlendCaps = caps.texture_blend_caps;
  tri->dwTextureAddressCaps = caps.address_caps;
  // The host reports one set of capabilities, which serves for lines as well as triangles.
  desc->dpcLineCaps = *tri;
  desc->dwDeviceRenderBitDepth = caps.render_bit_depth;
  desc->dwDeviceZBufferBitDepth = caps.z_buffer_bit_depth;
  desc->dwMaxVertexCount = caps.max_vertex_count;
  desc->dwMinTextureWidth = caps.min_texture_width;
  desc->dwMinTextureHeight = caps.min_texture_height;
  desc->dwMaxTextureWidth = caps.max_texture_width;
  desc->dwMaxTextureHeight = caps.max_texture_height;
}

// Returns 1 on success and 0 on failure. The back buffer must be unlocked on entry, because its
// surface is replaced. If the host refuses the mode, the old surfaces stay in place; if a later
// step fails, DD_Screen_Buffer is left null and locking falls back on the static buffer.
i32 set_display_mode(i32 w, i32 h) {
  debug_log("set_display_mode... 1");
  int32_t r = host_display_set_mode(w, h);
  if (r != HOST_OK) return display_mode_failed(r, "IDDraw::SetDisplayMode");
  debug_log("set_display_mode... 2");
  // Objects tied to the old back buffer go before the new pair is made, and the pointers are
  // cleared so that a failure below leaves none to the old surfaces.
  release_d3d_objects();
  DD_Screen = nullptr;
  DD_Screen_Buffer = nullptr;
  D3D_Device = nullptr;
  debug_log("set_display_mode... 4");
  HostSurface *primary = nullptr, *back = nullptr;
  r = host_create_flipping_surfaces(&primary, &back);
  // The host may report success yet give no surface; a general error then takes the place of
  // HOST_OK in the report.
  if (r != HOST_OK || !primary) return display_mode_failed(r != HOST_OK ? r : HOST_ERR_GENERIC, "IDDraw::CreateSurface");
  DD_Screen = primary;
  debug_log("set_display_mode... 5.0");
  if (!back) return display_mode_failed(HOST_ERR_GENERIC, "IDDrawSurface::GetAttachedSurface");
  DD_Screen_Buffer = back;
  debug_log("set_display_mode... 5.2");
  // Acceleration is tried first, then the software device. Having neither is reported but does not
  // fail the mode set: Direct3D_Available becomes 0 further down.
  D3D_Device = create_d3d_device(1);
  if (!D3D_Device) {
    Video_Textures = 0;
    debug_log("No Hardware Accelerator...");
    D3D_Device = create_d3d_device(0);
    if (!D3D_Device) report_dx_error(HOST_ERR_UNSUPPORTED, "IDirect3D2::CreateDevice RGB ");
  } else {
    Video_Textures = 1;
    debug_log("Cool! Hardware Accelerator...");
  }
  debug_log("set_display_mode... 5.3");
  memset(&D3D_Hardware_Caps, 0, sizeof D3D_Hardware_Caps);
  memset(&D3D_Emulation_Caps, 0, sizeof D3D_Emulation_Caps);
  D3D_Hardware_Caps.dwSize = D3D_DEVICE_DESC_SIZE;
  D3D_Emulation_Caps.dwSize = D3D_DEVICE_DESC_SIZE;
  // Both records were just cleared, so the one not filled here cannot show figures from an earlier
  // device.
  if (D3D_Device) fill_d3d_caps(D3D_Device, Video_Textures == 1 ? &D3D_Hardware_Caps : &D3D_Emulation_Caps);
  if (D3D_Device) {
    debug_log("HW CAPS:");
    dump_d3d_device_desc(&D3D_Hardware_Caps);
    debug_log("HEL CAPS:");
    dump_d3d_device_desc(&D3D_Emulation_Caps);
    create_viewport();
  }
  debug_log("set_display_mode... 6");
  HostSurfaceDesc desc;
  // Pitch and colour masks are read from the real back buffer; they need not follow from the width
  // and height asked for.
  fill_surface_desc(DD_Screen_Buffer, &desc);
  debug_log("DD_Screen_Buffer...");
  Direct3D_Available = D3D_Device ? 1 : 0;
  debug_log("set_display_mode... 7");
  Current_Video_Mode.Width = (u32)w;
  Current_Video_Mode.Height = (u32)h;
  Current_Video_Mode.Bits_Per_Pixel = 16;
  // surface_holds_screen later compares a locked surface's pitch with this value.
  Current_Video_Mode.Line_Offset = (u32)desc.pitch;
  Current_Video_Mode.Surface_Desc = desc;
  Current_Video_Mode.Pixel_Format = desc.format;
  debug_log("set_display_mode... 8");
  // Kept for the comparison near the end, which decides whether the images need their alpha format
  // changed.
  i32 old_alpha_format = Alpha_Blend_Format;
  Alpha_Blend_Format = 0;
  // Without an accelerated device, or with another face library, the format is 0 and the blend
  // factors keep their earlier values.
  if (Direct3D_Available && Video_Textures == 1 && Face_Rendering_Library == 1) {
    i32 format;
    u32 caps = D3D_Hardware_Caps.dpcTriCaps.dwDestBlendCaps;
    // The first destination blend the device offers wins: inverse source colour gives format 0,
    // inverse source alpha gives format 2. With neither, the mode set goes on with factors 2 and
    // 2.
    if (caps & D3D_BLEND_CAP_INVSRCCOLOR) {
      Blend_Source = 2;
      Blend_Destination = 4;
      format = 0;
    } else if (caps & D3D_BLEND_CAP_INVSRCALPHA) {
      Blend_Source = 5;
      Blend_Destination = 6;
      format = 2;
    } else {
      debug_log("ERR Cant find any suitable transparency in CAPS...");
      Blend_Source = 2;
      Blend_Destination = 2;
      format = 0;
    }
    Alpha_Blend_Format = format;
  }
  debug_log("set_display_mode... 9");
  // The conversion needs the layout the pixels are in now, so the old shifts are saved before the
  // masks overwrite them.
  i32 old_r = Red_Shift, old_g = Green_Shift, old_b = Blue_Shift;
  Red_Shift = color_mask_shift(desc.format.red_mask);
  Green_Shift = color_mask_shift(desc.format.green_mask);
  Blue_Shift = color_mask_shift(desc.format.blue_mask);
  // Moving from 5-5-5 to 5-6-5 changes the shifts from 10, 5, 0 to 11, 6, 0, and every image and
  // face is converted. A mode with equal shifts skips this work.
  if (First_Format_Change == 1 || old_r != Red_Shift || old_g != Green_Shift || old_b != Blue_Shift) {
    debug_log("   Changing Image %ld format...", (long)Nof_Img);
    First_Format_Change = 0;
    convert_image_pixel_format(0, Nof_Img - 1, old_r, old_g, old_b);
    convert_face_pixel_format(0, (i32)Nof_Universe_Face - 1, old_r, old_g, old_b);
  }
  debug_log("set_display_mode... 10");
  debug_log("D3D Alpha Blend Format %ld ", (long)Alpha_Blend_Format);
  // Follows the pixel format conversion, so it works on images already in the new layout.
  if (Alpha_Blend_Format != old_alpha_format) convert_image_alpha_format(0, Nof_Img - 1);
  debug_log("set_display_mode... 11");
  dump_surface_desc(&desc);
  HostSurfaceDesc front;
  fill_surface_desc(DD_Screen, &front);
  debug_log("DD_Screen...");
  dump_surface_desc(&front);
  init_render_state_tables();
  Last_Display_Result = HOST_OK;
  return 1;
}

// Changes mode while the program runs, keeping the buffer unlocked only for the change itself.
i32 set_direct_draw_mode(i32 w, i32 h) {
  unlock_screen_buffer();
  i32 r = set_display_mode(w, h);
  // The fallback mode keeps the screen usable, but the return value is still that of the mode
  // asked for, so 0 can come with a working display.
  if (r != 1) set_display_mode(STATIC_SCREEN_WIDTH, STATIC_SCREEN_HEIGHT);
  lock_screen_buffer();
  return r;
}

static i32 direct_mode_failed(i32 stage, int32_t code) {
  Display_Error.Stage = stage;
  Display_Error.Code = code;
  // Message 68 serves as the format and has to take one long argument, the host's code.
  snprintf(Display_Error.Text, sizeof Display_Error.Text, library_message(68), (long)code);
  return 0;
}

// A shorter mode set that makes the surfaces but no 3D device, and converts no images. Failures
// are recorded in Display_Error with stage 3 for the mode, 4 for the surfaces and 5 for a missing
// back buffer, rather than reported at once.
i32 set_display_mode_direct(i32 w, i32 h) {
  int32_t r = host_display_set_mode(w, h);
  if (r != HOST_OK) return direct_mode_failed(3, r);
  release_d3d_objects();
  DD_Screen = nullptr;
  DD_Screen_Buffer = nullptr;
  D3D_Device = nullptr;
  HostSurface *primary = nullptr, *back = nullptr;
  r = host_create_flipping_surfaces(&primary, &back);
  // The host has one kind of display memory, so the second try is the same.
  if (r != HOST_OK) r = host_create_flipping_surfaces(&primary, &back);
  if (r != HOST_OK || !primary) return direct_mode_failed(4, r != HOST_OK ? r : HOST_ERR_GENERIC);
  DD_Screen = primary;
  if (!back) return direct_mode_failed(5, HOST_ERR_GENERIC);
  DD_Screen_Buffer = back;
  build_brightness_tables(10);
  Current_Video_Mode.Width = (u32)w;
  Current_Video_Mode.Height = (u32)h;
  Current_Video_Mode.Bits_Per_Pixel = 16;
  return 1;
}

// ---------------------------------------------------------------- lock

static bool surface_holds_screen(const HostSurfaceDesc &desc) {
  // The pitch is tested for a negative value before the cast, which would turn it into a huge
  // number that passes. Equal sizes are enough; a larger surface passes too.
  return desc.memory && desc.width >= (int)Current_Video_Mode.Width && desc.height >= (int)Current_Video_Mode.Height &&
         desc.pitch >= 0 && (u32)desc.pitch >= Current_Video_Mode.Line_Offset;
}

// Gives the drawing code a buffer and may be called when already locked. Screen_Locked becomes 1
// only if the surface itself was locked, so callers must not take it as a sign that a buffer
// exists.
void lock_screen_buffer() {
  if (Screen_Locked) return;
  if (!DD_Screen_Buffer) {
    Current_Video_Mode.Buffer = Static_Screen_Buffer;
  } else {
    for (i32 tries = 0;; tries++) {
      HostSurfaceDesc desc;
      int32_t r = host_surface_lock(DD_Screen_Buffer, &desc);
      if (r == HOST_OK && !surface_holds_screen(desc)) {
        // A mode set that failed left surfaces of an older, smaller mode:
        // drawing at the screen's size would run past them.
        host_surface_unlock(DD_Screen_Buffer);
        Current_Video_Mode.Buffer = Static_Screen_Buffer;
        break;
      }
      if (r == HOST_OK) {
        Lock_Desc = desc;
        Current_Video_Mode.Buffer = (u16 *)desc.memory;
        Screen_Locked = 1;
        break;
      }
      // A lost surface is restored and locked again, up to the retry limit. After that, or on any
      // other error, the message below is shown and the static buffer is used.
      if (r == HOST_ERR_SURFACE_LOST && tries < MAX_SURFACE_RETRIES) {
        // restore_screen_surfaces has by then shown the error and switched to the static buffer.
        if (!restore_screen_surfaces()) break;
        continue;
      }
      error_message(library_message(56), (long)r);
      Current_Video_Mode.Buffer = Static_Screen_Buffer;
      break;
    }
  }
  // Reached on every path after the first test, so the drawing address never keeps pointing at the
  // previous buffer.
  screen_buffer_moved();
}

void unlock_screen_buffer() {
  if (!Screen_Locked) return;
  // Cleared before the host call and left clear if that fails, so a failed unlock is not repeated.
  Screen_Locked = 0;
  int32_t r = host_surface_unlock(DD_Screen_Buffer);
  if (r != HOST_OK) error_message(library_message(57), (long)r);
  // The surface memory is no longer valid after the unlock. What is drawn until the next lock goes
  // to the static buffer and not to the back buffer.
  Current_Video_Mode.Buffer = Static_Screen_Buffer;
  screen_buffer_moved();
}

i32 restore_screen_surfaces() {
  if (!DD_Screen) return 0;
  // Only the front surface is named in the restore, also when it was the back buffer that reported
  // the loss.
  if (host_surface_restore(DD_Screen) != HOST_OK) {
    error_message("%s", library_message(55));
    Current_Video_Mode.Buffer = Static_Screen_Buffer;
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------- blits

enum Surface_Call { CALL_FILL, CALL_BLIT, CALL_FLIP };

// Still drawing: try again. Lost: restore, then try again unless the
// restore failed. Anything else ends it.
static int32_t surface_call_with_retry(Surface_Call call, const HostRect *rect, u16 color) {
  // The callers unlock the back buffer first. The rectangle and colour matter only to a fill,
  // where a null rectangle means the whole surface. When the tries run out, the last error is
  // returned.
  int32_t r = HOST_OK;
  for (i32 tries = 0; tries < MAX_SURFACE_RETRIES; tries++) {
    switch (call) {
    case CALL_FILL: r = host_surface_fill(DD_Screen_Buffer, rect, color); break;
    case CALL_BLIT: r = host_surface_blit(DD_Screen, 0, 0, DD_Screen_Buffer, nullptr); break;
    case CALL_FLIP: r = host_surface_flip(DD_Screen); break;
    }
    if (r == HOST_ERR_WAS_STILL_DRAWING) continue;
    if (r == HOST_ERR_SURFACE_LOST) {
      if (!restore_screen_surfaces()) return r;
      continue;
    }
    return r;
  }
  return r;
}

void fill_screen_rect(i32 x1, i32 y1, i32 x2, i32 y2) {
  if (!DD_Screen_Buffer) return;
  unlock_screen_buffer();
  // The corners passed in are both inside the area, while the host's rectangle ends one past it: x
  // from 0 to 639 becomes 0 to 640, and x1 equal to x2 fills one column.
  HostRect rect = {x1, y1, x2 + 1, y2 + 1};
  surface_call_with_retry(CALL_FILL, &rect, Background_Color);
  lock_screen_buffer();
}

void clear_screen_buffer() {
  if (!DD_Screen_Buffer) return;
  unlock_screen_buffer();
  surface_call_with_retry(CALL_FILL, nullptr, Background_Color);
  lock_screen_buffer();
}

void copy_screen_buffer_to_screen() {
  // Modes narrower than 640 are not copied; flip_screen_buffer_to_screen has no such limit.
  if (!DD_Screen || !DD_Screen_Buffer || Current_Video_Mode.Width < 640) return;
  unlock_screen_buffer();
  int32_t r = surface_call_with_retry(CALL_BLIT, nullptr, 0);
  // Locked again before any error is reported, so drawing has its buffer back whether or not the
  // copy worked.
  lock_screen_buffer();
  if (r != HOST_OK) report_dx_error(r, "copy_screen_buffer_to_screen");
}

void flip_screen_buffer_to_screen() {
  if (!DD_Screen || !DD_Screen_Buffer) return;
  unlock_screen_buffer();
  int32_t r = surface_call_with_retry(CALL_FLIP, nullptr, 0);
  // The back buffer may lie at another address after a flip; this lock fetches the new one.
  lock_screen_buffer();
  if (r != HOST_OK) report_dx_error(r, "flip_screen_buffer_to_screen");
}

// The 16-bit modes have no palette, so there is never one to change.
void set_palette(const u8 (*)[3], i32, i32) {
  if (!Direct_Draw_Object || !DD_Screen || !DD_Palette) return;
}

// ---------------------------------------------------------------- dumps

static const struct {
  const char *name;
  u32 value;
} Surface_Cap_Legend[30] = {
  {"DDSCAPS_RESERVED1", 0x00000001}, {"DDSCAPS_ALPHA", 0x00000002},
  {"DDSCAPS_BACKBUFFER", 0x00000004}, {"DDSCAPS_COMPLEX", 0x00000008},
  {"DDSCAPS_FLIP", 0x00000010}, {"DDSCAPS_FRONTBUFFER", 0x00000020},
  {"DDSCAPS_OFFSCREENPLAIN", 0x00000040}, {"DDSCAPS_OVERLAY", 0x00000080},
  {"DDSCAPS_PALETTE", 0x00000100}, {"DDSCAPS_PRIMARYSURFACE", 0x00000200},
  {"DDSCAPS_PRIMARYSURFACELEFT", 0x00000400}, {"DDSCAPS_SYSTEMMEMORY", 0x00000800},
  {"DDSCAPS_TEXTURE", 0x00001000}, {"DDSCAPS_3DDEVICE", 0x00002000},
  {"DDSCAPS_VIDEOMEMORY", 0x00004000}, {"DDSCAPS_VISIBLE", 0x00008000},
  {"DDSCAPS_WRITEONLY", 0x00010000}, {"DDSCAPS_ZBUFFER", 0x00020000},
  {"DDSCAPS_OWNDC", 0x00040000}, {"DDSCAPS_LIVEVIDEO", 0x00080000},
  {"DDSCAPS_HWCODEC", 0x00100000}, {"DDSCAPS_MODEX", 0x00200000},
  {"DDSCAPS_MIPMAP", 0x00400000}, {"DDSCAPS_RESERVED2", 0x00800000},
  {"DDSCAPS_ALLOCONLOAD", 0x04000000}, {"DDSCAPS_VIDEOPORT", 0x08000000},
  {"DDSCAPS_LOCALVIDMEM", 0x10000000}, {"DDSCAPS_NONLOCALVIDMEM", 0x20000000},
  {"DDSCAPS_STANDARDVGAMODE", 0x40000000}, {"DDSCAPS_OPTIMIZED", 0x80000000},
};

// Description record of the 16-bit surfaces the host makes.
enum : u32 { SURFACE_DESC_SIZE = 108, PIXEL_FORMAT_SIZE = 32, SURFACE_DESC_FLAGS = 0x100F, PIXEL_FORMAT_RGB = 0x40 };

void dump_surface_desc(const HostSurfaceDesc *desc) {
  // The whole legend is printed each time as a key for reading the dwCaps value below; it is not
  // limited to the bits that are set. A null description prints the legend alone.
  for (const auto &flag : Surface_Cap_Legend) debug_log("    %-28s0x%08lX", flag.name, (unsigned long)flag.value);
  if (!desc) return;
  debug_log(" ddsCaps.dwCaps =    %08lX ", (unsigned long)desc->caps);
  // The sizes and flags come from the constants above, since the host's description is not laid
  // out like the record being printed.
  debug_log(" dwSize              %ld ", (long)SURFACE_DESC_SIZE);
  debug_log(" dwFlags             %08lX ", (unsigned long)SURFACE_DESC_FLAGS);
  debug_log(" dwHeight            %ld ", (long)desc->height);
  debug_log(" dwWidth             %ld ", (long)desc->width);
  debug_log(" lPitch              %ld ", (long)desc->pitch);
  // Worked out from the surface kind: a primary surface is taken to have one back buffer.
  debug_log(" dwBackBufferCount   %ld ", (long)((desc->caps & HOST_SURF_PRIMARY) ? 1 : 0));
  debug_log(" dwAlphaBitDepth     %ld ", (long)0);
  debug_log(" lpSurface           %ld ", (long)(intptr_t)desc->memory);
  debug_log(" Pixel.dwSize            %ld ", (long)PIXEL_FORMAT_SIZE);
  debug_log(" Pixel.dwFlags           %08lXh ", (unsigned long)PIXEL_FORMAT_RGB);
  debug_log(" Pixel.dwFourCC          %ld ", (long)0);
  debug_log(" Pixel.dwRGBBitCount     %ld ", (long)desc->format.bits);
  debug_log(" Pixel.dwRBitMask        %08lXh ", (unsigned long)desc->format.red_mask);
  debug_log(" Pixel.dwGBitMask        %08lXh ", (unsigned long)desc->format.green_mask);
  debug_log(" Pixel.dwBBitMask        %08lXh ", (unsigned long)desc->format.blue_mask);
  debug_log(" Pixel.dwRGBAlphaBitMask %08lXh ", (unsigned long)desc->format.alpha_mask);
}

static void dump_value(const char *indent, const char *name, u32 value) {
  char label[64];
  // The semicolon joins the name before padding, so the values line up in a column 20 characters
  // wide.
  snprintf(label, sizeof label, "%s%s;", indent, name);
  debug_log("%-20s%ld    ", label, (long)value);
}

static void dump_flags(const char *indent, const char *name, u32 value) {
  char label[64];
  snprintf(label, sizeof label, "%s%s;", indent, name);
  debug_log("%-20s%08lXh    ", label, (unsigned long)value);
}

// Shared by the line and triangle records, which have the same layout; the heading tells them
// apart in the log.
static void dump_primitive_caps(const char *heading, const D3D_Primitive_Caps &c) {
  const char *in = "   ";
  debug_log("%s", heading);
  dump_value(in, "dwSize", c.dwSize);
  dump_flags(in, "dwMiscCaps", c.dwMiscCaps);
  dump_flags(in, "dwRasterCaps", c.dwRasterCaps);
  dump_flags(in, "dwZCmpCaps", c.dwZCmpCaps);
  dump_flags(in, "dwSrcBlendCaps", c.dwSrcBlendCaps);
  dump_flags(in, "dwDestBlendCaps", c.dwDestBlendCaps);
  dump_flags(in, "dwAlphaCmpCaps", c.dwAlphaCmpCaps);
  dump_flags(in, "dwShadeCaps", c.dwShadeCaps);
  dump_flags(in, "dwTextureCaps", c.dwTextureCaps);
  dump_flags(in, "dwTextureFilterCaps", c.dwTextureFilterCaps);
  dump_flags(in, "dwTextureBlendCaps", c.dwTextureBlendCaps);
  dump_flags(in, "dwTextureAddressCaps", c.dwTextureAddressCaps);
  dump_value(in, "dwStippleWidth", c.dwStippleWidth);
  dump_value(in, "dwStippleHeight", c.dwStippleHeight);
}

void dump_d3d_device_desc(const D3D_Device_Desc *d) {
  // A null description prints nothing. After set_display_mode, fields that fill_d3d_caps does not
  // set, such as dwDevCaps, show as 0.
  if (!d) return;
  dump_value("", "dwSize", d->dwSize);
  dump_flags("", "dwFlags", d->dwFlags);
  dump_flags("", "dcmColorModel", d->dcmColorModel);
  dump_flags("", "dwDevCaps", d->dwDevCaps);
  dump_value("", "bClipping", (u32)d->bClipping);
  dump_primitive_caps("dpcLineCaps:", d->dpcLineCaps);
  dump_primitive_caps("dpcTriCaps:", d->dpcTriCaps);
  dump_flags("", "dwDeviceRenderBitDepth", d->dwDeviceRenderBitDepth);
  dump_flags("", "dwDeviceZBufferBitDepth", d->dwDeviceZBufferBitDepth);
  dump_value("", "dwMaxBufferSize", d->dwMaxBufferSize);
  dump_value("", "dwMaxVertexCount", d->dwMaxVertexCount);
  dump_value("", "dwMinTextureWidth", d->dwMinTextureWidth);
  dump_value("", "dwMinTextureHeight", d->dwMinTextureHeight);
  dump_value("", "dwMaxTextureWidth", d->dwMaxTextureWidth);
  dump_value("", "dwMaxTextureHeight", d->dwMaxTextureHeight);
  dump_value("", "dwMinStippleWidth", d->dwMinStippleWidth);
  dump_value("", "dwMaxStippleWidth", d->dwMaxStippleWidth);
  dump_value("", "dwMinStippleHeight", d->dwMinStippleHeight);
  dump_value("", "dwMaxStippleHeight", d->dwMaxStippleHeight);
}

// ---------------------------------------------------------------- odds and ends

// The host surfaces have no device context.
i32 get_screen_buffer_dc(void **dc) {
  // The caller's handle is cleared along with the failure result, so no stale value is left in it.
  if (dc) *dc = nullptr;
  return 0;
}

void release_screen_buffer_dc(void **dc) {
  if (dc) *dc = nullptr;
}

i32 has_mmx() {
#if defined(__i386__) || defined(__x86_64__)
  unsigned a, b, c, d;
  // Fails when the processor does not offer CPUID leaf 1, and the answer is then no MMX.
  if (!__get_cpuid(1, &a, &b, &c, &d)) {
    host_debug_output("Benign exception: trying to call CPUID on < P5 \n");
    return 0;
  }
  // Bit 23 of EDX from leaf 1 is the MMX flag; the result is 0 or 1.
  return (d >> 23) & 1u;
#else
  return 0;
#endif
}

void display_test_pattern() {
  static i32 offset = 0;
  // Draws only when the output is not the static buffer, where the pattern would not reach the
  // screen.
  if (Graphic_Buffer == (u8 *)Static_Screen_Buffer) return;
  offset++;
  // Each call moves the band one pixel right; after 60 it starts again at 0, so there are 61
  // positions.
  if (offset > 60) offset = 0;
  // A band 50 rows high whose pixel values run from 0 to 255, clipped to the graphic size so that
  // small modes are not overrun.
  for (i32 y = 100; y < 150 && y < Graphic_Height; y++)
    for (i32 x = 0; x < 256 && x + offset < Graphic_Width; x++)
      ((u16 *)(Graphic_Buffer + (size_t)y * (u32)Graphic_Line_Offset))[x + offset] = (u16)x;
}

// One step of the display test, to be called repeatedly. The flip comes first and shows what the
// previous step drew; then the new back buffer is cleared and drawn afresh.
void display_test_step() {
  static i32 frame = 0;
  set_auto_update(0);
  flip_screen_buffer_to_screen();
  clear_screen_buffer();
  display_test_pattern();
  advance_color_cycling(1);
  stop_color_cycling();
  print_at_cell(0, 20, "[%05d] %05d", (int)Pump_Count, (int)frame);
  // Counts from 0 to 999 and starts over.
  frame = frame >= 999 ? 0 : frame + 1;
  i32 key = get_key();
  // Escape asks the program to quit, 1 to 4 change the mode, and 9 and 0 write a short sound.
  switch (key) {
    case 27: Quit_Flag = 1; break;
    case '1':
      // The result is not looked at: init_display runs even if the mode was refused and the
      // fallback size is in use.
      set_direct_draw_mode(640, 480);
      init_display(2);
      break;
    case '2':
      set_direct_draw_mode(640, 400);
      init_display(1);
      break;
    case '3':
      set_direct_draw_mode(320, 200);
      init_display(0);
      break;
    case '4':
      set_direct_draw_mode(320, 240);
      init_display(0);
      break;
    case '9':
    case '0': {
      u8 samples[100];
      // Key 9 makes a ramp from 0 to 99, key 0 a level line at 128, the middle of the unsigned
      // 8-bit range.
      for (i32 i = 0; i < 100; i++) samples[i] = key == '9' ? (u8)i : 128;
      write_sound_buffer(nullptr, 0, samples, sizeof samples);
      break;
    }
    default: break;
  }
  read_joystick_steering();
}
