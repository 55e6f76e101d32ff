// The map layout file: its reader, the faults it survives, and the two
// windows and the drag threshold that the set-up derives from it.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/iolib.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "fleet/groups.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "graphics/draw2d.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "host/host.h"
#include "platform/startup.h"
#include "platform/video.h"
#include "support/log_file.h"
#include "support/scratch_dir.h"
#include "ui/map_layout.h"

namespace {

// The numbers of entry k in block b of a test file: 100 x block + 10 x
// entry + position, so that every number tells where it came from.
i32 number_at(i32 block, i32 entry, i32 position) { return 1000 * block + 10 * entry + position; }

// Builds one block: a line for each entry, the name with the entry's index joined on, then
// MAP_LAYOUT_NUMBERS numbers, more than an entry keeps. Entry 2 of block 1 starts "ENTRY2 1020
// 1021 1022".
std::string block_text(i32 block, const char *name = "ENTRY") {
  std::ostringstream s;
  for (i32 k = 0; k < NOF_MAP_LAYOUT_ENTRIES; k++) {
    s << name << k;
    for (i32 v = 0; v < MAP_LAYOUT_NUMBERS; v++) s << " " << number_at(block, k, v);
    s << "\n";
  }
  return s.str();
}

// The header is the version 9806 and the block count. Blocks count from 0, so the second block,
// the one a load stores, carries the numbers from 1000 up.
std::string layout_file(i32 blocks) {
  std::string text = "9806\n" + std::to_string(blocks) + "\n";
  for (i32 b = 0; b < blocks; b++) text += block_text(b);
  return text;
}

// Returns a copy that is as long as the entry's own Stored count, so a later load cannot change a
// result already taken.
std::vector<i32> stored(i32 k) {
  const Map_Layout_Entry e = map_layout_entry(k);
  return std::vector<i32>(e.Values, e.Values + e.Stored);
}

// What block b of layout_file stores in entry k.
std::vector<i32> expected(i32 block, i32 k) {
  std::vector<i32> v;
  for (i32 n = 0; n < map_layout_entry(k).Stored; n++) v.push_back(number_at(block, k, n));
  return v;
}

// Looks only at the numbers each entry stores, through the entry table, not at the raw bytes of
// Map_Layout.
bool all_zero() {
  for (i32 k = 0; k < NOF_MAP_LAYOUT_ENTRIES; k++)
    for (i32 v : stored(k))
      if (v != 0) return false;
  return true;
}

// Runs each test in a scratch directory on the headless host. Loading a layout also changes
// windows and the drag threshold, so the globals involved are saved in SetUp and put back or
// cleared in TearDown.
class MapLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    // A fatal assertion inside enter() returns only from enter(). The wrapper ends SetUp as well,
    // and the test body, which writes and removes files in the current directory, is then not run.
    ASSERT_NO_FATAL_FAILURE(scratch_.enter("kv_maplayout_"));
    empty_log_file();
    Debug_Log_On = 1;
    Quit_Flag = 0;
    init_definition_reader();
    // The keyword table outlives a single test in the process, so it is filled only when still
    // empty.
    if (Nof_Language_Definition == 0) register_definition_keywords();
    // Filling with 0xFF bytes makes every number nonzero, so a test that expects zeros fails if
    // the load left the old contents alone.
    std::memset(&Map_Layout, 0xFF, sizeof Map_Layout);   // a load zeroes it first
    saved_mode_ = Video_Mode_No;
    saved_view_window_ = View_Window;
    saved_threshold_ = Drag_Threshold;
    // A colour picked for this test lets window 10's colour be traced to the entry of the player's
    // fleet.
    Player_Fleet = 3;
    Fleet[3].Color = 0x1234;
  }
  void TearDown() override {
    std::memset(&Map_Layout, 0, sizeof Map_Layout);
    Nof_Map_Layout = 0;
    Video_Mode_No = saved_mode_;
    View_Window = saved_view_window_;
    Drag_Threshold = saved_threshold_;
    Player_Fleet = 0;
    Fleet[3].Color = 0;
    Debug_Log_On = 0;
    scratch_.leave();
  }
  // Writes the text under the name the reader opens, in the scratch directory, then runs the whole
  // set-up: reading, the windows and the threshold.
  static void init_from(const std::string &text) {
    write_text(Map_Layout_File_Name, text);
    init_map_layout();
  }
  static std::string log() { return read_log_file(); }
  static std::vector<i32> window(i32 n) {
    const Window &w = Window_Table[n];
    return {w.X, w.Y, w.Width, w.Height};
  }
  ScratchDir scratch_;
  i32 saved_mode_ = 0, saved_view_window_ = 0, saved_threshold_ = 0;
};

