// Per-frame object collection: the objects seen this frame, where the
// player's target lies on the screen, and the face detail settings.
#pragma once
#include "core/types.h"
#include "world/objects.h"

extern i32 Visible_Object_List[MAX_OBJECTS];
extern i32 Nof_Visible_Object;

// Screen position of the player's target, -1000 when it is not in front of
// the camera this frame, and half its projected radius (bracket size).
extern i32 Target_Screen_X, Target_Screen_Y;
extern i32 Target_Half_Width, Target_Half_Height;
// Game tick of the last energy gift from a sun.
extern u32 Last_Sun_Recharge;
// 0 in the views that hide the player's own ship.
extern u32 Show_Player_Ship;
// Planet textures and the fake background of the mission world (1 = on),
// player settings beside Object_Textures.
extern i32 Planet_Textures, Fake_Background;
// Start of the current colour-cycle period, stored when a game starts.
extern u32 Color_Cycle_Period_Start;

// The first step of drawing a game frame, with the 3D window selected as
// Current_Window: lists the objects in view, gives them their view-space
// centre, screen position and size, then transforms and projects them.
void collect_frame_objects();
// Empty hook run at the end of collect_frame_objects.
void after_frame_objects();

// Objects first..last of a menu scene or a single object: listed when in
// front of the camera, transformed and projected.
void collect_scene_objects(i32 first, i32 last);

// Face kinds by the texture settings, FAKE BACKGROUND objects on or off,
// face planes and world boxes recomputed.
void apply_face_detail_settings();
// Stops the palette colour cycle inside its quiet window of the period.
void check_color_cycle_window();
