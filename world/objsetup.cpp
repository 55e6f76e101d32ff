#include "world/objsetup.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "platform/display.h"
#include "world/objects.h"
#include "world/planes.h"
#include "world/pools.h"

u16 average_face_color(i32 object) {
  u16 color = Palette_Pixel[14];
  if (object < 0 || object >= MAX_OBJECTS) return color;
  i32 n = Object_Nof_Face[object];
  if (n >= 69273666) {
    debug_error_at(0, 0, "Too many face for color average... %ld", (long)n);
    return color;
  }
  i64 first = Object_First_Face[object];
  i64 red = 0, green = 0, blue = 0, counted = 0;
  for (i64 k = 0; k < n; ++k) {
    if (first + k < 0 || first + k >= MAX_FACES) break;
    u32 c = Universe_Face[first + k].Color;
    red += (c & (31u << Red_Shift)) >> Red_Shift;
    green += (c & (31u << Green_Shift)) >> Green_Shift;
    blue += (c & (31u << Blue_Shift)) >> Blue_Shift;
    ++counted;
  }
  if (counted == 0) return color;
  return static_cast<u16>(((red / counted) << Red_Shift) | ((green / counted) << Green_Shift) |
                          ((blue / counted) << Blue_Shift));
}

void add_color_average_face(i32 object) {
  // The pools keep room for it: callers check the counters first.
  if (Nof_Universe_Coordinate >= MAX_COORDINATES || Nof_Universe_Face >= MAX_FACES) return;
  u32 c = Nof_Universe_Coordinate++;
  u32 f = Nof_Universe_Face++;
  Face &face = Universe_Face[f];
  init_polygon(&face);
  face.Owner = static_cast<i16>(object);
  face.Visible_Sides = 1;
  face.Nof_Sides = 1;
  face.Coord[0] = c;
  Universe_Coordinate[c][0] = Universe_Coordinate[c][1] = Universe_Coordinate[c][2] = 0;
  face.Base_Color = average_face_color(object);
  face.Color = face.Base_Color;
}
