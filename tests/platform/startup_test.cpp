// Program start-up: the command line, the display tables, "SETUP.CFG", the
// exits on a missing window or display, and the exception trap.
#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/tokens.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/neighbours.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "startup_tempdir.h"
#include "support/startup_state.h"
#include "support/log_file.h"

namespace {

// Command_Line_Words ends with a null entry, which stops the loop, so the length of the result is
// the number of words.
std::vector<std::string> words() {
  std::vector<std::string> out;
  for (int i = 0; Command_Line_Words[i]; i++) out.push_back(Command_Line_Words[i]);
  return out;
}

TEST(StartupCommandLine, SplitsAtBlanksOnly) {
  using V = std::vector<std::string>;
  // Each expected list starts with EXEC.EXE, even for an empty line. A tab stays inside its word
  // and runs of blanks count as one. Of the ten numbers only the first eight are kept, which makes
  // nine entries with the program name.
  struct Case { const char *line; V want; } cases[] = {
    {"", V{"EXEC.EXE"}},
    {"a b", V{"EXEC.EXE", "a", "b"}},
    {"   a    b  ", V{"EXEC.EXE", "a", "b"}},
    {"a\tb", V{"EXEC.EXE", "a\tb"}},
    {"1 2 3 4 5 6 7 8 9 10", V{"EXEC.EXE", "1", "2", "3", "4", "5", "6", "7", "8"}},
  };
  for (const Case &c : cases) {
    split_command_line(c.line);
    EXPECT_EQ(words(), c.want) << '"' << c.line << '"';
  }
  // A line longer than the buffer is cut, never written past it.
  std::string long_line(1000, 'x');
  split_command_line(long_line.c_str());
  ASSERT_EQ(words().size(), 2u);
  // The 9 is the eight characters of EXEC.EXE and one separator in front of the word, and the 1 is
  // the terminating null. What remains of the buffer is filled with x.
  EXPECT_EQ(words()[1].size(), (size_t)COMMAND_LINE_SIZE - 1 - 9);
}

TEST(StartupTables, DisplayTables) {
  init_display_tables();
  // The values are v * 255 / 31 rounded down: 5 gives 41.1, so 41, and 30 gives 246.8, so 246. A
  // plain shift by three would give 40 and 240 and never reach 255.
  const i32 first[] = {0, 8, 16, 24, 32, 41};
  for (int v = 0; v < 6; v++) EXPECT_EQ(Color_5_To_8[v], first[v]);
  EXPECT_EQ(Color_5_To_8[30], 246);
  EXPECT_EQ(Color_5_To_8[31], 255);
  // Entry i holds (i + 1) / 2, so 2044 gives 1022.5 and 2045 gives 1023. The last two entries
  // would go on to 1023.5 and 1024 but are held at 1023.
  EXPECT_FLOAT_EQ(Half_Pixel_To_Float[0], 0.5f);
  EXPECT_FLOAT_EQ(Half_Pixel_To_Float[1], 1.0f);
  EXPECT_FLOAT_EQ(Half_Pixel_To_Float[2044], 1022.5f);
  for (int i = 2045; i < 2048; i++) EXPECT_FLOAT_EQ(Half_Pixel_To_Float[i], 1023.0f);
  for (int i = 0; i < 1024; i += 97) EXPECT_FLOAT_EQ(Pixel_To_Float[i], (float)i);
  EXPECT_EQ(Nof_Direct_Draw_Devices, 0);
  EXPECT_EQ(return_true(), 1);
}

struct SetupFile : ::testing::Test {
  TempWorkDir work;
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    Quit_Flag = 0;
    Window_Ready = 0;
    empty_log_file();
    register_definition_keywords();
    // Every slot gets its own marker value, so a test can tell a slot the reader left alone from
    // one it wrote. The leading :: is needed because the gtest base class has a member named Setup
    // too.
    for (int i = 0; i < NOF_SETUP_VALUES; i++) ::Setup[i] = 1000 + i;
  }
};

TEST_F(SetupFile, ShortFileKeepsTheRest) {
  // The text from the two dashes to the end of the line is skipped, and reading goes on at the
  // next line: the 4 lands in slot 3, right after 1 2 3.
  TempWorkDir::write("SETUP.CFG", "= 1 2 3 -- a comment\n4\n");
  read_setup_cfg();
  EXPECT_EQ(::Setup[0], 1);
  EXPECT_EQ(::Setup[3], 4);
  EXPECT_EQ(::Setup[4], 1004);
  EXPECT_EQ(::Setup[19], 1019);
}

