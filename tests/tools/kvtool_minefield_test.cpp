// kvtool sim over our minefield: a fighter flies straight through 40 mines;
// the mines beside its path take it as their target and let it go again
// behind them, those far off to the side never do, and a seed replays the
// same text.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Minefield : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kvmines-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    for (const auto &e : fs::directory_iterator(KV_BUILD_DATA_DIR))
      if (e.is_regular_file() && e.path().filename() != "error.out") fs::copy_file(e.path(), dir / e.path().filename());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string run(const std::string &args) {
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' sim " + args + " > out.txt 2> err.txt";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream f(dir / "out.txt", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(Minefield, MinesBesideThePathTakeTheFighter) {
  // The fighter's fleet runs no tasks, so it flies its route as written.
  const std::string text = run("MINES.WOR --steps 1500 --seed 7 --every 3 --no-fleet-tasks");
  // Lines: step, object, name, type, active, x, y, z, energy, strategy, target.
  std::istringstream lines(text);
  std::string line;
  long fighter = 0;
  std::set<long> near_takers, far_takers, near_mines;
  std::map<long, long> last_target;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    long step, object, type, active, x, y, z, energy, strategy, target;
    std::string name;
    if (!(f >> step >> object >> name >> type >> active >> x >> y >> z >> energy >> strategy >> target)) continue;
    if (type == 151) fighter = object;
    if (type != 93 || name != "cube") continue;   // the scene's mines, not the weapon pools
    EXPECT_EQ(strategy, 42) << line;
    const bool near = x < 20000;   // within reach of the fighter's straight path along z
    if (near) near_mines.insert(object);
    if (target != 0) (near ? near_takers : far_takers).insert(object);
    last_target[object] = target;
  }
  ASSERT_NE(fighter, 0);
  EXPECT_EQ(near_mines.size(), 20u);
  EXPECT_GE(near_takers.size(), 10u) << "most mines beside the path see it pass";
  EXPECT_TRUE(far_takers.empty());
  for (const auto &[mine, target] : last_target) EXPECT_EQ(target, 0) << "mine " << mine << " keeps the fighter";
  EXPECT_EQ(run("MINES.WOR --steps 1500 --seed 7 --every 3 --no-fleet-tasks"), text);
}

}  // namespace
