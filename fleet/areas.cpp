// The strategic areas of the fleets.
#include "fleet/areas.h"

#include <algorithm>

#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/ai.h"
#include "game/fleetrec.h"
#include "game/predicates.h"
#include "world/strategies.h"
#include "platform/startup.h"
#include "world/objects.h"

namespace {

constexpr u8 GATE_CLASS = 3;

i32 saturate(i64 v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<i32>(v);
}

// Exclusive end for object loops, capped so that a larger count cannot index past the object
// arrays.
u32 universe_end() {
  return Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS;
}

// approx_length3 is never below the largest coordinate difference, so a
// point that far off on one axis is out without the length.
bool inside(const i32 *point, const i32 *centre) {
  for (i32 k = 0; k < 3; ++k) {
    const i64 d = static_cast<i64>(point[k]) - centre[k];
    if (d >= AREA_RADIUS || d <= -AREA_RADIUS) return false;
  }
  // The axis test is only a box: differences of 40000 on all three axes pass it, although the
  // straight distance is about 69282, so the length decides.
  return point_gap(point, centre) < AREA_RADIUS;
}

bool is_resource_object(u32 o) {
  const i32 t = Object_Type_No[o];
  return t == ENERGY_GATE_TYPE || t == AMMO_GATE_TYPE || t == ENERGY_SOURCE_TYPE;
}
bool is_key_object(u32 o) {
  if (!Object_Active[o]) return false;
  if (Object_Type_No[o] == ENERGY_SOURCE_TYPE || Object_Class[o] == GATE_CLASS) return true;
  return object_is_attackable(static_cast<i32>(o)) && Object_To_Save[o] == 1;
}
bool is_plain_object(u32 o) {
  return Object_Active[o] && object_is_attackable(static_cast<i32>(o)) && Object_To_Save[o] != 1;
}
bool passes_seed_test(i32 pass, u32 o) {
  if (pass == 0) return is_resource_object(o);
  if (pass == 1) return is_key_object(o);
  return is_plain_object(o);
}

// Sets A and P of the area from one object standing in it.
void flag_by_side(i32 fleet, u32 area, i32 object) {
  Fleet_Record &f = Fleet[fleet];
  if (is_enemy(fleet, object)) f.Area_Flags[area] |= AREA_ENEMIES;
  if (is_allied_unit(fleet, object)) f.Area_Flags[area] |= AREA_ALLIES;
}

// Adds the side flags of a fresh area. Pass 0 and pass 1 both look at key objects, pass 2 at plain
// ones, and the scan starts at the seed, so objects with lower numbers are not visited here.
void flag_new_area(i32 fleet, i32 pass, u32 area, u32 seed) {
  Fleet_Record &f = Fleet[fleet];
  const u32 end = universe_end();
  for (u32 o = seed; o < end && !Quit_Flag; ++o) {
    if (!Object_Active[o] || !inside(Object_Position[o], f.Area_Centre[area])) continue;
    const bool passes = pass == 2 ? is_plain_object(o) : is_key_object(o);
    if (passes) flag_by_side(fleet, area, static_cast<i32>(o));
  }
  // A bare resource takes its side from the teleporters standing at it.
  if (f.Area_Flags[area] != AREA_RESOURCE) return;
  // Reached only when the scan above set neither side flag. It starts at First_System_Object, so
  // teleporters numbered below the seed count too.
  for (u32 o = First_System_Object; o < end && !Quit_Flag; ++o)
    if (Object_Active[o] && Object_Type_No[o] == LOCAL_TELEPORTER_TYPE && inside(Object_Position[o], f.Area_Centre[area]))
      flag_by_side(fleet, area, static_cast<i32>(o));
}

bool valid_fleet(i32 fleet) { return fleet >= 0 && fleet < NOF_FLEETS; }

}  // namespace

i32 point_gap(const i32 *a, const i32 *b) {
  return approx_length3(saturate(static_cast<i64>(b[0]) - a[0]), saturate(static_cast<i64>(b[1]) - a[1]),
                        saturate(static_cast<i64>(b[2]) - a[2]));
}

bool is_fleet_area(i32 fleet, i32 area) {
  // The fleet number is checked before it indexes Fleet, and NOF_AREAS bounds the area even if
  // Nof_Area were larger.
  return valid_fleet(fleet) && area >= 0 && area < NOF_AREAS && static_cast<u32>(area) < Fleet[fleet].Nof_Area;
}

// No enemies need 1 defender, 1 needs 3, 2 need 4 and 3 need 6.
i32 defenders_needed(i32 enemies) { return (enemies + 1) + ((enemies + 1) >> 1); }

i32 object_in_area(i32 object, i32 fleet, i32 area) {
  if (object < 0 || object >= MAX_OBJECTS || !is_fleet_area(fleet, area)) return 0;
  return inside(Object_Position[object], Fleet[fleet].Area_Centre[area]) ? 1 : 0;
}

