// CLASHC played with the mouse in this process, as kvtool sim --play-styles
// plays it: the command screen's dialogs run in state 28 and each game
// frame they ask for is one simulated step. Checks run at script times
// between the clicks of "CLASHC.KEY" (each act's purchases, pages,
// selection, sliders, orders and camera), the pointer presented with each
// frame is kept, and the binocular style runs from the flight view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fleet/command.h"
#include "fleet/fleetdef.h"
#include "fleet/groups.h"
#include "fleet/map_layout.h"
#include "fleet/neighbours.h"
#include "fleet/pointers.h"
#include "fleet/universe.h"
#include "game/camera.h"
#include "game/hits.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/predicates.h"
#include "graphics/draw2d.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/mouse.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "sim_run.h"
#include "support/log_file.h"
#include "support/recorder.h"
#include "support/scratch_dir.h"
#include "support/startup_state.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/hud.h"
#include "world/menu3d.h"
#include "world/objects.h"
#include "world/strategies.h"
#include "world/trees.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- the run

struct Check {
  u32 ms;
  std::function<void()> run;
};

struct Run_State {
  std::vector<Check> checks;
  size_t next = 0;
  long step = 0, max_steps = 3000;
  bool stopped = false, until_decided = false;
  // Run after every step, after the checks, until it sets watch_done.
  std::function<void()> watch;
  bool watch_done = false;
  // The pointer each frame chose before its step, with the script time up
  // to which the events had come; the pointer of each present (the edges
  // set theirs after the step), with the script time of its step.
  std::vector<std::pair<u32, i32>> chosen, presented;
  // Each renewal of the playground's bounds: the ticks since the one before.
  std::vector<u32> renewals;
  u32 last_bounds = 0;
  bool bounds_inside_start = true;
};
Run_State Play;

u32 step_ms(long step) { return static_cast<u32>(static_cast<u64>(step) * 6 * 1000 / 91); }

void bounds_watch() {
  if (Last_Bounds_Time != Play.last_bounds) {
    Play.renewals.push_back(Last_Bounds_Time - Play.last_bounds);
    Play.last_bounds = Last_Bounds_Time;
    for (i32 a = 0; a < 3; a++)
      if (Playground_Min[a] > Start_Playground_Min[a] || Playground_Max[a] < Start_Playground_Max[a])
        Play.bounds_inside_start = false;
  }
}

void run_step() {
  if (Play.stopped) return;
  Play.chosen.emplace_back(step_ms(Play.step), Pointer_No);
  Play.step++;
  const bool alive = sim_frame(nullptr, true);
  bounds_watch();
  const u32 ms = step_ms(Play.step);
  while (Play.next < Play.checks.size() && Play.checks[Play.next].ms <= ms) Play.checks[Play.next++].run();
  if (Play.watch && !Play.watch_done) Play.watch();
  const bool done = !Play.until_decided && Play.next >= Play.checks.size() && (!Play.watch || Play.watch_done);
  if (!alive || MisLogicStg >= 8 || Play.step >= Play.max_steps || done) {
    Play.stopped = true;
    Quit_Flag = 1;   // every loop of the dialogs ends on it
  }
}

void record_present() { Play.presented.emplace_back(step_ms(Play.step), Pointer_No); }

// The pointer last chosen (or presented) with the events before the script
// time ms.
i32 last_before(const std::vector<std::pair<u32, i32>> &list, u32 ms) {
  i32 p = -1;
  for (const auto &[t, pointer] : list)
    if (t < ms) p = pointer;
  return p;
}
i32 pointer_before(u32 ms) { return last_before(Play.chosen, ms); }
i32 presented_before(u32 ms) { return last_before(Play.presented, ms); }

void post_mouse(u32 message, u32 buttons, i32 x, i32 y) {
  host_post_message(message, buttons, host_mouse_lparam(x, y));
}

std::vector<i32> selection() {
  std::vector<i32> s;
  for (i32 i = 0; i < Nof_Selected_Unit && i < MAX_SELECTED_UNITS; i++) s.push_back(static_cast<i32>(Selected_Unit[i]));
  return s;
}

class CommandRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(dir.enter("kvcommandrun"));
    for (const auto &e : fs::directory_iterator(KV_BUILD_DATA_DIR))
      if (e.path().filename() != "error.out") fs::create_symlink(e.path(), fs::path(dir.path()) / e.path().filename());
    Play = Run_State{};
    // A menu scene an earlier test left open would be closed by the
    // command screen's first dialog, and its close sets the map's zoom:
    // the run begins as in a fresh process.
    end_menu3d();
  }
  void TearDown() override {
    Command_Frame_Step = nullptr;
    host_headless_set_present_hook(nullptr);
    end_startup_run();
    dir.leave();
  }
  // The script's lines up to the time until (all when 0), then extra lines.
  static std::string script(u32 until, const std::string &extra = "") {
    std::ifstream in("CLASHC.KEY");
    std::string line, out;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '#' && (until == 0 || std::strtoul(line.c_str(), nullptr, 10) <= until))
        out += line + "\n";
    return out + extra;
  }
  // Starts CLASHC with the script and plays the styles until the checks are
  // done, the mission is decided or the steps run out.
  void play(const std::string &key) {
    {
      std::ofstream("run.key") << key;
    }
    ASSERT_TRUE(host_script_open("run.key"));
    Sim_Setup s;
    s.world = "CLASHC";
    s.scripted = true;
    s.seed = 1;
    ASSERT_TRUE(sim_start(s)) << read_log_file();
    Play.last_bounds = Last_Bounds_Time;
    Command_Frame_Step = run_step;
    host_headless_set_present_hook(record_present);
    set_cursor_position(Graphic_Center_X, Graphic_Center_Y);
    Master_Determination_State = 5;   // one machine
    while (!Play.stopped && Quit_Flag != 1) {
      const long before = Play.step;
      if (Background_Loop_State.load() == 28 && (Current_View == 10 || Current_View == 2)) background_loop();
      if (Play.step == before) run_step();
      if (Background_Loop_State.load() != 28) break;
    }
    EXPECT_EQ(Play.next, Play.checks.size()) << "every check ran";
    EXPECT_FALSE(sim_failed());
  }
  void at(u32 ms, std::function<void()> f) { Play.checks.push_back({ms, std::move(f)}); }
  ScratchDir dir;
};

// ---------------------------------------------------------------- the command screen

