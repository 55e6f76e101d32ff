// Loading the order pointers and the icons: the names asked for, the
// levels and weapon kinds that get icons, and what a missing file leaves.
#include <gtest/gtest.h>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "fleet/icons.h"
#include "fleet/units.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/neighbours.h"
#include "platform/startup.h"
#include "support/scratch_dir.h"

namespace {

// Each test starts with an empty image table and no upgrades or weapons, inside its own folder.
// The loader finds pictures by relative path, so a test decides which files exist by what it links
// there.
class Icons : public ::testing::Test {
 protected:
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    ASSERT_NO_FATAL_FAILURE(scratch_.enter("kv_icons_"));
    empty_log_file();
    Program_Is_Game = 1;
    Quit_Flag = 0;
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
    free_all_images();
    for (Image &img : Image_Table) clear_image_record(&img);
    // With all counts and weapon lists at zero, only the upgrades and weapon kinds that a test
    // switches on can receive an icon.
    memset(&Upgrade_Definition, 0, sizeof Upgrade_Definition);
    memset(Unit_Definition.Weapon_Avail_List, 0, sizeof Unit_Definition.Weapon_Avail_List);
    for (Fleet_Record &t : Fleet_Template) memset(t.Weapon_Available, 0, sizeof t.Weapon_Available);
    // Filled with a marker so that an entry the loader never wrote can be told from one whose
    // picture was missing, which becomes 0.
    for (auto &row : Upgrade_Icon)
      for (i32 &n : row) n = UNTOUCHED;
    for (auto &row : Weapon_Icon)
      for (i32 &n : row) n = UNTOUCHED;
  }
  void TearDown() override {
    free_all_images();
    scratch_.leave();
  }
  // The game's pictures, under this test's folder.
  static void link_game_pictures() {
    // The links get relative names, so the scratch folder must already be the current one.
    for (const char *d : {"cursors", "icons"}) {
      std::string from = std::string(KV_BUILD_DATA_DIR) + "/" + d;
      ASSERT_EQ(symlink(from.c_str(), d), 0) << from;
    }
  }
  // The image n is the picture of that name.
  static void expect_image(i32 n, const char *name) {
    // The number is checked against the table before it is used as an index, since a missing
    // picture may have given -1. The names are compared without regard to case.
    ASSERT_GE(n, 0) << name;
    ASSERT_LT(n, Nof_Img) << name;
    EXPECT_EQ(strcasecmp(Image_Table[n].Name, name), 0) << Image_Table[n].Name << " for " << name;
  }
  // Neither 0 nor -1, the two values that stand for a missing picture.
  static constexpr i32 UNTOUCHED = 777;

 private:
  ScratchDir scratch_;
};

