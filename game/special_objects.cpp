// What changes on every simulation step without thinking: distances flown
// by weapon objects, electric arcs redrawn, laser beams stretched to their
// targets; and the AI steps of objects that end at their time.
#include "core/angles.h"
#include "core/fixed.h"
#include "game/ai.h"
#include "game/hits.h"
#include "game/neighbours.h"
#include "game/explosions.h"
#include "game/weapons.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/shipmodule.h"
#include "game/steering.h"
#include "game/unit_life.h"
#include "game/predicates.h"
#include "world/strategies.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"

namespace {

constexpr i32 ELECTRIC_DETONATER_WEAPON = 82, FIRE = 129;
constexpr i32 ONE_DOT_DEBRIS = 2, MULTI_POLY_DEBRIS = 4, EXPLOSION_TYPE = 1;
constexpr i32 ARC_IN_FLIGHT = 2000, ARC_KIND = 9, LASER_BEAM_KIND = 22;
constexpr i64 BEAM_LIFETIME = 455, ARC_LIFETIME = 910;
constexpr i32 BEAM_POINTS = 8, BEAM_HALF_WIDTH = 5;
constexpr i32 ROOT = -32768;

i32 now() { return (i32)Game_Time.load(std::memory_order_relaxed); }
// The lower limit is -INT32_MAX, not INT32_MIN, so a result can be negated without overflow;
// update_laser_beam does this with its differences.
i32 saturate(i64 v) { return v > INT32_MAX ? INT32_MAX : v < -INT32_MAX ? -INT32_MAX : (i32)v; }

void clear_frame_cache(i32 object) {
  Object_Transformed[object] = 0;
  if (Object_Parent[object] != ROOT) Object_Child_Transformed[object] = 0;
}

// Both indices are checked before they are used to read Object_Active. The beam ends as soon as
// its age reaches 455, the target is out of range, or either end is no longer active.
bool beam_burns(i32 beam) {
  i32 s = Object_Shooter[beam], t = Object_Target[beam];
  if (!is_universe_object(s) || !is_universe_object(t)) return false;
  return (i64)now() - Object_Scan_Time[beam] < BEAM_LIFETIME && target_in_range(beam, t) && Object_Active[s] == 1 &&
         Object_Active[t] == 1;
}

// The shooter's launch point of the laser beam in object space; its own
// centre when its unit type has no slot that carries the beam.
void beam_launch_point(i32 shooter, i32 *point) {
  // Set first, so each early return below leaves the centre as the launch point.
  point[0] = point[1] = point[2] = 0;
  u32 type = Object_Unit_Type[shooter];
  if (type >= 47) return;
  i32 slot = Weapon_Kind_Slot[type][LASER_BEAM_KIND];
  if (slot < 0 || slot >= 4) return;
  for (int k = 0; k < 3; ++k) point[k] = Launch_Coord[type][slot][0][k];
}

}  // namespace

void update_special_objects() {
  u32 n = Nof_Active_Object > (u32)MAX_OBJECTS ? (u32)MAX_OBJECTS : Nof_Active_Object;
  for (u32 k = 0; k < n; ++k) {
    u32 o = Active_Object_List[k];
    if (o >= (u32)MAX_OBJECTS) continue;
    switch (Object_Strategy[o]) {
      case STRATEGY_SLOW_HOMING: case STRATEGY_HOMING_WEAPON: case STRATEGY_STUCK_MAG_BOMB:
        // Distance is the sum of the speeds over the steps: ten steps at 300 add 3000. It stops at
        // the i32 limit instead of wrapping.
        Object_Distance[o] = saturate((i64)Object_Distance[o] + Object_Speed[o]);
        break;
      case STRATEGY_STRAIGHT_SHOT:
        Object_Distance[o] = saturate((i64)Object_Distance[o] + Object_Speed[o]);
        if (Object_Type_No[o] == ELECTRIC_DETONATER_WEAPON) rebuild_electric_arc((i32)o, ARC_IN_FLIGHT);
        break;
      case STRATEGY_ELECTRIC_ARC: rebuild_electric_arc((i32)o, Weapon_Blast_Radius[ARC_KIND]); break;
      case STRATEGY_LASER_BEAM:
        if (beam_burns((i32)o)) update_laser_beam((i32)o);
        else remove_unit((i32)o);
        break;
      default: break;
    }
  }
}

