// Log file, status-line and error messages, file error reports and the
// on-screen message history.
#pragma once
#include "core/format.h"   // KV_PRINTF
#include "core/types.h"

extern i32 Debug_Log_On;            // 1: debug_log writes
extern i32 Display_Init_Running;    // 1 while the display is being initialised


void empty_log_file();              // truncates "error.out"
void log_message(const char *format, ...) KV_PRINTF(1, 2);
void debug_log(const char *format, ...) KV_PRINTF(1, 2);
void debug_print(const char *format, ...) KV_PRINTF(1, 2);
// Appends one already formatted line, unchanged; a line equal to the one
// before it is counted, not written again.
void append_log_line(const char *text);
// Writes the count of repeats not yet written (done at exit, too).
void flush_log_file();
// The next line looks "error.out" up again (removed, replaced or another
// working folder); otherwise that is checked at most once a second.
void recheck_log_file();
// chdir(2), then the next line goes to the new folder's "error.out".
int change_working_folder(const char *folder);
// Closes the log without writing a pending count (a forked copy of the
// program whose log belongs elsewhere).
void forget_log_file();
// Past the cap "error.out" becomes "error.old" and a new one begins; 0
// puts back the usual cap. Returns the cap before.
long set_log_file_cap(long bytes);
// The pending count in the log, from the crash trap (no lock, no malloc).
void note_log_repeats_at_crash();
// Logs "placeholder: NAME" the first time NAME is reached (NAME must be a
// string literal or otherwise live for the whole run).
void log_placeholder_once(const char *name);
// Every placeholder is logged again the next time it is reached (a new run
// of the start-up in the same process).
void forget_logged_placeholders();

// ---------------------------------------------------------------- on screen
// Errors that may come before the screen can show text: logged, and shown
// in a centred box when the screen is usable, then a wait for input.
void error_message(const char *format, ...) KV_PRINTF(1, 2);
// Errors reported so far (error, status-error and file reports), so that a
// tool can tell that its loaders refused something.
extern u32 Nof_Error_Reports;
// A tool run sets it: every error report's text also goes to stderr.
extern i32 Error_Reports_To_Stderr;
// Counts a report shown by other means (the definition reader's).
void note_error_report(const char *text);
// A file refused where the game only logs it and goes on (a wave of the
// sound set, a voice): logged and counted, so that a tool run can fail on
// it; on stderr too with Error_Reports_To_Stderr.
extern u32 Nof_Quiet_Refusals;
void note_quiet_refusal(const char *format, ...) KV_PRINTF(1, 2);
// The standard error report: status line, wait for a key or click.
void status_error_message(const char *format, ...) KV_PRINTF(1, 2);
// A status line without waiting.
void status_line_message(const char *format, ...) KV_PRINTF(1, 2);
void clear_status_line();
void goto_status_line();
i32 status_line_y();
// File reports built on library messages 15 to 19.
void report_load_error(const char *name);
// The load error's text in the log only, for a run that must not wait.
void log_load_error(const char *name);
void report_open_error(const char *name);
// A file that is there but cannot be used: the load report and what is
// wrong with it (not the advice about missing files).
void report_damaged_file(const char *name, const char *what);
void report_write_error(const char *name);
void report_error_19(const char *name);
void refresh_screen();
// Trace points that show and log nothing.
void debug_error_at(i32 row, i32 column, const char *format, ...);
void debug_value_at(i32 row, i32 column, const char *format, ...);

// ---------------------------------------------------------------- history
enum { HISTORY_LINES = 100, HISTORY_LINE_SIZE = 65 };
extern char Message_History[HISTORY_LINES][HISTORY_LINE_SIZE];
extern i32 History_Head;
extern i32 History_Tail;
extern i32 History_Newest;
extern i32 History_Rows;
extern i32 History_Wait;
void init_message_history();
i32 history_not_empty();
void find_newest_history_line();
void add_history_line(const char *text);
void show_message_history();
