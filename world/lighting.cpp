#include "world/lighting.h"

#include "graphics/messages.h"
#include "world/objects.h"
#include "world/pools.h"

void build_color_tables() { log_placeholder_once("build_color_tables"); }

void reset_object_lighting(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS) return;
  Object_Static_Update[object] = 0;
  for (i32 k = 0; k < 3; ++k) Object_Ambient[object][k] = 256;
  i64 first = Object_First_Coord[object];
  for (i64 i = 0; i < Object_Nof_Coord[object]; ++i) {
    i64 c = first + i;
    if (c < 0 || c >= MAX_COORDINATES) break;
    for (i32 k = 0; k < 3; ++k) {
      Coordinate_Light[c][k] = 256;
      Coordinate_Lit_Color[c][k] = 256;
      Coordinate_Shade[c][k] = 256;
    }
  }
  i64 first_face = Object_First_Face[object];
  for (i64 i = 0; i < Object_Nof_Face[object]; ++i) {
    i64 f = first_face + i;
    if (f < 0 || f >= MAX_FACES) break;
    Universe_Face[f].Brightness = 256;
  }
}
