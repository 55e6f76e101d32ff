// The ten effect slots of every object (cloak, stealth, shield boost,
// dimensional shift, shield booster, force field, warp field, electric,
// materialise, dematerialise) and the field child objects they switch.
#pragma once
#include "core/types.h"
#include "world/effect_slots.h"

constexpr i32 UNLIMITED_CHARGE = 100000;

// The values each slot's switching steps count from and to.
extern const i32 Effect_On_Range[NOF_EFFECT_SLOTS][2];
extern const i32 Effect_Off_Range[NOF_EFFECT_SLOTS][2];

// Asks a slot to switch on (on 1) or off (on 0); source 0 is the object's
// own device, 1 an outside field.
void request_effect(i32 object, i32 slot, i32 source, i32 on);
// One step of every slot of every active unit, gate and pick-up; the looks
// are drawn when show_looks is 1.
void update_effects(i32 show_looks);
// 2 -> 5, 3 -> 6, 4 -> 7; other states unchanged.
i32 set_effect_status_to_engaged(i32 state);
i32 is_effect_engaged(i32 object, i32 slot);
// The field child type of a slot: 161, 163, -1, 162, 160, 158, 157, -1;
// 0 for slots 8, 9 and any other.
i32 effect_field_type(i32 slot);
void activate_effect_field(i32 object, i32 slot);
void deactivate_effect_field(i32 object, i32 slot);
i32 is_field_child_active(i32 object, i32 type);
void set_effect_radius(i32 object, i32 type);
// The unit's first child of the type, -1 when none (units of a fleet slot
// only).
i32 find_field_child(i32 object, i32 type);
