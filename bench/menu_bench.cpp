// One frame of the start menu: the flight through the stars, six menu
// buttons, the race emblem's spinning ship and the light rig, then the
// screen update; built headlessly over the program's own start-up (kvtool
// sim's), with no frame pacing (no timer runs). Also given as a ratio to a
// memset of one 640 x 480 16-bit frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "bench/ring_start.h"
#include "bench/scratch.h"
#include "bench/memset_frame.h"
#include "game/neighbours.h"
#include "graphics/update.h"
#include "sim_run.h"
#include "game/gameloop.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "ui/dialog.h"
#include "ui/menus.h"
#include "ui/options.h"
#include "ui/presentation.h"
#include "world/menu3d.h"
#include "world/objbutton.h"
#include "world/objects.h"
#include "graphics/messages.h"

namespace fs = std::filesystem;

namespace {

bool Menu_Ready = false, Menu_Failed = false;
bool Started = false, Start_Failed = false;

// The program's start-up once, in a copy of the data.
bool start_up_once() {
  if (Started || Start_Failed) return Started;
  Started = bench_scratch::start_ring_in_data_copy("kvmenu-");
  Start_Failed = !Started;
  return Started;
}

bool build_start_menu() {
  if (Menu_Ready || Menu_Failed) return Menu_Ready;
  Menu_Failed = true;
  if (!start_up_once()) return false;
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

// Each pass: the screen's idle routine and the screen update.
void time_menu_frames(benchmark::State &state, void (*idle)()) {
  std::vector<u16> frame((size_t)640 * 480);
  Frame_Times times;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    idle();
    update_screen();
    auto t1 = std::chrono::steady_clock::now();
    state.PauseTiming();
    times.add(std::chrono::duration<double, std::nano>(t1 - t0).count(), frame);
    state.ResumeTiming();
  }
  times.report(state, frame);
}

void BM_StartMenuFrame(benchmark::State &state) {
  if (!build_start_menu()) {
    state.SkipWithError("the start menu could not be built");
    return;
  }
  time_menu_frames(state, menu_idle);
}
BENCHMARK(BM_StartMenuFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The help dialog as the start menu opens it: page 1 in its panel, the
// three page buttons; each pass is its idle (the backdrop and the menu
// scene) and the screen update.
bool build_help_dialog() {
  if (!start_up_once()) return false;
  Net_Game_State = 0;
  Help_Page = 1;
  begin_dialog(nullptr);
  set_font_mode1(6);
  set_help_text_colors();
  if (open_object_image("button1", 5, 0, 5, 5, 634, 385, Object_View_Parameters) == -1) return false;
  show_help_page(1);
  pop_graphic_output();
  set_menu_font();
  const i32 buttons[3][4] = {{73, 148, 2, 388}, {181, 256, 2, 383}, {389, 464, 1, 382}};
  for (const auto &b : buttons)
    create_object_button("button1", 5, 0, b[0], 396, b[1], 429, b[2], Game_Message(b[3]), nullptr, field_highlight,
                         0, 1);
  return Nof_Field == 3;
}

void BM_HelpDialogFrame(benchmark::State &state) {
  if (!build_help_dialog()) {
    state.SkipWithError("the help dialog could not be built");
    return;
  }
  time_menu_frames(state, game_menu_idle);
}
BENCHMARK(BM_HelpDialogFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
