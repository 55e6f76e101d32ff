/*
 * Finds what moving objects and shots have struck along their last path and applies the outcome:
 * damage, explosions, pick-ups, stops and sounds. Two passes, collide_shots and collide_objects,
 * each rebuild the shared candidate list, refresh the candidates' boxes and index them in a grid,
 * in that order, since each stage reads the one before. They then walk the active objects and test
 * each path against the candidates whose boxes it meets. The exact tests pass their results
 * through shared values such as Hit_Point and Nearest_Hit_Distance, so the path must be set up and
 * the distance reset for each object first. prepare_collisions builds a list of its own while
 * renewing the visibility flags.
 */
#include "game/collisions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/bonuses.h"
#include "game/effects.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/intersect.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/explosions.h"
#include "game/hits.h"
#include "game/response.h"
#include "game/predicates.h"
#include "game/unit_life.h"
#include "platform/timer.h"
#include "world/effect_slots.h"
#include "world/flares.h"
#include "world/strategies.h"
#include "world/trees.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/transform.h"

u32 Collision_Candidate[MAX_COLLISION_CANDIDATES];
u32 Nof_Collision_Candidate;
// Goes up with every rebuild, so a reader can tell one list from the next.
u32 Collision_Candidate_Stamp;
i32 Shot_View_Start[3];
i32 Shot_View_End[3];
i32 Shot_View_Delta[3];
i32 Shot_Delta[3];
i32 Hit_Point[3];
// Null while no face is known for the hit; nearest_vertex then searches all vertices of the
// target.
Face *Hit_Face;
// With 1 the grid narrows the search, otherwise the whole list is scanned. Both ways visit the
// candidates in list order, so the setting affects speed and not results.
i32 Collision_Broad_Phase = 1;
i32 Nearest_Hit_Distance;
u8 Avoid_Grid[7][7];
i32 Avoid_Moving_Count;

