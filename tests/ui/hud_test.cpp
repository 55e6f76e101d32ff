// The HUD: the message line's timing and chatter, the energy display, the
// speed readout and bar, the clock, the weapon and the target's texts, each
// drawn into its picture by the redraw-on-change rule.
#include "ui/cockpit_fixture.h"

#include <cstring>

#include "fleet/icons.h"
#include "game/fleetrec.h"
#include "support/log_file.h"
#include "graphics/messages.h"

namespace {

class Hud : public Cockpit_Test {
 protected:
  void at(u32 tick) { Game_Time = tick; }
  // The text printed last at (x, y) of the picture, "" when none.
  std::string text_at(i32 image, i32 x, i32 y) {
    std::string out;
    for (const Printed &p : prints_in(image))
      if (p.x == x && p.y == y) out = p.text;
    return out;
  }
  // The visible text of the prints made at y in the picture, blanks that
  // follow a text dropped.
  std::string line_at(i32 image, i32 y) {
    std::string out;
    for (const Printed &p : prints_in(image))
      if (p.y == y) out += p.text;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
};

TEST_F(Hud, AStatusTextHoldsAgainstOtherMessagesAndEachRunsItsTime) {
  // (time, code set or -1 for none) and the line's code after the frame.
  struct Step {
    u32 tick;
    i32 code, shown;
  } steps[] = {
      {1000, 33, 33},   // a unit status text: 455 ticks
      {1300, 44, 33},   // held; the stamp is renewed
      {1755, -1, 33},   // 455 since the renewal: still there
      {1756, -1, 30},   // one more: idle again
      {2000, 31, 31},   // an ordinary message: 182 ticks
      {2182, -1, 31},
      {2183, -1, 30},
      {2200, 35, 35},   // status texts replace one another
      {2210, 36, 36},
      {2220, 30, 30},   // and the idle code replaces them
  };
  Hud_Chatter_Time = 5000;   // no chatter meanwhile
  for (const Step &s : steps) {
    at(s.tick);
    if (s.code >= 0) set_cockpit_message(s.code, 0);
    update_hud_state();
    EXPECT_EQ(Hud_Message, s.shown) << "tick " << s.tick;
  }
}

TEST_F(Hud, TheChatterHasOneChanceInSixAfterAQuietMinute) {
  Hud_Message = HUD_IDLE_MESSAGE;
  Hud_Chatter_Time = 10000;
  at(10000 + 5460);
  update_hud_state();
  EXPECT_TRUE(random_ranges_asked().empty()) << "not yet more than 5460 ticks";
  at(10000 + 5461);
  script_random_values({3});
  update_hud_state();
  ASSERT_EQ(random_ranges_asked().size(), 1u);
  EXPECT_EQ(random_ranges_asked()[0], (std::pair<i32, i32>(0, 5)));
  EXPECT_EQ(Hud_Message, HUD_IDLE_MESSAGE) << "3 is not the one chance";
  EXPECT_EQ(Hud_Chatter_Time, 10000 + 5461);
  // The next chance comes 5461 ticks after the last one.
  clear_random_script();
  at(10000 + 5461 + 5460);
  update_hud_state();
  EXPECT_TRUE(random_ranges_asked().empty());
  at(10000 + 5461 + 5461);
  script_random_values({0, 17});
  update_hud_state();
  EXPECT_EQ(Hud_Message, 17);
  EXPECT_EQ(Hud_Message_Time, static_cast<i32>(10000 + 5461 + 5461));
  // While any other message shows, no chance at all.
  clear_random_script();
  Hud_Chatter_Time = 0;
  at(10000 + 2 * 5461 + 100);
  update_hud_state();
  EXPECT_TRUE(random_ranges_asked().empty());
  EXPECT_EQ(Hud_Message, 17);
  // Without a picture for the message line there is no chatter either.
  Instrument_Image[INSTRUMENT_MESSAGE] = -1;
  Hud_Chatter_Time = 0;
  clear_random_script();
  update_hud_state();
  EXPECT_TRUE(random_ranges_asked().empty());
}

TEST_F(Hud, AnUndrawnFrameRunsTheSameTimersAndChatter) {
  for (bool drawn : {false, true}) {
    SCOPED_TRACE(drawn ? "drawn" : "not drawn");
    Hud_Message = HUD_IDLE_MESSAGE;
    Hud_Chatter_Time = 0;
    at(20000);
    clear_random_script();
    script_random_values({0, 5});
    prints().clear();
    if (drawn)
      draw_hud();
    else
      update_hud_state();
    EXPECT_EQ(Hud_Message, 5);
    EXPECT_EQ(Hud_Chatter_Time, 20000);
    EXPECT_EQ(random_ranges_asked().size(), 2u);
    EXPECT_EQ(prints().empty(), !drawn);
  }
}

TEST_F(Hud, TheMessageLineShowsItsTextAndBlanksTheRest) {
  Hud_Chatter_Time = static_cast<i32>(Game_Time.load());
  set_cockpit_message(12, 0);
  draw_cockpit_message();
  // Code c shows text 1108 + c, then blank cells to the picture's edge:
  // (256 - 4) / 8 cells in all.
  const std::vector<Printed> p = prints_in(picture[MSG]);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].text, "M1120" + std::string(31 - 5, ' '));
  EXPECT_EQ(p[0].x, 4);
  EXPECT_EQ(p[0].y, 4);
  EXPECT_EQ(Instrument_Texture_Valid[INSTRUMENT_MESSAGE], 0u) << "a new line";
  refresh_instrument_textures();
  draw_cockpit_message();
  EXPECT_EQ(Instrument_Texture_Valid[INSTRUMENT_MESSAGE], 1u) << "the same line again";
  set_cockpit_message(34, 0);
  prints().clear();
  draw_cockpit_message();
  EXPECT_EQ(line_at(picture[MSG], 4), " awaiting order");
  EXPECT_EQ(Instrument_Texture_Valid[INSTRUMENT_MESSAGE], 0u);
  // A code far outside the texts shows nothing, without reading outside them.
  set_cockpit_message(30, 0);
  set_cockpit_message(0x7FFFFFF0, 0);
  prints().clear();
  draw_cockpit_message();
  EXPECT_EQ(line_at(picture[MSG], 4), "");
}

