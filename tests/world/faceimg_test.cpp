// Face images and sequences: reduced copies, the image layout of a
// sequence, single frames, shared bitmaps and missing frames.
#include <gtest/gtest.h>

#include "graphics/images.h"
#include "objload_fixture.h"
#include "support/world_builder.h"
#include "world/faceimg.h"
#include "world/objects.h"
#include "world/pools.h"

namespace {

using objload_test::ObjectFileTest;
using objload_test::pixel;
using objload_test::write_picture;

// Loads pictures written by the test into faces 10 and 11 and reads the results back from the face
// fields and the image table. Both faces belong to object 5, so that is the object whose sequence
// flag the tests look at. The base SetUp runs first, and the faces are filled in on top of it.
class FaceImages : public ObjectFileTest {
 protected:
  void SetUp() override {
    ObjectFileTest::SetUp();
    for (i32 n : {10, 11}) {
      init_polygon_face(n);
    }
  }
  static void init_polygon_face(i32 n) {
    // Starting from an empty face clears what an earlier load stored, which matters when one test
    // loads the same face several times.
    Universe_Face[n] = Face{};
    Universe_Face[n].Owner = 5;
    Universe_Face[n].Nof_Sides = 4;
  }
};

TEST_F(FaceImages, NumberedSequenceOfLargeSquareFrames) {
  for (i32 k = 1; k <= 5; ++k) {
    char name[32];
    // The number is padded to two digits and starts at 1, giving FLAME01.BMP to FLAME05.BMP. The
    // red value k tells the frames apart later.
    snprintf(name, sizeof name, "FLAME%02d.BMP", k);
    write_picture(name, 64, 64, pixel(k, 0, 0));
  }
  Universe_Face[10].Type = FACE_TRANSPARENT_IMAGE_SEQUENCE;
  load_face_sequence(10, "FLAME.SEQ");
  const Face &f = Universe_Face[10];
  EXPECT_EQ(f.Nof_Frames, 5);
  EXPECT_EQ(f.Sequence_State, 1);
  EXPECT_EQ(f.Frame, 0);
  EXPECT_EQ(f.Image_Kind, 2);
  EXPECT_EQ(f.First_Image, 0);
  EXPECT_EQ(Object_Has_Sequence[5], 1);
  // Full and reduced images alternate: frame k at 2k, its copy behind it.
  ASSERT_EQ(Nof_Img, 10);
  for (i32 k = 0; k < 5; ++k) {
    const Image &full = Image_Table[2 * k];
    const Image &copy = Image_Table[2 * k + 1];
    EXPECT_EQ(full.Width, 64);
    EXPECT_EQ(full.Is_Copy, 0);
    // The count includes the full image itself: one full picture and one reduced copy make 2.
    EXPECT_EQ(full.Nof_Copies, 2);
    EXPECT_EQ(full.Has_Alpha, 1);
    EXPECT_EQ(copy.Width, 32);
    EXPECT_EQ(copy.Height, 32);
    EXPECT_EQ(copy.Is_Copy, 1);
    EXPECT_EQ(copy.Has_Alpha, 1);
    EXPECT_STREQ(copy.Name, full.Name);
    // Files count from 1 and frames from 0, so image 2k holds the picture written with red value k
    // + 1. For example, image 4 is frame 2 and comes from FLAME03.BMP.
    EXPECT_EQ(full.Average_Color, pixel(k + 1, 0, 0));
  }
  // The face takes its colour from frame 0, not from the last frame loaded.
  EXPECT_EQ(f.Color, pixel(1, 0, 0));
}

// A second numbered file is present, yet only the unnumbered picture is used. The face ends in
// state 2, the state that step_face_sequences holds still, and its owner is not flagged as having
// a sequence.
TEST_F(FaceImages, LongBaseNamesOneFrame) {
  write_picture("AFTERBURN.BMP", 16, 16, pixel(0, 0, 9));
  write_picture("AFTERBURN02.BMP", 16, 16, pixel(0, 0, 9));
  load_face_sequence(10, "AFTERBURN.SEQ");
  EXPECT_EQ(Universe_Face[10].Nof_Frames, 1);
  EXPECT_EQ(Universe_Face[10].Sequence_State, 2);
  EXPECT_EQ(Object_Has_Sequence[5], 0);
  // One image means no reduced copy was made, although 16 x 16 is a square power of two.
  EXPECT_EQ(Nof_Img, 1);
}

TEST_F(FaceImages, MissingFrameEndsTheSequence) {
  write_picture("FLAME01.BMP", 16, 16, pixel(1, 1, 1));
  write_picture("FLAME02.BMP", 16, 16, pixel(2, 2, 2));
  // Number 03 is absent, so loading stops after two frames and this file is not reached even
  // though it exists.
  write_picture("FLAME04.BMP", 16, 16, pixel(4, 4, 4));
  load_face_sequence(10, "FLAME.SEQ");
  EXPECT_EQ(Universe_Face[10].Nof_Frames, 2);
  EXPECT_EQ(Universe_Face[10].Image_Kind, 1);

  // Without even a first frame the face keeps zero frames and state 0, and the failure is logged
  // under the sequence name that was passed in.
  load_face_sequence(11, "SMOKE.SEQ");
  EXPECT_EQ(Universe_Face[11].Nof_Frames, 0);
  EXPECT_EQ(Universe_Face[11].Sequence_State, 0);
  EXPECT_TRUE(logged("Could not load sequence 'SMOKE.SEQ'..."));
}

TEST_F(FaceImages, UnlikeFramesAreReported) {
  write_picture("SPARK01.BMP", 64, 64, pixel(1, 1, 1));
  write_picture("SPARK02.BMP", 20, 20, pixel(2, 2, 2));
  // The name is given without an extension here and still leads to SPARK01.BMP and SPARK02.BMP.
  load_face_sequence(10, "SPARK");
  // The unlike frame is reported but still counted.
  EXPECT_EQ(Universe_Face[10].Nof_Frames, 2);
  EXPECT_EQ(Universe_Face[10].Image_Kind, 2);   // frame 0's layout stays
  EXPECT_TRUE(logged("could not create a homogeneous sequence 'SPARK02.BMP'"));
}

TEST_F(FaceImages, ReducedCopiesOnlyForSquarePowerSizes) {
  struct Case {
    i32 w, h, kind;
  };
  // 100 x 100 is square but no power of two, 128 x 64 has power sizes but is not square, and 128 x
  // 128 meets both conditions.
  for (Case c : {Case{100, 100, 1}, Case{128, 64, 1}, Case{128, 128, 2}}) {
    // The table must be empty before each case. Otherwise the image count would include earlier
    // cases, and the reused file name could find the old picture.
    free_all_images();
    init_polygon_face(10);
    write_picture("pic.bmp", c.w, c.h, pixel(3, 3, 3));
    load_face_image(10, "pic.bmp");
    EXPECT_EQ(Universe_Face[10].Image_Kind, c.kind) << c.w << " x " << c.h;
    // The kind equals the number of images stored: 1 for the full picture alone, 2 with its
    // reduced copy.
    EXPECT_EQ(Nof_Img, c.kind) << c.w << " x " << c.h;
  }
}

TEST_F(FaceImages, SharedBitmapIsLoadedOnceAndKeepsItsKind) {
  write_picture("hull.bmp", 64, 64, pixel(7, 7, 7));
  load_face_image(10, "hull.bmp");
  // The folder and the letter case both differ from the first request, and neither may cause a
  // second load.
  load_face_image(11, "ships\\HULL.BMP");   // found by its short name
  // These two are the full picture and its reduced copy from the single load. The second face must
  // take kind 2 from the image already stored.
  EXPECT_EQ(Nof_Img, 2);
  EXPECT_EQ(Universe_Face[11].Image, Universe_Face[10].Image);
  EXPECT_EQ(Universe_Face[11].Image_Kind, 2);
  EXPECT_EQ(Universe_Face[11].Color, pixel(7, 7, 7));
}

TEST_F(FaceImages, MissingBitmapLeavesImageZero) {
  // A value set beforehand shows whether the failed load touches the colour.
  Universe_Face[10].Color = 1234;
  load_face_image(10, "nothing.bmp");
  // Index 0 is also where a first real image would go, so a zero here does not by itself tell a
  // missing bitmap from a loaded one.
  EXPECT_EQ(Universe_Face[10].Image, 0);
  EXPECT_EQ(Universe_Face[10].Image_Kind, 1);
  // An empty table has no colour to give.
  EXPECT_EQ(Universe_Face[10].Color, 1234);
}

}  // namespace

