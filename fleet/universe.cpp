/*
 * Turns a loaded world into a playable mission: it reserves objects for the fleets, makes gates
 * and units from marker objects in the world, sets aside objects for generators and adds the map
 * grid. Space is taken at the end of shared arrays by advancing the universe's object, coordinate
 * and face counters, so the steps must run in order. set_up_universe gives that order, and most of
 * the other functions are its stages. Fleet runs are reserved before start units are created, and
 * unit definitions are loaded once the objects they apply to exist.
 */
#include "fleet/universe.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "core/strings.h"
#include "fleet/command.h"
#include "fleet/fleetdef.h"
#include "fleet/icons.h"
#include "fleet/lights.h"
#include "fleet/neighbours.h"
#include "fleet/production.h"
#include "fleet/units.h"
#include "game/effects.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/unit_life.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/startup.h"
#include "game/predicates.h"
#include "world/effect_slots.h"
#include "world/levels.h"
#include "world/objsetup.h"
#include "world/objects.h"
#include "world/objfile.h"
#include "world/planes.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"
#include "world/walks.h"
#include "world/worldload.h"

// The playground bounds as they stand once units, gates and temporary objects are in place.
i32 Start_Playground_Min[3];
i32 Start_Playground_Max[3];

namespace {

constexpr i32 OBJECT_LIMIT = 5000, COORD_LIMIT = 49000, FACE_LIMIT = 41000;
constexpr i32 WAYPOINT_LIMIT = 671;
constexpr i32 RUN_WAYPOINTS = 8;
constexpr i32 GATE_CLEARANCE = 20000, RING_STEP = 10000;
// A 64-bit constant, so the growing ring radius can be compared with it without overflow.
constexpr i64 RING_LIMIT = 1LL << 30;
constexpr i32 DUST_TYPE = 130, FIGHTER_TYPE = 151, MAP_GRID = 178;
// One past the last unit type, so reserved objects match no type and are skipped by code that
// checks the range.
constexpr u8 NO_UNIT_TYPE = 47;

i32 universe_end() { return Nof_Universe_Object < (u32)MAX_OBJECTS ? (i32)Nof_Universe_Object : MAX_OBJECTS; }

bool valid_object(i32 o) { return o >= 0 && o < MAX_OBJECTS; }

void set_name(i32 o, const char *format, long a, long b) {
  // Zeroed first, because the copy below takes a fixed number of bytes even when the text is
  // shorter.
  char name[32] = {};
  // Callers may pass a format that uses only the first number; surplus arguments are ignored. A
  // long result is cut, so "Flt12 U30" ends up as "Flt12 U3".
  snprintf(name, sizeof name, format, a, b);
  // Names hold eight characters; a longer one keeps its first eight.
  memcpy(Object_Name[o], name, OBJECT_NAME_SIZE - 1);
  Object_Name[o][OBJECT_NAME_SIZE - 1] = 0;
}

// The name upper-cased matches the word by the prefix test.
bool name_matches(i32 o, const char *word) {
  // One byte longer than a name field, so there is room for the end mark even if the name fills
  // the field without one.
  char upper[OBJECT_NAME_SIZE + 1];
  size_t k = 0;
  // The cast is needed because toupper is undefined for negative values other than EOF.
  for (; k < (size_t)OBJECT_NAME_SIZE && Object_Name[o][k]; k++) upper[k] = (char)toupper((unsigned char)Object_Name[o][k]);
  upper[k] = 0;
  return str_prefix_match(upper, word) == 1;
}

i32 sat(i64 v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (i32)v; }

}  // namespace

// ---------------------------------------------------------------- reservation

