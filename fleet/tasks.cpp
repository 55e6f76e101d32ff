// The standing tasks of the computer fleets and the unit assignment.
#include "fleet/tasks.h"

#include <algorithm>
#include <vector>

#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "fleet/fleetdef.h"
#include "fleet/team_orders.h"
#include "fleet/areas.h"
#include "fleet/fleet_ai.h"
#include "fleet/units.h"
#include "game/ai.h"
#include "game/fleetrec.h"
#include "game/freespot.h"
#include "game/orders.h"
#include "game/predicates.h"
#include "world/strategies.h"
#include "graphics/messages.h"
#include "platform/startup.h"
#include "world/objects.h"
#include "world/trees.h"

// The object the type scan stopped at last. The first and next searches share it, so two scans
// cannot be interleaved.
i32 Type_Scan_Object = 0;

namespace {

// An allied area counts as threatened when its nearest enemy is closer to the centre than this.
constexpr i32 GUARD_REACH = 150000;
// How far from a resource area's centre a teleporter is told to stand, on the side it comes from.
constexpr i32 TELEPORTER_STAND_OFF = 25000;

bool valid_fleet(i32 fleet) { return fleet >= 0 && fleet < NOF_FLEETS; }

u32 universe_end() {
  return Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS;
}

// Clamped so that loops over a fleet's areas stay inside arrays of NOF_AREAS entries, such as
// moved and covered.
u32 area_count(i32 fleet) {
  return Fleet[fleet].Nof_Area < static_cast<u32>(NOF_AREAS) ? Fleet[fleet].Nof_Area : NOF_AREAS;
}

bool has_flag(i32 fleet, u32 area, u32 flag) { return (Fleet[fleet].Area_Flags[area] & flag) != 0; }

bool near_any_area(i32 object, i32 fleet) {
  for (u32 a = 0; a < area_count(fleet); ++a)
    if (object_near_area(object, fleet, static_cast<i32>(a))) return true;
  return false;
}

// The candidates one source may take, nearest first and in list order
// among equal gaps. Within a source nothing that a gap or a rule reads
// changes but the units it takes, and each unit taken leaves the
// candidates (the counts are settled after the source), so the nearest
// left is the next in this order.
class Nearest_Order {
 public:
  // gap(o): the candidate's gap, or -1 when the source may not take it.
  template <typename Gap>
  void begin(Gap gap) {
    by_gap_.clear();
    next_ = 0;
    for (i32 k = 0; k < Nof_Task_Candidate; ++k) {
      const i32 o = static_cast<i32>(Task_Candidate[k]);
      if (!is_universe_object(o)) continue;
      const i32 g = gap(o);
      // Candidates the source may not take are left out here, so take never has to test the rule
      // again.
      if (g >= 0) by_gap_.push_back({g, o});
    }
    std::stable_sort(by_gap_.begin(), by_gap_.end(), [](const Entry &a, const Entry &b) { return a.gap < b.gap; });
    // The candidate count shows later whether the unit last given was really taken.
    left_ = Nof_Task_Candidate;
  }
  // The nearest candidate left, -1 none.
  i32 take() {
    // The last one given is still a candidate (it was not taken after
    // all): it is still the nearest.
    if (next_ > 0 && Nof_Task_Candidate == left_) return by_gap_[next_ - 1].object;
    // Say 5 candidates are left and A is given. If A joins the task the count falls to 4 and the
    // next call moves on to B; if it is still 5, the test above gives A again.
    left_ = Nof_Task_Candidate;
    return next_ < by_gap_.size() ? by_gap_[next_++].object : -1;
  }

