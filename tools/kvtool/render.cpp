// kvtool render SCENE.3d OUT.bmp [--camera X Y Z YAW PITCH ROLL]
// kvtool render --object FILE.3do OUT.bmp [--camera X Y Z YAW PITCH ROLL]
// kvtool render --world FILE.WOR OUT.bmp [--camera X Y Z YAW PITCH ROLL]
// Each form takes --device to draw the frame through the 3D device instead,
// or --size W H (16..640 x 16..480) for a picture of another size.
// Loads a scene (or one object, placed at the origin, or a world, whose
// system part stays switched off and whose sky gets its stars), draws one
// frame (640 x 480 unless sized) in the game's drawing order and writes it
// as a BMP.
// Angles are in 16,384ths of a turn. Without --camera an object is seen
// from three radii in front of it, a scene or world from in front of the
// centre of its objects, far enough back to hold them. Prints the
// counts of objects and faces drawn, then each drawn object:
//   object N position X Y Z size S
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/angles.h"
#include "core/bmp.h"
#include "core/datafile.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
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
#include "world/stars.h"
#include "world/worldload.h"
#include "world/sort.h"
#include "world/texcache.h"
#include "world/transform.h"
#include "world/trees.h"
#include "world/worldfile.h"

namespace {

// The picture's size: 640 x 480 unless --size gives another.
i32 OUT_W = 640, OUT_H = 480;
constexpr i32 WORLD_WINDOW = 5;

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
  long size[2] = {640, 480};
  bool sized = false;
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
    } else if (a == "--size" && i + 2 < argc) {
      for (int k = 0; k < 2; ++k) {
        char *end = nullptr;
        o->size[k] = strtol(argv[++i], &end, 10);
        if (!end || *end || o->size[k] < 16 || o->size[k] > (k == 0 ? 640 : 480)) return false;
      }
      o->sized = true;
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
  // The device draws the whole screen only.
  if (positional.size() != 2 || (o->sized && o->device)) return false;
  o->input = positional[0];
  o->output = positional[1];
  return true;
}

// Objects that stand for the sky rather than for a place: they are left
// out of the default camera's aim.
bool sky_object(i32 o) {
  i32 t = Object_Type_No[o];
  return t == 5 || t == 132 || t == 133 || t == 169 || t == 170;
}

// Without --camera: an object is seen from three radii in front of it; a
// scene or world from in front of the centre of its objects (the sky's
// left out), far enough back to hold them all.
void default_camera(i32 target, i32 *eye) {
  if (target >= 0) {
    i64 r = Object_Rayon[target] > 0 ? Object_Rayon[target] : 100;
    for (i32 k = 0; k < 3; ++k) eye[k] = Object_Position[target][k];
    eye[2] = (i32)std::max<i64>((i64)eye[2] - 3 * r, INT32_MIN + 1);
    return;
  }
  place_child_objects();   // children take their places first
  i64 sum[3] = {0, 0, 0}, n = 0;
  u32 first = std::max<u32>(First_System_Object, 2), last = std::min<u32>(Nof_Universe_Object, MAX_OBJECTS);
  for (u32 o = first; o < last; ++o) {
    if (Object_Active[o] != 1 || sky_object((i32)o)) continue;
    for (i32 k = 0; k < 3; ++k) sum[k] += Object_Position[o][k];
    ++n;
  }
  i64 centre[3] = {0, 0, 0}, reach = 100;
  if (n > 0) {
    for (i32 k = 0; k < 3; ++k) centre[k] = sum[k] / n;
    for (u32 o = first; o < last; ++o) {
      if (Object_Active[o] != 1 || sky_object((i32)o)) continue;
      i64 d = 0;
      for (i32 k = 0; k < 3; ++k) d = std::max(d, std::abs(Object_Position[o][k] - centre[k]));
      // children hang on their parents: the roots' spheres hold them
      bool root = Object_Parent[o] < 2 || (u32)Object_Parent[o] >= last;
      reach = std::max(reach, d + (root ? std::max(Object_Rayon[o], 0) : 0));
    }
  }
  // The window's half height is three quarters of the focal length: two
  // reaches back the whole sphere of objects is on the screen.
  i64 back = std::min<i64>(2 * reach, 30000000);
  eye[0] = (i32)centre[0];
  eye[1] = (i32)centre[1];
  eye[2] = (i32)std::clamp<i64>(centre[2] - back, INT32_MIN + 1, INT32_MAX);
}

