// The game binary, headless with the capture on: the menu music is what
// the device plays, at its mixed volume, sample for sample.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The samples of a PCM WAV file's data chunk.
std::vector<int16_t> wav_samples(const std::string &file, int *channels) {
  std::vector<int16_t> out;
  auto u32 = [&](size_t at) {
    return (uint32_t)(uint8_t)file[at] | (uint32_t)(uint8_t)file[at + 1] << 8 | (uint32_t)(uint8_t)file[at + 2] << 16 |
           (uint32_t)(uint8_t)file[at + 3] << 24;
  };
  for (size_t at = 12; at + 8 <= file.size();) {
    uint32_t size = u32(at + 4);
    if (file.compare(at, 4, "fmt ") == 0) *channels = (uint8_t)file[at + 10];
    if (file.compare(at, 4, "data") == 0) {
      for (size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < file.size(); i += 2)
        out.push_back((int16_t)((uint8_t)file[i] | (uint8_t)file[i + 1] << 8));
      break;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

TEST(GameMusic, TheMenuMusicIsCapturedAtItsMixedVolume) {
  std::string pattern = (fs::temp_directory_path() / "kvmusic-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  fs::path dir = pattern;
  fs::copy(KV_BUILD_DATA_DIR, dir, fs::copy_options::recursive);
  // Without the mission world the game stays in its menus, where the menu
  // music plays alone.
  fs::remove(dir / "RING.WOR");
  // Escape at the start-up notice skips to the start menu and its music.
  std::ofstream(dir / "run.script") << "100 key down 27\n110 key up 27\n5000 key down 18\n5010 key down 115\n5020 key up 115\n5030 key up 18\n";
  std::string command = "cd '" + dir.string() +
                        "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KORVANE_SCRIPT=run.script "
                        "KORVANE_SOUND_CAPTURE=capture.wav '" + std::string(KV_GAME) + "' > stdout.txt 2> stderr.txt";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(dir / "stderr.txt");
  int channels = 0, music_channels = 0;
  std::vector<int16_t> heard = wav_samples(read_file(dir / "capture.wav"), &channels);
  std::vector<int16_t> music = wav_samples(read_file(dir / "music/menu.wav"), &music_channels);
  std::error_code ec;
  fs::remove_all(dir, ec);
  ASSERT_EQ(channels, 2);
  ASSERT_EQ(music_channels, 1);
  // The pilot's defaults: music at 70 % (88 of 127), effects at 100 % (127).
  const int volume = (88 * 127) >> 7;
  size_t first = 0;
  while (first < heard.size() && heard[first] == 0) first++;
  size_t from = 0;
  while (from < music.size() && ((music[from] * volume) >> 7) == 0) from++;
  ASSERT_LT(first, heard.size()) << "nothing heard";
  first -= first % 2;
  ASSERT_GE(heard.size(), first + 2 * 22050);
  for (size_t k = 0; k < 22050; k++)
    for (int side = 0; side < 2; side++)
      ASSERT_EQ(heard[first + 2 * k + side], (music[from + k] * volume) >> 7) << "frame " << k;
}

}  // namespace
