// The message lines: where a new timed line goes, when a line leaves the
// screen, texts written on the timer thread, the chat line's colours and
// texts that look like formats.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/gfx_test_util.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "net/message_lines.h"
#include "net/multiplayer.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "support/log_file.h"
#include "support/scratch_dir.h"
#include "ui/dialog.h"
#include "ui/language.h"
#include "ui/neighbours.h"
#include "ui/pilot.h"

namespace {

class MessageLines : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::vector<u16> screen = std::vector<u16>((size_t)640 * 480, 0);
  Graphic_Output saved_output{};
  i32 saved_ready = 0, saved_state = 0, saved_logic = 0;
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(dir.enter("kv_lines_"));
    empty_log_file();
    get_graphic_output(&saved_output);
    saved_ready = Library_Ready;
    saved_state = Net_Game_State;
    saved_logic = GamLogic;
    Library_Ready = 1;
    reset_message_lines();
    Game_Time = 10000;
    for (const char *f : {"font57.fon", "fnt8d.fon", "font810.fon", "lib0.BIN", "l0.BIN"}) gfx_test::copy_data_file(f);
    Language = 0;
    Init_language();
    for (i32 f = 1; f <= 3; f++) load_font(f);
    set_graphic_output((u8 *)screen.data(), 640, 480, 1280);
    for (i32 i = 0; i < PALETTE_ENTRIES; i++) Palette_Pixel[i] = (u16)(0x0400 + i * 17);
  }
  void TearDown() override {
    reset_message_lines();
    Library_Ready = saved_ready;
    Net_Game_State = saved_state;
    GamLogic = saved_logic;
    set_saved_graphic_output(&saved_output);
    dir.leave();
  }
  // Lines alive (written `age` ticks ago) or expired, by index.
  static void lines(const std::vector<i32> &ages) {
    for (i32 i = 0; i < NOF_MESSAGE_LINES; i++) {
      i32 age = i < (i32)ages.size() ? ages[i] : -1;
      Message_Line_Time[i] = age < 0 ? 0 : Game_Time.load() - (u32)age;
    }
  }
  bool any_pixel(i32 x1, i32 y1, i32 x2, i32 y2, u16 colour) const {
    for (i32 y = y1; y <= y2; y++)
      for (i32 x = x1; x <= x2; x++)
        if (screen[(size_t)y * 640 + x] == colour) return true;
    return false;
  }
};

