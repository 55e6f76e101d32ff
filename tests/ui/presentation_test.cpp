// The menus' look and shared services: hover sounds, the message box, the
// closing slides, the fly-in, the backdrop's flight, the fleet colours and
// the chat line's room.
#include <cstdlib>
#include <array>
#include <string>

#include "core/bmp.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "support/log_file.h"
#include "support/trig_tables.h"
#include "world/slots.h"
#include "dialog_fixture.h"
#include "fleet/fleetdef.h"
#include "game/fleetrec.h"
#include "graphics/colors.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "sound/music.h"
#include "support/recorder.h"
#include "support/world_builder.h"
#include "ui/presentation.h"
#include "world/objects.h"
#include "world/stars.h"

using namespace dialog_test;

namespace {

class PresentationTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    build_real_trig_tables();
    build_identity_matrix();
    if (Nof_Language_Definition == 0) register_definition_keywords();
    wb_reset_world();
    gfx_test::copy_data_file("exp.bin");
    init_images();
    empty_log_file();
  }
  void TearDown() override {
    if (Menu3d_Active) end_menu3d();
    Highlighted_Menu_Object = 0;
    free_all_images();
    wb_reset_world();
    DialogTest::TearDown();
  }
  static std::string log() { return read_log_file(); }
};

// Each new button under the pointer sounds, but never twice within 36
// ticks; staying on a button is silent.
TEST_F(PresentationTest, HoverSoundsAreSpaced) {
  i32 a = create_area_field(10, 10, 50, 50, 1, nullptr, nullptr, field_highlight, 1, 1, 0);
  i32 b = create_area_field(60, 10, 100, 50, 2, nullptr, nullptr, field_highlight, 1, 1, 0);
  Field[a].Object_No = 40;
  Field[b].Object_No = 41;
  struct {
    u32 tick;
    i32 field, inside;
    bool sound;
  } steps[] = {{100, a, 1, true},  {105, a, 1, false}, {110, b, 1, false}, {120, a, 1, false},
               {137, b, 1, true},  {150, b, 0, false}, {172, b, 1, false}, {180, b, 1, false},
               {181, a, 1, true}};
  Service_Recorder rec;
  for (const auto &s : steps) {
    Game_Time = s.tick;
    size_t before = rec.calls_of("play_sound").size();
    field_highlight(s.field, s.inside);
    auto calls = rec.calls_of("play_sound");
    EXPECT_EQ(calls.size() - before, s.sound ? 1u : 0u) << "tick " << s.tick;
    if (s.sound && !calls.empty()) {
      EXPECT_EQ(calls.back().args, (std::vector<i32>{Button_Sound, 2000, 76}));
    }
    if (s.inside) {
      EXPECT_EQ(Highlighted_Menu_Object, Field[s.field].Object_No);
    }
  }
  EXPECT_EQ(Highlighted_Menu_Object, 40);
  field_highlight(a, 0);
  EXPECT_EQ(Highlighted_Menu_Object, 0) << "leaving its button clears the highlight";
  // No image to glow: the error line, each time.
  EXPECT_NE(log().find("Err: Field 1 image = 0 max "), std::string::npos) << log();
}

TEST_F(PresentationTest, TheMessageBoxReturnsTheKeyUpperCased) {
  push_key('q');
  EXPECT_EQ(message_box(nullptr, 0, "Pick %d", 3), 'Q');
  EXPECT_EQ(Menu3d_Active, 0u) << "its scene is closed";
  Quit_Flag = 1;
  EXPECT_EQ(message_box(nullptr, 0, "Gone"), 0);
}

TEST_F(PresentationTest, AMissingFirstSlideShowsOnlyTheSecond) {
  std::vector<u16> slide((size_t)W * H, rgb_pixel(3, 20, 9));
  ASSERT_EQ(write_bmp_file("kvshot2.bmp", W, H, slide.data()), 1);
  push_key(' ');
  push_key('x');
  show_screenshots();
  // The slide over the whole screen, in one colour.
  EXPECT_NE(pixel(0, 0), 0);
  EXPECT_EQ(pixel(639, 479), pixel(0, 0));
  EXPECT_EQ(pixel(320, 240), pixel(0, 0));
  EXPECT_EQ(pop_key(), 'x') << "one wait, for the one slide";
  EXPECT_EQ(log().find("kvshot1"), std::string::npos) << "skipped silently";
}

// The fly-in ends with every menu object exactly at home, a quit in the
// middle included.
TEST_F(PresentationTest, TheFlyInEndsAtHome) {
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit);
    begin_menu3d();
    // Two objects after the lights, which the light rig places itself.
    i32 first = wb_add_object(3, 1, 10);
    Menu3d_Last_Object = wb_add_object(3, 1, 10);
    std::vector<std::array<i32, 3>> home;
    for (i32 o = first; o <= Menu3d_Last_Object; o++) {
      std::array<i32, 3> h = {o * 1000, -o * 700, 5000 + o};
      for (i32 k = 0; k < 3; k++) Write_Position[o][k] = h[k];
      home.push_back(h);
    }
    ASSERT_GE(home.size(), 1u);
    std::vector<Timed_Message> m;
    if (quit) m.push_back({60, HOST_WM_QUIT, 0, 0});
    u32 start = Game_Time.load();
    start_ticker(m);
    menu_transition();
    stop_ticker();
    if (!quit) EXPECT_GE(Game_Time.load() - start, 136u);
    else EXPECT_LT(Game_Time.load() - start, 136u);
    for (i32 o = first; o <= Menu3d_Last_Object; o++)
      for (i32 k = 0; k < 3; k++) EXPECT_EQ(Object_Position[o][k], home[(size_t)(o - first)][k]);
    end_menu3d();
    Quit_Flag = 0;
  }
}

