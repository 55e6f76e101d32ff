// The order pointers of the mouse command interface and their animation,
// and the weapon choice of units: by weapon kind (the AI, scripts), by
// weapon slot, and through the weapon and effect icons of the command
// screen.
#pragma once
#include "core/types.h"

constexpr i32 ARROW_POINTER = 17;

extern i32 Pointer_No;                 // 0..17
extern const i32 Pointer_Hotspot[18];  // hot-spot mode of each pointer
extern i32 Pointer_Frame;              // 0..3
extern u32 Pointer_Frame_Time;

// Pointers 0..17; another number is logged and changes nothing.
void set_pointer(i32 n);
// At the end of each command pointer frame: the pointer's image, animated.
void update_pointer_image();

// Arms the object with the first of its weapon slots that holds the kind,
// then reloads the current slot's values (found or not).
void select_ship_weapon(i32 object, i32 kind);
void set_weapon_slot(i32 object, i32 slot);
// Every unit of that fleet and unit type (all 1), or only the selected
// ones, takes the weapon slot.
void set_weapon_slot_of_type(i32 fleet, i32 unit_type, i32 slot, i32 all);
// A weapon icon's value is unit slot x 4 + weapon slot.
void weapon_icon_click(i32 value);
void effect_icon_click(i32 slot);
