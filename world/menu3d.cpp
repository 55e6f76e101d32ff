/*
 * Keeps a temporary scene at the tail of the object, coordinate and face pools, so that closing it
 * needs little more than setting the counts back. begin_menu3d notes the counts and render
 * settings before changing them, then appends the lights; load_menu3d_object puts each further
 * model in the slot at Nof_Universe_Object. Menu3d_Active makes opening and closing pair up, and
 * it also tells the loader whether slots from Menu3d_First_Object on belong to the scene.
 */
#include "world/menu3d.h"

#include <strings.h>

#include <cstdio>

#include "core/strings.h"
#include "graphics/dispatch.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "graphics/update.h"
#include "platform/neighbours.h"
#include "world/lighting.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/objfile.h"
#include "world/objfind.h"
#include "world/objsetup.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"

u32 Menu3d_Active = 0;
i32 Menu3d_First_Object = 0;
i32 Menu3d_First_Light = 0;
i32 Menu3d_Last_Object = 0;
i32 Menu3d_Highlight_Object = 0;
i32 Menu3d_Saved_Nof_Object = 0;
i32 Menu3d_Saved_Nof_Coordinate = 0;
i32 Menu3d_Saved_Nof_Face = 0;
i32 Menu3d_Saved_Nof_Img = 0;
u32 Menu3d_Saved_Library = 0;
u32 Menu3d_Saved_Lighting = 0;
u32 Menu3d_Saved_Textures = 0;

namespace {

constexpr i32 TYPE_LIGHT = 134;
constexpr i32 MENU_LIGHT_RADIUS = 20000;
constexpr i16 MENU_LIGHT_COLOR[3] = {31, 28, 25};

// A rendering value other than 3 is what lets the frame's light list take the object.
void make_menu_light(i32 o) {
  Object_Type_No[o] = TYPE_LIGHT;
  Object_Light_Rendering[o] = 2;
  Object_Light_Radius[o] = MENU_LIGHT_RADIUS;
  for (i32 k = 0; k < 3; ++k) Object_Light_Color[o][k] = MENU_LIGHT_COLOR[k];
}

// Menu objects are reshaped and their image faces taken, so a model loaded
// only into the open scene is read again rather than copied.
bool loaded_only_in_menu_scene(const char *name) {
  // The extension is cut from a copy, at most 255 characters long, because the caller's name must
  // stay as it is.
  char key[256];
  snprintf(key, sizeof key, "%s", name);
  cut_extension(key);
  bool in_scene = false;
  for (u32 o = 2; o < Nof_Universe_Object && o < (u32)MAX_OBJECTS; ++o) {
    if (strcasecmp(Object_Name[o], key) != 0) continue;
    // One copy outside the scene settles it: with the scene starting at 40 and the model in slots
    // 12 and 41, slot 12 answers false and 41 is never reached.
    if (!Menu3d_Active || (i32)o < Menu3d_First_Object) return false;
    in_scene = true;
  }
  return in_scene;
}

}  // namespace

i32 load_menu3d_object(const char *name) {
  if (!name || !name[0]) return 0;
  i32 previous = Menu3d_Last_Object;
  i32 slot = (i32)Nof_Universe_Object;
  // The loaders refuse the last slot; a slot past the arrays is never named.
  bool loaded = false;
  if (slot >= 2 && slot < MAX_OBJECTS - 1) {
    Menu3d_Last_Object = slot;
    // The slot may still hold an object of an earlier scene.
    init_object_defaults(slot);
    if (loaded_only_in_menu_scene(name)) {
      loaded = read_object_file(slot, name) == 1;
      if (loaded) setup_object_geometry(slot, name);
    } else {
      loaded = find_or_load_object(name) == 1;
    }
    // A model read from its file stands in the slot; the scene keeps it.
    if (loaded && Nof_Universe_Object == (u32)slot) Nof_Universe_Object = (u32)slot + 1;
  }
  if (!loaded) {
    // Callers place and light Menu3d_Last_Object, so after a failure it must name the last object
    // that did load.
    Menu3d_Last_Object = previous;
    status_error_message("File '%s' not found in 3d menu...", name);
    return 0;
  }
  return 1;
}

void set_menu3d_zoom() { set_field_of_view(MENU_FIELD_OF_VIEW); }

void begin_menu3d() {
  if (Menu3d_Active) return;
  Menu3d_Active = 1;
  // The map zoom is undone first, so the field of view saved next is the one without it.
  restore_map_zoom();
  save_field_of_view();
  set_menu3d_zoom();
  set_mouse_image(Arrow_Image, 0);

  Menu3d_Saved_Library = (u32)Current_Rendering_Library;
  Menu3d_Saved_Lighting = (u32)Lighting_Mode;
  Menu3d_Saved_Textures = (u32)Object_Textures;
  set_rendering_library(0);
  Lighting_Mode = 4;
  Object_Textures = 1;

  // Counted before the lights load, so closing drops them too: with 40 objects the five lights
  // take slots 40 to 44, the first model 45, and the count returns to 40.
  Menu3d_Saved_Nof_Object = (i32)Nof_Universe_Object;
  Menu3d_Saved_Nof_Coordinate = (i32)Nof_Universe_Coordinate;
  Menu3d_Saved_Nof_Face = (i32)Nof_Universe_Face;
  Menu3d_First_Object = Menu3d_Last_Object = (i32)Nof_Universe_Object;
  Menu3d_Saved_Nof_Img = Nof_Img;
  Menu3d_First_Light = Menu3d_First_Object;
  Menu3d_Highlight_Object = 0;

  // Only the lights that loaded are set up.
  for (i32 k = 0; k < NOF_MENU_LIGHTS; ++k)
    if (load_menu3d_object("MENULIT2")) make_menu_light(Menu3d_Last_Object);

  const i32 origin[3] = {0, 0, 0};
  set_camera_position(origin);
  for (i32 k = 0; k < 9; ++k) Camera_Matrix[k] = Identity_Matrix[k];
}

void end_menu3d() {
  if (!Menu3d_Active) return;
  restore_field_of_view();
  // A library chosen while the scene was open is kept; only the scene's own library 0 is replaced.
  if (Current_Rendering_Library == 0) set_rendering_library((i32)Menu3d_Saved_Library);
  Lighting_Mode = (i32)Menu3d_Saved_Lighting;
  Object_Textures = (i32)Menu3d_Saved_Textures;
  Nof_Universe_Object = (u32)Menu3d_Saved_Nof_Object;
  Nof_Universe_Coordinate = (u32)Menu3d_Saved_Nof_Coordinate;
  Nof_Universe_Face = (u32)Menu3d_Saved_Nof_Face;
  // Images are numbered from 0, so the saved count less one is the last to keep: a count of 12
  // keeps 0 to 11.
  free_images_after(Menu3d_Saved_Nof_Img - 1);
  Menu3d_Active = 0;
  restore_map_zoom();
}

// Clears the records only; pool counts, render settings and images are left as they stand.
void reset_menu3d() {
  Menu3d_Active = 0;
  Menu3d_First_Object = Menu3d_First_Light = Menu3d_Last_Object = Menu3d_Highlight_Object = 0;
  Menu3d_Saved_Nof_Object = Menu3d_Saved_Nof_Coordinate = Menu3d_Saved_Nof_Face = Menu3d_Saved_Nof_Img = 0;
  Menu3d_Saved_Library = Menu3d_Saved_Lighting = Menu3d_Saved_Textures = 0;
}