namespace {

TEST(FaceSequences, LoopingFacesWrapAndOneShotFacesSwitchTheirObjectOff) {
  wb_reset_world();
  const i32 looping = wb_add_object(4, 2), one_shot = wb_add_object(4, 1), idle = wb_add_object(4, 1);
  // The return type is spelled out because plain auto would return a copy, and the setup below
  // would then write to temporaries.
  auto face = [](i32 object, i32 k) -> Face & { return Universe_Face[Object_First_Face[object] + k]; };
  struct Setup { i32 object, k; u8 type, state, frame, frames; };
  const Setup faces[] = {
      {looping, 0, 10, 1, 2, 4},    // loops: 2 -> 3 -> 0
      {looping, 1, 5, 1, 0, 4},     // not a sequence type: untouched
      {one_shot, 0, 12, 0, 2, 4},   // one shot: ends on frame 3, object off
      {idle, 0, 11, 2, 1, 4},       // state 2: held
  };
  for (const Setup &s : faces) {
    Face &f = face(s.object, s.k);
    f.Type = s.type;
    f.Sequence_State = s.state;
    f.Frame = s.frame;
    f.Nof_Frames = s.frames;
  }
  // All three objects are active and flagged, so differences in the outcome come from the type and
  // state of their faces.
  for (i32 o : {looping, one_shot, idle}) {
    Object_Active[o] = 1;
    Object_Has_Sequence[o] = 1;
  }
  // Two steps at once carry both running faces past frame 3. The loop goes on at 0, while the
  // one-shot face stays on its last frame and switches its object off.
  step_face_sequences(2);
  EXPECT_EQ(face(looping, 0).Frame, 0);
  EXPECT_EQ(face(looping, 1).Frame, 0);
  EXPECT_EQ(Object_Active[looping], 1);
  EXPECT_EQ(face(one_shot, 0).Frame, 3);
  EXPECT_EQ(Object_Active[one_shot], 0);
  EXPECT_EQ(face(idle, 0).Frame, 1);
  // A switched-off object no longer moves.
  step_face_sequences(1);
  EXPECT_EQ(face(one_shot, 0).Frame, 3);
  // The looping face moves from 0 to 1, which proves that this step ran and that the one-shot face
  // was held for its own reason.
  EXPECT_EQ(face(looping, 0).Frame, 1);
}

}  // namespace
