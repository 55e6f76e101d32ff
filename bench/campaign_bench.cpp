// The campaign screens' costs over the program's own start-up (kvtool
// sim's), given as a ratio to a memset of one 640 x 480 16-bit frame: the
// sector map with all 18 sectors placed and pictured, and one run of a
// briefing script resumed past 60 lines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ring_start.h"
#include "bench/scratch.h"
#include "bench/memset_frame.h"
#include "fleet/groups.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/library.h"
#include "platform/timer.h"
#include "sim_run.h"
#include "ui/briefing.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "ui/sectormap.h"
#include "graphics/messages.h"

namespace fs = std::filesystem;

namespace {

bool Started = false, Start_Failed = false;

// The game started once over a copy of the built data, the campaign
// folder linked.
bool start_game() {
  if (Started || Start_Failed) return Started;
  Started = bench_scratch::start_ring_in_data_copy("kvcampaign-");
  Start_Failed = !Started;
  return Started;
}

// Eighteen missions open to race 0, each with one of our pictures, placed
// on its map; the current mission in the middle row.
bool fill_sector_map() {
  get_list_of_mission();
  load_mission_pictures();
  if (Mission[0].Image_No < 0) return false;
  for (i32 m = 0; m < 18; m++) {
    Mission[m].Defined = 1;
    for (i32 r = 0; r < 4; r++) Mission[m].Race[r] = r == 0 ? 1 : 0;
    Mission[m].Image_No = Mission[m % 8].Image_No;
    snprintf(Mission[m].Title[0], sizeof Mission[m].Title[0], "Sector %d", m + 1);
  }
  Pilot.Campaign_Race = 0;
  place_campaign_missions(0);
  Pilot.Mission_No = 8;
  return true;
}

void BM_SectorMap18(benchmark::State &state) {
  if (!start_game() || !fill_sector_map()) {
    state.SkipWithError("the sector map could not be set up");
    return;
  }
  set_graphic_output_to_screen();
  std::vector<u16> frame((size_t)640 * 480);
  Frame_Times times;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    draw_sector_map();
    auto t1 = std::chrono::steady_clock::now();
    state.PauseTiming();
    times.add(std::chrono::duration<double, std::nano>(t1 - t0).count(), frame);
    state.ResumeTiming();
  }
  times.report(state, frame);
}
BENCHMARK(BM_SectorMap18)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// A script of 60 lines of camera statements, then a line of statements
// ending in a wait: each run opens it, passes over the 60 lines and runs
// the last line to its wait.
bool write_long_script(std::string *name) {
  *name = "BENCH.BRI";   // in the game's folder
  FILE *f = fopen(name->c_str(), "w");
  if (!f) return false;
  for (i32 k = 0; k < 60; k++) fprintf(f, "CAMERA_ANGLE %d %d CAMERA_DISTANCE %d\n", 100 + k, 200 + k, 9000 + k);
  fprintf(f, "CAMERA_LOOK_AT 1000 2000 3000 CAMERA_ANGLE 512 1024 CAMERA_DISTANCE 12000 DELAY 5000\n");
  fprintf(f, "EXIT\n");
  fclose(f);
  return true;
}

void BM_BriefingResumedPast60Lines(benchmark::State &state) {
  std::string name;
  if (!start_game() || !write_long_script(&name)) {
    state.SkipWithError("the briefing could not be set up");
    return;
  }
  snprintf(Briefing_Script_Name, sizeof Briefing_Script_Name, "%s", name.c_str());
  reset_briefing_state();
  Overview_Camera_On = 1;
  std::vector<u16> frame((size_t)640 * 480);
  Frame_Times times;
  for (auto _ : state) {
    Briefing_Resume_Line = 61;
    Briefing_Wait = 0;
    Briefing_Ended = 0;
    auto t0 = std::chrono::steady_clock::now();
    run_briefing_script();
    auto t1 = std::chrono::steady_clock::now();
    state.PauseTiming();
    if (Briefing_Resume_Line != 62 || Briefing_Wait != 1) {
      state.SkipWithError("the script did not stop at its wait");
      break;
    }
    times.add(std::chrono::duration<double, std::nano>(t1 - t0).count(), frame);
    state.ResumeTiming();
  }
  times.report(state, frame);
}
BENCHMARK(BM_BriefingResumedPast60Lines)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