void place_camera(const Options &o, i32 target) {
  i32 eye[3];
  for (i32 k = 0; k < 9; ++k) Camera_Matrix[k] = k % 4 == 0 ? 0x40000000 : 0;
  if (o.camera) {
    for (i32 k = 0; k < 3; ++k) eye[k] = (i32)std::clamp<long>(o.cam[k], -2000000000L, 2000000000L);
    if (o.cam[3] || o.cam[4] || o.cam[5]) {
      build_turn_tables();
      build_rotation_matrix(Camera_Matrix, (i32)o.cam[4], (i32)o.cam[3], (i32)o.cam[5]);
      transpose_matrix(Camera_Matrix);
    }
  } else {
    default_camera(target, eye);
  }
  set_camera_position(eye);
  for (i32 k = 0; k < 9; ++k) Camera_Inverse_Matrix[k] = Camera_Matrix[k];
  transpose_matrix(Camera_Inverse_Matrix);
}

// The faces as the game draws them in software: the fake background, the
// near stars, the scene, then the fake foreground.
void software_face_pass() {
  draw_fake_background_faces();
  draw_stars(0);
  draw_stars(1);
  draw_scene_faces();
  draw_fake_foreground_faces();
}

// The faces' drawing; --device swaps in the device's pass.
void (*Face_Pass)() = software_face_pass;

// One frame in the game's drawing order: the 3D window, the frame's
// objects, the sorts, the cleared window, the face sort and the lighting,
// then the faces.
void draw_frame(u16 *pixels) {
  set_graphic_output((u8 *)pixels, OUT_W, OUT_H, OUT_W * 2);
  set_window(WORLD_WINDOW, 0, 0, 0, OUT_W, OUT_H, 0);
  select_window(WORLD_WINDOW);
  Projection_Scale = OUT_W / 2;
  Projection_Scale_9 = Projection_Scale << 9;
  Min_Object_Screen_Size = 2;
  compute_screen_shape(OUT_W, OUT_H);
  collect_frame_objects();
  sort_visible_objects();
  build_face_draw_list();
  clear_window();
  sort_object_faces();
  update_static_lighting(2, (i32)Nof_Universe_Object - 1);
  Face_Pass();
}