TEST_F(MapLayout, OnlyTheSecondBlockIsStoredAndEachEntryKeepsItsFirstNumbers) {
  init_from(layout_file(3) + "JUNK AFTER THE BLOCKS 1 2 3");
  EXPECT_EQ(Nof_Map_Layout, 3);
  for (i32 k = 0; k < NOF_MAP_LAYOUT_ENTRIES; k++) EXPECT_EQ(stored(k), expected(1, k)) << map_layout_entry(k).Name;
  // The counts per entry: ten rectangles, eight entries of six, the grid's nine.
  EXPECT_EQ(map_layout_entry(0).Values, Radar_Area);
  // Entries 9, 10, 17 and 18 sit at the edges of the three groups: 0 to 9 store four numbers, 10
  // to 17 six and 18 nine.
  EXPECT_EQ(map_layout_entry(9).Stored, 4);
  EXPECT_EQ(map_layout_entry(10).Stored, 6);
  EXPECT_EQ(map_layout_entry(17).Stored, 6);
  EXPECT_EQ(map_layout_entry(18).Stored, 9);
  EXPECT_EQ(std::string(map_layout_entry(18).Name), "Unit_Grid");
  EXPECT_EQ(log().find("Map field"), std::string::npos) << log();
  // Reading again gives the same layout.
  init_from(layout_file(2));
  for (i32 k = 0; k < NOF_MAP_LAYOUT_ENTRIES; k++) EXPECT_EQ(stored(k), expected(1, k));
}

TEST_F(MapLayout, FaultsKeepWhatWasReadAndNameTheirCause) {
  std::string one_entry = "9806 2\n" + block_text(0) + "ENTRY0 1 2 3 4 5 6 7 8 9\n";
  struct Case {
    const char *what;
    std::string text;
    i32 blocks;
    const char *message;   // nullptr: none
  } cases[] = {
      {"one block", layout_file(1), 1, nullptr},
      {"a wrong version", "9805\n2\n" + block_text(0) + block_text(1), 0, "Wrong version for map 'rac1map.def'..."},
      {"a name for the version", "LAYOUT 2\n" + block_text(0) + block_text(1), 0, "Wrong version for map 'rac1map.def'..."},
      {"eleven blocks", "9806 11\n" + block_text(0) + block_text(1), 0, "Invalid resolution definition 11 "},
      {"no blocks", "9806 0\n", 0, "Invalid resolution definition 0 "},
      {"a count that is no number", "9806 TWO\n", 0, "Invalid resolution definition 0 "},
      {"a number for a name", one_entry + "12 1 2 3 4 5 6 7 8 9\n", 2, "Map field name not found at line 22 of 'rac1map.def'"},
      {"a file that stops in a block", one_entry, 2, "Map field name not found at line 22 of 'rac1map.def'"},
  };
  for (const Case &c : cases) {
    // Emptied for each case, so a message found below belongs to this case and not to an earlier
    // one.
    empty_log_file();
    init_from(c.text);
    EXPECT_EQ(Nof_Map_Layout, c.blocks) << c.what;
    if (c.message)
      EXPECT_NE(log().find(c.message), std::string::npos) << c.what << ": " << log();
    else
      EXPECT_EQ(log(), "") << c.what;
    // rfind with position 0 asks whether the text starts with one_entry, which picks out the last
    // two cases.
    if (c.text.rfind(one_entry, 0) == 0) {
      // The entry read before the fault stays; the rest are zero.
      EXPECT_EQ(stored(0), (std::vector<i32>{1, 2, 3, 4})) << c.what;
      for (i32 k = 1; k < NOF_MAP_LAYOUT_ENTRIES; k++) EXPECT_EQ(stored(k), std::vector<i32>(stored(k).size(), 0));
    } else {
      EXPECT_TRUE(all_zero()) << c.what;
    }
  }
  // A missing file is reported by name and leaves the layout zero.
  empty_log_file();
  // The last case left its file behind, and its layout still holds 1 2 3 4 in entry 0. Removing
  // the file makes the load fail, and the zero check then shows that the layout is cleared even
  // so.
  std::remove(Map_Layout_File_Name);
  init_map_layout();
  EXPECT_NE(log().find("rac1map.def"), std::string::npos) << log();
  EXPECT_TRUE(all_zero());
}

