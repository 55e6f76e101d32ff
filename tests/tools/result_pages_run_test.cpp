// The result pages in this process after "BATTLE" started as kvtool sim
// starts it, with three valid players (the local one and two of other
// machines): each page draws its players, with every fleet active too, and
// a frame of the menu scene shows it. KV_KEEP_PICTURES=DIR keeps the
// pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bmp.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/missions.h"
#include "game/neighbours.h"
#include "graphics/library.h"
#include "sim_run.h"
#include "support/scratch_dir.h"
#include "support/startup_state.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "ui/presentation.h"
#include "ui/results.h"
#include "support/log_file.h"

namespace {

class ResultPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(dir.enter("kvresultpages"));
    for (const auto &e : std::filesystem::directory_iterator(KV_BUILD_DATA_DIR))
      if (e.path().filename() != "error.out" && e.path().filename() != "SCORES.DAT")
        std::filesystem::create_symlink(e.path(), std::filesystem::path(dir.path()) / e.path().filename());
    Sim_Setup s;
    s.world = "BATTLE";
    s.no_fleet_ai = true;
    ASSERT_TRUE(sim_start(s)) << read_log_file();
    for (i32 k = 0; k < 20; k++) ASSERT_TRUE(sim_step(nullptr));
  }
  void TearDown() override {
    end_startup_run();
    dir.leave();
  }

  // Players 0 (this machine), 1 and 2 with their fleets' kills of each
  // other, shots and hits; `peers` of them valid besides the local one.
  static void players(i32 peers) {
    const char *names[3] = {"Ace", "Bora", "Cydonia"};
    snprintf(Pilot.Name, sizeof Pilot.Name, "%s", names[0]);
    for (i32 p = 0; p < 3; p++) {
      Player_Record &r = Player[p];
      snprintf(r.Name, sizeof r.Name, "%s", names[p]);
      r.Valid = p <= peers ? 1 : 0;
      r.Score_Valid = r.Valid;
      r.Fleet = static_cast<u32>(p);
      u32 *s = r.Score_Block;
      memset(s, 0, SCORE_BLOCK_BYTES);
      s[1] = 3000 - 1000 * static_cast<u32>(p);
      s[2] = 6 - 2 * static_cast<u32>(p);
      s[3] = 500 + 500 * static_cast<u32>(p);
      s[4] = 1 + static_cast<u32>(p);
      for (i32 q = 0; q < 3; q++)
        if (q != p) s[21 + q] = static_cast<u32>(p + 2 * q + 1);
      s[SCORE_SHOTS_FIRED] = p == 2 ? 0 : 40u + 10u * static_cast<u32>(p);
      s[SCORE_SHOTS_HIT] = p == 2 ? 0 : 12u;
      s[SCORE_BEST_LAP_MINUTES] = 99;
      s[SCORE_BEST_LAP_SECONDS] = 59;
    }
    Local_Player = 0;
    Mission_Result = 1;
    Pilot_Files_On = 0;
    compute_mission_results();
  }

  // The page built and one frame of the menu scene drawn: the screen.
  std::vector<u16> page(void (*build)(), const char *name) {
    build();
    menu_idle();
    set_graphic_output_to_screen();
    std::vector<u16> out(static_cast<size_t>(Graphic_Width) * Graphic_Height);
    for (i32 y = 0; y < Graphic_Height; y++)
      memcpy(out.data() + static_cast<size_t>(y) * Graphic_Width, Graphic_Buffer + Row_Offset[y],
             static_cast<size_t>(Graphic_Width) * 2);
    if (const char *keep = getenv("KV_KEEP_PICTURES")) {
      // The game writes its pictures in the working folder.
      if (write_bmp_file(name, Graphic_Width, Graphic_Height, out.data()) == 1)
        std::filesystem::copy_file(name, std::filesystem::path(keep) / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return out;
  }
  // Pixels that differ between two screens in a rectangle.
  static i32 changed(const std::vector<u16> &a, const std::vector<u16> &b, i32 x1, i32 y1, i32 x2, i32 y2) {
    i32 n = 0;
    for (i32 y = y1; y <= y2; y++)
      for (i32 x = x1; x <= x2; x++) n += a[static_cast<size_t>(y) * 640 + x] != b[static_cast<size_t>(y) * 640 + x];
    return n;
  }
  ScratchDir dir;
};

TEST_F(ResultPages, ThreePlayersGetTheirLinesOnThePlayerPageAndTheKillTable) {
  ASSERT_EQ(Graphic_Width, 640);
  ASSERT_EQ(Graphic_Height, 480);
  Pilot.Game_Style = 0;
  players(0);
  ASSERT_EQ(Nof_Ranked_Players, 1);
  const std::vector<u16> alone = page(show_unit_results, "players1.bmp");
  const std::vector<u16> alone_kills = page(show_player_kill_table, "kills1.bmp");
  players(2);
  ASSERT_EQ(Nof_Ranked_Players, 3);
  // 600 %, 200 %, 67 %: the players' own order.
  EXPECT_EQ(Player[0].Place, 0);
  EXPECT_EQ(Player[1].Place, 1);
  EXPECT_EQ(Player[2].Place, 2);
  const std::vector<u16> three = page(show_unit_results, "players3.bmp");
  const std::vector<u16> kills = page(show_player_kill_table, "kills3.bmp");
  // The second and third places' lines (y 238 and 256 on the screen).
  EXPECT_GT(changed(alone, three, 60, 236, 540, 272), 100);
  EXPECT_EQ(changed(alone, three, 60, 290, 540, 330), 0) << "no fourth line";
  // The kill table's second and third rows and columns.
  EXPECT_GT(changed(alone_kills, kills, 50, 156, 330, 192), 100);
  page(show_fleet_results, "fleets3.bmp");

  // Every fleet active: the fleets' lines past the panel are left out.
  for (i32 f = 0; f < NOF_FLEETS; f++) {
    Fleet[f].Active = 1;
    snprintf(Fleet[f].Name, sizeof Fleet[f].Name, "Fleet %ld", static_cast<long>(f));
  }
  Pilot.Nof_Fleets = 16;
  const std::vector<u16> all = page(show_unit_results, "players16.bmp");
  EXPECT_GT(changed(three, all, 40, 60, 600, 410), 0);
  page(show_fleet_results, "fleets16.bmp");
}

}  // namespace
