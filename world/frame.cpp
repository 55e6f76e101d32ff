/*
 * Decides which objects are drawn and brings them to the screen. For a game frame, collect_one
 * either culls an active object or stores its view position, screen position and size; the
 * transform, flare and projection passes then work from the resulting list. A menu scene instead
 * tests, transforms and projects its objects one by one. Both ways rotate through the shared
 * Work_Vector, so its contents last only until the next rotation. The remaining functions prepare
 * faces for the texture settings and time the colour cycle.
 */
#include "world/frame.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/fixed.h"
#include "graphics/draw2d.h"
#include "graphics/palette.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "world/flares.h"
#include "world/neighbours.h"
#include "world/planes.h"
#include "world/pools.h"
#include "world/sort.h"
#include "world/transform.h"
#include "world/trees.h"

i32 Visible_Object_List[MAX_OBJECTS];
i32 Nof_Visible_Object = 0;

i32 Target_Screen_X = -1000, Target_Screen_Y = -1000;
i32 Target_Half_Width = 0, Target_Half_Height = 0;
u32 Last_Sun_Recharge = 0;
u32 Show_Player_Ship = 1;

i32 Planet_Textures = 1, Fake_Background = 1;
u32 Color_Cycle_Period_Start = 0;

namespace {

enum {
  TYPE_SUN = 5,
  TYPE_FIRST_PLANET = 6,
  TYPE_MOON = 10,
  TYPE_FAKE_BACKGROUND = 132,
  TYPE_FAKE_FOREGROUND = 133,
  TYPE_MENU = 167,
  MAX_VISIBLE = 4999,
  NEAR_Z = 10,
  CULL_DISTANCE = 32000000,
  RECHARGE_PERIOD = 91,
  RECHARGE_ENERGY = 6,
  NOT_ON_SCREEN = -1000,
};

// Indices 0 and 1 are refused, as the frame loop also starts at 2. The table bound is tested as
// well because Nof_Universe_Object is not relied on to stay within it.
bool live_object(u32 o) { return o >= 2 && o < Nof_Universe_Object && o < (u32)MAX_OBJECTS; }

// INT32_MIN has no positive counterpart in 32 bits, so it becomes INT32_MAX and still counts as
// far away.
i32 abs_i32(i32 v) { return v < 0 ? (v == INT32_MIN ? INT32_MAX : -v) : v; }

// The energy gift of a sun near the player's ship, at most once a period
// whichever sun gives it.
void recharge_near_sun(i32 sun) {
  if (!live_object(Player_Object)) return;
  i32 p = (i32)Player_Object;
  i32 d = approx_length3(sat_sub(Object_Position[sun][0], Object_Position[p][0]),
                         sat_sub(Object_Position[sun][1], Object_Position[p][1]),
                         sat_sub(Object_Position[sun][2], Object_Position[p][2]));
  u32 now = Game_Time.load(std::memory_order_relaxed);
  // The distance is measured to the sun's centre: with a radius of 1000 the ship must be nearer
  // than 10000. The unsigned tick difference stays right when the game clock wraps.
  if ((i64)d >= 10 * (i64)Object_Rayon[sun] || now - Last_Sun_Recharge <= RECHARGE_PERIOD) return;
  Last_Sun_Recharge = now;
  i64 e = (i64)Object_Energy[p] + RECHARGE_ENERGY;
  if (e > Object_Max_Energy[p]) e = Object_Max_Energy[p];
  Object_Energy[p] = (i32)e;
}

// Screen size, position and listing of one object of the frame's loop;
// false when it is culled.
bool collect_one(i32 n) {
  // Cleared before the culling tests, so a rejected object ends with size 0 and not with the size
  // of an earlier frame.
  Object_Screen_Size[n] = 0;
  Object_Projected[n] = 0;
  i32 type = Object_Type_No[n];
  i32 v[3];
  // The two fake types are stored relative to the eye, so the camera position is not subtracted
  // and the distance cull does not apply. The foreground type is not rotated either and stays
  // fixed to the view.
  if (type == TYPE_FAKE_BACKGROUND || type == TYPE_FAKE_FOREGROUND) {
    for (i32 k = 0; k < 3; ++k) v[k] = Object_Position[n][k];
  } else {
    v[0] = sat_sub(Object_Position[n][0], Camera_X);
    v[1] = sat_sub(Object_Position[n][1], Camera_Y);
    v[2] = sat_sub(Object_Position[n][2], Camera_Z);
    for (i32 k = 0; k < 3; ++k)
      if (abs_i32(v[k]) > CULL_DISTANCE) return false;
  }
  if (type != TYPE_FAKE_FOREGROUND) {
    for (i32 k = 0; k < 3; ++k) Work_Vector[k] = v[k];
    rotate_vector(Camera_Matrix);
    for (i32 k = 0; k < 3; ++k) v[k] = Work_Vector[k];
  }
  i32 r = Object_Rayon[n];
  // Done before the view culls, so a sun behind the camera still gives energy. One beyond the
  // distance cull does not.
  if (type == TYPE_SUN) recharge_near_sun(n);
  // Widens x by a fraction of itself: with a shift of 2, 1000 becomes 1250. The stored view
  // position already contains this stretch.
  v[0] = sat_add(v[0], v[0] >> Horizontal_Stretch_Shift);
  for (i32 k = 0; k < 3; ++k) Object_View_Position[n][k] = v[k];

  // Twice the radius is allowed behind the near limit: at radius 30, a centre at depth -50 gives
  // exactly 10 and is kept.
  if ((i64)v[2] + 2 * (i64)r < NEAR_Z) return false;
  i32 hx = Current_Window->Right >> 1, hy = Current_Window->Bottom >> 1;
  i32 zr = sat_add(v[2], r);
  // The sphere's edge nearer the view axis is projected at the depth of its far side, where its
  // offset is smallest. If even that lies past half the window, the object cannot be seen.
  if (v[0] > 0) {
    if (project_coordinate(sat_sub(v[0], r), zr) > hx) return false;
  } else if (project_coordinate(sat_add(v[0], r), zr) < -hx) {
    return false;
  }
  if (v[1] > 0) {
    if (project_coordinate(sat_sub(v[1], r), zr) > hy) return false;
  } else if (project_coordinate(sat_add(v[1], r), zr) < -hy) {
    return false;
  }
  // Hides the ship and its direct children. Returning here leaves their screen size at 0.
  if (Show_Player_Ship == 0 && Player_Object != 0 &&
      ((u32)n == Player_Object || (i32)Object_Parent[n] == (i32)Player_Object))
    return false;

  // The full size stands when the centre is nearer than NEAR_Z but the sphere still reaches into
  // view. Otherwise the size is the projected diameter, at least 1.
  i32 s = 32767;
  if (v[2] >= NEAR_Z) s = std::clamp(project_coordinate(sat_add(r, r), v[2]), 1, 32767);
  Object_Screen_Size[n] = s;
  i32 cx = Current_Window->Center_X, cy = Current_Window->Center_Y;
  Object_Screen_X[n] = sat_add(cx, project_coordinate(v[0], v[2]));
  Object_Screen_Y[n] = sat_sub(cy, project_coordinate(v[1], v[2]));

  // A target that is culled or not ahead leaves the position at the -1000 set by
  // collect_frame_objects, but the half sizes keep their earlier values. For a centre at x 300 and
  // an edge at 340, the half width is 20.
  if (live_object(Player_Object) && Object_Target[Player_Object] == n && v[2] > 0) {
    Target_Screen_X = Object_Screen_X[n];
    Target_Screen_Y = Object_Screen_Y[n];
    i32 ex = sat_add(cx, project_coordinate(sat_add(v[0], r), v[2]));
    i32 ey = sat_sub(cy, project_coordinate(sat_add(v[1], r), v[2]));
    Target_Half_Width = (i32)(std::min<i64>(std::abs((i64)Target_Screen_X - ex), INT32_MAX) >> 1);
    Target_Half_Height = (i32)(std::min<i64>(std::abs((i64)Target_Screen_Y - ey), INT32_MAX) >> 1);
  }
  return true;
}

// The object's sphere reaches in front of the near limit: the behind test
// of the frame's object loop.
bool in_front_of_camera(i32 o) {
  // The same near limit as in collect_one, without the distance and window culls and without
  // storing a view position.
  i32 t = Object_Type_No[o];
  if (t == TYPE_FAKE_FOREGROUND) {
    Work_Vector[0] = Object_Position[o][0];
    Work_Vector[1] = Object_Position[o][1];
    Work_Vector[2] = Object_Position[o][2];
  } else {
    bool fake = t == TYPE_FAKE_BACKGROUND;
    Work_Vector[0] = fake ? Object_Position[o][0] : sat_sub(Object_Position[o][0], Camera_X);
    Work_Vector[1] = fake ? Object_Position[o][1] : sat_sub(Object_Position[o][1], Camera_Y);
    Work_Vector[2] = fake ? Object_Position[o][2] : sat_sub(Object_Position[o][2], Camera_Z);
    rotate_vector(Camera_Matrix);
  }
  return (i64)Work_Vector[2] + 2 * (i64)Object_Rayon[o] >= NEAR_Z;
}

}  // namespace

