// The display test's pieces: device labels, the blend lists from the 3D
// device's masks, the modes put into force, and the test model loaded
// after the universe and cut back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/tokens.h"
#include "graphics/images.h"
#include "platform/display.h"
#include "support/scratch_dir.h"
#include "support/world_builder.h"
#include "ui/display_test.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/renderstate.h"

namespace {

// The limit of 32 covers the whole label, not the name alone, and is inclusive: the 11-character
// prefix, 17 characters of the name and the 4 of "...]" make exactly 32 again.
TEST(DisplayTest, DeviceLabelsAreCutPast32Characters) {
  char label[64];
  device_button_label("Host", label, sizeof label);
  EXPECT_STREQ(label, "Direct 3D [Host]");
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  device_button_label(forty.c_str(), label, sizeof label);
  // 11 + 40 + 1 characters: the prefix, 17 of the name, "...]".
  EXPECT_EQ(std::string(label), "Direct 3D [" + forty.substr(0, 17) + "...]");
  const std::string twenty_one = forty.substr(0, 20);   // 32 exactly: kept
  device_button_label(twenty_one.c_str(), label, sizeof label);
  EXPECT_EQ(std::string(label), "Direct 3D [" + twenty_one + "]");
}

// Tests here overwrite global device masks and blend settings, so the fixture keeps a copy of each
// and puts it back, which leaves later tests in the same process unaffected.
struct BlendOptions : ::testing::Test {
  D3D_Device_Desc saved_hw;
  u32 saved_video;
  i32 saved[7];
  u32 saved_map, saved_switch;
  void SetUp() override {
    saved_hw = D3D_Hardware_Caps;
    saved_video = Video_Textures;
    // The order of this array is the contract with TearDown, which restores by index: a setting
    // added or moved here must change there too.
    i32 now[7] = {Blend_Source, Blend_Destination, Alpha_Blend_Format, Opaque_Texture_Blend, Transparent_Texture_Blend,
                  Dither_Enable, Alpha_Format_Choice};
    memcpy(saved, now, sizeof saved);
    saved_map = Texture_Map_Blend;
    saved_switch = Blend_Option_Switch;
    Video_Textures = 1;
  }
  void TearDown() override {
    D3D_Hardware_Caps = saved_hw;
    Video_Textures = saved_video;
    Blend_Source = saved[0];
    Blend_Destination = saved[1];
    Alpha_Blend_Format = saved[2];
    Opaque_Texture_Blend = saved[3];
    Transparent_Texture_Blend = saved[4];
    Dither_Enable = saved[5];
    Alpha_Format_Choice = saved[6];
    Texture_Map_Blend = saved_map;
    Blend_Option_Switch = saved_switch;
    // The render state tables are not among the saved copies, so they are set up anew, after the
    // settings above have their old values back.
    init_render_state_tables();
  }
};

TEST_F(BlendOptions, ListsHoldTheModesOfTheMasksChosenAtTheOnesInForce) {
  D3D_Primitive_Caps &tri = D3D_Hardware_Caps.dpcTriCaps;
  // Bit n - 1 of a mask offers mode n: 0x8A has bits 1, 3 and 7 set, hence 2, 4 and 8.
  tri.dwTextureBlendCaps = 0x8A;   // modes 2, 4 and 8
  tri.dwSrcBlendCaps = 0x0811;     // factors 1, 5 and 12
  tri.dwDestBlendCaps = 0x0020;    // factor 6
  Texture_Map_Blend = 4;
  Blend_Source = 12;
  Blend_Destination = 3;           // not offered: the first is chosen
  build_blend_option_lists();
  const Blend_Choices &t = Texture_Blend_Choices, &s = Source_Blend_Choices, &d = Destination_Blend_Choices;
  ASSERT_EQ(t.Count, 3);
  EXPECT_EQ(t.Value[0], 2u);
  EXPECT_EQ(t.Value[2], 8u);
  // Message numbers count from the mode, not from its place in the list: entry 1 holds mode 4, so
  // its text is 1662.
  EXPECT_EQ(t.Message[1], 1658 + 4);
  EXPECT_EQ(t.Chosen, 1);
  ASSERT_EQ(s.Count, 3);
  EXPECT_EQ(s.Value[1], 5u);
  EXPECT_EQ(s.Message[2], 1642 + 12);
  // Chosen is an index into the list, not a factor: 12 is the third entry, hence 2.
  EXPECT_EQ(s.Chosen, 2);
  ASSERT_EQ(d.Count, 1);
  EXPECT_EQ(d.Value[0], 6u);
  EXPECT_EQ(d.Chosen, 0);

  // The choices into force: every face type's texture blend, the
  // transparent types' factors, the dither switch.
  Texture_Blend_Choices.Chosen = 2;
  // Applying looks the value up through the index, so entry 1 gives factor 5. The destination
  // stays at entry 0, which replaces the factor 3 that was not offered with 6.
  Source_Blend_Choices.Chosen = 1;
  Alpha_Format_Choice = 2;
  Blend_Option_Switch = 1;
  apply_blend_options();
  EXPECT_EQ(Texture_Map_Blend, 8u);
  EXPECT_EQ(Blend_Source, 5);
  EXPECT_EQ(Blend_Destination, 6);
  EXPECT_EQ(Alpha_Blend_Format, 2);
  // In a row, column 4 is the texture blend, 3 the source factor and 1 the destination factor.
  EXPECT_EQ(render_state_value[0][4], 8u);
  EXPECT_EQ(render_state_value[5][4], 8u);
  EXPECT_EQ(render_state_value[5][3], 5u);
  EXPECT_EQ(render_state_value[5][1], 6u);
  EXPECT_EQ(render_state_default[22], 1u);

  // No source factor at all: an empty list.
  tri.dwSrcBlendCaps = 0;
  // The list held three entries from the first build, so this also shows that a rebuild starts
  // counting from zero.
  build_blend_option_lists();
  EXPECT_EQ(Source_Blend_Choices.Count, 0);
}

struct TestModel : ::testing::Test {
  ScratchDir dir;
  void SetUp() override {
    // The files are copied to bare names, so the scratch directory has to be entered first; a
    // failure there ends the set-up before anything is copied.
    ASSERT_NO_FATAL_FAILURE(dir.enter("kv_test3d_"));
    for (const char *f : {"TEST3D.3do", "ALPHATST.bmp"})
      std::filesystem::copy_file(std::string(KV_BUILD_DATA_DIR) + "/" + f, f);
    // The keyword table outlives a single test, so it is filled only while still empty.
    if (Nof_Language_Definition == 0) register_definition_keywords();
    wb_reset_world();
    free_all_images();
  }
  void TearDown() override {
    wb_reset_world();
    free_all_images();
    dir.leave();
  }
};

TEST_F(TestModel, LoadedAfterTheUniverseAndCutBackAtTheEnd) {
  i32 a = wb_add_object(4, 2);
  i32 b = wb_add_object(4, 2);
  ASSERT_EQ(create_image(8, 8), 0);   // the images loaded before
  // These counts serve twice: as the indices where the loaded model must begin, and as the marks
  // to which the cut must return.
  u32 objects = Nof_Universe_Object, coordinates = Nof_Universe_Coordinate, faces = Nof_Universe_Face;
  i32 images = Nof_Img;
  // The result tells whether the model had to be loaded: 1 here, 0 below where the world already
  // holds it.
  EXPECT_EQ(find_test_objects(), 1);
  ASSERT_EQ(Test_Object, static_cast<i32>(objects));
  EXPECT_EQ(Nof_Universe_Object, objects + 1);
  EXPECT_EQ(Object_First_Coord[Test_Object], static_cast<i32>(coordinates));
  EXPECT_EQ(Object_Active[Test_Object], 1);
  ASSERT_GE(Test_Image, images);
  EXPECT_EQ(Image_Table[Test_Image].Has_Alpha, 1);
  end_test_objects();
  EXPECT_EQ(Nof_Universe_Object, objects);
  EXPECT_EQ(Nof_Universe_Coordinate, coordinates);
  EXPECT_EQ(Nof_Universe_Face, faces);
  EXPECT_EQ(Nof_Img, images);
  EXPECT_EQ(Test_Object, 0);
  EXPECT_EQ(Object_Active[Test_Object], 0);

  // A world that holds the model already: it is used and only switched.
  strcpy(Object_Name[b], "test3d  ");
  // The name is matched without regard to case or trailing blanks, so "test3d  " counts as the
  // model.
  EXPECT_EQ(find_test_objects(), 0);
  EXPECT_EQ(Test_Object, b);
  EXPECT_EQ(Test_Image, -1);   // no picture with alpha in this world
  EXPECT_EQ(Object_Active[b], 1);
  // Nothing was loaded this time, so ending only switches the object off and must not remove it
  // from the universe.
  end_test_objects();
  EXPECT_EQ(Object_Active[b], 0);
  EXPECT_EQ(Nof_Universe_Object, objects);
  (void)a;
}

}  // namespace
