/*
 * Computes how brightly objects are lit, in a static layer kept between frames and a dynamic layer
 * added afresh. update_static_lighting gathers the lights and the objects worth lighting, clears
 * the static mark of those that changed, then runs both passes. Per vertex, light flows from
 * Coordinate_Light plus the object's ambient into Coordinate_Lit_Color, and from there into
 * Coordinate_Shade; per face, a single Brightness holds everything. Light values run from 0 to 511
 * with 256 as neutral. The pass needs this frame's screen sizes, and the colour tables need the
 * display's channel shifts.
 */
#include "world/lighting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/fixed.h"
#include "graphics/imagedraw.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/display.h"
#include "world/objects.h"
#include "world/planes.h"
#include "world/pools.h"
#include "world/trees.h"

// An upper limit on each object's own shading mode. It also decides whether lights are added per
// face (2) or per vertex (4).
i32 Lighting_Mode = 4;
u16 Pixel_Red8[65536];
u16 Pixel_Green8[65536];
u16 Pixel_Blue8[65536];
i32 Shade_Red[761];
i32 Shade_Green[761];
i32 Shade_Blue[761];
i32 Light_To_Diffuse[512];
i32 Light_To_Specular[512];

// Takes five bits of a pixel and scales them by 8, so the brightest component is 248. Masking the
// shift keeps it in the range the language defines for 32 bits.
static u16 component8(u32 p, i32 shift) {
  u32 mask = (31u << (shift & 31)) & 0xffff;
  return (u16)(((p & mask) >> (shift & 31)) << 3);
}

static i32 shade_entry(i32 i, i32 shift) {
  // Entries up to 256 give 0 and those from 512 on give 31: entry 384 gives 128 * 31 / 256, which
  // is 15. The table can thus be indexed with sums that run below or above the channel's range.
  i32 c = ((i - 256) * 31) / 256;
  c = c < 0 ? 0 : c > 31 ? 31 : c;
  return c << (shift & 31);
}

void build_color_tables() {
  for (u32 p = 0; p < 65536; ++p) {
    Pixel_Red8[p] = component8(p, Red_Shift);
    Pixel_Green8[p] = component8(p, Green_Shift);
    Pixel_Blue8[p] = component8(p, Blue_Shift);
  }
  for (i32 i = 0; i < 761; ++i) {
    Shade_Red[i] = shade_entry(i, Red_Shift);
    Shade_Green[i] = shade_entry(i, Green_Shift);
    Shade_Blue[i] = shade_entry(i, Blue_Shift);
  }
  for (i32 i = 0; i < 512; ++i) {
    i32 v;
    // The lower half rises with the fourth power, so dim light drops off fast: 128 gives 16. The
    // upper half is linear, and 511 gives 510.
    if (i < 256) {
      f32 f = (f32)i / 256.0f;
      v = (i32)(256.0 * std::pow((f64)f, 4.0));
    } else {
      f32 f = (f32)(i - 256) / 255.0f;
      v = 256 + (i32)(254.0f * f);
    }
    // Light up to 255 is diffuse and the excess is specular: neutral 256 gives 255 and 1, and full
    // 511 gives 255 and 255.
    i32 diffuse = v < 255 ? v : 255;
    i32 specular = v > 255 ? v - 255 : 0;
    Light_To_Diffuse[i] = diffuse < 0 ? 0 : diffuse;
    Light_To_Specular[i] = specular > 255 ? 255 : specular;
  }
  init_texture_size_table();
}

void reset_object_lighting(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS) return;
  // Clearing this mark makes the next static pass light the object again. Unlike
  // apply_object_ambient, this function also wipes the ambient and the base light of the vertices.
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

// Average normals in 2.30, filled by compute_vertex_normals and valid while Object_Normals_Ready
// is set.
i32 Coordinate_Normal[MAX_COORDINATES][3];
u8 Coordinate_Normal_Count[MAX_COORDINATES];
// Holds the mark of the last dynamic light that reached the vertex, so a shared corner is lit once
// per light.
i32 Coordinate_Visited[MAX_COORDINATES];
u8 Object_Normals_Ready[MAX_OBJECTS];
i32 Light_List[MAX_OBJECTS];
i32 Nof_Light_List = 0;
i32 Lit_Object_List[MAX_OBJECTS];
i32 Nof_Lit_Object = 0;

