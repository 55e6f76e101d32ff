// kvtool sim over the built mission world: the trace is a fixed text, the
// same for the same world, seed and script, with or without pictures.
#include <gtest/gtest.h>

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

struct SimTool : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kvsim-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    for (const auto &e : fs::directory_iterator(KV_BUILD_DATA_DIR))
      if (e.is_regular_file() && e.path().filename() != "error.out") fs::copy_file(e.path(), dir / e.path().filename());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static std::string read(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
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

  // One block every 15th step: 66 blocks in 1000 steps, then the end line.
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
  EXPECT_EQ(blocks.size(), 66u);
  EXPECT_EQ(last.rfind("END 1000 ", 0), 0u) << last;
  int pictures = 0;
  for (const auto &e : fs::directory_iterator(dir / "pictures")) pictures += e.path().extension() == ".bmp";
  EXPECT_EQ(pictures, 66);
  EXPECT_TRUE(fs::exists(dir / "pictures" / "step000015.bmp"));
}

TEST_F(SimTool, BadArgumentsAndAMissingWorld) {
  for (const char *args : {"", "RING.WOR --steps -1", "RING.WOR --every 0", "RING.WOR --steps ten",
                           "RING.WOR --colour red", "RING.WOR --view-logic 5", "RING.WOR OTHER.WOR"}) {
    EXPECT_EQ(sim(args), 2) << args;
    EXPECT_NE(read(dir / "err.txt").find("usage: kvtool sim"), std::string::npos) << args;
    EXPECT_EQ(read(dir / "out.txt"), "") << args;
  }
  EXPECT_EQ(sim("NOWHERE.WOR --steps 3"), 1);
  std::string out;
  ASSERT_EQ(sim("RING.WOR --steps 0", &out), 0);
  EXPECT_EQ(out, "END 0 0 0\n");
}

TEST_F(SimTool, AScriptDrivesThePlayersShip) {
  // Escape leaves the map for the cockpit; two presses of E raise the
  // desired speed; the ship stays the player's.
  std::ofstream(dir / "keys.txt") << "100 key down 27\n120 key up 27\n500 key down 69\n520 key up 69\n"
                                     "600 key down 69\n620 key up 69\nbad line\n";
  std::string out;
  ASSERT_EQ(sim("RING.WOR --steps 30 --every 30 --script keys.txt", &out), 0) << read(dir / "err.txt");
  EXPECT_NE(read(dir / "err.txt").find("bad line"), std::string::npos);   // reported and skipped
  EXPECT_NE(out.find("END 30 "), std::string::npos);
}

}  // namespace
