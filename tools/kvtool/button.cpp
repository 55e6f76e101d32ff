// kvtool button OBJECT OUT.bmp [--frames N] [--label TEXT]
// Draws a 640 x 480 menu screen headlessly: the menu button "button1" in the
// middle, its image showing OBJECT turning in an object viewer (N spin
// steps, 1 by default) under the label, then writes it as a BMP. OBJECT's
// folder must hold "button1", "MENULIT2", the trigonometric tables and the
// fonts (the game's data folder does). Prints the image's number, size and
// screen position:
//   image N size W H at X Y
#include <unistd.h>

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
#include "graphics/draw2d.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "kvtool.h"
#include "platform/display.h"
#include "platform/neighbours.h"
#include "platform/video.h"
#include "tool_support.h"
#include "world/frame.h"
#include "world/lighting.h"
#include "world/menu3d.h"
#include "world/objbutton.h"
#include "world/objects.h"
#include "world/objfind.h"
#include "world/pools.h"
#include "world/sort.h"
#include "world/viewer.h"
#include "graphics/messages.h"

namespace {

constexpr i32 OUT_W = 640, OUT_H = 480;
constexpr i32 BUTTON_LEFT = 170, BUTTON_TOP = 180, BUTTON_RIGHT = 470, BUTTON_BOTTOM = 300;
constexpr i32 BUTTON_ORIENTATION = 5;
constexpr i32 MODEL_VIEWER = 0, MODEL_WINDOW = 11;

std::string absolute(const char *p) {
  char *full = realpath(p, nullptr);
  if (!full) return {};
  std::string s = full;
  free(full);
  return s;
}

// The model turning in the button's image, the label over it.
void draw_button_image(i32 n, const char *label) {
  push_graphic_output();
  set_graphic_output_to_image(n);
  i32 w = Image_Table[n].Width, h = Image_Table[n].Height;
  fill_box(0, 1, 1, w - 2, h - 2);
  set_window(MODEL_WINDOW, 0, 1, 1, w - 2, h - 2, 0);
  select_window(MODEL_WINDOW);
  relight_objects(2, 2);
  draw_viewer(MODEL_VIEWER);
  if (label[0]) print_centered_at_y((Graphic_Height - Char_Height) >> 1, label);
  pop_graphic_output();
}

// The menu lights stand above and behind the eye, as a menu backdrop
// places them.
void place_menu_lights() {
  for (i32 k = 0; k < NOF_MENU_LIGHTS && Menu3d_First_Light + k < (i32)Nof_Universe_Object; ++k) {
    i32 o = Menu3d_First_Light + k;
    const i32 at[3] = {(k - 2) * 3000, 6000, -8000};
    for (i32 a = 0; a < 3; ++a) Write_Position[o][a] = at[a];
  }
}

void draw_menu_scene(u16 *pixels) {
  set_graphic_output((u8 *)pixels, OUT_W, OUT_H, OUT_W * 2);
  set_window(0, 0, 0, 0, OUT_W, OUT_H, 0);
  select_window(0);
  set_menu3d_zoom();
  place_menu_lights();
  collect_scene_objects(Menu3d_First_Object, Menu3d_Last_Object);
  sort_visible_objects();
  build_face_draw_list();
  sort_object_faces();
  update_static_lighting(Menu3d_First_Object, Menu3d_Last_Object);
  draw_sorted_faces();
}

int button_main(int argc, char **argv) {
  std::vector<std::string> positional;
  long frames = 1;
  std::string label = "KORVANE";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    char *end = nullptr;
    if (a == "--frames" && i + 1 < argc) {
      frames = strtol(argv[++i], &end, 10);
      if (!end || *end || frames < 0 || frames > 100000) positional.clear(), positional.resize(9);
    } else if (a == "--label" && i + 1 < argc) {
      label = argv[++i];
    } else if (!a.empty() && a[0] != '-') {
      positional.push_back(a);
    } else {
      positional.resize(9);
    }
  }
  if (positional.size() != 2) {
    fprintf(stderr, "usage: kvtool button OBJECT OUT.bmp [--frames N] [--label TEXT]\n");
    return 2;
  }
  std::string path = absolute(positional[0].c_str());
  if (path.empty()) {
    fprintf(stderr, "cannot open %s\n", positional[0].c_str());
    return 1;
  }
  std::string out = positional[1];
  char old_dir[PATH_MAX];
  if (!getcwd(old_dir, sizeof old_dir)) return 1;
  if (out[0] != '/') out = std::string(old_dir) + "/" + out;
  Scratch_Folder scratch;
  if (!make_scratch_folder(path, "button", &scratch)) return 1;
  const std::string &folder = scratch.folder, &base = scratch.base, &dir = scratch.dir;
  int status = 1;
  if (change_working_folder(dir.c_str()) == 0) {
    // Drawn as the game draws its menus.
    Program_Is_Game = 1;
    Packaging_First_Open = 0;
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
    build_brightness_tables(10);
    build_color_tables();
    if (Nof_Language_Definition == 0) register_definition_keywords();
    empty_world();
    std::vector<u16> pixels((size_t)OUT_W * OUT_H, 0);
    set_graphic_output((u8 *)pixels.data(), OUT_W, OUT_H, OUT_W * 2);
    compute_screen_shape(OUT_W, OUT_H);
    init_windows();
    set_window(0, 0, 0, 0, OUT_W, OUT_H, 0);
    select_window(0);
    Min_Object_Screen_Size = 2;
    for (i32 f = 1; f <= NOF_FONTS; ++f) load_font(f);
    set_normal_font();
    set_default_colors();
    set_text_mode(3);
    if (read_trig_tables() != 0) {
      fprintf(stderr, "no trigonometric tables in %s\n", folder.c_str());
    } else if (find_or_load_object(base.c_str()) != 1) {
      fprintf(stderr, "nothing loaded from %s\n", positional[0].c_str());
    } else {
      // The model stands in the world under the menu scene.
      if (Nof_Universe_Object == 2) Nof_Universe_Object = 3;
      i32 n = create_object_button("button1", BUTTON_ORIENTATION, 0, BUTTON_LEFT, BUTTON_TOP, BUTTON_RIGHT,
                                   BUTTON_BOTTOM, 1, nullptr, nullptr, nullptr, 0, 1);
      if (n < 0) {
        fprintf(stderr, "no button image\n");
      } else {
        i32 size = Image_Table[n].Width;
        set_viewer(MODEL_VIEWER, 2, size);
        for (long k = 0; k < frames; ++k) spin_viewer(MODEL_VIEWER);
        draw_button_image(n, label.c_str());
        std::fill(pixels.begin(), pixels.end(), 0);
        draw_menu_scene(pixels.data());
        size_t cut = out.rfind('/');
        std::string out_dir = out.substr(0, cut == 0 ? 1 : cut), out_name = out.substr(cut + 1);
        if (change_working_folder(out_dir.c_str()) == 0 && write_bmp_file(out_name.c_str(), OUT_W, OUT_H, pixels.data()) == 1) {
          printf("image %d size %d %d at %d %d\n", n, Image_Table[n].Width, Image_Table[n].Height,
                 Object_Image_Offset_X, Object_Image_Offset_Y);
          status = 0;
        } else {
          fprintf(stderr, "cannot write %s\n", out.c_str());
        }
      }
      end_menu3d();
    }
    if (status != 0) print_log(dir);
    if (change_working_folder(old_dir) != 0) status = 1;
  }
  remove_scratch_folder(dir, scratch.links);
  return status;
}

}  // namespace

static KvtoolCommand cmd("button", "OBJECT OUT.bmp [--frames N] [--label TEXT]", button_main);
