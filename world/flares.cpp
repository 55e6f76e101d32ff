// Lens flares along the line from the first sun on screen through the
// screen centre, blast shading of nearby vertex lights, the map grid switch.
#include "world/flares.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <cmath>

#include "core/fixed.h"
#include "core/nearby.h"
#include "graphics/update.h"
#include "world/frame.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"

i32 Lens_Flare_Ratio[NOF_LENS_FLARE_RATIOS];

namespace {

constexpr i32 SUN_TYPE = 5;
constexpr i32 LENS_FLARE_TYPE = 169;
constexpr i32 MAP_GRID_TYPE = 178;
constexpr i32 FAKE_BACKGROUND_TYPE = 132;
constexpr i32 FAKE_FOREGROUND_TYPE = 133;
constexpr i32 NOF_UNIT_TYPES = 47;
constexpr i32 MIN_SUN_DEPTH = 10;
constexpr i32 FLARE_SCREEN_SIZE = 100;
constexpr i32 PLAIN_LIGHT_FLOOR = 128;
constexpr i32 MAX_VERTEX_LIGHT = 511;

u32 row_count(i32 type) {
  u32 n = Type_Object_List[type].Count;
  return n > (u32)TYPE_LIST_ENTRIES ? (u32)TYPE_LIST_ENTRIES : n;
}

i32 to_i32(f64 v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return FIXED_SAT_MAX;
  if (v <= -2147483647.0) return FIXED_SAT_MIN;
  return (i32)v;
}

// The lowest light a blast leaves on the object's vertices.
i32 light_floor(i32 o) {
  if (!is_unit(o)) return PLAIN_LIGHT_FLOOR;
  u32 t = Object_Unit_Type[o];
  if (t >= (u32)NOF_UNIT_TYPES) return PLAIN_LIGHT_FLOOR;
  return Unit_Light_Limit[t][0] & 0xFFFF;
}

constexpr i64 FAR_OUT = i64{1} << 30;

// Magnitudes of a difference, none of them FAR_OUT or more (else false).
inline bool near_magnitudes(i64 s0, i64 s1, i64 s2, i64 *a) {
  a[0] = s0 < 0 ? -s0 : s0, a[1] = s1 < 0 ? -s1 : s1, a[2] = s2 < 0 ? -s2 : s2;
  return (a[0] < FAR_OUT) & (a[1] < FAR_OUT) & (a[2] < FAR_OUT);
}

// approx_length3 of the saturated differences below r, inline: the blast
// shading tests every corner of every object in reach, thousands a blast.
// The length is at least the largest difference, so a difference of r or
// more is out; the rest fit 32 bits and need no saturation.
inline bool within_reach(const i32 *c, i64 px, i64 py, i64 pz, i64 r) {
  const i64 s0 = c[0] - px, s1 = c[1] - py, s2 = c[2] - pz;
  const i64 a0 = s0 < 0 ? -s0 : s0, a1 = s1 < 0 ? -s1 : s1, a2 = s2 < 0 ? -s2 : s2;
  if ((a0 >= r) | (a1 >= r) | (a2 >= r)) return false;
  return approx_length_of(a0, a1, a2) < r;
}

// A vertex light lowered by d, held between the floor and the ceiling.
inline u16 darkened(u16 light, i32 d, i32 floor) {
  const i32 l = std::max((i32)light - d, floor);
  return (u16)(l > MAX_VERTEX_LIGHT ? MAX_VERTEX_LIGHT : l);
}

// What the last blast learnt of an object's corners: a centre and the
// largest approximate length from it to a corner, with a copy of the
// corners (and whose they were) that tells whether they have moved since.
// approx_length3 is within 5/4 of a norm, so with G the length from the
// centre to the blast, every corner is in reach when E + G + 3 <= r and
// none when G - E - 3 >= r; only objects across the edge are walked
// corner by corner, and most objects meet one blast after another
// unmoved.
struct Corner_Extent {
  i64 first = -1, last = -1;
  i32 centre[3] = {0, 0, 0};
  i64 extent = -1;   // -1: corners too far out to bound
};
Corner_Extent Extents[MAX_OBJECTS];
i32 Corner_Copy[MAX_COORDINATES][3];
i32 Corner_Owner[MAX_COORDINATES];

// Whether n corners equal their copies and are still the object's, eight
// bytes at a time (a run of corners is a few dozen bytes).
inline bool same_corners(const i32 *copy, const i32 *now, const i32 *owner, u32 n, i32 o) {
  u64 differ = 0;
  const u32 words = 3 * n;
  u32 k = 0;
  for (; k + 2 <= words; k += 2) {
    u64 x, y;
    std::memcpy(&x, copy + k, 8);
    std::memcpy(&y, now + k, 8);
    differ |= x ^ y;
  }
  if (k < words) differ |= (u32)(copy[k] ^ now[k]);
  for (u32 v = 0; v < n; v++) differ |= (u32)(owner[v] ^ o);
  return differ == 0;
}

// The object's extent, measured again (and the copy taken) when its corners
// are not those measured last.
const Corner_Extent &corner_extent(i32 o, i64 first, i64 last) {
  Corner_Extent &x = Extents[o];
  if (x.first == first && x.last == last) {
    if (same_corners(&Corner_Copy[first][0], &Universe_Coordinate[first][0], &Corner_Owner[first], (u32)(last - first), o))
      return x;
  }
  x.first = first;
  x.last = last;
  // The centre of the corners' box keeps the bound tight whatever the
  // object's own position.
  i64 lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
  for (i64 v = first; v < last; v++) {
    const i32 *c = Universe_Coordinate[v];
    for (i32 k = 0; k < 3; k++) lo[k] = branchless_min(lo[k], c[k]), hi[k] = branchless_max(hi[k], c[k]);
    for (i32 k = 0; k < 3; k++) Corner_Copy[v][k] = c[k];
    Corner_Owner[v] = o;
  }
  for (i32 k = 0; k < 3; k++) x.centre[k] = (i32)((lo[k] + hi[k]) >> 1);
  i64 extent = 0;
  for (i64 v = first; v < last; v++) {
    const i32 *c = Universe_Coordinate[v];
    i64 a[3];
    if (!near_magnitudes((i64)c[0] - x.centre[0], (i64)c[1] - x.centre[1], (i64)c[2] - x.centre[2], a)) {
      extent = -1;
      break;
    }
    extent = branchless_max(extent, approx_length_of(a[0], a[1], a[2]));
  }
  x.extent = extent;
  return x;
}

// One entry of the active list: the exact reach tests, then every corner
// in reach darkened.
void shade_entry(u32 uo, i64 px, i64 py, i64 pz, i64 r, const i32 *p32, i32 strength) {
  if (uo >= (u32)MAX_OBJECTS) return;
  const i32 o = (i32)uo;
  // The length is at least the largest component (as far as it fits):
  // an object out of reach on one axis is out of reach.
  const i32 *q = Object_Position[o];
  const i64 e0 = q[0] - px, e1 = q[1] - py, e2 = q[2] - pz;
  const i64 a0 = e0 < 0 ? -e0 : e0, a1 = e1 < 0 ? -e1 : e1, a2 = e2 < 0 ? -e2 : e2;
  const i64 widest = branchless_min(branchless_max(a0, branchless_max(a1, a2)), INT32_MAX);
  if (widest - Object_Rayon[o] >= r) return;
  if (Object_Type_No[o] == FAKE_BACKGROUND_TYPE || Object_Type_No[o] == FAKE_FOREGROUND_TYPE) return;
  // approx_length3 of the saturated differences; below 2^31 none saturates.
  const i64 gap = widest < INT32_MAX
                      ? approx_length_of(a0, a1, a2)
                      : approx_length3(sat_sub(q[0], p32[0]), sat_sub(q[1], p32[1]), sat_sub(q[2], p32[2]));
  if (gap - Object_Rayon[o] >= r) return;

  i32 d;
  if (Object_Takes_Damage[o] == 0) {
    d = strength >> 1;
    if (d > 31) d = 31;
  } else {
    d = strength < 10 ? 10 : strength > 63 ? 63 : strength;
  }
  const i32 floor = light_floor(o);
  i64 first = Object_First_Coord[o];
  i64 last = first + Object_Nof_Coord[o];
  if (first < 0) first = 0;
  if (last > MAX_COORDINATES) last = MAX_COORDINATES;
  if (first >= last) return;
  const Corner_Extent &x = corner_extent(o, first, last);
  i64 g[3];
  if (x.extent >= 0 && near_magnitudes(x.centre[0] - px, x.centre[1] - py, x.centre[2] - pz, g)) {
    const i64 length = approx_length_of(g[0], g[1], g[2]);
    if (length - x.extent - 3 >= r) return;
    if (x.extent + length + 3 <= r) {
      u16 *light = Coordinate_Light[first];
      for (i64 k = 0; k < 3 * (last - first); k++) light[k] = darkened(light[k], d, floor);
      Object_Static_Update[o] = 0;
      return;
    }
  }
  bool touched = false;
  for (i64 v = first; v < last; v++) {
    if (!within_reach(Universe_Coordinate[v], px, py, pz, r)) continue;
    for (i32 k = 0; k < 3; k++) Coordinate_Light[v][k] = darkened(Coordinate_Light[v][k], d, floor);
    touched = true;
  }
  if (touched) Object_Static_Update[o] = 0;
}

}  // namespace