 private:
  struct Entry {
    i32 gap, object;
  };
  std::vector<Entry> by_gap_;
  size_t next_ = 0;
  i32 left_ = 0;
};
// One shared order whose buffer is reused. Each begin discards the previous source, so a source
// must be finished before the next one starts.
Nearest_Order Source;

void send_unit(const i32 *point, i32 fleet, i32 place, i32 unit) {
  Object_Acceptable_Damage[unit] = 100;
  set_strategy(unit, STRATEGY_GO_TO_POINT);
  // The free spot is written straight into the unit's destination, so units sent to the same point
  // need not pile up on it.
  find_free_spot(point, Object_Destination[unit], unit);
  // Joining the task comes last and takes the unit off the candidates, which is how Source.take
  // sees that it may move on.
  add_unit_to_task(fleet, place, unit);
}

// What the area counts are known to be. A recount after every source that
// took units is the rule, but within one executor nothing changes between
// sources except the units it sends itself: once a recount has been made
// there, each later recount is the last one plus what those units changed.
struct Count_State {
  bool tracking = false;   // inside an executor that knows its changes
  i32 fresh_fleet = -1;    // whose counts equal a recount now
};
Count_State Counts;

// Turns the tracking on for the length of one executor and off again on every return path. Scopes
// must not nest: the end of an inner one would clear the state of the outer one.
class Count_Scope {
 public:
  Count_Scope() { Counts = {true, -1}; }
  ~Count_Scope() { Counts = {}; }
  // Copying is forbidden because the end of a copy would switch the tracking off while the
  // executor still runs.
  Count_Scope(const Count_Scope &) = delete;
  Count_Scope &operator=(const Count_Scope &) = delete;
};

// The counts after a source that took units; moved holds per area the
// change of own units the sent ones made.
void settle_counts(i32 fleet, const i32 *moved) {
  if (Counts.tracking && Counts.fresh_fleet == fleet && !Quit_Flag) {
    // The change may be negative, and unsigned addition handles that by wrapping: 5 plus the cast
    // of -1 gives 4.
    for (u32 a = 0; a < area_count(fleet); ++a) Fleet[fleet].Area_Own_Units[a] += static_cast<u32>(moved[a]);
    return;
  }
  count_area_units(fleet);
  // A count made while quitting may be cut short, so it is not taken as a base for later changes.
  if (Counts.tracking && !Quit_Flag) Counts.fresh_fleet = fleet;
}

// One source of add_units_to_task: units chosen one by one by the rule.
template <typename Rule>
i32 take_from_source(const i32 *point, i32 fleet, i32 place, i32 count, i32 *moved, Rule rule) {
  // Between the searches only the units sent change.
  Spot_Search_Run run;
  Source.begin([&](i32 o) { return Object_Target[o] == 0 && rule(o) ? point_gap(Object_Position[o], point) : -1; });
  i32 taken = 0;
  while (taken < count && !Quit_Flag) {
    const i32 unit = Source.take();
    if (unit < 0) break;
    bool before[NOF_AREAS], after[NOF_AREAS];
    // Must be read before send_unit, which changes what the unit counts for. A unit that counted
    // for area 2 before and area 5 after adds -1 to the first and +1 to the second.
    own_unit_areas(fleet, unit, before);
    send_unit(point, fleet, place, unit);
    own_unit_areas(fleet, unit, after);
    for (i32 a = 0; a < NOF_AREAS; ++a) moved[a] += static_cast<i32>(after[a]) - static_cast<i32>(before[a]);
    ++taken;
  }
  return taken;
}

i32 health_of(i32 object) { return get_health_percent(object); }

bool slot_template_is_teleporter(i32 fleet, i32 slot) {
  const u32 t = Fleet[fleet].Unit_Object_No[slot];
  // The range is tested first, so an empty or stale slot number never indexes the object table.
  return t >= 2 && t < universe_end() && Object_Type_No[t] == LOCAL_TELEPORTER_TYPE;
}

}  // namespace

// ---------------------------------------------------------------- searches

i32 first_fleet_object_of_type(i32 fleet, i32 type) {
  // Set one before the first object, because the next search steps forward before it looks.
  Type_Scan_Object = static_cast<i32>(First_System_Object) - 1;
  return next_fleet_object_of_type(fleet, type);
}

i32 next_fleet_object_of_type(i32 fleet, i32 type) {
  const i32 end = static_cast<i32>(universe_end());
  i32 o = Type_Scan_Object < static_cast<i32>(First_System_Object) - 1 ? static_cast<i32>(First_System_Object) - 1
                                                                       : Type_Scan_Object;
  for (++o; o < end; ++o)
    if (Object_Active[o] && Object_Type_No[o] == type && Object_Fleet_No[o] == fleet) break;
  // When nothing is left the cursor goes to the universe's object count, so a further call again
  // finds nothing. Callers tell the end by testing whether the result is a universe object.
  Type_Scan_Object = o < end ? o : static_cast<i32>(Nof_Universe_Object);
  return Type_Scan_Object;
}

