// Lens flares along the line from the first sun on screen through the
// screen centre, blast shading of nearby vertex lights, the map grid switch.
#include "world/flares.h"

#include <algorithm>
#include <emmintrin.h>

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

// darkened for the 24 lights of eight corners, in 16-bit lanes: below 0
// the difference stops at 0, which the floor (at least 0) then lifts.
inline void darken_eight(u16 *light, i32 d, i32 floor) {
  const __m128i by = _mm_set1_epi16((i16)d), low = _mm_set1_epi16((i16)floor), high = _mm_set1_epi16(MAX_VERTEX_LIGHT);
  for (i32 k = 0; k < 3; k++) {
    __m128i *at = reinterpret_cast<__m128i *>(light) + k;
    const __m128i l = _mm_subs_epu16(_mm_loadu_si128(at), by);
    const __m128i lifted = _mm_add_epi16(_mm_subs_epu16(l, low), low);   // max(l, floor)
    _mm_storeu_si128(at, _mm_sub_epi16(lifted, _mm_subs_epu16(lifted, high)));   // min(., 511)
  }
}

// The corners of the objects in reach go eight at a time; a batch's tests
// come first (they read no light), then its darkening in order.
constexpr u32 BATCH = 128;
struct Corner_Batch {
  u32 first[BATCH], count[BATCH], mask[BATCH], exact[BATCH];
  i32 object[BATCH], d[BATCH];
  u32 n = 0;
};

void darken_batch(Corner_Batch &b, const Near_Filter &corners, i64 px, i64 py, i64 pz, i64 r) {
  corners.masks_of(b.first, b.count, b.n, (u32)MAX_COORDINATES, b.mask, b.exact);
  i32 floor_of = -1, floor = 0;
  for (u32 k = 0; k < b.n; k++) {
    u32 m = b.mask[k];
    const u32 w = b.first[k], n = b.count[k];
    // Beyond the moderate range the filter only keeps: test those again.
    if (!b.exact[k]) {
      for (u32 c = 0; c < n; c++)
        if ((m >> c & 1) && !within_reach(Universe_Coordinate[w + c], px, py, pz, r)) m &= ~(1u << c);
    }
    if (m == 0) continue;
    const i32 o = b.object[k], d = b.d[k];
    if (floor_of != o) floor_of = o, floor = light_floor(o);
    u16 *light = Coordinate_Light[w];
    if (m == 0xFF) {
      darken_eight(light, d, floor);
    } else {
      for (u32 c = 0; c < n; c++)
        if (m >> c & 1)
          for (u32 j = 0; j < 3; j++) light[3 * c + j] = darkened(light[3 * c + j], d, floor);
    }
    Object_Static_Update[o] = 0;
  }
  b.n = 0;
}

// One entry of the active list: the exact reach tests where the quick pass
// was unsure, then its corners into the batch.
void shade_entry(u32 entry, i64 px, i64 py, i64 pz, i64 r, const i32 *p32, i32 strength, Corner_Batch &b,
                 const Near_Filter &corners) {
  const u32 uo = entry & ~Near_Filter::UNSURE;
  if (uo >= (u32)MAX_OBJECTS) return;
  const i32 o = (i32)uo;
  if (Object_Type_No[o] == FAKE_BACKGROUND_TYPE || Object_Type_No[o] == FAKE_FOREGROUND_TYPE) return;
  if (entry & Near_Filter::UNSURE) {
    // The length is at least the largest component (as far as it fits):
    // an object out of reach on one axis is out of reach.
    const i32 *q = Object_Position[o];
    const i64 e0 = q[0] - px, e1 = q[1] - py, e2 = q[2] - pz;
    const i64 a0 = e0 < 0 ? -e0 : e0, a1 = e1 < 0 ? -e1 : e1, a2 = e2 < 0 ? -e2 : e2;
    const i64 widest = branchless_min(branchless_max(a0, branchless_max(a1, a2)), INT32_MAX);
    if (widest - Object_Rayon[o] >= r) return;
    // approx_length3 of the saturated differences; below 2^31 none saturates.
    const i64 gap = widest < INT32_MAX
                        ? approx_length_of(a0, a1, a2)
                        : approx_length3(sat_sub(q[0], p32[0]), sat_sub(q[1], p32[1]), sat_sub(q[2], p32[2]));
    if (gap - Object_Rayon[o] >= r) return;
  }

  i32 d;
  if (Object_Takes_Damage[o] == 0) {
    d = strength >> 1;
    if (d > 31) d = 31;
  } else {
    d = strength < 10 ? 10 : strength > 63 ? 63 : strength;
  }
  i64 first = Object_First_Coord[o];
  i64 last = first + Object_Nof_Coord[o];
  if (first < 0) first = 0;
  if (last > MAX_COORDINATES) last = MAX_COORDINATES;
  for (i64 w = first; w < last; w += 8) {
    if (b.n == BATCH) darken_batch(b, corners, px, py, pz, r);
    b.first[b.n] = (u32)w;
    b.count[b.n] = last - w < 8 ? (u32)(last - w) : 8;
    b.object[b.n] = o;
    b.d[b.n++] = d;
  }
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
    for (i32 i = 0; i < 3; i++) Write_Position[o][i] = sat_add(Work_Vector[i], Eye_Position[i]);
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
  const Near_Filter near(Object_Position, Object_Rayon, p32, r), corners(Universe_Coordinate, nullptr, p32, r);
  u32 kept[64 + 8];
  Corner_Batch batch;
  for (u32 i = 0; i < n; i += 64) {
    const u32 m = near.in_list(Active_Object_List + i, n - i < 64 ? n - i : 64, (u32)MAX_OBJECTS, kept);
    for (u32 k = 0; k < m; k++) shade_entry(kept[k], px, py, pz, r, p32, strength, batch, corners);
  }
  darken_batch(batch, corners, px, py, pz, r);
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
