// The throttled message pump, the background tasks that run at every pump,
// and the waits and clock built on it.
#pragma once
#include "core/types.h"

enum { NOF_BACKGROUND_TASKS = 5 };

typedef void (*Background_Routine)();

extern Background_Routine Background_Task[NOF_BACKGROUND_TASKS];
extern i32 In_Process_Windows;
extern i32 In_Background_Tasks;
extern u32 Last_Process_Windows_Time;

void process_windows();
void resume_after_activation();
void add_background_task(i32 slot, Background_Routine routine);
void remove_background_task(i32 slot);
void clear_background_tasks();
void end_background_tasks();
void run_background_tasks();
void delay_ms(i32 ms);
i32 clock_ms();
i32 elapsed_ms(i32 start);
