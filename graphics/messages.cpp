#include "graphics/messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <mutex>
#include <string>

#include "core/format.h"
#include "graphics/dispatch.h"
#include "graphics/library.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/neighbours.h"
#include "platform/timer.h"
#include "platform/video.h"

i32 Debug_Log_On = 1;
i32 Display_Init_Running = 0;

static const char Log_Name[] = "error.out";
static const char Old_Log_Name[] = "error.old";

// The log stays open between lines: opening and closing it, or looking its
// name up, for each one cost more than everything else a sparking step
// does. Each line still goes out in one unbuffered write(2) on an O_APPEND
// descriptor, so it is in the file when the call returns and lines of the
// main and timer threads never interleave. Some lines come every step from
// every unit, so a line equal to the one before it is only counted, and
// "last line repeated N times" goes out before the next different line; the
// file is begun again past its cap, the earlier lines kept in "error.old".
// Whether the name still means the open file (working folder changed, file
// removed or replaced from outside) is checked at most once a second, and
// at once after change_working_folder.
namespace {
constexpr long LOG_FILE_CAP = 16L << 20;
constexpr i64 CHECK_INTERVAL_NS = 1000000000;

std::mutex Log_Lock;
int Log_Fd = -1;
dev_t Log_Dev = 0;
ino_t Log_Ino = 0;
long Log_Size = 0;
long Log_Cap = LOG_FILE_CAP;
// The next look at the name; 0: at the next line.
i64 Next_Check = 0;
std::string Last_Line;
bool Have_Last_Line = false;
// Read without the lock by the crash trap, so plain words.
volatile long Repeats = 0;
volatile int Trap_Fd = -1;
std::string Out;
bool Exit_Hook = false;

i64 now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<i64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void close_log_locked() {
  if (Log_Fd >= 0) close(Log_Fd);
  Log_Fd = -1;
  Trap_Fd = -1;
}

// Writes all of text, or closes the log (a full disk, a bad descriptor:
// the line is lost and the next check opens the file again).
bool write_locked(const char *text, size_t n) {
  while (n > 0) {
    ssize_t w = write(Log_Fd, text, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      close_log_locked();
      Next_Check = now_ns() + CHECK_INTERVAL_NS;
      return false;
    }
    text += w;
    Log_Size += static_cast<long>(w);
    n -= static_cast<size_t>(w);
  }
  return true;
}

void add_repeats_note(std::string *out) {
  if (Repeats <= 0) return;
  char note[64];
  snprintf(note, sizeof note, "last line repeated %ld times\n", static_cast<long>(Repeats));
  *out += note;
  Repeats = 0;
}

// The pending note goes to the file it belongs to.
void write_repeats_locked() {
  if (Repeats <= 0) return;
  Out.clear();
  add_repeats_note(&Out);
  if (Log_Fd >= 0) write_locked(Out.data(), Out.size());
  Have_Last_Line = false;
}

void flush_at_exit() { flush_log_file(); }

bool open_log_locked(int extra_flags) {
  close_log_locked();
  Have_Last_Line = false;
  Repeats = 0;
  int fd = open(Log_Name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | extra_flags, 0666);
  if (fd < 0) return false;
  struct stat opened;
  if (fstat(fd, &opened) != 0) {
    close(fd);
    return false;
  }
  Log_Fd = fd;
  Trap_Fd = fd;
  Log_Dev = opened.st_dev;
  Log_Ino = opened.st_ino;
  Log_Size = static_cast<long>(opened.st_size);
  if (!Exit_Hook) {
    Exit_Hook = true;
    atexit(flush_at_exit);
  }
  return true;
}

// True when the log is open on the file its name means now.
bool log_file_ready_locked() {
  const i64 now = now_ns();
  if (Next_Check != 0 && now < Next_Check) return Log_Fd >= 0;
  Next_Check = now + CHECK_INTERVAL_NS;
  if (Log_Fd >= 0) {
    struct stat named;
    if (stat(Log_Name, &named) == 0 && named.st_dev == Log_Dev && named.st_ino == Log_Ino) return true;
    write_repeats_locked();
  }
  return open_log_locked(0);
}

// At the cap the file becomes "error.old" and a new one is begun; when it
// cannot be, the lines are lost until the next check. Room for one count is
// kept below the cap, so the count that ends a file never passes it.
constexpr size_t NOTE_ROOM = 48;

bool rotate_locked() {
  close_log_locked();
  Next_Check = now_ns() + CHECK_INTERVAL_NS;
  if (rename(Log_Name, Old_Log_Name) != 0 || !open_log_locked(O_TRUNC)) return false;
  char first[96];
  int k = snprintf(first, sizeof first, "the log reached %ld bytes: the lines before are in %s\n", Log_Cap, Old_Log_Name);
  return write_locked(first, static_cast<size_t>(k));
}
}  // namespace