i32 reserve_object_resources(i32 fleet, i32 first, i32 n, i32 c, i32 f, i32 w) {
  // All three limits are tested before anything is written, so a refusal leaves the counters
  // unchanged. The total may reach 4999: with 4990 in use, 9 more fit and 10 do not.
  if ((i64)Nof_Universe_Object + n > OBJECT_LIMIT - 1) {
    status_error_message("Too many objects NOW %ld ADD %ld MAX %ld ...", (long)Nof_Universe_Object, (long)n,
                         (long)OBJECT_LIMIT);
    return 0;
  }
  if ((i64)Nof_Universe_Coordinate + c > COORD_LIMIT - 1) {
    status_error_message("Too many coords NOW %ld ADD %ld MAX %ld ...", (long)Nof_Universe_Coordinate, (long)c,
                         (long)COORD_LIMIT);
    return 0;
  }
  if ((i64)Nof_Universe_Face + f > FACE_LIMIT - 1) {
    status_error_message("Too many polys NOW %ld ADD %ld MAX %ld ...", (long)Nof_Universe_Face, (long)f,
                         (long)FACE_LIMIT);
    return 0;
  }
  // The objects are the ones at the end of the universe.
  if (n < 1 || c < 0 || f < 0 || first < 2 || (i64)first + n > OBJECT_LIMIT - 1) return 0;
  // Builds one run: the first object is the root and the others are its children. All are inactive
  // and empty and point to the start of the same coordinate and face block, to be filled when a
  // unit is put there.
  for (i32 o = first; o < first + n; o++) {
    init_object_defaults(o);
    Object_Active[o] = 0;
    Object_Name[o][0] = 0;
    Object_Fleet_No[o] = (u8)fleet;
    Object_Unit_Type[o] = NO_UNIT_TYPE;
    Object_Unit_No[o] = 0;
    Object_First_Coord[o] = (i32)Nof_Universe_Coordinate;
    Object_First_Face[o] = (i32)Nof_Universe_Face;
    Object_Nof_Coord[o] = 0;
    Object_Nof_Face[o] = 0;
    if (o == first) {
      Object_Parent[o] = ROOT_PARENT;
      Object_Class[o] = 6;
      Object_Type_No[o] = FIGHTER_TYPE;
    } else {
      Object_Parent[o] = (i16)first;
      Object_Class[o] = 2;
      Object_Type_No[o] = DUST_TYPE;
    }
  }
  // Waypoints are optional: if too few are left, the run is still reserved, only without them.
  if (w >= 1 && (i64)Nof_Waypoint + w < WAYPOINT_LIMIT) {
    Object_Nof_Waypoint[first] = (u8)w;
    Object_First_Waypoint[first] = (i32)Nof_Waypoint;
    Object_Last_Waypoint[first] = (i32)Nof_Waypoint + w - 1;
    Object_Current_Waypoint[first] = (i32)Nof_Waypoint;
    for (i32 k = 0; k < w; k++) Waypoint[Nof_Waypoint + k] = Waypoint_Record{};
    Nof_Waypoint += (u32)w;
  }
  // Raises the object count to the end of the run and never lowers it.
  if ((u32)(first + n) > Nof_Universe_Object) Nof_Universe_Object = (u32)(first + n);
  Nof_Universe_Coordinate += (u32)c;
  Nof_Universe_Face += (u32)f;
  return 1;
}

