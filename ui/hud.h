// The HUD: the cockpit message line with its timing and idle chatter, the
// alert stamps, the HUD fonts, the instruments drawn into their images (the
// redraw-on-change rule), the target window and readouts, the radar and the
// in-game command overlay.
#pragma once
#include "core/types.h"
#include "ui/cockpit.h"

// Image numbers; 0 when the picture is missing.
extern i32 Aim_Image;
extern i32 Alternate_Aim_Image;
extern i32 Race_Map_Image;

// The aim mark "aim640f" and the race map "race1map".
void load_hud_images();
void init_hud();
void end_hud();

// ---------------------------------------------------------------- state
constexpr i32 HUD_IDLE_MESSAGE = 30;
constexpr i32 NOF_HUD_ALERTS = 5;
enum { ALERT_WEAPON, ALERT_SPEED, ALERT_HIT, ALERT_FIRE, ALERT_SPARE };
// The last value an instrument showed and whose texture is marked; a
// cleared target view holds this.
constexpr i32 HUD_TARGET_CLEARED = -2147483647;

extern i32 Hud_Message_Time;
extern i32 Hud_Message_Duration;
extern i32 Hud_Chatter_Time;
extern i32 Hud_Alert_Time[NOF_HUD_ALERTS];
extern i32 Energy_Light_Time;
extern i32 Energy_Light_On;
extern i32 Instrument_Last_Value[NOF_INSTRUMENTS];
extern u32 Instrument_Texture_Valid[NOF_INSTRUMENTS];
extern i32 Hud_Speed;
// The player's own unit nearest the view direction in view 2, else 0.
extern i32 Pointed_Unit;
// The hold time of each alert stamp, in ticks.
extern const i32 Hud_Alert_Hold[NOF_HUD_ALERTS];
// The unit status texts of codes 32..36.
const char *unit_status_text(i32 code);

void set_cockpit_message(i32 code, i32 unit);
void stamp_weapon_alert_time();
void stamp_speed_alert_time();
void stamp_hit_alert_time();
void stamp_fire_alert_time();
void expire_hud_timers();
void set_hud_font();
void set_large_hud_font();

// ---------------------------------------------------------------- drawing
void draw_hud();
void draw_hud_message_layer();
void draw_cockpit_message();
void draw_energy_bar();
void draw_mission_clock();
void draw_weapon_status();
void draw_speed();
void draw_target_window();
void draw_target_info();
void draw_target_view();
// The HUD's and the overlay's state of a frame that is not drawn: the
// message timers and the chatter's draw; Pointed_Unit and the selection's
// shared settings.
void update_hud_state();
void update_command_menu_state();

// The energy percent of an object: truncated, at least 1 while any energy
// is left, 0..100; 0 when its maximum is 0.
i32 energy_percent(i32 object);
// The name text of a target by its type (a game message), or the unit name.
const char *target_type_name(i32 object);

// ---------------------------------------------------------------- radar
extern i32 Radar_Scale;
// The scale and the narrow width last logged back to their start.
void reset_radar();
void draw_radar();
void set_radar_scale(i32 range);
i32 radar_x(i32 v);
i32 radar_y(i32 v);
void plot_radar_blip(i32 object);
void plot_radar_dot(i32 window, u16 color, i32 x, i32 y);
void plot_radar_cross(i32 window, u16 color, i32 x, i32 y);
void plot_radar_target_mark(i32 window, u16 color, i32 x, i32 y);
void put_pixel_in_window(i32 window, u16 color, i32 x, i32 y);
void draw_radar_view_frame();

// ---------------------------------------------------------------- overlay
void draw_command_menu();
