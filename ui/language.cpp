#include "ui/language.h"

#include <cstdio>
#include <cstring>

#include "core/datafile.h"
#include "graphics/messages.h"
#include "game/neighbours.h"
#include "graphics/library.h"
#include "platform/startup.h"

i32 Language = 0;

void load_language_messages(const char *base, char **table, i32 nof_messages, char *buffer,
                            i32 buffer_size) {
  if (nof_messages < 1 || buffer_size < 1) return;
  for (i32 i = 0; i < nof_messages; i++) table[i] = buffer;
  memset(buffer, 0, (size_t)buffer_size);
  if (Language < 0 || Language > 1) Language = 0;

  char name[64];
  snprintf(name, sizeof name, "%s%d.BIN", base, (int)Language);
  FILE *f = open_data_file(name, "rb");
  if (!f) {
    status_error_message("Error reading language file '%s'", name);
    Quit_Flag = 1;
    return;
  }
  // Both limits are tested before every read, the one that meets the end of
  // the file included, so the last byte of the buffer always stays zero and
  // every entry stays a terminated string inside the buffer.
  i32 n = 0, pos = 0;
  bool at_end = false, cut = false;
  while (!at_end) {
    table[n] = buffer + pos;
    for (;;) {
      int c = fgetc(f);
      if (n >= nof_messages - 1) {
        status_error_message("Too many Messages... ");
        Quit_Flag = 1;
        at_end = true;
        break;
      }
      if (pos >= buffer_size - 1) {
        status_error_message("Total Messages Len too big... ");
        Quit_Flag = 1;
        at_end = true;
        break;
      }
      if (c == EOF) {
        at_end = true;
        // The file's last text has no end: it was cut (an empty file holds none).
        cut = buffer + pos != table[n] || pos == 0;
      } else {
        buffer[pos] = (char)c;
      }
      pos++;
      if (c == EOF || c == 0) {
        n++;
        break;
      }
    }
  }
  fclose(f);
  // What was read stays; the file is said to be damaged.
  if (cut && Quit_Flag != 1) {
    if (pos <= 1) status_error_message("'%s' holds no message", name);
    else status_error_message("'%s' is cut short: its last message %ld has no end", name, (long)(n - 1));
  }
}

namespace {
constexpr i32 NOF_GAME_MESSAGES = 1750;
constexpr i32 GAME_MESSAGE_BYTES = 75000;
char *Game_Message_Table[NOF_GAME_MESSAGES];
char Game_Message_Text[GAME_MESSAGE_BYTES];
}  // namespace

char Language_Folder[16];

void Init_language() {
  log_message("Init_language");
  load_library_messages();
  load_language_messages("l", Game_Message_Table, NOF_GAME_MESSAGES, Game_Message_Text, GAME_MESSAGE_BYTES);
  snprintf(Language_Folder, sizeof Language_Folder, "languag%c\\", (char)('0' + Language));
  log_message("end Init_language");
}

const char *Game_Message(i32 number) {
  if (number < 0 || number >= NOF_GAME_MESSAGES || !Game_Message_Table[number]) return "";
  return Game_Message_Table[number];
}
