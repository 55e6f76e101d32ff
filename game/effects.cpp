/*
 * Runs the state machine of the effect slots: requests move a slot between ready, switching on,
 * engaged and switching off, and update_effects then advances each slot of the active objects. A
 * slot records whether the object itself (source 0), an outside source or both hold it on, and it
 * goes off when the last holder lets go. Starting a switch sets state, time and value together,
 * and the step functions in effect_looks take the value on from there. Field children are found by
 * type and turned on or off along with their slot.
 */
#include "game/effects.h"

#include "game/effect_looks.h"
#include "game/gameloop.h"
#include "game/predicates.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objects.h"

// The warp field counts like the shield booster and the force field.
const i32 Effect_On_Range[NOF_EFFECT_SLOTS][2] = {{-31, 15}, {0, 0}, {0, 0},   {0, 31}, {0, 100},
                                                  {0, 100},  {0, 100}, {0, 0}, {0, 0},  {0, 0}};
// Each pair is the start and end value. The last two slots have their fades here and zeros in the
// on table, because both fades run in the switching-off state.
const i32 Effect_Off_Range[NOF_EFFECT_SLOTS][2] = {{15, -31}, {0, 0}, {0, 0}, {31, 0},  {100, 0},
                                                   {100, 0},  {100, 0}, {0, 0}, {15, -31}, {-31, 15}};

namespace {

bool valid_object(i32 o) { return o >= 0 && o < MAX_OBJECTS; }
u32 now() { return Game_Time.load(std::memory_order_relaxed); }

// The value jumps to the start of the range even if the slot was halfway through switching off, so
// a cloak called back at 0 begins again at -31.
void start_on(i32 o, i32 slot, u8 state) {
  Effect_State[o][slot] = state;
  Effect_Time[o][slot] = now();
  Effect_Value[o][slot] = Effect_On_Range[slot][0];
}

void start_off(i32 o, i32 slot) {
  Effect_State[o][slot] = EFFECT_SWITCHING_OFF;
  Effect_Time[o][slot] = now();
  Effect_Value[o][slot] = Effect_Off_Range[slot][0];
}

void switch_on(i32 o, i32 slot, i32 source) {
  u8 &state = Effect_State[o][slot];
  switch (state) {
    case EFFECT_READY:
    case EFFECT_SWITCHING_OFF:
      // The player's own object can't be put into a dimensional shift, whichever source asks.
      if (slot == DIMENSIONAL_SHIFT_SLOT && static_cast<u32>(o) == Player_Object) return;
      if (source == 0) {
        // The object's own request needs a charge above 25 and turns on the field child. An
        // outside request needs no charge and leaves the child as it is.
        if (Effect_Charge[o][slot] <= 25) return;
        start_on(o, slot, EFFECT_SWITCHING_ON_OWN);
        activate_effect_field(o, slot);
      } else {
        start_on(o, slot, EFFECT_SWITCHING_ON_OUTSIDE);
      }
      break;
    case EFFECT_SWITCHING_ON_OWN: if (source != 0) state = EFFECT_SWITCHING_ON_BOTH; break;
    case EFFECT_SWITCHING_ON_OUTSIDE: if (source == 0) state = EFFECT_SWITCHING_ON_BOTH; break;
    case EFFECT_ENGAGED_OWN: if (source != 0) state = EFFECT_ENGAGED_BOTH; break;
    case EFFECT_ENGAGED_OUTSIDE: if (source == 0) state = EFFECT_ENGAGED_BOTH; break;
    default: break;
  }
}

// A source can release only its own hold. With both holding, a request from source 0 leaves the
// outside hold in place and the effect goes on without a fade.
void switch_off(i32 o, i32 slot, i32 source) {
  u8 &state = Effect_State[o][slot];
  switch (state) {
    case EFFECT_SWITCHING_ON_OWN:
    case EFFECT_ENGAGED_OWN:
      if (source == 0) start_off(o, slot);
      break;
    case EFFECT_SWITCHING_ON_OUTSIDE:
    case EFFECT_ENGAGED_OUTSIDE:
      if (source != 0) start_off(o, slot);
      break;
    case EFFECT_SWITCHING_ON_BOTH: state = source == 0 ? EFFECT_SWITCHING_ON_OUTSIDE : EFFECT_SWITCHING_ON_OWN; break;
    case EFFECT_ENGAGED_BOTH: state = source == 0 ? EFFECT_ENGAGED_OUTSIDE : EFFECT_ENGAGED_OWN; break;
    default: break;
  }
}

void update_slot(i32 o, i32 slot, i32 show_looks) {
  u8 &state = Effect_State[o][slot];
  if (state > EFFECT_SWITCHING_OFF) state = EFFECT_NONE;
  if (state == EFFECT_NONE) return;
  if (state == EFFECT_READY) {
    // One unit comes back per 92 ticks or more, up to 100. From 10, the slot needs 16 units before
    // the object can switch it on again at 26.
    if (now() - Effect_Time[o][slot] > 91) {
      Effect_Time[o][slot] = now();
      if (Effect_Charge[o][slot] < 100) ++Effect_Charge[o][slot];
    }
    return;
  }
  if (state == EFFECT_SWITCHING_OFF) {
    effect_switch_off_step(o, slot);
    return;
  }
  if (is_switching_on_state(state)) effect_switch_on_step(o, slot);
  // The state is a reference, so a slot engaged by the step above is tested here at once. Charge
  // is spent only while the object alone holds the effect: from 100, 45 payments of 2 leave 10,
  // and the 46th check asks for switching off.
  if (state == EFFECT_ENGAGED_OWN && now() - Effect_Time[o][slot] > 91) {
    Effect_Time[o][slot] = now();
    if (Effect_Charge[o][slot] != UNLIMITED_CHARGE) {
      if (Effect_Charge[o][slot] > 10)
        Effect_Charge[o][slot] -= 2;
      else
        request_effect(o, slot, 0, 0);
    }
  }
  if (show_looks == 1 && slot < MATERIALISE_SLOT && state >= EFFECT_SWITCHING_ON_OWN && state <= EFFECT_ENGAGED_OUTSIDE)
    draw_effect_look(o, slot);
}

}  // namespace

