// The voice files the build makes: every fleet message and race voice the
// game can ask for is there in both language folders, in the one wave
// format the game plays, short enough for a named play's buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fleet/neighbours.h"
#include "fleet/voices.h"
#include "game/gameloop.h"
#include "graphics/messages.h"

namespace fs = std::filesystem;

namespace {

u32 le32(const std::vector<unsigned char> &b, size_t at) {
  // Each byte is widened to u32 before its shift, so a top byte of 0x80 or more does not run into
  // the sign of an int. The caller must make sure that four bytes exist at the offset.
  return (u32)b[at] | (u32)b[at + 1] << 8 | (u32)b[at + 2] << 16 | (u32)b[at + 3] << 24;
}
u32 le16(const std::vector<unsigned char> &b, size_t at) { return (u32)b[at] | (u32)b[at + 1] << 8; }

// "" when the file is a RIFF PCM mono 22,050 Hz 16-bit wave with less than
// 150,000 bytes of samples; else what is wrong.
std::string wave_fault(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "missing";
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The length is tested first, because the comparisons read the first twelve bytes.
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return "not a RIFF WAVE";
  bool format_ok = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    std::string id(b.begin() + at, b.begin() + at + 4);
    u32 size = le32(b, at + 4);
    // This comes before any field is read. With the minimum of 16 for a format chunk, it
    // guarantees that the fields up to offset 23 are inside the file.
    if (at + 8 + size > b.size()) return "chunk " + id + " runs past the end";
    if (id == "fmt ") {
      if (size < 16) return "short format chunk";
      // The chunk body starts 8 bytes in: tag at 8, channels at 10, rate at 12, bits at 22.
      if (le16(b, at + 8) != 1 || le16(b, at + 10) != 1 || le32(b, at + 12) != 22050 || le16(b, at + 22) != 16)
        return "not PCM mono 22,050 Hz 16-bit";
      format_ok = true;
    } else if (id == "data") {
      if (!format_ok) return "data before format";
      if (size >= 150000) return "data of " + std::to_string(size) + " bytes";
      // 2000 bytes are 1000 samples, about 45 ms, too short for any spoken message.
      if (size < 2000) return "almost silent";
      return "";
    }
    // Steps over the pad byte of an odd-sized chunk as well; without it the next header would be
    // read one byte early.
    at += 8 + size + (size & 1);
  }
  return "no data chunk";
}

class VoiceFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The tests use paths relative to the build's data folder, so the old folder is kept for
    // TearDown to return to.
    saved_ = fs::current_path();
    fs::current_path(KV_BUILD_DATA_DIR);
  }
  void TearDown() override {
    change_working_folder(saved_.c_str());
    Player_Race = 0;
  }
  fs::path saved_;
};

TEST_F(VoiceFiles, EveryFleetMessageOfEveryRaceIsThereInBothLanguages) {
  for (const char *folder : {"languag0", "languag1"})
    for (u32 race = 0; race < 4; race++) {
      Player_Race = race;
      // The names carry the race number, so they have to be built again after each change of
      // Player_Race.
      build_voice_names();
      for (i32 n = 0; n < NOF_VOICE_MESSAGES; n++) {
        fs::path file = fs::path(folder) / (std::string(Voice_Message_Name[n]) + ".wav");
        EXPECT_EQ(wave_fault(file), "") << file;
      }
    }
}

TEST_F(VoiceFiles, RaceVoicesAreCountedAsMade) {
  for (i32 lang = 0; lang < 2; lang++) {
    SCOPED_TRACE(lang);
    // The game's code needs the folder with its trailing backslash, while the test's own lookups
    // use the plain name. It must be set before count_race_voices, which counts in that folder.
    snprintf(Language_Folder, sizeof Language_Folder, "languag%d\\", lang);
    const fs::path folder = "languag" + std::to_string(lang);
    count_race_voices();
    i32 several = 0;
    for (i32 r = 0; r < 4; r++)
      for (i32 s = 0; s < 10; s++)
        for (i32 t = 0; t < 4; t++) {
          // The variants on disk, letter after letter from A.
          u32 made = 0;
          // Counts at most nine variants, A to I, and stops at the first gap, so a file after a
          // missing letter is not counted.
          while (made < 9) {
            char name[32];
            // Race 1, slot 3, type 2 and the second variant give "race2D3B.wav".
            snprintf(name, sizeof name, "race%d%c%d%c.wav", r + 1, 'A' + s, t + 1, 'A' + made);
            if (!fs::exists(folder / name)) break;
            EXPECT_EQ(wave_fault(folder / name), "") << name;
            made++;
          }
          EXPECT_GE(made, 1u) << "race " << r << " slot " << s << " type " << t;
          EXPECT_EQ(Race_Voice_Count[r][s][t], made) << "race " << r << " slot " << s << " type " << t;
          several += made > 1;
        }
    // If every voice had a single file, a counter that stopped at one would pass unnoticed.
    EXPECT_GT(several, 0) << "some voices have more than one variant";
  }
  snprintf(Language_Folder, sizeof Language_Folder, "languag0\\");
}

TEST_F(VoiceFiles, EachRaceHasItsOwnVoice) {
  // The same words of two races are never the same sound.
  auto bytes = [](const fs::path &f) {
    std::ifstream in(f, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (const char *folder : {"languag0", "languag1"})
    for (i32 a = 1; a <= 4; a++)
      for (i32 b = a + 1; b <= 4; b++) {
        // Slot 1, type 0, first variant, for two different races.
        std::string fa = "race" + std::to_string(a) + "B1A.wav", fb = "race" + std::to_string(b) + "B1A.wav";
        // A file that cannot be opened reads as empty, so two missing files compare equal and fail
        // here as well.
        EXPECT_NE(bytes(fs::path(folder) / fa), bytes(fs::path(folder) / fb)) << folder << " " << a << " " << b;
      }
}

}  // namespace