void reserve_fleet_resources() {
  debug_log("before fleet resources Object %ld Coord %ld Poly %ld ", (long)Nof_Universe_Object,
            (long)Nof_Universe_Coordinate, (long)Nof_Universe_Face);
  // The three maxima are taken separately, possibly from different templates, so that any unit
  // fits into any reserved run.
  i32 objects = 0, faces = 0, coords = 0;
  i32 templates_end = (i32)First_System_Object < universe_end() ? (i32)First_System_Object : universe_end();
  for (i32 o = 2; o < templates_end; o++) {
    if (Object_Parent[o] != ROOT_PARENT || !is_unit(o)) continue;
    i32 n = count_subtree_objects(o), f = count_subtree_faces(o), c = count_subtree_coords(o);
    if (n > objects) objects = n;
    if (f > faces) faces = f;
    if (c > coords) coords = c;
  }
  // With no fleets nothing is reserved, and the division below would fail.
  if (Pilot_Nof_Fleets == 0) return;
  Pilot_Fleet_Setting_2 = Pilot_Fleet_Setting_1 / Pilot_Nof_Fleets;
  u32 fleets = Pilot_Nof_Fleets > (u32)NOF_FLEETS ? (u32)NOF_FLEETS : Pilot_Nof_Fleets;
  for (u32 n = 0; n < fleets; n++) {
    Fleet_Record &fl = Fleet[n];
    // Runs of a fleet follow each other without gaps, so run r starts at First_Object + r *
    // Objects_Per_Unit. Last_Object is the start of the last run, not its end, and stays 0 when
    // none was reserved.
    fl.First_Object = Nof_Universe_Object;
    fl.Last_Object = 0;
    fl.Objects_Per_Unit = (u32)objects;
    for (u32 run = 0; run < fl.Max_Units && Quit_Flag != 1; run++) {
      u32 at = Nof_Universe_Object;
      // The first refusal ends this fleet's runs; the fleet simply has fewer than Max_Units.
      if (!reserve_object_resources((i32)n, (i32)at, objects, coords, faces, RUN_WAYPOINTS)) break;
      fl.Last_Object = at;
      set_name((i32)at, "Flt%ld U%ld", (long)n, (long)run);
    }
  }
  debug_log("after fleet resources Object %ld Coord %ld Poly %ld ", (long)Nof_Universe_Object,
            (long)Nof_Universe_Coordinate, (long)Nof_Universe_Face);
}

// ---------------------------------------------------------------- gates and units

void create_fleet_gate(i32 fleet, i32 source_fleet, i32 gate_type, const i32 *position) {
  if (fleet < 0 || fleet >= NOF_FLEETS) return;
  i32 source = -1;
  i32 end = (i32)First_System_Object < universe_end() ? (i32)First_System_Object : universe_end();
  // Looks for the gate to copy among the templates below First_System_Object and takes the first
  // that matches both type and fleet. Without one, no gate is made.
  for (i32 o = 2; o < end && source < 0; o++)
    if (Object_Type_No[o] == gate_type && Object_Fleet_No[o] == source_fleet) source = o;
  if (source < 0) return;
  i32 o = (i32)Nof_Universe_Object;
  // Asks for one coordinate and one face more than the source uses, and for no waypoints.
  if (!reserve_object_resources(fleet, o, 1, Object_Nof_Coord[source] + 1, Object_Nof_Face[source] + 1, 0)) return;
  if (copy_object_to(o, source) != o) return;
  set_name(o, "Flt%ldG%ld", (long)fleet, (long)gate_type);
  // Set after the copy, so the gate ends up with its own fleet whatever the copy wrote.
  Object_Fleet_No[o] = (u8)fleet;
  activate_unit(o);
  Effect_State[o][DIMENSIONAL_SHIFT_SLOT] = EFFECT_READY;
  // State and charge are set before the effect is requested, so the request finds it ready and
  // charged.
  Effect_Charge[o][DIMENSIONAL_SHIFT_SLOT] = UNLIMITED_CHARGE;
  request_effect(o, DIMENSIONAL_SHIFT_SLOT, 0, 1);
  paint_unit_faces(o, Fleet[fleet].Color);
  // Previous and current position get the same value, so the gate does not appear to have moved
  // from the source's place.
  for (i32 a = 0; a < 3; a++) Object_Previous_Position[o][a] = Write_Position[o][a] = position[a];
}

