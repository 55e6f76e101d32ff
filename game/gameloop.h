// The game's start-up steps, its state machine step and close-down, and the
// flags and counters the platform shares with it.
#pragma once
#include <atomic>
#include "core/types.h"

extern u32 Program_Is_Game;
// The name of the pointer image the game starts with.
extern char Default_Pointer_Name[16];
extern u32 Redraw_All;
extern std::atomic<i32> Background_Loop_State;
extern std::atomic<i32> Fire_Counter;
extern u32 Frame_No;

// Start values of the game's shared state, given by init_program2.
extern i32 View_Logic;
extern i32 Story_Flag;
extern i32 Story_Step;
extern i32 Story_Ship;
extern i32 Hud_Message;
extern i32 Paused;
extern i32 MisLogicStg;
extern i32 GamLogic;
extern i32 RaceStart;
extern i32 Last_Weapon_Change_Time;
extern i32 Match_Target_Speed;
extern i32 Mission_Minutes;
extern i32 Mission_Seconds_Count;
extern i32 Lap_Clock_Minutes;
extern i32 Lap_Clock_Seconds;
extern i32 Ai_Random_Time;
extern i32 Ai_Random_Interval;
extern i32 Ai_Random_Tick;
extern i32 Ai_Step;
extern i32 Target_Search_Time;
extern i32 Nof_Target_Search;
// The game frame's computer-pilot timers, as a mission starts them.
void reset_frame_timers();
extern i32 Simulation_Started;
extern u32 Player_Object;
extern i32 Show_Target_Brackets;
extern i32 Show_Target_Info;
extern i32 Mission_Result;
extern i32 Race_Time_Taken;
extern i32 Race_Time_Minutes;
extern i32 Race_Time_Seconds;
// The player's turn rates and steering inputs.
extern i32 Player_Pitch_Rate, Player_Roll_Rate, Player_Yaw_Rate;
extern i32 Pitch_Input, Roll_Input, Yaw_Input;
// The chase camera's rings of past orientations.
constexpr i32 CAMERA_RING_SIZE = 26;
extern i32 Camera_Steer_Ring[CAMERA_RING_SIZE][9];
extern i32 Camera_Matrix_Ring[CAMERA_RING_SIZE][9];
extern i32 Camera_Ring_Length;
extern i32 Camera_Ring_Read;
extern i32 Camera_Ring_Write;

// The view in use (2 binocular, 3/4 cockpit and HUD, 7/8 chase, 9 the
// target, 10/11 the maps).
extern i32 Current_View;
// Shots that computer-run objects may still fire in this step.
extern i32 Ai_Shot_Budget;
// Mission end flag and its tick, set when another machine ends a race.
extern i32 Mission_Over;
extern u32 Mission_Over_Time;
// Kills counted by the battle logic.
extern i32 Battle_Kill_Count;
// 3 once a mission runs (single-player games included); 0..2 in the menus.
extern i32 Net_Game_State;
// The local player's fleet and its race 0..3.
extern u32 Player_Fleet;
extern u32 Player_Race;
// The mission's once-per-second clock.
extern u32 Seconds_Since_Start;
extern u32 Last_Second_Time;
// Values the mission start resets.
extern u32 Nof_Attack_Zone;
extern u32 Pending_Animation_Steps;
extern i32 Stored_Target[5];
// The last choice of select_nearest_dirt.
extern u32 Nearest_Dirt_Time;
// Energy per 900 steps by regeneration class.
extern const i32 Regeneration_Rate[5];
// The playing area: half width (x and z), half height (y), and its box.
extern i32 Playground_Size;
extern i32 Playground_Height;
extern i32 Playground_Radius;
extern i32 Playground_Min[3];
extern i32 Playground_Max[3];
// 1 when |x| or |z| exceeds the half width or |y| the half height.
i32 outside_playground(const i32 *point);
// Mission stages 7..9 run the mission; 8..10 mean it is decided or left.
i32 is_mission_in_play();
i32 is_mission_over();

void init_program1();
void init_program2();
void init_for_background_loop();
void background_loop();
// Screen and input back in playing condition, at the start of play and
// when it resumes.
void enter_game_screen();
// Play resumes after a menu: the text, graphic and option state of play
// again (what enter_game_screen sets, without its pause and stage steps).
void leave_game_to_menu();
void close_program();
// Start and end hooks of the game modules.
void end_game_main();
