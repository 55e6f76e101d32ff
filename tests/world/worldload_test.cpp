// World fix-ups: dirt variants reshaped from their model, object defaults,
// and a mission world loaded behind the system world from real files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "objload_fixture.h"
#include "platform/startup.h"
#include "ui/hud.h"
#include "world/neighbours.h"
#include "world/stars.h"
#include "support/random_script.h"
#include "world/slots.h"
#include "world/worldfile.h"
#include "world/worldload.h"

namespace {

using objload_test::ObjectFileTest;

class WorldLoadTest : public ObjectFileTest {
 protected:
  void TearDown() override {
    clear_random_script();
    ObjectFileTest::TearDown();
  }
  // An object of one coordinate at (100, 200, 300) and radius 1,000.
  static i32 dirt(const char *name) {
    i32 o = wb_add_object(1, 1);
    snprintf(Object_Name[o], 9, "%s", name);
    wb_set_coord(o, 0, 100, 200, 300);
    Write_Rayon[o] = 1000;
    return o;
  }
};

TEST_F(WorldLoadTest, DirtVariantsFollowTheLatestModel) {
  i32 before = dirt("SPACDIR9");
  i32 model = dirt("spacdir0");
  i32 longer = dirt("SPACDIRX");
  i32 shorter = dirt("SPAC");
  i32 other = dirt("ROCK");
  Local_Coordinate[Object_First_Coord[model]][0] = 1000;
  // Per reshape: scales x, y, z, jitters x, y, z, then one jitter draw per axis.
  script_random_values({120, 100, 140, 30, 25, 50, 10, 0, -20,   // longer
                        100, 100, 100, 25, 25, 25, 0, 0, 0});    // shorter
  prepare_system_objects();
  EXPECT_EQ(random_script_left(), 0);
  EXPECT_EQ(Local_Coordinate[Object_First_Coord[before]][0], 100);
  EXPECT_EQ(Local_Coordinate[Object_First_Coord[other]][0], 100);
  const i32 *c = Local_Coordinate[Object_First_Coord[longer]];
  EXPECT_EQ(c[0], 1000 * 130 / 100);
  EXPECT_EQ(c[1], 200 * 100 / 100);
  EXPECT_EQ(c[2], 300 * 120 / 100);
  // Largest scale + jitter: 140 + 50 = 190; radius x (190 + 47) / 100.
  EXPECT_EQ(Object_Rayon[longer], 1000 * 237 / 100);
  EXPECT_EQ(Local_Coordinate[Object_First_Coord[shorter]][0], 1000);
  EXPECT_EQ(Object_Rayon[shorter], 1000 * 156 / 100);   // 125 + 31
}

TEST_F(WorldLoadTest, ObjectDefaults) {
  struct {
    i32 type;
    u8 klass;
    i32 radius, want;
  } cases[] = {{10, 4, 4999, 5000}, {10, 4, 5001, 5001}, {10, 10, 7, 50000}, {157, 2, 3, 50000}, {10, 2, 7, 7}};
  for (auto &c : cases) {
    i32 o = wb_add_object(1, 1);
    Object_Type_No[o] = c.type;
    Object_Class[o] = c.klass;
    Write_Rayon[o] = c.radius;
  }
  set_object_defaults();
  for (i32 k = 0; k < 5; k++) EXPECT_EQ(Object_Rayon[2 + k], cases[k].want) << k;
}

TEST_F(WorldLoadTest, AMissingMissionWorldLeavesItUnloaded) {
  World_Loaded = 1;
  load_mission_world("NOWORLD");
  EXPECT_EQ(World_Loaded, 0u);
  EXPECT_EQ(Quit_Flag, 1);   // its archive is missing first
}

// The game's whole data directory, as the program finds it.
void copy_game_data() {
  for (const auto &e : std::filesystem::directory_iterator(KV_BUILD_DATA_DIR))
    if (e.is_regular_file() && e.path().filename() != "error.out")
      std::filesystem::copy_file(e.path(), e.path().filename(), std::filesystem::copy_options::overwrite_existing);
}

TEST_F(WorldLoadTest, BuiltWorldsLoadWithoutAMessage) {
  copy_game_data();
  Startup_Failure = 0;
  load_system_world();
  ASSERT_EQ(Quit_Flag, 0) << log();
  EXPECT_EQ(Startup_Failure, 0);
  EXPECT_GT(Weap_Img, 0);
  EXPECT_EQ(Weap_Img, Nof_Img);
  const i32 system_images = Weap_Img;
  RaceStart = 5;
  Nof_Stars = 0;
  Aim_Image = Race_Map_Image = Alternate_Aim_Image = -7;
  load_mission_world("RING");
  EXPECT_EQ(Quit_Flag, 0);
  EXPECT_EQ(World_Loaded, 1u);
  EXPECT_GT(Nof_Img, system_images);
  EXPECT_EQ(RaceStart, 0);
  EXPECT_GT(Nof_Stars, 0u);
  // The HUD pictures come after the mission's archive.
  ASSERT_GE(Aim_Image, system_images);
  ASSERT_GE(Race_Map_Image, system_images);
  EXPECT_NE(Aim_Image, Race_Map_Image);
  EXPECT_EQ(Image_Table[Aim_Image].Width, 33);
  EXPECT_EQ(Image_Table[Race_Map_Image].Width, 640);
  EXPECT_EQ(Image_Table[Race_Map_Image].Height, 480);
  EXPECT_EQ(Alternate_Aim_Image, 0);
  EXPECT_EQ(Type_Object_List[5].Count, 1u);     // the sun
  EXPECT_EQ(Type_Object_List[170].Count, 2u);   // two star clusters
  EXPECT_EQ(Type_Object_List[169].Count, 2u);   // lens flares
  EXPECT_FALSE(logged("damaged"));
  EXPECT_FALSE(logged("Bad "));
}

// A start-up without the system archive or the system world ends the
// program with a code of its own.
TEST_F(WorldLoadTest, AMissingSystemArchiveOrWorldGivesItsExitCode) {
  struct {
    const char *remove;
    i32 want;
  } cases[] = {{"SWEAPON.AIM", EXIT_NO_IMAGE_ARCHIVE}, {"SWEAPON.WOR", EXIT_NO_SYSTEM_WORLD}};
  copy_game_data();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.remove);
    std::filesystem::rename(c.remove, "kept");
    Quit_Flag = 0;
    Startup_Failure = 0;
    load_system_world();
    EXPECT_EQ(Quit_Flag, 1);
    EXPECT_EQ(Startup_Failure, c.want);
    std::filesystem::rename("kept", c.remove);
  }
  Startup_Failure = 0;
}