// Requests for a bad object or slot, for a slot the object doesn't have, or with on other than 0
// or 1 are dropped without a message.
void request_effect(i32 o, i32 slot, i32 source, i32 on) {
  if (!valid_object(o) || slot < 0 || slot >= NOF_EFFECT_SLOTS) return;
  if (Effect_State[o][slot] == EFFECT_NONE || Effect_State[o][slot] > EFFECT_SWITCHING_OFF) return;
  if (on == 1)
    switch_on(o, slot, source);
  else if (on == 0)
    switch_off(o, slot, source);
}

void update_effects(i32 show_looks) {
  const u32 n = Nof_Active_Object > static_cast<u32>(MAX_OBJECTS) ? MAX_OBJECTS : Nof_Active_Object;
  for (u32 k = 0; k < n; ++k) {
    const u32 o = Active_Object_List[k];
    if (o >= static_cast<u32>(MAX_OBJECTS)) continue;
    const i32 obj = static_cast<i32>(o);
    // Besides units, objects of class 3 and 4 have their slots updated too.
    if (!is_unit(obj) && Object_Class[obj] != 3 && Object_Class[obj] != 4) continue;
    for (i32 slot = 0; slot < NOF_EFFECT_SLOTS; ++slot) update_slot(obj, slot, show_looks);
  }
}

i32 set_effect_status_to_engaged(i32 state) {
  return is_switching_on_state(state) ? state + EFFECT_ON_TO_ENGAGED : state;
}

i32 is_effect_engaged(i32 o, i32 slot) {
  if (!valid_object(o) || slot < 0 || slot >= NOF_EFFECT_SLOTS) return 0;
  const u8 s = Effect_State[o][slot];
  return is_engaged_state(s) ? 1 : 0;
}

// Gives -1 for a slot with no field child and 0 for a slot out of range, so callers test for <= 0.
i32 effect_field_type(i32 slot) {
  static const i32 types[8] = {161, 163, -1, 162, 160, 158, 157, -1};
  return (slot >= 0 && slot < 8) ? types[slot] : 0;
}

// Returns the first matching child, or -1 if the object is no unit, its unit number is 10 or more,
// or no child has the type.
i32 find_field_child(i32 o, i32 type) {
  if (!valid_object(o) || !is_unit(o) || Object_Unit_No[o] >= 10) return -1;
  const i32 n = Object_Nof_Child[o] > MAX_CHILDREN ? MAX_CHILDREN : Object_Nof_Child[o];
  for (i32 k = 0; k < n; ++k) {
    const i32 c = Object_Child[o][k];
    if (valid_object(c) && Object_Type_No[c] == type) return c;
  }
  return -1;
}

void activate_effect_field(i32 o, i32 slot) {
  const i32 type = effect_field_type(slot);
  if (type <= 0) return;
  const i32 c = find_field_child(o, type);
  if (c < 0) return;
  Object_Active[c] = 1;
  Object_Transformed[c] = 0;
  Object_Child_Transformed[c] = 0;
  set_effect_radius(c, type);
}

void deactivate_effect_field(i32 o, i32 slot) {
  const i32 type = effect_field_type(slot);
  if (type <= 0) return;
  const i32 c = find_field_child(o, type);
  if (c >= 0) Object_Active[c] = 0;
}

i32 is_field_child_active(i32 o, i32 type) {
  const i32 c = find_field_child(o, type);
  return (c >= 0 && Object_Active[c] == 1) ? 1 : 0;
}

void set_effect_radius(i32 o, i32 type) {
  if (!valid_object(o)) return;
  // Type 158 is accepted but keeps the radius it has; a type outside 157 to 165 is logged and
  // changes nothing.
  if (type == 157 || (type >= 159 && type <= 165))
    Write_Rayon[o] = 50000;
  else if (type != 158)
    log_message("Err: unknown type in object %ld effect radius %ld ", static_cast<long>(o), static_cast<long>(type));
}