namespace {

// Kind 0 is stored in the static layer of still objects and added each frame to moving ones. Kind
// 1 is stored on its parent, or on itself if still. Kind 2 is added each frame to whatever it
// reaches, and kind 3 gives no light.
constexpr i32 KIND_EVERY_OBJECT = 0;
constexpr i32 KIND_PARENT_ONLY = 1;
constexpr i32 KIND_EVERY_FRAME = 2;
constexpr i32 KIND_NO_LIGHT = 3;

// Stored values are read as signed 16-bit, so a negative sum ends at 0.
u16 clamp_light(i64 v) { return (u16)(v < 0 ? 0 : v > 511 ? 511 : v); }
i32 as_signed(u16 v) { return (i16)v; }

bool valid_object(i64 o) { return o >= 0 && o < MAX_OBJECTS; }

// The object's coordinate or face run, cut to the pool.
struct Run {
  i64 begin, end;
};
Run run_of(i64 first, i64 count, i64 pool) {
  // A negative start or an empty count gives an empty run, so loops over it do nothing. A run that
  // passes the pool's end is cut there.
  if (first < 0 || count <= 0 || first >= pool) return {0, 0};
  return {first, std::min(first + count, pool)};
}
Run coord_run(i32 o) { return run_of(Object_First_Coord[o], Object_Nof_Coord[o], MAX_COORDINATES); }
Run face_run(i32 o) { return run_of(Object_First_Face[o], Object_Nof_Face[o], MAX_FACES); }

i32 sides_of(const Face &f) { return f.Nof_Sides > 4 ? 4 : f.Nof_Sides; }

// Object range first..last cut to the object table.
Run object_range(i32 first, i32 last) {
  i64 b = std::max<i64>(first, 0), e = std::min<i64>((i64)last + 1, MAX_OBJECTS);
  return b < e ? Run{b, e} : Run{0, 0};
}

i32 object_mode(i32 o) {
  i32 s = Object_Shading[o];
  return s <= Lighting_Mode ? s : Lighting_Mode;
}

// Judged by the turn angle and not by speed: an object that cannot turn is lit as a still one.
bool is_moving(i32 o) { return Object_Max_Turn_Angle[o] > 0; }

i32 parent_of(i32 o) {
  i32 p = Object_Parent[o];
  return valid_object(p) ? p : -1;
}

// A fake foreground object is stored relative to the eye; its reach is
// measured from where it is seen, in every pass.
i32 world_position(i32 o, i32 k) {
  if (Object_Type_No[o] == OBJECT_TYPE_FAKE_FOREGROUND) return sat_add(Object_Position[o][k], Eye_Position[k]);
  return Object_Position[o][k];
}

bool within_reach(i32 o, i32 l) {
  i32 d[3];
  for (i32 k = 0; k < 3; ++k) d[k] = sat_sub(world_position(o, k), world_position(l, k));
  // The sphere has to overlap the light's reach: with radii 300 and 500, a distance of 799 is
  // within and 800 is not.
  return (i64)approx_length3(d[0], d[1], d[2]) < (i64)Object_Rayon[o] + Object_Light_Radius[l];
}

// The per-vertex arrays follow the contributions: an object lit per face
// while the contributions go per vertex is restarted from its base values
// like a per-vertex object, so earlier frames' light does not pile up.
bool vertex_based(i32 m) { return m == 3 || m == 4 || (m == 2 && Lighting_Mode == 4); }

// The light's strength at a point with normal n, 2.30: (1 - dist / radius)^2
// times the cosine to the surface; 0 outside the reach or behind the face.
i32 light_factor(const i32 *p, const i32 *n, const i32 *l, i32 radius) {
  i32 d[3];
  // The vector runs from the light to the point, so a lit surface is one whose normal points away
  // from the light.
  for (i32 k = 0; k < 3; ++k) d[k] = sat_sub(p[k], l[k]);
  i32 dist = approx_length3(d[0], d[1], d[2]);
  // Also returns for a radius of 0, before the radius is used as a divisor.
  if (dist >= radius) return 0;
  i64 c = 0;
  for (i32 k = 0; k < 3; ++k) c += mul_2_30(n[k], ratio_2_30(d[k], dist));
  if (c <= 0) return 0;
  if (c > INT32_MAX) c = INT32_MAX;
  // At half the radius, a surface facing the light squarely gets 0.5 squared, a quarter of the
  // strength.
  i32 a = FIXED_ONE_2_30 - ratio_2_30(dist, radius);
  i32 f = mul_2_30(mul_2_30(a, a), (i32)c);
  return f > 0 ? f : 0;
}

void light_position(i32 o, i32 l, i32 *out) {
  for (i32 k = 0; k < 3; ++k) {
    out[k] = world_position(l, k);
    // The vertices of a fake foreground object are relative to the eye, so the light is moved into
    // the same frame before distances are taken.
    if (Object_Type_No[o] == OBJECT_TYPE_FAKE_FOREGROUND) out[k] = sat_sub(out[k], Eye_Position[k]);
  }
}

void all_faces_neutral(i32 o) {
  Run r = face_run(o);
  for (i64 f = r.begin; f < r.end; ++f) Universe_Face[f].Brightness = 256;
}

void clamp_face_brightness(i32 o) {
  Run r = face_run(o);
  for (i64 f = r.begin; f < r.end; ++f) Universe_Face[f].Brightness = clamp_light(as_signed(Universe_Face[f].Brightness));
}

void clamp_lit_colors(i32 o) {
  Run r = coord_run(o);
  for (i64 c = r.begin; c < r.end; ++c)
    for (i32 k = 0; k < 3; ++k) Coordinate_Lit_Color[c][k] = clamp_light(as_signed(Coordinate_Lit_Color[c][k]));
}

void base_lit_colors(i32 o) {
  Run r = coord_run(o);
  for (i64 c = r.begin; c < r.end; ++c)
    for (i32 k = 0; k < 3; ++k)
      Coordinate_Lit_Color[c][k] = clamp_light((i64)as_signed(Coordinate_Light[c][k]) + Object_Ambient[o][k] - 256);
}

// One light's contribution to the object, per face or per vertex by the
// global mode; dynamic adds go to the shade of the face corners only.
void add_light(i32 o, i32 l, bool dynamic) {
  if (!valid_object(o) || !valid_object(l)) return;
  i32 radius = Object_Light_Radius[l];
  i32 pos[3];
  light_position(o, l, pos);
  // The branch follows the global mode and not the object's own. Modes 1 and 3 have no branch and
  // add nothing.
  if (Lighting_Mode == 0) {
    all_faces_neutral(o);
  } else if (Lighting_Mode == 2) {
    const i16 *col = Object_Light_Color[l];
    i32 s = 8 * ((i32)col[0] + col[1] + col[2]);
    // Five sixteenths stand in for a third of the three channels: a colour of 32, 32, 32 sums to
    // 768 and gives 240.
    i32 intensity = (5 * s) >> 4;
    Run r = face_run(o);
    for (i64 fi = r.begin; fi < r.end; ++fi) {
      Face &f = Universe_Face[fi];
      // The normal has to follow the object's present rotation before it is compared with the
      // light.
      rotate_face_normal(&f);
      if (sides_of(f) < 1 || f.Coord[0] >= (u32)MAX_COORDINATES) continue;
      // The whole face takes the light found at its first corner.
      i32 factor = light_factor(Universe_Coordinate[f.Coord[0]], f.Normal, pos, radius);
      if (factor <= 0) continue;
      // Static light is summed without the 0 to 511 cut, so the order of lights does not matter:
      // 500 plus 100 minus 100 stays 500, where cutting at each step would leave 411. Dynamic
      // light is cut at each step.
      i64 v = (i64)as_signed(f.Brightness) + mul_2_30(intensity, factor);
      if (dynamic)
        f.Brightness = clamp_light(v);
      else  // clamped by the pass; kept within the 16-bit range meanwhile
        f.Brightness = (u16)(i16)std::clamp<i64>(v, INT16_MIN, INT16_MAX);
    }
  } else if (Lighting_Mode == 4) {
    // Computed on first need, so an object that no light is added to costs nothing here.
    if (Object_Normals_Ready[o] == 0) compute_vertex_normals(o);
    i32 intensity[3];
    for (i32 k = 0; k < 3; ++k) intensity[k] = 8 * Object_Light_Color[l][k];
    Run r = coord_run(o);
    auto light_vertex = [&](i64 c) {
      i32 factor = light_factor(Universe_Coordinate[c], Coordinate_Normal[c], pos, radius);
      if (factor <= 0) return;
      // Dynamic light goes to the shade alone, which leaves the static layer intact for the next
      // frame.
      u16 *target = dynamic ? Coordinate_Shade[c] : Coordinate_Lit_Color[c];
      for (i32 k = 0; k < 3; ++k)
        target[k] = clamp_light((i64)as_signed(target[k]) + mul_2_30(intensity[k], factor));
    };
    if (!dynamic) {
      for (i64 c = r.begin; c < r.end; ++c) light_vertex(c);
      return;
    }
    // A fresh mark for each call tells visited corners apart without clearing the array for every
    // light.
    static i32 visit_mark = 0;
    if (++visit_mark <= 0) {
      std::fill(&Coordinate_Visited[0], &Coordinate_Visited[0] + MAX_COORDINATES, 0);
      visit_mark = 1;
    }
    Run fr = face_run(o);
    for (i64 fi = fr.begin; fi < fr.end; ++fi) {
      const Face &f = Universe_Face[fi];
      for (i32 k = 0; k < sides_of(f); ++k) {
        i64 c = f.Coord[k];
        // Corners outside the object's own run are skipped, as their normals were not computed
        // with this object.
        if (c < r.begin || c >= r.end || Coordinate_Visited[c] == visit_mark) continue;
        Coordinate_Visited[c] = visit_mark;
        light_vertex(c);
      }
    }
  }
}

}  // namespace

