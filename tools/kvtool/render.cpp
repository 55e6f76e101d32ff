// kvtool render SCENE.3d OUT.bmp [--camera X Y Z YAW PITCH ROLL]
// kvtool render --object FILE.3do OUT.bmp [--camera X Y Z YAW PITCH ROLL]
// kvtool render --world FILE.WOR OUT.bmp [--camera X Y Z YAW PITCH ROLL]
// Each form takes --device to draw the frame through the 3D device instead.
// Loads a scene (or one object, placed at the origin), draws one 640 x 480
// frame through the software pipeline and writes it as a BMP. Without
// --camera an object is seen from three radii in front of it. Prints the
// counts of objects and faces drawn, then each drawn object:
//   object N position X Y Z size S
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/angles.h"
#include "core/bmp.h"
#include "core/datafile.h"
#include "core/tokens.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/update.h"
#include "kvtool.h"
#include "tool_support.h"
#include "host/host.h"
#include "host/host3d.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "world/d3d.h"
#include "world/d3ddraw.h"
#include "world/frame.h"
#include "world/lighting.h"
#include "world/objects.h"
#include "world/objfile.h"
#include "world/objsetup.h"
#include "world/pools.h"
#include "world/renderstate.h"
#include "world/scene.h"
#include "world/slots.h"
#include "world/sort.h"
#include "world/texcache.h"
#include "world/trees.h"
#include "world/worldfile.h"

namespace {

constexpr i32 OUT_W = 640, OUT_H = 480;

std::string absolute(const char *p) {
  char *full = realpath(p, nullptr);
  if (!full) return {};
  std::string s = full;
  free(full);
  return s;
}

struct Options {
  std::string input, output;
  bool object = false, world = false, camera = false, device = false;
  long cam[6] = {0, 0, 0, 0, 0, 0};
};

bool parse(int argc, char **argv, Options *o) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--object" && i + 1 < argc) {
      o->object = true;
      positional.push_back(argv[++i]);
    } else if (a == "--world" && i + 1 < argc) {
      o->world = true;
      positional.push_back(argv[++i]);
    } else if (a == "--device") {
      o->device = true;
    } else if (a == "--camera" && i + 6 < argc) {
      o->camera = true;
      for (int k = 0; k < 6; ++k) {
        char *end = nullptr;
        o->cam[k] = strtol(argv[++i], &end, 10);
        if (!end || *end) return false;
      }
    } else if (!a.empty() && a[0] != '-') {
      positional.push_back(a);
    } else {
      return false;
    }
  }
  if (positional.size() != 2) return false;
  o->input = positional[0];
  o->output = positional[1];
  return true;
}

void place_camera(const Options &o, i32 target) {
  if (o.camera) {
    Camera_X = (i32)o.cam[0];
    Camera_Y = (i32)o.cam[1];
    Camera_Z = (i32)o.cam[2];
    if (o.cam[3] || o.cam[4] || o.cam[5]) {
      build_rotation_matrix(Camera_Matrix, (i32)o.cam[4], (i32)o.cam[3], (i32)o.cam[5]);
      transpose_matrix(Camera_Matrix);
      return;
    }
  } else {
    i64 r = target >= 0 ? Object_Rayon[target] : 1000;
    Camera_X = target >= 0 ? Object_Position[target][0] : 0;
    Camera_Y = target >= 0 ? Object_Position[target][1] : 0;
    Camera_Z = (i32)((target >= 0 ? Object_Position[target][2] : 0) - 3 * (r > 0 ? r : 100));
  }
  for (i32 k = 0; k < 9; ++k) Camera_Matrix[k] = k % 4 == 0 ? 0x40000000 : 0;
}

// The faces' drawing; --device swaps in the device's pass.
void (*Face_Pass)() = draw_sorted_faces;

void draw_frame(u16 *pixels) {
  set_graphic_output((u8 *)pixels, OUT_W, OUT_H, OUT_W * 2);
  Selected_Window.Center_X = OUT_W / 2;
  Selected_Window.Center_Y = OUT_H / 2;
  Selected_Window.Center_X_9 = (OUT_W / 2) << 9;
  Selected_Window.Center_Y_9 = (OUT_H / 2) << 9;
  Selected_Window.Face_Clip_Rect = {0, (OUT_W - 1) << 9, 0, (OUT_H - 1) << 9};
  static Window whole{};
  whole.Width = OUT_W;
  whole.Height = OUT_H;
  whole.Right = OUT_W - 1;
  whole.Bottom = OUT_H - 1;
  whole.Center_X = OUT_W / 2;
  whole.Center_Y = OUT_H / 2;
  Current_Window = &whole;
  Projection_Scale = OUT_W / 2;
  Projection_Scale_9 = Projection_Scale << 9;
  Min_Object_Screen_Size = 2;
  compute_screen_shape(OUT_W, OUT_H);
  collect_scene_objects(2, (i32)Nof_Universe_Object - 1);
  sort_visible_objects();
  build_face_draw_list();
  sort_object_faces();
  Face_Pass();
}

// --device: the same frame through the 3D device on a headless display's
// back buffer, in the game frame's order: the frame's textures, the
// per-vertex data, then the faces inside one scene.
void device_face_pass() {
  set_texture_eviction(1, Game_Time.load());
  load_frame_textures();
  set_texture_eviction(0, 0);
  compute_d3d_vertex_data();
  unlock_screen_buffer();
  if (begin_scene()) {
    Graphic_Function_Table saved = Graphic_Function;
    Graphic_Function.Polygon = D3D_internal_fill_polygone;
    Graphic_Function.Line = D3D_internal_draw_line;
    Graphic_Function.Put_Pixel = D3D_internal_draw_point;
    draw_sorted_faces();
    end_scene();
    Graphic_Function = saved;
  }
  set_texture_eviction(1, 0);
}

