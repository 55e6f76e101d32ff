// The message lines: three writers, callable from the timer thread, and the
// two overlays drawn once per frame.
#include "net/message_lines.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/format.h"
#include "core/report.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "net/multiplayer.h"
#include "net/packets.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/timer.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/language.h"
#include "ui/neighbours.h"
#include "ui/pilot.h"

char Message_Line_Text[NOF_MESSAGE_LINES][MESSAGE_LINE_SIZE];
// A stamp of 0 marks a line as empty, here and for the other timed lines below.
u32 Message_Line_Time[NOF_MESSAGE_LINES];
char System_Line_Text[60];
u32 System_Line_Time = 0;
char Chat_Line_Text[60];
u32 Chat_Line_Time = 0;
u32 Chat_Line_Sender = 0;
u32 Link_Notice_Time = 0;
u32 Link_Error_Time = 0;
i32 Link_Error_Code = 0;
char Link_Error_Text[256];
// Set with the text by report_network_error and used up by draw_network_status, which opens the
// error box.
u32 Link_Error_Pending = 0;

namespace {

// The lines are written on both threads: the main thread waits for the
// lock, the timer thread only tries it and drops its line when it is busy.
std::mutex Lines_Lock;

u32 now() { return Game_Time.load(std::memory_order_relaxed); }
// Tick 0 becomes 1, since a stamp of 0 would make a fresh line count as empty.
u32 stamp() { return now() == 0 ? 1 : now(); }
// The unsigned difference stays right when the clock wraps: stamp 0xFFFFFFF0 and time 0x10 are 32
// ticks apart. The limit is inclusive, so a line is alive at 455 ticks and not at 456.
bool alive(u32 time) { return time != 0 && now() - time <= MESSAGE_LINE_TICKS; }

// The text of a writer: on the timer thread its format as written and
// " INT!", never formatted there.
#define WRITER_TEXT(text, format)                                         \
  do {                                                                    \
    if (On_Timer_Thread) format_into(text, sizeof text, "%s INT!", format); \
    else FORMAT_ARGS_INTO(text, format);                                  \
  } while (0)

// Needs a size of at least 1. A message line of 65 bytes takes 64 characters and the terminator,
// and the rest is cut.
void copy_cut(char *to, size_t size, const char *from) {
  size_t n = strnlen(from, size - 1);
  memcpy(to, from, n);
  to[n] = 0;
}

// On the timer thread held may be false, and a writer must then leave the lines alone. The mutex
// is not recursive: calling a writer or clear_screen_messages on a thread that already holds a
// Locked would lock it twice.
struct Locked {
  bool held;
  Locked() : held(On_Timer_Thread ? Lines_Lock.try_lock() : (Lines_Lock.lock(), true)) {}
  ~Locked() {
    if (held) Lines_Lock.unlock();
  }
};

// Stops at PLAYER_NAME_SIZE, so a name that fills its field needs no terminator. The result serves
// as the precision when the name is printed.
i32 name_length(u32 player) { return player < (u32)NOF_PLAYERS ? (i32)strnlen(Player[player].Name, PLAYER_NAME_SIZE) : 0; }

}  // namespace

// Takes the first free line below the topmost live one, so new text appears under older text. With
// 2 and 3 alive it gives 4, although 0 is free; with only 9 alive, or all ten, it gives 0 and
// overwrites what is there. The caller holds the lock.
i32 choose_message_line() {
  i32 first_alive = -1;
  for (i32 i = 0; i < NOF_MESSAGE_LINES && first_alive < 0; i++)
    if (alive(Message_Line_Time[i])) first_alive = i;
  if (first_alive < 0) return 0;
  for (i32 i = first_alive + 1; i < NOF_MESSAGE_LINES; i++)
    if (!alive(Message_Line_Time[i])) return i;
  return 0;
}

// Logged and reported on the main thread, shown once the library is up.
void screen_message(const char *format, ...) {
  char text[256];
  WRITER_TEXT(text, format);
  if (!On_Timer_Thread) {
    report_service("screen_message", {}, text);
    append_log_line(text);
  }
  // Text that comes too early is not kept for later display.
  if (Library_Ready != 1) return;
  Locked lock;
  if (!lock.held) return;
  i32 n = choose_message_line();
  copy_cut(Message_Line_Text[n], MESSAGE_LINE_SIZE, text);
  Message_Line_Time[n] = stamp();
}

