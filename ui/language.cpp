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

// The messages shown with values and the kinds of those values.
struct Game_Message_Use {
  i32 Number;
  const char *Values;
};
const Game_Message_Use Game_Message_Uses[] = {
    {268, "S"},  {364, "LL"}, {366, "LL"}, {478, "S"},  {507, "S"},  {508, "S"},  {542, "L"},
    {546, "L"},  {550, "LL"}, {618, "L"},  {619, "L"},  {630, "S"},  {1181, "L"}, {1182, "S"},
    {1183, "S"}, {1184, "S"}, {1185, "S"}, {1192, "S"}, {1193, "S"}, {1195, "S"}, {1197, "S"},
};

// Plain copies of the texts that may not be formats, '%' doubled: each
// text at most doubles, and each has its terminator.
const char *Plain_Message[NOF_GAME_MESSAGES];
char Plain_Message_Text[2 * GAME_MESSAGE_BYTES + NOF_GAME_MESSAGES];

void build_plain_messages() {
  i32 used = 0;
  for (i32 n = 0; n < NOF_GAME_MESSAGES; n++) {
    Plain_Message[n] = nullptr;
    const char *text = Game_Message(n);
    // Numbers past the file's end show message 0's text, and its copy.
    if (n > 0 && text == Game_Message(0)) {
      Plain_Message[n] = Plain_Message[0];
      continue;
    }
    if (!strchr(text, '%') || message_conversions_fit(text, game_message_values(n))) continue;
    debug_log("Game message %ld is shown as plain text: its conversions do not fit its values", (long)n);
    // No room left (never with the buffer's size): the text shows empty.
    if (used + 3 > (i32)sizeof Plain_Message_Text) {
      Plain_Message[n] = "";
      continue;
    }
    char *out = Plain_Message_Text + used;
    i32 k = 0;
    for (const char *p = text; *p && used + k + 3 <= (i32)sizeof Plain_Message_Text; p++) {
      if (*p == '%') out[k++] = '%';
      out[k++] = *p;
    }
    out[k] = 0;
    used += k + 1;
    Plain_Message[n] = out;
  }
}
}  // namespace

const char *game_message_values(i32 number) {
  for (const Game_Message_Use &u : Game_Message_Uses)
    if (u.Number == number) return u.Values;
  return "";
}

const char *game_message_format(i32 number) {
  if (number >= 0 && number < NOF_GAME_MESSAGES && Plain_Message[number]) return Plain_Message[number];
  return Game_Message(number);
}

char Language_Folder[16];

void Init_language() {
  log_message("Init_language");
  load_library_messages();
  i32 quit_before = Quit_Flag;
  load_language_messages("l", Game_Message_Table, NOF_GAME_MESSAGES, Game_Message_Text, GAME_MESSAGE_BYTES);
  if (Quit_Flag == 1 && quit_before != 1) set_startup_failure(EXIT_NO_GAME_MESSAGES);
  build_plain_messages();
  snprintf(Language_Folder, sizeof Language_Folder, "languag%c\\", (char)('0' + Language));
  log_message("end Init_language");
}

const char *Game_Message(i32 number) {
  if (number < 0 || number >= NOF_GAME_MESSAGES || !Game_Message_Table[number]) return "";
  return Game_Message_Table[number];
}
