/*
 * Chooses between software and 3D device drawing. One setting picks the point, line and polygon
 * functions in the shared drawing table, one the library for screen output and one the library for
 * faces. Each request first passes through checked_library, which turns an unknown or unavailable
 * library into software.
 */
#include "graphics/dispatch.h"

#include "graphics/draw2d.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "graphics/pixfmt.h"
#include "graphics/raster.h"
#include "graphics/text.h"
#include "platform/display.h"
#include "platform/neighbours.h"

Graphic_Function_Table Graphic_Function = {
    print_string, draw_char, set_text_cursor, set_text_cursor_pixel, get_pixel, put_pixel,
    draw_line, draw_dotted_line, clear_output, fill_rectangle, draw_polygon, draw_image_at,
};

// Colour cycling (entry 5) is on until a pilot says otherwise.
u32 Current_Settings[NOF_CURRENT_SETTINGS] = {0, 0, 0, 0, 0, 1};
i32 Direct3D_Available = 0;

// Library 1 needs the 3D device; anything else falls back to software.
// Returns the library that passed and logs or shows why another did not.
static i32 checked_library(i32 library, bool on_status_line) {
  if (library == 1 && Direct3D_Available == 1) return 1;
  if (library == 0) return 0;
  if (on_status_line) {
    if (library == 1)
      status_error_message("Unavailable rendering library... %ld ", (long)library);
    else
      status_error_message("Unknown rendering library... %ld ", (long)library);
  } else {
    if (library == 1)
      debug_log("Unavailable rendering library... %ld ", (long)library);
    else
      debug_log("Unknown rendering library... %ld ", (long)library);
  }
  return 0;
}

void set_rendering_library(i32 library) {
  i32 lib = checked_library(library, false);
  // The three slots are switched together, so points, lines and polygons come from the same
  // library.
  if (lib == 1) {
    Graphic_Function.Polygon = D3D_fill_polygone;
    Graphic_Function.Line = D3D_draw_line;
    Graphic_Function.Put_Pixel = D3D_draw_point;
  } else {
    Graphic_Function.Polygon = draw_polygon;
    Graphic_Function.Line = draw_line;
    Graphic_Function.Put_Pixel = put_pixel;
  }
  Current_Rendering_Library = lib;
}

void choose_screen_rendering_library(i32 library) {
  // Only the setting changes here; the drawing slots stay as they are.
  Screen_Rendering_Library = checked_library(library, true);
}

void set_3d_rendering_library(i32 library) {
  i32 lib = checked_library(library, true);
  Face_Rendering_Library = lib;
  // The format is stored before the images are converted, and the textures are released last so
  // that none made from the former pixels stays in use.
  Alpha_Blend_Format = lib == 1 ? texture_alpha_format() : 0;
  convert_image_alpha_format(0, Nof_Img - 1);
  release_texture_range(0, Nof_Img - 1);
}

// Screen_Rendering_Library is not touched.
void reset_rendering_libraries() {
  set_rendering_library(0);
  set_3d_rendering_library(0);
}