void apply_object_ambient(i32 object) {
  if (!valid_object(object)) return;
  // Drops the stored static light and shows base light plus ambient until the next static pass
  // adds the lights again.
  Object_Static_Update[object] = 0;
  base_lit_colors(object);
  Run r = coord_run(object);
  for (i64 c = r.begin; c < r.end; ++c)
    for (i32 k = 0; k < 3; ++k) Coordinate_Shade[c][k] = Coordinate_Lit_Color[c][k];
  all_faces_neutral(object);
}

void relight_objects(i32 first, i32 last) {
  Run r = object_range(first, last);
  for (i64 o = r.begin; o < r.end; ++o) {
    // The flag makes the next update_static_lighting pass the change on to the objects this light
    // reaches.
    if (Object_Light_Rendering[o] != KIND_NO_LIGHT) Object_Relight[o] = 1;
    apply_object_ambient((i32)o);
  }
}

void relight_object_range(i32 first, i32 last) { relight_objects(first, last); }
void relight_world(i32 first, i32 last) { relight_objects(first, last); }

void update_static_lighting(i32 first, i32 last) {
  Run r = object_range(first, last);
  Nof_Light_List = 0;
  for (i64 oi = r.begin; oi < r.end; ++oi) {
    i32 o = (i32)oi;
    if (Object_Active[o] == 1 && Object_Light_Rendering[o] != KIND_NO_LIGHT) Light_List[Nof_Light_List++] = o;
    // Inactive lights are handled too, so objects they used to reach are lit again without them.
    if (Object_Relight[o] != 1) continue;
    Object_Static_Update[o] = 0;
    if (Object_Light_Rendering[o] == KIND_PARENT_ONLY) {
      if (parent_of(o) >= 0) Object_Static_Update[parent_of(o)] = 0;
    } else if (Object_Light_Rendering[o] == KIND_EVERY_OBJECT) {
      // Costs a full pass over the range, but only for a light flagged as changed. Lights of kind
      // 2 need no such pass because nothing of theirs is stored.
      for (i64 j = r.begin; j < r.end; ++j)
        if (Object_Active[j] == 1 && within_reach((i32)j, o)) Object_Static_Update[j] = 0;
    }
    Object_Relight[o] = 0;
  }
  Nof_Lit_Object = 0;
  for (i64 oi = r.begin; oi < r.end; ++oi) {
    i32 o = (i32)oi;
    // Object_Screen_Size comes from the frame's collection, which must run first. An object passed
    // over here keeps its cleared static mark and is lit once it is large enough.
    if (Object_Active[o] != 1 || (Object_Shading[o] != 2 && Object_Shading[o] != 4) ||
        Object_Screen_Size[o] < Min_Lit_Screen_Size)
      continue;
    Lit_Object_List[Nof_Lit_Object++] = o;
    // In this mode static and dynamic light share the face's Brightness, so the static part is
    // rebuilt each frame to shed the last frame's dynamic light.
    if (Lighting_Mode == 2) Object_Static_Update[o] = 0;
    // The object may have turned since the last frame, so its normals are computed again when
    // needed.
    Object_Normals_Ready[o] = 0;
  }
  apply_static_lights();
  apply_dynamic_lights();
}

