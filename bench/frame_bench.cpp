// One whole frame of about 100 objects and 5,000 faces at 640 x 480: the
// collection, the sorts, the lighting and the software faces, also given as
// a ratio to a memset of one 640 x 480 16-bit frame measured in the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/angles.h"
#include "bench/ball_world.h"
#include "bench/memset_frame.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/video.h"
#include "world/frame.h"
#include "world/lighting.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/sort.h"
#include "world/trees.h"

namespace {

std::vector<u16> Screen(ball_world::W *ball_world::H);

void prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  ball_world::build(Screen);
}

void one_frame() {
  // the objects move every frame: their world coordinates are redone
  for (u32 o = 2; o < Nof_Universe_Object; ++o) Object_Transformed[o] = 0;
  collect_frame_objects();
  sort_visible_objects();
  build_face_draw_list();
  clear_window();
  sort_object_faces();
  update_static_lighting(2, (i32)Nof_Universe_Object - 1);
  draw_fake_background_faces();
  draw_scene_faces();
  draw_fake_foreground_faces();
}

// Argument: the lighting detail, 2 one brightness per face (flat), 4 one
// colour per vertex (Gouraud).
void BM_WholeFrame(benchmark::State &state) {
  prepare();
  Lighting_Mode = (i32)state.range(0);
  Frame_Times times;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    one_frame();
    benchmark::ClobberMemory();
    times.add(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count(), Screen);
  }
  times.report(state, Screen);
  state.counters["objects"] = Nof_Visible_Object;
  state.counters["faces"] = Nof_Face_Draw;
}

}  // namespace

BENCHMARK(BM_WholeFrame)->Arg(2)->Arg(4);
