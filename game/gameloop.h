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

void init_program1();
void init_program2();
void init_for_background_loop();
void background_loop();
void close_program();
