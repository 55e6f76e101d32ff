// kvtool world over the built mission world: it loads as the mission start
// loads it (behind the system world, with its archive, the stars, the HUD
// pictures and the fix-ups) and reports no file.
#include <gtest/gtest.h>

#include "data_copy_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using WorldTool = Data_Copy_Test;

TEST_F(WorldTool, TheMissionWorldLoadsLikeAMissionStart) {
  std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' world RING.WOR > out.txt 2> err.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << read(dir / "err.txt");
  EXPECT_EQ(read(dir / "err.txt"), "");
  std::istringstream out(read(dir / "out.txt"));
  std::string line;
  int suns = 0, clusters = 0, flares = 0, objects = 0;
  long first_system = -1;
  while (std::getline(out, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "first_system_object") words >> first_system;
    if (first.empty() || !isdigit((unsigned char)first[0])) continue;
    std::string name;
    long type = -1;
    words >> name >> type;
    objects++;
    suns += type == 5;
    clusters += type == 170;
    flares += type == 169;
  }
  EXPECT_GT(first_system, 2);
  EXPECT_GT(objects, first_system - 2);
  EXPECT_EQ(suns, 1);
  EXPECT_EQ(clusters, 2);
  EXPECT_EQ(flares, 2);
  // Every file report names its file: none of the files read is named.
  std::string log = read(dir / "error.out");
  for (const char *file : {"RING", "SWEAPON", "stars.3b", "aim640f", "race1map", "kvgame.cfg"})
    EXPECT_EQ(log.find(file), std::string::npos) << file << "\n" << log;
}

}  // namespace
