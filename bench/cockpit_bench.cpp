// The cockpit's cost, against a memset of one 640 x 480 16-bit frame:
// (a) what race 0's cockpit adds to a whole frame of the frame benchmark's
//     wall of balls with one of them the target: view 3 (the dashboard,
//     its textured windows, the arrow and the instruments drawn into the
//     windows' pictures) minus view 5 (no cockpit), the two alternating;
// (b) the instruments alone (target window, radar, HUD, arrow, lighting
//     limits and texture hand-over) over 2,000 ships.
// The cockpit, its pictures and our "rac1cp1.def" come from the build's
// data directory, read in a scratch folder that links it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/scratch.h"
#include "bench/ai_world.h"
#include "bench/ball_world.h"
#include "bench/memset_frame.h"
#include "core/datafile.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "game/camera.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/images.h"
#include "graphics/imagedraw.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "platform/startup.h"
#include "ui/cockpit.h"
#include "ui/hud.h"
#include "host/host.h"
#include "host/host3d.h"
#include "platform/display.h"
#include "world/d3d.h"
#include "world/d3ddraw.h"
#include "world/frame.h"
#include "world/renderstate.h"
#include "world/stars.h"
#include "world/texcache.h"
#include "world/neighbours.h"
#include "world/objfile.h"
#include "world/objsetup.h"
#include "world/sort.h"

namespace fs = std::filesystem;

namespace {

std::vector<u16> Screen(ball_world::W *ball_world::H);
bool In_Data = false;

// Into a scratch folder linking the data directory (the loaders log there).
bool enter_data() {
  if (In_Data) return true;
  const std::string pattern = bench_scratch::make_folder("kvcockpitbench-");
  if (pattern.empty()) return false;
  for (const auto &e : fs::directory_iterator(KV_BENCH_DATA_DIR))
    if (e.path().filename() != "error.out") fs::create_symlink(e.path(), fs::path(pattern) / e.path().filename());
  change_working_folder(pattern.c_str());
  Program_Is_Game = 1;
  build_identity_matrix();
  Packaging_First_Open = 0;
  Debug_Log_On = 0;
  init_definition_reader();
  if (Nof_Language_Definition == 0) register_definition_keywords();
  Red_Shift = 10;
  Green_Shift = 5;
  Blue_Shift = 0;
  build_color_tables();
  build_brightness_tables(10);
  init_texture_size_table();
  for (i32 f = 1; f <= 7; f++) load_font(f);
  In_Data = true;
  return true;
}

// A camera-space model of the data directory as the system world holds it.
i32 load_model(const char *name, i32 z) {
  i32 o = static_cast<i32>(Nof_Universe_Object++);
  init_object_defaults(o);
  Object_Type_No[o] = 133;
  Object_Class[o] = 2;
  for (i32 k = 0; k < 3; k++) Object_Scale[o][k] = 100;
  if (read_object_file(o, name) != 1) return 0;
  setup_object_geometry(o, name);
  snprintf(Object_Name[o], OBJECT_NAME_SIZE, "%s", name);
  Write_Position[o][2] = z;
  Object_Shading[o] = 4;
  return o;
}

// Race 0's cockpit and arrow, the definition read, the player's ship (not
// drawn) and its target.
void add_cockpit(i32 ship, i32 target) {
  load_model("CPR0U0F1", 192);
  load_model("FLECHE", 192);
  Player_Object = static_cast<u32>(ship);
  Player_Race = 0;
  Player_Fleet = 0;
  Object_Target[ship] = target;
  Object_Distance[ship] = 12345;
  Object_Max_Speed[ship] = Object_Max_Speed[target] = 400;
  Object_Max_Energy[ship] = Object_Energy[ship] = 1000;
  Object_Max_Energy[target] = Object_Energy[target] = 800;
  Show_Player_Ship = 0;
  init_hud();
  read_cockpit_definition();
  Lighting_Mode = 4;
}

// The speed changes every frame, so the speed readouts are redrawn; the
// others keep their values.
i32 Speed_Step = 0;
void fly_on(i32 ship) { Object_Speed[ship] = 100 + (Speed_Step++ % 200); }

void cockpit_instruments() {
  draw_target_window();
  draw_radar();
  draw_hud();
}

// The parts of view 3's frames, in the thread's processor time (less
// swayed by the other work of a shared machine): the instruments, and the
// cockpit's faces (the windows, dashboard and arrow over the scene).
std::vector<double> T_instr, T_fore, T_clamp;
double cpu_ns() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}
// 1: the faces through the 3D device of a headless display, as the game
// draws them there (the frame's textures loaded, redrawn instrument
// pictures among them, one scene).
bool Device = false;