TEST_F(Icons, GamePicturesUnderTheirNames) {
  link_game_pictures();
  // Upgrades 0 and 2 count levels (from 1), 5 has flags (from 0).
  Upgrade_Definition.Nof_Upgrade[0] = 4;
  // The prerequisite is the first level to get an icon and the count is the end, not included: 1
  // and 4 give icons to levels 1, 2 and 3.
  Upgrade_Definition.Upgrade_Prereq[0] = 1;
  Upgrade_Definition.Nof_Upgrade[2] = 4;
  Upgrade_Definition.Upgrade_Prereq[2] = 1;
  Upgrade_Definition.Nof_Upgrade[5] = 3;
  // Race 1's template fleet carries kinds 3 and 24, race 2's kind 5; the
  // upgrade-0 icons are those of the player's race.
  Fleet_Template[1].Weapon_Available[3] = 1;
  Fleet_Template[1].Weapon_Available[24] = 1;
  Fleet_Template[2].Weapon_Available[5] = 1;
  Unit_Definition.Weapon_Avail_List[0][4] = 1;   // a unit type's list alone gives no icon
  Player_Race = 2;
  load_pointer_and_icon_images();
  const char *names[18] = {"ATTAC0", "STOP0", "DRIVE0", "PROTE0", "FOLLO0", "PATRO0", "REPAI0", "SELL0", "GOTHE0",
                           "WAYPO0", "HELP0",  "ZOOM0", "NO0",    "SCROU0", "SCROD0", "SCROL0", "SCROR0", "ARROW"};
  // A frame's file name is the pointer's name, a 0 and the frame digit, such as ATTAC000 to
  // ATTAC003.
  for (i32 p = 0; p < 18; p++)
    for (i32 f = 0; f < 4; f++) expect_image(Pointer_Image[p][f], (std::string(names[p]) + "0" + char('0' + f)).c_str());
  // The eight orders have no pictures of their own: each shows the first frame of the pointer with
  // the same number.
  for (i32 i = 0; i < 8; i++) EXPECT_EQ(Order_Icon[i], Pointer_Image[i][0]);
  // Races count from 0 in the table but from 1 in these file names, so race 3 has r4icon0 to
  // r4icon9.
  for (i32 r = 0; r < 4; r++)
    for (i32 s = 0; s < 10; s++)
      expect_image(Unit_Icon[r][s], ("r" + std::to_string(r + 1) + "icon" + std::to_string(s)).c_str());
  EXPECT_EQ(Upgrade_Icon[0][0], UNTOUCHED);
  // Upgrade 0 borrows unit icons: level n shows icon n + 3 of the player's race, here race 2 and
  // so r3.
  expect_image(Upgrade_Icon[0][1], "r3icon4");
  expect_image(Upgrade_Icon[0][3], "r3icon6");
  EXPECT_EQ(Upgrade_Icon[0][4], UNTOUCHED);
  EXPECT_EQ(Upgrade_Icon[2][0], UNTOUCHED);
  expect_image(Upgrade_Icon[2][1], "uico0200");
  expect_image(Upgrade_Icon[2][3], "uico0202");
  // The number in the name is the level less one, so an upgrade that starts at level 0 asks for a
  // file ending in -1.
  expect_image(Upgrade_Icon[5][0], "uico05-1");
  expect_image(Upgrade_Icon[5][2], "uico0501");
  EXPECT_EQ(Upgrade_Icon[5][3], UNTOUCHED);
  EXPECT_EQ(Upgrade_Icon[7][0], UNTOUCHED);
  // Weapon icons use the race number as it is, unlike the unit icons, whose names add one.
  expect_image(Weapon_Icon[1][3], "r1wico3");
  expect_image(Weapon_Icon[1][24], "r1wico24");
  expect_image(Weapon_Icon[2][5], "r2wico5");
  EXPECT_EQ(Weapon_Icon[0][3], UNTOUCHED);
  EXPECT_EQ(Weapon_Icon[1][4], UNTOUCHED);
  EXPECT_EQ(Weapon_Icon[0][4], UNTOUCHED);
  Player_Race = 0;
  for (i32 s = 0; s < 8; s++) expect_image(Effect_Icon[s], ("eicon" + std::to_string(s)).c_str());
  // A second load finds every picture already in the table.
  i32 images = Nof_Img;
  // The race is now 0, so upgrade 0 asks for r1icon4 to r1icon6. Those were loaded as unit icons
  // the first time, and the count stays the same.
  load_pointer_and_icon_images();
  EXPECT_EQ(Nof_Img, images);
  expect_image(Unit_Icon[3][9], "r4icon9");
}

// Missing pointer frames stay -1; a missing icon is image 0.
TEST_F(Icons, MissingPictures) {
  // A real folder with three links in it, and no icons folder at all, so every icon load fails.
  mkdir("cursors", 0755);
  std::string from = std::string(KV_BUILD_DATA_DIR) + "/cursors/";
  for (const char *f : {"ATTAC000.bmp", "ATTAC001.bmp", "STOP001.bmp"})
    ASSERT_EQ(symlink((from + f).c_str(), (std::string("cursors/") + f).c_str()), 0);
  // With a prerequisite of 0 the levels 0 and 1 are asked for. Their entries become 0 rather than
  // keeping the marker, which shows that the load was tried.
  Upgrade_Definition.Nof_Upgrade[3] = 2;
  Fleet_Template[0].Weapon_Available[1] = 1;
  load_pointer_and_icon_images();
  expect_image(Pointer_Image[0][0], "ATTAC000");
  expect_image(Pointer_Image[0][1], "ATTAC001");
  EXPECT_EQ(Pointer_Image[0][2], -1);
  EXPECT_EQ(Pointer_Image[0][3], -1);
  EXPECT_EQ(Pointer_Image[1][0], -1);
  expect_image(Pointer_Image[1][1], "STOP001");
  for (i32 p = 2; p < 18; p++)
    for (i32 f = 0; f < 4; f++) EXPECT_EQ(Pointer_Image[p][f], -1);
  EXPECT_EQ(Order_Icon[0], Pointer_Image[0][0]);
  // The second frame of this pointer exists, but the order icon takes only the first; its -1 is
  // turned into 0.
  EXPECT_EQ(Order_Icon[1], 0);
  EXPECT_EQ(Order_Icon[7], 0);
  for (i32 r = 0; r < 4; r++)
    for (i32 s = 0; s < 10; s++) EXPECT_EQ(Unit_Icon[r][s], 0);
  EXPECT_EQ(Upgrade_Icon[3][0], 0);
  EXPECT_EQ(Upgrade_Icon[3][1], 0);
  EXPECT_EQ(Weapon_Icon[0][1], 0);
  for (i32 s = 0; s < 8; s++) EXPECT_EQ(Effect_Icon[s], 0);
  // Only the three linked pictures count: a failed load uses no place in the table.
  EXPECT_EQ(Nof_Img, 3);
}

}  // namespace