void apply_static_lights() {
  i32 count = std::clamp(Nof_Lit_Object, 0, MAX_OBJECTS);
  for (i32 i = 0; i < count; ++i) {
    i32 o = Lit_Object_List[i];
    // A mark that is still set means the stored result holds, and the object costs nothing in this
    // pass.
    if (!valid_object(o) || Object_Static_Update[o] != 0) continue;
    i32 m = object_mode(o);
    if (m == 0) {
      all_faces_neutral(o);
    } else if (m == 1 || m == 2) {
      Run r = face_run(o);
      for (i64 fi = r.begin; fi < r.end; ++fi) {
        Face &f = Universe_Face[fi];
        // Without a usable first corner there is no base light to read, so the face stays neutral.
        if (sides_of(f) < 1 || f.Coord[0] >= (u32)MAX_COORDINATES) {
          f.Brightness = 256;
          continue;
        }
        i64 s = 0;
        for (i32 k = 0; k < 3; ++k) s += (i64)as_signed(Coordinate_Light[f.Coord[0]][k]) + Object_Ambient[o][k] - 256;
        // The same five sixteenths as in add_light: neutral vertices with neutral ambient sum to
        // 768 and give 240.
        f.Brightness = clamp_light((5 * s) >> 4);
      }
    }
    if (vertex_based(m)) base_lit_colors(o);
    if (m == 2 || m == 4) {
      i32 lights = std::clamp(Nof_Light_List, 0, MAX_OBJECTS);
      for (i32 j = 0; j < lights; ++j) {
        i32 l = Light_List[j];
        if (!valid_object(l)) continue;
        i32 kind = Object_Light_Rendering[l];
        bool takes;
        // On a moving object only the lights attached to it can be stored, since the others shift
        // relative to it. They are taken without a reach test, though light_factor still gives 0
        // beyond their radius.
        if (is_moving(o))
          takes = kind == KIND_PARENT_ONLY && parent_of(l) == o;
        else
          takes = (kind == KIND_EVERY_OBJECT || (kind == KIND_PARENT_ONLY && (parent_of(l) == o || l == o))) &&
                  within_reach(o, l);
        if (takes) apply_static_light(o, l);
      }
    }
    if (m == 2) clamp_face_brightness(o);
    if (m == 4) clamp_lit_colors(o);
    // Stays set until a relight, a reset or an ambient change clears it.
    Object_Static_Update[o] = 1;
  }
}