namespace {

// The active enemies of the fleet in object order, for look-ups in a row
// between which nothing is switched on or off, moves or changes side.
const std::vector<i32> &enemies_of(i32 fleet) {
  // One list serves all fleets and callers: a returned reference shows new contents after the next
  // call, so use it up before asking for another fleet.
  static std::vector<i32> list;
  list.clear();
  const u32 end = universe_end();
  for (u32 u = First_System_Object; u < end && !Quit_Flag; ++u)
    if (Object_Active[u] && is_enemy(fleet, static_cast<i32>(u))) list.push_back(static_cast<i32>(u));
  return list;
}

// The first of them nearest to the point, -1 none.
i32 nearest_of(const std::vector<i32> &objects, const i32 *point) {
  i32 best = -1, best_gap = 0;
  for (i32 o : objects) {
    const i32 gap = point_gap(Object_Position[o], point);
    // The strict comparison keeps the earlier object when two are equally near, so the result
    // depends only on the object order.
    if (best < 0 || gap < best_gap) best = o, best_gap = gap;
  }
  return best;
}

}  // namespace

i32 nearest_enemy_to_point(const i32 *point, i32 fleet) { return nearest_of(enemies_of(fleet), point); }

i32 nearest_attacker_of(i32 object) {
  if (!is_universe_object(object)) return -1;
  i32 best = -1, best_gap = 0;
  const u32 end = universe_end();
  for (u32 u = First_System_Object; u < end && !Quit_Flag; ++u) {
    const i32 o = static_cast<i32>(u);
    if (!Object_Active[o] || Object_Target[o] != object || !is_enemy(Object_Fleet_No[object], o)) continue;
    const i32 gap = point_gap(Object_Position[o], Object_Position[object]);
    if (best < 0 || gap < best_gap) best = o, best_gap = gap;
  }
  return best;
}

i32 weakest_fixed_unit_in_area(i32 fleet, i32 area) {
  if (!is_fleet_area(fleet, area)) return -1;
  // Starts above 100 percent so that an undamaged unit can be chosen as well.
  i32 best = -1, best_health = 101;
  const u32 end = universe_end();
  for (u32 u = First_System_Object; u < end && !Quit_Flag; ++u) {
    const i32 o = static_cast<i32>(u);
    if (!Object_Active[o] || Object_Parent[o] != ROOT_PARENT || Object_Fleet_No[o] != fleet) continue;
    // A top speed of zero marks a unit as fixed. It must also be attackable and stand inside the
    // area.
    if (Object_Max_Speed[o] != 0 || !object_is_attackable(o) || !object_in_area(o, fleet, area)) continue;
    const i32 h = health_of(o);
    if (h < best_health) best = o, best_health = h;
  }
  return best;
}

i32 count_combat_units(i32 fleet) {
  i32 n = 0;
  const u32 end = universe_end();
  for (u32 o = First_System_Object; o < end && !Quit_Flag; ++o)
    if (Object_Active[o] && Object_Parent[o] == ROOT_PARENT && Object_Fleet_No[o] == fleet &&
        (Object_Class[o] == 6 || Object_Class[o] == 8))
      ++n;
  return n;
}

i32 count_root_combat_units(i32 fleet) {
  i32 n = 0;
  const u32 end = universe_end();
  for (u32 u = First_System_Object; u < end && !Quit_Flag; ++u) {
    const i32 o = static_cast<i32>(u);
    if (Object_Active[o] && Object_Fleet_No[o] == fleet && is_root_unit(o) && is_ship_or_cannon(o)) ++n;
  }
  return n;
}

i32 count_engaged_units(i32 fleet) {
  i32 n = 0;
  const u32 end = universe_end();
  for (u32 o = First_System_Object; o < end && !Quit_Flag; ++o)
    if (Object_Active[o] && Object_Parent[o] == ROOT_PARENT && Object_Fleet_No[o] == fleet &&
        (Object_Class[o] == 6 || Object_Class[o] == 8) && Object_Target[o] != 0)
      ++n;
  return n;
}

i32 count_hostile_units(i32 fleet) {
  i32 n = 0;
  const u32 end = universe_end();
  for (u32 u = First_System_Object; u < end && !Quit_Flag; ++u) {
    const i32 o = static_cast<i32>(u);
    if (Object_Active[o] && is_root_unit(o) && is_enemy(fleet, o)) ++n;
  }
  return n;
}