static void create_world_unit(i32 fleet, i32 marker) {
  // The race is the digit after the seven letters of the marker's name: "UNITDEF2" gives race 2.
  // Any other character falls outside the range and is reported below.
  i32 race = Object_Name[marker][7] - '0';
  i32 number = Object_Unit_No[marker];
  debug_log("Trying to create unit in .3d: Race %ld fleet %ld unit no %ld ", (long)race, (long)fleet, (long)number);
  if (race < 0 || race >= NOF_RACES || number < 0 || number >= NOF_FLEET_SLOTS) {
    status_error_message("in .3D Unit Race %ld & Unit_No %ld ?", (long)race, (long)number);
    return;
  }
  // The race's template table turns the unit number into the object to copy.
  i32 source = (i32)Fleet_Template[race].Unit_Object_No[number];
  i32 u = (i32)Nof_Universe_Object;
  debug_log("   Source %ld Nof_Universe_Object %ld ", (long)source, (long)u);
  if (source < 2 || source >= universe_end()) {
    log_message("in .3D Unit Race %ld & Unit_No %ld has no template", (long)race, (long)number);
    return;
  }
  // Reserves exactly the size of this template, separate from the fleet's runs of equal size.
  if (!reserve_object_resources(fleet, u, count_subtree_objects(source), count_subtree_coords(source),
                                count_subtree_faces(source), RUN_WAYPOINTS)) {
    status_error_message("Error reserving spot...");
    return;
  }
  debug_log("   spot reserved ok ");
  if (!init_new_unit(fleet, u, source)) return;
  i32 type = Object_Type_No[u];
  if (type == 139 || type == 153 || type == 154) {
    Object_Combat_Mode[u] = 1;
    Object_Acceptable_Damage[u] = 100;
  }
  set_object_position(u, Object_Position[marker]);
  // The destination is the unit's own position, so it has nowhere to travel at the start.
  for (i32 a = 0; a < 3; a++) Object_Destination[u][a] = Object_Position[marker][a];
}

static void create_default_gates(i32 fleet, i32 angle) {
  i32 race = (i32)Fleet[fleet].Race;
  i64 r = Playground_Radius;
  i32 p[3];
  for (;;) {
    // Widens the ring by 10000 per try until the spot has a gap of at least 20000 around it. Only
    // the unit gate's spot is tested; the other two gates are placed relative to it.
    i32 radius = sat(r);
    // The mask wraps the angle into the table and relies on ANGLE_TURN being a power of two.
    p[0] = -mul_2_30(radius, Cos_Table[angle & (ANGLE_TURN - 1)]);
    p[1] = 0;
    p[2] = -mul_2_30(radius, Sin_Table[angle & (ANGLE_TURN - 1)]);
    // Far enough out, the ring stops looking and places there.
    if (nearest_object_gap(p) >= GATE_CLEARANCE || Quit_Flag == 1 || r >= RING_LIMIT) break;
    r += RING_STEP;
    if (r > RING_LIMIT) r = RING_LIMIT;
  }
  create_fleet_gate(fleet, race, UNIT_GATE_TYPE, p);
  // The energy and ammo gates stand 20000 back and 10000 to either side. With the unit gate at
  // (-50000, 0, 0) they are at (-60000, 0, -20000) and (-40000, 0, -20000).
  i32 energy[3] = {sat((i64)p[0] - 10000), p[1], sat((i64)p[2] - 20000)};
  create_fleet_gate(fleet, race, ENERGY_GATE_TYPE, energy);
  i32 ammo[3] = {sat((i64)p[0] + 10000), p[1], sat((i64)p[2] - 20000)};
  create_fleet_gate(fleet, race, AMMO_GATE_TYPE, ammo);
}

