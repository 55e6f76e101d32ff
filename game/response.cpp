/*
 * Turns a recorded contact into movement, using the distance and face that the collision tests
 * left in Nearest_Hit_Distance and Hit_Face. Two movable objects are pushed apart, and one that
 * has the other ahead is also stopped. A movable object that meets an immovable one is shifted
 * along the face's normal and stopped. Shake strengths are read before any stop changes the
 * speeds, and the shaking itself comes last.
 */
#include "game/response.h"

#include <cstdlib>

#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/explosions.h"
#include "game/gameloop.h"
#include "game/motion.h"
#include "game/collisions.h"
#include "game/steering.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"

namespace {

bool in_table(i32 object) { return object >= 0 && object < MAX_OBJECTS; }
i32 saturate(i64 v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (i32)v; }

// A head-on stop: the player's ship bounces back at half its speed.
void stop(i32 x) {
  Object_Speed[x] = (u32)x == Player_Object ? -(Object_Speed[x] >> 1) : 0;
  update_engine_frequency(x);
}

// x moves along y's z axis by what the contact is short of r_min,
// forwards (+1) or backwards (-1), less for a big x.
void push(i32 x, i32 y, i64 contact, i64 r_min, i32 direction) {
  if (contact >= r_min) return;
  // The missing distance becomes a step along z, which y's matrix then turns into world space. A
  // contact of 700 against an r_min of 1000, direction -1 and a radius of 1000 for x gives -300 *
  // 0.5 = -150.
  i32 z = saturate((r_min - contact) * direction);
  Work_Vector[0] = Work_Vector[1] = 0;
  Work_Vector[2] = mul_2_30(z, shake_scale(x));
  rotate_vector(Object_Matrix[y]);
  for (i32 a = 0; a < 3; a++) Write_Position[x][a] = sat_add(Object_Position[x][a], Work_Vector[a]);
}

// Within a quarter turn either side of x's heading.
bool lies_ahead(i32 x, i32 other) {
  angles_to_point(x, Object_Position[other], 0);
  // Only the yaw left by angles_to_point counts, so height plays no part.
  return Yaw_Offset > 12288 || Yaw_Offset < 4096;
}

i32 shake_amount(i32 x) {
  i64 v = 8 * (i64)Object_Speed[x];
  return saturate(v < 0 ? -v : v);
}

void shake_after_contact(i32 x, i32 amount) {
  bool player = (u32)x == Player_Object;
  // The player's own ship is not shaken in view 4, and other objects only when they are large
  // enough on screen. The flags below are cleared in either case.
  if (!(player && View_Logic == 4) && (player || Object_Screen_Size[x] > 4)) shake_object(x, 910, amount);
  Object_Transformed[x] = 0;
  if (Object_Parent[x] != -32768) Object_Child_Transformed[x] = 0;
}

}  // namespace

i32 shake_scale(i32 object) {
  if (!in_table(object) || !object_is_movable(object)) return 0;
  if (Object_Rayon[object] <= 500) return FIXED_ONE_2_30;
  return ratio_2_30(500, Object_Rayon[object]);
}

void collision_response(i32 a, i32 b) {
  if (!in_table(a) || !in_table(b)) return;
  const bool ma = object_is_movable(a), mb = object_is_movable(b);
  const i32 sa = shake_scale(a);
  const i32 amount_a = shake_amount(a);
  i32 amount_b = 0;
  const i64 s = (i64)Object_Rayon[a] + Object_Rayon[b];
  // Five eighths of the summed radii: 400 and 400 give 400 + 100 = 500.
  const i64 r_min = (s >> 1) + (s >> 3);
  const i64 n = Nearest_Hit_Distance;
  if (mb) {
    amount_b = shake_amount(b);
    if (ma) {
      if (lies_ahead(a, b)) {
        push(a, a, n, r_min, Object_Speed[a] >= 0 ? -1 : 1);
        stop(a);
      } else {
        push(a, b, n, r_min, Object_Speed[b] >= 0 ? 1 : -1);
      }
    }
    if (lies_ahead(b, a)) {
      push(b, b, n, r_min, Object_Speed[b] >= 0 ? -1 : 1);
      stop(b);
    } else {
      push(b, a, n, r_min, Object_Speed[a] >= 0 ? 1 : -1);
    }
  } else if (ma) {
    if (Hit_Face) {
      const Face &f = *Hit_Face;
      i32 half = -(Object_Rayon[a] >> 1);
      i32 w[3];
      for (i32 k = 0; k < 3; k++) w[k] = mul_2_30(half, f.Object_Normal[k]);
      // For such a face the previous position tells which side a came from. On the positive side
      // the shift is reversed to run along the normal, so a goes back to where it was.
      if (f.Visible_Sides == 1) {
        const i32 *p = Object_Previous_Position[a];
        i64 side = (i64)mul_2_30(f.Object_Normal[0], p[0]) + mul_2_30(f.Object_Normal[1], p[1]) +
                   mul_2_30(f.Object_Normal[2], p[2]) + (f.Object_Plane_D >> 5);
        if (side > 0)
          for (i32 &c : w) c = saturate(-(i64)c);
      }
      for (i32 k = 0; k < 3; k++) Write_Position[a][k] = sat_add(Object_Position[a][k], mul_2_30(w[k], sa));
    }
    stop(a);
  }
  if (mb) shake_after_contact(b, amount_b);
  if (ma) shake_after_contact(a, amount_a);
}