i32 allied_credits(i32 fleet) {
  if (!valid_fleet(fleet)) return 0;
  i64 sum = 0;
  for (i32 g = 0; g < NOF_FLEETS; ++g)
    if (Fleet[g].Active == 1 && Fleet[fleet].Ally[g] == 1) sum += Fleet[g].Cdt_Left;
  // The sum is kept in 64 bits and limited to the range of the result, so several rich allies
  // cannot turn it negative.
  return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<i32>(sum);
}

i32 teleporter_slot(i32 fleet) {
  if (!valid_fleet(fleet) || Fleet[fleet].Race >= static_cast<u32>(NOF_RACES)) return -1;
  const u32 slot = Race_Unit_Slot_By_Object_Type[Fleet[fleet].Race][LOCAL_TELEPORTER_TYPE];
  // The race table alone is not enough: the fleet's own template in that slot must also be a
  // teleporter, otherwise there is no slot to build from.
  if (slot >= static_cast<u32>(NOF_FLEET_SLOTS) || !slot_template_is_teleporter(fleet, static_cast<i32>(slot))) return -1;
  return static_cast<i32>(slot);
}

// ---------------------------------------------------------------- assignment

i32 add_units_to_task(const i32 *point, i32 fleet, i32 place, i32 count) {
  if (!valid_fleet(fleet) || !fleet_task(fleet, place)) return 0;
  const u32 areas = area_count(fleet);
  i32 total = 0;
  // Holds the area changes of one source and is cleared for each, because settle_counts adds them
  // on top of counts that already include the earlier sources.
  i32 moved[NOF_AREAS];
  // 1: units at the point.
  if (count > 0) {
    i32 taken = 0;
    for (i32 &m : moved) m = 0;
    for (u32 a = 0; a < areas && taken < count && !Quit_Flag; ++a) {
      // Only areas whose centre lies within AREA_RADIUS of the point count as being at it.
      if (point_gap(Fleet[fleet].Area_Centre[a], point) > AREA_RADIUS) continue;
      const i32 area = static_cast<i32>(a);
      taken += take_from_source(point, fleet, place, count - taken, moved,
                                [&](i32 o) { return object_near_area(o, fleet, area) != 0; });
    }
    // Settled before the later sources run, because the last one compares Area_Own_Units with the
    // defenders an area needs.
    if (taken > 0) settle_counts(fleet, moved);
    total += taken;
  }
  // 2: units in open space.
  if (total < count) {
    for (i32 &m : moved) m = 0;
    const i32 taken =
        take_from_source(point, fleet, place, count - total, moved, [&](i32 o) { return !near_any_area(o, fleet); });
    if (taken > 0) settle_counts(fleet, moved);
    total += taken;
  }
  // 3: units of quiet allied areas.
  if (total < count) {
    for (i32 &m : moved) m = 0;
    const i32 taken = take_from_source(point, fleet, place, count - total, moved, [&](i32 o) {
      for (u32 a = 0; a < areas; ++a)
        if (has_flag(fleet, a, AREA_ALLIES) && Fleet[fleet].Area_Enemy_Units[a] == 0 &&
            object_near_area(o, fleet, static_cast<i32>(a)))
          return true;
      return false;
    });
    if (taken > 0) settle_counts(fleet, moved);
    total += taken;
  }
  // 4: units of allied areas that hold more than they need.
  if (total < count) {
    for (i32 &m : moved) m = 0;
    const i32 taken = take_from_source(point, fleet, place, count - total, moved, [&](i32 o) {
      for (u32 a = 0; a < areas; ++a) {
        const i64 own = Fleet[fleet].Area_Own_Units[a];
        // An area's last unit is never offered, even when no enemy is near and nobody is needed.
        if (has_flag(fleet, a, AREA_ALLIES) && own > 1 &&
            own > defenders_needed(static_cast<i32>(Fleet[fleet].Area_Enemy_Units[a] & 0x3FFFFFFF)) &&
            object_near_area(o, fleet, static_cast<i32>(a)))
          return true;
      }
      return false;
    });
    if (taken > 0) settle_counts(fleet, moved);
    total += taken;
  }
  return total;
}

i32 take_units_at_area(i32 area, i32 fleet, i32 place, i32 count) {
  if (!is_fleet_area(fleet, area) || !fleet_task(fleet, place)) return 0;
  const i32 *centre = Fleet[fleet].Area_Centre[area];
  // Unlike the sources above, this accepts units that already have a target. They are on the spot,
  // so they join the task without a new destination or strategy.
  Source.begin([&](i32 o) { return object_near_area(o, fleet, area) ? point_gap(Object_Position[o], centre) : -1; });
  i32 taken = 0;
  while (taken < count && !Quit_Flag) {
    const i32 best = Source.take();
    if (best < 0) break;
    add_unit_to_task(fleet, place, best);
    ++taken;
  }
  // Joining the task moves nobody.
  const i32 moved[NOF_AREAS] = {};
  if (taken > 0) settle_counts(fleet, moved);
  return taken;
}