TEST_F(SetupFile, WithoutEqualsSignAndWithNegativeValues) {
  // The equals sign at the front is optional, and the minus belongs to the number.
  TempWorkDir::write("SETUP.CFG", "-5\n6\n");
  read_setup_cfg();
  EXPECT_EQ(::Setup[0], -5);
  EXPECT_EQ(::Setup[1], 6);
  EXPECT_EQ(::Setup[2], 1002);
}

TEST_F(SetupFile, MissingFileIsReportedAndChangesNothing) {
  // The report's texts are library messages.
  std::filesystem::copy_file(std::filesystem::path(KV_BUILD_DATA_DIR) / "lib0.BIN", "lib0.BIN");
  // The messages are loaded before their file is deleted, so the report needs only SETUP.CFG to be
  // missing.
  load_library_messages();
  std::filesystem::remove("lib0.BIN");
  read_setup_cfg();
  for (int i = 0; i < NOF_SETUP_VALUES; i++) EXPECT_EQ(::Setup[i], 1000 + i);
  EXPECT_NE(read_log_file().find("SETUP.CFG"), std::string::npos);
}

TEST_F(SetupFile, WordsAndHugeNumbersNeverHang) {
  TempWorkDir::write("SETUP.CFG", "= 7 hello 99999999999999 8\n");
  read_setup_cfg();
  EXPECT_EQ(::Setup[0], 7);
  // A huge number saturates to the 32-bit range.
  bool saturated = false;
  // The test does not fix whether the word hello takes up a slot, so the saturated value may be in
  // any of slots 1 to 3. For the same reason slot 4 is left unchecked, and the check for untouched
  // slots starts at 5.
  for (int i = 1; i < 4; i++) saturated |= ::Setup[i] == 2147483647;
  EXPECT_TRUE(saturated);
  for (int i = 5; i < NOF_SETUP_VALUES; i++) EXPECT_EQ(::Setup[i], 1000 + i);
}

TEST_F(SetupFile, TheShippedSettings) {
  std::filesystem::copy_file(std::filesystem::path(KV_BUILD_DATA_DIR) / "SETUP.CFG", "SETUP.CFG");
  read_setup_cfg();
  // These expectations are tied to the SETUP.CFG in the build's data folder: a change to slots 6
  // and up there must be made here too.
  EXPECT_EQ(::Setup[6], 75000);
  EXPECT_EQ(::Setup[7], 75000);
  for (int i = 8; i <= 13; i++) EXPECT_EQ(::Setup[i], 1) << i;
  for (int i = 14; i < NOF_SETUP_VALUES; i++) EXPECT_EQ(::Setup[i], 0) << i;
}

// WinMain in this process on the headless host, from a copy of the game's
// data directory.
struct StartupRun : ::testing::Test {
  // As a member this is built before SetUp and destroyed after TearDown, so the copied data lands
  // in the fresh folder and end_startup_run() still runs inside it.
  TempWorkDir work;
  void SetUp() override {
    copy_game_data_here();
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    clear_startup_flags();
  }
  void TearDown() override { end_startup_run(); }
  static std::string log() { return read_log_file(); }
};

TEST_F(StartupRun, NoWindowEndsWithMinusTwoBeforeAnythingElse) {
  // With a stale line in place, the empty log below shows that WinMain cleared it. Without that
  // line, a run that never touched the log would pass as well.
  TempWorkDir::write("error.out", "a line from an earlier run\n");
  host_headless_fail_next_window();
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), -2);
  EXPECT_EQ(log(), "");   // emptied at entry, and nothing started
  EXPECT_EQ(Timer_Running, 0);
  EXPECT_EQ(Library_Ready, 0);
}

TEST_F(StartupRun, NoDisplayEndsWithMinusFourWithoutShutdown) {
  host_headless_fail_display_open(1);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), -4);
  std::string text = log();
  size_t library = text.find("Init library...");
  size_t midi = text.find("Init MIDI...");
  size_t find = text.find("Find all Direct Draw devices available...");
  size_t init = text.find("Init Direct Draw...");
  ASSERT_NE(library, std::string::npos);
  ASSERT_NE(init, std::string::npos);
  // A missing middle line fails here too, although only the first and last are asserted: npos is
  // the largest size_t, so it is never less than the next position.
  EXPECT_LT(library, midi);
  EXPECT_LT(midi, find);
  EXPECT_LT(find, init);
  EXPECT_EQ(text.find("Init Direct Sound..."), std::string::npos);
  // The shutdown sequence did not run: the timer still counts.
  EXPECT_EQ(Timer_Running, 1);
  EXPECT_EQ(Window_Ready, 0);
}

