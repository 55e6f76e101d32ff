// The HUD's pictures and the cockpit module's start and end hooks.
#pragma once
#include "core/types.h"

// Image numbers; 0 when the picture is missing.
extern i32 Aim_Image;
extern i32 Alternate_Aim_Image;
extern i32 Race_Map_Image;

// The aim mark "aim640f" and the race map "race1map".
void load_hud_images();
void init_hud();
void end_hud();

// The player's own unit under the pointer (0 none).
extern i32 Pointed_Unit;
// The HUD's font.
void set_hud_font();
// The cockpit model: active 1 shows it, frame 0..2 the view frame, reread 1
// reads the cockpit's definition again.
void select_cockpit_model(i32 active, i32 frame, i32 reread);
// The direction arrow toward the target on (1) or off (0).
void create_direction_arrow(i32 on);