// ---------------------------------------------------------------- executors

void run_task_place_units(i32 fleet) {
  // The slot search also checks the fleet and race numbers, so both can be used as indices below.
  const i32 slot = teleporter_slot(fleet);
  if (slot < 0) return;   // the race builds no teleporter
  Fleet_Record &f = Fleet[fleet];
  const u32 unit_type = Race_Unit_Type_By_Object_Type[f.Race][LOCAL_TELEPORTER_TYPE];
  const u32 areas = area_count(fleet);
  // Marks the resource areas where one of the fleet's own teleporters stands.
  bool covered[NOF_AREAS] = {};
  const u32 n = f.Units_By_Slot[slot];
  bool all_placed = true;
  for (u32 i = 0; i < n && !Quit_Flag; ++i) {
    const i32 t = i == 0 ? first_fleet_object_of_type(fleet, LOCAL_TELEPORTER_TYPE)
                         : next_fleet_object_of_type(fleet, LOCAL_TELEPORTER_TYPE);
    if (!is_universe_object(t)) continue;
    bool done = false;
    for (u32 a = 0; a < areas && !done; ++a) {
      if (!has_flag(fleet, a, AREA_RESOURCE) || covered[a] || !object_near_area(t, fleet, static_cast<i32>(a))) continue;
      // One teleporter covers one area and an area is covered once, so a second one standing at
      // the same resource is sent on.
      covered[a] = true;
      done = true;
    }
    if (done) continue;
    all_placed = false;
    // Sent on: the nearest uncovered resource without an allied teleporter,
    // one without an enemy teleporter first.
    i32 free_area = -1, contested_area = -1, free_gap = 0, contested_gap = 0;
    for (u32 a = 0; a < areas; ++a) {
      if (!has_flag(fleet, a, AREA_RESOURCE) || covered[a] || f.Area_Allied_Teleporter[a]) continue;
      const i32 gap = point_gap(Object_Position[t], f.Area_Centre[a]);
      // The references choose which pair of best values this area competes in, so contested and
      // free areas are ranked apart in one pass.
      i32 &best = f.Area_Enemy_Teleporter[a] ? contested_area : free_area;
      i32 &best_gap = f.Area_Enemy_Teleporter[a] ? contested_gap : free_gap;
      if (best < 0 || gap < best_gap) best = static_cast<i32>(a), best_gap = gap;
    }
    const i32 area = free_area >= 0 ? free_area : contested_area;
    if (area < 0) continue;
    const i32 *centre = f.Area_Centre[area];
    i32 stand[3];
    point_towards(stand, TELEPORTER_STAND_OFF, centre, Object_Position[t]);
    // The stand-off point is the starting value; the unit is set moving only if a free spot near
    // it is found.
    for (i32 k = 0; k < 3; ++k) Object_Destination[t][k] = stand[k];
    if (find_free_spot(stand, Object_Destination[t], t))
      set_strategy(t, STRATEGY_GO_TO_POINT);
    else
      log_message("ERR: Could not find any spot close to area %ld at %ld %ld %ld ", static_cast<long>(area),
                  static_cast<long>(centre[0]), static_cast<long>(centre[1]), static_cast<long>(centre[2]));
  }
  // With one already in production nothing more is bought.
  if (f.Production_Count[slot] != 0) return;
  if (n == 0) {
    const i64 price = unit_type < static_cast<u32>(NOF_UNIT_TYPES) ? f.Unit_Cost[unit_type] : 0;
    // The first teleporter waits for ample funds: at a price of 300 the fleet needs more than 3000
    // credits.
    if (f.Cdt_Left > 10 * price) buy_unit(fleet, slot);
    return;
  }
  // No further one is bought while a teleporter still has to reach a resource.
  if (!all_placed) return;
  i32 free_areas = 0, contested = 0;
  for (u32 a = 0; a < areas; ++a) {
    if (!has_flag(fleet, a, AREA_RESOURCE) || covered[a] || f.Area_Allied_Teleporter[a]) continue;
    if (f.Area_Enemy_Teleporter[a])
      ++contested;
    else
      ++free_areas;
  }
  if (free_areas > 0)
    buy_unit(fleet, slot);
  else if (contested > 1 && random_between(0, 7) == 0)
    buy_unit(fleet, slot);
}

