// kvtool pilot: a pilot file's fields in file order, then whether the game
// would take it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_lines.h"
#include "core/lefile.h"
#include "ui/pilot.h"
#include "ui/pilot_file.h"

namespace fs = std::filesystem;

namespace {

// The tests build pilot files in a scratch folder, run the built tool on them and check the
// printed lines and exit code. write packs a default pilot into bytes and lets the test change
// them at file offsets, so values can be put in that the tool should refuse. run merges error text
// into the lines and gives -1 if the tool did not exit normally.
struct PilotTool : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kvpilot-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The default pilot's file with some bytes changed.
  std::string write(const std::string &name, void (*change)(u8 *), size_t size = PILOT_FILE_SIZE) {
    static Pilot_Record kept;
    // Pilot is shared by the whole process: it is saved, reset for packing and put back, so making
    // a file leaves it as it was.
    kept = Pilot;
    reset_pilot();
    std::vector<u8> image(PILOT_FILE_SIZE);
    pack_pilot(Pilot, image.data());
    Pilot = kept;
    if (change) change(image.data());
    // size may cut the file short but must not exceed PILOT_FILE_SIZE, as the image holds no more
    // bytes than that.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char *>(image.data()), size);
    return (dir / name).string();
  }
  static int run(const std::string &file, std::vector<std::string> *lines) {
    int status = read_command_lines(std::string(KV_KVTOOL) + " pilot '" + file + "' 2>&1", lines);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Compares whole lines, so a field with the right start but an extra value does not match.
bool has(const std::vector<std::string> &lines, const std::string &line) {
  for (const std::string &l : lines)
    if (l == line) return true;
  return false;
}

TEST_F(PilotTool, PrintsEveryFieldInFileOrderAndAcceptsAGoodFile) {
  std::vector<std::string> lines;
  std::string file = write("GOOD.PIL", [](u8 *p) {
    put_le_u32(p + 8, 90);
    // Seven characters and the closing zero make the 8 bytes; the quotes inside the name come back
    // with backslashes.
    memcpy(p + 236, "Ace \"1\"", 8);
  });
  ASSERT_EQ(run(file, &lines), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "0 Random_Seed 1515870810");
  EXPECT_TRUE(has(lines, "8 Sound_Volume 90"));
  EXPECT_TRUE(has(lines, "24 Settings 0 0 0 0 10 1 1 0 2 1 1 1 0"));
  EXPECT_TRUE(has(lines, "236 Name \"Ace \\\"1\\\"\""));
  EXPECT_TRUE(has(lines, "4859 Sector_Mission[1] -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1"));
  EXPECT_TRUE(has(lines, "11811 Mission_Record[250] 0 0 59 59 59 59"));
  EXPECT_EQ(lines.back(), "accepted");
  // Offsets rise through the file.
  long last = -1;
  // The last line is the verdict and has no offset, so the loop stops before it.
  for (size_t i = 0; i + 1 < lines.size(); i++) {
    long offset = std::stol(lines[i]);
    EXPECT_GT(offset, last) << lines[i];
    last = offset;
  }
}

TEST_F(PilotTool, NamesEveryValueOutOfRangeAndAShortFile) {
  std::vector<std::string> lines;
  std::string file = write("BAD.PIL", [](u8 *p) {
    put_le_u32(p + 224, 1);          // the video mode
    // Settings start at 24 with four bytes each, so index 4 lies at 24 + 4 * 4 = 40.
    put_le_u32(p + 40, 0);           // the fifth setting
    // Each race has 18 values, so index 20 is 18 + 2: race 1, sector 0, 2, at byte 4867, eight
    // past the 4859 where race 1 starts.
    put_le_i32(p + 4787 + 4 * 20, 30);   // race 1's sector 0, 2
    put_le_u32(p + 12, 0);           // the music mode is set, not checked
  });
  EXPECT_EQ(run(file, &lines), 1);
  // The file holds 0 here, yet the tool prints 3.
  EXPECT_TRUE(has(lines, "12 Music_Mode 3"));
  EXPECT_TRUE(has(lines, "refused Settings[4] 0"));
  EXPECT_TRUE(has(lines, "refused Video_Mode 1"));
  EXPECT_TRUE(has(lines, "refused Sector_Mission[1][0][2] 30"));
  EXPECT_FALSE(has(lines, "accepted"));
  lines.clear();
  // The bytes are the unchanged defaults, so the missing last byte alone causes the refusal, and
  // no field is printed.
  EXPECT_EQ(run(write("SHORT.PIL", nullptr, PILOT_FILE_SIZE - 1), &lines), 1);
  EXPECT_EQ(lines, std::vector<std::string>{"short 11834"});
}

}  // namespace
