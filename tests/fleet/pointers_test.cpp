/*
 * Checks which image and hot spot the mouse pointer shows, and how units change their weapon slot
 * through direct calls and icon clicks. Both fixtures extend CommandTest and work on the game's
 * global tables: a test fills in a few entries, calls the function, then reads the globals it
 * wrote. For the pointer, set_pointer stores the number and update_pointer_image turns it and the
 * clock into Mouse_Img and Pointer_Hotspot_Mode. Refused numbers show up in the log file, which is
 * emptied before each pointer test.
 */
#include "fleet/pointers.h"

#include <fstream>
#include <sstream>

#include "command_fixture.h"
#include "fleet/icons.h"
#include "fleet/units.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "graphics/update.h"
#include "support/scratch_dir.h"
#include "support/log_file.h"
#include "world/effect_slots.h"

namespace {

class Pointers : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // A failed assertion inside enter only leaves that helper, so the macro is needed to stop the
    // set-up as well.
    ASSERT_NO_FATAL_FAILURE(scratch_.enter("kv_pointers_"));
    empty_log_file();
    saved_images_ = Nof_Img;
    saved_arrow_ = Arrow_Image;
    Nof_Img = 10;   // images 0..9 count as loaded
    Arrow_Image = 9;
    // -1 marks a frame as missing, so a test has only the images it sets itself.
    for (auto &p : Pointer_Image)
      for (i32 &f : p) f = -1;
    Pointer_No = ARROW_POINTER;
    Pointer_Frame = 0;
    Pointer_Frame_Time = 0;
  }
  void TearDown() override {
    Nof_Img = saved_images_;
    Arrow_Image = saved_arrow_;
    Pointer_No = ARROW_POINTER;
    scratch_.leave();
    CommandTest::TearDown();
  }
  static std::string log_text() {
    return read_log_file();
  }

 private:
  ScratchDir scratch_;
  i32 saved_images_ = 0, saved_arrow_ = 0;
};

TEST_F(Pointers, SetPointerRefusesNumbersOutsideTheSet) {
  set_pointer(5);
  set_pointer(18);
  set_pointer(-1);
  EXPECT_EQ(Pointer_No, 5);
  EXPECT_NE(log_text().find("Invalid Pointer 18 max 17 "), std::string::npos) << log_text();
  EXPECT_NE(log_text().find("Invalid Pointer -1 max 17 "), std::string::npos);
}

TEST_F(Pointers, TwoFramesAlternateEveryFiveTicks) {
  Pointer_Image[3][0] = 4;
  Pointer_Image[3][1] = 5;
  set_pointer(3);
  // Starting the frame's age at zero puts the first change exactly at tick 5 of the loop.
  Pointer_Frame_Time = (u32)now();
  std::vector<i32> shown;
  for (i32 t = 0; t < 20; t++) {
    // The image is taken before the clock moves on, so shown[t] belongs to tick t.
    update_pointer_image();
    shown.push_back(Mouse_Img);
    EXPECT_EQ(Pointer_Hotspot_Mode, 1);
    Game_Time += 1;
  }
  // Ticks 0..4 frame 0, 5..9 frame 1, 10..14 frame 0, 15..19 frame 1.
  for (i32 t = 0; t < 20; t++) EXPECT_EQ(shown[t], (t / 5) % 2 ? 5 : 4) << t;
}

TEST_F(Pointers, ImagesAndHotSpots) {
  struct {
    const char *what;
    i32 pointer, frame0;
    i32 image, hotspot;
  } cases[] = {
      {"scroll down: its own hot spot", 14, 6, 6, 3},
      {"scroll right", 16, 7, 7, 2},
      {"missing frame 0: the arrow", 0, -1, 9, 0},
      {"an image number past the table: the arrow", 2, 12, 9, 0},
      {"the arrow itself", 17, 3, 9, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Pointer_Image[c.pointer][0] = c.frame0;
    set_pointer(c.pointer);
    Pointer_Frame = 0;
    Pointer_Frame_Time = (u32)now();
    // No case expects -5, so a call that left the image unwritten would fail.
    Mouse_Img = -5;
    update_pointer_image();
    EXPECT_EQ(Mouse_Img, c.image);
    EXPECT_EQ(Pointer_Hotspot_Mode, c.hotspot);
  }
  // The number is written directly because set_pointer would refuse it; the update must then fall
  // back to the arrow, image 9, and log the number.
  Pointer_No = 40;
  update_pointer_image();
  EXPECT_EQ(Mouse_Img, 9);
  EXPECT_NE(log_text().find("Unknown pointer 40 "), std::string::npos);
}

class Weapons : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // -1 is an empty weapon slot. Types 1 and 2 share kind 3 in slot 0 and differ in slot 1, which
    // lets a test ask for a kind the unit lacks.
    for (i32 t = 0; t < NOF_UNIT_TYPES; t++)
      for (i32 s = 0; s < MAX_UNIT_WEAPONS; s++) Unit_Definition.Weapon_List[t][s] = -1;
    Unit_Definition.Weapon_List[1][0] = 3;
    Unit_Definition.Weapon_List[1][1] = 15;
    Unit_Definition.Weapon_List[2][0] = 3;
    Unit_Definition.Weapon_List[2][1] = 8;
  }
  // A unit of the type armed with slot 0; its slots' ranges 1000 x (slot + 1).
  static i32 armed(i32 type, u8 fleet = 0) {
    i32 o = fighter(fleet);
    Object_Unit_Type[o] = (u8)type;
    Object_Weapon_Slot[o] = 0;
    Object_Weapon[o] = 3;
    for (i32 s = 0; s < 4; s++) {
      Object_Weapon_Range[o][s] = 1000 * (s + 1);
      Object_Weapon_Delay[o][s] = 10;
      Object_Weapon_Speed[o][s] = 500;
    }
    return o;
  }
};

