// What the 3D world calls in the subsystems above it (game, fleet, ui,
// sound, net). Those folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- game
extern u32 Frame_No;
// Object number of the player's ship, 0 = none.
extern u32 Player_Object;
// Steering results: a direction relative to a heading, 0..16383.
extern i32 Yaw_Offset, Pitch_Offset;
// The camera placement's view rotation and the orientation that turns the
// chase offset (2.30, row-major).
extern i32 View_Matrix[9];
extern i32 View_Offset_Matrix[9];
// The object belongs to no fleet task.
void clear_task_slot(i32 object);
// Stamps the strategy's time as well; always 1.
i32 set_strategy(i32 object, i32 strategy);
// Class 6, 7 or 8, or a LOCAL TELEPORTER.
i32 is_unit(i32 object);
// A unit with a cruise speed of at least 1.
i32 is_mobile_unit(i32 object);
// The target's shape from the source's, each axis scaled by a percentage
// plus a random jitter per coordinate (x, y, z drawn in that order); the
// radius grows by the largest scale and a quarter. Target and source may
// be the same object.
void scale_object_shape(i32 target, i32 source, const i32 *scale, const i32 *jitter);
// The same without jitter.
void rescale_object(i32 target, i32 source, const i32 *scale);
// Race start state, 0 = not started.
extern i32 RaceStart;

// ---------------------------------------------------------------- ui
// The dialog field constructor; the field's routines: show (x, y, data,
// field), action (value or field), pointer over it (field, 1 inside).
typedef void (*Field_Show_Function)(i32 x, i32 y, void *data, i32 field);
typedef void (*Field_Function)(i32 value);
typedef void (*Field_In_Area_Function)(i32 field, i32 inside);
i32 create_field_area(i32 first_x, i32 first_y, i32 last_x, i32 last_y, const char *description, i32 type,
                      i32 value, void *data_address, i32 data_size, i32 min, i32 max, const char *const *strings,
                      i32 string_size, Field_Show_Function show_function, Field_Function function,
                      Field_In_Area_Function in_area_function, i32 stay_in_dialog_box);
// The player's setting that lets objects other than planets show images.
extern i32 Object_Textures;
extern i32 Joystick_Range;
extern i32 View_Distance;   // distance factor of the external views, 2..70
extern i32 Language;   // 0 English, 1 French
// The level of the current game, 0..10, from the pilot record.
i32 pilot_level();
// The HUD's aim and race-map images, loaded with each mission world.
void load_hud_images();

// ---- fleet
// Unit definitions from the units file; the world's lighting and game-start
// set-up read these two.
extern f32 Structure_Energy_Factor;
extern i32 (&Unit_Light_Limit)[47][2];
void load_unit_definitions(i32 reload);
void reset_unit_scale_factors();
// The order pointers and the race, unit, weapon and extra icons.
void load_pointer_and_icon_images();
// Thrusters attached to a ship take its orientation; needs this frame's
// screen sizes.
void orient_attached_thrusters();

// ---- game: the objects updated in the current simulation step
extern u32 Active_Object_List[5000];
extern u32 Nof_Active_Object;
