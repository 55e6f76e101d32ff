#include "graphics/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

i32 Debug_Log_On = 1;
i32 Display_Init_Running = 0;

static const char Log_Name[] = "error.out";

void empty_log_file() {
  FILE *f = fopen(Log_Name, "w");
  if (f) fclose(f);
}

// Each line opens and closes the file, so the log is complete even when the
// program dies, and the timer thread never shares an open stream.
void append_log_line(const char *text) {
  FILE *f = fopen(Log_Name, "a+");
  if (!f) return;
  fprintf(f, "%s\n", text);
  fclose(f);
}

static void format_line(char *out, size_t size, const char *format, va_list args) {
  int n = vsnprintf(out, size, format, args);
  if (n < 0) out[0] = 0;
}

void log_message(const char *format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  format_line(text, sizeof text, format, args);
  va_end(args);
  append_log_line(text);
}

void debug_log(const char *format, ...) {
  if (Debug_Log_On != 1) return;
  char text[256];
  va_list args;
  va_start(args, format);
  format_line(text, sizeof text, format, args);
  va_end(args);
  append_log_line(text);
}

void debug_print(const char *format, ...) {
  if (Debug_Log_On != 1) return;
  char text[256];
  va_list args;
  va_start(args, format);
  format_line(text, sizeof text, format, args);
  va_end(args);
  debug_log("%s", text);
}

void log_placeholder_once(const char *name) {
  static std::mutex lock;
  static const char *seen[256];
  static int nof_seen = 0;
  std::lock_guard<std::mutex> guard(lock);
  for (int i = 0; i < nof_seen; i++)
    if (strcmp(seen[i], name) == 0) return;
  if (nof_seen < 256) seen[nof_seen++] = name;
  debug_log("placeholder: %s", name);
}
