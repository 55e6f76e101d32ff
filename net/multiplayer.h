// The multiplayer protocol's entries that the rest of the program calls.
#pragma once

#include "core/types.h"
#include "ui/scores.h"   // the score file the high-score messages read and write

void init_multiplayer();
void multiplayer_frame();
void close_multiplayer();
void draw_network_status();

// ---------------------------------------------------------------- screen lines and link reports
// The system line and the last chat line the message lines draw.
extern char System_Line_Text[60];
extern u32 System_Line_Time;
extern char Chat_Line_Text[60];
extern u32 Chat_Line_Time;
extern u32 Chat_Line_Sender;
void show_system_message(const char *format, ...) __attribute__((format(printf, 1, 2)));
void report_link_notice();
void report_link_error(i32 code, const char *text);
void report_link_error_detail(i32 unused, i32 code, const char *detail);

// ---------------------------------------------------------------- the services of the menus, results and campaign
// A message box that waits for a key; the key, upper-cased.
i32 message_and_wait_key(const char *format, ...) __attribute__((format(printf, 1, 2)));
void leave_mission();
