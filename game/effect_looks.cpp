/*
 * Carries out the visible side of the effect slots by darkening, recolouring, relighting or
 * scaling an object's faces, coordinates and child objects. A gradual switching step waits for its
 * tick, moves Effect_Value towards the end held in Effect_On_Range or Effect_Off_Range, applies
 * the look for that value and changes Effect_State once the end is reached. Fades write
 * Type_In_Use, Color and Object_Ambient, while Type, Base_Color and Object_Base_Ambient stay
 * untouched as the source to restore from. The steps rely on the slot's start value and time
 * having been set when the switching began.
 */
#include "game/effect_looks.h"

#include "core/angles.h"
#include "game/effects.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/explosions.h"
#include "game/hits.h"
#include "game/predicates.h"
#include "game/unit_life.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "world/effect_slots.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"

namespace {

constexpr u8 STANDARD = 0;
constexpr u8 FILTER = 2;
constexpr u8 IMAGE = 4;
constexpr u8 TRANSPARENT_IMAGE = 6;
constexpr i32 SHIELD = 29;
constexpr i32 FORCE_FIELD = 158;
constexpr i32 WARP_FIELD = 157;

u32 now() { return Game_Time.load(std::memory_order_relaxed); }

// The animation moves on at most once every 23 ticks.
bool step_due(i32 o, i32 slot) {
  if (now() - Effect_Time[o][slot] <= 22) return false;
  // The time restarts from now, not from the old time plus 23, so a late call gives one step and
  // no catching up: after a gap of 100 ticks the value still moves once.
  Effect_Time[o][slot] = now();
  return true;
}

// The object's face and coordinate runs, cut to the pools.
struct Run {
  i32 first, count;
};

Run faces_of(i32 o) {
  // The sums are done in 64 bits so that first + n can't overflow before it is compared. A run
  // starting 10 before the pool's end with 30 faces is cut to 10; a bad start or count gives an
  // empty run, which makes the callers' loops do nothing.
  i64 first = Object_First_Face[o], n = Object_Nof_Face[o];
  if (first < 0 || n <= 0 || first >= MAX_FACES) return {0, 0};
  if (first + n > MAX_FACES) n = MAX_FACES - first;
  return {static_cast<i32>(first), static_cast<i32>(n)};
}

Run coords_of(i32 o) {
  i64 first = Object_First_Coord[o], n = Object_Nof_Coord[o];
  if (first < 0 || n <= 0 || first >= MAX_COORDINATES) return {0, 0};
  if (first + n > MAX_COORDINATES) n = MAX_COORDINATES - first;
  return {static_cast<i32>(first), static_cast<i32>(n)};
}

u16 grey(i32 v) {
  // Cut to 0..31, so a level fits five bits and can't spill past them: 40 becomes 31 in each
  // channel, -3 becomes 0.
  const u32 c = static_cast<u32>(v < 0 ? 0 : v > 31 ? 31 : v);
  return static_cast<u16>((c << Red_Shift) | (c << Green_Shift) | (c << Blue_Shift));
}

void filter_grey(i32 o, i32 v) {
  const Run r = faces_of(o);
  const u16 color = grey(v);
  for (i32 f = r.first; f < r.first + r.count; ++f) {
    Universe_Face[f].Type_In_Use = FILTER;
    Universe_Face[f].Color = color;
  }
}

// Undoes filter_grey and the type changes of the dimensional shift. It may run on several steps of
// one fade, since it copies from the base fields and gives the same result each time.
void restore_faces(i32 o) {
  const Run r = faces_of(o);
  for (i32 f = r.first; f < r.first + r.count; ++f) {
    Universe_Face[f].Type_In_Use = Universe_Face[f].Type;
    Universe_Face[f].Color = Universe_Face[f].Base_Color;
  }
}

// The cut to 0..top loses information, so equal steps down and up need not return to the old
// light: 100 falls to 0 within seven steps of -16, and seven steps of +16 then give 112. That is
// why the fades finish with restore_ambient.
void shift_ambient(i32 o, i32 delta, i32 top) {
  for (i32 c = 0; c < 3; ++c) {
    i32 v = Object_Ambient[o][c] + delta;
    Object_Ambient[o][c] = static_cast<i16>(v < 0 ? 0 : v > top ? top : v);
  }
}

void restore_ambient(i32 o) {
  for (i32 c = 0; c < 3; ++c) Object_Ambient[o][c] = Object_Base_Ambient[o][c];
}

void relight(i32 o) { Object_Static_Update[o] = 0; }

void engage(i32 o, i32 slot) {
  // Goes through the state offset, so the slot still knows whether the object itself, an outside
  // source or both hold it on.
  Effect_State[o][slot] = static_cast<u8>(set_effect_status_to_engaged(Effect_State[o][slot]));
}

// The charge is left alone here; it recovers in update_slot while the slot is ready. For slots
// without a field child the last call does nothing.
void end_off(i32 o, i32 slot) {
  relight(o);
  Effect_State[o][slot] = EFFECT_READY;
  deactivate_effect_field(o, slot);
}

void set_light(i32 c, i32 r, i32 g, i32 b) {
  // Lit colour and shade get the same value, so the two stay in step whichever is read.
  Coordinate_Lit_Color[c][0] = Coordinate_Shade[c][0] = static_cast<u16>(r);
  Coordinate_Lit_Color[c][1] = Coordinate_Shade[c][1] = static_cast<u16>(g);
  Coordinate_Lit_Color[c][2] = Coordinate_Shade[c][2] = static_cast<u16>(b);
}

void random_levels(i32 o) {
  const Run r = coords_of(o);
  for (i32 c = r.first; c < r.first + r.count; ++c) {
    const i32 v = random_between(0, 256);
    set_light(c, v, v, v);
  }
}

// The booster, force field and warp field looks at an animation value.
void field_look(i32 o, i32 slot, i32 value) {
  if (slot == 4)
    glow_shield(o, value);
  else if (slot == 5)
    grow_force_field(o, value);
  else
    grow_warp_field(o, value);
}

}  // namespace