void run_task_production(i32 fleet) {
  if (!valid_fleet(fleet)) return;
  Fleet_Record &f = Fleet[fleet];
  if (f.Nof_Units >= f.Max_Units) return;
  const i32 max_units = static_cast<i32>(f.Max_Units > 0x7FFFFFFFu ? 0x7FFFFFFFu : f.Max_Units);
  // The factors are 2.30 fractions, about 0.4 for slots 1 to 3 and 0.1 for the others: with at
  // most 50 units, each of the first three has a share of 20.
  const u32 light_share = static_cast<u32>(mul_2_30(429496730, max_units));
  const u32 heavy_share = static_cast<u32>(mul_2_30(107374182, max_units));
  i32 s = random_between(1, 9);
  if (s < 1 || s > 9) s = 1;
  // Starts at a random slot and tries each of the nine once, wrapping after 9: from 8 it goes 8,
  // 9, 1, up to 7. The first slot that qualifies gets the one purchase of this run.
  for (i32 tries = 0; tries < 9; ++tries, s = s == 9 ? 1 : s + 1) {
    const u32 share = s <= 3 ? light_share : heavy_share;
    // The share is compared before buying, so a slot holding exactly its share may still get one
    // more.
    if (unit_slot_available(fleet, s) && f.Production_Count[s] <= 1 && f.Units_By_Slot[s] <= share) {
      buy_unit(fleet, s);
      return;
    }
  }
}

void run_task_upgrade(i32 fleet) {
  if (!valid_fleet(fleet)) return;
  // One of the two groups is drawn first with equal chance, then an upgrade within it.
  const i32 u = random_between(1, 2) == 1 ? random_between(2, 10) : random_between(11, 20);
  if (u < 0 || u >= NOF_UPGRADES) return;
  const i32 steps = static_cast<i32>(Upgrade_Definition.Nof_Upgrade[u] > 8 ? 8 : Upgrade_Definition.Nof_Upgrade[u]);
  if (steps < 1) return;   // nothing to raise
  if (Upgrade_Definition.Upgrade_Prereq[u] == 1) {
    // This kind is given a level between 1 and the last step. With fewer than three steps the draw
    // is skipped and level 1 is used.
    set_upgrade_level(fleet, u, steps < 3 ? 1 : random_between(1, steps - 1));
    return;
  }
  const i32 s = random_between(0, steps - 1);
  if (s < 0 || s >= NOF_UPGRADE_STEPS) return;
  // Here a single step is picked on its own; if it is done or ordered already, this run changes
  // nothing.
  if (!Fleet[fleet].Upgrade_Done[u][s] && !Fleet[fleet].Upgrade_Ordered[u][s]) set_upgrade_level(fleet, u, s);
}

void run_task_defend(i32 fleet, i32 place) {
  Fleet_Task *task = fleet_task(fleet, place);
  if (!task) return;
  Count_Scope scope;
  task->Wanted = 0;
  Fleet_Record &f = Fleet[fleet];
  for (u32 a = 0; a < area_count(fleet) && !Quit_Flag; ++a) {
    if (!has_flag(fleet, a, AREA_ALLIES) || f.Area_Enemy_Units[a] < 1) continue;
    const i32 area = static_cast<i32>(a);
    // The mask keeps the unsigned count positive when it is cast to a signed number.
    const i32 need = defenders_needed(static_cast<i32>(f.Area_Enemy_Units[a] & 0x3FFFFFFF));
    // Units already at the area join first, and only the shortfall is fetched: with 6 needed and 4
    // on the spot, 2 are sent towards the enemies' centre.
    const i32 missing = need - take_units_at_area(area, fleet, place, need);
    if (missing > 0) add_units_to_task(f.Area_Enemy_Centre[a], fleet, place, missing);
    if (task->Nof_Unit < 1) continue;
    // Read anew for each area, after its units were sent. The list stays valid to the end of the
    // pass, as nothing below refills it.
    const std::vector<i32> &enemies = enemies_of(fleet);
    const i32 nearest_to_centre = nearest_of(enemies, f.Area_Centre[a]);
    i32 enemy = nearest_to_centre;
    const i32 victim = weakest_fixed_unit_in_area(fleet, area);
    if (victim >= 0) {
      // The weakest fixed unit decides the target: first its nearest attacker, and if nobody
      // attacks it, the enemy nearest to it.
      enemy = nearest_attacker_of(victim);
      if (enemy < 0) enemy = nearest_of(enemies, Object_Position[victim]);
    }
    i32 counted = 0;
    for (i32 k = 0; k < task->Nof_Unit && k < MAX_TASK_UNITS && counted < need && !Quit_Flag; ++k) {
      const i32 unit = static_cast<i32>(task->Unit[k]);
      // Skips task members that are away from this area or already fighting, so they do not use up
      // the number needed.
      if (!is_universe_object(unit) || !object_near_area(unit, fleet, area) || Object_Target[unit] != 0) continue;
      // Each unit draws for itself, which splits the defence between the two targets. Without a
      // fixed unit to protect both are the same enemy.
      const i32 target = random_between(0, 1) == 0 ? enemy : nearest_to_centre;
      if (is_universe_object(target)) order_unit_attack(target, unit);
      ++counted;
    }
    Counts.fresh_fleet = -1;   // the attack orders change what the units count for
  }
}

