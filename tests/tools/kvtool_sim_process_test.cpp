// kvtool sim over the built mission world: the trace is a fixed text, the
// same for the same world, seed and script, with or without pictures.
#include <gtest/gtest.h>

#include "data_copy_fixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct SimTool : Data_Copy_Test {
  // Runs kvtool sim with the arguments; its exit status, stdout in out.
  int sim(const std::string &args, std::string *out = nullptr) {
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' sim " + args + " > out.txt 2> err.txt";
    int status = std::system(command.c_str());
    if (out) *out = read(dir / "out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(SimTool, TheSameRunGivesTheSameBytes) {
  std::string first, second, shots;
  ASSERT_EQ(sim("RING.WOR --steps 1000", &first), 0) << read(dir / "err.txt");
  ASSERT_EQ(sim("RING.WOR --steps 1000", &second), 0);
  EXPECT_EQ(first, second);
  ASSERT_EQ(sim("RING.WOR --steps 1000 --every 15 --shots pictures", &shots), 0) << read(dir / "err.txt");
  EXPECT_EQ(first, shots);   // drawing the pixels changes nothing of the run

  // RING has one fleet alone: a won battle. The battle's periodic step runs
  // once more than 182 ticks have passed (every 31 steps of 6 ticks); the
  // first one decides, and the first one at least 1092 ticks later moves
  // to stage 8, which ends the run.
  const long periodic = 182 / 6 + 1;
  const long announced = periodic + periodic * ((1092 + 6 * periodic - 1) / (6 * periodic));
  // One block every 15th step up to the end, then the end line.
  std::istringstream lines(first);
  std::string line, last;
  std::map<long, int> blocks;
  while (std::getline(lines, line)) {
    last = line;
    if (line.rfind("END ", 0) == 0) continue;
    std::istringstream words(line);
    long step = 0, index = 0, type = 0, fleet = 0, x, y, z, energy, strategy, target;
    std::string name;
    ASSERT_TRUE(words >> step >> index >> name >> type >> fleet >> x >> y >> z >> energy >> strategy >> target) << line;
    EXPECT_EQ(step % 15, 0) << line;
    EXPECT_GE(index, 2) << line;
    blocks[step]++;
    if (name == "scout") {
      EXPECT_EQ(fleet, 0) << line;   // the player's fighter, handed to the computer
    }
  }
  EXPECT_EQ(blocks.size(), static_cast<size_t>(announced / 15));
  EXPECT_EQ(last, "END " + std::to_string(announced) + " 8 1") << last;
  int pictures = 0;
  for (const auto &e : fs::directory_iterator(dir / "pictures")) pictures += e.path().extension() == ".bmp";
  EXPECT_EQ(pictures, static_cast<int>(announced / 15));
  EXPECT_TRUE(fs::exists(dir / "pictures" / "step000015.bmp"));
}

TEST_F(SimTool, BadArgumentsAndAMissingWorld) {
  for (const char *args : {"", "RING.WOR --steps -1", "RING.WOR --every 0", "RING.WOR --steps ten",
                           "RING.WOR --colour red", "RING.WOR --view-logic 5"}) {
    EXPECT_EQ(sim(args), 2) << args;
    EXPECT_NE(read(dir / "err.txt").find("usage: kvtool sim"), std::string::npos) << args;
    EXPECT_EQ(read(dir / "out.txt"), "") << args;
  }
  EXPECT_EQ(sim("NOWHERE.WOR --steps 3"), 1);
  // A missing world among several: none is played.
  std::string none;
  EXPECT_EQ(sim("RING.WOR NOWHERE.WOR --steps 3", &none), 1);
  EXPECT_EQ(none, "");
  EXPECT_NE(read(dir / "err.txt").find("NOWHERE did not load"), std::string::npos) << read(dir / "err.txt");
  EXPECT_NE(read(dir / "err.txt").find("'NOWHERE.WOR'"), std::string::npos) << "the loaders' message";
  std::string out;
  ASSERT_EQ(sim("RING.WOR --steps 0", &out), 0);
  EXPECT_EQ(out, "END 0 6 0\n");   // the battle's start goes to stage 6 at once
}

// Worlds in sequence in one process: each starts as the next mission starts
// after the one before has ended, so the second prints what it prints alone.
// The game clock runs on from one mission to the next by design; the runs
// start it again at 0 to compare. The end of a mission plays the results'
// music, so the copy has the music folder.
struct SimSequence : SimTool {
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kvdata-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    copy_game_data_to(dir.string(), true);
  }
};

