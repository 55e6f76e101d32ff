// One command-screen frame without simulation steps: 200 live root units
// of the player's fleet in the map's view window, 24 of one slot selected
// and one under the pointer; their frames, the status line, page 0's
// readouts with ten slots producing, the pointer step, the present.
// Argument 0 draws the 3D view under them (the whole-frame world of balls),
// 1 leaves it out.
// Times as a multiple of one memset of a 640 x 480 16-bit frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ball_world.h"
#include "bench/memset_frame.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "fleet/command.h"
#include "fleet/groups.h"
#include "fleet/map_layout.h"
#include "fleet/neighbours.h"
#include "fleet/pointers.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "ui/map_layout.h"
#include "world/frame.h"
#include "world/sort.h"

namespace fs = std::filesystem;

namespace {

constexpr i32 UNITS = 200, FIGHTER = 151;

std::vector<u16> Screen(ball_world::W *ball_world::H), Front(ball_world::W *ball_world::H);
i32 First_Unit = 0;

bool enter_data() {
  std::string pattern = (fs::temp_directory_path() / "kvcommandbench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return false;
  for (const auto &e : fs::directory_iterator(KV_BENCH_DATA_DIR))
    if (e.path().filename() != "error.out") fs::create_symlink(e.path(), fs::path(pattern) / e.path().filename());
  fs::current_path(pattern);
  Debug_Log_On = 0;
  init_definition_reader();
  if (Nof_Language_Definition == 0) register_definition_keywords();
  for (i32 f = 1; f <= 7; f++) load_font(f);
  return true;
}

// Where the view drew the units: they have no models, so the 3D pass
// clears their screen places and each frame puts them back.
void place_units() {
  const Window &w = Window_Table[10];
  for (i32 k = 0; k < UNITS; ++k) {
    const i32 o = First_Unit + k;
    Object_Screen_Size[o] = 14;
    Object_Screen_X[o] = w.Left + 10 + (k % 20) * 21;
    Object_Screen_Y[o] = w.Top + 10 + (k / 20) * 38;
  }
}

bool prepare() {
  static i32 done = 0;
  if (done) return done == 1;
  done = 2;
  ball_world::build(Screen);
  if (!enter_data()) return false;
  std::memset(&Map_Layout, 0, sizeof Map_Layout);
  if (!load_map_layout_file("rac1map.def")) return false;
  set_window_corners(10, 0, Map_Layout.View_Area[0], Map_Layout.View_Area[1], Map_Layout.View_Area[2],
                     Map_Layout.View_Area[3], 0);
  View_Window = 10;
  Current_View = 10;
  Player_Fleet = 0;
  Player_Race = 0;
  Pilot_Level = 10;
  // The units over the view window, in rows, each a fighter of slot 1.
  First_Unit = static_cast<i32>(Nof_Universe_Object);
  for (i32 k = 0; k < UNITS; ++k) {
    const i32 o = static_cast<i32>(Nof_Universe_Object++);
    init_object_defaults(o);
    Object_Type_No[o] = FIGHTER;
    Object_Class[o] = 6;
    Object_Fleet_No[o] = 0;
    Object_Active[o] = 1;
    Object_Parent[o] = -32768;
    Object_Unit_No[o] = 1;
    Object_Unit_Type[o] = 1;
    Object_Max_Energy[o] = 1000;
    Object_Energy[o] = 400 + k;
  }
  place_units();
  First_System_Object = static_cast<u32>(First_Unit);
  clear_selection();
  for (i32 k = 0; k < MAX_SELECTED_UNITS; ++k) select_unit(First_Unit + 3 * k);
  // Ten slots producing.
  Fleet_Record &f = Fleet[0];
  f.Active = 1;
  f.Cdt_Left = 123456;
  for (i32 s = 0; s < NOF_FLEET_SLOTS; ++s) {
    f.Build_Limit[s] = 1;
    f.Unit_Object_No[s] = static_cast<u32>(First_Unit + s);
    f.Production_Count[s] = 1 + s % 3;
    f.Production_Max[s] = s % 4;
    f.Production_Start[s] = 0;
  }
  f.Storage_Capacity[0] = f.Storage_Capacity[1] = 1000;
  f.Storage[0] = 300, f.Storage[1] = 700;
  Mouse_State.X = Object_Screen_X[First_Unit + 45] + 3;
  Mouse_State.Y = Object_Screen_Y[First_Unit + 45] + 2;
  Command_Mode = 0;
  done = 1;
  return true;
}

void view_frame() {
  for (u32 o = 2; o < static_cast<u32>(First_Unit); ++o) Object_Transformed[o] = 0;
  set_graphic_output(reinterpret_cast<u8 *>(Screen.data()), ball_world::W, ball_world::H, ball_world::W * 2);
  select_window(10);
  collect_frame_objects();
  sort_visible_objects();
  build_face_draw_list();
  clear_window();
  sort_object_faces();
  draw_fake_background_faces();
  draw_scene_faces();
  draw_fake_foreground_faces();
}

void command_overlay() {
  Pointed_Unit = nearest_unit_to_pointer();
  locate_pointer_on_plane(Pointer_Plane_Point);
  choose_command_pointer();
  set_graphic_output(reinterpret_cast<u8 *>(Screen.data()), ball_world::W, ball_world::H, ball_world::W * 2);
  select_window(10);
  draw_unit_frames();
  draw_player_status_line();
  set_graphic_output(reinterpret_cast<u8 *>(Screen.data()), ball_world::W, ball_world::H, ball_world::W * 2);
  draw_command_panels();
  update_pointer_image();
  // The present: the back buffer copied to the front, as the headless
  // display does.
  std::copy(Screen.begin(), Screen.end(), Front.begin());
}

void BM_CommandFrame(benchmark::State &state) {
  const fs::path saved = fs::current_path();
  if (!prepare()) {
    state.SkipWithError("no data");
    return;
  }
  const bool with_view = state.range(0) == 0;
  Frame_Times times;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (with_view) view_frame();
    place_units();
    command_overlay();
    Game_Time += 6;
    benchmark::ClobberMemory();
    times.add(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count(), Screen);
  }
  times.report(state, Screen);
  state.counters["pointed"] = Pointed_Unit;
  state.counters["selected"] = Nof_Selected_Unit;
  fs::current_path(saved);
}

}  // namespace

BENCHMARK(BM_CommandFrame)->Arg(0)->Arg(1);
