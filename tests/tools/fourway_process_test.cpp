// The four-fleet battle "FOURWAY" with seed 3: fleet 0, the player's side,
// loses every unit, and what credits it keeps can become none (no unit
// gate, no unit queued), so the battle is decided (lost) instead of running
// for ever.
#include <gtest/gtest.h>

#include "core/objtypes.h"
#include "data_copy_fixture.h"

#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

// The run as in the data folder itself: its voices and music too (which
// voices there are changes the random draws).
struct FourwaySim : Data_Copy_Test {
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvdata-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    copy_game_data_to(dir.string(), true);
  }
};

TEST_F(FourwaySim, ABattleThatCanNoLongerBeFoughtIsDecided) {
  // The objects of the deciding step are printed with the END line.
  std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL +
                        "' sim FOURWAY.WOR --fleets FOURWAY --seed 3 --steps 60000 --every 43865 > out.txt 2> err.txt";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << read(dir / "err.txt");
  std::string out = read(dir / "out.txt");
  size_t end = out.rfind("END ");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(out.substr(end), "END 43865 8 0\n");

  // At that step fleet 0 has no unit left (ships, special ships, cannons,
  // teleporters), and what credits it keeps can become none; fleet 2 fights on.
  init_object_types();
  std::map<long, int> units;
  for (const Sim_Line &l : sim_lines(out)) {
    const i32 c = object_type_class(static_cast<i32>(l.type));
    if (l.step == 43865 && (c == 6 || c == 7 || c == 8 || l.type == 138)) units[l.fleet]++;
  }
  EXPECT_EQ(units[0], 0);
  EXPECT_GT(units[2], 0);
}

}  // namespace