void after_frame_objects() {}

void collect_frame_objects() {
  Nof_Face_Draw = 0;
  Nof_Visible_Object = 0;
  Target_Screen_X = Target_Screen_Y = NOT_ON_SCREEN;
  // Tested after the resets, so without a window the caller finds empty lists. collect_one reads
  // the window with no test of its own.
  if (!Current_Window) return;
  place_child_objects();
  // With the flares switched off first, the loop passes over them as inactive.
  reset_lens_flares();
  u32 last = std::min<u32>(Nof_Universe_Object, MAX_OBJECTS);
  for (u32 n = 2; n < last; ++n) {
    if (Object_Active[n] != 1) continue;
    if (!collect_one((i32)n)) continue;
    // Room is kept for the lens flares that follow.
    if (Nof_Visible_Object < MAX_VISIBLE) Visible_Object_List[Nof_Visible_Object++] = (i32)n;
  }
  // These passes need the list and view positions the loop has just filled. Projection follows
  // place_lens_flares so that the flares are projected too.
  orient_attached_thrusters();
  transform_visible_children();
  transform_visible_roots();
  transform_children_of_parents();
  place_lens_flares();
  project_visible_objects();
  after_frame_objects();
}

void collect_scene_objects(i32 first, i32 last) {
  Nof_Face_Draw = 0;
  Nof_Visible_Object = 0;
  first = std::max(first, 0);
  last = std::min(last, MAX_OBJECTS - 1);
  for (i32 o = first; o <= last; ++o) {
    // No projected size is worked out for scenes. A fixed one is given to the whole range,
    // including objects that are not listed, for code that reads Object_Screen_Size.
    Object_Screen_Size[o] = 100;
    if (!in_front_of_camera(o) || Nof_Visible_Object >= MAX_VISIBLE) continue;
    Visible_Object_List[Nof_Visible_Object++] = o;
    // Billboards go straight to projection without transforming their coordinates.
    if (Object_Render[o] == 1) {
      project_billboard_object(o);
      continue;
    }
    transform_object(o);
    if (Object_Type_No[o] == TYPE_FAKE_FOREGROUND)
      project_fake_foreground_object(o);
    else if (Object_Type_No[o] == TYPE_FAKE_BACKGROUND)
      project_fake_background_object(o);
    else
      project_object(o);
  }
}