// The star lights: at most five; none in reach leaves the light off.
TEST_F(PresentationTest, StarLights) {
  begin_menu3d();
  i32 light = Menu3d_First_Light + 4;
  ASSERT_LE(light, Menu3d_Last_Object);
  EXPECT_EQ(place_star_lights(light, 6), 0) << "more than five are refused";
  u32 saved = Nof_Stars;
  auto saved_star = std::to_array(Star_Position[0]);
  Backdrop_Camera saved_camera = backdrop_camera();
  Nof_Stars = 0;
  Object_Active[light] = 1;
  EXPECT_EQ(place_star_lights(light, 1), 0);
  EXPECT_EQ(Object_Active[light], 0) << "no star in reach: the light is off";
  Nof_Stars = 1;
  Star_Position[0][0] = 1000;
  Star_Position[0][1] = Star_Position[0][2] = 0;
  Backdrop_Camera at = backdrop_camera();
  at.Position[0] = at.Position[1] = at.Position[2] = 0;
  set_backdrop_camera(at);
  EXPECT_EQ(place_star_lights(light, 1), 1);
  EXPECT_EQ(Object_Active[light], 1);
  Nof_Stars = saved;
  for (i32 a = 0; a < 3; a++) Star_Position[0][a] = saved_star[(size_t)a];
  set_backdrop_camera(saved_camera);
  end_menu3d();
}

TEST_F(PresentationTest, TheBackdropFlightRestartsWhenItStrays) {
  draw_menu_backdrop();   // the first frame starts a flight
  Backdrop_Camera far = backdrop_camera();
  far.Position[1] = 250000001;
  set_backdrop_camera(far);
  draw_menu_backdrop();
  Backdrop_Camera now = backdrop_camera();
  // Back at the origin, then one step of at most the top speed.
  for (i32 k = 0; k < 3; k++) EXPECT_LE(std::abs(now.Position[k]), 4000000) << k;
  far.Position[1] = 250000000;   // at the limit it flies on
  set_backdrop_camera(far);
  draw_menu_backdrop();
  EXPECT_GT(backdrop_camera().Position[1], 240000000);
}

// The sixteen colours: the base colour lightened by 7 in each component,
// merged with grey 25 and dimmed to 65 percent.
TEST_F(PresentationTest, FleetColoursFollowTheirSteps) {
  const i32 base[16][3] = {{5, 31, 1},   {31, 3, 1},   {1, 4, 31},   {31, 31, 6},  {2, 31, 31},  {31, 4, 31},
                           {31, 31, 31}, {15, 15, 31}, {15, 31, 15}, {15, 31, 31}, {31, 15, 15}, {31, 15, 31},
                           {31, 31, 15}, {31, 15, 3},  {15, 3, 31},  {3, 31, 15}};
  build_fleet_colors();
  for (i32 i = 0; i < 16; i++) {
    i32 r = std::min(base[i][0] + 7, 31), g = std::min(base[i][1] + 7, 31), b = std::min(base[i][2] + 7, 31);
    u16 merged = merge_pixel(7, rgb_pixel(r, g, b), rgb_pixel(25, 25, 25));
    i32 mr = (merged >> Red_Shift) & 31, mg = (merged >> Green_Shift) & 31, mb = (merged >> Blue_Shift) & 31;
    EXPECT_EQ(Fleet_Color_Table[i], rgb_pixel(mr * 65 / 100, mg * 65 / 100, mb * 65 / 100)) << i;
  }
}

TEST_F(PresentationTest, TheChatLineLeavesRoomForFortyWithTheName) {
  struct {
    i32 name, room;
  } cases[] = {{0, 40}, {10, 30}, {39, 1}, {40, 0}, {45, 0}};
  for (const auto &c : cases) EXPECT_EQ(chat_entry_room(c.name), c.room) << c.name;
}

// A fleet's colour for what can be attacked and for gates; grey 15 for the
// rest and for a fleet number past the table.
TEST_F(PresentationTest, AnObjectsFleetColour) {
  init_object_types();
  i32 attackable = -1, gate = -1, plain = -1;
  for (i32 t = 0; t < NOF_OBJECT_TYPE; t++) {
    if (attackable < 0 && Object_Type.Attackable[t] == 1) attackable = t;
    if (gate < 0 && Object_Type.Class[t] == 3 && Object_Type.Attackable[t] != 1) gate = t;
    if (plain < 0 && Object_Type.Class[t] == 2 && Object_Type.Attackable[t] != 1) plain = t;
  }
  ASSERT_GE(attackable, 0);
  ASSERT_GE(plain, 0);
  u16 grey = rgb_pixel(15, 15, 15);
  Fleet[3].Color = rgb_pixel(1, 2, 3);
  struct {
    i32 type, klass;
    u32 fleet;
    u16 color;
  } cases[] = {{attackable, Object_Type.Class[attackable], 3, rgb_pixel(1, 2, 3)},
               {plain, 2, 3, grey},
               {plain, 3, 3, rgb_pixel(1, 2, 3)},
               {attackable, Object_Type.Class[attackable], 16, grey},
               {attackable, Object_Type.Class[attackable], 200, grey}};
  for (const auto &c : cases) {
    i32 o = wb_add_object(3, 1, c.type);
    Object_Class[o] = (u8)c.klass;
    Object_Fleet_No[o] = (decltype(Object_Fleet_No[o]))c.fleet;
    EXPECT_EQ(get_object_fleet_color(o), c.color) << c.type << " " << c.fleet;
  }
  EXPECT_EQ(get_object_fleet_color(-1), grey);
  EXPECT_EQ(get_object_fleet_color(MAX_OBJECTS), grey);
  Fleet[3].Color = 0;
  (void)gate;
}

}  // namespace
