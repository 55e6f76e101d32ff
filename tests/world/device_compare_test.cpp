// One small scene drawn twice, through the software rasteriser and through
// the 3D device, compared pixel by pixel in 5-bit channels.
#include "d3ddraw_fixture.h"
#include "device_compare.h"

#include <cmath>

#include "core/bmp.h"
#include <iterator>
#include "graphics/draw2d.h"
#include "graphics/raster.h"
#include "graphics/update.h"
#include "support/world_builder.h"
#include "world/frame.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/sort.h"
#include "world/trees.h"
#include "platform/neighbours.h"
#include "graphics/messages.h"

namespace {

using namespace dev_compare;

using dev_test::Device_Test;

// Builds a scene of a lit box and a textured panel, renders it in software and through the 3D
// device, and measures how far the two pictures agree. SetUp saves the window and projection
// settings before it places the objects, and TearDown puts them back. Both renderers share
// set_up_view, which fills the visible object and face lists, so a difference comes from the
// drawing and not from what was chosen to be drawn. The software picture goes straight to memory;
// the device's is read back from the back buffer once its scene has ended.
struct DeviceCompare : Device_Test {
  Selected_Window_Record saved_window{};
  Window *saved_current = nullptr;
  Window whole{};
  i32 saved_scale = 0, saved_scale9 = 0, saved_min = 0, saved_lighting = 0;

  void SetUp() override {
    Device_Test::SetUp();
    saved_window = Selected_Window;
    saved_current = Current_Window;
    saved_scale = Projection_Scale;
    saved_scale9 = Projection_Scale_9;
    saved_min = Min_Object_Screen_Size;
    saved_lighting = Lighting_Mode;
    Program_Is_Game = 0;
    wb_reset_world();
    Camera_X = Camera_Y = Camera_Z = 0;
    // Entries 0, 4 and 8 form the diagonal, so the camera looks straight ahead without any turn.
    for (i32 k = 0; k < 9; ++k) Camera_Matrix[k] = k % 4 == 0 ? 0x40000000 : 0;
    build_scene();
  }
  void TearDown() override {
    Selected_Window = saved_window;
    Current_Window = saved_current;
    Projection_Scale = saved_scale;
    Projection_Scale_9 = saved_scale9;
    Min_Object_Screen_Size = saved_min;
    Lighting_Mode = saved_lighting;
    Nof_Face_Draw = 0;
    Nof_Visible_Object = 0;
    wb_reset_world();
    Device_Test::TearDown();
  }

  static i32 add_quad_object(i32 x, i32 y, i32 z, i32 radius) {
    i32 o = wb_add_object(8, 6);
    Write_Position[o][0] = x;
    Write_Position[o][1] = y;
    Write_Position[o][2] = z;
    Write_Rayon[o] = radius;
    Object_Point_Size[o] = 0;
    Object_Shading[o] = 1;
    Object_Active[o] = 1;
    for (i32 k = 0; k < 9; ++k) Object_Matrix[o][k] = k % 4 == 0 ? 0x40000000 : 0;
    // Faces start without sides and quad() fills in those in use. The box uses all six, the panel
    // just the first.
    for (i32 f = 0; f < 6; ++f) Universe_Face[Object_First_Face[o] + f].Nof_Sides = 0;
    return o;
  }
  static Face &quad(i32 o, i32 f, const i32 (&corner)[4], u16 color) {
    Face &face = Universe_Face[Object_First_Face[o] + f];
    face.Nof_Sides = 4;
    // Corner numbers count from the object's own first vertex, while the face stores positions in
    // the array shared by all objects.
    for (i32 k = 0; k < 4; ++k) face.Coord[k] = (u32)(Object_First_Coord[o] + corner[k]);
    face.Visible_Sides = 1;
    face.Color = face.Base_Color = color;
    face.Brightness = 256;
    face.Type = face.Type_In_Use = 0;
    return face;
  }