TEST_F(Weapons, SelectShipWeaponTakesTheSlotOfTheKind) {
  i32 o = armed(1);
  select_ship_weapon(o, 15);
  EXPECT_EQ(Object_Weapon_Slot[o], 1);
  EXPECT_EQ(Object_Weapon[o], 15);
  EXPECT_EQ(Object_Range[o], 2000) << "the slot's values are loaded";
  // A kind it does not carry: the slot stays, its values are loaded again.
  Object_Range[o] = 1;
  // The range of 1 belongs to no slot, so reading 2000 afterwards proves that slot 1 was loaded
  // again.
  select_ship_weapon(o, 8);
  EXPECT_EQ(Object_Weapon_Slot[o], 1);
  EXPECT_EQ(Object_Range[o], 2000);
  // A unit type outside the tables: nothing.
  Object_Unit_Type[o] = 47;
  Object_Range[o] = 1;
  select_ship_weapon(o, 3);
  set_weapon_slot(o, 0);
  EXPECT_EQ(Object_Weapon_Slot[o], 1);
  EXPECT_EQ(Object_Range[o], 1);
  Object_Unit_Type[o] = 1;
  // The unit type is valid again here, so these two refusals come from the slot number alone: 4
  // lies past the four slots, 2 holds -1.
  set_weapon_slot(o, 4);
  set_weapon_slot(o, 2);   // an empty slot
  EXPECT_EQ(Object_Weapon_Slot[o], 1);
  set_weapon_slot(o, 0);
  EXPECT_EQ(Object_Weapon[o], 3);
  EXPECT_EQ(Object_Range[o], 1000);
}

TEST_F(Weapons, AWeaponIconChangesOnlyTheSelectedUnitsOfItsFleetAndType) {
  i32 chosen = armed(1), unselected = armed(1), other_type = armed(2), enemy = armed(1, 1);
  // Each unit left out of the change fails one condition: unselected is not in the selection,
  // other_type has type 2, enemy belongs to fleet 1.
  select({chosen, other_type, enemy});
  weapon_icon_click(1 * 4 + 1);   // race 0, unit slot 1 (unit type 1), weapon slot 1
  EXPECT_EQ(Object_Weapon_Slot[chosen], 1);
  EXPECT_EQ(Object_Weapon[chosen], 15);
  for (i32 o : {unselected, other_type, enemy}) EXPECT_EQ(Object_Weapon_Slot[o], 0) << o;
  // For every unit of the fleet and type at once.
  set_weapon_slot_of_type(0, 1, 1, 1);
  EXPECT_EQ(Object_Weapon_Slot[unselected], 1);
  EXPECT_EQ(Object_Weapon_Slot[enemy], 0);
  // Neither the type outside the tables nor the empty slot 3 may disturb the slot 1 set just
  // before.
  set_weapon_slot_of_type(0, 47, 0, 1);
  set_weapon_slot_of_type(0, 1, 3, 1);   // an empty slot: nothing
  EXPECT_EQ(Object_Weapon_Slot[unselected], 1);
}

TEST_F(Weapons, AnEffectIconOrdersTheSelection) {
  i32 a = armed(1);
  Effect_State[a][2] = EFFECT_READY;
  Effect_Charge[a][2] = 100;
  select({a});
  effect_icon_click(2);
  EXPECT_NE(Effect_State[a][2], EFFECT_READY) << "switching on";
}

}  // namespace