// Does nothing until a tick is due for the gradual slots; the others finish in one call. The value
// is a reference into Effect_Value, so each change is kept for the next step.
void effect_switch_on_step(i32 o, i32 slot) {
  i32 &value = Effect_Value[o][slot];
  switch (slot) {
    case CLOAK_SLOT:
      if (!step_due(o, slot)) return;
      ++value;
      // The cloak climbs from -31 to 15: the steps -30 to -1 darken the ambient light by 16 each,
      // then 0 to 15 put a grey filter on the faces, and 15 engages the slot.
      if (value < 0)
        shift_ambient(o, -16, 511);
      else
        filter_grey(o, value);
      if (value >= Effect_On_Range[CLOAK_SLOT][1]) engage(o, slot);
      break;
    case STEALTH_SLOT:
    case SHIELD_BOOST_SLOT: engage(o, slot); break;
    case DIMENSIONAL_SHIFT_SLOT: {
      if (!step_due(o, slot)) return;
      ++value;
      shift_ambient(o, 16, 511);
      // The first 31 steps only brighten the object. The faces change once, on the step that
      // engages the slot.
      if (value < Effect_On_Range[DIMENSIONAL_SHIFT_SLOT][1]) return;
      engage(o, slot);
      const Run r = faces_of(o);
      for (i32 f = r.first; f < r.first + r.count; ++f) {
        u8 &t = Universe_Face[f].Type_In_Use;
        if (t == STANDARD || t == FILTER)
          t = FILTER;
        else if (t == IMAGE)
          t = TRANSPARENT_IMAGE;
      }
      break;
    }
    case SHIELD_BOOSTER_SLOT:
    case FORCE_FIELD_SLOT:
    case WARP_FIELD_SLOT:
      if (!step_due(o, slot)) return;
      ++value;
      field_look(o, slot, value);
      if (value >= Effect_On_Range[slot][1]) engage(o, slot);
      break;
    case ELECTRIC_FIELD_SLOT:
      // For this slot the value is no progress count but holds packed coordinate indexes for
      // spark_electric_effect, so it starts from index 0.
      value = 0;
      Effect_State[o][slot] = EFFECT_ENGAGED_OWN;
      break;
    case MATERIALISE_SLOT:
      filter_grey(o, 0);
      // The state has to be engaged by the object itself before the request, because switch_off
      // accepts source 0 only from a state that the object holds. The request then starts the
      // fade-in, which runs as the switching-off of this slot, from 15 down to -31.
      Effect_State[o][slot] = EFFECT_ENGAGED_OWN;
      request_effect(o, MATERIALISE_SLOT, 0, 0);
      break;
    // The fade-out likewise runs in the switching-off state, so switching on just passes the slot
    // over to it.
    case DEMATERIALISE_SLOT: request_effect(o, DEMATERIALISE_SLOT, 0, 0); break;
    default: break;
  }
}

