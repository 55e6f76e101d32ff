#include "world/transform.h"

#include "core/fixed.h"
#include "platform/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"

// In the game a fixed scale is already in the object-space coordinates;
// the tools keep them unscaled and scale on every transform.
static bool scale_applies(i32 object) { return Program_Is_Game == 0 || Object_Scale_Vary[object] == 1; }

static i32 scale_axis(i32 v, i32 scale) { return static_cast<i32>(static_cast<i64>(v) * scale) / 100; }

static i32 add_wrapped(i32 a, i32 b) { return static_cast<i32>(static_cast<i64>(a) + b); }

void transform_object(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS) return;
  const i32 *m = Object_Strategy[object] == 17 ? Object_Steer_Matrix[object] : Object_Matrix[object];
  bool scaled = scale_applies(object);
  i64 first = Object_First_Coord[object];
  for (i64 i = 0; i < Object_Nof_Coord[object]; ++i) {
    i64 c = first + i;
    if (c < 0 || c >= MAX_COORDINATES) break;
    for (i32 k = 0; k < 3; ++k) {
      i32 v = Local_Coordinate[c][k];
      Work_Vector[k] = scaled ? scale_axis(v, Object_Scale[object][k]) : v;
    }
    rotate_vector(m);
    for (i32 k = 0; k < 3; ++k) Universe_Coordinate[c][k] = add_wrapped(Object_Position[object][k], Work_Vector[k]);
  }
  Object_Transformed[object] = 1;
}