TEST_F(Hud, TheEnergyPercentIsTruncatedAtLeastOneWhileAnyIsLeft) {
  struct {
    i32 energy, max, percent;
  } cases[] = {{4, 1000, 1}, {0, 1000, 0}, {1500, 1000, 100}, {500, 1000, 50},
               {999, 1000, 99}, {5, 0, 0}, {-10, 1000, 0}};
  for (const auto &c : cases) {
    Object_Energy[ship] = c.energy;
    Object_Max_Energy[ship] = c.max;
    EXPECT_EQ(energy_percent(ship), c.percent) << c.energy << " of " << c.max;
  }
}

TEST_F(Hud, TheEnergyBarLightsFourColumnsOfEightUpToItsFill) {
  // A bar 40 columns wide, x 22 .. 62.
  Instrument_Rect[Cockpit_Resolution][INSTRUMENT_ENERGY_BAR][2] = 62;
  struct {
    i32 energy, max;
    std::vector<i32> lit;
    i32 red, green, dark_red, dark_green;   // half energy: 31 / 2 and 8 / 2 each, rounded down
  } cases[] = {
      {500, 1000, {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19}, 15, 15, 4, 4},
      {1000, 1000, {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27, 32, 33, 34, 35, 40}, 0, 31, 0, 8},
      // More than the maximum: the colour is that of a full bar.
      {1600, 1000, {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27, 32, 33, 34, 35, 40}, 0, 31, 0, 8},
      // No maximum: no colour ratio is taken.
      {300, 0, {0}, 31, 0, 8, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.energy) + " of " + std::to_string(c.max));
    Object_Energy[ship] = c.energy;
    Object_Max_Energy[ship] = c.max;
    Instrument_Last_Value[INSTRUMENT_ENERGY_BAR] = -1;
    draw_energy_bar();
    const u16 lit = rgb(c.red, c.green, 0);
    const u16 dark = rgb(c.dark_red, c.dark_green, 0);
    for (i32 i = 0; i <= 40; i++) {
      bool on = std::find(c.lit.begin(), c.lit.end(), i) != c.lit.end();
      for (i32 y : {24, 35}) EXPECT_EQ(pixel(picture[PAN], 22 + i, y), on ? lit : dark) << "column " << i;
    }
  }
  // The same percent again: nothing is drawn.
  fill_picture(picture[PAN], 7);
  draw_energy_bar();
  EXPECT_EQ(pixel(picture[PAN], 22, 24), 7);
}

