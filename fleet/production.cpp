// The fleets' production queues and unit counts.
#include "fleet/production.h"

#include <algorithm>

#include "core/angles.h"
#include "core/fixed.h"
#include "fleet/command.h"
#include "fleet/lights.h"
#include "fleet/units.h"
#include "game/ai.h"
#include "game/effects.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/predicates.h"
#include "game/unit_life.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "world/effect_slots.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"
#include "world/walks.h"

static bool valid_fleet(i32 fleet) { return fleet >= 0 && fleet < NOF_FLEETS; }
static bool valid_slot(i32 slot) { return slot >= 0 && slot < NOF_FLEET_SLOTS; }
static bool valid_object(i32 o) { return o >= 0 && o < MAX_OBJECTS; }

void clear_production_queue(i32 fleet) {
  if (!valid_fleet(fleet)) return;
  for (i32 s = 0; s < NOF_FLEET_SLOTS; s++) {
    Fleet[fleet].Production_Start[s] = 0;
    Fleet[fleet].Production_Count[s] = 0;
  }
}

void queue_unit(i32 fleet, i32 slot) {
  if (!valid_fleet(fleet) || !valid_slot(slot)) return;
  Fleet_Record &f = Fleet[fleet];
  // A slot holds at most nine queued units; a further order is dropped without a message.
  if (f.Production_Count[slot] >= 9) return;
  f.Production_Count[slot]++;
  // Only the order that fills an empty slot starts the clock, so adding a second unit does not set
  // back the one being built.
  if (f.Production_Count[slot] == 1) f.Production_Start[slot] = Game_Time.load(std::memory_order_relaxed);
}

void cancel_queued_unit(i32 fleet, i32 slot) {
  if (!valid_fleet(fleet) || !valid_slot(slot)) return;
  // The start time may stay as it is when the count reaches zero, because the next order into the
  // empty slot sets it again.
  if (Fleet[fleet].Production_Count[slot] > 0) Fleet[fleet].Production_Count[slot]--;
}

// The build time of the slot's unit type; -1 when the slot has no valid
// template, which is never ready.
static i64 slot_create_time(const Fleet_Record &f, i32 slot) {
  u32 o = f.Unit_Object_No[slot];
  if (o < 2 || o >= (u32)MAX_OBJECTS || Object_Unit_Type[o] >= NOF_UNIT_TYPES) return -1;
  return Unit_Definition.CreateTime[Object_Unit_Type[o]];
}

static i64 slot_elapsed(const Fleet_Record &f, i32 slot) {
  // The difference is cut to 32 bits, so it stays right when the clock wraps: a start of
  // 0xFFFFFFF0 and a time of 0x10 give 32 ticks.
  return (u32)(Game_Time.load(std::memory_order_relaxed) - f.Production_Start[slot]);
}

static bool slot_ready(const Fleet_Record &f, i32 slot) {
  if (f.Production_Count[slot] == 0) return false;
  i64 need = slot_create_time(f, slot);
  // A create time of 0 is ready at once, while the -1 of a slot without a template never is.
  return need >= 0 && slot_elapsed(f, slot) >= need;
}

i32 production_progress(i32 fleet, i32 slot) {
  if (!valid_fleet(fleet) || !valid_slot(slot)) return 0;
  const Fleet_Record &f = Fleet[fleet];
  if (f.Production_Count[slot] == 0) return 0;
  if (slot_ready(f, slot)) return 0x40000000;
  i64 need = slot_create_time(f, slot);
  // A create time of 0 was already reported as ready above, so this catches the -1 of a missing
  // template and keeps it out of the division.
  if (need <= 0) return 0;
  // The elapsed time is below the need here, so the result stays under 1.0: 50 ticks of 200 make a
  // quarter, 0x10000000.
  return ratio_2_30((i32)slot_elapsed(f, slot), need > INT32_MAX ? INT32_MAX : (i32)need);
}

i32 any_unit_ready(i32 fleet) {
  if (!valid_fleet(fleet)) return 0;
  for (i32 s = 0; s < NOF_FLEET_SLOTS; s++)
    if (slot_ready(Fleet[fleet], s)) return 1;
  return 0;
}

