#include "ui/display_test.h"

#include <cstdio>
#include <cstring>

#include "core/strings.h"
#include "graphics/dispatch.h"
#include "graphics/images.h"
#include "graphics/pixfmt.h"
#include "platform/display.h"
#include "ui/pilot.h"
#include "ui/services.h"
#include "world/lighting.h"
#include "world/objects.h"
#include "world/menu3d.h"
#include "world/objfile.h"
#include "world/objsetup.h"
#include "world/pools.h"
#include "world/renderstate.h"
#include "world/slots.h"

Blend_Choices Texture_Blend_Choices, Source_Blend_Choices, Destination_Blend_Choices;
u32 Texture_Map_Blend = 0;
i32 Alpha_Format_Choice = 0;
u32 Blend_Option_Switch = 0;
i32 Test_Object = 0, Test_Image = -1, Test_Spin_Time = 0;

namespace {
// What the universe held before the display test loaded its model.
struct Test_Load_Mark {
  bool loaded;
  u32 objects, coordinates, faces;
  i32 images;
} Test_Mark = {};

bool named(const char *stored, size_t size, const char *name) {
  char upper[64];
  size_t n = strnlen(stored, size < sizeof upper ? size : sizeof upper - 1);
  memcpy(upper, stored, n);
  upper[n] = 0;
  while (n > 0 && upper[n - 1] == ' ') upper[--n] = 0;
  str_upper(upper);
  return strcmp(upper, name) == 0;
}

i32 find_named_object(const char *name) {
  u32 last = Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS;
  for (u32 o = 2; o < last; o++)
    if (named(Object_Name[o], sizeof Object_Name[o], name)) return static_cast<i32>(o);
  return 0;
}

void fill_choices(Blend_Choices *c, u32 mask, i32 last, i32 first_message, u32 in_force) {
  c->Count = 0;
  c->Chosen = 0;
  for (i32 v = 1; v <= last; v++) {
    if (!(mask & (1u << (v - 1)))) continue;
    if (static_cast<u32>(v) == in_force) c->Chosen = c->Count;
    c->Value[c->Count] = static_cast<u32>(v);
    c->Message[c->Count] = first_message + v;
    c->Count++;
  }
}

u32 chosen(const Blend_Choices &c, u32 otherwise) {
  return c.Chosen >= 0 && c.Chosen < c.Count ? c.Value[c.Chosen] : otherwise;
}
}  // namespace

void device_button_label(const char *device_name, char *out, size_t size) {
  char label[160];
  snprintf(label, sizeof label, "Direct 3D [%s]", device_name ? device_name : "");
  if (strlen(label) > 32) memcpy(label + 28, "...]", 5);
  snprintf(out, size, "%s", label);
}

void build_blend_option_lists() {
  const D3D_Primitive_Caps &caps = (Video_Textures == 1 ? D3D_Hardware_Caps : D3D_Emulation_Caps).dpcTriCaps;
  if (Texture_Map_Blend == 0) Texture_Map_Blend = static_cast<u32>(Transparent_Texture_Blend);
  fill_choices(&Texture_Blend_Choices, caps.dwTextureBlendCaps, 8, 1658, Texture_Map_Blend);
  fill_choices(&Source_Blend_Choices, caps.dwSrcBlendCaps, 12, 1642, static_cast<u32>(Blend_Source));
  fill_choices(&Destination_Blend_Choices, caps.dwDestBlendCaps, 12, 1642, static_cast<u32>(Blend_Destination));
}

void apply_blend_options() {
  Alpha_Blend_Format = Alpha_Format_Choice;
  Texture_Map_Blend = chosen(Texture_Blend_Choices, Texture_Map_Blend);
  Blend_Source = static_cast<i32>(chosen(Source_Blend_Choices, static_cast<u32>(Blend_Source)));
  Blend_Destination = static_cast<i32>(chosen(Destination_Blend_Choices, static_cast<u32>(Blend_Destination)));
  // Every face type takes the one texture blend; the switch is the dither.
  Opaque_Texture_Blend = Transparent_Texture_Blend = static_cast<i32>(Texture_Map_Blend);
  Dither_Enable = static_cast<i32>(Blend_Option_Switch);
  init_render_state_tables();
  convert_image_alpha_format(0, Nof_Img - 1);
}

i32 find_test_objects() {
  Test_Mark.loaded = false;
  Test_Object = find_named_object("TEST3D");
  if (Test_Object == 0) {
    // Loaded after the universe's last object, where no mission's object
    // moves, and below any menu scene, which is closed first.
    end_menu3d();
    i32 slot = static_cast<i32>(Nof_Universe_Object);
    if (slot >= 2 && slot < MAX_OBJECTS - 1) {
      Test_Mark = {true, Nof_Universe_Object, Nof_Universe_Coordinate, Nof_Universe_Face, Nof_Img};
      init_object_defaults(slot);
      if (read_object_file(slot, "TEST3D") == 1) {
        setup_object_geometry(slot, "TEST3D");
        Nof_Universe_Object = static_cast<u32>(slot) + 1;
        Test_Object = slot;
      }
    }
  }
  if (Test_Object != 0) {
    Object_Active[Test_Object] = 1;
    apply_object_ambient(Test_Object);
  }
  Test_Image = -1;
  for (i32 i = 0; i < Nof_Img && Test_Image < 0; i++)
    if (Image_Table[i].Has_Alpha == 1 && named(Image_Table[i].Name, sizeof Image_Table[i].Name, "ALPHATST"))
      Test_Image = i;
  return Test_Mark.loaded ? 1 : 0;
}

void end_test_objects() {
  if (Test_Object != 0) Object_Active[Test_Object] = 0;
  if (Test_Mark.loaded) {
    end_menu3d();
    Nof_Universe_Object = Test_Mark.objects;
    Nof_Universe_Coordinate = Test_Mark.coordinates;
    Nof_Universe_Face = Test_Mark.faces;
    if (Nof_Img > Test_Mark.images) free_images_after(Test_Mark.images - 1);
    Test_Mark.loaded = false;
  }
  Test_Object = 0;
  Test_Image = -1;
}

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