bool draw_frame_on_device(u16 *pixels) {
  host_select_backend(HOST_BACKEND_HEADLESS);
  host_headless_reset();
  host3d_headless_reset();
  init_display_tables();   // the device's float and colour tables
  enumerate_direct_draw_devices();
  if (init_direct_draw() != 1 || !D3D_Device) return false;
  Face_Rendering_Library = 1;
  init_render_state_tables();
  unlock_screen_buffer();
  host_surface_fill(DD_Screen_Buffer, nullptr, 0);
  Face_Pass = device_face_pass;
  draw_frame(pixels);
  Face_Pass = draw_sorted_faces;
  unlock_screen_buffer();
  HostSurfaceDesc d{};
  bool ok = host_surface_lock(DD_Screen_Buffer, &d) == HOST_OK;
  if (ok) {
    for (i32 y = 0; y < OUT_H && y < d.height; ++y)
      memcpy(pixels + (size_t)y * OUT_W, (const u8 *)d.memory + (size_t)y * d.pitch,
             sizeof(u16) * (size_t)std::min(OUT_W, d.width));
    host_surface_unlock(DD_Screen_Buffer);
  }
  release_texture_range(0, Nof_Img - 1);
  release_direct_draw();
  return ok;
}

int render_main(int argc, char **argv) {
  Options opt;
  if (!parse(argc, argv, &opt)) {
    fprintf(stderr, "usage: kvtool render SCENE.3d OUT.bmp [--camera X Y Z YAW PITCH ROLL] | --object FILE.3do | --world FILE.WOR OUT.bmp [--device]\n");
    return 2;
  }
  std::string path = absolute(opt.input.c_str());
  if (path.empty()) {
    fprintf(stderr, "cannot open %s\n", opt.input.c_str());
    return 1;
  }
  std::string out = opt.output;
  if (out[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return 1;
    out = std::string(cwd) + "/" + out;
  }
  size_t slash = path.rfind('/');
  std::string folder = path.substr(0, slash == 0 ? 1 : slash), base = path.substr(slash + 1);
  char scratch_template[] = "/tmp/kvtool-render-XXXXXX";
  const char *tmp = mkdtemp(scratch_template);
  char old_dir[PATH_MAX];
  if (!tmp || !getcwd(old_dir, sizeof old_dir)) return 1;
  std::string dir = tmp;
  std::vector<std::string> links = link_directory(folder, dir);
  int status = 1;
  if (chdir(tmp) == 0) {
    Packaging_First_Open = 0;
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
    build_color_tables();
    if (Nof_Language_Definition == 0) register_definition_keywords();
    empty_world();
    i32 target = -1;
    bool loaded = false;
    if (opt.object) {
      if (read_object_file(2, base.c_str()) == 1) {
        setup_object_geometry(2, base.c_str());
        Nof_Universe_Object = 3;
        Object_Active[2] = 1;
        for (i32 k = 0; k < 3; ++k) Object_Position[2][k] = 0;
        target = 2;
        loaded = true;
      }
    } else if (opt.world) {
      loaded = load_world(base.c_str(), 1) == 1 && Nof_Universe_Object > 2;
    } else {
      load_scene(base.c_str(), 0);
      loaded = Nof_Universe_Object > 2;
    }
    if (loaded) {
      place_camera(opt, target);
      std::vector<u16> pixels((size_t)OUT_W * OUT_H, 0);
      bool drawn = true;
      if (opt.device)
        drawn = draw_frame_on_device(pixels.data());
      else
        draw_frame(pixels.data());
      // The writer takes names in the working folder.
      size_t cut = out.rfind('/');
      std::string out_dir = out.substr(0, cut == 0 ? 1 : cut), out_name = out.substr(cut + 1);
      if (!drawn) {
        fprintf(stderr, "no 3D device\n");
      } else if (chdir(out_dir.c_str()) == 0 && write_bmp_file(out_name.c_str(), OUT_W, OUT_H, pixels.data()) == 1) {
        printf("objects %d\nfaces %d\n", Nof_Visible_Object, Nof_Face_Draw);
        for (i32 k = 0; k < Nof_Visible_Object; ++k) {
          i32 o = Visible_Object_List[k];
          printf("object %d position %d %d %d size %d\n", o, Object_Position[o][0], Object_Position[o][1],
                 Object_Position[o][2], Object_Screen_Size[o]);
        }
        status = 0;
      } else {
        fprintf(stderr, "cannot write %s\n", out.c_str());
      }
    } else {
      fprintf(stderr, "nothing loaded from %s\n", opt.input.c_str());
    }
    if (chdir(old_dir) != 0) status = 1;
  }
  for (const std::string &n : links) unlink((dir + "/" + n).c_str());
  unlink((dir + "/error.out").c_str());
  unlink((dir + "/prepkv.dat").c_str());
  rmdir(dir.c_str());
  return status;
}

}  // namespace

static KvtoolCommand cmd("render", "SCENE.3d OUT.bmp [--camera X Y Z YAW PITCH ROLL] | --object FILE.3do | --world FILE.WOR [--device]",
                         render_main);