i32 take_ready_unit(i32 fleet) {
  if (!valid_fleet(fleet)) return -1;
  Fleet_Record &f = Fleet[fleet];
  i32 best = -1;
  i64 longest = -1;
  for (i32 s = 0; s < NOF_FLEET_SLOTS; s++) {
    if (!slot_ready(f, s)) continue;
    i64 e = slot_elapsed(f, s);
    // Taking equal times as well lets the later slot win: if slots 3 and 7 have both waited 400
    // ticks, 7 is returned.
    if (e >= longest) {
      longest = e;
      best = s;
    }
  }
  if (best < 0) return -1;
  f.Production_Count[best]--;
  refresh_command_panels();
  return best;
}

i32 find_free_unit_object(i32 fleet) {
  if (!valid_fleet(fleet)) return -1;
  const Fleet_Record &f = Fleet[fleet];
  // A stride of zero would never move the search below forward.
  if (f.Objects_Per_Unit < 1) return -1;
  // The end is clamped to the object table, and the 64-bit counter cannot wrap when the stride is
  // added near the end.
  u64 last = f.Last_Object < (u32)MAX_OBJECTS ? f.Last_Object : (u32)MAX_OBJECTS - 1;
  // Steps from root to root: with a first object of 100 and 20 objects per unit it looks at 100,
  // 120, 140 and so on.
  for (u64 o = f.First_Object; o <= last; o += f.Objects_Per_Unit) {
    if (o < 2) continue;
    if (Object_Fleet_No[o] == fleet && Object_Active[o] == 0 && Object_Parent[o] == ROOT_PARENT && is_unit((i32)o))
      return (i32)o;
  }
  return -1;
}

namespace {
bool owns_active_root_unit(i32 fleet) {
  const u32 end = Nof_Universe_Object < (u32)MAX_OBJECTS ? Nof_Universe_Object : MAX_OBJECTS;
  for (u32 o = First_System_Object; o < end; o++)
    if (Object_Active[o] == 1 && Object_Fleet_No[o] == fleet && Object_Parent[o] == ROOT_PARENT && is_unit((i32)o))
      return true;
  return false;
}
}  // namespace

void produce_next_unit(i32 fleet) {
  if (!any_unit_ready(fleet)) return;
  // In a network game a fleet whose last unit is gone is out everywhere:
  // what it still had queued never comes.
  if (Network_Mode != 0 && !owns_active_root_unit(fleet)) return;
  // The free run is looked up before a unit is taken off the queue. In the other order a fleet
  // with no run left would lose a finished unit, since take_ready_unit lowers the count at once.
  i32 o = find_free_unit_object(fleet);
  if (o < 0) return;
  i32 slot = take_ready_unit(fleet);
  if (slot >= 0) create_unit_from_slot(fleet, slot, o);
}

void create_unit_from_slot(i32 fleet, i32 slot, i32 o) {
  if (!valid_fleet(fleet) || !valid_slot(slot) || !valid_object(o)) return;
  u32 per = Fleet[fleet].Objects_Per_Unit;
  // The whole reserved run is switched off first, so parts left from an earlier, larger unit do
  // not stay active beside a smaller new one.
  for (u32 k = 0; k < per && o + (i64)k < MAX_OBJECTS; k++) Object_Active[o + k] = 0;
  init_new_unit(fleet, o, (i32)Fleet[fleet].Unit_Object_No[slot]);
}

// Whether the template's tree fits the run at o: up to the next root
// object, with the coordinates and faces that run owns.
static bool tree_fits_at(i32 o, i32 source) {
  i64 n = Nof_Universe_Object < (u32)MAX_OBJECTS ? Nof_Universe_Object : MAX_OBJECTS;
  // The run ends at the next root, or at the end of the universe for the last one. With o at 40
  // and the next root at 60, the template may have up to 20 objects, and its coordinates and faces
  // must end before those of object 60 begin.
  i64 end = o + 1;
  while (end < n && Object_Parent[end] != ROOT_PARENT) end++;
  i64 coord_end = end < n ? Object_First_Coord[end] : (i64)Nof_Universe_Coordinate;
  i64 face_end = end < n ? Object_First_Face[end] : (i64)Nof_Universe_Face;
  return count_subtree_objects(source) <= end - o &&
         (i64)Object_First_Coord[o] + count_subtree_coords(source) <= coord_end &&
         (i64)Object_First_Face[o] + count_subtree_faces(source) <= face_end;
}