void init_lens_flare_ratios() {
  static const i32 percent[NOF_LENS_FLARE_RATIOS] = {100, 50, 0, 17, 20, 23, 30, 45, 55, 70, 73, 76, 82, 85, 90, 100};
  for (i32 k = 0; k < NOF_LENS_FLARE_RATIOS; k++) Lens_Flare_Ratio[k] = ratio_2_30(percent[k], 100);
}

void reset_lens_flares() {
  u32 n = row_count(LENS_FLARE_TYPE);
  for (u32 k = 0; k < n; k++) {
    u32 o = Type_Object_List[LENS_FLARE_TYPE].Object[k];
    if (o >= (u32)MAX_OBJECTS) continue;
    Object_Active[o] = 0;
    Object_Screen_Size[o] = 0;
  }
}

void place_lens_flares() {
  i32 sun = -1;
  u32 suns = row_count(SUN_TYPE);
  for (u32 k = 0; k < suns; k++) {
    u32 o = Type_Object_List[SUN_TYPE].Object[k];
    if (o < (u32)MAX_OBJECTS && Object_Active[o] == 1 && Object_Screen_Size[o] > 0) {
      sun = (i32)o;
      break;
    }
  }
  if (sun < 0) return;

  for (i32 k = 0; k < 3; k++) Work_Vector[k] = sat_sub(Object_Position[sun][k], Eye_Position[k]);
  rotate_vector(Camera_Matrix);
  // A sun level with or behind the camera has no line through the screen.
  if (Work_Vector[2] < MIN_SUN_DEPTH) return;

  const f64 p = Projection_Scale;
  const f32 f = (f32)(8 * p) / (f32)Work_Vector[2];
  i32 s[3];
  for (i32 k = 0; k < 3; k++) s[k] = to_i32((f64)((f32)Work_Vector[k] * f));

  i32 a[3], b[3];
  const f64 ta = (2 * p - s[2]) / (4 * p - s[2]);
  const f64 tb = (9 * p - s[2]) / (4 * p - s[2]);
  for (i32 k = 0; k < 2; k++) {
    a[k] = to_i32(s[k] - s[k] * ta);
    b[k] = to_i32(s[k] - s[k] * tb);
  }
  a[2] = to_i32(2 * p);
  b[2] = to_i32(9 * p);

  u32 flares = row_count(LENS_FLARE_TYPE);
  // Only as many flares as there are ratios; any more stay off.
  if (flares > (u32)NOF_LENS_FLARE_RATIOS) flares = NOF_LENS_FLARE_RATIOS;
  for (u32 k = 0; k < flares; k++) {
    u32 o = Type_Object_List[LENS_FLARE_TYPE].Object[k];
    if (o >= (u32)MAX_OBJECTS) continue;
    const i32 *end = k < 2 ? b : a;
    for (i32 i = 0; i < 3; i++) {
      i32 d = sat_sub(end[i], s[i]);
      Work_Vector[i] = sat_add(s[i], mul_2_30(d, Lens_Flare_Ratio[k]));
    }
    rotate_vector(Camera_Inverse_Matrix);
    for (i32 i = 0; i < 3; i++) Object_Position[o][i] = sat_add(Work_Vector[i], Eye_Position[i]);
    Object_Active[o] = 1;
    Object_Screen_Size[o] = FLARE_SCREEN_SIZE;
    if (Nof_Visible_Object >= 0 && Nof_Visible_Object < MAX_OBJECTS)
      Visible_Object_List[Nof_Visible_Object++] = (i32)o;
  }
}

