// A view change over 2,000 ships: F1 from the cockpit to the map and Escape
// back, each with the views' set-up of the next frame (the map's layout
// file read, the cockpit's definition read and its models searched among
// the objects). Not a per-frame path: the best and the mean are reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "bench/ai_world.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "fleet/neighbours.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "ui/pilot.h"
#include "ui/views.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "graphics/messages.h"

namespace fs = std::filesystem;

namespace {

constexpr i32 SHIPS = 2000, SIDE = 45, SPACING = 3000, FIGHTER = 151;

double now_ns() {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The layout and cockpit files in a scratch folder of their own, the log
// written there.
bool enter_scratch_folder() {
  std::string pattern = (fs::temp_directory_path() / "kvviews-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return false;
  for (const char *name : {"rac1map.def", "rac1cp1.def"})
    fs::copy_file(fs::path(KV_BENCH_DATA_DIR) / name, fs::path(pattern) / name);
  change_working_folder(pattern.c_str());
  return true;
}

void build_ships() {
  reset_ai_world();
  init_definition_reader();
  register_definition_keywords();
  First_System_Object = 2;
  for (i32 k = 0; k < SHIPS; ++k) {
    const i32 o = 2 + k;
    init_object_defaults(o);
    Object_Type_No[o] = FIGHTER;
    Object_Class[o] = 6;
    Object_Fleet_No[o] = static_cast<u8>(k & 1);
    Object_Active[o] = 1;
    Write_Rayon[o] = 300;
    Write_Position[o][0] = (k % SIDE) * SPACING;
    Write_Position[o][2] = (k / SIDE) * SPACING;
  }
  Nof_Universe_Object = 2 + SHIPS;
  Player_Object = 2;
  Player_Fleet = 0;
  Player_Race = 0;
  Pilot.Start_View = 3;
  Net_Game_State = 3;
  GamLogic = 0;
}

void BM_ViewChangeMapAndBack(benchmark::State &state) {
  const fs::path saved = fs::current_path();
  if (!enter_scratch_folder()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  build_ships();
  Current_View = 3;
  draw_views(1);
  double best = 1e30, total = 0;
  long n = 0;
  for (auto _ : state) {
    const double t0 = now_ns();
    handle_game_key(315);   // F1
    draw_views(1);
    handle_map_key(27);     // Escape
    draw_views(1);
    benchmark::ClobberMemory();
    const double ns = now_ns() - t0;
    state.SetIterationTime(ns * 1e-9);
    best = std::min(best, ns);
    total += ns;
    ++n;
  }
  state.counters["best_ms"] = best * 1e-6;
  state.counters["mean_ms"] = n ? total / n * 1e-6 : 0;
  state.counters["view"] = Current_View;
  const fs::path scratch = fs::current_path();
  change_working_folder(saved.c_str());
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

}  // namespace

BENCHMARK(BM_ViewChangeMapAndBack)->UseManualTime()->Iterations(200);