i32 init_new_unit(i32 fleet, i32 o, i32 source) {
  if (!valid_fleet(fleet) || !valid_object(o) || o < 2) return 0;
  i32 n = Nof_Universe_Object < (u32)MAX_OBJECTS ? (i32)Nof_Universe_Object : MAX_OBJECTS;
  // A template equal to the target is refused too, since the copy would then read the tree it is
  // writing.
  if (source < 2 || source >= n || source == o) {
    log_message("init_new_unit: fleet %ld has no template %ld ", (long)fleet, (long)source);
    return 0;
  }
  if (!tree_fits_at(o, source)) {
    log_message("init_new_unit: template %ld does not fit at %ld ", (long)source, (long)o);
    return 0;
  }
  // The run stays with the machine it was given to, whoever holds the
  // template: that machine sends the new unit to the others.
  const i64 size = std::min<i64>(count_subtree_objects(source), MAX_OBJECTS - (i64)o);
  u8 owner[MAX_OBJECTS];
  // Saved before the copy and written back after it, because copying the tree may replace these
  // entries with the template's.
  for (i64 k = 0; k < size; k++) owner[k] = Object_Player_No[o + k];
  if (copy_object_tree(o, source) != 1) {
    log_message("init_new_unit: template %ld does not fit at %ld ", (long)source, (long)o);
    return 0;
  }
  for (i64 k = 0; k < size; k++) Object_Player_No[o + k] = owner[k];
  // The root is set here because set_tree_fleet changes only the objects below it. set_unit_voice
  // also reads this value to find the race.
  Object_Fleet_No[o] = (u8)fleet;
  add_unit_lights(o);
  add_unit_thrusters(o);
  // Comes after the lights and thrusters, so any child objects those calls attach get the fleet as
  // well.
  set_tree_fleet(o, fleet);
  activate_unit(o);
  paint_unit_faces(o, Fleet[fleet].Color);
  // Must follow activate_unit, so that field children end inactive whatever the activation
  // switched on.
  switch_off_field_children(o);
  set_unit_voice(o);
  vary_motor_sound(o);
  Effect_State[o][DEMATERIALISE_SLOT] = EFFECT_NONE;
  Effect_State[o][MATERIALISE_SLOT] = EFFECT_READY;
  // State and charge are set before the request, so the effect is ready and fully charged when it
  // is asked for.
  Effect_Charge[o][MATERIALISE_SLOT] = 100;
  request_effect(o, MATERIALISE_SLOT, 0, 1);
  if ((u32)fleet == Player_Fleet && is_game_screen_active())
    play_race_voice((i32)Fleet[fleet].Race, o, 0, -1, 127);
  return 1;
}

i32 create_unit_now(i32 fleet, i32 slot) {
  // This also covers a bad fleet number, for which the search returns -1.
  i32 o = find_free_unit_object(fleet);
  if (o < 0) return -1;
  if (!valid_slot(slot)) {
    log_message("ERR: create_unit_now(%ld, %ld)", (long)fleet, (long)slot);
    return -1;
  }
  create_unit_from_slot(fleet, slot, o);
  return o;
}

void paint_unit_faces(i32 o, u16 color) {
  if (!valid_object(o)) return;
  i64 first = Object_First_Face[o], count = Object_Nof_Face[o];
  if (first < 0) return;
  for (i64 k = first; k < first + count && k < MAX_FACES; k++) {
    Face &face = Universe_Face[k];
    // Faces with a type in use keep their own colours; only plain ones take the fleet's.
    if (face.Type_In_Use != 0) continue;
    face.Color = color;
    face.Base_Color = color;
  }
  randomize_object_light(o, -38);
}

static void tree_fleet_walk(i32 o, i32 fleet, i32 *visits) {
  // The counter is shared by the whole recursion, so it limits the total visits and not the depth.
  // Child links that form a loop therefore still come to an end.
  if (!valid_object(o) || ++*visits > MAX_TREE_VISITS) return;
  i32 n = Object_Nof_Child[o] > MAX_CHILDREN ? MAX_CHILDREN : Object_Nof_Child[o];
  for (i32 k = 0; k < n; k++) {
    i32 c = Object_Child[o][k];
    if (!valid_object(c) || c == o) continue;
    Object_Fleet_No[c] = (u8)fleet;
    tree_fleet_walk(c, fleet, visits);
  }
}

void set_tree_fleet(i32 o, i32 fleet) {
  i32 visits = 0;
  tree_fleet_walk(o, fleet, &visits);
}

