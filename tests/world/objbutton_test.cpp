// Object images: a model placed and stretched over a screen rectangle, its
// front face given a fresh image with marked borders; object buttons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/images.h"
#include "graphics/text.h"
#include "menu3d_fixture.h"
#include "world/objbutton.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/trees.h"

namespace {

using menu3d_test::MenuSceneTest;
using objload_test::write_text;

// A plate 100 x 50 with a point in front of it and one behind, whose only
// face is the plain plate, corners from the top right going left.
const char *kSlab =
    "9805 6 1\n0.0 0.0 0.0\n0.0 0.0 0.0\n0.0 0.0 0.0\n0.0 0.0 0.0\n0.0 0.0 0.0\n0.0 0.0 0.0\n"
    "50 25 0\n-50 25 0\n-50 -25 0\n50 -25 0\n0 0 40\n0 0 -40\n"
    "0 1.0 0.0  1 0.0 0.0  2 0.0 1.0  3 1.0 1.0  4 STANDARD 31 2\n";
// Only triangles: no image face.
const char *kWedge =
    "9805 3 1\n0.0 0.0 0.0\n0.0 0.0 0.0\n0.0 0.0 0.0\n50 0 0\n-50 25 0\n-50 -25 0\n"
    "0 0.0 0.0  1 1.0 0.0  2 1.0 1.0  0 0.0 0.0  3 STANDARD 31 2\n";

// Works on models loaded into the menu scene. Most tests never call begin_menu3d, because creating
// an object image by name opens the scene when it is closed.
class ObjectImage : public MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    write_text("slab.3do", kSlab);
    write_text("wedge.3do", kWedge);
  }
  // Fills the record of the last object image with four different negative values. A test calls it
  // before create_object_image; afterwards expect_record_marked passes only if the call wrote none
  // of the four.
  static void mark_record() {
    Object_Image_Face_No = -7;
    Object_Image_No = -8;
    Object_Image_Offset_X = -9;
    Object_Image_Offset_Y = -10;
  }
  static void expect_record_marked() {
    EXPECT_EQ(Object_Image_Face_No, -7);
    EXPECT_EQ(Object_Image_No, -8);
    EXPECT_EQ(Object_Image_Offset_X, -9);
    EXPECT_EQ(Object_Image_Offset_Y, -10);
  }
  // Reads a model corner in the object's own space. The index k counts from the object's first
  // coordinate and follows the order of the points in the model text, so 4 is the point in front
  // of or behind the plate.
  static i32 corner(i32 o, i32 k, i32 axis) { return Local_Coordinate[Object_First_Coord[o] + k][axis]; }
  // The projection of the menu scene: one world unit a pixel at the
  // object's depth, x widened by x >> 8 at 640 x 480, the window centre at
  // (320, 240) while the placement measures from the output's centre.
  static i32 screen_x(i32 cx, i32 local_x) {
    // With cx = 200 and local_x = -90, x is 200 - 319 - 90 = -209. The shift rounds down, so -209
    // >> 8 is -1 and the result is 320 - 209 - 1 = 110. With local_x = 90 it is 320 - 29 - 1 =
    // 290.
    i32 x = cx - (SCREEN_W - 1) / 2 + local_x;
    return SCREEN_W / 2 + x + (x >> 8);
  }
  // World y grows upwards and screen y downwards, hence the subtraction. With cy = 150 and local_y
  // = 50 the result is 240 - (239 - 150 + 50) = 101, and with -50 it is 201.
  static i32 screen_y(i32 cy, i32 local_y) { return SCREEN_H / 2 - ((SCREEN_H - 1) / 2 - cy + local_y); }
  // The constants live in the namespace menu3d_test, where unqualified names used in this class
  // would not be looked up, so they are repeated as members.
  static constexpr i32 SCREEN_W = menu3d_test::SCREEN_W, SCREEN_H = menu3d_test::SCREEN_H;
};

