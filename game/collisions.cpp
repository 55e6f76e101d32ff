#include "game/collisions.h"

#include <cstring>

#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/transform.h"

u32 Collision_Candidate[MAX_COLLISION_CANDIDATES];
u32 Nof_Collision_Candidate;
i32 Shot_View_Start[3];
i32 Shot_View_End[3];
i32 Shot_View_Delta[3];
i32 Shot_Delta[3];
i32 Hit_Point[3];
Face *Hit_Face;
i32 Nearest_Hit_Distance;
u8 Avoid_Grid[7][7];
i32 Avoid_Moving_Count;

namespace {

constexpr i32 CLASS_DIRT = 1;
constexpr i32 CLASS_GATE = 3;
constexpr i32 CLASS_PICK_UP = 4;
constexpr i32 CLASS_WEAPON = 9;
constexpr i32 CLASS_FIELD = 10;

i32 sat(i64 v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < -INT32_MAX) return -INT32_MAX;
  return static_cast<i32>(v);
}

bool engaged(i32 o, i32 slot) {
  u8 s = Effect_State[o][slot];
  return s == 5 || s == 6 || s == 7;
}

i32 type_of(i32 o) { return Object_Type_No[o]; }

// Appends every object of the active list that passes keep, in list order.
template <typename Keep>
void build_list(Keep keep) {
  Nof_Collision_Candidate = 0;
  u32 n = Nof_Active_Object < (u32)MAX_OBJECTS ? Nof_Active_Object : (u32)MAX_OBJECTS;
  for (u32 i = 0; i < n; ++i) {
    u32 o = Active_Object_List[i];
    if (o >= (u32)MAX_OBJECTS) continue;
    if (Nof_Collision_Candidate >= (u32)MAX_COLLISION_CANDIDATES) break;
    if (keep(static_cast<i32>(o))) Collision_Candidate[Nof_Collision_Candidate++] = o;
  }
}

}  // namespace

void reset_collision_state() {
  std::memset(Avoid_Grid, 0, sizeof Avoid_Grid);
  for (i32 k = 0; k < 3; ++k) {
    Shot_View_Start[k] = Shot_View_End[k] = Shot_View_Delta[k] = 0;
    Shot_Delta[k] = Hit_Point[k] = 0;
  }
  Avoid_Moving_Count = 0;
  Nearest_Hit_Distance = 0;
  Hit_Face = nullptr;
}

void end_collisions() {}

i32 can_collide(i32 o) {
  if (o < 0 || o >= MAX_OBJECTS) return 0;
  i32 type = type_of(o);
  if (type < 0 || type >= NOF_OBJECT_TYPE || Object_Type.Collides[type] != 1) return 0;
  if (engaged(o, 3)) return Object_Class[o] == CLASS_GATE ? 1 : 0;
  return 1;
}

void prepare_collisions() {
  build_list([](i32 o) {
    Object_Radar_Visible[o] = Object_Targetable[o] = Object_Hittable[o] = 1;
    if (engaged(o, 0)) {
      Object_Targetable[o] = Object_Hittable[o] = 0;
      if (Object_Speed[o] == 0) Object_Radar_Visible[o] = 0;
    }
    if (engaged(o, 1)) {
      Object_Radar_Visible[o] = 0;
      if (random_between(0, 7) != 7) Object_Targetable[o] = 0;
      Object_Hittable[o] = 0;
    }
    if (engaged(o, 3) && Object_Class[o] != CLASS_GATE)
      Object_Radar_Visible[o] = Object_Targetable[o] = Object_Hittable[o] = 0;
    i32 c = Object_Class[o], t = type_of(o);
    if (c == CLASS_GATE || c == CLASS_PICK_UP || c == CLASS_WEAPON || c == CLASS_FIELD) return false;
    if (t == 11 || t == 157 || t == 37) return false;
    return can_collide(o) == 1;
  });
}

void build_shot_target_list() {
  build_list([](i32 o) {
    i32 c = Object_Class[o], t = type_of(o);
    if (c == CLASS_DIRT || c == CLASS_FIELD) return false;
    if (c == CLASS_WEAPON && t != 93) return false;
    if (t == 1 || t == 11 || t == 123 || t == 131 || t == 157) return false;
    return can_collide(o) == 1;
  });
}

void build_collider_list() {
  build_list([](i32 o) {
    i32 c = Object_Class[o], t = type_of(o);
    if (c == CLASS_GATE || c == CLASS_FIELD) return false;
    if (c == CLASS_WEAPON && Object_Strategy[o] != 43) return false;
    if (t == 82 || t == 123 || t == 156 || t == 158) return false;
    return can_collide(o) == 1;
  });
}

void set_sphere_box(i32 c) {
  i64 r = Object_Rayon[c];
  Object_Box_Min_X[c] = sat(Object_Position[c][0] - r);
  Object_Box_Max_X[c] = sat(Object_Position[c][0] + r);
  Object_Box_Min_Y[c] = sat(Object_Position[c][1] - r);
  Object_Box_Max_Y[c] = sat(Object_Position[c][1] + r);
  Object_Box_Min_Z[c] = sat(Object_Position[c][2] - r);
  Object_Box_Max_Z[c] = sat(Object_Position[c][2] + r);
}

void update_collision_boxes() {
  for (u32 i = 0; i < Nof_Collision_Candidate; ++i) {
    i32 c = static_cast<i32>(Collision_Candidate[i]);
    if (Object_Max_Turn_Angle[c] >= 1 || Generated_Flag[c] == 1 || Object_Parent[c] != ROOT_PARENT ||
        Object_Scale_Vary[c] == 1)
      set_sphere_box(c);
  }
}

void set_up_object_path(i32 o) {
  world_point_to_view(Object_Previous_Position[o], Shot_View_Start);
  world_point_to_view(Object_Position[o], Shot_View_End);
  for (i32 k = 0; k < 3; ++k) {
    Shot_View_Delta[k] = sat((i64)Shot_View_End[k] - Shot_View_Start[k]);
    Shot_Delta[k] = sat((i64)Object_Position[o][k] - Object_Previous_Position[o][k]);
  }
}
