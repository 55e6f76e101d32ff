// The window procedure, the key translation into game key codes, the key
// ring and the non-blocking message pump.
#pragma once
#include <cstdint>
#include "core/types.h"

enum { KEY_RING_SIZE = 8, MAX_KEY_REPEAT = 10 };

typedef void (*Key_Hook_Routine)();

extern i32 Key_Ring[KEY_RING_SIZE];
extern i32 Key_Read;
extern i32 Key_Write;
extern i32 Last_Key;
extern Key_Hook_Routine Key_Hook;
extern i32 Key_Yaw_Position;
extern i32 Key_Pitch_Position;
extern i32 App_Active;
extern i32 Reactivated;

extern i32 Window_Message_Interval;
extern i32 Window_Message_Max_Interval;
extern i32 Window_Message_Count;
extern i32 Pump_Count;

intptr_t main_window_proc(uint32_t message, uintptr_t wparam, intptr_t lparam);
i32 pump_messages();
i32 translate_virtual_key(i32 virtual_key, intptr_t lparam);
i32 translate_ascii_key(i32 virtual_key, i32 scan_code);
i32 key_pressed(i32 code);

void push_key(i32 code);
i32 pop_key();
i32 key_available();
void reset_key_ring();
void flush_keys();
i32 get_key();
i32 wait_key();
i32 flush_and_wait_key();
i32 get_last_key();
void set_key_hook(Key_Hook_Routine routine);
void remove_key_hook();
void reset_input();

// 1 while a key or click may still come to a wait: the host may still
// deliver input and the pump can still run (without the timer the clock
// stands still and the pump's throttle stays shut).
i32 input_can_come();
// A wait that ends because nothing can answer it ends as Escape would; it
// is counted (a tool run or a scripted run fails on it) and the message it
// waited on, Waiting_Message when one is set, goes to stderr.
extern u32 Unanswered_Waits;
extern const char *Waiting_Message;
void note_unanswered_wait();