TEST_F(CommandRun, EachActOfTheScriptLeavesItsValues) {
  const Fleet_Record &f = Fleet[0];
  i64 start_credits = 0, price = 0;
  at(900, [&] {
    ASSERT_EQ(Current_View, 10);
    ASSERT_EQ(Player_Fleet, 0u);
    ASSERT_EQ(Command_Panel_Page, 0);
    start_credits = f.Cdt_Left;
    price = slot_unit_cost(0, 1);
    ASSERT_GT(price, 0);
    ASSERT_GT(start_credits, 3 * price);
    EXPECT_EQ(f.Production_Count[1], 0u);
    EXPECT_EQ(f.Production_Max[1], 0u);
  });
  // (a) Page 0: two left clicks, a right click, three Ctrl+left, one Ctrl+right.
  at(1350, [&] { EXPECT_EQ(f.Production_Count[1], 1u); });
  at(1650, [&] {
    EXPECT_EQ(f.Production_Count[1], 2u);
    EXPECT_EQ(f.Cdt_Left, start_credits - 2 * price);
  });
  at(1950, [&] {
    EXPECT_EQ(f.Production_Count[1], 1u);
    EXPECT_EQ(f.Cdt_Left, start_credits - price) << "the refund gives the price back";
  });
  at(2650, [&] { EXPECT_EQ(f.Production_Max[1], 3u); });
  at(2950, [&] {
    EXPECT_EQ(f.Production_Max[1], 2u);
    EXPECT_EQ(f.Production_Count[1], 1u) << "Ctrl buys nothing";
  });
  // (b) The upgrade page, upgrade 2's level 2, the sub-pages, the other pages.
  at(3850, [&] { EXPECT_EQ(Command_Panel_Page, 3); });
  at(4400, [&] {
    EXPECT_EQ(f.Upgrade_Done[2][0], 2u);
    EXPECT_GT(slot_unit_cost(0, 1), price) << "the upgrade is in the price";
  });
  at(4850, [&] { EXPECT_EQ(Command_Panel_Page, 4); });
  at(5350, [&] { EXPECT_EQ(Command_Panel_Page, 5); });
  at(5850, [&] { EXPECT_EQ(Command_Panel_Page, 1); });
  at(6350, [&] { EXPECT_EQ(Command_Panel_Page, 2); });
  at(6850, [&] {
    EXPECT_EQ(Command_Panel_Page, 0);
    // Page 0's unit button shows the new price.
    const std::string wanted = "(" + std::to_string(slot_unit_cost(0, 1)) + ")";
    bool shown = false;
    for (i32 k = 0; k < Nof_Field; k++)
      if (Field[k].Button_Of_Field_No == 1 && Field[k].Description[0] &&
          std::string(Field[k].Description).find(wanted) != std::string::npos)
        shown = true;
    EXPECT_TRUE(shown) << wanted;
  });
  // (c) The drag over the own start units, then the two sliders.
  std::vector<i32> chosen;
  at(7800, [&] {
    chosen = selection();
    ASSERT_GE(chosen.size(), 2u);
    for (i32 u : chosen) EXPECT_EQ(Object_Fleet_No[u], 0) << u;
  });
  at(8350, [&] {
    EXPECT_EQ(Order_Combat_Mode, 3);
    for (i32 u : chosen) EXPECT_EQ(Object_Combat_Mode[u], 3) << u;
  });
  at(8850, [&] {
    EXPECT_EQ(Order_Acceptable_Damage, 80);
    for (i32 u : chosen) EXPECT_EQ(Object_Acceptable_Damage[u], 80) << u;
  });
  // (d) Go there, patrol, stay, the attack on the gate.
  at(9400, [&] {
    EXPECT_EQ(pointer_before(9100), 8) << "over the plane with a selection";
    for (i32 u : chosen) EXPECT_EQ(Object_Strategy[u], STRATEGY_GO_TO_POINT) << u;
  });
  at(10200, [&] { EXPECT_EQ(Command_Mode, 5); });
  at(11600, [&] {
    EXPECT_EQ(pointer_before(10400), 5) << "patrol mode over the plane";
    for (i32 u : chosen) EXPECT_EQ(Object_Strategy[u], STRATEGY_PATROL) << u;
  });
  // Stay: from patrolling to holding where they are and firing.
  at(11900, [&] {
    for (i32 u : chosen) EXPECT_EQ(Object_Strategy[u], STRATEGY_PATROL) << u;
  });
  at(12300, [&] {
    for (i32 u : chosen)
      EXPECT_TRUE(Object_Strategy[u] == STRATEGY_STAY || Object_Strategy[u] == STRATEGY_HOLD_AND_FIRE) << u;
  });
  at(13100, [&] { EXPECT_EQ(Command_Mode, 0); });
  // The radar click: the camera's target is the click's offset from the
  // radar's centre, in radar units, turned by the heading.
  at(13680, [&] {
    const Window &w = Window_Table[9];
    const double dx = (150.0 - w.Center_X) * Radar_Scale, dz = (w.Center_Y - 138.0) * Radar_Scale;
    const double m[9] = {Heading_Matrix[0] / 1073741824.0, Heading_Matrix[1] / 1073741824.0,
                         Heading_Matrix[2] / 1073741824.0, Heading_Matrix[3] / 1073741824.0,
                         Heading_Matrix[4] / 1073741824.0, Heading_Matrix[5] / 1073741824.0,
                         Heading_Matrix[6] / 1073741824.0, Heading_Matrix[7] / 1073741824.0,
                         Heading_Matrix[8] / 1073741824.0};
    EXPECT_NEAR(Scene_Camera_Target[0], m[0] * dx + m[2] * dz, 2.0);
    EXPECT_NEAR(Scene_Camera_Target[2], m[6] * dx + m[8] * dz, 2.0);
  });
  i32 gate = 0;
  u32 gate_fleet = 0;
  i64 gate_credits = 0;
  at(14250, [&] {
    gate = Pointed_Unit;
    ASSERT_TRUE(gate >= 2 && gate < static_cast<i32>(Nof_Universe_Object));
    gate_fleet = Object_Fleet_No[gate];
    EXPECT_NE(gate_fleet, 0u) << "an enemy's";
    gate_credits = Fleet[gate_fleet].Cdt_Left;
  });
  at(15000, [&] {
    EXPECT_EQ(pointer_before(14300), 0) << "attack mode over the gate";
    i32 on_gate = 0;
    for (i32 u : chosen) on_gate += Object_Target[u] == gate ? 1 : 0;
    EXPECT_GT(on_gate, 0);
  });
  at(40000, [&] { EXPECT_LT(Fleet[gate_fleet].Cdt_Left, gate_credits) << "hits cost the gate's fleet credits"; });
  // (e) The sliders, a right-button drag, Space.
  i32 fov = 0, zoom = 0, heading = 0;
  at(61900, [&] {
    ASSERT_EQ(Current_View, 10);
    fov = Map_View_Fov, zoom = Map_Zoom_Index;
  });
  at(62400, [&] { EXPECT_NE(Map_View_Fov, fov); });
  at(62900, [&] {
    EXPECT_NE(Map_Zoom_Index, zoom);
    zoom = Map_Zoom_Index;
    heading = Scene_Camera_Heading;
  });
  at(63600, [&] {
    EXPECT_EQ(pointer_before(63400), 11) << "the right button";
    EXPECT_NE(Map_Zoom_Index, zoom) << "the drag down zooms";
    EXPECT_NE(Scene_Camera_Heading, heading) << "the drag sideways turns";
  });
  // Space: the camera on the next own unit (which flies on meanwhile).
  i32 cycled = 0;
  at(63700, [&] { cycled = Last_Cycled_Unit; });
  at(63890, [&] {
    const i32 u = Last_Cycled_Unit;
    ASSERT_TRUE(u >= 2 && u < static_cast<i32>(Nof_Universe_Object));
    EXPECT_NE(u, cycled);
    EXPECT_EQ(Object_Fleet_No[u], 0);
    EXPECT_NEAR(Scene_Camera_Target[0], Object_Position[u][0], 1000);
    EXPECT_NEAR(Scene_Camera_Target[2], Object_Position[u][2], 1000);
  });
  // (f) The attacks go on until the mission is won.
  Play.until_decided = true;
  ASSERT_NO_FATAL_FAILURE(play(script(0)));
  EXPECT_EQ(MisLogicStg, 8u);
  EXPECT_EQ(Mission_Result, 1u);
  EXPECT_LE(Play.step, 3000);
  // The bounds are renewed every 5,461 ticks or more (six ticks a step),
  // and never shrink inside the box of the start.
  ASSERT_FALSE(Play.renewals.empty());
  for (u32 r : Play.renewals) {
    EXPECT_GE(r, 5461u);
    EXPECT_LT(r, 5461u + 6);
  }
  EXPECT_TRUE(Play.bounds_inside_start);
}