void effect_switch_off_step(i32 o, i32 slot) {
  i32 &value = Effect_Value[o][slot];
  switch (slot) {
    case CLOAK_SLOT:
      if (!step_due(o, slot)) return;
      value -= 5;
      // Runs the cloak backwards in fives: 10, 5 and 0 keep the filter, -5 to -35 give the faces
      // back and brighten. The end -31 is passed, not met, so the test below is <=. Seven steps
      // add at most 112, and restore_ambient makes up the rest.
      if (value < 0) {
        shift_ambient(o, 16, 511);
        restore_faces(o);
      } else {
        filter_grey(o, value);
      }
      if (value <= Effect_Off_Range[CLOAK_SLOT][1]) {
        restore_ambient(o);
        end_off(o, slot);
      }
      break;
    case STEALTH_SLOT:
    case SHIELD_BOOST_SLOT: end_off(o, slot); break;
    case DIMENSIONAL_SHIFT_SLOT: {
      if (!step_due(o, slot)) return;
      value -= 5;
      shift_ambient(o, -16, 511);
      // From 31 in fives the value goes 26, 21 and on to 1 and -4, which is the first one at or
      // below 0. Only Type_In_Use is put back afterwards, as this slot leaves Color alone.
      if (value > Effect_Off_Range[DIMENSIONAL_SHIFT_SLOT][1]) return;
      end_off(o, slot);
      restore_ambient(o);
      const Run r = faces_of(o);
      for (i32 f = r.first; f < r.first + r.count; ++f) Universe_Face[f].Type_In_Use = Universe_Face[f].Type;
      break;
    }
    case SHIELD_BOOSTER_SLOT:
    case FORCE_FIELD_SLOT:
    case WARP_FIELD_SLOT:
      if (!step_due(o, slot)) return;
      value -= 5;
      field_look(o, slot, value);
      if (value <= Effect_Off_Range[slot][1]) end_off(o, slot);
      break;
    case ELECTRIC_FIELD_SLOT:
      relight(o);
      Effect_State[o][slot] = EFFECT_READY;
      break;
    case MATERIALISE_SLOT:
      if (!step_due(o, slot)) return;
      --value;
      // Moves by one, not five: 14 to 0 lighten the filter, then -1 to -31 drop it and raise the
      // ambient light, here up to 256 at most.
      if (value >= 0) {
        filter_grey(o, value);
      } else {
        shift_ambient(o, 16, 256);
        restore_faces(o);
      }
      if (value <= Effect_Off_Range[MATERIALISE_SLOT][1]) {
        restore_ambient(o);
        // An object that has fully appeared can now be asked to dematerialise: request_effect
        // ignores a slot in state EFFECT_NONE, and switch_on refuses the object's own request at a
        // charge of 25 or less.
        Effect_State[o][DEMATERIALISE_SLOT] = EFFECT_READY;
        Effect_Charge[o][DEMATERIALISE_SLOT] = 100;
        relight(o);
        Effect_State[o][MATERIALISE_SLOT] = EFFECT_READY;
      }
      break;
    case DEMATERIALISE_SLOT:
      if (!step_due(o, slot)) return;
      ++value;
      if (value >= 0)
        filter_grey(o, value);
      else
        shift_ambient(o, -16, 511);
      if (value >= Effect_Off_Range[DEMATERIALISE_SLOT][1]) {
        // Reached at 15, after the darkening and the grey steps. With both states at EFFECT_NONE,
        // later requests and updates pass these slots by.
        remove_unit(o);
        Effect_State[o][MATERIALISE_SLOT] = EFFECT_NONE;
        Effect_State[o][DEMATERIALISE_SLOT] = EFFECT_NONE;
      }
      break;
    default: break;
  }
}

