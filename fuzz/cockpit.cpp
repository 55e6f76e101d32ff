// The cockpit definition reader over arbitrary bytes, then one frame of the
// instruments as the game draws them, on a small world: the seven
// instrument pictures, a cockpit model whose faces show some of them, the
// arrow, the player's ship, its target and a unit of each side.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/objtypes.h"
#include "core/tokens.h"
#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_world.h"
#include "game/camera.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "platform/startup.h"
#include "platform/video.h"
#include "ui/cockpit.h"
#include "ui/controls.h"
#include "ui/hud.h"
#include "world/lighting.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"

namespace {

// Entry k pairs with entry k of Sizes, and image First_Picture + k takes its name from here. The
// order matters: small_world gives picture 4, HUDRAD, to the second cockpit model.
const char *const Pictures[] = {"HUDTGT", "HUDTXT", "HUDPAN", "HUDWPN", "HUDRAD", "HUDMSG", "HUDLIT"};
const int Sizes[][2] = {{256, 256}, {128, 64}, {128, 64}, {256, 64}, {128, 128}, {256, 16}, {32, 32}};

// An object of four corners and one face, at a place.
i32 add_object(const char *name, i32 type, i32 x, i32 y, i32 z, i32 image) {
  // The object takes the next free number, and its corners and face start at the current ends of
  // the shared pools. The counters for those move on by 4 and 1 further down, so successive
  // objects never overlap.
  i32 o = static_cast<i32>(Nof_Universe_Object++);
  init_object_defaults(o);
  snprintf(Object_Name[o], OBJECT_NAME_SIZE, "%s", name);
  Object_Type_No[o] = type;
  Object_Class[o] = static_cast<u8>(object_type_class(type));
  Object_Active[o] = 1;
  Object_First_Coord[o] = static_cast<i32>(Nof_Universe_Coordinate);
  Object_Nof_Coord[o] = 4;
  Object_First_Face[o] = static_cast<i32>(Nof_Universe_Face);
  Object_Nof_Face[o] = 1;
  const i32 corner[4][2] = {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}};
  for (i32 k = 0; k < 4; k++) {
    i32 c = Object_First_Coord[o] + k;
    Universe_Coordinate[c][0] = Local_Coordinate[c][0] = corner[k][0];
    Universe_Coordinate[c][1] = Local_Coordinate[c][1] = corner[k][1];
    Universe_Coordinate[c][2] = Local_Coordinate[c][2] = 0;
  }
  Face &f = Universe_Face[Object_First_Face[o]];
  f = Face{};
  f.Nof_Sides = 4;
  f.Brightness = 256;
  f.Visible_Sides = 1;
  f.Owner = static_cast<i16>(o);
  // A face holds positions in the whole coordinate pool, not corner numbers 0 to 3, hence the
  // added first coordinate.
  for (i32 k = 0; k < 4; k++) f.Coord[k] = static_cast<u32>(Object_First_Coord[o] + k);
  // A negative image leaves the face with its zeroed type and no picture, as for the arrow and the
  // ships.
  if (image >= 0) {
    f.Type = f.Type_In_Use = FACE_IMAGE;
    f.Image = f.First_Image = static_cast<i16>(image);
    f.Image_Kind = 1;
  }
  Nof_Universe_Coordinate += 4;
  Nof_Universe_Face += 1;
  Write_Position[o][0] = x, Write_Position[o][1] = y, Write_Position[o][2] = z;
  // Each corner lies sqrt(50 * 50 + 50 * 50), about 70.7, from the centre, cut to 70.
  Write_Rayon[o] = 70;
  Object_Max_Energy[o] = Object_Energy[o] = 500;
  Object_Max_Speed[o] = 200;
  return o;
}

// Set once at start-up and reused by every input, while the objects are rebuilt each time.
i32 First_Picture = 0, Screen_Picture = 0;

void small_world() {
  reset_object_world();
  // Numbers 0 and 1 stay reserved, so the first model becomes object 2 and the player's ship
  // object 5.
  Nof_Universe_Object = 2;
  First_System_Object = 2;
  i32 model = add_object("CPR0U0F1", 133, 0, 0, 192, First_Picture);
  add_object("CPR0U0F0", 133, 0, 0, 192, First_Picture + 4);
  add_object("FLECHE", 133, 0, -50, 192, -1);
  i32 ship = add_object("scout", 151, 0, 0, 0, -1);
  i32 target = add_object("scout", 151, 3000, 200, 9000, -1);
  add_object("scout", 151, -4000, 0, -7000, -1);
  Object_Fleet_No[target] = 1;
  Object_Target[ship] = target;
  // The offsets 3000, 200 and 9000 give a true distance of about 9489; this is a rounded value set
  // by hand.
  Object_Distance[ship] = 9500;
  Object_Speed[ship] = 150;
  Player_Object = static_cast<u32>(ship);
  Player_Fleet = 0;
  Player_Race = 0;
  (void)model;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kvcockpitXXXXXX", "rac1cp1", ".def");
  fuzz_world_init();
  init_definition_reader();
  build_color_tables();
  init_texture_size_table();
  set_rendering_library(0);
  Video_Mode_No = 2;
  Playground_Radius = 50000;
  for (i32 k = 0; k < 9; k++) Radar_Matrix[k] = View_Offset_Matrix[k] = Identity_Matrix[k];
  // Taken before the images are created, so that it is the number of the first picture in the
  // loop.
  First_Picture = Nof_Img;
  for (i32 k = 0; k < 7; k++) {
    i32 n = create_image(Sizes[k][0], Sizes[k][1]);
    // A failure here concerns the set-up and not the input, so the run stops at once.
    if (n < 0) abort();
    snprintf(Image_Table[n].Name, IMAGE_NAME_SIZE, "%s", Pictures[k]);
  }
  // The screen's stand-in, with the map view's windows.
  Screen_Picture = create_image(640, 480);
  if (Screen_Picture < 0) abort();
  set_graphic_output_to_image(Screen_Picture);
  set_window(9, 0, 20, 52, 160, 160, 1);
  set_window(10, 0, 204, 50, 432, 406, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The reader opens its definition by file name, so the bytes go through a scratch file; an input
  // that cannot be written is skipped.
  if (!fuzz_scratch_write(data, size)) return 0;
  // The world is rebuilt first, so that objects changed by the previous input do not carry over.
  // The definition is then read before a model is selected and its window faces are mapped.
  small_world();
  init_hud();
  read_cockpit_definition_file(Scratch.file);
  select_cockpit_model(1, 1, 0);
  create_direction_arrow(1);
  map_cockpit_window_textures();
  restore_cockpit_window_faces();
  for (i32 view : {3, 10}) {
    Current_View = view;
    // Selected again in each pass, so both views draw into the screen image whatever output was
    // set before.
    set_graphic_output_to_image(Screen_Picture);
    draw_target_window();
    draw_radar();
    draw_hud();
  }
  update_direction_arrow();
  for (i32 mode : {2, 4}) {
    Lighting_Mode = mode;
    clamp_cockpit_lighting();
  }
  refresh_instrument_textures();
  Command_Menu_Mode = 2;
  set_graphic_output_to_image(Screen_Picture);
  draw_command_menu();
  // Cleared so that a quit raised by this input does not carry into the next.
  Quit_Flag = 0;
  return 0;
}