// A quit asked for during the start-up stops the reads of the files that
// follow: the load runs through its steps, and an intact file it could not
// read is not reported as damaged.
TEST_F(WorldLoadTest, AQuitDuringTheLoadReportsNoIntactFileAsDamaged) {
  copy_game_data();
  Quit_Flag = 1;
  load_system_world();
  EXPECT_EQ(Quit_Flag, 1);
  EXPECT_FALSE(logged("Wrong version")) << log();
  EXPECT_FALSE(logged("damaged")) << log();
  Quit_Flag = 0;
}

TEST_F(WorldLoadTest, AMissionWorldWithoutItsAimPictureStillLoads) {
  copy_game_data();
  load_system_world();
  ASSERT_EQ(Quit_Flag, 0);
  std::filesystem::remove("aim640f.bmp");
  Aim_Image = -7;
  load_mission_world("RING");
  EXPECT_EQ(World_Loaded, 1u);
  EXPECT_EQ(Aim_Image, 0);
  EXPECT_GT(Race_Map_Image, 0);
}

}  // namespace

namespace {

TEST_F(WorldLoadTest, LinesBeamsUnitsAndLauncherLight) {
  Palette_Pixel[230] = objload_test::pixel(1, 2, 3);
  i32 lines = wb_add_object(88, 80);
  Object_Type_No[lines] = 82;
  i32 small = wb_add_object(20, 10);   // too small for the 8 x 10 lines
  Object_Type_No[small] = 82;
  i32 beam = wb_add_object(8, 3);
  Object_Type_No[beam] = 112;
  i32 unit = wb_add_object(2, 1);
  Object_Class[unit] = 7;
  Coordinate_Light[Object_First_Coord[unit] + 1][2] = 5;
  i32 teleporter = wb_add_object(1, 1);   // a unit by its type
  Object_Type_No[teleporter] = 138;
  Object_Class[teleporter] = 2;
  i32 plain = wb_add_object(1, 1);        // not a unit
  Object_Class[plain] = 2;
  Coordinate_Light[Object_First_Coord[plain]][0] = 5;
  i32 launcher = wb_add_object(1, 1);
  Object_Class[launcher] = 9;
  Universe_Face[Object_First_Face[launcher] + 1].Base_Color = objload_test::pixel(20, 10, 4);
  const Face small_face = Universe_Face[Object_First_Face[small] + 3];
  prepare_system_objects();

  // Row 2, column 3: the chain of row 2 starts at coordinate 2 x 11.
  const Face &f = Universe_Face[Object_First_Face[lines] + 23];
  EXPECT_EQ(f.Nof_Sides, 2);
  EXPECT_EQ(f.Coord[0], (u32)Object_First_Coord[lines] + 25);
  EXPECT_EQ(f.Coord[1], (u32)Object_First_Coord[lines] + 26);
  EXPECT_EQ(f.Color, Palette_Pixel[230]);
  const Face &g = Universe_Face[Object_First_Face[small] + 3];
  EXPECT_EQ(g.Nof_Sides, small_face.Nof_Sides);
  EXPECT_EQ(g.Coord[0], small_face.Coord[0]);

  const u32 c = (u32)Object_First_Coord[beam];
  const Face &b = Universe_Face[Object_First_Face[beam] + 2];
  EXPECT_EQ(b.Coord[0], c);
  EXPECT_EQ(b.Coord[1], c + 1);
  EXPECT_EQ(b.Coord[2], c + 6);
  EXPECT_EQ(b.Coord[3], c + 7);
  EXPECT_EQ(b.Base_Color, objload_test::pixel(31, 0, 0));

  EXPECT_EQ(Coordinate_Light[Object_First_Coord[unit] + 1][2], 256);
  EXPECT_EQ(Coordinate_Shade[Object_First_Coord[unit]][0], 256);
  EXPECT_EQ(Coordinate_Lit_Color[Object_First_Coord[teleporter]][1], 256);
  EXPECT_EQ(Coordinate_Light[Object_First_Coord[plain]][0], 5);
  // 20, 10, 4 at 125 % then 80 %: 25, 12, 5, then 20, 9, 4.
  EXPECT_EQ(Object_Light_Color[launcher][0], 20);
  EXPECT_EQ(Object_Light_Color[launcher][1], 9);
  EXPECT_EQ(Object_Light_Color[launcher][2], 4);
}

}  // namespace