TEST_F(MapLayout, NamesAreAnyIdentifierAndNumbersMayFollowAnEqualSign) {
  std::string text = "= 9806 = 2\n" + block_text(0, "A") + block_text(1, "whatever_NAME_");
  // "=" before a number, a comment, an entry's numbers over two lines.
  const std::string radar = "whatever_NAME_0 " + std::to_string(number_at(1, 0, 0));
  const size_t at = text.find(radar);
  ASSERT_NE(at, std::string::npos);
  // The new text ends the line after the first number, so the comment stops there and 1001 onwards
  // follow on the next line. The search text includes 1000, which ties the match to entry 0 of the
  // second block.
  text.replace(at, radar.size(), "whatever_NAME_0 = " + std::to_string(number_at(1, 0, 0)) + " -- radar\n");
  init_from(text);
  EXPECT_EQ(Nof_Map_Layout, 2);
  for (i32 k = 0; k < NOF_MAP_LAYOUT_ENTRIES; k++) EXPECT_EQ(stored(k), expected(1, k));
  EXPECT_EQ(log(), "");
}

// The rectangles define windows 9 and 10 held inside the 640 x 480 screen;
// an unset or inverted one is an empty window.
TEST_F(MapLayout, TheWindowsComeFromTheRectanglesHeldInsideTheScreen) {
  // The corners are inclusive: 20 to 179 is 179 - 20 + 1 = 160 wide. They are held to 0..639 and
  // 0..479 before the size is taken: -50 to 100 becomes 0 to 100, width 101, and a bottom of
  // 2147483647 becomes 479, where adding 1 first would overflow. A right edge left of the left one
  // gives width 0, and the all-zero rectangle is empty, not 1 x 1.
  struct Case {
    std::vector<i32> radar, view;
    std::vector<i32> window9, window10;   // x, y, width, height
  } cases[] = {
      {{20, 52, 179, 211}, {204, 50, 635, 455}, {20, 52, 160, 160}, {204, 50, 432, 406}},
      {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {{-50, -7, 100, 2147483647}, {600, 400, 900000, 480}, {0, 0, 101, 480}, {600, 400, 40, 80}},
      {{100, 100, 50, 200}, {-2147483647, 10, -5, 20}, {100, 100, 0, 101}, {0, 10, 0, 11}},
      {{700, 500, 800, 600}, {10, 10, 10, 10}, {639, 479, 0, 0}, {10, 10, 1, 1}},
  };
  for (const Case &c : cases) {
    std::string text = "9806 2\n" + block_text(0);
    std::ostringstream b;
    for (i32 k = 0; k < NOF_MAP_LAYOUT_ENTRIES; k++) {
      const std::vector<i32> &r = k == 0 ? c.radar : c.view;
      b << "E";
      // Only the first four numbers of entries 0 and 1 are filled, with the radar and the view
      // rectangle; the rest are 0.
      for (i32 v = 0; v < MAP_LAYOUT_NUMBERS; v++) b << " " << (k < 2 && v < 4 ? r[v] : 0);
      b << "\n";
    }
    empty_log_file();
    init_from(text + b.str());
    EXPECT_EQ(stored(0), c.radar);   // stored as read
    EXPECT_EQ(window(9), c.window9) << c.radar[0];
    EXPECT_EQ(window(10), c.window10) << c.view[0];
    // Even the empty and far-out rectangles must reach the window table without a complaint from
    // set_window.
    EXPECT_EQ(log().find("set_window"), std::string::npos) << log();
  }
  EXPECT_EQ(Window_Table[9].Color, Palette_Pixel[14]);
  EXPECT_EQ(Window_Table[10].Color, 0x1234);   // the player's fleet's colour
  EXPECT_EQ(Window_Table[9].Border, 0u);
  EXPECT_EQ(View_Window, 10);
  EXPECT_EQ(Selected_Window.Number, 9);
}

TEST_F(MapLayout, TheDragThresholdDoublesInThe640WideModes) {
  for (i32 mode : {0, 1, 2, -1}) {
    // The mode is set before the load because the threshold is worked out during it. Modes 1 and 2
    // follow each other and both give 4, so the doubling starts from 2 each time and does not
    // build up to 8.
    Video_Mode_No = mode;
    init_from(layout_file(2));
    EXPECT_EQ(Drag_Threshold, mode == 1 || mode == 2 ? 4 : 2) << mode;
  }
}

}  // namespace