// The quarter is rounded down, so 41 gives 10 and 13 gives 3. The width of 300 shows the upper
// limit: its quarter would be 75, but the margin stays 10.
TEST_F(ObjectImage, MarginsAreAQuarterOfSmallRectangles) {
  const struct { i32 width, height, margin_x, margin_y; } cases[] = {
      {40, 20, 10, 5}, {41, 29, 10, 7}, {300, 28, 10, 7}, {13, 9, 3, 2}, {0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(object_image_margin_x(c.width), c.margin_x) << c.width;
    EXPECT_EQ(object_image_margin_y(c.height), c.margin_y) << c.height;
  }
}

TEST_F(ObjectImage, FrontFaceImageFitsTheSqueezedFaceWithMarkedBorders) {
  const i32 left = 100, top = 100, right = 300, bottom = 200, cx = 200, cy = 150;
  begin_menu3d();
  ASSERT_EQ(load_menu3d_object("slab"), 1);
  i32 o = Menu3d_Last_Object;
  // Read before the placement, since the call rewrites the corners in place. With a fit of 0 the
  // depth must come out unchanged.
  const i32 depth = corner(o, 0, 2);
  // A null name takes the object loaded just above. The 5 is not a special mode here and comes
  // back as the orientation of the face.
  i32 n = create_object_image(nullptr, 5, 0, left, top, right, bottom, Object_View_Parameters);
  ASSERT_GE(n, 0);
  EXPECT_EQ(Object_Image_Object_No, o);
  // The centre of the rectangle is measured from the output's centre with y pointing up: 200 - 319
  // = -119 and 239 - 150 = 89. The depth equals the menu's field of view, which is what makes one
  // unit cover one pixel.
  EXPECT_EQ(Object_Position[o][0], cx - (SCREEN_W - 1) / 2);
  EXPECT_EQ(Object_Position[o][1], (SCREEN_H - 1) / 2 - cy);
  EXPECT_EQ(Object_Position[o][2], 832);

  // Stretched to the rectangle: x by 100 / 50 / aspect, y by 50 / 25; the
  // face's own corners then sit on its extent and are pressed one margin
  // (10) in from the left and right edges; top and bottom already touch
  // the rectangle and stay.
  f64 aspect = (f32)((640.0 / 480.0) / 1.33);
  // The aspect is about 1.0025, so 50 * 1.995 = 99.75, which is cut to 99 and not rounded to 100.
  // The cast to f32 above keeps the same precision as a single-precision screen aspect.
  i32 stretched_x = (i32)std::trunc(50 * (100.0 / 50 / aspect));
  ASSERT_EQ(stretched_x, 99);
  // Corners run from the top right to the left and then down, so x goes 90, -90, -90, 90 around
  // the centre at 200.
  const i32 expect_x[4] = {right - 10 - cx, left + 10 - cx, left + 10 - cx, right - 10 - cx};
  const i32 expect_y[4] = {50, 50, -50, -50};
  for (i32 k = 0; k < 4; ++k) {
    EXPECT_EQ(corner(o, k, 0), expect_x[k]) << k;
    EXPECT_EQ(corner(o, k, 1), expect_y[k]) << k;
    EXPECT_EQ(corner(o, k, 2), depth) << k;
  }

  // The image is exactly as large as the face is seen.
  const i32 min_x = screen_x(cx, -90), max_x = screen_x(cx, 90);
  const i32 min_y = screen_y(cy, 50), max_y = screen_y(cy, -50);
  // Both end pixels belong to the face, hence the + 1: 290 - 110 + 1 = 181 wide and 201 - 101 + 1
  // = 101 high.
  const i32 w = max_x - min_x + 1, h = max_y - min_y + 1;
  ASSERT_EQ(Image_Table[n].Width, w);
  ASSERT_EQ(Image_Table[n].Height, h);
  EXPECT_EQ(Object_Image_No, n);
  EXPECT_EQ(Object_Image_Face_No, Object_First_Face[o]);
  // The offset is the screen position of the image's top left pixel, here (110, 101), and not the
  // corner of the requested rectangle at (100, 100).
  EXPECT_EQ(Object_Image_Offset_X, min_x);
  EXPECT_EQ(Object_Image_Offset_Y, min_y);
  const Face &f = Universe_Face[Object_First_Face[o]];
  EXPECT_EQ(f.Type, FACE_IMAGE);
  EXPECT_EQ(f.Type_In_Use, FACE_IMAGE);
  EXPECT_EQ(f.Image, n);
  EXPECT_EQ(f.First_Image, n);
  EXPECT_EQ(f.Image_Kind, 1);
  EXPECT_EQ(f.Orientation, 5);
  EXPECT_EQ(f.Color, 0);

  auto px = [&](i32 x, i32 y) { return Image_Table[n].Bmp[(size_t)y * w + x]; };
  // The border loops leave out the first and last pixel, because the four corners carry colours of
  // their own, checked further down.
  for (i32 x = 1; x < w - 1; ++x) {
    ASSERT_EQ(px(x, 0), Palette_Pixel[50]) << x;
    ASSERT_EQ(px(x, h - 1), Palette_Pixel[230]) << x;
  }
  for (i32 y = 1; y < h - 1; ++y) {
    ASSERT_EQ(px(0, y), Palette_Pixel[14]) << y;
    ASSERT_EQ(px(w - 1, y), Palette_Pixel[158]) << y;
    for (i32 x = 1; x < w - 1; ++x) ASSERT_EQ(px(x, y), Background_Color) << x << "," << y;
  }
  // Pixels hold five bits for each channel with red on top, so the three masks are 0x7c00, 0x03e0
  // and 0x001f. Three corners mix two full channels each; the fourth takes a palette entry.
  const u16 full_red = 31 << 10, full_green = 31 << 5, full_blue = 31;
  EXPECT_EQ(px(0, 0), full_green | full_blue);
  EXPECT_EQ(px(w - 1, 0), full_red | full_green);
  EXPECT_EQ(px(0, h - 1), full_red | full_blue);
  EXPECT_EQ(px(w - 1, h - 1), Palette_Pixel[32]);
}

TEST_F(ObjectImage, FitKeepsProportionsOrStretchesToTheRectangle) {
  // The rectangle is twice as wide as the slab's proportions.
  f64 aspect = (f32)((640.0 / 480.0) / 1.33);
  // The rectangle is 400 x 100 and the slab 100 x 50. Fit 1 uses 100 / 50 = 2 everywhere, so half
  // the width stays empty. Fit 0 gives x a factor of 3.99, so corner 0 lands at 199.5, cut to 199.
  const struct { i32 fit; f64 sx, sy, sz; } cases[] = {
      {1, 2, 2, 2},                     // the height's ratio on all three axes
      {0, 200.0 / 50 / aspect, 2, 1},   // the full width, the depth as it was
  };
  begin_menu3d();
  for (const auto &c : cases) {
    ASSERT_EQ(load_menu3d_object("slab"), 1);
    i32 o = Menu3d_Last_Object;
    // Taken before the call scales it. It must not be zero, or the depth check below would hold
    // for any factor.
    const i32 behind = corner(o, 4, 2);
    ASSERT_NE(behind, 0);
    // Here -1 only says that no image was made; the placement itself has succeeded.
    EXPECT_EQ(create_object_image(nullptr, OBJECT_IMAGE_PLACE_ONLY, c.fit, 0, 100, 400, 200, Object_View_Parameters), -1);
    const i32 x = (i32)std::trunc(50 * c.sx), y = (i32)std::trunc(25 * c.sy);
    EXPECT_EQ(corner(o, 4, 2), (i32)std::trunc(behind * c.sz)) << c.fit;
    EXPECT_EQ(corner(o, 0, 0), x) << c.fit;
    EXPECT_EQ(corner(o, 1, 0), -x) << c.fit;
    EXPECT_EQ(corner(o, 0, 1), y) << c.fit;
    EXPECT_EQ(corner(o, 2, 1), -y) << c.fit;
    // Centred on the rectangle, and its world corners follow.
    EXPECT_EQ(Object_Position[o][0], 200 - (SCREEN_W - 1) / 2);
    EXPECT_EQ(Object_Position[o][1], (SCREEN_H - 1) / 2 - 150);
    // The world corner is the plain sum of position and local corner, so the object stands
    // unrotated and its world coordinates are refreshed by the placement.
    EXPECT_EQ(Universe_Coordinate[Object_First_Coord[o]][0], Object_Position[o][0] + x);
    EXPECT_EQ(Universe_Face[Object_First_Face[o]].Type, FACE_STANDARD);
  }
}

TEST_F(ObjectImage, NoRoomForTheImageLeavesAPlainFace) {
  // This call opens the scene while the pool still has room, so the counts taken next already
  // belong to an open scene.
  ASSERT_EQ(create_object_image("slab", OBJECT_IMAGE_PLACE_ONLY, 0, 0, 0, 10, 10, Object_View_Parameters), -1);
  const i32 images = Nof_Img, used = Pixel_Pool_Used;
  // The pool is made to look full for the one call. The real figure goes back right after it,
  // before anything else can use the pool.
  Pixel_Pool_Used = IMAGE_POOL_UNITS;
  i32 n = create_object_image("slab", 5, 0, 100, 100, 300, 200, Object_View_Parameters);
  Pixel_Pool_Used = used;
  EXPECT_EQ(n, -1);
  EXPECT_EQ(Nof_Img, images);
  const i32 min_x = screen_x(200, -90), max_x = screen_x(200, 90);
  const i32 min_y = screen_y(150, 50), max_y = screen_y(150, -50);
  char text[96];
  // The maximum comes before the minimum on each axis, and the text ends in a space: 290 110, then
  // 201 101.
  snprintf(text, sizeof text, "Could not create image: %d %d   %d %d ", max_x, min_x, max_y, min_y);
  EXPECT_TRUE(logged(text)) << text;
  const Face &f = Universe_Face[Object_First_Face[Menu3d_Last_Object]];
  EXPECT_EQ(f.Type, FACE_STANDARD);
  EXPECT_EQ(f.Type_In_Use, FACE_STANDARD);
  EXPECT_EQ(f.Color, Palette_Pixel[50]);
  EXPECT_EQ(f.Base_Color, Palette_Pixel[50]);
  EXPECT_EQ(f.Image, 0);
  // Without an image the record holds 0 and not -1, yet it still names the face that was found.
  EXPECT_EQ(Object_Image_No, 0);
  EXPECT_EQ(Object_Image_Face_No, Object_First_Face[Menu3d_Last_Object]);
}

TEST_F(ObjectImage, SeeThroughAndPlaceOnlyModesMakeNoImage) {
  const i32 images = Nof_Img;
  // With the record marked first, the zero expected below in Object_Image_No proves that the call
  // wrote it.
  mark_record();
  EXPECT_EQ(create_object_image("slab", OBJECT_IMAGE_SEE_THROUGH, 0, 100, 100, 300, 200, Object_View_Parameters), -1);
  const Face &f = Universe_Face[Object_First_Face[Menu3d_Last_Object]];
  EXPECT_EQ(f.Type, FACE_GLASS);
  EXPECT_EQ(f.Type_In_Use, FACE_GLASS);
  EXPECT_EQ(f.Color, 0);
  EXPECT_EQ(f.Image, 0);
  EXPECT_EQ(Object_Image_No, 0);
  EXPECT_EQ(Object_Image_Face_No, Object_First_Face[Menu3d_Last_Object]);
  // Place only, or a model without a plain quadrilateral: the record stays.
  for (const char *name : {"slab", "wedge"}) {
    mark_record();
    // The slab is stopped by its mode. The wedge gets the ordinary 5 and is stopped by its shape:
    // its fourth corner repeats the first, so it has no quadrilateral to take an image.
    EXPECT_EQ(create_object_image(name, name[0] == 's' ? OBJECT_IMAGE_PLACE_ONLY : 5, 0, 10, 10, 90, 90,
                                  Object_View_Parameters),
              -1);
    expect_record_marked();
    EXPECT_EQ(Object_Image_Object_No, Menu3d_Last_Object);
  }
  EXPECT_EQ(Nof_Img, images);
}

TEST_F(ObjectImage, WithoutANameTheLastObjectIsPlacedAgain) {
  i32 first = create_object_image("slab", 0, 0, 0, 0, 200, 100, Object_View_Parameters);
  i32 o = Menu3d_Last_Object;
  const u32 objects = Nof_Universe_Object;
  // Its face already shows an image: the object moves, no image is made.
  i32 again = create_object_image(nullptr, 0, 0, 300, 300, 500, 400, Object_View_Parameters);
  EXPECT_GE(first, 0);
  EXPECT_EQ(again, -1);
  EXPECT_EQ(Menu3d_Last_Object, o);
  EXPECT_EQ(Object_Image_Object_No, o);
  EXPECT_EQ(Nof_Universe_Object, objects);
  EXPECT_EQ(Object_Position[o][0], 400 - (SCREEN_W - 1) / 2);
  EXPECT_EQ(Universe_Face[Object_First_Face[o]].Image, first);
}

// Loading one name twice adds two objects, each with its own faces, so the second image does not
// replace the first. The widths agree because both rectangles span x from 0 to 200.
TEST_F(ObjectImage, EveryButtonOfOneModelGetsItsOwnImage) {
  i32 first = create_object_image("slab", 5, 0, 0, 0, 200, 100, Object_View_Parameters);
  i32 a = Menu3d_Last_Object;
  i32 second = create_object_image("slab", 5, 0, 0, 200, 200, 300, Object_View_Parameters);
  i32 b = Menu3d_Last_Object;
  ASSERT_GE(first, 0);
  EXPECT_GT(second, first);
  EXPECT_NE(a, b);
  EXPECT_EQ(Universe_Face[Object_First_Face[a]].Image, first);
  EXPECT_EQ(Universe_Face[Object_First_Face[b]].Image, second);
  EXPECT_EQ(Image_Table[second].Width, Image_Table[first].Width);
}

TEST_F(ObjectImage, ColourTripleTintsOnlyTheImageFace) {
  create_object_image("slab", 0, 0, 0, 0, 200, 100, Object_View_Parameters);
  i32 plain = Object_First_Coord[Menu3d_Last_Object];
  for (i32 k = 0; k < 4; ++k)
    for (i32 a = 0; a < 3; ++a) EXPECT_EQ(Coordinate_Light[plain + k][a], 256) << "light as loaded";
  const i16 tint[3] = {100, 200, 300};
  i32 n = create_object_image("slab", 0, 0, 0, 200, 200, 300, tint);
  i32 o = Menu3d_Last_Object, c0 = Object_First_Coord[o];
  // Point 4 belongs to the model but not to the face, so the tint must pass it by.
  EXPECT_EQ(Coordinate_Light[c0 + 4][0], 256) << "the point off the face";
  for (i32 k = 0; k < 4; ++k)
    for (i32 a = 0; a < 3; ++a) {
      EXPECT_EQ(Coordinate_Light[c0 + k][a], tint[a]);
      EXPECT_EQ(Coordinate_Lit_Color[c0 + k][a], tint[a]);
      EXPECT_EQ(Coordinate_Shade[c0 + k][a], tint[a]);
    }
  // Re-tinting by image number; numbers outside the tables are ignored.
  const i16 other[3] = {7, 8, 9};
  // The count of objects and the count of images are each one past the last valid number. The case
  // that applies comes last, because the others expect the first tint to be still in place.
  const struct { i32 object, image; bool applies; } cases[] = {
      {1, n, false}, {(i32)Nof_Universe_Object, n, false}, {o, -1, false}, {o, Nof_Img, false}, {o, n, true},
  };
  for (const auto &c : cases) {
    set_object_image_color(c.object, c.image, other);
    EXPECT_EQ(Coordinate_Light[c0][0], c.applies ? 7 : 100) << c.object << " " << c.image;
  }
}

TEST_F(ObjectImage, ButtonLabelGoesIntoTheImageOnlyInLabelModeOne) {
  std::string font = std::string(KV_BUILD_DATA_DIR) + "/font57.fon";
  ASSERT_EQ(symlink(font.c_str(), "font57.fon"), 0);
  ASSERT_EQ(load_font(1), 1);
  set_font(1);
  set_text_mode(1);
  // No border pixel has this value: the palette entries used reach 0x40e6 and the mixed corners
  // are 0x03ff, 0x7fe0 and 0x7c1f. Every match counted below therefore comes from the label.
  Foreground_Color = 0x7fff;
  for (i32 mode : {1, 0}) {
    i32 n = create_object_button("slab", 0, 0, 100, 100, 300, 200, 3, "HI", nullptr, nullptr, 0, mode);
    ASSERT_GE(n, 0);
    i32 lit = 0;
    const Image &img = Image_Table[n];
    for (i32 k = 0; k < img.Width * img.Height; ++k) lit += img.Bmp[k] == 0x7fff;
    if (mode == 1)
      EXPECT_GT(lit, 0);
    else
      EXPECT_EQ(lit, 0);
  }
}

TEST_F(ObjectImage, FailedLoadDrawsNothingAndNamesNoObject) {
  const u16 sentinel = 0x1234;
  // The first count leaves room for the menu lights; the second leaves a single slot, so the scene
  // opens without them.
  for (u32 universe : {10u, (u32)MAX_OBJECTS - 1}) {
    end_menu3d();
    Nof_Universe_Object = universe;
    std::fill(screen.begin(), screen.end(), sentinel);
    u8 last[OBJECT_RECORD_SIZE] = {}, after[OBJECT_RECORD_SIZE] = {};
    pack_object_record(MAX_OBJECTS - 1, last);
    mark_record();
    Object_Image_Object_No = -6;
    const i32 images = Nof_Img;
    const u32 coordinates = Nof_Universe_Coordinate, faces = Nof_Universe_Face;
    EXPECT_EQ(create_object_button("missing", 5, 0, 100, 100, 300, 200, 1, "GO", nullptr, nullptr, 0, 1), -1);
    EXPECT_TRUE(logged("File 'missing' not found in 3d menu..."));
    expect_record_marked();
    EXPECT_EQ(Object_Image_Object_No, -6);
    EXPECT_EQ(Nof_Img, images);
    pack_object_record(MAX_OBJECTS - 1, after);
    EXPECT_EQ(memcmp(last, after, sizeof last), 0);
    // The failed button still opens the scene, so its lights stay until end_menu3d. Only the model
    // itself is missing from the count.
    const i32 lights = universe < (u32)MAX_OBJECTS - 1 ? NOF_MENU_LIGHTS : 0;
    EXPECT_EQ(Nof_Universe_Object, universe + lights);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), sentinel), (long)screen.size()) << universe;
    end_menu3d();
    EXPECT_EQ(Nof_Universe_Object, universe);
    EXPECT_EQ(Nof_Universe_Coordinate, coordinates);
    EXPECT_EQ(Nof_Universe_Face, faces);
  }
}

}  // namespace
