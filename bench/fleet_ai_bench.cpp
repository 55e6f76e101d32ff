// The computer fleets' strategy on "FOURWAY" (four computer fleets of up
// to 200 units), started through kvtool sim's own start and steps, after a
// minute of play: (a) one driver pass with every task due and the areas of
// every fleet rebuilt, (b) the fleet AI's time per simulation step over a
// further minute of play, both against the memset of a 640 x 480 frame.
// The argument is the debug log: 0 off, 1 on (as the game starts).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fleet/fleet_ai.h"
#include "game/fleetrec.h"
#include "bench/scratch.h"
#include "graphics/messages.h"
#include "memset_frame.h"
#include "platform/timer.h"
#include "sim_run.h"
#include "world/objects.h"

namespace fs = std::filesystem;

namespace {

constexpr long MINUTE_OF_STEPS = 60 * 91 / 6;

double now_ns() {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The mission once per process, in a scratch copy of the data directory;
// false when it did not start.
bool Started = false, Start_Failed = false;
long Steps_Played = 0;

bool start_fourway() {
  if (Started || Start_Failed) return Started;
  Start_Failed = true;
  const std::string pattern = bench_scratch::make_data_copy("kvfourway-", KV_BENCH_DATA_DIR);
  if (pattern.empty()) return false;
  change_working_folder(pattern.c_str());
  Sim_Setup setup;
  setup.world = "FOURWAY";
  setup.fleets = "FOURWAY";
  setup.seed = 1;
  if (!sim_start(setup)) return false;
  for (long s = 0; s < MINUTE_OF_STEPS; ++s) sim_step(nullptr);
  Steps_Played = MINUTE_OF_STEPS;
  Started = true;
  Start_Failed = false;
  return true;
}

i32 fleet_units() {
  i32 n = 0;
  for (i32 f = 0; f < 4; ++f) n += static_cast<i32>(Fleet[f].Nof_Units);
  return n;
}

// Every task of every fleet due now, and the areas' timer run out.
void make_everything_due() {
  const u32 t = Game_Time.load();
  Fleet_Ai_Time = t - FLEET_AI_PERIOD - 1;
  Area_Rebuild_Time = t - AREA_REBUILD_PERIOD - 1;
  for (auto &f : Fleet)
    for (u32 p = 0; p < f.Nof_Task && p < static_cast<u32>(MAX_FLEET_TASKS); ++p) f.Task[p].Last_Run = t - 0x7FFFFFFFu / 2;
}

// Each iteration: before() untimed, one driver pass timed, after() untimed.
template <typename Before, typename After>
void time_driver_passes(benchmark::State &state, Before before, After after) {
  if (!start_fourway()) {
    state.SkipWithError("FOURWAY did not start");
    return;
  }
  const i32 saved_log = Debug_Log_On;
  Debug_Log_On = static_cast<i32>(state.range(0));
  std::vector<u16> frame(640 * 480);
  Frame_Times times;
  for (auto _ : state) {
    before();
    const double t0 = now_ns();
    run_fleet_ai();
    benchmark::ClobberMemory();
    const double ns = now_ns() - t0;
    state.SetIterationTime(ns * 1e-9);
    times.add(ns, frame);
    after();
  }
  times.report(state, frame);
  state.counters["units"] = fleet_units();
  Debug_Log_On = saved_log;
}

void BM_FleetAiPassAllDue(benchmark::State &state) {
  time_driver_passes(state, make_everything_due, [] {});
}

// The driver ahead of each step's own call, which then finds nothing due:
// its whole cost is timed here.
void BM_FleetAiPerStep(benchmark::State &state) {
  time_driver_passes(
      state, [] { Game_Time.fetch_add(6); },
      [] {
        Game_Time.fetch_sub(6);
        sim_step(nullptr);
        ++Steps_Played;
      });
}

}  // namespace

BENCHMARK(BM_FleetAiPassAllDue)->Arg(0)->Arg(1)->UseManualTime()->Iterations(20);
BENCHMARK(BM_FleetAiPerStep)->Arg(0)->Arg(1)->UseManualTime()->Iterations(MINUTE_OF_STEPS);
