#include "game/freespot.h"

#include <vector>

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

namespace {

// The lattice points of one ring: origin + index digits x d on each axis.
struct Spot_Ring {
  i64 origin[3];
  i64 d;
  void point(i32 index, i32 *p) const {
    p[0] = clamp_to_i32(origin[0] + (index / 9) * d);
    p[1] = clamp_to_i32(origin[1] + (index / 3 % 3) * d);
    p[2] = clamp_to_i32(origin[2] + (index % 3) * d);
  }
};

// The Chebyshev gap from q to the box lo..hi; approx_length3 of a
// difference is never below its largest coordinate.
i64 box_gap(const i64 *lo, const i64 *hi, const i32 *q) {
  i64 gap = 0;
  for (i32 k = 0; k < 3; ++k) {
    i64 g = lo[k] - q[k] > q[k] - hi[k] ? lo[k] - q[k] : q[k] - hi[k];
    if (g > gap) gap = g;
  }
  return gap;
}

// False when the obstacle can take no point inside lo..hi: a shortcut of
// the tests below, never a different answer.
bool may_take_spot(i32 o, const i64 *lo, const i64 *hi, i64 s) {
  if (Object_Max_Turn_Angle[o] <= 0) {
    const i32 box_min[3] = {Object_Box_Min_X[o], Object_Box_Min_Y[o], Object_Box_Min_Z[o]};
    const i32 box_max[3] = {Object_Box_Max_X[o], Object_Box_Max_Y[o], Object_Box_Max_Z[o]};
    for (i32 k = 0; k < 3; ++k)
      if (lo[k] - s >= box_max[k] || hi[k] + s <= box_min[k]) return false;
    return true;
  }
  const i64 reach = s + 2 * (i64)Object_Rayon[o];
  if (reach > INT32_MAX) return true;
  if (box_gap(lo, hi, Object_Position[o]) < reach) return true;
  return Object_Strategy[o] == GOING_TO_POINT && box_gap(lo, hi, Object_Destination[o]) < reach;
}

}  // namespace

i32 find_free_spot(const i32 *centre_in, i32 *out, i32 object) {
  const i32 centre[3] = {centre_in[0], centre_in[1], centre_in[2]};
  i64 r = rayon(object);
  i64 s = 3 * r < 2000 ? 2000 : 3 * r;
  Spot_Ring rings[3];
  i64 lo[3], hi[3];
  for (i32 k = 0; k < 3; ++k) {
    Spot_Ring &g = rings[k];
    g.d = (k + 1) * s;
    for (i32 a = 0; a < 3; ++a) g.origin[a] = centre[a] - g.d;
    if (g.origin[1] < r / 2) g.origin[1] = r / 2;
    for (i32 a = 0; a < 3; ++a) {
      const i64 first = clamp_to_i32(g.origin[a]), last = clamp_to_i32(g.origin[a] + 2 * g.d);
      if (k == 0 || first < lo[a]) lo[a] = first;
      if (k == 0 || last > hi[a]) hi[a] = last;
    }
  }
  // Only the obstacles that reach the rings at all, in object order; a
  // crowded point fills its lattice with the first few of them.
  static std::vector<i32> near;
  near.clear();
  any_obstacle(object, [&](i32 o) {
    if (may_take_spot(o, lo, hi, s)) near.push_back(o);
    return false;
  });
  static std::vector<i32> ring_near;
  for (const Spot_Ring &g : rings) {
    for (i32 &v : Free_Spot_Grid) v = 0;
    i32 points[27][3];
    i64 ring_lo[3], ring_hi[3];
    for (i32 index = 0; index < 27; ++index) g.point(index, points[index]);
    for (i32 a = 0; a < 3; ++a) ring_lo[a] = points[0][a], ring_hi[a] = points[26][a];
    ring_near.clear();
    for (i32 o : near)
      if (may_take_spot(o, ring_lo, ring_hi, s)) ring_near.push_back(o);
    i32 left = 27;
    for (size_t n = 0; n < ring_near.size() && left > 0; ++n) {
      const i32 o = ring_near[n];
      const bool box = Object_Max_Turn_Angle[o] <= 0;
      const i64 reach = s + 2 * (i64)Object_Rayon[o];
      const bool going = Object_Strategy[o] == GOING_TO_POINT;
      // Per axis the lattice steps the obstacle may reach: a point out of
      // them on one axis is out of reach (or outside the box) whatever the
      // other two.
      u32 steps[3] = {7, 7, 7};
      for (i32 a = 0; a < 3; ++a) {
        if (!box && reach > INT32_MAX) break;
        u32 m = 0;
        for (i32 i = 0; i < 3; ++i) {
          const i64 v = points[i == 0 ? 0 : i == 1 ? (a == 0 ? 9 : a == 1 ? 3 : 1) : (a == 0 ? 18 : a == 1 ? 6 : 2)][a];
          bool in;
          if (box) {
            const i64 lo_box = a == 0 ? Object_Box_Min_X[o] : a == 1 ? Object_Box_Min_Y[o] : Object_Box_Min_Z[o];
            const i64 hi_box = a == 0 ? Object_Box_Max_X[o] : a == 1 ? Object_Box_Max_Y[o] : Object_Box_Max_Z[o];
            in = v - s < hi_box && v + s > lo_box;
          } else {
            const i64 dp = v - Object_Position[o][a];
            in = (dp < 0 ? -dp : dp) < reach;
            if (going) {
              const i64 dd = v - Object_Destination[o][a];
              in = in || (dd < 0 ? -dd : dd) < reach;
            }
          }
          if (in) m |= 1u << i;
        }
        steps[a] = m;
      }
      for (i32 i0 = 0; i0 < 3; ++i0) {
        if (!(steps[0] >> i0 & 1)) continue;
        for (i32 i1 = 0; i1 < 3; ++i1) {
          if (!(steps[1] >> i1 & 1)) continue;
          for (i32 i2 = 0; i2 < 3; ++i2) {
            const i32 index = 9 * i0 + 3 * i1 + i2;
            if (!(steps[2] >> i2 & 1) || Free_Spot_Grid[index]) continue;
            const i32 *p = points[index];
            bool taken;
            if (box) {
              taken = p[0] - s < Object_Box_Max_X[o] && p[0] + s > Object_Box_Min_X[o] &&
                      p[1] - s < Object_Box_Max_Y[o] && p[1] + s > Object_Box_Min_Y[o] &&
                      p[2] - s < Object_Box_Max_Z[o] && p[2] + s > Object_Box_Min_Z[o];
            } else {
              taken = near_obstacle(p, o, reach);
            }
            if (taken) Free_Spot_Grid[index] = 1, --left;
          }
        }
      }
    }
    i32 chosen = -1;
    if (Free_Spot_Grid[13] == 0) {
      chosen = 13;
    } else {
      for (i32 index = 0; index < 27 && chosen < 0; ++index)
        if (Free_Spot_Grid[index] == 0) chosen = index;
    }
    if (chosen >= 0) {
      g.point(chosen, out);
      return 1;
    }
  }
  if (object >= 0 && object < MAX_OBJECTS)
    for (i32 k = 0; k < 3; ++k) out[k] = Object_Position[object][k];
  return 0;
}