void show_system_message(const char *format, ...) {
  char text[256];
  WRITER_TEXT(text, format);
  if (!On_Timer_Thread) report_service("show_system_message", {}, text);
  // There is one system line, so a new text replaces the old at once, cut to 59 characters.
  if (Library_Ready != 1 || Screen_Locked != 1) return;
  Locked lock;
  if (!lock.held) return;
  copy_cut(System_Line_Text, sizeof System_Line_Text, text);
  System_Line_Time = stamp();
}

void report_network_error(const char *format, ...) {
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  copy_cut(Link_Error_Text, sizeof Link_Error_Text, text);
  Link_Error_Pending = 1;
  // The finished text goes through "%s", so a percent sign in it is not taken for a format.
  show_system_message("%s", text);
  screen_message("%s", text);
}

void clear_screen_messages() {
  Locked lock;
  for (i32 i = 0; i < NOF_MESSAGE_LINES; i++) {
    Message_Line_Text[i][0] = 0;
    Message_Line_Time[i] = 0;
  }
}

void reset_message_lines() {
  // Takes and releases the lock itself, so this function must not hold one around the call.
  clear_screen_messages();
  System_Line_Text[0] = Chat_Line_Text[0] = 0;
  System_Line_Time = Chat_Line_Time = Chat_Line_Sender = 0;
  Typed_Line[0] = 0;
  Typed_Line_Length = 0;
  Typed_Line_Active = 0;
  Link_Notice_Time = Link_Error_Time = 0;
  Link_Error_Code = 0;
  Link_Error_Text[0] = 0;
  Link_Error_Pending = 0;
}

// ---------------------------------------------------------------- the link's reports

void report_link_notice() {
  report_service("report_link_notice");
  Link_Notice_Time = stamp();
  show_system_message("%s", Game_Message(1194));
}

void report_link_error(i32 code, const char *text) {
  report_service("report_link_error", {code}, text);
  Link_Error_Time = stamp();
  Link_Error_Code = code;
  char kept[256];
  // A null text becomes an empty string, giving the message format a real string to print.
  copy_cut(kept, sizeof kept, text ? text : "");
  report_network_error(game_message_format(1195), kept);
}

void report_link_error_detail(i32, i32 code, const char *detail) {
  report_service("report_link_error_detail", {code}, detail);
  Link_Error_Time = stamp();
  Link_Error_Code = code;
  char kept[256];
  // The fixed message comes first, so when the whole exceeds 255 characters it is the end of the
  // detail that is lost.
  snprintf(kept, sizeof kept, "%s%s", Game_Message(1196), detail ? detail : "");
  copy_cut(Link_Error_Text, sizeof Link_Error_Text, kept);
  report_network_error(game_message_format(1197), kept);
}

// ---------------------------------------------------------------- drawing