  // A box of 200 units turned to show three sides, each side its own colour
  // and every corner its own light; beside it a textured panel facing the
  // camera. The device blends the corners' lit colours where the software
  // blends the light, so components and lights stay where lighting is
  // linear (lit components between 0 and 31).
  void build_scene() {
    i32 box = add_quad_object(70, 0, 480, 180);
    const f64 yaw = 0.6, pitch = 0.45;
    for (i32 k = 0; k < 8; ++k) {
      // The bits of k choose the signs: bit 0 for x, bit 1 for y and bit 2 for z, so corner 5 is
      // (100, -100, 100).
      f64 x = (k & 1) ? 100 : -100, y = (k & 2) ? 100 : -100, z = (k & 4) ? 100 : -100;
      // The turn is worked into the coordinates themselves, first about y and then about x, and
      // the object's matrix stays straight.
      f64 x1 = x * std::cos(yaw) + z * std::sin(yaw), z1 = -x * std::sin(yaw) + z * std::cos(yaw);
      f64 y2 = y * std::cos(pitch) - z1 * std::sin(pitch), z2 = y * std::sin(pitch) + z1 * std::cos(pitch);
      wb_set_coord(box, k, (i32)std::lround(x1), (i32)std::lround(y2), (i32)std::lround(z2));
      u32 c = (u32)(Object_First_Coord[box] + k);
      // Lights run from 200 to 310 where 256 is neutral. The brightest component, 24, reaches at
      // most 24 x 310 / 256 = 29, so no channel hits the limit of 31.
      Coordinate_Shade[c][0] = (u16)(200 + 15 * k);
      Coordinate_Shade[c][1] = (u16)(310 - 14 * k);
      Coordinate_Shade[c][2] = (u16)(256 + ((k * 37) % 90) - 45);
    }
    // Neighbouring corners in a list differ in one bit, so they are joined by an edge of the box
    // and no side crosses itself.
    const i32 sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Components 8..24 of 31.
    const u16 colors[6] = {24 << 10 | 12 << 5 | 8, 8 << 10 | 22 << 5 | 12, 10 << 10 | 12 << 5 | 24,
                           22 << 10 | 20 << 5 | 9, 9 << 10 | 20 << 5 | 22, 18 << 10 | 10 << 5 | 20};
    for (i32 f = 0; f < 6; ++f) quad(box, f, sides[f], colors[f]);

    // The panel's picture: a smooth ramp of red across and blue down.
    add_image(0, 64, 64);
    // Red and blue rise by one level every two texels and green stays at 12. Sampling one texel
    // off therefore changes a channel by at most one level, within the two that the comparison
    // allows.
    for (i32 y = 0; y < 64; ++y)
      for (i32 x = 0; x < 64; ++x)
        Image_Table[0].Bmp[y * 64 + x] = (u16)((x / 2) << 10 | 12 << 5 | (y / 2));
    i32 panel = add_quad_object(-250, 40, 600, 160);
    const i32 xy[4][2] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
    for (i32 k = 0; k < 4; ++k) {
      wb_set_coord(panel, k, xy[k][0], xy[k][1], 0);
      for (i32 j = 0; j < 3; ++j) Coordinate_Shade[Object_First_Coord[panel] + k][j] = 256;
    }
    const i32 corners[4] = {0, 1, 2, 3};
    // The grey of 16 in each channel is the face's plain colour; the texture gives the panel its
    // ramp.
    Face &p = quad(panel, 0, corners, 0x4210);
    p.Type = p.Type_In_Use = 4;
    p.Image = p.First_Image = 0;
    p.Image_Kind = 1;
    // Texture positions are fractions of the image and follow the corner order in xy, so the
    // picture is neither turned nor mirrored against the panel's corners.
    const f32 uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (i32 k = 0; k < 4; ++k)
      for (i32 j = 0; j < 2; ++j) p.UV[k][j].Value = uv[k][j];
  }

  void set_up_view() {
    Selected_Window.Center_X = W / 2;
    Selected_Window.Center_Y = H / 2;
    Selected_Window.Center_X_9 = (W / 2) << 9;
    Selected_Window.Center_Y_9 = (H / 2) << 9;
    // Limits are the last pixels inside, 639 and 479, with 9 fraction bits and in the order left,
    // right, top, bottom.
    Selected_Window.Face_Clip_Rect = {0, (W - 1) << 9, 0, (H - 1) << 9};
    whole = Window{};
    whole.Width = W;
    whole.Height = H;
    whole.Right = W - 1;
    whole.Bottom = H - 1;
    whole.Center_X = W / 2;
    whole.Center_Y = H / 2;
    Current_Window = &whole;
    Projection_Scale = W / 2;
    Projection_Scale_9 = Projection_Scale << 9;
    Min_Object_Screen_Size = 2;
    compute_screen_shape(W, H);
    // The steps depend on one another: the objects are collected and ordered first, then their
    // faces are listed, and then the faces are sorted.
    collect_scene_objects(2, (i32)Nof_Universe_Object - 1);
    sort_visible_objects();
    build_face_draw_list();
    sort_object_faces();
  }