void shade_near_lights(const i32 *point, i32 radius) {
  i32 strength = radius >> 3;
  if (strength <= 10) return;
  // Copies: the flag stores below would otherwise make every read again.
  const i64 px = point[0], py = point[1], pz = point[2], r = radius;
  const i32 p32[3] = {point[0], point[1], point[2]};
  u32 n = Nof_Active_Object > (u32)MAX_OBJECTS ? (u32)MAX_OBJECTS : Nof_Active_Object;
  // Most of a crowd is far: the filter passes over it a few objects at a
  // time; the shading changes no position or radius, so what it keeps is
  // all the walk would reach.
  const Near_Filter near(Object_Position, Object_Rayon, p32, r);
  u32 kept[64 + 8];
  for (u32 i = 0; i < n; i += 64) {
    const u32 m = near.in_list(Active_Object_List + i, n - i < 64 ? n - i : 64, (u32)MAX_OBJECTS, kept);
    for (u32 k = 0; k < m; k++) shade_entry(kept[k], px, py, pz, r, p32, strength);
  }
}

void show_map_grid(i32 on) {
  u32 last = Nof_Universe_Object > (u32)MAX_OBJECTS ? (u32)MAX_OBJECTS : Nof_Universe_Object;
  for (i64 o = (i64)last - 1; o >= 2; o--) {
    if (Object_Type_No[o] == MAP_GRID_TYPE) {
      Object_Active[o] = (u8)on;
      return;
    }
  }
}
