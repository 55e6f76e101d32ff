// Lens flares along the line from the first sun on screen through the
// screen centre, blast shading of nearby vertex lights, the map grid switch.
#include "world/flares.h"

#include <algorithm>
#include <cstdlib>

#include <cmath>

#include "core/fixed.h"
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
  u32 n = Nof_Active_Object > (u32)MAX_OBJECTS ? (u32)MAX_OBJECTS : Nof_Active_Object;
  for (u32 i = 0; i < n; i++) {
    u32 uo = Active_Object_List[i];
    if (uo >= (u32)MAX_OBJECTS) continue;
    i32 o = (i32)uo;
    if (Object_Type_No[o] == FAKE_BACKGROUND_TYPE || Object_Type_No[o] == FAKE_FOREGROUND_TYPE) continue;
    const i32 dx = sat_sub(Object_Position[o][0], point[0]), dy = sat_sub(Object_Position[o][1], point[1]),
              dz = sat_sub(Object_Position[o][2], point[2]);
    // The length is at least the largest component (as far as it fits):
    // an object out of reach on one axis is out of reach.
    const i64 widest = std::min<i64>(std::max({std::llabs(dx), std::llabs(dy), std::llabs(dz)}), INT32_MAX);
    if (widest - Object_Rayon[o] >= radius) continue;
    i32 gap = approx_length3(dx, dy, dz);
    if ((i64)gap - Object_Rayon[o] >= radius) continue;

    i32 d;
    if (Object_Takes_Damage[o] == 0) {
      d = strength >> 1;
      if (d > 31) d = 31;
    } else {
      d = strength < 10 ? 10 : strength > 63 ? 63 : strength;
    }
    i32 floor = light_floor(o);
    i64 first = Object_First_Coord[o];
    i64 last = first + Object_Nof_Coord[o];
    if (first < 0) first = 0;
    if (last > MAX_COORDINATES) last = MAX_COORDINATES;
    for (i64 v = first; v < last; v++) {
      const i32 *c = Universe_Coordinate[v];
      if (approx_length3(sat_sub(c[0], point[0]), sat_sub(c[1], point[1]), sat_sub(c[2], point[2])) >= radius)
        continue;
      for (i32 k = 0; k < 3; k++) {
        i32 l = (i32)Coordinate_Light[v][k] - d;
        if (l < floor) l = floor;
        if (l > MAX_VERTEX_LIGHT) l = MAX_VERTEX_LIGHT;
        Coordinate_Light[v][k] = (u16)l;
      }
      Object_Static_Update[o] = 0;
    }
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
