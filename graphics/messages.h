// Log file, status-line and error messages, file error reports and the
// on-screen message history.
#pragma once
#include "core/types.h"

extern i32 Debug_Log_On;            // 1: debug_log writes
extern i32 Display_Init_Running;    // 1 while the display is being initialised

#define KV_PRINTF(a, b) __attribute__((format(printf, a, b)))

void empty_log_file();              // truncates "error.out"
void log_message(const char *format, ...) KV_PRINTF(1, 2);
void debug_log(const char *format, ...) KV_PRINTF(1, 2);
void debug_print(const char *format, ...) KV_PRINTF(1, 2);
// Appends one already formatted line, unchanged.
void append_log_line(const char *text);
// Logs "placeholder: NAME" the first time NAME is reached (NAME must be a
// string literal or otherwise live for the whole run).
void log_placeholder_once(const char *name);