TEST_F(Hud, TheEnergyLightFlickersWhileTheEnergyChanges) {
  // (tick, energy) and whether the light's picture shows it lit after.
  struct {
    u32 tick;
    i32 energy;
    bool lit;
  } steps[] = {
      {1000, 900, true},    // a change: the light turns on
      {1010, 800, true},    // 10 ticks later: too soon to turn
      {1027, 700, false},   // 27 since it turned: off
      {1080, 700, false},   // no change: holds
      {1100, 600, true},
  };
  Energy_Light_Time = 0;
  Energy_Light_On = 0;
  for (const auto &s : steps) {
    at(s.tick);
    Object_Energy[ship] = s.energy;
    draw_energy_bar();
    const u16 want = s.lit ? Palette_Pixel[50] : 0;
    EXPECT_EQ(pixel(picture[LIT], 0, 0), want) << s.tick;
    EXPECT_EQ(pixel(picture[LIT], 31, 31), want) << s.tick;
  }
}

TEST_F(Hud, TheSpeedShowsItsNumberOrTurboStepAndFillsTheBarFromTheBottom) {
  // The bar at x 4 .. 15, y 4 .. 59: 55 high, columns 4 .. 14 drawn.
  struct {
    i32 speed, max;
    const char *text;
    i32 lit;   // rows lit above the bottom row
    bool reverse;
  } cases[] = {
      {250, 200, "TUR1", 55, false}, {-250, 200, "TUR1", 55, true}, {400, 200, "TUR4", 55, false},
      {330, 200, "TUR*", 55, false}, {100, 200, " 400", 27, false}, {-100, 200, " 400", 27, true},
      {0, 200, "   0", 0, false},    {50, 0, " 200", 0, false},
  };
  for (i32 k = 0; k < 4; k++) Object_Speed_Step[ship][k] = 250 + 50 * k;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.speed) + " of " + std::to_string(c.max));
    Object_Speed[ship] = c.speed;
    Object_Max_Speed[ship] = c.max;
    Instrument_Last_Value[INSTRUMENT_SPEED_TEXT] = Instrument_Last_Value[INSTRUMENT_SPEED_BAR] = 1;
    fill_picture(picture[PAN], 7);
    prints().clear();
    draw_speed();
    EXPECT_EQ(Hud_Speed, c.speed * 4);
    const u16 color = c.reverse ? Palette_Pixel[72] : Palette_Pixel[234];
    ASSERT_EQ(prints_in(picture[PAN]).size(), 1u);
    EXPECT_EQ(text_at(picture[PAN], 22, 4), c.text);
    EXPECT_EQ(prints_in(picture[PAN])[0].foreground, color);
    for (i32 x = 4; x <= 14; x++)
      for (i32 y = 4; y <= 59; y++) EXPECT_EQ(pixel(picture[PAN], x, y), y >= 59 - c.lit && c.lit > 0 ? color : 0) << x << "," << y;
    EXPECT_EQ(pixel(picture[PAN], 15, 30), 7) << "the right edge stays";
  }
}

TEST_F(Hud, TheClockShowsMinutesModuloAHundred) {
  struct {
    i32 minutes, seconds;
    const char *text;
  } cases[] = {{100, 5, "00.05"}, {7, 9, "07.09"}, {30000, 59, "00.59"}, {99, 59, "99.59"}};
  for (const auto &c : cases) {
    Mission_Minutes = c.minutes;
    Mission_Seconds_Count = c.seconds;
    prints().clear();
    draw_mission_clock();
    EXPECT_EQ(text_at(picture[PAN], 80, 4), c.text);
  }
  prints().clear();
  draw_mission_clock();
  EXPECT_TRUE(prints().empty()) << "the same time is not drawn again";
  Mission_Minutes = Mission_Seconds_Count = 0;
}