static void field_walk(i32 o, i32 *visits) {
  if (!valid_object(o) || ++*visits > MAX_TREE_VISITS) return;
  i32 n = Object_Nof_Child[o] > MAX_CHILDREN ? MAX_CHILDREN : Object_Nof_Child[o];
  for (i32 k = 0; k < n; k++) {
    i32 c = Object_Child[o][k];
    if (!valid_object(c) || c == o) continue;
    // The walk goes on below a class 10 object, so nested ones are switched off too.
    if (Object_Class[c] == 10) Object_Active[c] = 0;
    field_walk(c, visits);
  }
}

void switch_off_field_children(i32 o) {
  i32 visits = 0;
  field_walk(o, &visits);
}

void set_unit_voice(i32 o) {
  if (!valid_object(o)) return;
  static const i16 low[NOF_RACES] = {1900, 1800, 1900, 1800};
  static const i16 high[NOF_RACES] = {2400, 2100, 2400, 2300};
  Object_Voice_Volume[o] = (u8)random_between(101, 127);
  u32 fleet = Object_Fleet_No[o];
  u32 race = fleet < (u32)NOF_FLEETS ? Fleet[fleet].Race : 0;
  // An unknown race falls back to the first row, which keeps both range tables in bounds.
  if (race >= (u32)NOF_RACES) race = 0;
  Object_Voice_Frequency[o] = (i16)random_between(low[race], high[race]);
}

void vary_motor_sound(i32 o) {
  if (!valid_object(o)) return;
  // Each value shifts by at most an eighth of itself, so units built from one template do not
  // sound alike: a frequency of 800 can move by up to 100.
  i32 r1 = random_sign(random_between(0, Object_Motor_Frequency[o] / 8));
  i32 r2 = random_sign(random_between(0, Object_Motor_Freq_Range[o] / 8));
  Object_Motor_Frequency[o] = (u16)(Object_Motor_Frequency[o] + r1);
  Object_Motor_Freq_Range[o] = (u16)(Object_Motor_Freq_Range[o] + r2);
}

// Over the whole mission, not only the fleet's reserved runs: the units a
// scene placed and those its markers asked for stand outside the runs and
// count against the fleet's limit as its produced units do.
void count_fleet_units(i32 fleet) {
  if (!valid_fleet(fleet)) return;
  const u32 end = Nof_Universe_Object < (u32)MAX_OBJECTS ? Nof_Universe_Object : MAX_OBJECTS;
  u32 n = 0;
  for (u32 o = First_System_Object; o < end; o++)
    if (Object_Active[o] == 1 && Object_Fleet_No[o] == fleet && Object_Parent[o] == ROOT_PARENT && is_unit((i32)o)) n++;
  Fleet[fleet].Nof_Units = n;
}

void count_all_fleet_units() {
  for (Fleet_Record &f : Fleet) {
    // These tallies must be zero first, because count_unit_in adds one unit at a time to them.
    for (u32 &n : f.Units_By_Slot) n = 0;
    for (u32 &n : f.Units_By_Class) n = 0;
    for (u32 &n : f.Units_By_Type) n = 0;
  }
  const u32 end = Nof_Universe_Object < (u32)MAX_OBJECTS ? Nof_Universe_Object : MAX_OBJECTS;
  for (u32 o = First_System_Object; o < end; o++)
    if (Object_Active[o] == 1 && Object_Parent[o] == ROOT_PARENT && is_unit((i32)o)) count_unit_in((i32)o);
  // Runs last and assigns Nof_Units outright, so the total comes from its own scan and not from
  // the tallying above.
  for (i32 fleet = 0; fleet < NOF_FLEETS; fleet++) count_fleet_units(fleet);
}

i32 unit_nof_launch(i32 unit_type, i32 slot) {
  if (unit_type < 0 || unit_type >= NOF_UNIT_TYPES || slot < 0 || slot >= MAX_UNIT_WEAPONS) return 0;
  return static_cast<i32>(Unit_Definition.Nof_Launch[unit_type][slot]);
}

void leave_player_ship() {
  u32 p = Player_Object;
  // A ship already under team orders is left alone, and Player_Object then keeps its value.
  if (p < 2 || p >= static_cast<u32>(MAX_OBJECTS) || Object_Team_Ordered[p] != 0) return;
  Object_Team_Ordered[p] = 1;
  // Target 0 stands for no target, so the ship drops the player's target before it gets a default
  // strategy.
  set_target(static_cast<i32>(p), 0, 1);
  set_default_strategy(static_cast<i32>(p));
  Player_Object = 0;
}
