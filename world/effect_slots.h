// The ten effect slots of every object and the states each slot's
// Effect_State holds. Both are stored in object records and updates.
#pragma once
#include "core/types.h"

constexpr i32 NOF_EFFECT_SLOTS = 10;

enum Effect_Slot : i32 {
  CLOAK_SLOT = 0,
  STEALTH_SLOT = 1,
  SHIELD_BOOST_SLOT = 2,        // given by a field zone
  DIMENSIONAL_SHIFT_SLOT = 3,
  SHIELD_BOOSTER_SLOT = 4,
  FORCE_FIELD_SLOT = 5,
  WARP_FIELD_SLOT = 6,
  ELECTRIC_FIELD_SLOT = 7,
  MATERIALISE_SLOT = 8,         // a new unit fading in
  DEMATERIALISE_SLOT = 9,       // fading out, then removed
};

// "Own" is the object's own device, "outside" a field it is in, "both" the
// two at once.
enum Effect_State_Value : u8 {
  EFFECT_NONE = 0,
  EFFECT_READY = 1,             // charging
  EFFECT_SWITCHING_ON_OWN = 2,
  EFFECT_SWITCHING_ON_BOTH = 3,
  EFFECT_SWITCHING_ON_OUTSIDE = 4,
  EFFECT_ENGAGED_OWN = 5,
  EFFECT_ENGAGED_BOTH = 6,
  EFFECT_ENGAGED_OUTSIDE = 7,
  EFFECT_SWITCHING_OFF = 8,
};

// A switching-on state plus this is its engaged state.
constexpr i32 EFFECT_ON_TO_ENGAGED = EFFECT_ENGAGED_OWN - EFFECT_SWITCHING_ON_OWN;

constexpr bool is_engaged_state(i32 state) { return state >= EFFECT_ENGAGED_OWN && state <= EFFECT_ENGAGED_OUTSIDE; }
constexpr bool is_switching_on_state(i32 state) {
  return state >= EFFECT_SWITCHING_ON_OWN && state <= EFFECT_SWITCHING_ON_OUTSIDE;
}