TEST_F(Hud, TheWeaponShowsItsNameIconAndAmmunition) {
  const i32 icon = create_image(8, 8);
  ASSERT_GE(icon, 0);
  fill_picture(icon, rgb(3, 20, 9));
  const i32 kept_icon = Weapon_Icon[0][3];
  Weapon_Icon[0][3] = icon;
  Object_Weapon[ship] = 3;
  Object_Weapon_Slot[ship] = 1;
  Object_Ammo[ship][1] = 42;
  draw_weapon_status();
  EXPECT_EQ(text_at(picture[WPN], 4, 4), "M1551" + std::string(31 - 5, ' '));
  EXPECT_EQ(text_at(picture[WPN], 52, 30), "  42");
  // The icon fills the rectangle inset by one (through the renderer's
  // texturing); the frame is on its edge.
  EXPECT_NE(pixel(picture[WPN], 20, 35), 0);
  EXPECT_NE(pixel(picture[WPN], 20, 35), Foreground_Color);
  EXPECT_EQ(pixel(picture[WPN], 20, 16), Foreground_Color);
  // A weapon beyond the table has no name and no icon.
  Object_Weapon[ship] = 40;
  prints().clear();
  draw_weapon_status();
  EXPECT_EQ(line_at(picture[WPN], 4), "");
  EXPECT_EQ(pixel(picture[WPN], 20, 35), 0);
  Weapon_Icon[0][3] = kept_icon;
  free_images_after(icon - 1);
  // A name longer than the picture is cut at its edge, never wrapped.
  std::string texts;
  for (i32 n = 0; n < 1600; n++) texts += (n == 1551 ? std::string(40, 'W') : "M" + std::to_string(n)) + '\0';
  write_text("l0.BIN", texts);
  Init_language();
  Object_Weapon[ship] = 3;
  prints().clear();
  draw_weapon_status();
  EXPECT_EQ(text_at(picture[WPN], 4, 4), std::string(31, 'W'));
}

TEST_F(Hud, TheTargetShowsItsNameDistanceDamageAndSpeed) {
  i32 t = wb_add_object(3, 1, 138);
  Object_Active[t] = 1;
  Object_Unit_Type[t] = 1;
  Object_Max_Energy[t] = Object_Energy[t] = 400;
  Object_Max_Speed[t] = 100;
  Object_Speed[t] = 50;
  Write_Rayon[t] = 100;
  Object_Target[ship] = t;
  Object_Distance[ship] = 20000000;
  draw_target_window();
  // Each text: the label, then the value right after it.
  EXPECT_EQ(line_at(picture[TXT], 4), "M0     M46");
  // (128 - 4) / 8 = 15 cells: the value takes the 13 after the label.
  EXPECT_EQ(text_at(picture[TXT], 4 + 2 * 8, 4), "     M46     ");
  EXPECT_EQ(line_at(picture[TXT], 18), "M199999");
  EXPECT_EQ(line_at(picture[TXT], 32), "M2100%");
  EXPECT_EQ(line_at(picture[TXT], 46), "M3  200");
  for (i32 i = INSTRUMENT_TARGET_VIEW; i <= INSTRUMENT_TARGET_SPEED; i++)
    EXPECT_EQ(Instrument_Texture_Valid[i], i == INSTRUMENT_RADAR || i == INSTRUMENT_SPEED_BAR ? 1u : 0u) << i;
  // The view's frame in window 11 over the target rectangle.
  EXPECT_EQ(pixel(picture[TGT], 28, 100), Palette_Pixel[50]);
  EXPECT_EQ(pixel(picture[TGT], 227, 100), Palette_Pixel[50]);

  // The speed and damage texts of other states.
  struct {
    i32 type, speed, energy, max_energy;
    const char *speed_text, *damage_text;
  } cases[] = {
      {138, 150, 4, 400, "  T* ", "  1%"}, {138, -150, 0, 400, " -T* ", "  0%"},
      {37, 50, 400, 400, "     ", "    "}, {138, 50, 10, 0, "  200", "    "},
  };
  for (const auto &c : cases) {
    Object_Type_No[t] = c.type;
    Object_Speed[t] = c.speed;
    Object_Energy[t] = c.energy;
    Object_Max_Energy[t] = c.max_energy;
    prints().clear();
    draw_target_window();
    EXPECT_EQ(text_at(picture[TXT], 4 + 2 * 8, 46), c.speed_text) << c.type << " " << c.speed;
    EXPECT_EQ(text_at(picture[TXT], 4 + 2 * 8, 32), c.damage_text) << c.type << " " << c.energy;
  }
}

