// The user interface's entries that start-up, the pump and the devices call.
#pragma once
#include <atomic>
#include "core/types.h"

extern i32 Joystick_Range;

void Init_language();
void set_normal_text_colors();
void init_dialog_system();
void end_dialog_system();
// The pilot's control device (1 joystick, 2 mouse; 0 until a pilot is
// loaded); read on the timer thread.
extern std::atomic<i32> Pilot_Control_Device;
i32 pilot_control_device();
// The current weapon slot's values of a ship from its unit type's tables.
void load_ship_weapon(i32 object);
// Start and end hooks of the controls and the interface colours, and the
// pilot's options put into force.
void init_player_controls();
void end_player_controls();
void init_interface_colors();
// The pilot's options into force; the display and its device follow only
// with with_display 1.
void apply_options(i32 with_display);
// Current_Settings from the pilot, with the detail settings the renderer
// reads under their own names.
void apply_display_settings();
// Software rendering (n = 0) or the Direct3D device n - 1 (software again
// when the screen cannot be locked on it); the face rendering library in
// force, kept with n in the pilot's settings.
i32 select_rendering_device(i32 n);
// Does nothing: a place the start of a game and the options pass.
void debug_stub_address(const void *address);
// The HUD's low-speed alert starts now (reported until the HUD exists).
void stamp_speed_alert_time();
// The pause of the running game: when and by whom it was paused.
extern u32 Pause_Time;
extern u32 paused_by;
void pause_game();
void resume_game();
// The menu screen, the help dialog and the leave box of a running game.
void enter_menu_screen();
void help_dialog();
i32 confirm_leave_mission();