void device_faces(bool cockpit) {
  set_texture_eviction(1, Game_Time.load());
  if (cockpit) refresh_instrument_textures();
  load_frame_textures();
  set_texture_eviction(0, 0);
  compute_d3d_vertex_data();
  set_rendering_library(Face_Rendering_Library);
  unlock_screen_buffer();
  if (Current_Rendering_Library == 1 && begin_scene()) {
    Graphic_Function.Polygon = D3D_internal_fill_polygone;
    Graphic_Function.Line = D3D_internal_draw_line;
    Graphic_Function.Put_Pixel = D3D_internal_draw_point;
    draw_fake_background_faces();
    draw_scene_faces();
    if (cockpit) {
      update_direction_arrow();
      clamp_cockpit_lighting();
    }
    draw_fake_foreground_faces();
    end_scene();
    Graphic_Function.Polygon = D3D_fill_polygone;
    Graphic_Function.Line = D3D_draw_line;
    Graphic_Function.Put_Pixel = D3D_draw_point;
  }
  set_texture_eviction(1, 0);
  set_rendering_library(0);
}

// One frame in the game's order; the cockpit's parts in view 3.
void one_frame(bool cockpit) {
  double ti = 0, tf = 0, tc = 0, t;
  select_window(5);
  for (u32 o = 2; o < Nof_Universe_Object; ++o) Object_Transformed[o] = 0;
  t = cpu_ns();
  if (cockpit) draw_target_window();
  ti += cpu_ns() - t;
  collect_frame_objects();
  t = cpu_ns();
  if (cockpit) {
    draw_radar();
    draw_hud();
  }
  ti += cpu_ns() - t;
  set_graphic_output((u8 *)Screen.data(), ball_world::W, ball_world::H, ball_world::W * 2);
  select_window(5);
  sort_visible_objects();
  build_face_draw_list();
  set_background_color(0);
  clear_window();
  sort_object_faces();
  update_static_lighting(2, static_cast<i32>(Nof_Universe_Object) - 1);
  if (Device) {
    t = cpu_ns();
    device_faces(cockpit);
    tf += cpu_ns() - t;
    if (cockpit) T_instr.push_back(ti), T_fore.push_back(tf), T_clamp.push_back(tc);
    return;
  }
  draw_fake_background_faces();
  draw_scene_faces();
  t = cpu_ns();
  if (cockpit) {
    update_direction_arrow();
    clamp_cockpit_lighting();
    refresh_instrument_textures();
  }
  tc += cpu_ns() - t;
  t = cpu_ns();
  draw_fake_foreground_faces();
  tf += cpu_ns() - t;
  if (cockpit) T_instr.push_back(ti), T_fore.push_back(tf), T_clamp.push_back(tc);
}

void view(bool cockpit) {
  Current_View = cockpit ? 3 : 5;
  create_direction_arrow(cockpit ? 1 : 0);
  select_cockpit_model(cockpit ? 1 : 0, 1, 0);
  if (cockpit) map_cockpit_window_textures();
}

i32 Ball_Ship = 0, Ball_Target = 0;
bool Ball_World_Ready = false;

bool prepare_ball_world() {
  if (Ball_World_Ready) return true;
  if (!enter_data()) return false;
  ball_world::build(Screen);
  Field_Of_View = Projection_Scale;   // the cockpit's unit is a pixel
  Ball_Target = 2 + 45;               // near the middle of the wall
  Ball_Ship = static_cast<i32>(Nof_Universe_Object);
  ball_world::add_ball(0, 0, 0, 100, 0);
  Object_Type_No[Ball_Ship] = Object_Type_No[Ball_Target] = 151;
  add_cockpit(Ball_Ship, Ball_Target);
  for (i32 k = 0; k < 9; ++k) Radar_Matrix[k] = View_Offset_Matrix[k] = Identity_Matrix[k];
  Playground_Radius = 20000;
  relight_world(2, static_cast<i32>(Nof_Universe_Object) - 1);
  Ball_World_Ready = true;
  return true;
}

bool open_device() {
  static bool opened = false, ok = false;
  if (opened) return ok;
  opened = true;
  host_select_backend(HOST_BACKEND_HEADLESS);
  host_headless_reset();
  host3d_headless_reset();
  init_display_tables();
  enumerate_direct_draw_devices();
  ok = init_direct_draw() == 1 && D3D_Device;
  if (ok) {
    init_render_state_tables();
    unlock_screen_buffer();
  }
  return ok;
}

