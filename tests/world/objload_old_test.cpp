// Reading 9712 and 9610 object files: raw colours, images named before
// their type, deleted faces, speed steps and the neutral light of 9610.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/images.h"
#include "objload_fixture.h"
#include "world/objects.h"
#include "world/objfile.h"

namespace {

using objload_test::ObjectFileTest;
using objload_test::pixel;
using objload_test::write_picture;
using objload_test::write_text;

const char *kLights = "-1.0 0.3 1.0\n0.0 0.0 0.0\n0.0 0.0 0.0\n";
const char *kCoords = "0 0 0\n100 0 0\n0 100 0\n";
// Four corners, each a coordinate index with two texture values, then the number of sides. The
// fourth corner is written even for a triangle. The trailing blank lets a test append the colour
// or image and the rest of the record.
const char *kCorners = "0 0.0 0.0 1 1.0 0.0 2 1.0 1.0 0 0.0 0.0 3 ";

class LoadOld : public ObjectFileTest {};

TEST_F(LoadOld, ColoursImagesAndDeletedFaces) {
  write_picture("hull.bmp", 100, 100, pixel(4, 8, 12));
  // The header announces 3 coordinates and 4 faces; lights come before coordinates, and keywords
  // follow the last face.
  std::string text = std::string("9712 3 4\n") + kLights + kCoords +
                     kCorners + "200 2\n" +                       // a colour, stored as it is
                     kCorners + "old_DELETED TRANSPARENT 2\n" +   // dropped
                     kCorners + "hull.bmp OPAQUE 0\n" +
                     kCorners + "gone.bmp TRANSPARENT 2\n" +      // no such picture
                     "MAX_SPEED 40\n";
  write_text("old.3do", text);
  ASSERT_EQ(read_object_file(2, "old"), 1);
  ASSERT_EQ(Object_Nof_Face[2], 3);
  EXPECT_EQ(face(2, 0).Type, FACE_STANDARD);
  EXPECT_EQ(face(2, 0).Color, 200);
  EXPECT_EQ(face(2, 0).Base_Color, 200);
  // The closing 2 of the record is stored as 1, while the closing 0 of the hull.bmp record stays 0
  // further down.
  EXPECT_EQ(face(2, 0).Visible_Sides, 1);

  // The face after the deleted one took its place.
  const Face &image_face = face(2, 1);
  EXPECT_EQ(image_face.Type, FACE_IMAGE);
  EXPECT_EQ(image_face.Type_In_Use, FACE_IMAGE);
  ASSERT_GE(Nof_Img, 1);
  // The table keeps the name without its extension, and the comparison ignores case.
  EXPECT_STRCASEEQ(Image_Table[image_face.Image].Name, "hull");
  EXPECT_EQ(image_face.Color, pixel(4, 8, 12));
  EXPECT_EQ(image_face.Image_Kind, 1);      // 100 x 100 has no reduced copy
  // Loaded while the face was still STANDARD: no alpha for it.
  EXPECT_EQ(Image_Table[image_face.Image].Has_Alpha, 0);
  EXPECT_EQ(image_face.Visible_Sides, 0);

  EXPECT_EQ(face(2, 2).Type, FACE_TRANSPARENT_IMAGE);
  // A missing picture does not refuse the object: the face keeps its image type and refers to
  // entry 0.
  EXPECT_EQ(face(2, 2).Image, 0);

  // Without the rounding of 9805.
  EXPECT_EQ(Coordinate_Light[Object_First_Coord[2]][1], (u16)(1.3 * 256));
  EXPECT_EQ(Coordinate_Light[Object_First_Coord[2]][2], 512);

  EXPECT_EQ(Object_Max_Turn_Angle[2], 100);
  // The steps start from MAX_SPEED 40 and lie 100 apart: 140, 240, 340 and 440.
  for (i32 k = 0; k < 4; ++k) EXPECT_EQ(Object_Speed_Step[2][k], 40 + 100 * (k + 1));
}

TEST_F(LoadOld, NeutralLightIn9610) {
  // The light rows are left out: in 9610 the coordinates follow the header directly.
  std::string text = std::string("9610 3 1\n") + kCoords + kCorners + "7 2\n";
  write_text("v9610.3do", text);
  // Plants a wrong value in the slot the object's first coordinate will take, so the 256 expected
  // below must have been written by the reader.
  Coordinate_Light[Nof_Universe_Coordinate][0] = 3;
  ASSERT_EQ(read_object_file(2, "v9610"), 1);
  EXPECT_EQ(Object_Nof_Coord[2], 3);
  EXPECT_EQ(coord(2, 1)[0], 100);
  for (i32 i = 0; i < 3; ++i)
    for (i32 k = 0; k < 3; ++k) {
      EXPECT_EQ(Coordinate_Light[Object_First_Coord[2] + i][k], 256);
      EXPECT_EQ(Coordinate_Shade[Object_First_Coord[2] + i][k], 256);
    }
  EXPECT_EQ(Object_Ambient[2][0], 256);
  EXPECT_EQ(face(2, 0).Brightness, 256);
  EXPECT_EQ(face(2, 0).Color, 7);
}

TEST_F(LoadOld, FatalFaceValues) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"300 2\n", "Invalid polygone color at line 8, object 'bad'..."},
      {"FLAME.SEQ 2\n", "Invalid polygone image type at line 8, object 'bad'..."},
      {"hull.bmp 2\n", "Invalid polygone image type 4 at line 8, object 'bad'..."},
      {"x_DELETED STANDARD 2\n", "Invalid polygone image type 310 at line 8, object 'bad'..."},
      // FIRE is a keyword and '.' ends it.
      {"FIRE.SEQ OPAQUE 2\n", "Invalid polygone texture at line 8, object 'bad'..."},
      {"2.5 2\n", "Invalid polygone texture at line 8, object 'bad'..."},
  };
  for (const auto &c : cases) {
    wb_reset_world();
    empty_log_file();
    write_text("bad.3do", std::string("9712 3 1\n") + kLights + kCoords + kCorners + c.first);
    EXPECT_EQ(read_object_file(2, "bad"), 0) << c.first;
    EXPECT_TRUE(logged(c.second)) << c.first << "\n-- log:\n" << log();
  }
  // Each reader takes only its own versions.
  write_text("cur.3do", std::string("9805 3 0\n") + kLights + kCoords);
  // The readers are called directly here, since read_object_file accepts both generations and
  // would hide a reader that took the other's version.
  EXPECT_EQ(load_old_object(2, "cur"), 0);
  EXPECT_TRUE(logged("Wrong version for object 'cur'..."));
  write_text("old.3do", std::string("9712 3 0\n") + kLights + kCoords);
  EXPECT_EQ(load_object(2, "old"), 0);
  EXPECT_TRUE(logged("Wrong version for object 'old'..."));
  // The same file loads with its own reader, so the refusal above was due to the version and not
  // to the contents.
  EXPECT_EQ(load_old_object(2, "old"), 1);
}

}  // namespace
