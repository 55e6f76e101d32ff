// The effect looks as the player sees them: a scout drawn through its
// materialise fade, cloak, dimensional shift and sparks in the game's
// drawing order. With KV_EFFECT_FRAMES naming a folder the frames are also
// written there as BMPs, to be looked at.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/angles.h"
#include "core/bmp.h"
#include "game/effects.h"
#include "game/unit_life.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/update.h"
#include "platform/video.h"
#include "support/scratch_dir.h"
#include "unit_world.h"
#include "world/frame.h"
#include "world/lighting.h"
#include "world/objfile.h"
#include "world/objsetup.h"
#include "world/slots.h"
#include "world/sort.h"
#include "world/trees.h"
#include "graphics/messages.h"

namespace {

// Renders two scouts into a 16-bit picture in memory and judges their effects by the summed
// brightness of each half of it. Each round advances the clock and the effects with steps(), then
// draws the whole scene from a fixed camera with draw(). The first picture, taken before any
// effect, is the measure for the later ones, so neither the camera nor the scouts may move. Setup
// changes the working folder and the drawing function table, and both are put back at the end.
constexpr i32 W = 640, H = 480;

class EffectFrames : public Unit_World {
 protected:
  void SetUp() override {
    Unit_World::SetUp();
    // A fatal failure inside enter() would only leave that call; the wrapper stops the setup too,
    // before the link is made in the wrong folder.
    ASSERT_NO_FATAL_FAILURE(scratch.enter("kvfx"));
    ASSERT_EQ(symlink((std::string(KV_BUILD_DATA_DIR) + "/scout.3do").c_str(), "scout.3do"), 0);
    std::vector<i32> quadrant(4096);
    // A quarter circle of cosines in 2.30 fixed point: entry 0 is 1073741824, which stands for 1.
    for (i32 i = 0; i < 4096; ++i) quadrant[i] = (i32)std::lround(std::cos(i * 2 * M_PI / 16384) * 1073741824.0);
    std::vector<i16> atan(2049, 0);
    build_trig_tables(quadrant.data(), atan.data());
    build_identity_matrix();
    build_color_tables();
    // The table must be copied before the library is selected, or the teardown would put back the
    // changed one.
    saved_slots = Graphic_Function;
    set_rendering_library(0);
    pixels.assign(W * H, 0);
    const char *dir = std::getenv("KV_EFFECT_FRAMES");
    if (dir) out_dir = dir;
  }
  void TearDown() override {
    Graphic_Function = saved_slots;
    set_graphic_output_to_screen();
    scratch.leave();
    Unit_World::TearDown();
  }
  i32 scout(i32 x) {
    // The new object takes the first free number, and the count is raised once its file and
    // geometry are in.
    const i32 o = static_cast<i32>(Nof_Universe_Object);
    EXPECT_EQ(read_object_file(o, "scout"), 1);
    setup_object_geometry(o, "scout");
    Nof_Universe_Object = static_cast<u32>(o + 1);
    Object_Class[o] = 6;
    Object_Type_No[o] = 16;
    Object_Fleet_No[o] = 1;
    Object_Unit_No[o] = 0;
    Object_Parent[o] = ROOT_PARENT;
    Object_Player_No[o] = 0;
    for (i32 s = 0; s < NOF_EFFECT_SLOTS; ++s) {
      Effect_State[o][s] = EFFECT_READY;
      Effect_Charge[o][s] = 100;
    }
    Effect_State[o][9] = EFFECT_NONE;
    activate_unit(o);
    // Activation places a unit at its fleet's gate, so the position must be set after it.
    Write_Position[o][0] = x;
    Write_Position[o][1] = 0;
    Write_Position[o][2] = 0;
    for (i32 k = 0; k < 9; ++k) Object_Matrix[o][k] = Object_Steer_Matrix[o][k] = Identity_Matrix[k];
    return o;
  }
  void draw() {
    set_graphic_output(reinterpret_cast<u8 *>(pixels.data()), W, H, W * 2);
    set_window(5, 0, 0, 0, W, H, 0);
    select_window(5);
    Projection_Scale = W / 2;
    Projection_Scale_9 = Projection_Scale << 9;
    Min_Object_Screen_Size = 2;
    compute_screen_shape(W, H);
    for (i32 k = 0; k < 9; ++k) Camera_Matrix[k] = Camera_Inverse_Matrix[k] = Identity_Matrix[k];
    // From 600 units away with a scale of 320, a scout at x 160 appears about 85 pixels right of
    // the centre, well inside its own half.
    const i32 eye[3] = {0, 40, -600};
    set_camera_position(eye);
    // Each stage uses the result of the one before: the objects found are sorted, their faces
    // listed and ordered, and the light is updated before anything is drawn.
    collect_frame_objects();
    sort_visible_objects();
    build_face_draw_list();
    clear_window();
    sort_object_faces();
    update_static_lighting(2, static_cast<i32>(Nof_Universe_Object) - 1);
    draw_scene_faces();
    if (!out_dir.empty()) {
      char name[64];
      snprintf(name, sizeof name, "frame%03d.bmp", frame_no++);
      char cwd[4096];
      if (getcwd(cwd, sizeof cwd) && change_working_folder(out_dir.c_str()) == 0) {
        write_bmp_file(name, W, H, pixels.data());
        // The run must return to its scratch folder after each picture, since relative file names
        // depend on it.
        if (change_working_folder(cwd) != 0) ADD_FAILURE();
      }
    }
  }
  // The summed brightness of the picture's pixels in the columns of one
  // scout.
  i64 light_in(i32 x0, i32 x1) const {
    i64 sum = 0;
    for (i32 y = 0; y < H; ++y)
      for (i32 x = x0; x < x1; ++x) {
        const u16 p = pixels[y * W + x];
        // Each pixel holds three channels of 5 bits, so white counts 93 and black 0.
        sum += ((p >> 10) & 31) + ((p >> 5) & 31) + (p & 31);
      }
    return sum;
  }
  void steps(i32 n) {
    for (i32 k = 0; k < n; ++k) {
      Game_Time += 6;
      list_active();
      // Only the last step passes 1, the one whose result the following draw() shows.
      update_effects(k == n - 1 ? 1 : 0);
    }
  }

