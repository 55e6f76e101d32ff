// The pilot profile: options, controls, the next game's settings, ranks and
// the campaign progress. The pilot file holds it packed, 11,835 bytes; this
// is the program's own layout, read and written field by field.
#pragma once
#include "core/types.h"
#include "game/neighbours.h"   // PILOT_NAME_SIZE

constexpr i32 PILOT_FILE_SIZE = 11835;
constexpr i32 NOF_PILOT_SETTINGS = 13;
constexpr i32 NOF_CAMPAIGN_MISSIONS = 251;

struct Pilot_Record {
  u32 Random_Seed;
  u32 Sound_Mode;
  u32 Sound_Volume;
  u32 Music_Mode;
  u32 Music_Volume;
  u32 Spare_1;
  u32 Settings[NOF_PILOT_SETTINGS];
  i32 Joystick_Calibration[10];
  u32 Control_Device;
  u32 Control_Dead_Zone;
  u32 Control_Curve;
  u32 Control_Spare;
  u32 Turn_Sensitivity;
  u32 Steer_Limit;
  u32 Start_View;
  u32 View_Logic[2];
  u32 Display_Flag;
  u32 Spare_2;
  u32 Invert_Pitch;
  u32 Image_Option;
  u32 Invulnerable;
  u32 Volumes[7];
  u32 Display_Option;
  u32 Camera_Shake;
  u32 Spare_3[4];
  u32 Video_Mode;
  u32 Spare_4[2];
  char Name[PILOT_NAME_SIZE];
  u32 Rank[2];
  u32 Campaign_Statistics[9];
  u32 Spare_5;
  u32 Spare_6;
  u32 Language;
  i32 Rank_Points[2];
  u32 Game_Option_1;
  u32 Game_Option_2;
  u32 Mission_No;
  u32 Game_Style;
  u32 Map_Scroll_Speed_X;
  u32 Spare_7;
  u32 Map_Scroll_Speed_Y;
  u32 Spare_8;
  u32 Fleet_Color;
  u32 Credits;
  u32 Unlim;
  u32 Briefed;
  u32 Level;
  u32 Game_Option_3;
  u32 Game_Option_4;
  u32 Nof_Fleets;
  u32 Spare_9;
  u32 Fleet_Setting_1;
  u32 Fleet_Setting_2;
  u32 Nof_Laps;
  u8 Unused[200];
  u32 Scratch_1[40];
  u32 Campaign_Race;
  u32 Mission_Done[4][NOF_CAMPAIGN_MISSIONS];
  i32 Campaign_Mission[4];
  i32 Sector_Mission[4][6][3];
  i32 Sector_X[4][6][3];
  i32 Sector_Y[4][6][3];
  u32 Scratch_2[40];
  u32 Mission_Record[NOF_CAMPAIGN_MISSIONS][6];
};

extern Pilot_Record Pilot;
extern char Saved_Pilot_Name[PILOT_NAME_SIZE];

// The level of the current game, 0..10 (a value past 10 counts as 10).
i32 pilot_level();
// Every field to its default, the joystick's control defaults, then the
// progress.
void reset_pilot();
// Ranks, statistics, mission records, each race's campaign and the next
// game's settings to their defaults.
void reset_pilot_progress();
i32 load_last_pilot();
// The control settings of device 1 (joystick), 2 (mouse) or any other
// (keyboard).
void set_control_defaults(i32 device);

// The game binary reads and writes pilot files; tools and in-process tests
// leave this 0 and play with the default pilot (no file read or written, no
// first-start screens).
extern i32 Pilot_Files_On;
// The input layer's calibration and the pilot's: a calibration in force
// that the pilot lacks is taken into the pilot, then the pilot's goes to
// the input layer.
void exchange_joystick_calibration();
// Writes "NAME.PIL"; a failure is reported and leaves the old file whole.
void save_pilot(const char *name);
// "_LAST_.PIL", then the file of Pilot_File_Name.
void save_last_pilot();
i32 pilot_exists(const char *name);
// 1 when the file was read and accepted, 0 when the defaults were taken.
i32 load_pilot(const char *name);
i32 load_last_pilot();
// The first start's frame-time benchmark and the display settings it picks
// for the ticks ten stretched draws took.
void measure_draw_time();
void choose_draw_settings(u32 ticks);
// The first start's language set-up: English.
void choose_language();
// The language set up: its messages, the options in force, the pilot saved.
void set_language(i32 language);
i32 calibrate_joystick();
void apply_joystick_sensitivity(i32 range);
void apply_mouse_sensitivity(i32 range);
