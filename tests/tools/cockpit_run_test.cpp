// The cockpit of "BATTLE" in this process, started and stepped as kvtool sim
// runs it with a script (Escape to the cockpit, Y for the nearest target,
// E four times): the instrument pictures of a drawn frame hold the radar's
// marks where the world puts them, the speed bar's and energy bar's lit
// parts, and the texts in their cells. Also: RACE's sim text is the same
// with and without pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/fixed.h"
#include "game/camera.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/images.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "host/host.h"
#include "platform/display.h"
#include "sim_run.h"
#include "support/log_file.h"
#include "support/scratch_dir.h"
#include "support/startup_state.h"
#include "data_copy_fixture.h"
#include "ui/cockpit.h"
#include "ui/hud.h"
#include "world/objects.h"

namespace {

class CockpitBattle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(dir.enter("kvcockpitrun"));
    for (const auto &e : std::filesystem::directory_iterator(KV_BUILD_DATA_DIR))
      if (e.path().filename() != "error.out")
        std::filesystem::create_symlink(e.path(), std::filesystem::path(dir.path()) / e.path().filename());
    write_text("battle.key",
               "300 key down 27\n320 key up 27\n700 key down 89\n720 key up 89\n"
               "800 key down 69\n820 key up 69\n900 key down 69\n920 key up 69\n"
               "1000 key down 69\n1020 key up 69\n1100 key down 69\n1120 key up 69\n");
    ASSERT_TRUE(host_script_open("battle.key"));
    Sim_Setup s;
    s.world = "BATTLE";
    s.scripted = true;
    s.no_fleet_ai = true;
    ASSERT_TRUE(sim_start(s)) << read_log_file();
  }
  void TearDown() override {
    end_startup_run();
    dir.leave();
  }
  static void no_picture() {}
  static u16 pixel(i32 image, i32 x, i32 y) { return Image_Table[image].Bmp[y * Image_Table[image].Width + x]; }
  ScratchDir dir;
};

