// The application's states: the moves each step makes, on the headless
// host with a world from the world builder.
#include <gtest/gtest.h>

#include "game/frame.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "host/host.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "support/scratch_dir.h"
#include "support/world_builder.h"
#include "world/objects.h"
#include "world/slots.h"

namespace {

struct States : ::testing::Test {
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    wb_reset_world();
    build_identity_matrix();
    Network_Mode = 0;
    MultiplayerStage = 19;
    Master_Determination_State = 5;
    MisLogicStg = 7;
    Net_Game_State = 3;
    GamLogic = 0;
    Paused = 0;
    Current_View = 3;
    Player_Object = 0;
    Pending_Steps = 0;
  }
  i32 add_ship() {
    i32 s = wb_add_object(3, 1, 151);
    Object_Active[s] = 1;
    Object_Parent[s] = ROOT_PARENT;
    Object_Class[s] = 6;
    Player_Object = static_cast<u32>(s);
    return s;
  }
  static i32 step(i32 state) {
    Background_Loop_State = state;
    background_loop();
    return Background_Loop_State.load();
  }
};

TEST_F(States, FromStartUpToTheStartMenu) {
  EXPECT_EQ(step(0), 4);
  EXPECT_EQ(step(4), 5);
  EXPECT_EQ(step(29), 30);
  EXPECT_EQ(step(26), 26);
  EXPECT_EQ(MultiplayerStage, 0);   // an intro scene only stops the game's stage
  EXPECT_EQ(step(17), 17);          // an unknown state does nothing
}

TEST_F(States, PreparePlayEntersPlayOnceTheGameRuns) {
  MultiplayerStage = 18;
  EXPECT_EQ(step(27), 27);   // waits while the game is not running
  MultiplayerStage = 19;
  Paused = 1;
  EXPECT_EQ(step(27), 28);
  EXPECT_EQ(Paused, 0);        // the game screen clears the pause
  EXPECT_EQ(Redraw_All, 1u);
  EXPECT_EQ(Current_View, 10);   // the start view of a battle
  MisLogicStg = 7;
  step(27);
  EXPECT_EQ(MisLogicStg, 4);   // a running stage 7 is entered as 4
}

TEST_F(States, AMissionFinishedBeforePlayNeverEntersIt) {
  i32 s = add_ship();
  MisLogicStg = 10;
  EXPECT_EQ(step(27), 29);
  EXPECT_EQ(Object_Active[s], 0);
}

TEST_F(States, PlayOnlyWhileTheGameRuns) {
  i32 s = add_ship();
  MultiplayerStage = 20;
  MisLogicStg = 10;
  EXPECT_EQ(step(28), 28);   // not running: nothing at all happens
  EXPECT_EQ(Player_Object, static_cast<u32>(s));
  MultiplayerStage = 19;
  Master_Determination_State = 2;   // no frame while the election is open,
  u32 frames = Frame_No;
  EXPECT_EQ(step(28), 29);          // but a finished mission still ends
  EXPECT_EQ(Frame_No, frames);
  EXPECT_EQ(Player_Object, 0u);
  Master_Determination_State = 5;
  MisLogicStg = 7;
  Current_View = 3;
  EXPECT_EQ(step(28), 28);
  EXPECT_EQ(Frame_No, frames + 1);   // one game frame
}

TEST_F(States, ResultPagesGoOnToTheNextMission) {
  // The results write the score file in the working folder.
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.enter("kvstates"));
  // A quit ends the pages' dialog at once.
  Quit_Flag = 1;
  EXPECT_EQ(step(31), 32);
  Quit_Flag = 0;
  dir.leave();
}

}  // namespace
