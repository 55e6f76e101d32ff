// The mixer's slot loop: one pass over a block of 1,024 stereo 16-bit
// frames with 32 and 125 looping slots at frequencies 1,000 to 4,000. Given
// as a fraction of one core at 22,050 Hz (a pass every 1,024 frames, so
// 22,050 / 1,024 passes a second) and as a multiple of one memset of a
// 640 x 480 16-bit frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/memset_frame.h"
#include "sound/dsound.h"
#include "sound/mixer.h"
#include "sound/slots.h"

namespace {

std::vector<i16> Wave(22050);
std::vector<u16> Frame(640 * 480);
u8 Block[MIX_BLOCK_BYTES];

void prepare(int slots) {
  Sound_Channels = 2;
  Sound_Bytes_Per_Sample = 2;
  Sound_Rate = 22050;
  Master_Volume = 127;
  for (size_t i = 0; i < Wave.size(); i++) Wave[i] = (i16)((i * 2654435761u) >> 18) - 8192;
  for (int i = 0; i < NOF_SOUND_SLOTS; i++) {
    Sound_Slot_Record &s = Sound_Slot[i];
    bool on = i < slots;
    s.Data.store(on ? Wave.data() : nullptr);
    s.Length.store((u32)Wave.size() * 2);
    s.State.store(on ? 1 : 0);
    s.Kind.store(1);
    for (int side = 0; side < 2; side++) {
      i32 f = 1000 + (i * 3000 / NOF_SOUND_SLOTS) + side * 7;
      s.Frequency[side].store(f);
      s.Step[side].store(f * 512 / 2000 * 2);
      s.Volume[side].store(100 - side * 10);
      s.Position[side].store(i * 4099 % (22050 * 1024));
    }
  }
}

void BM_MixPass(benchmark::State &state) {
  int slots = (int)state.range(0);
  prepare(slots);
  Frame_Times times;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    memset(Block, 0, sizeof Block);
    for (int i = 0; i < slots; i++) mix_slot(Block, &Sound_Slot[i], 1024);
    benchmark::ClobberMemory();
    times.add(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count(), Frame);
  }
  times.report(state, Frame);
  // Percent of a core: seconds per pass x passes per second x 100.
  state.counters["core_percent_best"] = times.best * 1e-9 * (22050.0 / 1024) * 100;
  state.counters["core_percent_mean"] = times.total / times.n * 1e-9 * (22050.0 / 1024) * 100;
  for (int i = 0; i < NOF_SOUND_SLOTS; i++) Sound_Slot[i].State.store(0);
}

BENCHMARK(BM_MixPass)->Arg(32)->Arg(125);

}  // namespace