TEST_F(CockpitBattle, TheInstrumentsShowWhatTheWorldHolds) {
  for (i32 k = 0; k < 40; k++) ASSERT_TRUE(sim_step(nullptr));
  ASSERT_TRUE(sim_step(no_picture));
  ASSERT_EQ(Current_View, 3);
  const i32 ship = static_cast<i32>(Player_Object);
  ASSERT_GE(ship, 2);
  const i32 target = Object_Target[ship];
  ASSERT_GE(target, 2) << "Y chose a target";
  ASSERT_EQ(Player_Race, 0u);

  // The radar: the ship's cross and each unit's dot where its place from
  // the origin, turned with the heading and divided by the scale, lands
  // from the window's centre (2 + 124 / 2 in both axes).
  const i32 radar = instrument_image(INSTRUMENT_RADAR);
  ASSERT_GE(radar, 0);
  ASSERT_GE(Radar_Scale, 1);
  auto place = [](i32 o, i32 *x, i32 *y) {
    i64 turned[3];
    for (i32 r = 0; r < 3; r++) {
      i64 sum = 0;
      for (i32 c = 0; c < 3; c++) sum += mul_2_30(Radar_Matrix[r * 3 + c], Object_Position[o][c]);
      turned[r] = sum;
    }
    *x = 64 + static_cast<i32>(turned[0] / Radar_Scale);
    *y = 64 - static_cast<i32>(turned[2] / Radar_Scale);
  };
  i32 x, y;
  place(ship, &x, &y);
  EXPECT_EQ(pixel(radar, x - 2, y), Palette_Pixel[14]);
  EXPECT_EQ(pixel(radar, x, y + 2), Palette_Pixel[14]);
  EXPECT_EQ(pixel(radar, x + 1, y + 1), get_object_fleet_color(ship));
  place(target, &x, &y);
  EXPECT_EQ(pixel(radar, x - 3, y + 1), Palette_Pixel[90]) << "the target's brackets";
  i32 dots = 0;
  for (i32 o = First_System_Object; o < static_cast<i32>(Nof_Universe_Object); o++) {
    if (Object_Active[o] != 1 || Object_Parent[o] != ROOT_PARENT || Object_Fleet_No[o] != 1 || Object_Class[o] != 6)
      continue;
    place(o, &x, &y);
    EXPECT_EQ(pixel(radar, x + 1, y), get_object_fleet_color(o)) << o;
    dots++;
  }
  EXPECT_GE(dots, 2) << "fleet 1's fighters";

  // The speed bar: lit from its bottom, h x |speed| / max of its 55 rows.
  const i32 panel = instrument_image(INSTRUMENT_SPEED_BAR);
  const i64 s = std::abs(Object_Speed[ship]), m = Object_Max_Speed[ship];
  ASSERT_GT(m, 0);
  const i32 lit = s > m ? 55 : static_cast<i32>(55 * s / m);
  ASSERT_GT(s, 0) << "E four times: the ship flies";
  EXPECT_EQ(pixel(panel, 4, 59 - lit), Palette_Pixel[234]);
  EXPECT_EQ(pixel(panel, 14, 59), Palette_Pixel[234]);
  if (lit < 55) {
    EXPECT_EQ(pixel(panel, 4, 59 - lit - 1), 0);
  }

  // The energy bar: full, four lit columns of each eight, green.
  ASSERT_EQ(energy_percent(ship), 100);
  const u16 green = static_cast<u16>(31u << Green_Shift);
  for (i32 i = 0; i <= 99; i++)
    EXPECT_EQ(pixel(panel, 22 + i, 30), (i % 8) <= 3 ? green : static_cast<u16>(8u << Green_Shift)) << i;

  // The texts: the weapon's name fills its cells from (4, 4), blank cells
  // follow it to the right edge; the clock's five cells at (80, 4).
  const i32 weapon = instrument_image(INSTRUMENT_WEAPON_NAME);
  const std::string name = Game_Message(1548 + Object_Weapon[ship]);
  ASSERT_FALSE(name.empty());
  auto cell_lit = [](i32 image, i32 x0, i32 y0, i32 w, i32 h) {
    i32 n = 0;
    for (i32 yy = y0; yy < y0 + h; yy++)
      for (i32 xx = x0; xx < x0 + w; xx++) n += pixel(image, xx, yy) == Palette_Pixel[234];
    return n;
  };
  ASSERT_EQ(Char_Width, 8);
  for (size_t k = 0; k < name.size(); k++) {
    if (name[k] != ' ') {
      EXPECT_GT(cell_lit(weapon, 4 + 8 * static_cast<i32>(k), 4, 8, 8), 0) << k;
    }
  }
  const i32 end = 4 + 8 * static_cast<i32>(name.size());
  EXPECT_EQ(cell_lit(weapon, end, 4, 256 - end, 8), 0);
  const i32 clock = instrument_image(INSTRUMENT_CLOCK);
  for (i32 k = 0; k < 5; k++) EXPECT_GT(cell_lit(clock, 80 + 8 * k, 4, 8, 8), 0) << "clock cell " << k;
}

// The text of a run flown in the cockpit views is the same with and
// without pictures: RACE with its script, and BATTLE in the cockpit long
// enough for the message line's chatter to have its chances.
struct CockpitShots : Data_Copy_Test {
  std::string run(const std::string &args) {
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' sim " + args + " > out.txt 2> err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << read(dir / "err.txt");
    return read(dir / "out.txt");
  }
};

TEST_F(CockpitShots, PicturesLeaveTheRunAsItIs) {
  {
    std::ofstream key(dir / "ESC.KEY");
    key << "300 key down 27\n320 key up 27\n";
  }
  for (const char *args : {"RACE.WOR --script RACE.KEY --steps 1500 --every 25",
                           "BATTLE.WOR --script ESC.KEY --steps 1900 --every 100"}) {
    const std::string plain = run(args);
    ASSERT_NE(plain.find("END "), std::string::npos) << args;
    EXPECT_EQ(run(std::string(args) + " --shots shots"), plain) << args;
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "step000100.bmp")) << args;
    std::filesystem::remove_all(dir / "shots");
  }
}

}  // namespace
