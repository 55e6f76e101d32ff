// kvtool world over the built mission world: it loads as the mission start
// loads it (behind the system world, with its archive, the stars, the HUD
// pictures and the fix-ups) and reports no file.
#include <gtest/gtest.h>

#include "data_copy_fixture.h"
#include "platform/startup.h"
#include "world/objects.h"
#include "world/strategies.h"
#include "world/worldload.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "support/log_file.h"
#include "graphics/messages.h"

namespace fs = std::filesystem;

namespace {

struct WorldTool : Data_Copy_Test {
  // Runs kvtool in the copied data folder; its exit status, stdout lines
  // and stderr.
  struct Run {
    int status;
    std::vector<std::string> out;
    std::string err;
  };
  Run kvtool(const std::string &args) {
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' " + args + " > out.txt 2> err.txt";
    Run r{std::system(command.c_str()), {}, read(dir / "err.txt")};
    std::istringstream out(read(dir / "out.txt"));
    for (std::string line; std::getline(out, line);) r.out.push_back(line);
    return r;
  }
};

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
  std::string log = read_log_file((dir / "error.out").string());
  for (const char *file : {"RING", "SWEAPON", "stars.3b", "aim640f", "race1map", "kvgame.cfg"})
    EXPECT_EQ(log.find(file), std::string::npos) << file << "\n" << log;
}

// A scene of untextured cubes kept outside the data folder (in a folder
// whose name holds dots) compiles into a mission world whose archive holds
// no image; the world lists its routes, loads and draws.
TEST_F(WorldTool, AnUntexturedSceneFromAnyFolderCompilesListsAndDraws) {
  fs::create_directory(dir / "my.scenes");
  {
    std::ofstream scene(dir / "my.scenes" / "cubes.3d");
    scene << "9610\n"
             "OBJECT=cube\n   WAYPOINTS=0 0 0 SPEED=5\n"
             "OBJECT=cube\n   WAYPOINTS=400 0 0 SPEED=5\n   WAYPOINTS=400 300 0 SPEED=5\n"
             "OBJECT=cube\n   WAYPOINTS=-400 0 0 SPEED=5\n   WAYPOINTS=-400 300 0 SPEED=5\n"
             "   WAYPOINTS=-400 300 300 SPEED=5\n   WAYPOINTS=-400 0 300 SPEED=5\n";
  }
  const std::string scene = (dir / "my.scenes" / "cubes.3d").string();
  Run build = kvtool("world build '" + scene + "' CUBES");
  ASSERT_EQ(build.status, 0) << build.err;

  Run list = kvtool("world CUBES.WOR");
  ASSERT_EQ(list.status, 0) << list.err;
  long waypoints = -1, first_system = -1;
  std::vector<std::vector<long>> routes;   // object, first, last, count, current
  std::vector<long> cubes;
  for (const std::string &line : list.out) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "waypoints") words >> waypoints;
    if (first == "first_system_object") words >> first_system;
    if (first == "route") {
      std::vector<long> r(5);
      for (long &v : r) words >> v;
      routes.push_back(r);
    }
    std::string name;
    if (!first.empty() && isdigit((unsigned char)first[0]) && (words >> name) && name == "cube" &&
        std::stol(first) >= first_system)
      cubes.push_back(std::stol(first));   // the mission's, not the system world's
  }
  ASSERT_EQ(cubes.size(), 3u);
  ASSERT_EQ(routes.size(), 3u);
  // The scene's routes are the last seven waypoints, one run per cube in
  // the scene's order; a route of one stays on its waypoint.
  const long f = waypoints - 7;
  const std::vector<std::vector<long>> want = {{cubes[0], f, f, 1, f},
                                               {cubes[1], f + 1, f + 2, 2, f + 2},
                                               {cubes[2], f + 3, f + 6, 4, f + 4}};
  EXPECT_EQ(routes, want);

  Run world = kvtool("render --world CUBES.WOR world.bmp");
  ASSERT_EQ(world.status, 0) << world.err;
  Run from_scene = kvtool("render '" + scene + "' scene.bmp");
  ASSERT_EQ(from_scene.status, 0) << from_scene.err;
  for (const Run *r : {&world, &from_scene}) {
    ASSERT_FALSE(r->out.empty());
    EXPECT_EQ(r->out[0], "objects 3");
  }
}

