// A network game begun from the menus: the start menu's network button and
// the mission set-up's network steps, which the campaign's missions take
// too, on the in-memory link with a scripted master and the network task
// running at each pass of the pump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/fleetrec.h"
#include "graphics/messages.h"
#include "net/link.h"
#include "net/multiplayer.h"
#include "net/protocol.h"
#include "screen_fixture.h"
#include "support/net_peer.h"
#include "ui/campaign.h"
#include "ui/language.h"
#include "ui/menus.h"
#include "ui/startmission.h"
#include "world/slots.h"

namespace {

bool in_dialog() { return is_dialog_running() == 1 && Nof_Field > 0; }

bool sent_type(const std::vector<Sent_Packet> &sent, i32 type) {
  return std::any_of(sent.begin(), sent.end(), [&](const Sent_Packet &p) { return p.Type == type; });
}

// What the pump does at each pass: one function, told nothing, that
// watches the state and acts.
std::function<void()> Watcher;
void watch() {
  if (Watcher) Watcher();
}

struct NetworkStart : MenuScreen {
  i32 saved_style = 0;
  void SetUp() override {
    MenuScreen::SetUp();
    saved_style = static_cast<i32>(Pilot.Game_Style);
    add_background_task(3, watch);
    // The world the menus cut back to: one object of the system part, after
    // which the menus' models are loaded.
    Type_Object_Row &row = Type_Object_List[2];
    row.Object[0] = static_cast<u32>(wb_add_object(1, 0, 2));
    row.Count = 1;
  }
  void TearDown() override {
    Watcher = nullptr;
    clear_background_tasks();
    net_env_finish();
    Quit_Flag = 0;
    Game_Chosen = 0;
    Pilot.Game_Style = static_cast<u32>(saved_style);
    Background_Loop_State = 0;
    Type_Object_List[2].Count = 0;
    MenuScreen::TearDown();
  }
  // This machine as player 1 of two, the network task at each pass.
  static void link_up() {
    net_env_start(1, 2, Game_Time.load());
    add_background_task(0, multiplayer_frame);
  }
  // The start menu's button whose top is at y.
  static i32 button_at(i32 y) {
    for (i32 n = 0; n < Nof_Field; n++)
      if (Field[n].First_Y == y && Field[n].First_X == 90) return n;
    return -1;
  }
};

// Alone the button does nothing, as before; with a link it sets up a
// network game: the mission set-up looks for the others at once (Escape
// there leaves it and the start menu comes back).
TEST_F(NetworkStart, TheNetworkButtonSetsUpANetworkGameOnlyWithALink) {
  for (bool linked : {false, true}) {
    if (linked) link_up();
    int phase = 0;
    bool looked = false;
    Watcher = [&] {
      if (phase == 0 && in_dialog() && button_at(140) >= 0) {
        Current_Field = button_at(140);
        push_key(13);
        phase = 1;
      } else if (phase == 1 && Net_Game_State == 1 && !in_dialog()) {
        looked = true;
        push_key(27);
        phase = 2;
      } else if ((phase >= 1 && in_dialog() && button_at(140) >= 0) || ui_test::Pump_Passes > 100000) {
        Quit_Flag = 1;   // the start menu again (or stuck)
      }
    };
    Background_Loop_State = 5;
    ui_test::Pump_Passes = 0;
    start_menu();
    EXPECT_EQ(looked, linked);
    EXPECT_EQ(Background_Loop_State.load(), 5) << linked;
    if (linked) {
      EXPECT_EQ(Pilot.Game_Style, 2u);
      EXPECT_STREQ(System_Line_Text, Game_Message(1188));
    }
    Watcher = nullptr;
    clear_background_tasks();
    add_background_task(4, ui_test::pump_driver);
    add_background_task(3, watch);
    net_env_finish();
    Quit_Flag = 0;
  }
}

// The mission set-up of a player that joins: the master announced, its
// record about this machine, its leave to go on to the mission; then the
// mission is asked for, and Escape leaves the set-up for the start menu.
TEST_F(NetworkStart, AJoiningPlayerTakesTheMasterAndAsksForItsMission) {
  link_up();
  int phase = 0;
  std::vector<Sent_Packet> sent;
  Watcher = [&] {
    for (const Sent_Packet &p : take_sent_packets()) sent.push_back(p);
    if (phase == 0 && Net_Game_State == 1 && MultiplayerStage == 1) {
      std::vector<u8> yes;
      put32(yes, 5);
      put32(yes, 0);
      peer_send(0, peer_packet(0, MSG_YES_THE_MASTER_IS, yes));
      phase = 1;
    } else if (phase == 1 && MultiplayerStage == 2 && sent_type(sent, MSG_NEW_PLAYER)) {
      peer_send(0, peer_packet(0, MSG_PLAYER_INFO, master_record_answering(Request_Id, "Me")));
      phase = 2;
    } else if (phase == 2 && MultiplayerStage == 4 && sent_type(sent, MSG_I_WANT_TO_SELECT_MISSION)) {
      peer_send(0, peer_packet(0, MSG_NO_WAIT_FOR_MASTER_MISSION, {0}));
      phase = 3;
    } else if (phase == 3 && MultiplayerStage == 5 && sent_type(sent, MSG_REQUEST_MISSION_INFO)) {
      push_key(27);
      phase = 4;
    } else if (ui_test::Pump_Passes > 100000) {
      Quit_Flag = 1;   // stuck: the test fails below, it does not hang
    }
  };
  Pilot.Game_Style = 2;
  Game_Chosen = 1;
  ui_test::Pump_Passes = 0;
  Background_Loop_State = 5;
  EXPECT_EQ(choose_and_start_mission(), 0);
  EXPECT_EQ(phase, 4);
  EXPECT_EQ(Master_Player, 0u);
  EXPECT_EQ(Quit_Flag, 0);
  // Left: the network's leaving stage, the start menu's state.
  EXPECT_EQ(MultiplayerStage, 20);
  EXPECT_EQ(Background_Loop_State.load(), 5);
}

// The waiting screen's title and hints stay on show over the moving
// backdrop, which clears the screen on every pass: counted after the
// fly-in, where the title's band and the hints' corner hold the texts' many
// lit pixels, not a few stars'.
TEST_F(NetworkStart, TheWaitingScreenShowsItsTitleAndHintsAfterTheFlyIn) {
  link_up();
  MultiplayerStage = 14;
  int title = -1, hints = -1;
  Watcher = [&] {
    // About 1,200 ticks: well past the fly-in's 136.
    if (ui_test::Pump_Passes < 600 || title >= 0) return;
    int w = 0, h = 0, pitch = 0;
    const uint16_t *front = host_headless_front(&w, &h, &pitch);
    ASSERT_TRUE(front && w == 640 && h == 480);
    auto lit = [&](int x1, int y1, int x2, int y2) {
      int n = 0;
      for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) n += front[(size_t)y * pitch + x] != 0;
      return n;
    };
    title = lit(90, 36, 550, 58);
    hints = lit(36, 428, 268, 472);
    MultiplayerStage = 19;   // play begins: the screen closes
  };
  ui_test::Pump_Passes = 0;
  wait_for_players_menu();
  EXPECT_GT(title, 400) << title << " " << hints;
  EXPECT_GT(hints, 400);
}

}  // namespace
