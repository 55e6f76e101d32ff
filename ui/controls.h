// The player's ship under keyboard, mouse and joystick: the key steering
// positions and the turbo key last pressed.
#pragma once
#include "core/types.h"

extern i32 Key_Steer_X, Key_Steer_Y;
extern i32 Key_Steer_Boost_X, Key_Steer_Boost_Y;
extern i32 Turbo_Select;

// The line typed during play: chat to the other players, or one of three
// commands of the language file.
constexpr i32 TYPED_LINE_SIZE = 60;
extern char Typed_Line[TYPED_LINE_SIZE];
extern i32 Typed_Line_Length;
extern i32 Typed_Line_Active;
extern i32 Typed_Line_Target;   // 1 all players, 0 the own fleet's
void start_typed_line(i32 to_all);
void edit_typed_line(i32 key);
i32 check_typed_command(const char *line);

// The in-game command menu's mode, 0..2.
extern i32 Command_Menu_Mode;
// The binocular view's angles and matrix.
extern i32 Binocular_Pitch, Binocular_Yaw, Binocular_Roll;

void start_speed_matching();
void adjust_player_speed(i32 delta);
void next_launch_style(i32 object);
// In the target camera view, the ring and sounds start again on the target.
void reset_target_camera_view();

// The values the M and [ ] keys give the selected units.
extern i32 Order_Combat_Mode;
extern i32 Order_Acceptable_Damage;
// The unit becomes the player's ship, flown from the pilot's view.
void take_control_of_unit(i32 unit);
// The second key table, shared with the map keys: 1 when the code is one
// of its commands.
i32 do_game_command(i32 code);


// The display detail preset 1..3 that { and } step through.
extern i32 Detail_Preset;
void cycle_detail_preset(i32 step);