  ScratchDir scratch;
  decltype(Graphic_Function) saved_slots;
  std::vector<u16> pixels;
  std::string out_dir;
  i32 frame_no = 0;
};

TEST_F(EffectFrames, FadeInCloakShiftAndSparks) {
  const i32 left = scout(-160), right = scout(160);
  list_active();
  draw();
  const i64 plain_left = light_in(0, W / 2), plain_right = light_in(W / 2, W);
  ASSERT_GT(plain_left, 0) << "the scouts are in the picture";
  ASSERT_GT(plain_right, 0);

  // The left one fades in: drawn as dark filters first, itself at the end.
  request_effect(left, 8, 0, 1);
  steps(4);
  draw();
  EXPECT_LT(light_in(0, W / 2), plain_left / 2) << "drawn as dark filters";
  // Twelve rounds of 16 steps at 6 ticks are 1152 ticks, enough for a fade of 46 changes at least
  // 23 ticks apart, which needs 1058.
  for (i32 k = 0; k < 12; ++k) {
    steps(16);
    draw();
  }
  ASSERT_EQ(Effect_State[left][8], EFFECT_READY);
  // Exact equality is possible because the scene is otherwise still; one face left with its filter
  // would change the sum.
  EXPECT_EQ(light_in(0, W / 2), plain_left) << "fully restored";

  // The right one cloaks: fully engaged it is a faint shimmer.
  request_effect(right, 0, 0, 1);
  for (i32 k = 0; k < 12; ++k) {
    steps(16);
    draw();
  }
  ASSERT_TRUE(is_effect_engaged(right, 0));
  EXPECT_LT(light_in(W / 2, W), plain_right);

  // The left one shifts and sparks.
  request_effect(left, 3, 1, 1);
  request_effect(left, 7, 0, 1);
  // Nine rounds give 864 ticks, and the shift needs 31 changes of 23, or 713.
  for (i32 k = 0; k < 9; ++k) {
    steps(16);
    draw();
  }
  EXPECT_TRUE(is_effect_engaged(left, 3));
  EXPECT_TRUE(is_effect_engaged(left, 7));
}

}  // namespace