void draw_effect_look(i32 o, i32 slot) {
  switch (slot) {
    case CLOAK_SLOT: shimmer_cloaked_object(o); break;
    case STEALTH_SLOT: flicker_object_light(o); break;
    case SHIELD_BOOST_SLOT: tint_object_blue(o); break;
    case DIMENSIONAL_SHIFT_SLOT: flicker_shifted_object(o); break;
    case SHIELD_BOOSTER_SLOT: glow_shield(o, 511); break;
    case FORCE_FIELD_SLOT:
    case WARP_FIELD_SLOT: field_look(o, slot, 100); break;
    case ELECTRIC_FIELD_SLOT: spark_electric_effect(o); break;
    default: break;
  }
}

void shimmer_cloaked_object(i32 o) {
  const bool allied = is_allied_unit(static_cast<i32>(Player_Fleet), o) != 0;
  // The level flickers below the current value. At 15, a draw of 20 gives an allied unit -5, cut
  // to 0, and a draw of 10 gives another unit 5. Allied units get the level in blue alone, others
  // in grey.
  const i32 v = Effect_Value[o][0] - random_between(0, allied ? 20 : 10);
  const u32 c = static_cast<u32>(v < 0 ? 0 : v > 31 ? 31 : v);
  const u16 color = allied ? static_cast<u16>(c << Blue_Shift) : grey(v);
  const Run r = faces_of(o);
  for (i32 f = r.first; f < r.first + r.count; ++f) {
    Universe_Face[f].Type_In_Use = FILTER;
    Universe_Face[f].Color = color;
  }
}

void flicker_object_light(i32 o) { random_levels(o); }

void flicker_shifted_object(i32 o) { random_levels(o); }

void tint_object_blue(i32 o) {
  const Run r = coords_of(o);
  for (i32 c = r.first; c < r.first + r.count; ++c) set_light(c, 256, 256, random_between(256, 511));
}

// Lights the first child of type SHIELD and stops there; an object that is no unit, or has no such
// child, is left as it is.
void glow_shield(i32 o, i32 level) {
  if (!is_unit(o)) return;
  const i32 n = Object_Nof_Child[o] > MAX_CHILDREN ? MAX_CHILDREN : Object_Nof_Child[o];
  for (i32 k = 0; k < n; ++k) {
    const i32 s = Object_Child[o][k];
    if (s < 0 || s >= MAX_OBJECTS || Object_Type_No[s] != SHIELD) continue;
    Object_Active[s] = 1;
    const Run r = coords_of(s);
    for (i32 c = r.first; c < r.first + r.count; ++c) set_light(c, 256, 256, random_between(level, 256));
    return;
  }
}

void grow_force_field(i32 o, i32 v) {
  const i32 scale[3] = {v, v, v};
  const i32 wobble[3] = {10, 10, 2};
  const i32 none[3] = {0, 0, 0};
  // Up to 20 percent the field grows without jitter; above that each axis gets its own amount.
  scale_effect_field(o, FORCE_FIELD, scale, v > 20 ? wobble : none);
}

void grow_warp_field(i32 o, i32 v) {
  const i32 scale[3] = {v, v, v};
  const i32 wobble[3] = {2, 20, 2};
  const i32 none[3] = {0, 0, 0};
  scale_effect_field(o, WARP_FIELD, scale, v > 75 ? wobble : none);
}

