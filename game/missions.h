// The mission logic: each mission's stage machine (MisLogicStg, in
// game/gameloop.h), the battle's victory test and its announcement, the race
// through the gates, and the protect and story missions.
#pragma once
#include "core/types.h"

// Ticks of the handlers' last periodic steps (zero at program start).
extern u32 Mission_Stage_Time;
extern u32 Recall_Time;
extern u32 Shield_Check_Time;
// Tick of the last face a dissolving shield lost outside a battle's stage 5.
extern u32 Shield_Dissolve_Time;
// The race: the last countdown second, the last periodic race step, and
// the RACE SHIP objects counted at set-up.
extern u32 Race_Countdown_Time;
extern u32 Race_Position_Time;
extern u32 Nof_Racers;
// The story script's last timed event and its transport's start.
extern u32 Story_Time;
extern u32 Story_Transport_Started;

// More than ticks have passed since the stamp (the game time wraps).
bool mission_time_passed(u32 since, u32 ticks);
// Program start: every time stamp of the mission handlers to 0.
void init_mission_logic();
// Stage 0 of the current mission's kind, at once.
void start_mission_script();
// The handler of a mission kind (0, 2, 6 battle; 1 race; 4 protect;
// 5 story; any other kind nothing).
void run_mission_script(u32 kind);
// Once per game frame, after the frame's simulation steps.
void update_mission();
// Copies the mission clock into the race time once per mission.
void freeze_race_time();

// ---------------------------------------------------------------- battle
void run_battle_mission();
void start_battle();
// Every 910 ticks: mobile units of this machine outside the playground
// are sent back (STRATEGY_RETURN_TO_PLAYGROUND).
void recall_strays();
// Decides a battle, and moves a decided mission to stage 8 after its delay.
void check_fleet_victory();
void announce_mission_result();
// One step of dissolving every collapsing shield (STRATEGY_COLLAPSING_SHIELD): a face
// each, or switched off when none is left. 1 when a shield lost a face.
i32 dissolve_shields();

// ---------------------------------------------------------------- race
void run_race_mission();
void set_up_race();
// Faces in use as STANDARD of the start poles (gate 0) get the colour.
void paint_start_poles(u16 colour);
void play_race_start_sound();
// One second of the lap clock, up to 99 minutes.
void tick_lap_clock();
// The cornering speed for a turn (16,384 units a circle) at a gate.
i32 race_speed_cap(i32 turn);
// The speed of a leg of the given length.
i32 race_leg_speed(i64 length);

// ---------------------------------------------------------------- protect and story
void run_protect_mission();
void set_up_protect_mission();
void run_story_mission();
// The first object of a type in the world's lists, 0 when it has none.
i32 first_object_of_type(i32 type);