  std::vector<u16> draw_software(i32 lighting) {
    Lighting_Mode = lighting;
    Face_Rendering_Library = 0;
    // Zero is the background in both pictures, and compare counts a pixel as covered when either
    // one is not zero.
    std::vector<u16> out((size_t)W * H, 0);
    set_graphic_output((u8 *)out.data(), W, H, W * 2);
    set_up_view();
    draw_sorted_faces();
    return out;
  }

  // The game frame's order for the device: textures, vertex data, then the
  // faces inside one scene.
  std::vector<u16> draw_device(i32 lighting) {
    Lighting_Mode = lighting;
    Face_Rendering_Library = 1;
    // Takes any pixels the software routines might draw during the device's pass; it is checked to
    // be still black at the end.
    std::vector<u16> scratch((size_t)W * H, 0);
    set_graphic_output((u8 *)scratch.data(), W, H, W * 2);
    unlock_screen_buffer();
    EXPECT_EQ(host_surface_fill(DD_Screen_Buffer, nullptr, 0), HOST_OK);
    set_up_view();
    set_texture_eviction(1, Game_Time.load());
    load_frame_textures();
    // Textures are loaded with eviction on and the faces drawn with it off, so a fill cannot
    // create a texture in the middle of the scene.
    set_texture_eviction(0, 0);
    compute_d3d_vertex_data();
    unlock_screen_buffer();
    EXPECT_EQ(begin_scene(), 1);
    // The internal routines go into the slots because the scene is already open; the stand-alone
    // ones would begin another for each primitive.
    Graphic_Function.Polygon = D3D_internal_fill_polygone;
    Graphic_Function.Line = D3D_internal_draw_line;
    Graphic_Function.Put_Pixel = D3D_internal_draw_point;
    draw_sorted_faces();
    EXPECT_EQ(end_scene(), 1);
    set_texture_eviction(1, 0);
    Face_Rendering_Library = 0;
    std::vector<u16> out((size_t)W * H, 0);
    HostSurfaceDesc d{};
    EXPECT_EQ(host_surface_lock(DD_Screen_Buffer, &d), HOST_OK);
    // Copied row by row, since the surface's pitch may be larger than the 1280 bytes of a picture
    // row.
    for (i32 y = 0; y < H && d.memory; ++y)
      memcpy(out.data() + (size_t)y * W, (const u8 *)d.memory + (size_t)y * d.pitch, 2 * W);
    host_surface_unlock(DD_Screen_Buffer);
    EXPECT_TRUE(std::all_of(scratch.begin(), scratch.end(), [](u16 p) { return p == 0; }))
        << "faces drawn in software during the device's pass";
    return out;
  }

  static void keep_picture(const char *name, const std::vector<u16> &pixels) {
    // Pictures are kept only when the variable names a folder, so an ordinary run writes none.
    if (const char *dir = getenv("KV_KEEP_PICTURES")) {
      std::string path = std::string(dir) + "/" + name;
      char cwd[PATH_MAX];
      // Moves into that folder for the write and back again, because the log is read from the
      // working folder.
      if (getcwd(cwd, sizeof cwd) && change_working_folder(dir) == 0) {
        write_bmp_file(name, W, H, pixels.data());
        if (change_working_folder(cwd) != 0) ADD_FAILURE() << cwd;
      }
    }
  }
};

TEST_F(DeviceCompare, TheDevicePictureAgreesWithTheSoftwarePicture) {
  struct Case { i32 lighting; const char *name; } cases[] = {{4, "gouraud"}, {2, "flat"}};
  for (const Case &c : cases) {
    std::vector<u16> soft = draw_software(c.lighting);
    std::vector<u16> dev = draw_device(c.lighting);
    keep_picture((std::string(c.name) + "-soft.bmp").c_str(), soft);
    keep_picture((std::string(c.name) + "-device.bmp").c_str(), dev);
    Agreement a = compare(soft, dev);
    // The scene covers a good part of the picture, in both.
    EXPECT_GT(a.covered, W * H / 10) << c.name;
    // Of 307200 pixels at most 6144 may differ by more than two levels in some channel.
    EXPECT_GE(a.share(), 0.98) << c.name;
    // Edges may fall on either side of a pixel; the faces' insides agree.
    EXPECT_GE(a.covered_share(), 0.95) << c.name;
    // The panel's texture reached the device.
    EXPECT_EQ(texture_ready(0), 1) << c.name;
    // Dropping the texture makes the next case load it afresh, so its texture check does not pass
    // on what this one left.
    release_texture(0);
  }
}

}  // namespace
