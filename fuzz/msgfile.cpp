// Message files as the game loads them. The first byte chooses the table:
// even, the rest becomes "lib0.BIN" and the library table is loaded and
// checked; odd, it becomes "l0.BIN" (beside a library file of our own) and
// the whole language is loaded. Every message is then formatted with the
// values its number is shown with.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "graphics/library.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "platform/startup.h"
#include "game/neighbours.h"
#include "ui/language.h"

static char Scratch_Dir[] = "/tmp/kv_fuzz_msgfile_XXXXXX";

// The scratch folder goes at the end of the run.
static void remove_scratch_folder() {
  std::error_code ec;
  std::filesystem::remove_all(Scratch_Dir, ec);
}

static bool enter_scratch_folder() {
  const char *dir = mkdtemp(Scratch_Dir);
  if (dir) atexit(remove_scratch_folder);
  return dir && change_working_folder(dir) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = [] {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    Debug_Log_On = 0;
    return enter_scratch_folder();
  }();
  if (!ready || size < 1) return 0;
  bool game = data[0] & 1;
  FILE *f = fopen(game ? "l0.BIN" : "lib0.BIN", "wb");
  if (!f) return 0;
  fwrite(data + 1, 1, size - 1, f);
  fclose(f);
  Language = 0;
  Quit_Flag = 0;
  char out[256];
  if (game) {
    // A library file the loader takes: one short text for each number.
    FILE *lib = fopen("lib0.BIN", "wb");
    if (!lib) return 0;
    for (i32 n = 0; n < 70; n++) fwrite("x", 1, 2, lib);
    fclose(lib);
    Init_language();
    for (i32 n = 0; n < 1750; n++) {
      if (strlen(Game_Message(n)) >= 75000) abort();
      const char *format = game_message_format(n), *values = game_message_values(n);
      if (!strcmp(values, "S")) snprintf(out, sizeof out, format, "x");
      else if (!strcmp(values, "L")) snprintf(out, sizeof out, format, 1L);
      else if (!strcmp(values, "LL")) snprintf(out, sizeof out, format, 1L, 2L);
      else snprintf(out, sizeof out, format, 0);
    }
    return 0;
  }
  load_library_messages();
  for (i32 n = 0; n < NOF_LIBRARY_MESSAGES; n++) {
    const char *t = library_message(n);
    if (strlen(t) >= LIBRARY_MESSAGE_TEXT_SIZE) abort();
    // The values of the widest documented use: any text the loader kept
    // takes at most these, in this order, or fewer.
    if (message_conversions_fit(t, "LLS")) snprintf(out, sizeof out, t, 1L, 2L, "x");
    if (message_conversions_fit(t, "CLL")) snprintf(out, sizeof out, t, 'c', 2L, 3L);
    if (message_conversions_fit(t, "SL")) snprintf(out, sizeof out, t, "x", 2L);
  }
  return 0;
}