// Works in passes over the active fleets: use up the markers or build default gates, record each
// fleet's unit gate, create the start units, then find the middle of its gates. Start units come
// after the gate positions have been recorded.
void create_units_from_universe() {
  if (Pilot_Nof_Fleets == 0) return;
  // Spreads the fleets evenly round the circle: four fleets stand a quarter turn apart.
  i32 step = ANGLE_TURN / (i32)(Pilot_Nof_Fleets > (u32)ANGLE_TURN ? (u32)ANGLE_TURN : Pilot_Nof_Fleets);
  i32 first = (i32)First_System_Object;
  // Every marker is made active first; below, active means not yet used.
  for (i32 o = first; o < universe_end(); o++)
    if (name_matches(o, "UNITDEF") || name_matches(o, "GATEDEF")) Object_Active[o] = 1;
  u32 style = Pilot_Game_Style;
  i32 angle = 0;
  for (i32 fleet = 0; fleet < NOF_FLEETS; fleet++) {
    if (Fleet[fleet].Active != 1) continue;
    bool made = false;
    // The end is asked for on every pass because each unit or gate created adds objects to the
    // universe.
    for (i32 o = first; o < universe_end(); o++) {
      // In style 3 a unit marker serves whatever its own fleet, so the first active fleet uses
      // them all. Gate markers must still match the fleet.
      if (Object_Active[o] != 1 || (Object_Fleet_No[o] != fleet && style != 3)) continue;
      if (name_matches(o, "UNITDEF")) {
        // Switched off before the unit is created, so a marker is used once even if the creation
        // fails.
        Object_Active[o] = 0;
        create_world_unit(fleet, o);
      } else if ((style == 0 || style == 1 || style == 3) && name_matches(o, "GATEDEF") &&
                 Object_Fleet_No[o] == fleet &&
                 (Object_Type_No[o] == UNIT_GATE_TYPE || Object_Type_No[o] == AMMO_GATE_TYPE ||
                  Object_Type_No[o] == ENERGY_GATE_TYPE)) {
        debug_log("Trying to create gate in .3d: Race %ld fleet %ld type %ld ", (long)Fleet[fleet].Race, (long)fleet,
                  (long)Object_Type_No[o]);
        Object_Active[o] = 0;
        create_fleet_gate(fleet, (i32)Fleet[fleet].Race, Object_Type_No[o], Object_Position[o]);
        made = true;
      }
    }
    // One gate marker of any kind is enough to suppress the default set. In style 2 gate markers
    // are not looked at, so the default gates are built.
    if (style != 3 && !made) create_default_gates(fleet, angle);
    // Advances for fleets with gates of their own too, so each active fleet keeps its own
    // direction.
    angle = add_angles(angle, step);
  }
  for (i32 fleet = 0; fleet < NOF_FLEETS; fleet++) {
    if (Fleet[fleet].Active != 1) continue;
    bool found = false;
    for (i32 o = first; o < universe_end() && !found; o++)
      if (Object_Active[o] == 1 && Object_Type_No[o] == UNIT_GATE_TYPE && Object_Fleet_No[o] == fleet) {
        // Only the first active unit gate of the fleet counts.
        for (i32 a = 0; a < 3; a++) Fleet[fleet].Gate_Position[a] = Object_Position[o][a];
        found = true;
      }
    if (!found) status_error_message("No unit gate found for fleet %ld ", (long)fleet);
  }
  for (i32 fleet = 0; fleet < NOF_FLEETS; fleet++) {
    if (Fleet[fleet].Active != 1) continue;
    for (i32 s = 0; s < NOF_FLEET_SLOTS; s++)
      for (u32 k = 0; k < Fleet[fleet].Start_Units[s]; k++) {
        // Start units go into the fleet's reserved runs only.
        i32 o = find_free_unit_object(fleet);
        if (o < 0) break;
        create_unit_from_slot(fleet, s, o);
        // An object that is still inactive shows that the creation failed; the rest of this slot's
        // start units are then given up.
        if (Object_Active[o] != 1) break;
        // Puts the unit straight at its destination instead of letting it travel there.
        set_object_position(o, Object_Destination[o]);
      }
    count_fleet_units(fleet);
  }
  for (i32 fleet = 0; fleet < NOF_FLEETS; fleet++) {
    if (Fleet[fleet].Active != 1) continue;
    // The limits start the wrong way round, so the first class 3 object found sets both.
    i64 lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    bool any = false;
    for (i32 o = first; o < universe_end(); o++) {
      if (Object_Active[o] != 1 || Object_Class[o] != 3 || Object_Fleet_No[o] != fleet) continue;
      any = true;
      for (i32 a = 0; a < 3; a++) {
        if (Object_Position[o][a] < lo[a]) lo[a] = Object_Position[o][a];
        if (Object_Position[o][a] > hi[a]) hi[a] = Object_Position[o][a];
      }
    }
    if (!any) {
      status_error_message("No gates found for fleet %ld ", (long)fleet);
      continue;
    }
    // The sum is formed in 64 bits, so two far positions on the same side do not overflow. Limits
    // of -10000 and 30000 give 10000.
    for (i32 a = 0; a < 3; a++) Fleet[fleet].Mid_Position[a] = (i32)((lo[a] + hi[a]) >> 1);
  }
}

