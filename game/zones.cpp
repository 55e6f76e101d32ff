/*
 * Tells objects, slot by slot, whether a field of their own fleet covers them. One pass gathers
 * the active field objects into the shared collision candidate list and boxes each; the next tests
 * every eligible object against that list and hands the outcome to request_effect. Candidates
 * gathered earlier for another purpose are overwritten.
 */
#include "game/zones.h"

#include "game/collisions.h"
#include "game/neighbours.h"
#include "game/effects.h"
#include "game/explosions.h"
#include "game/fleetrec.h"
#include "game/hits.h"
#include "game/response.h"
#include "game/predicates.h"
#include "world/neighbours.h"
#include "world/objects.h"

namespace {

constexpr i32 CLASS_FIELD = 10;

// The effect slot a field type serves; -1 for none.
i32 zone_slot(i32 type) {
  switch (type) {
    case 160: return 2;   // SHIELD BOOSTER FIELD
    case 161: return 0;   // CLOACKING FIELD
    case 162: return 3;   // DIMENSIONAL SHIFT FIELD
    case 163: return 1;   // STEALTH FIELD
    default: return -1;
  }
}

bool box_meets(i32 f, const i32 *lo, const i32 *hi) {
  // Boxes must overlap on all three axes, and touching counts: on one axis 0..100 and 100..140
  // meet.
  return Object_Box_Min_X[f] <= hi[0] && Object_Box_Max_X[f] >= lo[0] && Object_Box_Min_Y[f] <= hi[1] &&
         Object_Box_Max_Y[f] >= lo[1] && Object_Box_Min_Z[f] <= hi[2] && Object_Box_Max_Z[f] >= lo[2];
}

}  // namespace

void build_field_list() {
  ++Collision_Candidate_Stamp;
  Nof_Collision_Candidate = 0;
  u32 n = Nof_Active_Object < (u32)MAX_OBJECTS ? Nof_Active_Object : (u32)MAX_OBJECTS;
  for (u32 i = 0; i < n && Nof_Collision_Candidate < (u32)MAX_COLLISION_CANDIDATES; ++i) {
    u32 o = Active_Object_List[i];
    if (o >= (u32)MAX_OBJECTS || Object_Class[o] != CLASS_FIELD) continue;
    Collision_Candidate[Nof_Collision_Candidate++] = o;
    set_sphere_box(static_cast<i32>(o));
  }
}

void apply_field_zones() {
  build_field_list();
  u32 n = Nof_Active_Object < (u32)MAX_OBJECTS ? Nof_Active_Object : (u32)MAX_OBJECTS;
  for (u32 i = 0; i < n; ++i) {
    i32 u = static_cast<i32>(Active_Object_List[i]);
    if (u < 0 || u >= MAX_OBJECTS || can_collide(u) != 1) continue;
    i32 type = Object_Type_No[u];
    if (!is_unit(u) && Object_Takes_Damage[u] != 1 && type != 23 && type != 31) continue;
    i32 lo[3], hi[3];
    for (i32 k = 0; k < 3; ++k) {
      // The 64-bit sum is clamped, so a box near the end of the coordinate range is cut there
      // instead of wrapping round.
      lo[k] = clamp_to_i32((i64)Object_Position[u][k] - Object_Rayon[u]);
      hi[k] = clamp_to_i32((i64)Object_Position[u][k] + Object_Rayon[u]);
    }
    // These are flags, not counts: two overlapping fields for one slot act like one.
    i32 inside[10] = {};
    for (u32 j = 0; j < Nof_Collision_Candidate; ++j) {
      i32 f = static_cast<i32>(Collision_Candidate[j]);
      if (!box_meets(f, lo, hi)) continue;
      if (f == u || Object_Parent[f] == u || Object_Parent[u] == f) continue;
      i32 slot = zone_slot(Object_Type_No[f]);
      if (Object_Fleet_No[f] == Object_Fleet_No[u] && slot >= 0) inside[slot] = 1;
    }
    i32 unit_type = Object_Unit_Type[u];
    if (unit_type >= NOF_UNIT_TYPES) continue;
    for (i32 s = 0; s < 10; ++s) {
      i32 mode = unit_effect_mode(unit_type, s);
      // The request goes out with 0 as well as 1, so an object that has left a field is told so on
      // the next pass.
      if (mode == 1 || mode == 3) request_effect(u, s, 1, inside[s]);
    }
  }
}