void empty_log_file() {
  std::lock_guard<std::mutex> guard(Log_Lock);
  Next_Check = now_ns() + CHECK_INTERVAL_NS;
  open_log_locked(O_TRUNC);
}

void flush_log_file() {
  std::lock_guard<std::mutex> guard(Log_Lock);
  write_repeats_locked();
}

void recheck_log_file() {
  std::lock_guard<std::mutex> guard(Log_Lock);
  Next_Check = 0;
}

void forget_log_file() {
  std::lock_guard<std::mutex> guard(Log_Lock);
  close_log_locked();
  Have_Last_Line = false;
  Repeats = 0;
  Next_Check = 0;
}

int change_working_folder(const char *folder) {
  const int r = chdir(folder);
  recheck_log_file();
  return r;
}

long set_log_file_cap(long bytes) {
  std::lock_guard<std::mutex> guard(Log_Lock);
  const long old = Log_Cap;
  Log_Cap = bytes > 0 ? bytes : LOG_FILE_CAP;
  return old;
}

void note_log_repeats_at_crash() {
  const int fd = Trap_Fd;
  long n = Repeats;
  if (fd < 0 || n <= 0) return;
  char digits[24];
  int k = 0;
  while (n > 0 && k < 24) {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  char note[64] = "last line repeated ";
  size_t at = strlen(note);
  while (k > 0) note[at++] = digits[--k];
  memcpy(note + at, " times\n", 7);
  at += 7;
  if (write(fd, note, at) > 0) Repeats = 0;
}

void append_log_line(const char *text) {
  const size_t length = strlen(text);
  std::lock_guard<std::mutex> guard(Log_Lock);
  if (!log_file_ready_locked()) return;
  if (Have_Last_Line && Last_Line.size() == length && memcmp(Last_Line.data(), text, length) == 0) {
    Repeats = Repeats + 1;
    return;
  }
  Out.clear();
  add_repeats_note(&Out);
  const size_t note = Out.size();
  Out.append(text, length);
  Out += '\n';
  if (Log_Size > 0 && Log_Size + static_cast<long>(Out.size() + NOTE_ROOM) > Log_Cap) {
    // The count belongs to the lines before it.
    if (note > 0) {
      write_locked(Out.data(), note);
      Out.erase(0, note);
    }
    if (!rotate_locked()) return;
  }
  if (!write_locked(Out.data(), Out.size())) return;
  Last_Line.assign(text, length);
  Have_Last_Line = true;
}

void log_message(const char *format, ...) {
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  append_log_line(text);
}

void debug_log(const char *format, ...) {
  if (Debug_Log_On != 1) return;
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  append_log_line(text);
}

void debug_print(const char *format, ...) {
  if (Debug_Log_On != 1) return;
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  debug_log("%s", text);
}

namespace {
std::mutex Placeholder_Lock;
const char *Placeholders_Seen[256];
int Nof_Placeholders_Seen = 0;
// The name of the last call, already logged: a stand-in called in a loop
// (an event per energy change) returns here without the lock or the walk.
std::atomic<const char *> Last_Placeholder{nullptr};
}  // namespace

void log_placeholder_once(const char *name) {
  if (Last_Placeholder.load(std::memory_order_acquire) == name) return;
  std::lock_guard<std::mutex> guard(Placeholder_Lock);
  bool seen = false;
  for (int i = 0; i < Nof_Placeholders_Seen && !seen; i++) seen = strcmp(Placeholders_Seen[i], name) == 0;
  if (!seen) {
    if (Nof_Placeholders_Seen < 256) Placeholders_Seen[Nof_Placeholders_Seen++] = name;
    debug_log("placeholder: %s", name);
  }
  Last_Placeholder.store(name, std::memory_order_release);
}

void forget_logged_placeholders() {
  std::lock_guard<std::mutex> guard(Placeholder_Lock);
  Nof_Placeholders_Seen = 0;
  Last_Placeholder.store(nullptr, std::memory_order_release);
}

// ---------------------------------------------------------------- on screen

i32 status_line_y() {
  switch (Video_Mode_No) {
    case 1: return 377;
    case 2: return 457;
    default: return 188;
  }
}

void goto_status_line() { Graphic_Function.Set_Cursor_Pixel(10, status_line_y()); }

static const char Status_Blanks[] = "                                          ";  // 42

static bool on_timer_thread() { return On_Timer_Thread != 0; }

static bool screen_usable() { return Library_Ready == 1 && Screen_Locked == 1; }

u32 Nof_Error_Reports = 0;
i32 Error_Reports_To_Stderr = 0;

void note_error_report(const char *text) {
  Nof_Error_Reports++;
  if (Error_Reports_To_Stderr) fprintf(stderr, "%s\n", text);
}

u32 Nof_Quiet_Refusals = 0;

void note_quiet_refusal(const char *format, ...) {
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  Nof_Quiet_Refusals++;
  debug_log("%s", text);
  if (Error_Reports_To_Stderr) fprintf(stderr, "%s\n", text);
}

// Waits for a key or click on a message shown; the text goes to stderr when
// nothing can answer.
static void wait_for_message(const char *text) {
  const char *saved = Waiting_Message;
  Waiting_Message = text;
  wait_any_input();
  Waiting_Message = saved;
}

static void show_error_text(const char *text) {
  note_error_report(text);
  bool locked = Screen_Locked == 1;
  debug_log("%s", text);
  if (Library_Ready == 0 || !locked || Video_Mode_No == -1 || Video_Mode_No == 2) return;
  if (on_timer_thread()) return;
  if (Display_Init_Running != 1) {
    push_graphic_output();
    set_graphic_output_to_screen();
    push_auto_update();
    set_auto_update(0);
    push_font();
    set_normal_font();
    show_centerd_message("%s", text);
    update_screen();
    pop_font();
    pop_auto_update();
    pop_graphic_output();
  }
  wait_for_message(text);
}

void error_message(const char *format, ...) {
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  show_error_text(text);
}

static void show_status_error(const char *text) {
  if (!screen_usable()) {
    show_error_text(text);
    return;
  }
  note_error_report(text);
  debug_log("%s", text);
  push_auto_update();
  set_auto_update(0);
  push_graphic_output();
  set_graphic_output_to_screen();
  push_text_state();
  set_normal_font();
  set_text_mode(0);
  Foreground_Color = Palette_Pixel[50];
  Background_Color = 0;
  if (!on_timer_thread()) {
    goto_status_line();
    Graphic_Function.Print_String(Status_Blanks);
    goto_status_line();
    Graphic_Function.Print_String(text);
    update_screen();
    wait_for_message(text);
    if (Screen_Buffering_Mode == 0) {
      // The other page is in front now: blank its copy of the line too.
      update_screen();
      goto_status_line();
      Graphic_Function.Print_String(Status_Blanks);
    }
    clear_status_line();
  }
  pop_text_state();
  pop_graphic_output();
  pop_auto_update();
}

void status_error_message(const char *format, ...) {
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  show_status_error(text);
}

void status_line_message(const char *format, ...) {
  if (!screen_usable()) return;
  push_text_state();
  set_normal_font();
  set_text_mode(0);
  Foreground_Color = Palette_Pixel[71];
  Background_Color = 0;
  if (on_timer_thread()) {
    pop_text_state();
    return;
  }
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  goto_status_line();
  Graphic_Function.Print_String(Status_Blanks);
  goto_status_line();
  Graphic_Function.Print_String(text);
  if (Screen_Buffering_Mode == 0) {
    update_screen();
    goto_status_line();
    Graphic_Function.Print_String(Status_Blanks);
    goto_status_line();
    Graphic_Function.Print_String(text);
  }
  pop_text_state();
  update_screen();
}

void clear_status_line() {
  if (!screen_usable()) return;
  push_text_state();
  set_normal_font();
  set_text_mode(0);
  Background_Color = 0;
  goto_status_line();
  Graphic_Function.Print_String(Status_Blanks);
  pop_text_state();
  if (Update_After_Print == 1) update_screen();
}

// Library messages 15 to 19 take the file name as their one value; the
// loader refused any text with other conversions.
static void show_file_report(i32 message, const char *name) {
  char text[256];
  snprintf(text, sizeof text, library_message(message), name ? name : "");
  show_status_error(text);
}

void report_load_error(const char *name) {
  show_file_report(15, name);
  show_file_report(16, name);
}

void report_damaged_file(const char *name, const char *what) {
  show_file_report(15, name);
  char text[256];
  snprintf(text, sizeof text, "'%s': %s", name ? name : "", what ? what : "damaged");
  show_status_error(text);
}

void log_load_error(const char *name) {
  for (i32 message : {15, 16}) {
    char text[256];
    snprintf(text, sizeof text, library_message(message), name ? name : "");
    log_message("%s", text);
  }
}

void report_open_error(const char *name) {
  show_file_report(18, name);
  show_file_report(16, name);
}

void report_write_error(const char *name) { show_file_report(17, name); }

void report_error_19(const char *name) {
  show_file_report(19, name);
  show_file_report(16, name);
}

void refresh_screen() { update_screen(); }

void debug_error_at(i32, i32, const char *, ...) {}
void debug_value_at(i32, i32, const char *, ...) {}

// ---------------------------------------------------------------- history

char Message_History[HISTORY_LINES][HISTORY_LINE_SIZE];
i32 History_Head = 0;
i32 History_Tail = 0;
i32 History_Newest = 0;
i32 History_Rows = -1;
i32 History_Wait = 0;

void init_message_history() {
  memset(Message_History, 0, sizeof Message_History);
  History_Head = 0;
  History_Tail = 0;
  find_newest_history_line();
  History_Wait = 0;
}

i32 history_not_empty() { return History_Head != History_Tail; }

void find_newest_history_line() {
  History_Newest = History_Head;
  if (history_not_empty()) History_Newest = History_Newest > 0 ? History_Newest - 1 : HISTORY_LINES - 1;
}

void add_history_line(const char *text) {
  snprintf(Message_History[History_Head], HISTORY_LINE_SIZE, "%s", text ? text : "");
  History_Newest = History_Head;
  History_Head = (History_Head + 1) % HISTORY_LINES;
  if (History_Head == History_Tail) History_Tail = (History_Tail + 1) % HISTORY_LINES;
  if (History_Rows > 0) show_message_history();
}

void show_message_history() {
  push_graphic_output();
  push_auto_update();
  push_text_state();
  set_graphic_output_to_screen();
  set_auto_update(0);
  Foreground_Color = (u16)((15u << Red_Shift) | (15u << Green_Shift) | (15u << Blue_Shift));
  Background_Color = 0;
  set_font(5);
  i32 pages = Screen_Buffering_Mode == 0 ? 2 : 1;
  for (i32 page = 0; page < pages; page++) {
    i32 row = History_Rows;
    if (history_not_empty()) {
      i32 line = History_Newest;
      for (;;) {
        if (row < 0) break;
        print_at_cell(row, 0, "%-64s", Message_History[line]);
        row--;
        if (line == History_Tail) break;
        line = line > 0 ? line - 1 : HISTORY_LINES - 1;
      }
    }
    for (; row >= 0; row--) print_at_cell(row, 0, "%64s", "");
    update_screen();
  }
  if (History_Wait == 1 && wait_key() == 27) History_Wait = 0;
  pop_text_state();
  pop_auto_update();
  pop_graphic_output();
}