// ---------------------------------------------------------------- temporary objects

static bool has_template_name(i32 g, i32 o) {
  // The template list has seven places, so a larger count must not be followed.
  u8 listed = Object_Nof_Generated_Object[g] > 7 ? 7 : Object_Nof_Generated_Object[g];
  for (i32 k = 0; k < listed; k++) {
    i32 t = Generated_Object_List[g][k];
    if (valid_object(t) && strncmp(Object_Name[o], Object_Name[t], OBJECT_NAME_SIZE) == 0) return true;
  }
  return false;
}

static void use_existing_objects(i32 g) {
  i32 last = 1;
  // Finds the last object that shares a name with a listed template. The objects wanted must then
  // form an unbroken run ending there.
  for (i32 o = 2; o < universe_end(); o++)
    if (has_template_name(g, o)) last = o;
  Object_Last_Generated[g] = last;
  // With the last at 120 and 5 at once, the run is 116 to 120, and each of its objects must carry
  // a template's name.
  i64 first = (i64)last - Generated_At_Once[g] + 1;
  bool ok = last >= 2 && first >= 2;
  for (i64 o = first; ok && o <= last; o++) ok = has_template_name(g, (i32)o);
  Object_First_Generated[g] = ok ? (i32)first : 2;
  if (!ok) {
    // Generation is switched off when the run is incomplete, so the generator does not take over
    // objects that are not its own.
    Object_Generate[g] = 0;
    status_error_message("Cant find all resources for object '%s' last %ld at once %ld ", Object_Name[g], (long)last,
                         (long)Generated_At_Once[g]);
  }
}