i32 object_near_area(i32 object, i32 fleet, i32 area) {
  if (object < 0 || object >= MAX_OBJECTS || !is_fleet_area(fleet, area)) return 0;
  const i32 *centre = Fleet[fleet].Area_Centre[area];
  // A unit under way counts where it is heading, so it stops counting at the area it leaves unless
  // its target is there.
  const i32 *place = Object_Strategy[object] == STRATEGY_GO_TO_POINT ? Object_Destination[object] : Object_Position[object];
  if (inside(place, centre)) return 1;
  const i32 target = Object_Target[object];
  return target > 0 && is_universe_object(target) && inside(Object_Position[target], centre) ? 1 : 0;
}

void build_all_fleet_areas() {
  for (i32 f = 0; f < NOF_FLEETS; ++f)
    if (Fleet[f].Active == 1) build_fleet_areas(f);
}

// Seeds areas greedily in three passes: an object outside every area so far becomes the centre of
// a new one. Resources go first, so a key object within reach of a gate joins the gate's area and
// makes none. With seeds at x 0, 30000 and 60000 the second lies inside the first area and the
// third starts another, although the two spheres overlap.
void build_fleet_areas(i32 fleet) {
  if (!valid_fleet(fleet)) return;
  Fleet_Record &f = Fleet[fleet];
  f.Nof_Area = 0;
  const u32 end = universe_end();
  for (i32 pass = 0; pass < 3; ++pass) {
    if (pass == 2 && f.Nof_Area != 0) break;
    for (u32 o = First_System_Object; o < end && !Quit_Flag; ++o) {
      if (!passes_seed_test(pass, o)) continue;
      bool belongs = false;
      for (u32 a = 0; a < f.Nof_Area && !belongs; ++a) belongs = inside(Object_Position[o], f.Area_Centre[a]);
      // The arrays hold 73 areas; further seeds make none.
      if (belongs || f.Nof_Area >= static_cast<u32>(NOF_AREAS)) continue;
      const u32 a = f.Nof_Area++;
      for (i32 k = 0; k < 3; ++k) f.Area_Centre[a][k] = Object_Position[o][k];
      f.Area_Flags[a] = pass == 0 ? AREA_RESOURCE : 0;
      // Teleporter marks are only cleared here; mark_area_teleporters has to run after a build to
      // fill them.
      f.Area_Allied_Teleporter[a] = f.Area_Enemy_Teleporter[a] = 0;
      // Needs the centre and the flags set above, since it measures from the one and ORs into the
      // other.
      flag_new_area(fleet, pass, a, o);
    }
  }
  count_area_units(fleet);
}

// Works the marks out afresh: the object loop only ever sets them to 1, so both arrays of every
// active fleet must be zeroed first.
void mark_area_teleporters() {
  for (i32 f = 0; f < NOF_FLEETS; ++f) {
    if (Fleet[f].Active != 1) continue;
    for (i32 a = 0; a < NOF_AREAS; ++a) Fleet[f].Area_Allied_Teleporter[a] = Fleet[f].Area_Enemy_Teleporter[a] = 0;
  }
  const u32 end = universe_end();
  for (u32 o = First_System_Object; o < end && !Quit_Flag; ++o) {
    if (!Object_Active[o] || Object_Type_No[o] != LOCAL_TELEPORTER_TYPE) continue;
    const u32 owner = Object_Fleet_No[o];
    for (i32 f = 0; f < NOF_FLEETS; ++f) {
      Fleet_Record &fr = Fleet[f];
      if (fr.Active != 1 || owner == static_cast<u32>(f)) continue;
      for (u32 a = 0; a < fr.Nof_Area && a < static_cast<u32>(NOF_AREAS); ++a) {
        if (!(fr.Area_Flags[a] & AREA_RESOURCE) || !object_near_area(static_cast<i32>(o), f, static_cast<i32>(a))) continue;
        // The range test guards Ally[owner]; an owner outside the fleets therefore counts as an
        // enemy teleporter.
        if (owner < static_cast<u32>(NOF_FLEETS) && fr.Ally[owner] == 1)
          fr.Area_Allied_Teleporter[a] = 1;
        else
          fr.Area_Enemy_Teleporter[a] = 1;
      }
    }
  }
}

namespace {

// object_near_area of a counted own unit for each area below n.
void mark_near_areas(i32 fleet, i32 object, u32 n, bool *near) {
  // Must follow the same rule as object_near_area and the own-unit branch of count_area_units; a
  // change to one belongs in all three.
  const Fleet_Record &f = Fleet[fleet];
  const i32 *place = Object_Strategy[object] == STRATEGY_GO_TO_POINT ? Object_Destination[object] : Object_Position[object];
  const i32 target = Object_Target[object];
  const i32 *aim = target > 0 && is_universe_object(target) ? Object_Position[target] : nullptr;
  for (u32 a = 0; a < n; ++a) near[a] = inside(place, f.Area_Centre[a]) || (aim && inside(aim, f.Area_Centre[a]));
}

u32 areas_of(i32 fleet) { return Fleet[fleet].Nof_Area < static_cast<u32>(NOF_AREAS) ? Fleet[fleet].Nof_Area : NOF_AREAS; }

}  // namespace