TEST_F(Hud, EachTargetTypeHasItsName) {
  i32 t = wb_add_object(3, 1, 16);
  struct {
    i32 type, unit_type, message;
  } cases[] = {{16, 0, 1168}, {18, 0, 1169}, {25, 0, 1176}, {36, 0, 1162}, {37, 0, 1164}, {135, 0, 1158},
               {137, 0, 1158}, {138, 12, 57}, {155, 46, 91}, {140, 47, 1166}, {99, 0, 1166}};
  for (const auto &c : cases) {
    Object_Type_No[t] = c.type;
    Object_Unit_Type[t] = static_cast<u8>(c.unit_type);
    EXPECT_STREQ(target_type_name(t), ("M" + std::to_string(c.message)).c_str()) << c.type;
  }
  EXPECT_NE(read_log_file().find("Object " + std::to_string(t) + " Unit type = 47 "), std::string::npos);
}

TEST_F(Hud, AHiddenEnemyTargetClearsTheViewOnceAndLeavesTheTexts) {
  i32 t = wb_add_object(3, 1, 151);
  Object_Active[t] = 1;
  Object_Fleet_No[t] = 1;
  Object_Max_Energy[t] = Object_Energy[t] = 400;
  Write_Rayon[t] = 100;
  Object_Target[ship] = t;
  for (i32 f = 0; f < 2; f++)
    for (i32 g = 0; g < 2; g++) Fleet[f].Ally[g] = f == g ? 1 : 0;
  draw_target_window();
  ASSERT_FALSE(prints_in(picture[TXT]).empty());
  Object_Radar_Visible[t] = 0;
  fill_picture(picture[TGT], 7);
  fill_picture(picture[TXT], 7);
  prints().clear();
  draw_target_window();
  EXPECT_EQ(pixel(picture[TGT], 100, 100), 0);
  EXPECT_EQ(Instrument_Last_Value[INSTRUMENT_TARGET_VIEW], HUD_TARGET_CLEARED);
  EXPECT_EQ(pixel(picture[TXT], 10, 10), 7) << "the texts stay";
  EXPECT_TRUE(prints().empty());
  fill_picture(picture[TGT], 7);
  draw_target_window();
  EXPECT_EQ(pixel(picture[TGT], 100, 100), 7) << "cleared once only";
  // An ally that is hidden still shows; so does none beyond the universe.
  Fleet[0].Ally[1] = 1;
  draw_target_window();
  EXPECT_EQ(pixel(picture[TGT], 28, 100), Palette_Pixel[50]);
  for (i32 bad : {0, static_cast<i32>(Nof_Universe_Object), 4999, -5}) {
    Object_Target[ship] = bad;
    Instrument_Last_Value[INSTRUMENT_TARGET_VIEW] = 0;
    fill_picture(picture[TGT], 7);
    draw_target_window();
    EXPECT_EQ(pixel(picture[TGT], 100, 100), 0) << bad;
  }
  for (i32 f = 0; f < 2; f++)
    for (i32 g = 0; g < 2; g++) Fleet[f].Ally[g] = 0;
}

TEST_F(Hud, AnInstrumentIsRedrawnOnlyWhenItsValueChanges) {
  Mission_Minutes = 3;
  draw_mission_clock();
  EXPECT_EQ(Instrument_Texture_Valid[INSTRUMENT_CLOCK], 0u);
  refresh_instrument_textures();
  EXPECT_EQ(Instrument_Texture_Valid[INSTRUMENT_CLOCK], 1u);
  draw_mission_clock();
  EXPECT_EQ(Instrument_Texture_Valid[INSTRUMENT_CLOCK], 1u);
  // Without its picture an instrument is not drawn at all.
  Instrument_Image[INSTRUMENT_CLOCK] = -1;
  Mission_Minutes = 4;
  prints().clear();
  draw_mission_clock();
  EXPECT_TRUE(prints().empty());
  Mission_Minutes = 0;
}

}  // namespace