void reserve_temporary_objects() {
  debug_log("before temporary Object %ld Coord %ld Poly %ld ", (long)Nof_Universe_Object, (long)Nof_Universe_Coordinate,
            (long)Nof_Universe_Face);
  for (i32 g = 2; g < universe_end() && Quit_Flag != 1; g++) {
    if (Object_Generate[g] == 0) continue;
    bool existing = false;
    i64 faces = 0, coords = 0;
    u8 listed = Object_Nof_Generated_Object[g] > 7 ? 7 : Object_Nof_Generated_Object[g];
    for (i32 k = 0; k < listed; k++) {
      i32 t = Generated_Object_List[g][k];
      if (!valid_object(t)) continue;
      // If a listed template is itself a generator, nothing new is reserved and objects already in
      // the universe are used instead.
      if (Object_Generate[t] != 0) existing = true;
      // Keeps the largest need among the templates plus one, so each reserved object can take the
      // shape of any of them.
      if (Object_Nof_Face[t] + 1 > faces) faces = Object_Nof_Face[t] + 1;
      if (Object_Nof_Coord[t] + 1 > coords) coords = Object_Nof_Coord[t] + 1;
    }
    if (existing) {
      use_existing_objects(g);
      continue;
    }
    i64 at_once = Generated_At_Once[g];
    const char *type_name = object_type_name(Object_Type_No[g]);
    // A generator that does not fit is reported and passed over; later, smaller ones may still
    // find room.
    if ((i64)Nof_Universe_Object + at_once >= OBJECT_LIMIT) {
      status_error_message("'%s' Too many temp objects NOW %ld ADD %ld MAX %ld ...", type_name,
                           (long)Nof_Universe_Object, (long)at_once, (long)OBJECT_LIMIT);
      continue;
    }
    if ((i64)Nof_Universe_Coordinate + at_once * coords >= COORD_LIMIT) {
      status_error_message("'%s' Too many temp coords NOW %ld ADD %ld MAX %ld ...", type_name,
                           (long)Nof_Universe_Coordinate, (long)(at_once * coords), (long)COORD_LIMIT);
      continue;
    }
    if ((i64)Nof_Universe_Face + at_once * faces >= FACE_LIMIT) {
      status_error_message("'%s' Too many temp polys NOW %ld ADD %ld MAX %ld ...", type_name,
                           (long)Nof_Universe_Face, (long)(at_once * faces), (long)FACE_LIMIT);
      continue;
    }
    Object_First_Generated[g] = (i32)Nof_Universe_Object;
    if (Generated_At_Once[g] < 1) {
      status_error_message("'%s' Generated_At_Once = %ld ???", Object_Name[g], (long)Generated_At_Once[g]);
      // A count below 1 is corrected in the table itself, so the generator gets one object and
      // later readers see 1.
      Generated_At_Once[g] = 1;
    }
    for (i32 k = 0; k < Generated_At_Once[g]; k++) {
      i32 o = (i32)Nof_Universe_Object;
      if (o >= OBJECT_LIMIT - 1) break;
      init_object_defaults(o);
      set_name(o, "TmpOf%ld", (long)g, 0);
      Object_Type_No[o] = DUST_TYPE;
      Object_Class[o] = (u8)object_type_class(DUST_TYPE);
      Object_Active[o] = 0;
      // Each temporary object owns its own block of coordinates and faces, unlike the objects of a
      // fleet run, which start out sharing one.
      Object_First_Coord[o] = (i32)Nof_Universe_Coordinate;
      Object_First_Face[o] = (i32)Nof_Universe_Face;
      Object_Nof_Coord[o] = 0;
      Object_Nof_Face[o] = 0;
      // Moved on with every object made, so it names the last real one even if the loop stops
      // early.
      Object_Last_Generated[g] = o;
      Nof_Universe_Coordinate += (u32)coords;
      Nof_Universe_Face += (u32)faces;
      Nof_Universe_Object++;
    }
  }
  debug_log("After temporary Object %ld Coord %ld Poly %ld ", (long)Nof_Universe_Object, (long)Nof_Universe_Coordinate,
            (long)Nof_Universe_Face);
}

// ---------------------------------------------------------------- map grid

void build_map_grid(i32 h, i32 n) {
  // One face per cell plus the starting face, and the grid's corner points plus four for the
  // starting square: n = 10 needs 101 faces and 125 coordinates.
  i64 faces = (i64)n * n + 1, coords = (i64)(n + 1) * (n + 1) + 4;
  if (n < 0 || !(Nof_Universe_Object < 4999 && faces < 40999 && (i64)Nof_Universe_Face + faces < 40999 &&
                 coords < 48999 && (i64)Nof_Universe_Coordinate + coords < 48999)) {
    print_last_row("Grid: Too many objects/faces/coords...");
    return;
  }
  i32 o = (i32)Nof_Universe_Object++;
  init_object_defaults(o);
  snprintf(Object_Name[o], OBJECT_NAME_SIZE, "MAPGRID");
  Object_Type_No[o] = MAP_GRID;
  Object_Class[o] = (u8)object_type_class(MAP_GRID);
  Object_Max_Turn_Angle[o] = 0;
  for (i32 a = 0; a < 3; a++) Object_Scale[o][a] = 100;
  const i32 at[3] = {0, -40000, 0};
  for (i32 a = 0; a < 3; a++) Write_Position[o][a] = Object_Previous_Position[o][a] = at[a];
  Object_Pitch[o] = Object_Yaw[o] = Object_Roll[o] = 0;
  Object_Desired_Pitch[o] = Object_Desired_Yaw[o] = Object_Desired_Roll[o] = 0;
  i32 c0 = (i32)Nof_Universe_Coordinate, f0 = (i32)Nof_Universe_Face;
  Object_First_Coord[o] = c0;
  Object_First_Face[o] = f0;
  // Begins as a single square with half side h, the shape that create_square_grid is given to
  // divide into n by n cells.
  Object_Nof_Coord[o] = 4;
  Object_Nof_Face[o] = 1;
  Face &face = Universe_Face[f0];
  init_polygon(&face);
  face.Owner = (i16)o;
  face.Color = face.Base_Color = file_color_to_pixel(6u << 5);
  face.Type = face.Type_In_Use = 13;
  face.Visible_Sides = 1;
  face.Nof_Sides = 4;
  const i32 corner[4][3] = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
  for (i32 k = 0; k < 4; k++) {
    reset_coordinate(c0 + k);
    for (i32 a = 0; a < 3; a++) Universe_Coordinate[c0 + k][a] = corner[k][a];
    face.Coord[k] = (u32)(c0 + k);
  }
  create_square_grid(o, f0, n);
  // With one side, the starting face no longer spans the whole square that the cells now cover.
  Universe_Face[f0].Nof_Sides = 1;
  setup_object_geometry(o, "MAPGRID");
}

