/*
 * Checks the trace lines that the display code writes to the log while it opens, changes mode,
 * describes a surface or fails. Each test works in its own temporary directory with logging
 * switched on, drives the headless display and then reads the log back. The comparison looks for
 * the wanted lines in order and lets others stand between them, so added trace lines do not break
 * it.
 */
#include <sstream>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "graphics/messages.h"
#include "startup_tempdir.h"
#include "support/log_file.h"

static std::vector<std::string> log_lines() {
  return read_log_lines();
}

// Each wanted line appears, in this order, among the log's lines.
static ::testing::AssertionResult in_order(const std::vector<std::string> &wanted) {
  std::vector<std::string> lines = log_lines();
  // The position only moves forward: A, X, B satisfies A then B, while B, A does not. A line
  // wanted twice must also be logged twice.
  size_t at = 0;
  for (const std::string &w : wanted) {
    while (at < lines.size() && lines[at] != w) at++;
    if (at == lines.size()) return ::testing::AssertionFailure() << "missing or out of order: \"" << w << "\"";
    at++;
  }
  return ::testing::AssertionSuccess();
}

class DisplayLog : public HeadlessDisplay {
 protected:
  // As a member it is constructed before SetUp runs and destroyed after TearDown, so the display
  // opens and closes inside it.
  TempWorkDir work;
  void SetUp() override {
    // The override replaces the base version, so the headless display must be set up by this
    // explicit call.
    HeadlessDisplay::SetUp();
    Debug_Log_On = 1;
  }
};

TEST_F(DisplayLog, InitialisationWritesItsTraceLinesInOrder) {
  open_display();
  EXPECT_TRUE(in_order({
    "Init Direct Draw... 1", "Init Direct Draw... 2", "Init Direct Draw... 3",
    "Init Direct Draw... 4.1 lpDD null ? 0 ", "Init Direct Draw... 5.1", "Init Direct Draw... 5.2",
    "Init Direct Draw... 6", "Init Direct Draw... 7", "Init Direct Draw... 8.0", "Init Direct Draw... 9.0",
    "set_display_mode... 1", "set_display_mode... 2", "set_display_mode... 4", "set_display_mode... 5.0",
    "set_display_mode... 5.2", "set_display_mode... 5.3", "set_display_mode... 6", "DD_Screen_Buffer...",
    "set_display_mode... 7", "set_display_mode... 8", "set_display_mode... 9", "set_display_mode... 10",
    "D3D Alpha Blend Format 0 ", "set_display_mode... 11",
    "    DDSCAPS_RESERVED1           0x00000001", "    DDSCAPS_ALLOCONLOAD         0x04000000",
    "    DDSCAPS_OPTIMIZED           0x80000000",
    " dwHeight            480 ", " dwWidth             640 ", " lPitch              1280 ",
    "DD_Screen...", " dwBackBufferCount   1 ",
  }));
}

TEST_F(DisplayLog, TheSurfaceLegendHasThirtyFlags) {
  // Without a surface to describe, only the list of flags is written, which makes the line count
  // exact.
  dump_surface_desc(nullptr);
  std::vector<std::string> lines = log_lines();
  ASSERT_EQ(lines.size(), 30u);
  for (const std::string &line : lines) {
    EXPECT_EQ(line.substr(0, 12), "    DDSCAPS_") << line;
    // Four spaces, the name padded to 28 characters and ten for the hexadecimal value: 42 in all.
    EXPECT_EQ(line.size(), 4u + 28u + 10u) << line;
  }
}

TEST_F(DisplayLog, FailuresNameTheCallAndTheResult) {
  enumerate_direct_draw_devices();
  Selected_Direct_Draw_Device = 7;
  ASSERT_EQ(init_direct_draw(), 1);
  // Set after the display has opened, so that only the mode change below fails.
  host_headless_fail_set_mode(1);
  EXPECT_EQ(set_display_mode(320, 200), 0);
  EXPECT_TRUE(in_order({
    "Trying to create direct draw using device 7 range 0 - 0 ",
    "Error 'IDDraw::SetDisplayMode' : 'HOST_ERR_UNSUPPORTED_MODE' ",
  }));
}

TEST_F(DisplayLog, APitchAbove2048IsReported) {
  // Must come before the display opens, which is when the pitch is taken over.
  host_headless_set_pitch(4096);
  open_display();
  init_display(2);
  EXPECT_TRUE(in_order({
    "Current_Video_Mode.Line_Offset = 4096 Max = 2048 ",
    "Unsupported Video hardware [4096]...",
  }));
}