void apply_static_light(i32 object, i32 light) { add_light(object, light, false); }

void apply_dynamic_lights() {
  i32 count = std::clamp(Nof_Lit_Object, 0, MAX_OBJECTS);
  for (i32 i = 0; i < count; ++i) {
    i32 o = Lit_Object_List[i];
    if (!valid_object(o)) continue;
    i32 m = object_mode(o);
    // Each frame starts from the stored static colours, so dynamic light never builds up from one
    // frame to the next.
    if (vertex_based(m)) {
      Run r = coord_run(o);
      for (i64 c = r.begin; c < r.end; ++c)
        for (i32 k = 0; k < 3; ++k) Coordinate_Shade[c][k] = Coordinate_Lit_Color[c][k];
    }
    if (m == 2 || m == 4) {
      i32 lights = std::clamp(Nof_Light_List, 0, MAX_OBJECTS);
      for (i32 j = 0; j < lights; ++j) {
        i32 l = Light_List[j];
        if (!valid_object(l)) continue;
        i32 kind = Object_Light_Rendering[l];
        // Moving objects take kind 0 lights here because the static pass leaves those out for
        // them. Still objects already have them stored.
        bool takes = is_moving(o) ? (kind == KIND_EVERY_OBJECT || kind == KIND_EVERY_FRAME) : kind == KIND_EVERY_FRAME;
        if (takes && within_reach(o, l)) apply_dynamic_light(o, l);
      }
    }
    if (m == 2) clamp_face_brightness(o);
    if (m == 4) clamp_lit_colors(o);
  }
}

