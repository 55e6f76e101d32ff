// The log switch and the on-screen message history ring.
#include <gtest/gtest.h>

#include "graphics/gfx_test_util.h"

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <chrono>
#include <vector>

#include "graphics/dispatch.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/video.h"
#include "support/log_file.h"
#include "support/scratch_dir.h"

namespace {

using gfx_test::read_log;

TEST(Log, SwitchAndPercentSigns) {
  gfx_test::TestDir here;
  empty_log_file();
  Debug_Log_On = 0;
  debug_log("hidden %d", 1);
  debug_print("hidden %d", 2);
  log_message("always %d", 3);
  Debug_Log_On = 1;
  EXPECT_EQ(read_log(), "always 3\n");
  debug_print("file %s", "a%db%s");   // the formatted text is written as it is
  EXPECT_EQ(read_log(), "always 3\nfile a%db%s\n");
  std::string long_text(400, 'x');
  debug_log("%s", long_text.c_str());
  EXPECT_EQ(read_log(), "always 3\nfile a%db%s\n" + std::string(255, 'x') + "\n");
}

// The log file is kept open between lines; each line must still be in the
// file "error.out" of the working folder when the call returns.
TEST(Log, EachLineGoesToTheFileOfTheWorkingFolderAtOnce) {
  gfx_test::TestDir here;
  empty_log_file();
  log_message("one");
  EXPECT_EQ(read_text("error.out"), "one\n");
  {
    gfx_test::TestDir inner;   // another working folder: a log of its own
    log_message("two");
    EXPECT_EQ(read_text("error.out"), "two\n");
  }
  log_message("three");
  EXPECT_EQ(read_text("error.out"), "one\nthree\n") << "back in the first folder";
  empty_log_file();
  log_message("four");
  EXPECT_EQ(read_text("error.out"), "four\n");
}

// The name is looked up again at most once a second: a log removed or
// replaced from outside is found again by then.
TEST(Log, ARemovedOrReplacedLogIsFoundAgainWithinASecond) {
  gfx_test::TestDir here;
  empty_log_file();
  log_message("one");
  remove("error.out");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  log_message("two");
  EXPECT_EQ(read_text("error.out"), "two\n") << "a removed log is made again";
  remove("error.out");
  { std::ofstream("error.out") << "put in place\n"; }
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  log_message("three");
  EXPECT_EQ(read_text("error.out"), "put in place\nthree\n") << "a log replaced from outside is appended to";
}

// A line equal to the one before is counted; the count goes out before
// the next different line, or when the log is flushed at the end.
TEST(Log, RepeatedLinesAreWrittenOnceWithTheirCount) {
  gfx_test::TestDir here;
  empty_log_file();
  for (const char *line : {"a", "a", "a", "b", "a", "c", "c"}) log_message("%s", line);
  EXPECT_EQ(read_text("error.out"), "a\nlast line repeated 2 times\nb\na\nc\n");
  flush_log_file();
  EXPECT_EQ(read_text("error.out"), "a\nlast line repeated 2 times\nb\na\nc\nlast line repeated 1 times\n");
  log_message("c");   // after the count, a line of its own again
  EXPECT_EQ(read_log_lines(), (std::vector<std::string>{"a", "a", "a", "b", "a", "c", "c", "c"}));
}

// Past the cap the log becomes "error.old" and a new one begins, saying
// so; a count pending at the cap stays with its line in the old file.
TEST(Log, TheFileBeginsAgainPastItsCap) {
  gfx_test::TestDir here;
  const long saved = set_log_file_cap(200);
  empty_log_file();
  const std::string a(100, 'a'), b(100, 'b');
  log_message("%s", a.c_str());
  log_message("%s", a.c_str());
  log_message("%s", b.c_str());
  set_log_file_cap(saved);
  EXPECT_EQ(read_text("error.old"), a + "\nlast line repeated 1 times\n");
  EXPECT_EQ(read_log_lines("error.old"), (std::vector<std::string>{a, a}));
  EXPECT_EQ(read_text("error.out"), "the log reached 200 bytes: the lines before are in error.old\n" + b + "\n");
  remove("error.old");
}

// Lines of the timer thread and the main thread come out whole.
TEST(Log, LinesOfTwoThreadsNeverInterleave) {
  gfx_test::TestDir here;
  empty_log_file();
  constexpr int N = 2000;
  std::thread timer([] {
    for (int i = 0; i < N; i++) log_message("timer %04d %s", i, std::string(60, 't').c_str());
  });
  for (int i = 0; i < N; i++) log_message("main %04d %s", i, std::string(90, 'm').c_str());
  timer.join();
  std::istringstream lines(read_log());
  std::map<std::string, int> next;   // per thread: the next number expected
  int count = 0;
  for (std::string line; std::getline(lines, line); count++) {
    const std::string who = line.substr(0, line.find(' '));
    ASSERT_TRUE(who == "timer" || who == "main") << line;
    char expected[160];
    snprintf(expected, sizeof expected, "%s %04d %s", who.c_str(), next[who]++,
             std::string(who == "timer" ? 60 : 90, who[0]).c_str());
    ASSERT_EQ(line, expected);
  }
  EXPECT_EQ(count, 2 * N);
}

TEST(History, RingKeepsNinetyNine) {
  init_message_history();
  History_Rows = -1;
  EXPECT_EQ(history_not_empty(), 0);
  for (int i = 0; i < 100; i++) add_history_line(("line " + std::to_string(i)).c_str());
  // 100 added: the oldest is dropped, 99 stay.
  i32 kept = (History_Head - History_Tail + HISTORY_LINES) % HISTORY_LINES;
  EXPECT_EQ(kept, 99);
  EXPECT_STREQ(Message_History[History_Tail], "line 1");
  EXPECT_STREQ(Message_History[History_Newest], "line 99");
  std::string long_line(80, 'y');
  add_history_line(long_line.c_str());
  EXPECT_EQ(strlen(Message_History[History_Newest]), 64u);
}

// What each row received, recorded at the print slot.
std::map<u32, std::string> Rows;
void record_print(const char *text) { Rows[Text_Row] = text; }

TEST(History, ShowsNewestAtTheBottomAndBlanksAbove) {
  std::vector<u16> screen(640 * 480, 0);
  Current_Video_Mode.Buffer = screen.data();
  Current_Video_Mode.Width = 640;
  Current_Video_Mode.Height = 480;
  Current_Video_Mode.Line_Offset = 1280;
  Screen_Buffering_Mode = 1;
  init_message_history();
  History_Rows = -1;
  add_history_line("oldest");
  add_history_line("middle");
  add_history_line("newest");
  Print_String_Fn saved = Graphic_Function.Print_String;
  Graphic_Function.Print_String = record_print;
  Rows.clear();
  History_Rows = 7;
  History_Wait = 0;
  show_message_history();
  Graphic_Function.Print_String = saved;
  History_Rows = -1;
  char expected[3][80];
  snprintf(expected[0], 80, "%-64s", "newest");
  snprintf(expected[1], 80, "%-64s", "middle");
  snprintf(expected[2], 80, "%-64s", "oldest");
  EXPECT_EQ(Rows[7], expected[0]);
  EXPECT_EQ(Rows[6], expected[1]);
  EXPECT_EQ(Rows[5], expected[2]);
  for (u32 r = 0; r <= 4; r++) EXPECT_EQ(Rows[r], std::string(64, ' ')) << r;
  EXPECT_EQ(Rows.count(8), 0u);
}

}  // namespace
