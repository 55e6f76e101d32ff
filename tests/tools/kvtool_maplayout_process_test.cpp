// kvtool maplayout: the layout the game keeps of a map layout file, our own
// file's numbers among them, and a damaged file's message and exit code.
#include <gtest/gtest.h>

#include "command_lines.h"

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test runs the built tool as a child process and compares its output lines, error lines and
// exit code with fixed text. The fixture makes a fresh scratch folder, the test puts one layout
// file there, and run changes into that folder and passes the bare file name, which is why
// messages quote just 'bad.def'. The folder goes again after each test.
struct LayoutTool : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kvmaplayout-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable string; dir is set only
    // once the folder exists.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the teardown.
    fs::remove_all(dir, ec);
  }
  // Runs in the scratch folder, where the tool's log goes; stderr apart.
  int run(const std::string &file, std::vector<std::string> *out, std::vector<std::string> *err) {
    const std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' maplayout " + file + " 2> err.txt";
    const int status = read_command_lines(command, out);
    read_command_lines("cat '" + (dir / "err.txt").string() + "'", err);
    // A tool that did not start or died by a signal gives -1, which matches neither exit code the
    // tests expect.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(LayoutTool, OurFileHoldsTheCommandScreenOfThe640By480Screen) {
  fs::copy_file(fs::path(KV_BUILD_DATA_DIR) / "rac1map.def", dir / "rac1map.def");
  std::vector<std::string> out, err;
  ASSERT_EQ(run("rac1map.def", &out, &err), 0);
  // The message is evaluated only when the check fails, so err[0] is read only if there is a line.
  EXPECT_TRUE(err.empty()) << err[0];
  const std::vector<std::string> want = {
      "blocks 2",
      "Radar_Area 20 52 179 211",
      "View_Area 204 50 635 455",
      "Spare_3 0 0 0 0",
      "Panel_Area 0 284 199 459",
      "Bottom_Buttons 0 462 0 0",
      "Fov_Slider 204 462 415 475",
      "Zoom_Slider 424 462 635 475",
      "Spare_8 0 0 0 0",
      "Spare_9 0 0 0 0",
      "Spare_10 0 0 0 0",
      "Icon_Row 0 258 20 20 24 0",
      "Page_Buttons 8 216 88 16 96 18",
      "Upgrade_Page_Buttons 8 288 40 16 44 0",
      "Upgrade_Rows 8 316 24 20 26 24",
      "Order_Buttons 140 288 52 16 0 22",
      "Weapon_Stock 8 288 100 21 28 7",
      "Combat_Mode_Slider 4 4 4 14 164 22",
      "Damage_Slider 4 26 4 36 164 44",
      "Unit_Grid 8 290 36 24 64 32 40 8 50",
  };
  EXPECT_EQ(out, want);
}

TEST_F(LayoutTool, ADamagedFileGetsItsMessageAndExit1) {
  struct Case {
    const char *text, *message, *blocks;
  } cases[] = {
      {"9807 2\n", "Wrong version for map 'bad.def'...", "blocks 0"},
      {"9806 12\n", "Invalid resolution definition 12 ", "blocks 0"},
      {"9806 1\nRADAR_AREA 1 2 3 4 5 6 7 8 9\n77\n", "Map field name not found at line 3 of 'bad.def'", "blocks 1"},
  };
  for (const Case &c : cases) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool starts, and each case replaces the one before.
    std::ofstream(dir / "bad.def") << c.text;
    std::vector<std::string> out, err;
    EXPECT_EQ(run("bad.def", &out, &err), 1) << c.text;
    ASSERT_FALSE(err.empty()) << c.text;
    EXPECT_EQ(err[0], c.message);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], c.blocks) << c.text;
  }
}

}  // namespace
