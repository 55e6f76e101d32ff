// The game's start-up steps, its state machine step and close-down, and the
// flags and counters the platform shares with it.
#pragma once
#include <atomic>
#include "core/types.h"

extern u32 Program_Is_Game;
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

void init_program1();
void init_program2();
void init_for_background_loop();
void background_loop();
void close_program();
// Start and end hooks of the game modules.
void end_game_main();
void reset_collision_state();
void end_collisions();
