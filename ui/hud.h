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