void apply_face_detail_settings() {
  u32 objects = std::min<u32>(Nof_Universe_Object, MAX_OBJECTS);
  for (u32 o = 0; o < objects; ++o) {
    i32 type = Object_Type_No[o];
    // The setting overwrites Object_Active both ways, so an inactive background of five or more
    // faces is switched on when the setting is 1.
    if (o >= First_System_Object && type == TYPE_FAKE_BACKGROUND && Object_Nof_Face[o] >= 5)
      Object_Active[o] = Fake_Background == 1 ? 1 : 0;
    bool planet = type >= TYPE_FIRST_PLANET && type <= TYPE_MOON;
    bool lower = planet ? Planet_Textures == 0 : (type != TYPE_MENU && Object_Textures == 0);
    i64 first = std::max<i64>(Object_First_Face[o], 0);
    // Summed in 64 bits, since a bad first face plus its count could overflow before the cut to
    // the pool.
    i64 end = std::min<i64>((i64)Object_First_Face[o] + std::max(Object_Nof_Face[o], 0), MAX_FACES);
    for (i64 f = first; f < end; ++f) {
      Face &face = Universe_Face[f];
      // Starting again from Type lets a setting be turned back on: the lowered kind never replaces
      // the original.
      face.Type_In_Use = face.Type;
      if (lower && (face.Type == FACE_IMAGE || face.Type == FACE_IMAGE_SEQUENCE)) face.Type_In_Use = FACE_STANDARD;
    }
  }
  for (i32 f = 0; f < MAX_FACES; ++f) {
    Face &face = Universe_Face[f];
    if ((u32)f < Nof_Universe_Face) {
      init_face_plane(&face);
      // The box starts inside out, so the first valid corner sets both ends. A face without a
      // valid corner keeps its minimum above its maximum.
      i32 box[6] = {INT32_MAX, INT32_MAX, INT32_MAX, FIXED_SAT_MIN, FIXED_SAT_MIN, FIXED_SAT_MIN};
      i32 sides = std::min<i32>(face.Nof_Sides, 4);
      for (i32 k = 0; k < sides; ++k) {
        u32 c = face.Coord[k];
        if (c >= (u32)MAX_COORDINATES) continue;
        for (i32 a = 0; a < 3; ++a) {
          box[a] = std::min(box[a], Universe_Coordinate[c][a]);
          box[3 + a] = std::max(box[3 + a], Universe_Coordinate[c][a]);
        }
      }
      for (i32 a = 0; a < 6; ++a) face.Box[a] = box[a];
    }
    face.Plane_Stamp = 0;
  }
}

void check_color_cycle_window() {
  u32 period = Color_Cycle_Period > 0 ? (u32)Color_Cycle_Period : 0;
  u32 elapsed = Game_Time.load(std::memory_order_relaxed) - Color_Cycle_Period_Start;
  if (period > 0 && elapsed > period) {
    // Drops whole periods but leaves 1 to period, never 0: with a period of 1000, 2500 becomes 500
    // and 2000 becomes 1000. The start moves along by the same amount, so later calls agree.
    u32 turns = (elapsed - 1) / period;
    elapsed -= turns * period;
    Color_Cycle_Period_Start += turns * period;
  }
  // Both ends of the window are included. The comparison is in 64 bits so that the unsigned
  // elapsed time is not mixed with signed limits.
  if ((i64)elapsed >= Color_Cycle_Off_From && (i64)elapsed <= Color_Cycle_Off_To) stop_color_cycling();
}
