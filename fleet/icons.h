// The order pointers and the icons of races, units, upgrades, weapons and
// field effects: image numbers of the image table.
#pragma once
#include "core/types.h"

constexpr i32 NOF_POINTERS = 18;
constexpr i32 NOF_POINTER_FRAMES = 4;
constexpr i32 NOF_ORDER_ICONS = 8;
constexpr i32 NOF_ICON_RACES = 4;
constexpr i32 NOF_EFFECT_ICONS = 8;
constexpr i32 ICON_NAME_SIZE = 64;

extern i32 Pointer_Image[NOF_POINTERS][NOF_POINTER_FRAMES];   // -1: no such frame
extern i32 Order_Icon[NOF_ORDER_ICONS];
extern i32 Unit_Icon[NOF_ICON_RACES][10];
extern i32 Upgrade_Icon[21][8];
extern i32 Weapon_Icon[NOF_ICON_RACES][25];
extern i32 Effect_Icon[NOF_EFFECT_ICONS];
extern const char *const Pointer_Name[NOF_POINTERS];

// Image names as the loader asks for them (without ".bmp"); the content
// tool writes the pictures under the same names.
void pointer_image_name(i32 pointer, i32 frame, char *out);
void unit_icon_name(i32 race, i32 slot, char *out);          // race 0..3
void upgrade_icon_name(i32 race, i32 upgrade, i32 level, char *out);
void weapon_icon_name(i32 race, i32 kind, char *out);
void effect_icon_name(i32 slot, char *out);

void load_pointer_and_icon_images();
