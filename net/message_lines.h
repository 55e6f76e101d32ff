// The short texts over the running view and the menus: ten timed message
// lines, the system line, the last chat line, the line being typed, two
// link status lines and three network statistics lines.
#pragma once
#include "core/types.h"

constexpr i32 NOF_MESSAGE_LINES = 10;
constexpr i32 MESSAGE_LINE_SIZE = 65;   // 64 characters
constexpr u32 MESSAGE_LINE_TICKS = 455, SYSTEM_LINE_TICKS = 910, CHAT_LINE_TICKS = 637, LINK_LINE_TICKS = 5460;

extern char Message_Line_Text[NOF_MESSAGE_LINES][MESSAGE_LINE_SIZE];
extern u32 Message_Line_Time[NOF_MESSAGE_LINES];
extern u32 Link_Notice_Time;
extern u32 Link_Error_Time;
extern i32 Link_Error_Code;
extern char Link_Error_Text[256];
extern u32 Link_Error_Pending;

// A network error: kept for the error box, shown on the system line and the
// message lines.
void report_network_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
void clear_screen_messages();
// Every line empty and every stamp cleared (the module's start).
void reset_message_lines();
// The line a new timed message takes.
i32 choose_message_line();