// --device: the same frame through the 3D device on a headless display's
// back buffer, in the game frame's order: the frame's textures and
// per-vertex data, then the device installed and the same face pass inside
// one scene.
void device_face_pass() {
  set_texture_eviction(1, Game_Time.load());
  load_frame_textures();
  set_texture_eviction(0, 0);
  compute_d3d_vertex_data();
  set_rendering_library(Face_Rendering_Library);
  unlock_screen_buffer();
  if (Current_Rendering_Library == 1 && begin_scene()) {
    Graphic_Function.Polygon = D3D_internal_fill_polygone;
    Graphic_Function.Line = D3D_internal_draw_line;
    Graphic_Function.Put_Pixel = D3D_internal_draw_point;
    software_face_pass();
    end_scene();
    Graphic_Function.Polygon = D3D_fill_polygone;
    Graphic_Function.Line = D3D_draw_line;
    Graphic_Function.Put_Pixel = D3D_draw_point;
  }
  set_texture_eviction(1, 0);
  set_rendering_library(0);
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
  Face_Pass = software_face_pass;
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
    fprintf(stderr, "usage: kvtool render SCENE.3d OUT.bmp [--camera X Y Z YAW PITCH ROLL] | --object FILE.3do | --world FILE.WOR OUT.bmp [--device | --size W H]\n");
    return 2;
  }
  OUT_W = static_cast<i32>(opt.size[0]);
  OUT_H = static_cast<i32>(opt.size[1]);
  const char *extension = opt.world ? ".WOR" : opt.object ? ".3do" : ".3d";
  if (!input_has_extension(opt.input.c_str(), "kvtool render", extension,
                           opt.world ? "world" : opt.object ? "object" : "scene"))
    return 1;
  std::string path = absolute(opt.input.c_str());
  FILE *in = open_source(path.empty() ? opt.input.c_str() : path.c_str(), "kvtool render");
  if (!in) return 1;
  fclose(in);
  std::string out = opt.output;
  if (out[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return 1;
    out = std::string(cwd) + "/" + out;
  }
  char old_dir[PATH_MAX];
  if (!getcwd(old_dir, sizeof old_dir)) return 1;
  Scratch_Folder scratch;
  if (!make_scratch_folder(path, "render", &scratch)) return 1;
  const std::string &base = scratch.base, &dir = scratch.dir;
  int status = 1;
  if (change_working_folder(dir.c_str()) == 0) {
    Packaging_First_Open = 0;
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
    build_color_tables();
    // The object types and keywords, as the game's start-up leaves them.
    init_definition_reader();
    if (Nof_Language_Definition == 0) register_definition_keywords();
    empty_world();
    i32 target = -1;
    bool loaded = false;
    const u32 reports = Nof_Error_Reports;
    if (opt.object) {
      if (read_object_file(2, base.c_str()) == 1) {
        setup_object_geometry(2, base.c_str());
        Nof_Universe_Object = 3;
        Object_Active[2] = 1;
        for (i32 k = 0; k < 3; ++k) Write_Position[2][k] = 0;
        target = 2;
        loaded = true;
      }
    } else if (opt.world) {
      // As the game has it: the system world first, then a mission world
      // behind it, each with its pictures.
      std::string world = base;
      if (world.size() > 4 && strcasecmp(world.c_str() + world.size() - 4, ".WOR") == 0) world.resize(world.size() - 4);
      Quit_Flag = 0;
      load_system_world();
      if (strcasecmp(world.c_str(), "SWEAPON") == 0)
        loaded = Quit_Flag == 0 && Nof_Universe_Object > 2;
      else {
        if (Quit_Flag == 0) load_mission_world(world.c_str());
        loaded = Quit_Flag == 0 && World_Loaded == 1 && Nof_Universe_Object > 2;
      }
      if (loaded) {
        // The system part's objects are the game's own models, placed by
        // the game where it needs them; the picture shows the mission's.
        for (u32 o = 2; o < First_System_Object && o < Nof_Universe_Object && o < (u32)MAX_OBJECTS; ++o)
          Object_Active[o] = 0;
        random_seed(1);
        create_stars();
      }
    } else {
      load_scene(base.c_str(), 0);
      // Entries whose models did not load draw nothing.
      for (u32 o = 2; o < Nof_Universe_Object && o < (u32)MAX_OBJECTS; ++o) loaded |= Object_Nof_Face[o] > 0;
    }
    // What the loaders refused is the user's to know, and the picture is
    // not what was asked.
    if (Nof_Error_Reports != reports) {
      print_log(dir);
      loaded = false;
    }
    if (loaded) {
      place_camera(opt, target);
      std::vector<u16> pixels((size_t)OUT_W * OUT_H, 0);
      bool drawn = true;
      if (opt.device)
        drawn = draw_frame_on_device(pixels.data());
      else {
        set_rendering_library(0);
        draw_frame(pixels.data());
      }
      // The writer takes names in the working folder.
      size_t cut = out.rfind('/');
      std::string out_dir = out.substr(0, cut == 0 ? 1 : cut), out_name = out.substr(cut + 1);
      if (!drawn) {
        fprintf(stderr, "no 3D device\n");
      } else if (change_working_folder(out_dir.c_str()) == 0 && write_bmp_file(out_name.c_str(), OUT_W, OUT_H, pixels.data()) == 1) {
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
      fprintf(stderr, "kvtool render: nothing drawn from %s\n", opt.input.c_str());
    }
    if (change_working_folder(old_dir) != 0) status = 1;
  }
  remove_scratch_folder(dir, scratch.links);
  return status;
}

}  // namespace

static KvtoolCommand cmd("render", "SCENE.3d OUT.bmp [--camera X Y Z YAW PITCH ROLL] | --object FILE.3do | --world FILE.WOR [--device | --size W H]",
                         render_main);