void own_unit_areas(i32 fleet, i32 object, bool *near) {
  for (i32 a = 0; a < NOF_AREAS; ++a) near[a] = false;
  if (!valid_fleet(fleet) || object < static_cast<i32>(First_System_Object) || static_cast<u32>(object) >= universe_end())
    return;
  // These are the filters count_area_units applies to own units, so the two agree on who counts.
  if (!Object_Active[object] || !is_root_unit(object) || Object_Fleet_No[object] != fleet || !is_ship_or_cannon(object))
    return;
  mark_near_areas(fleet, object, areas_of(fleet), near);
}

void count_area_units(i32 fleet) {
  if (!valid_fleet(fleet)) return;
  Fleet_Record &f = Fleet[fleet];
  const u32 n = areas_of(fleet);
  i64 sum[NOF_AREAS][3] = {};
  for (u32 a = 0; a < n; ++a) f.Area_Own_Units[a] = f.Area_Enemy_Units[a] = 0;
  const u32 end = universe_end();
  // The areas by their centres on the axis they spread most along: a unit
  // is looked for only in those less than a radius away on it (the sums do
  // not depend on order).
  i32 axis = 0;
  // Starting at -1 lets axis 0 win even when all centres coincide and the spread is 0.
  i64 widest = -1;
  for (i32 k = 0; k < 3 && n > 0; ++k) {
    i64 lo = f.Area_Centre[0][k], hi = lo;
    for (u32 a = 1; a < n; ++a) lo = std::min<i64>(lo, f.Area_Centre[a][k]), hi = std::max<i64>(hi, f.Area_Centre[a][k]);
    if (hi - lo > widest) widest = hi - lo, axis = k;
  }
  u32 by_axis[NOF_AREAS];
  i32 at[NOF_AREAS];
  for (u32 a = 0; a < n; ++a) by_axis[a] = a;
  std::sort(by_axis, by_axis + n, [&](u32 p, u32 q) { return f.Area_Centre[p][axis] < f.Area_Centre[q][axis]; });
  for (u32 k = 0; k < n; ++k) at[k] = f.Area_Centre[by_axis[k]][axis];
  // The sorted places of the areas whose centre is less than a radius
  // away from a point on that axis.
  auto first_within = [&](const i32 *point) {
    // upper_bound skips centres at exactly one radius, matching the strict test in inside. For a
    // point at 100000 the candidates run from 50001 to 149999, where within stops.
    return static_cast<u32>(std::upper_bound(at, at + n, static_cast<i64>(point[axis]) - AREA_RADIUS,
                                             [](i64 v, i32 c) { return v < c; }) - at);
  };
  auto within = [&](u32 k, const i32 *point) { return k < n && at[k] < static_cast<i64>(point[axis]) + AREA_RADIUS; };
  // An own unit counts once in each area near its place or its target's
  // (the mark is the object's number plus one).
  u32 counted_by[NOF_AREAS];
  for (u32 a = 0; a < n; ++a) counted_by[a] = 0;
  for (u32 u = First_System_Object; u < end && !Quit_Flag; ++u) {
    const i32 o = static_cast<i32>(u);
    if (!Object_Active[o] || !is_root_unit(o)) continue;
    const bool own = Object_Fleet_No[o] == fleet;
    if (own) {
      if (!is_ship_or_cannon(o)) continue;
      const i32 *place = Object_Strategy[o] == STRATEGY_GO_TO_POINT ? Object_Destination[o] : Object_Position[o];
      const i32 target = Object_Target[o];
      const i32 *aim = target > 0 && is_universe_object(target) ? Object_Position[target] : nullptr;
      // Both points go through one loop; a unit whose place and target lie in the same area finds
      // its mark on the second and is not counted twice.
      for (const i32 *point : {place, aim}) {
        if (!point) continue;
        for (u32 k = first_within(point); within(k, point); ++k) {
          const u32 a = by_axis[k];
          if (counted_by[a] == u + 1 || !inside(point, f.Area_Centre[a])) continue;
          counted_by[a] = u + 1;
          ++f.Area_Own_Units[a];
        }
      }
    } else if (is_enemy(fleet, o)) {
      // Enemies count by position alone, and one point meets each area once, so no mark is needed.
      for (u32 k = first_within(Object_Position[o]); within(k, Object_Position[o]); ++k) {
        const u32 a = by_axis[k];
        if (!inside(Object_Position[o], f.Area_Centre[a])) continue;
        ++f.Area_Enemy_Units[a];
        for (i32 k = 0; k < 3; ++k) sum[a][k] += Object_Position[o][k];
      }
    }
  }
  // The mean position of the counted enemies, rounded toward zero: x values 100 and 201 give 150.
  // An area without enemies gets 0 instead of a division by zero.
  for (u32 a = 0; a < n; ++a)
    for (i32 k = 0; k < 3; ++k)
      f.Area_Enemy_Centre[a][k] = f.Area_Enemy_Units[a] ? static_cast<i32>(sum[a][k] / f.Area_Enemy_Units[a]) : 0;
}
