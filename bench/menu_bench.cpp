// One frame of the start menu: the flight through the stars, six menu
// buttons, the race emblem's spinning ship and the light rig, then the
// screen update; built headlessly over the program's own start-up (kvtool
// sim's), with no frame pacing (no timer runs). Also given as a ratio to a
// memset of one 640 x 480 16-bit frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "bench/memset_frame.h"
#include "game/neighbours.h"
#include "graphics/update.h"
#include "sim_run.h"
#include "ui/dialog.h"
#include "ui/presentation.h"
#include "world/menu3d.h"
#include "world/objbutton.h"
#include "world/objects.h"

namespace fs = std::filesystem;

namespace {

bool Menu_Ready = false, Menu_Failed = false;

bool build_start_menu() {
  if (Menu_Ready || Menu_Failed) return Menu_Ready;
  Menu_Failed = true;
  std::string pattern = (fs::temp_directory_path() / "kvmenu-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return false;
  for (const auto &e : fs::directory_iterator(KV_BENCH_DATA_DIR))
    if (e.is_regular_file() && e.path().filename() != "error.out")
      fs::copy_file(e.path(), fs::path(pattern) / e.path().filename());
  fs::current_path(pattern);
  Sim_Setup setup;
  setup.world = "RING";
  if (!sim_start(setup)) return false;
  // The start menu's screen: six buttons down the middle and the race's
  // ship spinning in the corner.
  begin_dialog(nullptr);
  const i32 labels[6] = {1675, 1676, 16, 537, 1262, 17};
  for (i32 k = 0; k < 6; k++)
    create_object_button("button1", 5, 0, 90, 80 + 60 * k, 550, 120 + 60 * k, k == 0 ? 1 : 0, Game_Message(labels[k]),
                         nullptr, field_highlight, 0, 1);
  i32 before = Menu3d_Last_Object;
  create_object_image("KV", OBJECT_IMAGE_PLACE_ONLY, 0, 5, 5, 75, 75, Object_View_Parameters);
  if (Menu3d_Last_Object == before) return false;
  Object_Thrust_Yaw[Menu3d_Last_Object] = 600;
  Menu_Ready = true;
  Menu_Failed = false;
  return true;
}

void BM_StartMenuFrame(benchmark::State &state) {
  if (!build_start_menu()) {
    state.SkipWithError("the start menu could not be built");
    return;
  }
  std::vector<u16> frame((size_t)640 * 480);
  Frame_Times times;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    menu_idle();
    update_screen();
    auto t1 = std::chrono::steady_clock::now();
    state.PauseTiming();
    times.add(std::chrono::duration<double, std::nano>(t1 - t0).count(), frame);
    state.ResumeTiming();
  }
  times.report(state, frame);
}
BENCHMARK(BM_StartMenuFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