void run_task_guard(i32 fleet, i32 place) {
  Fleet_Task *task = fleet_task(fleet, place);
  if (!task) return;
  Count_Scope scope;
  task->Wanted = 0;
  const i32 n = count_combat_units(fleet);
  // From four units on the share is five sixteenths, rounded down: 20 units give 6. One to three
  // units give 1, where the formula would give none.
  i32 share = n == 0 ? 0 : n <= 3 ? 1 : (5 * n) >> 4;
  if (share == 0) return;
  Fleet_Record &f = Fleet[fleet];
  bool threatened[NOF_AREAS] = {};
  i32 t = 0;
  // One list serves the whole loop below, since nothing is sent until all areas have been judged.
  const std::vector<i32> &enemies = enemies_of(fleet);
  for (u32 a = 0; a < area_count(fleet); ++a) {
    if (!has_flag(fleet, a, AREA_ALLIES)) continue;
    const i32 e = nearest_of(enemies, f.Area_Centre[a]);
    threatened[a] = is_universe_object(e) && point_gap(Object_Position[e], f.Area_Centre[a]) < GUARD_REACH;
    if (threatened[a]) ++t;
  }
  if (t == 0) return;
  // Adding one makes the shares cover the rounding loss, so the earlier areas are served first: 6
  // units for 4 areas give 2, 2, 2 and none.
  const i32 per = share / t + 1;
  for (u32 a = 0; a < area_count(fleet) && !Quit_Flag; ++a) {
    if (!threatened[a]) continue;
    const i32 k = per < share ? per : share;
    // Only units really sent are deducted, so what one area could not get remains for the next.
    if (k > 0) share -= add_units_to_task(f.Area_Centre[a], fleet, place, k);
  }
}

void run_task_spread(i32 fleet, i32 place) {
  if (!fleet_task(fleet, place)) return;
  Count_Scope scope;
  i32 avail = Nof_Task_Candidate;
  if (avail == 0) return;
  Fleet_Record &f = Fleet[fleet];
  i32 p = 0;
  for (u32 a = 0; a < area_count(fleet); ++a)
    if (has_flag(fleet, a, AREA_ALLIES)) ++p;
  // Also protects the division by p below.
  if (p == 0) return;
  // First every empty allied area gets one unit, and only then is the rest shared out.
  // Area_Own_Units is read as the loop goes, so units sent for an earlier area are already
  // counted.
  for (u32 a = 0; a < area_count(fleet) && !Quit_Flag; ++a)
    if (has_flag(fleet, a, AREA_ALLIES) && f.Area_Own_Units[a] == 0 && avail > 0)
      avail -= add_units_to_task(f.Area_Centre[a], fleet, place, 1);
  // With 8 units left and 3 allied areas each may have 3, which gives 3, 3 and 2.
  const i32 per = avail / p + 1;
  for (u32 a = 0; a < area_count(fleet) && !Quit_Flag; ++a) {
    if (!has_flag(fleet, a, AREA_ALLIES)) continue;
    // Near the end fewer units may be left than a full share, so the request is cut to what
    // remains.
    const i32 k = per < avail ? per : avail;
    if (k > 0) avail -= add_units_to_task(f.Area_Centre[a], fleet, place, k);
  }
}
