#include "game/freespot.h"

#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/collisions.h"
#include "world/objects.h"

i32 Free_Spot_Grid[27];

namespace {

constexpr i32 GOING_TO_POINT = 29;

i64 distance_to(const i32 *p, const i32 *q) {
  return approx_length3(clamp_to_i32((i64)p[0] - q[0]), clamp_to_i32((i64)p[1] - q[1]), clamp_to_i32((i64)p[2] - q[2]));
}

// Each obstacle other than the searcher, in object order.
template <typename Visit>
bool any_obstacle(i32 searcher, Visit visit) {
  u32 end = Nof_Universe_Object < (u32)MAX_OBJECTS ? Nof_Universe_Object : (u32)MAX_OBJECTS;
  for (u32 o = First_System_Object; o < end; ++o) {
    if ((i32)o == searcher || !is_spot_obstacle((i32)o)) continue;
    if (visit((i32)o)) return true;
  }
  return false;
}

// Closer than reach to the obstacle, or to the point it is heading for.
bool near_obstacle(const i32 *p, i32 o, i64 reach) {
  if (distance_to(p, Object_Position[o]) < reach) return true;
  return Object_Strategy[o] == GOING_TO_POINT && distance_to(p, Object_Destination[o]) < reach;
}

i32 rayon(i32 o) { return (o >= 0 && o < MAX_OBJECTS) ? Object_Rayon[o] : 0; }

}  // namespace

i32 is_spot_obstacle(i32 o) {
  if (o < 0 || o >= MAX_OBJECTS || Object_Active[o] == 0 || object_occupies_space(o) == 0) return 0;
  i32 type = Object_Type_No[o];
  return (type >= 6 && type <= 10) ? 0 : 1;
}

void find_spot_near(const i32 *centre_in, i32 *out, i32 object) {
  const i32 centre[3] = {centre_in[0], centre_in[1], centre_in[2]};
  i64 clearance = 2 * (i64)rayon(object);
  i32 d = 1000;
  for (i32 attempt = 0; attempt < 20; ++attempt) {
    i32 dx = random_sign(random_between(d / 2, d));
    i32 dz = random_sign(random_between(d / 2, d));
    if (random_between(0, 1) == 0)
      dx = dx < 0 ? -d : d;
    else
      dz = dz < 0 ? -d : d;
    out[0] = clamp_to_i32((i64)centre[0] + dx);
    out[1] = centre[1];
    out[2] = clamp_to_i32((i64)centre[2] + dz);
    bool blocked = any_obstacle(object, [&](i32 o) { return near_obstacle(out, o, clearance + Object_Rayon[o]); });
    if (!blocked) return;
    d = clamp_to_i32((i64)d + (d >> 2) + (d >> 3));
  }
}

void find_gate_spot(const i32 *centre_in, i32 *out, i32 object) {
  const i32 centre[3] = {centre_in[0], centre_in[1], centre_in[2]};
  constexpr i64 SPACING = 5000;
  for (i32 row = 3; row >= -7; --row) {
    for (i32 k = 0; k <= 4; ++k) {
      for (i32 side = -1; side <= 1; side += 2) {
        out[0] = clamp_to_i32(centre[0] + side * k * SPACING);
        out[1] = centre[1];
        out[2] = clamp_to_i32(centre[2] + row * SPACING);
        bool blocked = any_obstacle(object, [&](i32 o) {
          return near_obstacle(out, o, 2 * ((i64)rayon(object) + Object_Rayon[o]));
        });
        if (!blocked) return;
      }
    }
  }
  find_spot_near(centre, out, object);
}

i32 find_free_spot(const i32 *centre_in, i32 *out, i32 object) {
  const i32 centre[3] = {centre_in[0], centre_in[1], centre_in[2]};
  i64 r = rayon(object);
  i64 s = 3 * r < 2000 ? 2000 : 3 * r;
  for (i64 ring = 1; ring <= 3; ++ring) {
    i64 d = ring * s;
    i64 origin[3] = {centre[0] - d, centre[1] - d, centre[2] - d};
    if (origin[1] < r / 2) origin[1] = r / 2;
    for (i32 &g : Free_Spot_Grid) g = 0;
    auto point = [&](i32 index, i32 *p) {
      p[0] = clamp_to_i32(origin[0] + (index / 9) * d);
      p[1] = clamp_to_i32(origin[1] + (index / 3 % 3) * d);
      p[2] = clamp_to_i32(origin[2] + (index % 3) * d);
    };
    any_obstacle(object, [&](i32 o) {
      for (i32 index = 0; index < 27; ++index) {
        if (Free_Spot_Grid[index]) continue;
        i32 p[3];
        point(index, p);
        bool taken;
        if (Object_Max_Turn_Angle[o] <= 0) {
          taken = p[0] - s < Object_Box_Max_X[o] && p[0] + s > Object_Box_Min_X[o] &&
                  p[1] - s < Object_Box_Max_Y[o] && p[1] + s > Object_Box_Min_Y[o] &&
                  p[2] - s < Object_Box_Max_Z[o] && p[2] + s > Object_Box_Min_Z[o];
        } else {
          taken = near_obstacle(p, o, s + 2 * (i64)Object_Rayon[o]);
        }
        if (taken) Free_Spot_Grid[index] = 1;
      }
      return false;
    });
    i32 chosen = -1;
    if (Free_Spot_Grid[13] == 0) {
      chosen = 13;
    } else {
      for (i32 index = 0; index < 27 && chosen < 0; ++index)
        if (Free_Spot_Grid[index] == 0) chosen = index;
    }
    if (chosen >= 0) {
      point(chosen, out);
      return 1;
    }
  }
  if (object >= 0 && object < MAX_OBJECTS)
    for (i32 k = 0; k < 3; ++k) out[k] = Object_Position[object][k];
  return 0;
}
