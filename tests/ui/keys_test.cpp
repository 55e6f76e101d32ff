// The in-game keys: the typed line and its three commands, the target
// memory, the display switches and the speed nudges.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "platform/startup.h"
#include "support/recorder.h"
#include "support/scratch_dir.h"
#include "support/world_builder.h"
#include "ui/controls.h"
#include "ui/language.h"
#include "ui/neighbours.h"
#include "ui/pilot.h"
#include "world/objects.h"

namespace {

struct GameKeys : ::testing::Test {
  i32 ship = 0;
  void SetUp() override {
    wb_reset_world();
    ship = wb_add_object(3, 1, 6);
    Object_Active[ship] = 1;
    Object_Max_Speed[ship] = 300;
    const i32 steps[4] = {400, 500, 600, 700};
    memcpy(Object_Speed_Step[ship], steps, sizeof steps);
    Object_Energy[ship] = Object_Max_Energy[ship] = 1000;
    Player_Object = static_cast<u32>(ship);
    Mission_Minutes = 5;
    GamLogic = 0;
    Network_Mode = 0;
    Local_Player = 0;
    strcpy(Player[0].Name, "ABCDEFGHIJ");   // ten characters
    Typed_Line_Active = 0;
  }
  void TearDown() override {
    Player_Object = 0;
    Network_Mode = 0;
    Typed_Line_Active = 0;
  }
  static void type(const char *keys) {
    for (const char *c = keys; *c; c++) handle_game_key(static_cast<unsigned char>(*c));
  }
};

TEST_F(GameKeys, TheTypedLineTakesTheKeysUntilItEnds) {
  Service_Recorder recorder;
  handle_game_key(13);
  ASSERT_EQ(Typed_Line_Active, 1);
  EXPECT_EQ(Typed_Line_Target, 1);
  // Keys of the table go into the line, not to the ship.
  type("ab5");
  handle_game_key(8);
  EXPECT_STREQ(Typed_Line, "ab");
  EXPECT_EQ(Object_Desired_Speed[ship], 0);
  handle_game_key(13);
  EXPECT_EQ(Typed_Line_Active, 0);
  EXPECT_EQ(Typed_Line[0], 0);
  EXPECT_EQ(recorder.count("prepare_chat_message"), 0);   // single play: no chat

  // With a ten-character name there is room for thirty; the 31st key ends
  // the line, goes out as chat to the own fleet and is itself dropped.
  Network_Mode = 1;
  handle_game_key(524);
  EXPECT_EQ(Typed_Line_Target, 0);
  type("123456789012345678901234567890");
  EXPECT_EQ(Typed_Line_Active, 1);
  handle_game_key('x');
  EXPECT_EQ(Typed_Line_Active, 0);
  auto chat = recorder.calls_of("prepare_chat_message");
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0].text, "123456789012345678901234567890");
  EXPECT_EQ(chat[0].args, std::vector<i32>{0});

  // An empty line is not a command even where the language has no text.
  EXPECT_EQ(check_typed_command(""), 0);
}