TEST_F(SimSequence, TheSecondWorldPlaysAsAlone) {
  struct Pair {
    const char *first, *second, *options;
  };
  for (const Pair &p : {Pair{"BATTLE", "DUEL", ""}, Pair{"CLASH", "MELEE", "--fleets CLASH"},
                        Pair{"RACE", "BATTLE", ""}, Pair{"DOGFIGHT", "DOGFIGHT", ""}}) {
    SCOPED_TRACE(std::string(p.first) + " then " + p.second);
    const std::string options = std::string(" --restart-clock ") + p.options;
    std::string first, alone, both;
    ASSERT_EQ(sim(std::string(p.first) + ".WOR" + options, &first), 0) << read(dir / "err.txt");
    ASSERT_EQ(sim(std::string(p.second) + ".WOR" + options, &alone), 0) << read(dir / "err.txt");
    ASSERT_EQ(sim(std::string(p.first) + ".WOR " + p.second + ".WOR" + options, &both), 0) << read(dir / "err.txt");
    EXPECT_EQ(both.substr(0, first.size()), first);
    EXPECT_TRUE(both.size() > first.size() && both.substr(first.size()) == alone);
  }
}

// A first world cut off in the middle of its battle, with explosions,
// particles and sounds under way, and a step count that leaves the clock's
// dividers part way through their periods.
TEST_F(SimSequence, AFirstWorldCutMidBattleLeavesNothingBehind) {
  struct Pair {
    const char *first, *second, *options;
    long steps;
  };
  for (const Pair &p : {Pair{"BATTLE", "DUEL", "", 300}, Pair{"CLASH", "MELEE", "--fleets CLASH", 250}}) {
    SCOPED_TRACE(std::string(p.first) + " then " + p.second);
    const std::string options = " --restart-clock --every 5 --steps " + std::to_string(p.steps) + " " + p.options;
    std::string first, alone, both;
    ASSERT_EQ(sim(std::string(p.first) + ".WOR" + options, &first), 0) << read(dir / "err.txt");
    // Still in play (stage 7) when the run stops.
    EXPECT_NE(first.find("END " + std::to_string(p.steps) + " 7 "), std::string::npos) << first.substr(first.rfind("END"));
    ASSERT_EQ(sim(std::string(p.second) + ".WOR" + options, &alone), 0) << read(dir / "err.txt");
    ASSERT_EQ(sim(std::string(p.first) + ".WOR " + p.second + ".WOR" + options, &both), 0) << read(dir / "err.txt");
    ASSERT_GT(both.size(), first.size());
    EXPECT_EQ(both.substr(0, first.size()), first);
    EXPECT_TRUE(both.substr(first.size()) == alone);
  }
}

TEST_F(SimTool, AScriptDrivesThePlayersShip) {
  // Escape leaves the map for the cockpit; two presses of E raise the
  // desired speed; the ship stays the player's.
  std::ofstream(dir / "keys.txt") << "100 key down 27\n120 key up 27\n500 key down 69\n520 key up 69\n"
                                     "600 key down 69\n620 key up 69\nbad line\n";
  std::string out;
  // The bad line is reported and skipped: the run plays, but it has failed.
  ASSERT_EQ(sim("RING.WOR --steps 30 --every 30 --script keys.txt", &out), 1) << read(dir / "err.txt");
  EXPECT_NE(read(dir / "err.txt").find("bad line"), std::string::npos);
  EXPECT_NE(out.find("END 30 "), std::string::npos);
}

}  // namespace

namespace {

TEST_F(SimTool, TheSoundRunCapturesWhatTheDevicePlays) {
  std::string plain, with_sound;
  ASSERT_EQ(sim("RING.WOR --steps 300 --every 10 --no-fleet-ai", &plain), 0) << read(dir / "err.txt");
  ASSERT_EQ(sim("RING.WOR --steps 300 --every 10 --no-fleet-ai --sound run.wav", &with_sound), 0) << read(dir / "err.txt");
  EXPECT_EQ(plain, with_sound);   // the sound changes nothing of the run

  std::string wav = read(dir / "run.wav");
  ASSERT_GE(wav.size(), 44u);
  auto u16_at = [&](size_t at) { return unsigned(static_cast<unsigned char>(wav[at])) | unsigned(static_cast<unsigned char>(wav[at + 1])) << 8; };
  auto u32_at = [&](size_t at) { return u16_at(at) | u16_at(at + 2) << 16; };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 4), "WAVE");
  EXPECT_EQ(u16_at(22), 2u);       // the game's stereo
  EXPECT_EQ(u32_at(24), 22050u);   // 22,050 Hz
  EXPECT_EQ(u16_at(34), 16u);      // 16 bits
  ASSERT_EQ(wav.substr(36, 4), "data");
  // Each step run is six ticks of a 91st of a second (the mission may end
  // the run before the 300th).
  size_t end = plain.rfind("END ");
  ASSERT_NE(end, std::string::npos);
  const unsigned long long steps = std::stoull(plain.substr(end + 4));
  ASSERT_GT(steps, 100u);
  const unsigned long long frames = steps * 6 * 22050 / 91;
  EXPECT_EQ(u32_at(40), frames * 4);
  ASSERT_EQ(wav.size(), 44 + frames * 4);
  // The engines are heard: not all of it is silence.
  bool heard = false;
  for (size_t at = 44; at + 1 < wav.size() && !heard; at += 2) heard = u16_at(at) != 0;
  EXPECT_TRUE(heard);
}

}  // namespace
