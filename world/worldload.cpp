/*
 * Fills the object tables with the system world and later with a mission world, then adjusts what
 * was loaded. load_system_world has to run first: it stores the image count in Weap_Img, which
 * load_mission_world passes on to load_aim_archive. Both look at Quit_Flag after load_world,
 * because a world refused for its contents also returns 1. The fix-ups work on the global tables
 * by object number and check an object's run with faces_ok or coords_ok before they index faces or
 * coordinates through it.
 */
#include "world/worldload.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/angles.h"
#include "core/strings.h"
#include "graphics/archive.h"
#include "graphics/colors.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/pixfmt.h"
#include "platform/display.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/stars.h"
#include "world/worldfile.h"

u32 World_Loaded;

namespace {

// Works in i64 so the sum of two 32-bit values cannot overflow. In a table of 100, a run of 10
// starting at 90 fits and one starting at 91 does not.
bool run_fits(i64 first, i64 count, i64 table) { return first >= 0 && count >= 0 && first + count <= table; }

bool coords_ok(i32 o, i32 need) {
  return Object_Nof_Coord[o] >= need && run_fits(Object_First_Coord[o], Object_Nof_Coord[o], MAX_COORDINATES);
}

// Asks for one slot more than Object_Nof_Face, because the colour-average face right after the
// others is read too.
bool faces_ok(i32 o, i32 need) {
  return Object_Nof_Face[o] >= need && run_fits(Object_First_Face[o], (i64)Object_Nof_Face[o] + 1, MAX_FACES);
}

// A dirt variant takes its model's shape, each axis scaled by its own
// percentage with a jitter per coordinate.
void reshape_object(i32 o, i32 model) {
  i32 scale[3], jitter[3];
  for (i32 &s : scale) s = random_between(100, 140);
  for (i32 &j : jitter) j = random_between(25, 50);
  scale_object_shape(o, model, scale, jitter);
}

bool is_dirt_model(const char *name) {
  char upper[16];
  snprintf(upper, sizeof upper, "%s", name);
  str_upper(upper);
  size_t len = strlen(upper);
  while (len > 0 && upper[len - 1] == ' ') upper[--len] = 0;
  return strcmp(upper, "SPACDIR0") == 0;
}

bool is_dirt_variant(const char *name) {
  char upper[16];
  snprintf(upper, sizeof upper, "%s", name);
  str_upper(upper);
  size_t len = strlen(upper);
  // Without this test an empty name would compare zero characters and match.
  if (len == 0) return false;
  const char *prefix = "SPACDIR";
  // Only the shorter length is compared: SPACDIR12 matches, and so does SPAC, a beginning of the
  // prefix, but SPACE1 does not.
  size_t shorter = len < strlen(prefix) ? len : strlen(prefix);
  return strncmp(upper, prefix, shorter) == 0;
}

u16 pure_red() { return (u16)(31u << Red_Shift); }

}  // namespace

void prepare_system_objects() {
  i32 model = 0;
  const i32 n = Nof_Universe_Object > (u32)MAX_OBJECTS ? MAX_OBJECTS : (i32)Nof_Universe_Object;
  for (i32 o = 2; o < n; o++) {
    // The scan goes upwards and 0 means no model yet, so a variant numbered below the first model
    // is not reshaped here.
    if (is_dirt_model(Object_Name[o])) model = o;
    else if (model && is_dirt_variant(Object_Name[o])) reshape_object(o, model);

    if (is_unit(o) && coords_ok(o, 0)) {
      for (i32 k = 0; k < Object_Nof_Coord[o]; k++) {
        i32 i = Object_First_Coord[o] + k;
        for (i32 a = 0; a < 3; a++) Coordinate_Light[i][a] = Coordinate_Lit_Color[i][a] = Coordinate_Shade[i][a] = 256;
      }
    }
    // The line and beam shapes need their whole runs; a smaller model is
    // left as it is rather than reaching into its neighbours' geometry.
    if (Object_Type_No[o] == 82) {
      if (!faces_ok(o, 80) || !coords_ok(o, 88)) {
        debug_log("object '%s' too small for its lines", Object_Name[o]);
      } else {
        u32 c0 = (u32)Object_First_Coord[o];
        for (i32 r = 0; r < 8; r++) {
          for (i32 k = 0; k < 10; k++) {
            Face &f = Universe_Face[Object_First_Face[o] + 10 * r + k];
            f.Coord[0] = c0;
            f.Coord[1] = c0 + 1;
            f.Nof_Sides = 2;
            f.Base_Color = f.Color = Palette_Pixel[230];
            c0++;
          }
          c0++;
        }
      }
    }
    if (Object_Type_No[o] == 112) {
      if (!faces_ok(o, 3) || !coords_ok(o, 8)) {
        debug_log("object '%s' too small for its beam", Object_Name[o]);
      } else {
        // The three faces share points 0 and 1 and add 2 and 3, 4 and 5, 6 and 7, which is why 8
        // coordinates are needed.
        u32 c0 = (u32)Object_First_Coord[o];
        for (i32 k = 0; k < 3; k++) {
          Face &f = Universe_Face[Object_First_Face[o] + k];
          f.Coord[0] = c0;
          f.Coord[1] = c0 + 1;
          f.Coord[2] = c0 + 2 + 2 * k;
          f.Coord[3] = c0 + 3 + 2 * k;
          f.Base_Color = f.Color = pure_red();
        }
      }
    }
    if ((Object_Class[o] == 9 || Object_Type_No[o] == 1) && faces_ok(o, 0)) {
      u16 color = Universe_Face[Object_First_Face[o] + Object_Nof_Face[o]].Base_Color;
      color = scale_color(scale_color(color, 125), 80);
      Object_Light_Color[o][0] = (i16)((color >> Red_Shift) & 31);
      Object_Light_Color[o][1] = (i16)((color >> Green_Shift) & 31);
      Object_Light_Color[o][2] = (i16)((color >> Blue_Shift) & 31);
    }
  }
}

