// Rasteriser speed, each case also given as a ratio to a memset of one
// 640 x 480 16-bit frame measured in the same run (the write limit).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "bench/memset_frame.h"
#include "graphics/imagedraw.h"
#include "graphics/library.h"
#include "graphics/raster.h"
#include "platform/display.h"
#include "world/lighting.h"
#include "world/pools.h"

namespace {

// Times draw_polygon on a 640 x 480 16-bit buffer: flat, shaded and textured full-screen quads,
// then a batch of small triangles. A case hands run a setup that fills the shared polygon globals
// and, where the vertices change, a function called before each polygon; run times the drawing and
// reports it through Frame_Times. The cases share vertices, modes and Frame, so each setup must
// run before its own drawing.
constexpr i32 W = 640, H = 480;
std::vector<u16> Screen(W *H);
std::vector<u16> Texture(256 * 256);

void prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  Red_Shift = 11;
  Green_Shift = 6;
  Blue_Shift = 0;
  build_color_tables();
  set_graphic_output((u8 *)Screen.data(), W, H, W * 2);
  // The product is taken before the shift, so a texel is bits 16 to 31 of it: texel 1 is
  // 2654435761 >> 16 = 40503.
  for (size_t i = 0; i < Texture.size(); ++i) Texture[i] = (u16)(i * 2654435761u >> 16);
}

Polygon_Frame Frame;

void quad(i32 x0, i32 y0, i32 x1, i32 y1) {
  const i32 p[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (i32 k = 0; k < 4; ++k) {
    // Positions carry 9 fraction bits: x = 639 is stored as 327168.
    Coordinate_Screen_X[k] = p[k][0] << 9;
    Coordinate_Screen_Y[k] = p[k][1] << 9;
    Coordinate_Shade[k][0] = (u16)(100 + 100 * k);
    Coordinate_Shade[k][1] = (u16)(300 - 50 * k);
    Coordinate_Shade[k][2] = 256;
    Frame.Coordinate[k] = (u32)k;
    Clip_UV[k][0] = (k == 1 || k == 2) ? (255 << 12) : 0;
    Clip_UV[k][1] = k >= 2 ? (255 << 12) : 0;
  }
  Frame.Nof_Coordinates = 4;
}


// A non-null each runs inside the timed span, so placing vertices counts as drawing. The memset in
// add comes after the clock is read, and it overwrites the picture in Screen.
template <class Setup>
void run(benchmark::State &state, Setup setup, i32 polygons_per_iteration, void (*each)(i32)) {
  prepare();
  setup();
  Frame_Times times;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (i32 i = 0; i < polygons_per_iteration; ++i) {
      if (each) each(i);
      draw_polygon(&Frame);
    }
    benchmark::ClobberMemory();
    times.add(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count(), Screen);
  }
  times.report(state, Screen);
}

void BM_MemsetFrame(benchmark::State &state) {
  prepare();
  for (auto _ : state) {
    memset(Screen.data(), 1, Screen.size() * 2);
    benchmark::ClobberMemory();
  }
  state.counters["memset_ns"] = memset_frame_ns(Screen);
}

void BM_FlatFullScreen(benchmark::State &state) {
  run(state, [] {
    Shading_Mode = 2; Texture_Mode = 0; Frame.Type_In_Use = 0; Frame.Color = 0x7bef; Frame.Brightness = 256;
    quad(0, 0, W - 1, H - 1);
  }, 1, nullptr);
}

void BM_GouraudFullScreen(benchmark::State &state) {
  run(state, [] {
    Shading_Mode = 4; Texture_Mode = 0; Frame.Type_In_Use = 0; Frame.Color = 0x7bef;
    quad(0, 0, W - 1, H - 1);
  }, 1, nullptr);
}

void BM_TexturedFullScreen(benchmark::State &state) {
  run(state, [] {
    Shading_Mode = 2; Texture_Mode = 1; Frame.Type_In_Use = 4; Frame.Brightness = 256;
    Texture_Pixels = Texture.data(); Texture_Width = 256; Texture_Height = 256; Clip_UV_Bank = 0;
    quad(0, 0, W - 1, H - 1);
  }, 1, nullptr);
}

// 10,000 triangles of about 10 pixels spread over the screen.
void small_triangle(i32 i) {
  // The remainders stop at 631 and 471, so the farthest vertices, x + 5 and y + 4, stay on screen
  // at 636 and 475. The area is (5 * 4 - 1 * 1) / 2 = 9.5 pixels.
  i32 x = (i * 37) % (W - 8), y = (i * 53) % (H - 8);
  Coordinate_Screen_X[0] = x << 9, Coordinate_Screen_Y[0] = y << 9;
  Coordinate_Screen_X[1] = (x + 5) << 9, Coordinate_Screen_Y[1] = (y + 1) << 9;
  Coordinate_Screen_X[2] = (x + 1) << 9, Coordinate_Screen_Y[2] = (y + 4) << 9;
}

void BM_SmallTriangles(benchmark::State &state) {
  run(state, [] {
    Shading_Mode = 4; Texture_Mode = 0; Frame.Type_In_Use = 0; Frame.Color = 0x7bef;
    quad(0, 0, 4, 4);
    // Must follow quad, which sets 4. small_triangle then moves three vertices and keeps quad's
    // shades and indices.
    Frame.Nof_Coordinates = 3;
  }, 10000, small_triangle);
}

}  // namespace

BENCHMARK(BM_MemsetFrame);
BENCHMARK(BM_FlatFullScreen);
BENCHMARK(BM_GouraudFullScreen);
BENCHMARK(BM_TexturedFullScreen);
BENCHMARK(BM_SmallTriangles);