void apply_dynamic_light(i32 object, i32 light) { add_light(object, light, true); }

void compute_vertex_normals(i32 object) {
  if (!valid_object(object)) return;
  Run r = coord_run(object);
  // Sums in 64 bits: a vertex shared by many faces would overflow 32.
  static i64 sum[MAX_COORDINATES][3];
  // These scratch arrays are shared between calls, so only the run of this object is cleared, and
  // two calls must not overlap.
  static i32 count[MAX_COORDINATES];
  for (i64 c = r.begin; c < r.end; ++c) {
    for (i32 k = 0; k < 3; ++k) sum[c][k] = 0;
    count[c] = 0;
  }
  Run fr = face_run(object);
  for (i64 fi = fr.begin; fi < fr.end; ++fi) {
    Face &f = Universe_Face[fi];
    rotate_face_normal(&f);
    i32 n[3];
    // Five low bits are dropped before summing and restored by the factor of 32 when the average
    // is stored.
    for (i32 k = 0; k < 3; ++k) n[k] = fixed5_to_int(f.Normal[k]);
    for (i32 j = 0; j < sides_of(f); ++j) {
      i64 c = f.Coord[j];
      // Corners outside the run are ignored, since their sums were not cleared and belong to no
      // normal of this object.
      if (c < r.begin || c >= r.end) continue;
      for (i32 k = 0; k < 3; ++k) sum[c][k] += n[k];
      ++count[c];
    }
  }
  for (i64 c = r.begin; c < r.end; ++c) {
    i64 n = count[c];
    for (i32 k = 0; k < 3; ++k) {
      i64 s = sum[c][k], v;
      // A vertex used by no face gets a zero normal, which light_factor turns into no light. The
      // average is not brought back to unit length: two faces at right angles give about 0.71, so
      // sharp edges take less light.
      if (n == 0) v = 0;
      else if (n == 1) v = s;
      else if (n == 2) v = s >> 1;
      else if (n == 4) v = s >> 2;
      else if (n == 8) v = s >> 3;
      else v = s / n;
      Coordinate_Normal[c][k] = (i32)(v * 32);
    }
    Coordinate_Normal_Count[c] = (u8)std::min<i64>(n, 255);
  }
  Object_Normals_Ready[object] = 1;
}

void print_object_lighting(i32 object) {
  if (!valid_object(object)) return;
  print_at_cell(0, 0, "Object #%ld Type %ld Object_Ambient(%3ld %3ld %3ld) Static Upd %ld ", (long)object,
                (long)Object_Type_No[object], (long)Object_Ambient[object][0], (long)Object_Ambient[object][1],
                (long)Object_Ambient[object][2], (long)Object_Static_Update[object]);
  Run r = coord_run(object);
  // The first 15 vertices are listed from row 8 on, with base light, static colour and final shade
  // side by side, so one can see at which stage a value changes.
  i64 shown = std::min<i64>(r.end - r.begin, 15);
  for (i64 i = 0; i < shown; ++i) {
    i64 c = r.begin + i;
    print_at_cell((i32)(8 + i), 0, "(%3ld %3ld %3ld) (%3ld %3ld %3ld) (%3ld %3ld %3ld) ", (long)Coordinate_Light[c][0],
                  (long)Coordinate_Light[c][1], (long)Coordinate_Light[c][2], (long)Coordinate_Lit_Color[c][0],
                  (long)Coordinate_Lit_Color[c][1], (long)Coordinate_Lit_Color[c][2], (long)Coordinate_Shade[c][0],
                  (long)Coordinate_Shade[c][1], (long)Coordinate_Shade[c][2]);
  }
}