void set_object_defaults() {
  const i32 n = Nof_Universe_Object > (u32)MAX_OBJECTS ? MAX_OBJECTS : (i32)Nof_Universe_Object;
  for (i32 o = 2; o < n; o++) {
    if (Object_Type_No[o] == 13) reshape_object(o, o);
    // Later lines win: an object of class 4 and type 157 ends with 50000, not 5000.
    if (Object_Class[o] == 4 && Object_Rayon[o] < 5000) Write_Rayon[o] = 5000;
    if (Object_Type_No[o] == 157) Write_Rayon[o] = 50000;
    if (Object_Class[o] == 10) Write_Rayon[o] = 50000;
  }
}

void load_system_world() {
  reset_unit_scale_factors();
  // Without its images the system world cannot be drawn: the program ends.
  i32 quit_before = Quit_Flag;
  load_aim_archive("SWEAPON", 0);
  // Only a quit raised during this load counts as a missing archive; one set earlier does not stop
  // the start-up here.
  if (Quit_Flag == 1 && quit_before != 1) {
    set_startup_failure(EXIT_NO_IMAGE_ARCHIVE);
    return;
  }
  if (load_world("SWEAPON", 1) == 0) {
    report_load_error("SWEAPON");
    Quit_Flag = 1;
    set_startup_failure(EXIT_NO_SYSTEM_WORLD);
    return;
  }
  // A world refused for its contents has set Quit_Flag; the rest still runs
  // and the program ends in the main loop.
  if (Quit_Flag == 1 && quit_before != 1) set_startup_failure(EXIT_NO_SYSTEM_WORLD);
  load_unit_definitions(0);
  load_pointer_and_icon_images();
  load_unit_definitions(1);
  // Must come after the loads above, so that the count includes the images they added.
  Weap_Img = Nof_Img;
  prepare_system_objects();
}

void load_mission_world(const char *name) {
  char copy[260];
  snprintf(copy, sizeof copy, "%s", name ? name : "");
  // Stays 0 on each early return below, so a failed load does not pass for a complete one.
  World_Loaded = 0;
  process_windows();
  load_aim_archive(copy, Weap_Img);
  process_windows();
  if (Quit_Flag == 1) return;
  if (load_world(copy, 1) == 0) return;
  process_windows();
  if (Quit_Flag == 1) return;
  read_stars();
  load_hud_images();
  RaceStart = 0;
  World_Loaded = 1;
  set_object_defaults();
}

void tint_image(i32 n) {
  if (n < 0 || n >= Nof_Img) return;
  Image &img = Image_Table[n];
  if (!img.Bmp) return;
  // Each pixel keeps its own intensity and takes its colour from palette entry 18.
  for (i64 k = 0; k < (i64)img.Width * img.Height; k++)
    img.Bmp[k] = set_color_intensity(Palette_Pixel[18], color_intensity(img.Bmp[k]));
}

void setup_lens_flares() {
  // No sun: nothing to take a colour from.
  if (Type_Object_List[5].Count == 0) return;
  u32 s = Type_Object_List[5].Object[0];
  if (s >= (u32)MAX_OBJECTS || !faces_ok((i32)s, 0)) return;
  u16 color = Universe_Face[Object_First_Face[s] + Object_Nof_Face[s]].Base_Color;
  u32 count = Type_Object_List[169].Count > 225 ? 225 : Type_Object_List[169].Count;
  for (u32 k = 0; k < count; k++) {
    u32 l = Type_Object_List[169].Object[k];
    if (l >= (u32)MAX_OBJECTS) continue;
    if (strcasecmp(Object_Name[l], "LENSF03") == 0 || strcasecmp(Object_Name[l], "LENSF04") == 0 ||
        strcasecmp(Object_Name[l], "LENSF05") == 0)
      continue;
    if (Object_Nof_Face[l] < 1 || !faces_ok((i32)l, 1)) continue;
    const Face &f = Universe_Face[Object_First_Face[l]];
    i32 i = f.First_Image, kind = f.Image_Kind;
    if (i < 0 || i >= Nof_Img) continue;
    // Reloading first makes the recolouring start from the loaded pixels, not from the result of
    // an earlier call.
    reload_image_and_copies(i);
    // Image_Kind serves as a number of consecutive images: First_Image 40 with kind 3 recolours
    // 40, 41 and 42, cut off at Nof_Img.
    for (i32 j = 0; j < kind && i + j < Nof_Img; j++) change_image_color(i + j, i + j, color, 8);
  }
}
