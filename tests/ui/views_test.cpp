// The views: each view's set-up (field of view, window, cockpit model and
// arrow, the own ship's lights, the chase ring, the pointer), the map view
// on the player's ship, the field-of-view keys, and which screen is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "core/angles.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "fleet/groups.h"
#include "fleet/map_layout.h"
#include "fleet/neighbours.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/draw2d.h"
#include "graphics/messages.h"
#include "graphics/update.h"
#include "support/recorder.h"
#include "support/scratch_dir.h"
#include "support/world_builder.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "ui/cockpit.h"
#include "ui/map_layout.h"
#include "ui/dialog.h"
#include "ui/services.h"
#include "ui/briefing.h"
#include "ui/views.h"
#include "world/frame.h"
#include "world/objects.h"
#include "world/slots.h"

namespace {

// A layout whose second block puts the radar at (10, 20)-(109, 119) and the
// map view at (200, 50)-(599, 449).
std::string small_layout() {
  std::string text = "9806 2\n";
  for (i32 b = 0; b < 2; b++)
    for (i32 k = 0; k < NOF_MAP_LAYOUT_ENTRIES; k++) {
      const char *numbers = k == 0 ? "10 20 109 119" : k == 1 ? "200 50 599 449" : "0 0 0 0";
      text += std::string("E ") + (b == 1 ? numbers : "0 0 0 0") + " 0 0 0 0 0\n";
    }
  return text;
}

class ViewSetUp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(scratch_.enter("kv_views_"));
    empty_log_file();
    init_definition_reader();
    if (Nof_Language_Definition == 0) register_definition_keywords();
    write_text("rac1map.def", small_layout());
    // The first race's cockpit definition, read again by the views that
    // ask for it.
    std::filesystem::copy_file(std::string(KV_BUILD_DATA_DIR) + "/rac1cp1.def", "rac1cp1.def");
    Player_Race = 0;
    saved_hud_color_ = Palette_Pixel[234];
    saved_text_color_ = Foreground_Color;
    wb_reset_world();
    ship = wb_add_object(3, 1, 151);
    target = wb_add_object(3, 1, 151);
    // The arrow and the first race's cockpit models of the three frames.
    arrow = wb_add_object(3, 1, 151);
    std::strcpy(Object_Name[arrow], "FLECHE");
    for (i32 f = 0; f < 3; f++) {
      model[f] = wb_add_object(3, 1, 151);
      std::snprintf(Object_Name[model[f]], OBJECT_NAME_SIZE, "CPR0U0F%d", f);
    }
    Object_Active[ship] = Object_Active[target] = 1;
    build_rotation_matrix(Object_Matrix[ship], 0, 1000, 0);
    build_rotation_matrix(Object_Matrix[target], 0, 5000, 0);
    Player_Object = static_cast<u32>(ship);
    Object_Target[ship] = target;
    Object_Desired_Speed[ship] = 400;
    saved_table_ = std::vector<i32>(Distance_Table, Distance_Table + DISTANCE_TABLE_ENTRIES);
    for (i32 k = 0; k < DISTANCE_TABLE_ENTRIES; ++k) Distance_Table[k] = 1000 + 100 * k;
    Map_Zoom_Index = 290;   // 30,000: inside the range the centring keeps
    change_view_coord(0, 0, 0);
    Playground_Size = 100000;
    Playground_Height = 20000;
    for (i32 k = 0; k < 3; k++) Playground_Min[k] = -100000, Playground_Max[k] = 100000;
    Full_View_Fov = 320, Cockpit_Fov = 310, Map_View_Fov = 500;
    GamLogic = 0;
  }
  void TearDown() override {
    reset_cockpit_objects();
    Cockpit_Frame = 0;
    Nof_Cockpit_Resolution = 0;
    Palette_Pixel[234] = saved_hud_color_;
    Foreground_Color = saved_text_color_;
    init_views();
    std::copy(saved_table_.begin(), saved_table_.end(), Distance_Table);
    Player_Object = 0;
    Current_View = 10;
    View_Window = 5;
    Match_Target_Speed = 0;
    Show_Player_Ship = 1;
    Pointer_Visible[0] = Pointer_Visible[1] = 0;
    Playground_Size = Playground_Height = 0;
    for (i32 k = 0; k < 3; k++) Playground_Min[k] = Playground_Max[k] = 0;
    std::memset(&Map_Layout, 0, sizeof Map_Layout);
    set_field_of_view(300);
    scratch_.leave();
  }
  static std::vector<i32> window(i32 n) {
    const Window &w = Window_Table[n];
    return {w.X, w.Y, w.Width, w.Height};
  }
  // Before a set-up: the arrow and the models switched to a mark, the
  // definition not read, another text colour than the HUD's.
  void mark_cockpit() {
    Object_Active[arrow] = 7;
    for (i32 f = 0; f < 3; f++) Object_Active[model[f]] = 7;
    Cockpit_Frame = 5;
    Nof_Cockpit_Resolution = 0;
    Palette_Pixel[234] = 0x1357;
    Foreground_Color = 0;
  }
  // The arrow's state (7: not set), the cockpit model (active, frame,
  // definition read; empty: not chosen) and whether the HUD font is on.
  std::vector<i32> arrow_state() const { return Object_Active[arrow] == 7 ? std::vector<i32>{} : std::vector<i32>{Object_Active[arrow]}; }
  std::vector<i32> model_state() const {
    if (Cockpit_Frame == 5) return {};
    return {Object_Active[model[Cockpit_Frame]], Cockpit_Frame, Nof_Cockpit_Resolution > 0 ? 1 : 0};
  }
  i32 ship = 0, target = 0, arrow = 0, model[3] = {0, 0, 0};
  u16 saved_hud_color_ = 0, saved_text_color_ = 0;
  ScratchDir scratch_;
  std::vector<i32> saved_table_;
};