TEST_F(GameKeys, TheTypedCommandsActOnTheUnalliedFleets) {
  // Our own language file, whose last texts are the three commands.
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.enter("kvkeys"));
  std::filesystem::copy_file(std::string(KV_BUILD_DATA_DIR) + "/lib0.BIN", "lib0.BIN");
  std::string texts;
  for (i32 n = 0; n < 1635; n++) texts += std::string("t") + '\0';
  texts += std::string("ZAP") + '\0' + "BROKE" + '\0' + "GONE" + '\0';
  write_text("l0.BIN", texts);
  Language = 0;
  Init_language();
  ASSERT_STREQ(Game_Message(1636), "BROKE");

  Player_Fleet = 0;
  for (i32 f = 0; f < 3; f++) {
    Fleet[f].Active = 1;
    Fleet[f].Cdt_Left = 5000;
    for (u32 &n : Fleet[f].Production_Count) n = 2;
    for (i32 g = 0; g < NOF_FLEETS; g++) Fleet[f].Ally[g] = f == g || f + g == 1 ? 1 : 0;
  }
  // Fleet 1 is allied with the player's fleet 0, fleet 2 is not.
  EXPECT_EQ(check_typed_command("broke"), 0);   // case counts
  EXPECT_EQ(check_typed_command("BROKE"), 1);
  EXPECT_EQ(Fleet[0].Cdt_Left, 5000);
  EXPECT_EQ(Fleet[1].Cdt_Left, 5000);
  EXPECT_EQ(Fleet[2].Cdt_Left, 0);
  EXPECT_EQ(Fleet[2].Active, 1u);
  EXPECT_EQ(check_typed_command("GONE"), 1);
  EXPECT_EQ(Fleet[2].Active, 0u);
  EXPECT_EQ(Fleet[2].Production_Count[9], 0u);
  EXPECT_EQ(Fleet[1].Active, 1u);
  EXPECT_EQ(Fleet[1].Production_Count[9], 2u);
  for (i32 f = 0; f < 3; f++) Fleet[f].Active = 0;
  dir.leave();
}

TEST_F(GameKeys, TargetMemoryAndDisplaySwitches) {
  i32 other = wb_add_object(3, 1, 6);
  Object_Active[other] = 1;
  Object_Target[ship] = other;
  handle_game_key(553);   // Alt+3 keeps the target in slot 2
  EXPECT_EQ(Stored_Target[2], other);
  Object_Target[ship] = 0;
  handle_game_key('#');   // and # brings it back
  EXPECT_EQ(Object_Target[ship], other);
  Object_Target[ship] = 0;
  Object_Active[other] = 0;   // a remembered object out of play is not taken
  handle_game_key('#');
  EXPECT_EQ(Object_Target[ship], 0);

  i32 mode = Command_Menu_Mode;
  for (i32 k = 0; k < 3; k++) handle_game_key(19);
  EXPECT_EQ(Command_Menu_Mode, mode);
  i32 log = Debug_Log_On;
  handle_game_key(523);
  EXPECT_EQ(Debug_Log_On, 1 - log);
  handle_game_key(523);
  EXPECT_EQ(Debug_Log_On, log);
}

TEST_F(GameKeys, SpeedNudgesLeaveTheTurboFirst) {
  // 187 and 189 nudge by 2; a turbo speed drops to the maximum first.
  Object_Desired_Speed[ship] = 100;
  handle_game_key(187);
  EXPECT_EQ(Object_Desired_Speed[ship], 102);
  Object_Desired_Speed[ship] = 500;
  handle_game_key(189);
  EXPECT_EQ(Object_Desired_Speed[ship], 298);
  Object_Desired_Speed[ship] = -400;
  handle_game_key(187);
  EXPECT_EQ(Object_Desired_Speed[ship], -298);
  Match_Target_Speed = 1;
  handle_game_key(189);
  EXPECT_EQ(Match_Target_Speed, 0);
}

}  // namespace

namespace {

TEST_F(GameKeys, DetailPresetsStepRound) {
  Detail_Preset = 3;
  struct {
    i32 key, preset;
    u32 ship, object, background;
  } steps[] = {{'}', 1, 0, 0, 0}, {'}', 2, 1, 1, 0}, {'}', 3, 1, 1, 1}, {'}', 1, 0, 0, 0}, {'{', 3, 1, 1, 1}};
  for (const auto &s : steps) {
    handle_game_key(s.key);
    EXPECT_EQ(Detail_Preset, s.preset);
    EXPECT_EQ(Pilot.Settings[9], s.ship);
    EXPECT_EQ(Pilot.Settings[10], s.object);
    EXPECT_EQ(Pilot.Settings[11], s.background);
    EXPECT_EQ(Pilot.Settings[8], 4u);
    EXPECT_EQ(Pilot.Settings[5], 0u);
    EXPECT_EQ(Pilot.Video_Mode, 2u);
  }
}

}  // namespace