// ---------------------------------------------------------------- the mission's universe

void prepare_fleet_names() {
  i32 count = 1;
  for (i32 n = 0; n < NOF_FLEETS; n++) {
    Fleet_Record &f = Fleet[n];
    if (f.Active != 1) continue;
    // Race 4 stands for a random choice and is replaced by 0 to 3 here, before anything uses the
    // race as an index.
    if (f.Race == 4) f.Race = (u32)random_between(0, 3);
    // The counter rises only for fleets named here, so their numbers run on without gaps.
    if (f.Slot_State == 1) snprintf(f.Name, sizeof f.Name, "%s #%ld", Game_Message(492), (long)count++);
  }
  // A player or fleet number out of range falls back to fleet 0, and a race out of range to 0, so
  // both can be used as indexes later.
  u32 mine = Local_Player < (u32)NOF_PLAYERS ? Player[Local_Player].Fleet : 0;
  Player_Fleet = mine < (u32)NOF_FLEETS ? mine : 0;
  Player_Race = Fleet[Player_Fleet].Race < (u32)NOF_RACES ? Fleet[Player_Fleet].Race : 0;
}

// The order matters: names settle random races before the race tables are copied, fleet runs exist
// before start units look for a free one, and generators are served after the units, which may
// bring generators of their own.
void set_up_universe() {
  clear_selection();
  clear_all_unit_groups();
  set_object_defaults();
  read_cockpit_definition();
  select_start_view();
  prepare_fleet_names();
  copy_race_tables_to_fleets();
  build_voice_names();
  compute_playground_bounds();
  reserve_fleet_resources();
  reset_fire_pool();
  remove_all_unit_lights();
  remove_all_unit_thrusters();
  remove_world_objects();
  create_units_from_universe();
  reserve_temporary_objects();
  // Computed a second time because gates and units have been added since the first; the result is
  // what gets stored as the starting bounds.
  compute_playground_bounds();
  for (i32 a = 0; a < 3; a++) {
    Start_Playground_Min[a] = Playground_Min[a];
    Start_Playground_Max[a] = Playground_Max[a];
  }
  // The grid spans twice the radius in cells about 40000 wide: a radius of 100000 gives 5 cells a
  // side.
  if (Background_Loop_State.load() != 26) build_map_grid(Playground_Radius, (i32)((i64)Playground_Radius * 2 / 40000));
  // Runs after the units and gates have been created, so the values from the file, sizes, lights
  // and thrusters reach them as well as the templates.
  load_unit_definitions(1);
  build_race_unit_tables();
  load_pointer_and_icon_images();
  build_type_object_lists();
  count_all_fleet_units();
  Mission_Over = 0;
  Mission_Over_Time = 0;
}
