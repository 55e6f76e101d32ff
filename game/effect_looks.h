// How the effect slots look: the switching steps that fade, darken or grow
// an object while a slot goes on or off, and the looks redrawn while a slot
// is on.
#pragma once
#include "core/types.h"

// One switching-on step (states 2 to 4) and one switching-off step (state
// 8) of a slot; update_effects calls them.
void effect_switch_on_step(i32 object, i32 slot);
void effect_switch_off_step(i32 object, i32 slot);
// The look of a slot 0..7 that is switching on or engaged.
void draw_effect_look(i32 object, i32 slot);

void shimmer_cloaked_object(i32 object);
void flicker_object_light(i32 object);
void tint_object_blue(i32 object);
void flicker_shifted_object(i32 object);
void glow_shield(i32 object, i32 level);
void grow_force_field(i32 object, i32 percent);
void grow_warp_field(i32 object, i32 percent);
void spark_electric_effect(i32 object);
// Reshapes the unit's field child of the type from its fleet template's
// child, in percent per axis with random jitter, and switches it on.
void scale_effect_field(i32 object, i32 type, const i32 *scale, const i32 *jitter);
