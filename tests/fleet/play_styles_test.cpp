// The play styles' dialogs end when their view is left or when the game
// leaves play: a network game that starts again (a player joining, a new
// master) puts the state machine back to its waiting screen, and a
// command screen left open would go on running frames over it and keep
// the keys from the view the game starts in again.
#include <gtest/gtest.h>

#include "fleet/command.h"
#include "fleet/command_fixture.h"
#include "fleet/groups.h"
#include "fleet/map_layout.h"
#include "platform/startup.h"
#include "host/host.h"
#include "ui/dialog.h"

namespace {

class PlayStyles : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    saved_state_ = Background_Loop_State.load();
    saved_stage_ = MisLogicStg;
    // A mission running, no rebuild of the screen asked for.
    MisLogicStg = 4;
    Command_Menu_Rebuilds = 0;
    // A style that never ends stops the test at the quit flag.
    Command_Frame_Step = [] {
      if (++Frames >= 5) Quit_Flag = 1;
    };
    Frames = 0;
  }
  void TearDown() override {
    Command_Frame_Step = nullptr;
    Binocular_Style_Active = 0;
    Exit_Dialog = 0;
    Background_Loop_State = saved_state_;
    MisLogicStg = saved_stage_;
    Command_Menu_Rebuilds = 0;
    Quit_Flag = 0;
    Nof_Map_Layout = saved_layouts_;
    CommandTest::TearDown();
  }
  static inline int Frames = 0;
  i32 saved_state_ = 0, saved_stage_ = 0;
  i32 saved_layouts_ = Nof_Map_Layout;
};

TEST_F(PlayStyles, APointerFrameEndsTheStyleOutsidePlayOrItsView) {
  struct Case {
    i32 state, view, command, binocular, ends;
  } cases[] = {
      {28, 10, 1, 0, 0}, {28, 2, 0, 1, 0},   // in play, in its view: it goes on
      {27, 10, 1, 0, 1}, {27, 2, 0, 1, 1},   // the game starts again: the waiting screen
      {29, 10, 1, 0, 1},                     // the mission ends
      {28, 3, 1, 0, 1}, {28, 3, 0, 1, 1},    // another view was chosen
  };
  for (const Case &c : cases) {
    Background_Loop_State = c.state;
    Current_View = c.view;
    Command_Style_Active = c.command;
    Binocular_Style_Active = c.binocular;
    Exit_Dialog = 0;
    Frames = 0;
    command_pointer_frame();
    EXPECT_EQ(Exit_Dialog, c.ends) << c.state << " " << c.view;
  }
}

// Out of play the command style runs no pass at all: the state machine
// goes on to the waiting screen.
TEST_F(PlayStyles, TheCommandStyleRunsNothingOutOfPlay) {
  Nof_Map_Layout = 1;   // the layout is read: no file is needed
  Background_Loop_State = 27;
  Current_View = 10;
  play_game_command_style();
  EXPECT_EQ(Frames, 0);
  EXPECT_EQ(Quit_Flag, 0);
  EXPECT_EQ(Command_Style_Active, 0);
}

}  // namespace