// The pointers the script does not show: the four edges and a repair
// offered to a unit that needs none.
TEST_F(CommandRun, TheEdgesAndAFullUnitShowTheirPointers) {
  const std::string extra =
      "8000 mouse move 320 0\n8400 mouse move 320 479\n8800 mouse move 0 240\n9200 mouse move 639 240\n"
      "9600 mouse move 420 250\n9700 key down 82\n9750 key up 82\n";
  i32 full = 0;
  at(9900, [&] {
    EXPECT_EQ(presented_before(8400), 13);
    EXPECT_EQ(presented_before(8800), 14);
    EXPECT_EQ(presented_before(9200), 15);
    EXPECT_EQ(presented_before(9600), 16);
    ASSERT_EQ(Command_Mode, 6);
    // An own unit at full energy under the view.
    const Window &w = Window_Table[10];
    for (i32 o = 2; o < static_cast<i32>(Nof_Universe_Object) && !full; o++)
      if (Object_Active[o] == 1 && Object_Fleet_No[o] == 0 && Object_Parent[o] == -32768 && Object_Screen_Size[o] > 0 &&
          Object_Energy[o] >= Object_Max_Energy[o] && Object_Screen_X[o] > w.Left + 40 && Object_Screen_X[o] < w.Right - 40 &&
          Object_Screen_Y[o] > w.Top + 40 && Object_Screen_Y[o] < w.Bottom - 40)
        full = o;
    ASSERT_NE(full, 0);
    post_mouse(HOST_WM_MOUSEMOVE, 0, Object_Screen_X[full], Object_Screen_Y[full]);
  });
  at(10300, [&] {
    EXPECT_EQ(Pointed_Unit, full);
    EXPECT_EQ(pointer_before(10300), 12) << "nothing to repair";
  });
  ASSERT_NO_FATAL_FAILURE(play(script(7700, extra)));
}

// ---------------------------------------------------------------- the binocular style