TEST_F(StartupRun, AQuitDuringTheLibraryStartSkipsToTheShutdown) {
  // The missing message file ends the start during its library stage. Unlike a display that fails
  // to open, this path goes through the shutdown, so the timer is stopped at the end.
  std::filesystem::remove("lib0.BIN");
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), EXIT_NO_LIBRARY_MESSAGES);
  std::string text = log();
  EXPECT_NE(text.find("Init library..."), std::string::npos);
  EXPECT_EQ(text.find("Init MIDI..."), std::string::npos);
  EXPECT_EQ(text.find("Init Direct Draw..."), std::string::npos);
  // The display was never opened, and the shutdown sequence ran.
  EXPECT_EQ(host_display_is_open(), 0);
  EXPECT_EQ(Timer_Running, 0);
  EXPECT_EQ(Window_Ready, 0);
}

TEST_F(StartupRun, FirstLockFailureEndsWithItsOwnCode) {
  host_headless_inject(HOST_SURF_BACKBUFFER, HOST_ERR_GENERIC, 1000000);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), EXIT_FIRST_LOCK_FAILED);
  std::string text = log();
  EXPECT_NE(text.find("First Lock failed..."), std::string::npos);
  // The two log lines bracket the failure: the first stage of the set-up is complete and the
  // second has not begun.
  EXPECT_NE(text.find("init_program() done..."), std::string::npos);
  EXPECT_EQ(text.find("init_program1()..."), std::string::npos);
  // The shutdown sequence ran.
  EXPECT_EQ(Timer_Running, 0);
  EXPECT_EQ(Quit_Flag, 1);
}

// A whole run on the headless host: a second thread plays the timer, and
// posts the quit once the main loop's set-up has enabled the tick handler.
TEST_F(StartupRun, WithoutASoundDeviceTheGameRunsSilently) {
  host_headless_fail_sound(1);
  std::atomic<bool> done{false};
  // WinMain keeps this thread busy until the game ends, so the ticks and the quit have to come
  // from another one.
  std::thread timer([&done] {
    bool posted = false;
    while (!done) {
      host_headless_timer_fire(1);
      // A quit posted earlier could end the run during start-up, before the sound attempts and the
      // main loop are logged. The posted flag keeps it to a single quit.
      if (!posted && Timer_Handler_Enabled == 1) {
        host_post_quit(0);
        posted = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  i32 code = WinMain(nullptr, nullptr, "", 1);
  // The thread uses done by reference and loops until it is set, so it must be told to stop and
  // then joined before this function returns. Destroying a thread that is still joinable would
  // terminate the program.
  done = true;
  timer.join();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Sound_On, 0);
  std::string text = log();
  const char *tries[] = {
    "Setting Direct Sound to Channel 2  Rate 22050  Size 16 ",
    "Setting Direct Sound to Channel 1  Rate 22050  Size 16 ",
    "Setting Direct Sound to Channel 1  Rate 22050  Size 8 ",
    "Setting Direct Sound to Channel 1  Rate 11025  Size 8 ",
    "After Init Direct Sound...",
    "background_loop()...",
  };
  // Each search starts just behind the previous match, so the lines must appear in this order,
  // with other lines allowed in between. The attempts step down from stereo to mono, then from 16
  // to 8 bits, then to half the rate.
  size_t at = 0;
  for (const char *line : tries) {
    size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line;
    at = found + 1;
  }
  // The shutdown sequence ran.
  EXPECT_EQ(Timer_Running, 0);
  EXPECT_EQ(Quit_Flag, 1);
}

TEST_F(StartupRun, ExceptionTrapLogsAndEndsWithItsOwnCode) {
  // The fast style forks the child from this process, so it shares the working folder and its log
  // can be read here. The threadsafe style would run the test again in a new process, with a
  // temporary folder of its own.
  GTEST_FLAG_SET(death_test_style, "fast");
  empty_log_file();
  // The exit status keeps only the low eight bits of the code, hence the mask.
  EXPECT_EXIT(
      {
        host_set_fatal_handler(exception_trap);
        raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(EXIT_EXCEPTION & 0xFF), "");
  std::string text = log();
  // Searching backwards from position 0 can only match at the very start, so this is a "starts
  // with" check. The B is SIGSEGV, signal 11 on Linux, in hexadecimal.
  EXPECT_EQ(text.rfind("Exception Code B Address ", 0), 0u) << text;
  EXPECT_EQ(text.back(), '\n');
  // At least eight hex digits follow.
  size_t at = std::string("Exception Code B Address ").size();
  size_t digits = 0;
  while (at + digits < text.size() && isxdigit((unsigned char)text[at + digits])) digits++;
  EXPECT_GE(digits, 8u);
}

}  // namespace