void draw_message_lines() {
  push_text_state();
  set_dim_text_colors();
  bool wide = Video_Mode_No == 1 || Video_Mode_No == 2;
  bool in_game = Net_Game_State == 3 && is_game_screen_active() == 1 && Background_Loop_State != 27;
  i32 left = 0;
  if (in_game) {
    set_font_transparent(wide ? 2 : 1);
    // Turns the window's left edge from pixels into a text column, one further in: 80 pixels at a
    // width of 8 give column 11. The width test prevents a division by zero.
    if (is_space_view_active() != 1 && Char_Width > 0) left = Window_Table[10].Left / Char_Width + 1;
  } else {
    set_font_mode1(wide ? 3 : 1);
  }
  // Held until the function returns, so nothing called below may write a message line on this
  // thread.
  Locked lock;
  if (in_game) {
    for (i32 i = 0; i < NOF_MESSAGE_LINES; i++) {
      if (Message_Line_Time[i] == 0) continue;
      print_at_cell(18 + i, left, "%s", Message_Line_Text[i]);
      if (now() - Message_Line_Time[i] > MESSAGE_LINE_TICKS) Message_Line_Time[i] = 0;
    }
  }
  if (Chat_Line_Time != 0) {
    // An unknown sender is drawn as player 0, which keeps the index into Player in range.
    u32 sender = Chat_Line_Sender < (u32)NOF_PLAYERS ? Chat_Line_Sender : 0;
    // The team colour needs both a shared fleet and Game_Style 0; otherwise the sender gets the
    // other colour.
    bool team = Local_Player < (u32)NOF_PLAYERS && Player[sender].Fleet == Player[Local_Player].Fleet &&
                Pilot.Game_Style == 0;
    set_foreground_color(Palette_Pixel[team ? 234 : 72]);
    i32 length = name_length(sender);
    if (in_game) {
      print_at_cell(25, left, "%.*s:", (int)length, Player[sender].Name);
      set_message_text_colors();
      // Two columns beyond the name, for the colon and a blank: a name of five characters at
      // column 0 puts the text at column 7.
      print_at_cell(25, left + length + 2, "%s", Chat_Line_Text);
    } else {
      print_at_pixel(10, 457, "%.*s:", (int)length, Player[sender].Name);
      set_message_text_colors();
      print_at_pixel(10 + (length + 2) * Char_Width, 457, "%s", Chat_Line_Text);
    }
    if (now() - Chat_Line_Time > CHAT_LINE_TICKS) Chat_Line_Time = 0;
  }
  if (System_Line_Time != 0) {
    set_dim_text_colors();
    if (in_game) print_at_cell(27, left, "%s", System_Line_Text);
    else print_at_pixel(10, 457, "%s", System_Line_Text);
    if (now() - System_Line_Time > SYSTEM_LINE_TICKS) System_Line_Time = 0;
  }
  if (in_game && Typed_Line_Active == 1) {
    set_message_text_colors();
    set_text_caret(2);
    set_text_caret(1);
    place_text_caret(26, left + Typed_Line_Length);
    // The precision ends the print inside the buffer even if the terminator is missing.
    print_at_cell(26, left, "%.*s", (int)(sizeof Typed_Line - 1), Typed_Line);
  }
  if (Link_Notice_Time != 0) {
    print_at_cell(20, left, "%s", Game_Message(1180));
    // Unlike the message, chat and system lines, the two link reports also raise Redraw_All when
    // they expire.
    if (now() - Link_Notice_Time > LINK_LINE_TICKS) {
      Link_Notice_Time = 0;
      Redraw_All = 1;
    }
  }
  if (Link_Error_Time != 0) {
    print_at_cell(21, left, game_message_format(1181), (long)Link_Error_Code);
    print_at_cell(22, left, "'%s'", Link_Error_Text);
    if (now() - Link_Error_Time > LINK_LINE_TICKS) {
      Link_Error_Time = 0;
      Redraw_All = 1;
    }
  }
  pop_text_state();
}

void draw_network_status() {
  push_text_state();
  set_font((Video_Mode_No == 1 || Video_Mode_No == 2) ? 2 : 1);
  set_dim_text_colors();
  if (Show_Network_Status == 1) {
    print_at_cell(1, 0, "GamLogic %ld MultiplayerStage %ld MisLogicStg %ld RaceStart %ld Paused %ld", (long)GamLogic,
                  (long)MultiplayerStage, (long)MisLogicStg, (long)RaceStart, (long)Paused);
    print_at_cell(2, 0, "IN %4ld AV %4ld MAX %4ld OUT %4ld AV %4ld MAX %4ld AVPKT %4ld OpTx %4ld ", (long)Bytes_In_Last,
                  (long)Bytes_In_Average, (long)Bytes_In_Max, (long)Bytes_Out_Last, (long)Bytes_Out_Average,
                  (long)Bytes_Out_Max, (long)Average_Packet_Size, (long)Game_Frame_Interval);
    // The pump and window message counts are shown modulo 64 to fit two digits, so 130 appears as
    // 2. WSM is a constant 0.
    print_at_cell(3, 0, "Stg %2d Tx %3ld Rx %3ld Bad%ld Err%ld W %4ld WMax %4ld NBTX %ld WP %2ld WM %2ld WSM %2ld ",
                  (int)MultiplayerStage, (long)Packets_Sent, (long)Packets_Received, (long)Bad_Packets, (long)Link_Errors,
                  (long)Window_Message_Interval, (long)Window_Message_Max_Interval, (long)tx_pending_bytes(),
                  (long)(Pump_Count % 64), (long)(Window_Message_Count % 64), 0L);
  }
  pop_text_state();
  // Runs whether or not the statistics are shown, and after the text state is restored. The flag
  // is cleared before the box opens, so a frame drawn meanwhile would not open it again.
  if (Link_Error_Pending == 1) {
    Link_Error_Pending = 0;
    error_message("%s", Link_Error_Text);
    Redraw_All = 1;
  }
}