TEST_F(CommandRun, TheBinocularStyleRunsFromTheFlightView) {
  // The drag selects the own start units; Escape to the ship, Space to the
  // look-around view.
  const std::string key =
      "1000 mouse move 310 222\n1100 mouse down left\n1200 mouse move 350 235\n1300 mouse move 420 250\n"
      "1400 mouse move 500 268\n1600 mouse up left\n2000 key down 27\n2100 key up 27\n"
      "2600 key down 32\n2700 key up 32\n";
  const i32 cx = Graphic_Center_X, cy = Graphic_Center_Y;
  std::vector<i32> chosen;
  at(1900, [&] {
    chosen = selection();
    ASSERT_GE(chosen.size(), 2u);
  });
  enum Phase { WAIT, TURN, AIM, PRESS, RELEASE, ATTACKED, PITCH, BACK, DONE };
  Phase phase = WAIT;
  i32 frames = 0, enemy = 0;
  std::vector<i32> pitches;
  Service_Recorder rec;
  at(3000, [&] {
    ASSERT_EQ(Current_View, 2);
    EXPECT_EQ(Binocular_Style_Active, 1u);
    EXPECT_EQ(Command_Style_Active, 0u);
    rec.clear();
    post_mouse(HOST_WM_RBUTTONDOWN, HOST_MK_RBUTTON, cx, cy);
    phase = TURN;
    frames = 0;
  });
  auto enemy_in_sight = [] {
    for (i32 o = 2; o < static_cast<i32>(Nof_Universe_Object); o++)
      if (Object_Active[o] == 1 && Object_Parent[o] == -32768 && Object_Screen_Size[o] >= 2 &&
          Object_Screen_X[o] > 60 && Object_Screen_X[o] < Graphic_Max_X - 60 && Object_Screen_Y[o] > 60 &&
          Object_Screen_Y[o] < Graphic_Max_Y - 60 && is_enemy_of_player_or_light(o))
        return o;
    return 0;
  };
  // The right button held: a move down narrows the view, sideways turns
  // it (8 yaw units a pixel), until an enemy is in sight.
  Play.watch = [&] {
    frames++;
    switch (phase) {
      case WAIT: break;
      case TURN:
        if (frames > 3 && (enemy = enemy_in_sight()) != 0) {
          post_mouse(HOST_WM_RBUTTONUP, 0, cx, cy);
          bool split = false, yaw = false;
          for (const auto &c : rec.calls_of("move_view_split")) split |= c.args == std::vector<i32>{-20};
          for (const auto &c : rec.calls_of("rotate_map_camera")) yaw |= c.args == std::vector<i32>{0, 240};
          EXPECT_TRUE(split);
          EXPECT_TRUE(yaw);
          EXPECT_EQ(Play.chosen.back().second, 11) << "the right button's pointer";
          phase = AIM;
        } else if (frames > 600) {
          ADD_FAILURE() << "no enemy came in sight";
          phase = DONE;
          Play.watch_done = true;
        } else {
          post_mouse(HOST_WM_MOUSEMOVE, HOST_MK_RBUTTON, cx + 30, frames <= 3 ? cy + 20 : cy);
        }
        break;
      case AIM:
        post_mouse(HOST_WM_MOUSEMOVE, 0, Object_Screen_X[enemy], Object_Screen_Y[enemy]);
        phase = PRESS;
        break;
      case PRESS:
        post_mouse(HOST_WM_LBUTTONDOWN, HOST_MK_LBUTTON, Object_Screen_X[enemy], Object_Screen_Y[enemy]);
        phase = RELEASE;
        break;
      case RELEASE:
        post_mouse(HOST_WM_LBUTTONUP, 0, Object_Screen_X[enemy], Object_Screen_Y[enemy]);
        phase = ATTACKED;
        frames = 0;
        break;
      case ATTACKED:
        if (frames < 4) break;
        {
          i32 on_enemy = 0;
          for (i32 u : chosen) on_enemy += Object_Target[u] == enemy ? 1 : 0;
          EXPECT_GT(on_enemy, 0) << "the click on the enemy attacks";
        }
        post_mouse(HOST_WM_MOUSEMOVE, 0, cx, 0);
        phase = PITCH;
        frames = 0;
        break;
      case PITCH:
        // The top edge raises the pitch by 7371 / (9 r) a frame, r the
        // view's field of view against its widest, 1..5.
        if (frames >= 3) pitches.push_back(Binocular_Pitch);
        if (frames < 7) break;
        {
          const double span = Graphic_Width * 832.0 / 640;
          const i32 r = std::clamp(static_cast<i32>(Full_View_Fov * 5 / span), 1, 5);
          for (size_t k = 1; k < pitches.size(); k++)
            EXPECT_EQ(static_cast<u16>(pitches[k] - pitches[k - 1]), 7371 / (9 * r)) << k;
        }
        post_mouse(HOST_WM_MOUSEMOVE, 0, cx, cy);
        host_post_message(HOST_WM_KEYDOWN, 32, host_key_lparam(1, 57, false, false, false));
        phase = BACK;
        frames = 0;
        break;
      case BACK:
        if (frames == 1) host_post_message(HOST_WM_KEYUP, 32, host_key_lparam(1, 57, false, false, true));
        if (frames < 5) break;
        EXPECT_EQ(Current_View, 3) << "Space goes back";
        EXPECT_EQ(Binocular_Style_Active, 0u);
        phase = DONE;
        Play.watch_done = true;
        break;
      case DONE:
        Play.watch_done = true;
        break;
    }
  };
  ASSERT_NO_FATAL_FAILURE(play(key));
  EXPECT_EQ(phase, DONE);
}

}  // namespace