// Argument: 0 the software library, 1 the 3D device (for the cockpit's
// faces, as "cockpit_faces" then counts the whole device pass).
void BM_CockpitAddedToAFrame(benchmark::State &state) {
  if (!prepare_ball_world()) {
    state.SkipWithError("no data directory");
    return;
  }
  Device = state.range(0) == 1;
  if (Device && !open_device()) {
    state.SkipWithError("no 3D device");
    return;
  }
  Face_Rendering_Library = Device ? 1 : 0;
  T_instr.clear(), T_fore.clear(), T_clamp.clear();
  Frame_Times plain, cockpit;
  std::vector<double> added;
  for (auto _ : state) {
    double ns[2];
    for (bool with : {false, true}) {
      state.PauseTiming();
      view(with);
      fly_on(Ball_Ship);
      state.ResumeTiming();
      auto t0 = std::chrono::steady_clock::now();
      one_frame(with);
      benchmark::ClobberMemory();
      ns[with] = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
      (with ? cockpit : plain).add(ns[with], Screen);
    }
    added.push_back(ns[1] - ns[0]);
  }
  // The pairs' differences, each pair taken a moment apart: their median
  // is what the cockpit adds to a frame while the machine's speed swings.
  std::nth_element(added.begin(), added.begin() + added.size() / 2, added.end());
  const double memset_ns = std::min(std::min(plain.memset_best, cockpit.memset_best), memset_frame_ns(Screen));
  state.counters["view5_memset_frames"] = plain.best / memset_ns;
  state.counters["view3_memset_frames"] = cockpit.best / memset_ns;
  state.counters["memset_frames"] = (cockpit.best - plain.best) / memset_ns;
  state.counters["memset_frames_mean"] = (cockpit.total / cockpit.n - plain.total / plain.n) / memset_frame_ns(Screen);
  state.counters["memset_frames_median"] = added.empty() ? 0 : added[added.size() / 2] / memset_ns;
  state.counters["faces"] = Nof_Face_Draw;
  // Their lower quartiles.
  auto quartile = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 4];
  };
  state.counters["instruments"] = quartile(T_instr) / memset_ns;
  state.counters["cockpit_faces"] = quartile(T_fore) / memset_ns;
  state.counters["arrow_and_limits"] = quartile(T_clamp) / memset_ns;
  Face_Rendering_Library = 0;
  Device = false;
}

// ---------------------------------------------------------------- (b)

constexpr i32 SHIPS = 2000, SIDE = 45, SPACING = 3000;

void BM_CockpitInstruments(benchmark::State &state) {
  if (!enter_data()) {
    state.SkipWithError("no data directory");
    return;
  }
  // The ships on a grid, the fleets alternating, the player's the first
  // and its target a ball of 50 faces among them.
  reset_ai_world();
  build_identity_matrix();
  reset_object_world();
  for (i32 o = 0; o < 2; ++o) init_object_defaults(o);
  Nof_Universe_Object = 2;
  First_System_Object = 2;
  set_graphic_output((u8 *)Screen.data(), ball_world::W, ball_world::H, ball_world::W * 2);
  set_window(5, 0, 0, 0, ball_world::W, ball_world::H, 0);
  for (i32 k = 0; k < SHIPS; ++k) {
    const i32 o = static_cast<i32>(Nof_Universe_Object);
    const i32 x = (k % SIDE - SIDE / 2) * SPACING, z = (k / SIDE - SIDE / 2) * SPACING;
    if (k == 1) {
      ball_world::add_ball(x, 0, z, 250, 0x3DEF);
    } else {
      Nof_Universe_Object++;
      init_object_defaults(o);
      Object_Active[o] = 1;
      Write_Position[o][0] = x, Write_Position[o][2] = z;
    }
    Object_Type_No[o] = 151;
    Object_Class[o] = 6;
    Object_Fleet_No[o] = static_cast<u8>(k & 1);
    Object_Radar_Visible[o] = 1;
  }
  add_cockpit(2, 3);
  for (i32 k = 0; k < 9; ++k) Radar_Matrix[k] = View_Offset_Matrix[k] = Identity_Matrix[k];
  Playground_Radius = SIDE * SPACING;
  create_direction_arrow(1);
  select_cockpit_model(1, 1, 0);
  map_cockpit_window_textures();
  Current_View = 3;
  Frame_Times times;
  for (auto _ : state) {
    fly_on(2);
    auto t0 = std::chrono::steady_clock::now();
    cockpit_instruments();
    update_direction_arrow();
    clamp_cockpit_lighting();
    refresh_instrument_textures();
    benchmark::ClobberMemory();
    times.add(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count(), Screen);
  }
  times.report(state, Screen);
  Ball_World_Ready = false;   // the world is another now
}

}  // namespace

BENCHMARK(BM_CockpitAddedToAFrame)->Arg(0)->Arg(1)->Iterations(1500);
BENCHMARK(BM_CockpitInstruments)->Iterations(3000);