namespace {

constexpr i32 CLASS_DIRT = 1;
constexpr i32 CLASS_GATE = 3;
constexpr i32 CLASS_PICK_UP = 4;
constexpr i32 CLASS_WEAPON = 9;
constexpr i32 CLASS_FIELD = 10;

bool engaged(i32 o, i32 slot) {
  u8 s = Effect_State[o][slot];
  return is_engaged_state(s);
}

i32 type_of(i32 o) { return Object_Type_No[o]; }

// Appends every object of the active list that passes keep, in list order.
template <typename Keep>
void build_list(Keep keep) {
  ++Collision_Candidate_Stamp;
  Nof_Collision_Candidate = 0;
  u32 n = Nof_Active_Object < (u32)MAX_OBJECTS ? Nof_Active_Object : (u32)MAX_OBJECTS;
  for (u32 i = 0; i < n; ++i) {
    u32 o = Active_Object_List[i];
    if (o >= (u32)MAX_OBJECTS) continue;
    // The list has a fixed size; once it is full, the remaining active objects are left out.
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
  // A type number outside the type table counts as not colliding, so it is never used as an index.
  if (type < 0 || type >= NOF_OBJECT_TYPE || Object_Type.Collides[type] != 1) return 0;
  // A dimensionally shifted object passes through everything, except that a gate stays solid.
  if (engaged(o, DIMENSIONAL_SHIFT_SLOT)) return Object_Class[o] == CLASS_GATE ? 1 : 0;
  return 1;
}

void prepare_collisions() {
  build_list([](i32 o) {
    // The predicate does two jobs: it renews the three flags, then decides on the list. The flags
    // come first because the class filters below return early, and gates, weapons and the like
    // need them too.
    Object_Radar_Visible[o] = Object_Targetable[o] = Object_Hittable[o] = 1;
    if (engaged(o, CLOAK_SLOT)) {
      Object_Targetable[o] = Object_Hittable[o] = 0;
      // Cloaking hides an object from the radar only while it stands still.
      if (Object_Speed[o] == 0) Object_Radar_Visible[o] = 0;
    }
    if (engaged(o, STEALTH_SLOT)) {
      Object_Radar_Visible[o] = 0;
      // A draw of 7, one in eight, leaves the stealthy object targetable if nothing else has
      // cleared the flag, so its cover fails now and then.
      if (random_between(0, 7) != 7) Object_Targetable[o] = 0;
      Object_Hittable[o] = 0;
    }
    if (engaged(o, DIMENSIONAL_SHIFT_SLOT) && Object_Class[o] != CLASS_GATE)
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
    // Weapons are no targets for shots, with the single exception of type 93.
    if (c == CLASS_WEAPON && t != 93) return false;
    if (t == 1 || t == 11 || t == 123 || t == 131 || t == 157) return false;
    return can_collide(o) == 1;
  });
}

void build_collider_list() {
  build_list([](i32 o) {
    i32 c = Object_Class[o], t = type_of(o);
    if (c == CLASS_GATE || c == CLASS_FIELD) return false;
    // Of the weapons only running electric arcs can be bumped into.
    if (c == CLASS_WEAPON && Object_Strategy[o] != STRATEGY_ELECTRIC_ARC) return false;
    if (t == 82 || t == 123 || t == 156 || t == 158) return false;
    return can_collide(o) == 1;
  });
}

// The box is a cube round the bounding sphere, so it holds for any rotation. At x = 1000 with a
// radius of 300 it spans 700 to 1300; near the ends of the number range the sides are clamped
// instead of wrapping.
void set_sphere_box(i32 c) {
  i64 r = Object_Rayon[c];
  Object_Box_Min_X[c] = clamp_to_i32(Object_Position[c][0] - r);
  Object_Box_Max_X[c] = clamp_to_i32(Object_Position[c][0] + r);
  Object_Box_Min_Y[c] = clamp_to_i32(Object_Position[c][1] - r);
  Object_Box_Max_Y[c] = clamp_to_i32(Object_Position[c][1] + r);
  Object_Box_Min_Z[c] = clamp_to_i32(Object_Position[c][2] - r);
  Object_Box_Max_Z[c] = clamp_to_i32(Object_Position[c][2] + r);
}

// Only candidates that may have moved, turned or changed size get a new box; the rest keep the one
// they have. This must run before index_candidates, which files the boxes into cells.
void update_collision_boxes() {
  for (u32 i = 0; i < Nof_Collision_Candidate; ++i) {
    i32 c = static_cast<i32>(Collision_Candidate[i]);
    if (Object_Max_Turn_Angle[c] >= 1 || Generated_Flag[c] == 1 || Object_Parent[c] != ROOT_PARENT ||
        Object_Scale_Vary[c] == 1)
      set_sphere_box(c);
  }
}

// Stores the path from the previous to the present position, both in view space and as a world
// difference. The segment tests take these shared values as their input, so call it for each
// object before testing it.
void set_up_object_path(i32 o) {
  world_point_to_view(Object_Previous_Position[o], Shot_View_Start);
  world_point_to_view(Object_Position[o], Shot_View_End);
  for (i32 k = 0; k < 3; ++k) {
    Shot_View_Delta[k] = clamp_to_i32((i64)Shot_View_End[k] - Shot_View_Start[k]);
    Shot_Delta[k] = clamp_to_i32((i64)Object_Position[o][k] - Object_Previous_Position[o][k]);
  }
}

// ---------------------------------------------------------------- the passes

namespace {

constexpr i32 SHIELD = 29, BUILDING = 31, DETONATOR = 82, MAG_BOMB = 109;
constexpr i32 ASTEROID = 13, RACE_SHIP = 27, KAMIKAZE = 141, WORM_HOLE = 131, WARP_FIELD = 157;
// Candidates with a radius below this may be tested as plain spheres; larger ones are tested face
// by face.
constexpr i32 SMALL_TARGET = 5000;

bool valid(i32 o) { return o >= 0 && o < MAX_OBJECTS; }
i64 abs64(i64 v) { return v < 0 ? -v : v; }

u32 active_count() { return Nof_Active_Object < (u32)MAX_OBJECTS ? Nof_Active_Object : (u32)MAX_OBJECTS; }

// The limits are inclusive, so boxes that merely touch count as meeting.
bool box_meets(i32 c, const i32 *lo, const i32 *hi) {
  return Object_Box_Max_X[c] >= lo[0] && Object_Box_Min_X[c] <= hi[0] && Object_Box_Max_Y[c] >= lo[1] &&
         Object_Box_Min_Y[c] <= hi[1] && Object_Box_Max_Z[c] >= lo[2] && Object_Box_Min_Z[c] <= hi[2];
}

// The broad phase: the candidates' boxes hashed into a uniform grid, so a
// mover visits only the candidates of the cells its box covers, in list
// order, each after the same exact box test as the plain loop.
constexpr i32 CELL_SHIFT = 13;          // cells of 8,192 units
// A power of two, so that bucket_of can reduce a hash with a mask.
constexpr u32 NOF_BUCKETS = 1u << 13;
// 64 cells are, for example, a block of 4 by 4 by 4, or up to 32,768 units along each side.
constexpr i64 MAX_INDEXED_CELLS = 64;   // larger boxes are visited by every query
constexpr i64 MAX_QUERY_CELLS = 512;    // larger queries scan the whole list

struct Cell_Range {
  i32 lo[3], hi[3];
  // An axis spans at most 2^19 cells, so the product stays below 2^58 and fits in 64 bits. An
  // inverted box can give zero or less, which build and gather both check for.
  i64 count() const {
    i64 n = 1;
    for (i32 k = 0; k < 3; ++k) n *= (i64)hi[k] - lo[k] + 1;
    return n;
  }
};

Cell_Range cells_of(const i32 *lo, const i32 *hi) {
  Cell_Range r;
  for (i32 k = 0; k < 3; ++k) {
    // The shift rounds down for negative values too: 0 to 8191 is cell 0, 8192 begins cell 1 and
    // -1 lies in cell -1. A division would make cell 0 twice as wide.
    r.lo[k] = lo[k] >> CELL_SHIFT;
    r.hi[k] = hi[k] >> CELL_SHIFT;
  }
  return r;
}

u32 bucket_of(i32 x, i32 y, i32 z) {
  // Unsigned arithmetic lets the products wrap. Distant cells may share a bucket, which only adds
  // candidates that box_meets rejects later.
  return ((u32)x * 73856093u ^ (u32)y * 19349663u ^ (u32)z * 83492791u) & (NOF_BUCKETS - 1);
}

// Two cells of one range can fall into the same bucket, so a bucket may be visited twice; the
// marks in Candidate_Grid absorb the repeats.
template <typename Visit>
void for_each_cell(const Cell_Range &r, Visit visit) {
  for (i32 x = r.lo[0]; x <= r.hi[0]; ++x)
    for (i32 y = r.lo[1]; y <= r.hi[1]; ++y)
      for (i32 z = r.lo[2]; z <= r.hi[2]; ++z) visit(bucket_of(x, y, z));
}

void candidate_box(u32 j, i32 *lo, i32 *hi) {
  i32 c = static_cast<i32>(Collision_Candidate[j]);
  lo[0] = Object_Box_Min_X[c];
  lo[1] = Object_Box_Min_Y[c];
  lo[2] = Object_Box_Min_Z[c];
  hi[0] = Object_Box_Max_X[c];
  hi[1] = Object_Box_Max_Y[c];
  hi[2] = Object_Box_Max_Z[c];
}

// The buckets lie one after another in items, and bucket b owns the entries from start[b] up to
// but not including start[b + 1]. Oversized candidates are kept apart in big. The vectors live on
// between passes to reuse their memory.
struct Candidate_Grid {
  std::vector<u32> start = std::vector<u32>(NOF_BUCKETS + 1);
  std::vector<u32> items, big, found;
  // One bit per list index: a query marks what its cells hold, then reads
  // the marks back in ascending order, so no sort and no duplicates.
  std::vector<u64> marks;

  void build() {
    std::fill(start.begin(), start.end(), 0);
    big.clear();
    marks.assign((Nof_Collision_Candidate + 63) / 64, 0);
    std::vector<u8> indexed(Nof_Collision_Candidate);
    for (u32 j = 0; j < Nof_Collision_Candidate; ++j) {
      i32 lo[3], hi[3];
      candidate_box(j, lo, hi);
      Cell_Range r = cells_of(lo, hi);
      if (r.count() <= 0 || r.count() > MAX_INDEXED_CELLS) {
        big.push_back(j);
        continue;
      }
      indexed[j] = 1;
      // Counts go one place to the right, so that the running sum turns them into starting points.
      // Buckets holding 2, 0 and 3 entries give starts of 0, 2, 2 and 5.
      for_each_cell(r, [&](u32 b) { ++start[b + 1]; });
    }
    for (u32 b = 0; b < NOF_BUCKETS; ++b) start[b + 1] += start[b];
    items.resize(start[NOF_BUCKETS]);
    // Write positions are a copy, because start itself must stay intact for the queries.
    std::vector<u32> fill(start.begin(), start.end() - 1);
    for (u32 j = 0; j < Nof_Collision_Candidate; ++j) {
      if (!indexed[j]) continue;
      i32 lo[3], hi[3];
      candidate_box(j, lo, hi);
      // Recomputes the same cells as the counting loop. The boxes mustn't change between the two
      // loops, or entries would land in the slices of other buckets.
      for_each_cell(cells_of(lo, hi), [&](u32 b) { items[fill[b]++] = j; });
    }
  }

  // The list indexes that may meet the box, ascending; false when the box
  // covers too many cells to be worth it (every candidate is then visited).
  bool gather(const i32 *lo, const i32 *hi) {
    Cell_Range r = cells_of(lo, hi);
    if (r.count() <= 0 || r.count() > MAX_QUERY_CELLS) return false;
    found.clear();
    // first begins beyond last, so if nothing gets marked the reading loop below doesn't run at
    // all.
    size_t first = marks.size(), last = 0;
    auto mark = [&](u32 j) {
      size_t w = j >> 6;
      // Index 70 goes to word 1, bit 6; marking it again changes nothing.
      marks[w] |= u64{1} << (j & 63);
      first = std::min(first, w);
      last = std::max(last, w);
    };
    for (u32 j : big) mark(j);
    for_each_cell(r, [&](u32 b) {
      for (u32 k = start[b]; k < start[b + 1]; ++k) mark(items[k]);
    });
    for (size_t w = first; w <= last && w < marks.size(); ++w) {
      u64 m = marks[w];
      // Each word is cleared as it is read, which leaves the marks empty for the next query
      // without a full reset.
      marks[w] = 0;
      while (m) {
        // Takes the lowest set bit and then removes it, so indexes come out ascending: bit 6 of
        // word 1 gives 64 + 6 = 70.
        found.push_back(static_cast<u32>(w * 64 + static_cast<u32>(std::countr_zero(m))));
        m &= m - 1;
      }
    }
    return true;
  }
};

Candidate_Grid Grid;

// Each candidate whose box meets [lo, hi], in list order, until visit
// returns true.
template <typename Visit>
void for_each_meeting(const i32 *lo, const i32 *hi, Visit visit) {
  // The grid has to match the current list and boxes. As found is shared, visit must not start
  // another query while this one is being walked.
  if (Collision_Broad_Phase == 1 && Grid.gather(lo, hi)) {
    for (u32 j : Grid.found) {
      i32 c = static_cast<i32>(Collision_Candidate[j]);
      // The cells are coarse, so the exact box test is still needed here.
      if (box_meets(c, lo, hi) && visit(c)) return;
    }
    return;
  }
  for (u32 j = 0; j < Nof_Collision_Candidate; ++j) {
    i32 c = static_cast<i32>(Collision_Candidate[j]);
    if (box_meets(c, lo, hi) && visit(c)) return;
  }
}

void index_candidates() {
  if (Collision_Broad_Phase == 1) Grid.build();
}

// The box round the whole path, widened by grow: 0 for shots, which are treated as points, and the
// radius for colliding objects.
void path_box(i32 o, i64 grow, i32 *lo, i32 *hi) {
  for (i32 k = 0; k < 3; ++k) {
    i32 a = Object_Previous_Position[o][k], b = Object_Position[o][k];
    lo[k] = clamp_to_i32((i64)std::min(a, b) - grow);
    hi[k] = clamp_to_i32((i64)std::max(a, b) + grow);
  }
}

void moved_object(i32 o) {
  // Positions computed for the old place are no longer valid, so both marks are cleared.
  Object_Transformed[o] = 0;
  Object_Projected[o] = 0;
}

// A shooter number as the pass uses it: 0 when it names no object.
i32 shooter_of(i32 o) {
  i32 s = Object_Shooter[o];
  return valid(s) ? s : 0;
}

bool is_player(i32 o) { return Player_Object != 0 && (u32)o == Player_Object; }

// Returns the index of the vertex closest to Hit_Point, or -1 when there is none within the
// coordinate table. With a known face only its corners are compared, four at most.
i32 nearest_vertex(i32 t) {
  i32 best = -1, best_distance = 0;
  auto consider = [&](u32 c) {
    if (c >= (u32)MAX_COORDINATES) return;
    const i32 *v = Universe_Coordinate[c];
    i32 d = approx_length3(clamp_to_i32((i64)Hit_Point[0] - v[0]), clamp_to_i32((i64)Hit_Point[1] - v[1]),
                           clamp_to_i32((i64)Hit_Point[2] - v[2]));
    if (best < 0 || d < best_distance) {
      best = static_cast<i32>(c);
      best_distance = d;
    }
  };
  if (Hit_Face) {
    i32 n = Hit_Face->Nof_Sides > 4 ? 4 : Hit_Face->Nof_Sides;
    for (i32 k = 0; k < n; ++k) consider(Hit_Face->Coord[k]);
  } else {
    i64 first = std::clamp<i64>(Object_First_Coord[t], 0, MAX_COORDINATES);
    // Clamping the end to no less than first turns a damaged count into an empty range.
    i64 end = std::clamp<i64>((i64)Object_First_Coord[t] + Object_Nof_Coord[t], first, MAX_COORDINATES);
    for (i64 c = first; c < end; ++c) consider(static_cast<u32>(c));
  }
  return best;
}

void shot_hits(i32 o, i32 t, i32 s) {
  bool local = Object_Player_No[t] == Local_Player;
  // The shot is moved to the point of impact first, so that attaching, arcing or exploding happens
  // there and not at the end of its path.
  for (i32 k = 0; k < 3; ++k) Write_Position[o][k] = Hit_Point[k];
  moved_object(o);
  i32 type = Object_Type_No[o];
  // A magnetic bomb does no damage on impact; it sticks to the target and step_stuck_mag_bomb sets
  // it off later.
  if (type == MAG_BOMB) {
    // With no child slot left the bomb stays free where it struck.
    attach_child_object(t, o);
    Object_Speed[o] = 0;
    Object_Desired_Speed[o] = 0;
    set_strategy(o, STRATEGY_STUCK_MAG_BOMB);
    return;
  }
  if (type == DETONATOR) {
    start_electric_arc(o);
    Object_Speed[o] = 0;
    return;
  }
  explode_object(o);
  i32 light = weapon_hit_light_of_type(type);
  i32 vertex = nearest_vertex(t);
  if (vertex >= 0) shade_near_lights(Universe_Coordinate[vertex], clamp_to_i32(2 * (i64)light));
  if (Object_Takes_Damage[t] == 1) {
    // Half of the time the fire sits on the nearest vertex, otherwise at the exact hit point,
    // which also serves when no vertex was found.
    bool at_vertex = vertex >= 0 && random_between(0, 1) == 0;
    attach_fire_to_object(t, at_vertex ? Universe_Coordinate[vertex] : Hit_Point);
  }
  // The cockpit message is only for hits on enemies, while the score counts each hit by the
  // player's shots.
  if (is_player(s)) {
    if (is_enemy(Object_Fleet_No[Player_Object], t)) set_cockpit_message(31, 0);
    if (Local_Player < (u32)NOF_PLAYERS) ++Player[Local_Player].Score_Block[SCORE_SHOTS_HIT];
  }
  // Damage is applied here only to the local player's objects. For another player's object the
  // shooter is noted and an event is queued instead, so the damage isn't counted twice.
  if (local) {
    weapon_hit(s, t, o);
  } else if (!is_surrounding_object(t)) {
    Object_Shooter[t] = static_cast<i16>(s);
    queue_shot_hit_event(t, s, o);
  }
}

}  // namespace

void collide_shots() {
  build_shot_target_list();
  update_collision_boxes();
  index_candidates();
  u32 n = active_count();
  for (u32 i = 0; i < n; ++i) {
    i32 o = static_cast<i32>(Active_Object_List[i]);
    if (!valid(o) || Object_Class[o] != CLASS_WEAPON) continue;
    set_up_object_path(o);
    i32 lo[3], hi[3];
    path_box(o, 0, lo, hi);
    // Reset for each shot. The visitor below never stops early and the last success wins, so the
    // segment tests must accept only hits nearer than the one recorded so far.
    Nearest_Hit_Distance = NO_HIT_DISTANCE;
    Hit_Face = nullptr;
    i32 target = -1;
    i32 s = shooter_of(o);
    i32 shooter_fleet = Object_Fleet_No[s];
    for_each_meeting(lo, hi, [&](i32 c) {
      if (c == o || c == s) return false;
      // A fleet's own shields let its shots through.
      if (Object_Type_No[c] == SHIELD && Object_Fleet_No[c] == shooter_fleet) return false;
      i32 hit;
      // Spheres are used for objects with Object_Render 1, and for small ones unless exact hits
      // are on or the target is a building. The rest are tested by faces, with a separate test for
      // objects that can turn.
      if (Object_Render[c] == 1 ||
          (Object_Rayon[c] < SMALL_TARGET && Pilot_Exact_Hits == 0 && Object_Type_No[c] != BUILDING))
        hit = segment_passes_sphere(o, c);
      else if (Object_Max_Turn_Angle[c] > 0)
        hit = segment_hits_turning_faces(o, c, 1);
      else
        hit = segment_hits_static_faces(o, c, 1);
      if (hit) target = c;
      return false;
    });
    // The effects wait until all candidates are seen, so a shot strikes one target only, the
    // nearest.
    if (target >= 0) shot_hits(o, target, s);
  }
}

void end_kamikaze_run(i32 o) {
  remove_unit(o);
  queue_unit_removed_event(o);
  explode_object(o);
}

namespace {

// With contact false the pair is ignored and d has no meaning.
struct Damage {
  bool contact;
  i64 d;
};

void race_turn(i32 o) {
  set_strategy(o, random_between(0, 1) == 0 ? STRATEGY_RACE_REVERSE : STRATEGY_RACE_CLIMB);
  // Stamps the time so that the new strategy's age counts from this moment.
  Object_Strategy_Time[o] = static_cast<i32>(Game_Time.load(std::memory_order_relaxed));
}

// Speeds count by size, not direction: 300 and -500 give (300 + 500 + 100) >> 2 = 225. Even two
// objects at rest yield 25.
i64 speed_damage(i32 o, i32 c) { return (abs64(Object_Speed[o]) + abs64(Object_Speed[c]) + 100) >> 2; }

Damage ship_rule(i32 o, i32 c) {
  // A striking asteroid deals damage equal to its own remaining energy, enough to destroy itself
  // as well.
  if (Object_Type_No[o] == ASTEROID) return {true, Object_Energy[o]};
  i64 d = speed_damage(o, c);
  bool partners = (is_unit(o) && object_is_attackable(c)) || (is_unit(c) && object_is_attackable(o));
  // Bumps between members of one fleet cost a quarter: 225 becomes 56.
  if (Object_Fleet_No[o] == Object_Fleet_No[c] && partners) d >>= 2;
  return {true, d};
}

// The amount depends mainly on the type of c, the object that was run into, and is later charged
// to both sides. The call can also change the strategy of o when it is a racer.
Damage collision_damage(i32 o, i32 c) {
  i32 ct = Object_Type_No[c];
  bool racer = Object_Type_No[o] == RACE_SHIP;
  switch (ct) {
    case 1: return {false, 0};
    case 2: case 3: case 4: case 134: return {true, 3};
    case 5: return {true, Object_Energy[o]};
    case 6: case 7: case 8: case 9: case 10: case 14: case 31: case 32: case 33: case 39:
      // Faster than its own maximum, o loses all its energy. Otherwise mission type 1 costs a
      // sixth of the full energy, and any other a tenth of the speed.
      if (Object_Speed[o] > Object_Max_Speed[o]) return {true, Object_Energy[o]};
      if (current_mission_type() == 1) return {true, Object_Max_Energy[o] / 6};
      return {true, Object_Speed[o] / 10};
    case ASTEROID:
      // Two asteroids pass through each other.
      if (Object_Type_No[o] == ASTEROID) return {false, 0};
      return {true, Object_Energy[o] / 2};
    case 37:
      // A racer always turns away from type 37, and the shared case below may then draw a new
      // manoeuvre once more.
      if (racer) race_turn(o);
      [[fallthrough]];
    case 15: case 20: case 21: case 23: case 27: case 28: case 30: case 36:
      if (racer && (ct == RACE_SHIP || Object_Max_Turn_Angle[c] == 0) && random_between(0, 2) == 0) race_turn(o);
      return ship_rule(o, c);
    case 16: case 17: case 18: case 19: case 22: case 24: case 25: case 26: case 34: case 35: case 166:
      return ship_rule(o, c);
    case 156: return {true, Object_Energy[c]};
    default:
      if (ct >= 138 && ct <= 155) return ship_rule(o, c);
      return {true, speed_damage(o, c)};
  }
}

bool in_kamikaze_run(i32 o) { return Object_Type_No[o] == KAMIKAZE && Object_Strategy[o] == STRATEGY_KAMIKAZE; }

void take_collision_damage(i32 o, i32 c, i32 d) {
  // The factor of ten in GamLogic 7 applies only to the local change; the queued event carries the
  // plain d.
  i32 applied = clamp_to_i32(GamLogic == 7 ? 10 * (i64)d : d);
  if (Object_Player_No[o] == Local_Player) {
    // Clears the shooter, so a loss by collision isn't put down to whoever last shot at the
    // object.
    Object_Shooter[o] = 0;
    change_energy(o, -applied);
  } else if (Object_Max_Turn_Angle[c] > 0) {
    queue_collision_damage_event(o, d);
  }
}

// The contact of o with c stands: o stops at a path contact, both take
// the damage, the hit sounds.
void resolve_contact(i32 o, i32 c, bool snap, i32 d) {
  // Hit_Point belongs to this contact only when the path test succeeded, so a mere overlap leaves
  // the object where it is.
  if (snap && object_is_movable(o)) {
    for (i32 k = 0; k < 3; ++k) Write_Position[o][k] = Hit_Point[k];
    moved_object(o);
  }
  if (is_player(o) || is_player(c)) {
    stamp_hit_alert_time();
    set_cockpit_message(37, 0);
  }
  collision_response(o, c);
  // An object without energy neither takes nor deals damage, though the response above still moves
  // the two apart.
  if (Object_Energy[o] > 0) {
    take_collision_damage(o, c, d);
    if (Object_Takes_Damage[c] == 1) take_collision_damage(c, o, d);
  }
  i32 v = point_volume(Object_Position[o]) / 5;
  // Faint hits are not played: a point volume of 14 gives 2 and stays silent, 15 gives 3 and
  // sounds.
  if (v > 2) play_sound(Hit_Sound_First, random_between(3000, 4000), v, 0, 0, 0);
}

// 1 when a contact of o with c stands (o's loop ends).
bool collide_pair(i32 o, i32 c) {
  i32 type = Object_Type_No[o], ct = Object_Type_No[c];
  // Objects of types 1 to 4 do not collide with one another.
  if (type >= 1 && type <= 4 && ct >= 1 && ct <= 4) return false;
  // Meeting boxes are enough to set off the arc; no exact test follows. Its own shooter doesn't
  // trigger it.
  if (type == DETONATOR) {
    if (c == Object_Shooter[o]) return false;
    start_electric_arc(o);
    Object_Speed[o] = 0;
    return false;
  }
  // These types harm everything whose box they meet and then go on, so one of them can hit several
  // objects in a single pass.
  if (type == 123 || type == 156 || type == 158) {
    if (Object_Takes_Damage[c] == 1) weapon_hit(Object_Shooter[o], c, o);
    return false;
  }
  if (ct == SHIELD) return false;
  if (ct == WORM_HOLE) {
    // The slot is made ready with its charge set before the effect is requested, so that the worm
    // hole works on an object that hasn't charged the effect itself.
    Effect_State[o][DEMATERIALISE_SLOT] = EFFECT_READY;
    Effect_Charge[o][DEMATERIALISE_SLOT] = 100;
    request_effect(o, DEMATERIALISE_SLOT, 0, 1);
    return false;
  }
  if (ct == WARP_FIELD) {
    if ((Object_Parent[c] == ROOT_PARENT || are_not_allied(c, o)) && is_mobile_unit(o)) {
      Object_Max_Speed[c] = 10;
      // The field takes 500 off the speed per contact but never stops or reverses the unit: 1200
      // becomes 700, 300 becomes 10 and -300 becomes -10. Speeds from -10 to 9 stay as they are.
      i32 &v = Object_Speed[o];
      if (v >= 10)
        v = v - 500 < 10 ? 10 : v - 500;
      else if (v < -10)
        v = v + 500 > -10 ? -10 : v + 500;
    }
    return false;
  }
  bool snap, hit;
  // The path test comes first, since only it yields a point to stop at; snap remembers that. If it
  // fails, an overlap at the present position still counts as a contact. Small objects are tried
  // as a sphere along the path and by faces for the overlap.
  if (Object_Rayon[c] >= SMALL_TARGET && Object_Max_Turn_Angle[c] < 1) {
    snap = hit = segment_hits_static_faces(o, c, 1);
    if (!hit) hit = sphere_touches_static_faces(o, c);
  } else if (Object_Rayon[c] >= SMALL_TARGET) {
    snap = hit = segment_hits_turning_faces(o, c, 1);
    if (!hit) hit = sphere_touches_turning_faces(o, c);
  } else {
    snap = hit = segment_passes_sphere(o, c);
    if (!hit) hit = sphere_touches_turning_faces(o, c);
  }
  if (!hit) return false;
  if (Object_Class[c] == CLASS_PICK_UP) {
    // Only the local player's root units collect. The pick-up is no obstacle, so the search goes
    // on.
    if (is_root_unit(o) && Object_Player_No[o] == Local_Player) pick_up_bonus(o, c);
    return false;
  }
  Damage dmg = collision_damage(o, c);
  if (!dmg.contact) return false;
  bool dropped = false;
  // Both sides are checked, because two kamikaze units may run into each other. The explosion
  // takes the place of the ordinary contact, so neither damage nor response follows.
  if (in_kamikaze_run(o)) {
    end_kamikaze_run(o);
    dropped = true;
  }
  if (in_kamikaze_run(c)) {
    end_kamikaze_run(c);
    dropped = true;
  }
  if (dropped) return false;
  resolve_contact(o, c, snap, clamp_to_i32(dmg.d));
  return true;
}

}  // namespace

// Unlike collide_shots, which keeps the nearest hit, this pass ends an object's search at the
// first contact that stands, in list order.
void collide_objects() {
  build_collider_list();
  update_collision_boxes();
  index_candidates();
  u32 n = active_count();
  for (u32 i = 0; i < n; ++i) {
    i32 o = static_cast<i32>(Active_Object_List[i]);
    if (!valid(o) || can_collide(o) != 1) continue;
    i32 type = Object_Type_No[o];
    // Mobile units are always tested; other objects only if their position has changed since the
    // previous step.
    bool moved = is_mobile_unit(o) || Object_Position[o][0] != Object_Previous_Position[o][0] ||
                 Object_Position[o][1] != Object_Previous_Position[o][1] ||
                 Object_Position[o][2] != Object_Previous_Position[o][2];
    if (Object_Class[o] == CLASS_WEAPON && type != DETONATOR) continue;
    // The listed types act on whatever touches them, so they are tested even at rest.
    if (!moved && type != 123 && type != 156 && type != 158 && type != DETONATOR) continue;
    set_up_object_path(o);
    i32 lo[3], hi[3];
    // Widened by the radius, so that objects brushed beside the centre's path are found as well.
    path_box(o, Object_Rayon[o], lo, hi);
    Nearest_Hit_Distance = NO_HIT_DISTANCE;
    for_each_meeting(lo, hi, [&](i32 c) {
      // A parent and its attached children overlap by design, so they are left out in both
      // directions.
      if (c == o || Object_Parent[c] == o || c == Object_Parent[o]) return false;
      return collide_pair(o, c);
    });
  }
}