// Applies the hit, then places the beam at the shooter, aims it and rebuilds its shape. A beam
// without exactly eight coordinates inside the pool is left untouched, since the shape is written
// over all eight.
void update_laser_beam(i32 beam) {
  if (beam < 0 || beam >= MAX_OBJECTS || Object_Nof_Coord[beam] != BEAM_POINTS) return;
  i32 first = Object_First_Coord[beam];
  if (first < 0 || (i64)first + BEAM_POINTS > MAX_COORDINATES) return;
  i32 s = Object_Shooter[beam], t = Object_Target[beam];
  if (!is_universe_object(s) || !is_universe_object(t)) return;
  weapon_hit(s, t, beam);

  beam_launch_point(s, Work_Vector);
  // The launch offset is turned by the matrix the beam already has, as the new one is built only
  // after the start point is known.
  rotate_vector(Object_Matrix[beam]);
  for (int k = 0; k < 3; ++k) Write_Position[beam][k] = saturate((i64)Object_Position[s][k] + Work_Vector[k]);

  i32 d[3];
  for (int k = 0; k < 3; ++k) d[k] = saturate((i64)Object_Position[t][k] - Object_Position[beam][k]);
  // Yaw comes from the horizontal offsets, and pitch sets the height difference against the
  // horizontal distance.
  i32 yaw = angle_of_vector(-d[0], d[2]);
  i32 pitch = angle_of_vector(-d[1], approx_distance_2d(d[0], d[2]));
  build_rotation_matrix(Object_Matrix[beam], pitch, yaw, 0);
  for (int k = 0; k < 9; ++k) Object_Steer_Matrix[beam][k] = Object_Matrix[beam][k];

  // The matrix turns the beam's z axis towards the target, so the length alone stretches the
  // shape. At 1200, four points lie at z 0 and four at z 1200, on the axis and 5 units to either
  // side and along y.
  const i32 l = length3(d[0], d[1], d[2]);
  const i32 shape[BEAM_POINTS][3] = {
      {0, 0, 0}, {0, 0, l}, {BEAM_HALF_WIDTH, 0, l}, {BEAM_HALF_WIDTH, 0, 0},
      {-BEAM_HALF_WIDTH, 0, l}, {-BEAM_HALF_WIDTH, 0, 0}, {0, BEAM_HALF_WIDTH, l}, {0, BEAM_HALF_WIDTH, 0}};
  for (int p = 0; p < BEAM_POINTS; ++p)
    for (int k = 0; k < 3; ++k) Local_Coordinate[first + p][k] = shape[p][k];
  clear_frame_cache(beam);
}

// Nothing happens before the object's time. After it, debris explodes, while another root unit
// loses energy.
void step_debris(i32 object) {
  if (now() < Object_Strategy_Time[object]) return;
  i32 type = Object_Type_No[object];
  if (type >= ONE_DOT_DEBRIS && type <= MULTI_POLY_DEBRIS) {
    const Type_Object_Row &row = Type_Object_List[EXPLOSION_TYPE];
    u32 count = row.Count > (u32)TYPE_LIST_ENTRIES ? (u32)TYPE_LIST_ENTRIES : row.Count;
    u32 free = 0;
    // Counting starts at entry 4, but the threshold uses the whole list: with 40 entries, 10 of
    // entries 4 to 39 must be idle. Otherwise the debris stays and tries again on its next step.
    for (u32 k = 4; k < count; ++k)
      if (row.Object[k] < (u32)MAX_OBJECTS && Object_Active[row.Object[k]] == 0) ++free;
    // Debris waits until enough explosions are free for its own.
    if (free >= (count >> 2)) explode_object(object);
  } else if (is_root_unit(object)) {
    change_energy(object, -16383);
  }
}

void step_electric_arc(i32 object) {
  // An arc aged exactly 910 still stands; it goes at 911.
  if ((i64)now() - Object_Scan_Time[object] > ARC_LIFETIME) remove_unit(object);
}

void step_shock_wave(i32 object) {
  // A shock wave ends by its size, not by a time: it is removed once its first scale axis reaches
  // 100.
  if (Object_Scale[object][0] >= 100) remove_unit(object);
}

void step_timed_object(i32 object) {
  if (now() < Object_Strategy_Time[object]) return;
  deactivate_object_tree(object);
  // Only fire is also detached from its parent, after its tree has been deactivated.
  if (Object_Type_No[object] == FIRE) detach_child_object(object);
}