// A new line goes below the first block of live lines; line 0 when none is
// live or all are.
TEST_F(MessageLines, WhereANewLineGoes) {
  struct {
    std::vector<i32> ages;
    i32 line;
  } cases[] = {
      {{}, 0},
      {{500, 500, 500, 10, 10, 10}, 6},
      {{10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, 0},
      {{455, 456}, 1},
      {{456, 456, 456}, 0},
      {{-1, 20, -1, 20}, 2},
  };
  for (const auto &c : cases) {
    lines(c.ages);
    EXPECT_EQ(choose_message_line(), c.line) << ::testing::PrintToString(c.ages);
  }
  // Ten live lines: line 0 is written over, and again.
  lines({10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
  screen_message("first %d", 1);
  EXPECT_STREQ(Message_Line_Text[0], "first 1");
  screen_message("second");
  EXPECT_STREQ(Message_Line_Text[0], "second");
  // Cut to the line's 64 characters.
  lines({});
  screen_message("%s", std::string(100, 'x').c_str());
  EXPECT_EQ(strlen(Message_Line_Text[0]), 64u);
}

// A line is drawn in the frame in which it turns 456 ticks old, then no more.
TEST_F(MessageLines, ALineLeavesAfterItsLastFrame) {
  Net_Game_State = 3;
  GamLogic = 7;   // the game screen owns the display
  screen_message("hello");
  u32 written = Message_Line_Time[0];
  ASSERT_NE(written, 0u);
  Game_Time = written + 455;
  draw_message_lines();
  EXPECT_EQ(Message_Line_Time[0], written);
  std::fill(screen.begin(), screen.end(), 0);
  Game_Time = written + 456;
  draw_message_lines();
  EXPECT_EQ(Message_Line_Time[0], 0u);
  // Font 1 (5 x 7) in the narrow modes, text row 18.
  EXPECT_TRUE(any_pixel(0, 18 * 7, 5 * 5, 18 * 7 + 6, Dim_Text_Colors.Foreground)) << "drawn a last time";
  std::fill(screen.begin(), screen.end(), 0);
  draw_message_lines();
  for (i32 y = 18 * 7; y < 18 * 7 + 7; y++)
    for (i32 x = 0; x < 640; x++) ASSERT_EQ(screen[(size_t)y * 640 + x], 0) << x << " " << y;
}

// On the timer thread a writer keeps its format as written with " INT!".
TEST_F(MessageLines, TheTimerThreadsTextIsItsFormat) {
  std::thread timer([] {
    On_Timer_Thread = 1;
    screen_message("speed %d", 42);
    On_Timer_Thread = 0;
  });
  timer.join();
  EXPECT_STREQ(Message_Line_Text[0], "speed %d INT!");
  EXPECT_EQ(read_log_file().find("speed"), std::string::npos) << "the timer thread writes no log";
}

// The sender's name is in colour 234 for a team-mate in the campaign
// style, else 72; a text that looks like a format is shown as text.
TEST_F(MessageLines, TheChatLine) {
  Net_Game_State = 0;   // over the menus
  Local_Player = 0;
  snprintf(Player[0].Name, sizeof Player[0].Name, "Me");
  snprintf(Player[1].Name, sizeof Player[1].Name, "Ann");
  Player[0].Fleet = 2;
  struct {
    u32 fleet, style;
    i32 colour;
  } cases[] = {{2, 0, 234}, {3, 0, 72}, {2, 1, 72}};
  u32 saved_style = Pilot.Game_Style;
  for (const auto &c : cases) {
    Player[1].Fleet = c.fleet;
    Pilot.Game_Style = c.style;
    snprintf(Chat_Line_Text, sizeof Chat_Line_Text, "%s", "%n%s%s%n");
    Chat_Line_Time = Game_Time.load();
    Chat_Line_Sender = 1;
    std::fill(screen.begin(), screen.end(), 0);
    draw_message_lines();
    // Font 3 (8 x 10) at (10, 457): the name's three letters, the text after.
    EXPECT_TRUE(any_pixel(10, 457, 10 + 3 * 8, 466, Palette_Pixel[c.colour])) << c.fleet << " " << c.style;
    EXPECT_FALSE(any_pixel(10, 457, 10 + 3 * 8, 466, Palette_Pixel[c.colour == 234 ? 72 : 234]));
    EXPECT_TRUE(any_pixel(10 + 5 * 8, 457, 10 + 13 * 8, 466, Palette_Pixel[68])) << "the text, in message colours";
  }
  Pilot.Game_Style = saved_style;
  Player[1] = Player_Record{};
  Player[0] = Player_Record{};
  // Written and logged as text, never as a format.
  screen_message("%s", "%n%s");
  EXPECT_STREQ(Message_Line_Text[0], "%n%s");
  EXPECT_NE(read_log_file().find("%n%s"), std::string::npos);
}

// The link's reports: its notice, and its errors kept for the error box
// and shown on the lines.
TEST_F(MessageLines, TheLinkReports) {
  report_link_error(7, "refused");
  EXPECT_EQ(Link_Error_Code, 7);
  EXPECT_NE(Link_Error_Time, 0u);
  EXPECT_EQ(Link_Error_Pending, 1u);
  report_link_error_detail(0, 9, "timed out");
  EXPECT_EQ(Link_Error_Code, 9);
  EXPECT_NE(std::string(Link_Error_Text).find("timed out"), std::string::npos);
  report_link_notice();
  EXPECT_NE(Link_Notice_Time, 0u);
  report_network_error("%s", std::string(300, 'e').c_str());
  EXPECT_EQ(strlen(Link_Error_Text), 255u);
}

}  // namespace