// The size is taken from the child of the fleet's template object, not from the unit's present
// shape, so percentages don't build up: 50 after 49 means half of the template. Nothing changes
// unless both the unit and its template have a child of the type.
void scale_effect_field(i32 o, i32 type, const i32 *scale, const i32 *jitter) {
  if (o < 0 || o >= MAX_OBJECTS || Object_Unit_No[o] >= 10 || Object_Fleet_No[o] >= NOF_FLEETS) return;
  const u32 t = Fleet[Object_Fleet_No[o]].Unit_Object_No[Object_Unit_No[o]];
  if (t < 2 || t >= Nof_Universe_Object || t >= static_cast<u32>(MAX_OBJECTS)) return;
  const i32 c = find_field_child(o, type);
  const i32 tc = find_field_child(static_cast<i32>(t), type);
  if (c < 0 || tc < 0) return;
  set_effect_radius(tc, type);
  scale_object_shape(c, tc, scale, jitter);
  Object_Active[c] = 1;
}

void spark_electric_effect(i32 o) {
  if (Object_Screen_Size[o] < Min_Object_Screen_Size) return;
  // The value holds three coordinate indexes, one per byte and counted from the object's first
  // coordinate. Each is lit if it lies within the run, then the lowest one moves to a neighbouring
  // corner.
  const u32 packed = static_cast<u32>(Effect_Value[o][7]);
  const i32 p[3] = {static_cast<i32>(packed & 0xff), static_cast<i32>((packed >> 8) & 0xff),
                    static_cast<i32>((packed >> 16) & 0xff)};
  debug_log("Electric CE %3ld %3ld %3ld ", static_cast<long>(p[0]), static_cast<long>(p[1]), static_cast<long>(p[2]));
  const Run cr = coords_of(o);
  const bool debris = Object_Type_No[o] >= 2 && Object_Type_No[o] <= 4;
  for (i32 k = 0; k < 3; ++k) {
    if (p[k] >= cr.count) continue;
    const i32 c = cr.first + p[k];
    if (debris) {
      Coordinate_Lit_Color[c][0] = Coordinate_Shade[c][0] = 511;
      Coordinate_Lit_Color[c][1] = Coordinate_Shade[c][1] = static_cast<u16>(random_between(256, 511));
    } else {
      Coordinate_Lit_Color[c][2] = Coordinate_Shade[c][2] = 511;
    }
  }
  const Run fr = faces_of(o);
  if (fr.count == 0) return;  // nothing to walk over
  i32 f = random_between(0, fr.count - 1);
  i32 next = -1;
  // Starts at a random face and goes round once: with 5 faces and a start at 3 the order is 3, 4,
  // 0, 1, 2. The break below leaves just the corner loop; next >= 0 ends this one.
  for (i32 n = 0; n < fr.count && next < 0; ++n, f = (f + 1 >= fr.count) ? 0 : f + 1) {
    const Face &face = Universe_Face[fr.first + f];
    const i32 sides = face.Nof_Sides > 4 ? 4 : face.Nof_Sides;
    for (i32 k = 0; k < sides; ++k) {
      if (static_cast<i64>(face.Coord[k]) - Object_First_Coord[o] != p[0]) continue;
      // Steps to the corner before or after, wrapping round the face: with 4 sides, corner 0 goes
      // back to 3 and corner 3 goes on to 0.
      i32 j = random_between(0, 1) == 0 ? k + 1 : k - 1;
      if (j < 0) j = sides - 1;
      if (j >= sides) j = 0;
      next = static_cast<i32>(static_cast<i64>(face.Coord[j]) - Object_First_Coord[o]);
      break;
    }
  }
  // If no face uses the point, all three indexes restart at 0; otherwise the low byte alone is
  // replaced.
  if (next < 0)
    Effect_Value[o][7] = 0;
  else
    Effect_Value[o][7] = static_cast<i32>((packed & 0xffff00u) | (static_cast<u32>(next) & 0xff));
  if (random_between(0, 1) == 0) relight(o);
}