// A scene's orbit angles turn the orbit plane with the game's turn tables,
// which the builder installs itself: a quarter turn of pitch swaps the
// plane's second and third rows.
TEST_F(WorldTool, OrbitAnglesTurnTheOrbitPlane) {
  {
    std::ofstream scene(dir / "orbits.3d");
    scene << "9610\n"
             "OBJECT=cube\n   TRANSLATE=0 0 3000\n"
             "OBJECT=cube\n   TRANSLATE=500 0 3000\n   ORBIT=4096 0 0 200\n";
  }
  Run build = kvtool("world build orbits.3d ORBITS");
  ASSERT_EQ(build.status, 0) << build.err;

  const fs::path back = fs::current_path();
  change_working_folder(dir.c_str());
  load_system_world();
  ASSERT_EQ(Quit_Flag, 0);
  load_mission_world("ORBITS");
  change_working_folder(back.c_str());
  ASSERT_EQ(World_Loaded, 1);
  i32 orbiting = -1;
  for (u32 o = First_System_Object; o < Nof_Universe_Object; o++)
    if (Object_Strategy[o] == STRATEGY_ORBIT) orbiting = (i32)o;
  ASSERT_GE(orbiting, 0);
  const i32 one = 1 << 30;
  const std::vector<i32> turned = {one, 0, 0, 0, 0, -one, 0, one, 0};
  EXPECT_EQ(std::vector<i32>(Object_Orbit_Matrix[orbiting], Object_Orbit_Matrix[orbiting] + 9), turned);
}

// Paths on the command line are the user's: one that cannot be opened is
// said so, with a failing status, by every subcommand that takes one.
TEST_F(WorldTool, AMissingInputIsReported) {
  for (const char *args : {"world nothere.WOR", "world build nothere.3d OUT", "render nothere.3d x.bmp",
                           "render --world nothere.WOR x.bmp", "render --object nothere.3do x.bmp"}) {
    Run r = kvtool(args);
    EXPECT_NE(r.status, 0) << args;
    EXPECT_NE(r.err.find("nothere"), std::string::npos) << args << ": " << r.err;
  }
  EXPECT_FALSE(fs::exists(dir / "OUT.WOR"));
}

// A world the loader refuses is named with the loader's own reason.
TEST_F(WorldTool, ARefusedWorldSaysWhy) {
  std::ofstream(dir / "BAD.WOR") << "not a world at all";
  fs::copy_file(dir / "RING.AIM", dir / "BAD.AIM");
  Run r = kvtool("world BAD.WOR");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("'BAD.WOR' does not load"), std::string::npos) << r.err;
}

// What a subcommand's loaders refused is reported, and the work that could
// not be done is not reported as done.
TEST_F(WorldTool, RefusedFilesFailTheToolsThatNeedThem) {
  std::ofstream(dir / "stars.3b", std::ios::binary) << "no stars here";
  Run world = kvtool("render --world RING.WOR ring.bmp");
  EXPECT_NE(world.status, 0);
  EXPECT_NE(world.err.find("stars.3b"), std::string::npos) << world.err;

  fs::remove(dir / "font57.fon");
  Run text = kvtool("text sample.bmp .");
  EXPECT_NE(text.status, 0);
  EXPECT_NE(text.err.find("font57.fon"), std::string::npos) << text.err;
  EXPECT_FALSE(fs::exists(dir / "sample.bmp"));

  const std::string arrow = read(dir / "arrow.bmp");
  std::ofstream(dir / "cut.bmp", std::ios::binary) << arrow.substr(0, 30);
  Run bmp = kvtool("bmp cut.bmp");
  EXPECT_NE(bmp.status, 0);
  EXPECT_NE(bmp.err.find("refused: the file ends inside its picture header"), std::string::npos) << bmp.err;
}

}  // namespace