TEST_F(ViewSetUp, EachViewSetsItsFieldOfViewWindowCockpitShipAndRing) {
  enum Ring { NONE, OWN, TARGET };
  struct Case {
    i32 view, fov, hud_font;
    std::vector<i32> arrow, model;   // empty: not called
    u32 shown;
    Ring ring;
    i32 view_window;
  } cases[] = {
      {2, 320, 1, {0}, {1, 2, 1}, 0, NONE, 5},
      {3, 310, 1, {1}, {1, 1, 1}, 0, NONE, 5},
      {4, 310, 0, {1}, {1, 0, 1}, 0, NONE, 5},
      {5, 310, 0, {0}, {0, 1, 1}, 0, NONE, 5},
      {6, 310, 0, {0}, {0, 1, 1}, 0, NONE, 5},
      {7, 310, 0, {1}, {1, 0, 1}, 1, OWN, 5},
      {8, 310, 0, {0}, {0, 1, 1}, 1, OWN, 5},
      {9, 310, 0, {0}, {0, 1, 1}, 1, TARGET, 5},
      {10, 500, 0, {}, {}, 1, NONE, 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("view " + std::to_string(c.view));
    mark_cockpit();
    Current_View = c.view;
    Show_Player_Ship = 1 - c.shown;
    Match_Target_Speed = 1;
    Camera_Ring_Write = 7, Camera_Ring_Length = 10;
    std::memset(Camera_Matrix_Ring[0], 0, sizeof Camera_Matrix_Ring[0]);
    Window_Table[5] = Window{};
    draw_views(0);
    EXPECT_EQ(Current_View, c.view);
    EXPECT_EQ(Field_Of_View, c.fov);
    EXPECT_EQ(Foreground_Color == 0x1357 ? 1 : 0, c.hud_font);
    EXPECT_EQ(arrow_state(), c.arrow);
    EXPECT_EQ(model_state(), c.model);
    EXPECT_EQ(Show_Player_Ship, c.shown);
    EXPECT_EQ(View_Window, c.view_window);
    if (c.view_window == 5) {
      EXPECT_EQ(window(5), (std::vector<i32>{0, 0, 640, 480}));
    }
    // The pointer serves the look-around view and the map.
    EXPECT_EQ(Pointer_Visible[Current_Page], c.view == 2 || c.view == 10 ? 1 : 0);
    if (c.ring == NONE) {
      EXPECT_EQ(Camera_Ring_Write, 7);
    } else {
      EXPECT_EQ(Camera_Ring_Write, 1);   // restarted, one matrix recorded
      EXPECT_EQ(Camera_Ring_Length, c.ring == OWN ? 4 : 23);
      EXPECT_EQ(std::memcmp(Camera_Matrix_Ring[0], Object_Matrix[c.ring == OWN ? ship : target], 36), 0);
    }
    EXPECT_EQ(Match_Target_Speed, c.view == 9 ? 0 : 1) << "the target view cancels speed matching";
  }
}

TEST_F(ViewSetUp, TheMapViewsTakeTheirWindowsFromTheLayout) {
  // A view that is none becomes the map.
  for (i32 view : {10, 0, 1, 12, -5, 99}) {
    Current_View = view;
    draw_views(0);
    EXPECT_EQ(Current_View, 10) << view;
    EXPECT_EQ(window(9), (std::vector<i32>{10, 20, 100, 100})) << view;
    EXPECT_EQ(window(10), (std::vector<i32>{200, 50, 400, 400})) << view;
    EXPECT_EQ(Selected_Window.Number, 9);
  }
  // The briefing map: the layout read, then its own window 10 with a border,
  // smaller when the briefing has buttons.
  for (i32 buttons : {0, 1}) {
    Briefing_With_Buttons = buttons;
    Current_View = 11;
    Show_Player_Ship = 0;
    draw_views(0);
    EXPECT_EQ(Current_View, 11);
    EXPECT_EQ(Field_Of_View, 500);
    EXPECT_EQ(window(9), (std::vector<i32>{10, 20, 100, 100}));
    EXPECT_EQ(window(10), buttons ? (std::vector<i32>{42, 75, 557, 298}) : (std::vector<i32>{0, 30, 640, 369}));
    EXPECT_EQ(Window_Table[10].Border, 1u);
    EXPECT_EQ(Selected_Window.Number, 10);
    EXPECT_EQ(Show_Player_Ship, 0u) << "the briefing leaves the ship as it was";
    EXPECT_EQ(Pointer_Visible[Current_Page], 0);
  }
  Briefing_With_Buttons = 0;
}

// The map opens on the ship, on the nearest point of the playground at
// height 0 when the ship is outside it, and stops the ship.
TEST_F(ViewSetUp, TheMapOpensOnTheShipHeldInsideThePlayground) {
  struct Case {
    i32 x, y, z;
    std::vector<i32> target;
  } cases[] = {
      {5000, -3000, 7000, {5000, -3000, 7000}},
      {5000, 35000, 7000, {5000, 0, 7000}},                 // above the playground: height 0
      {5000000, 35000, -7000000, {100000, 0, -100000}},     // far out: the box's corner
      {-250000, 100, 40000, {-100000, 0, 40000}},
  };
  for (const Case &c : cases) {
    Write_Position[ship][0] = c.x, Write_Position[ship][1] = c.y, Write_Position[ship][2] = c.z;
    Object_Desired_Speed[ship] = 400;
    Current_View = 10;
    draw_views(0);
    EXPECT_EQ(std::vector<i32>(Scene_Camera_Target, Scene_Camera_Target + 3), c.target) << c.x;
    EXPECT_EQ(Scene_Camera_Range, 30000) << "the range was inside the centring's bounds";
    EXPECT_EQ(Object_Desired_Speed[ship], 0) << c.x;
    EXPECT_EQ(std::vector<i32>(Object_Position[ship], Object_Position[ship] + 3), (std::vector<i32>{c.x, c.y, c.z}));
  }
  // Without a ship the camera stays on its target.
  Player_Object = 0;
  for (i32 k = 0; k < 3; k++) Scene_Camera_Target[k] = 1000 * (k + 1);
  Current_View = 10;
  draw_views(1);
  EXPECT_EQ(std::vector<i32>(Scene_Camera_Target, Scene_Camera_Target + 3), (std::vector<i32>{1000, 2000, 3000}));
}

// The field of view of the view shown, held in its range: 192..832 on a
// 640-wide screen for the flight views, 0..600 on the maps.
TEST_F(ViewSetUp, TheFieldOfViewKeysChangeTheViewsOwnValueWithinItsRange) {
  struct Case {
    i32 view, d;
    i32 *fov;
    i32 expected, applied;
  } cases[] = {
      {3, 1000, &Cockpit_Fov, 832, 832},   {3, -1000, &Cockpit_Fov, 192, 192},
      {9, 50, &Cockpit_Fov, 360, 360},     {2, 1000, &Full_View_Fov, 832, 832},
      {2, -50, &Full_View_Fov, 270, 270},  {10, 1000, &Map_View_Fov, 600, 600},
      {10, -1000, &Map_View_Fov, 0, 192},  {11, -450, &Map_View_Fov, 50, 192},
      {3, 2147483647, &Cockpit_Fov, 832, 832},   // added in 64 bits
  };
  for (const Case &c : cases) {
    Full_View_Fov = 320, Cockpit_Fov = 310, Map_View_Fov = 500;
    Current_View = c.view;
    move_view_split(c.d);
    EXPECT_EQ(*c.fov, c.expected) << c.view << " " << c.d;
    EXPECT_EQ(Field_Of_View, c.applied) << c.view << " " << c.d;
  }
}

TEST_F(ViewSetUp, AfterTheFieldOfViewTheViewsCockpitIsShownAgain) {
  struct Case {
    i32 view;
    std::vector<i32> arrow, model;
    i32 view_after;
  } cases[] = {
      {2, {0}, {1, 2, 0}, 2}, {3, {1}, {1, 1, 0}, 3}, {4, {1}, {1, 0, 0}, 4}, {7, {1}, {1, 0, 0}, 7},
      {5, {}, {}, 5},         {6, {}, {}, 6},         {8, {}, {}, 8},         {9, {}, {}, 9},
      {10, {}, {}, 10},       {13, {}, {}, 10},
  };
  for (const Case &c : cases) {
    mark_cockpit();
    Current_View = c.view;
    View_Window = 5;
    move_view_split(50);
    EXPECT_EQ(arrow_state(), c.arrow) << c.view;
    EXPECT_EQ(model_state(), c.model) << c.view;
    EXPECT_EQ(Current_View, c.view_after);
    // The map is set up again: its window from the layout, the ship stopped.
    EXPECT_EQ(View_Window, c.view_after == 10 ? 10 : 5) << c.view;
    EXPECT_EQ(Object_Desired_Speed[ship], c.view_after == 10 ? 0 : 400) << c.view;
    Object_Desired_Speed[ship] = 400;
  }
}

class ScreenActive : public ::testing::Test {
 protected:
  void TearDown() override {
    GamLogic = 0;
    Net_Game_State = 0;
    Paused = 0;
    Dialog_Running = 0;
    Binocular_Style_Active = Command_Style_Active = 0;
    Current_View = 10;
  }
};

// The game screen is on show while a game runs and no menu dialog owns the
// screen; the play styles' own dialogs leave it on show, and the intro and
// the demo always show it.
TEST_F(ScreenActive, TheGameScreenIsShownUnlessAMenuDialogOwnsIt) {
  struct Case {
    i32 logic, net, paused, dialog, binocular, command, active;
  } cases[] = {
      {0, 3, 0, 0, 0, 0, 1}, {0, 3, 0, 1, 0, 0, 0}, {0, 3, 0, 1, 1, 0, 1}, {0, 3, 0, 1, 0, 1, 1},
      {0, 3, 1, 0, 0, 0, 0}, {0, 3, 1, 1, 1, 1, 0}, {0, 2, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 0},
      {7, 0, 1, 1, 0, 0, 1}, {8, 2, 0, 1, 0, 0, 1}, {5, 3, 0, 0, 0, 0, 1}, {6, 3, 0, 1, 0, 0, 0},
  };
  for (const Case &c : cases) {
    GamLogic = c.logic;
    Net_Game_State = c.net;
    Paused = c.paused;
    Dialog_Running = c.dialog;
    Binocular_Style_Active = c.binocular;
    Command_Style_Active = c.command;
    for (i32 view : {3, 10, 11, 2}) {
      Current_View = view;
      EXPECT_EQ(is_game_screen_active(), c.active) << c.logic << c.net << c.paused << c.dialog << c.binocular << c.command;
      EXPECT_EQ(is_space_view_active(), c.active && view != 10 && view != 11 ? 1 : 0) << view;
    }
  }
}

}  // namespace
