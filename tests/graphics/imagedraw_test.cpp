// Image drawing and texture set-up: unscaled drawing bounds, image quads,
// orientation codes, face texels, mip levels and the polar tables.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/dispatch.h"
#include "graphics/imagedraw.h"
#include "graphics/images_fixture.h"
#include "graphics/library.h"
#include "graphics/palette.h"
#include "world/pools.h"

namespace {

using namespace img_test;
using gfx_test::read_log;

// What the two drawing slots were handed.
struct Slot_Record {
  // The counters tell whether a call reached a slot at all; the other fields tell what it carried.
  // Assigning a fresh Slot_Record clears everything between passes.
  i32 image_calls = 0, x = 0, y = 0, polygon_calls = 0;
  const Image *image = nullptr;
  Polygon_Frame *frame = nullptr;
} Seen;

void record_image(i32 x, i32 y, const Image *image, u32, i32) {
  Seen.image_calls++;
  Seen.x = x;
  Seen.y = y;
  Seen.image = image;
}
void record_polygon(Polygon_Frame *frame) {
  Seen.polygon_calls++;
  Seen.frame = frame;
}

struct ImageDraw : ImageTest {
  std::vector<u16> out = std::vector<u16>(100 * 50, 0);
  Graphic_Function_Table saved;
  void SetUp() override {
    ImageTest::SetUp();
    set_graphic_output((u8 *)out.data(), 100, 50, 200);
    // The table is saved and the recorders are put in only after set_graphic_output, because
    // choosing an output also chooses the drawing slots and would overwrite them.
    saved = Graphic_Function;
    Graphic_Function.Draw_Image = record_image;
    Graphic_Function.Polygon = record_polygon;
    Seen = Slot_Record{};
  }
  void TearDown() override {
    // The slots go back before the base class restores the earlier output.
    Graphic_Function = saved;
    ImageTest::TearDown();
  }
};

// Highest texel coordinates of a 64 and a 32 pixel side, with twelve fraction bits: 262143 and
// 131071.
const i32 L64 = (64 << 12) - 1, L32 = (32 << 12) - 1;

TEST_F(ImageDraw, UnscaledImagesMustFitTheOutput) {
  i32 n = create_image(10, 8);
  snprintf(Image_Table[n].Name, sizeof Image_Table[n].Name, "box");
  // The last position that fits: the 10 x 8 image then ends exactly on pixel (99, 49).
  draw_image(n, 100 - 10, 50 - 8, 0, 0);
  EXPECT_EQ(Seen.image_calls, 1);
  EXPECT_EQ(Seen.image, &Image_Table[n]);
  // Each case lies one pixel beyond a single edge, so the four limits are tested apart from each
  // other.
  struct Case { i32 x, y; } refused[] = {{100 - 10 + 1, 0}, {0, 50 - 8 + 1}, {-1, 0}, {0, -1}};
  for (const Case &c : refused) {
    empty_log_file();
    draw_image(n, c.x, c.y, 0, 0);
    EXPECT_NE(read_log().find("Trying to draw image 'box' outside of graphic area " + std::to_string(c.x) + " " +
                              std::to_string(c.y)),
              std::string::npos)
        << c.x << "," << c.y;
  }
  draw_image(n + 1, 0, 0, 0, 0);   // not an image
  // Still one call: neither the four refused positions nor the unused image number reached the
  // slot.
  EXPECT_EQ(Seen.image_calls, 1);
}

TEST_F(ImageDraw, AnImageAreaIsAQuadOverTheRectangle) {
  i32 n = create_image(64, 32);
  // Both values of Program_Is_Game must give the same quad.
  for (u32 game : {0u, 1u}) {
    Program_Is_Game = game;
    Seen = Slot_Record{};
    // The last two arguments are the far corner itself, not a size, so 99 and 49 cover the whole
    // 100 x 50 output.
    draw_area_with_transparent_image(n, 0, 0, 99, 49);
    ASSERT_EQ(Seen.polygon_calls, 1);
    EXPECT_EQ(Seen.frame, &Image_Frame);
    EXPECT_EQ(Image_Frame.Type_In_Use, FRAME_TYPE_TRANSPARENT_IMAGE);
    EXPECT_EQ(Image_Frame.Nof_Coordinates, 4);
    EXPECT_EQ(Shading_Mode, 2u);
    EXPECT_EQ(Texture_Mode, 1u);
    EXPECT_EQ(Image_Frame.Brightness, 256);
    const i32 xs[] = {0, 99, 99, 0}, ys[] = {0, 0, 49, 49};
    // Image corners 0..3 on the rectangle's corners, both corner pixels in.
    const i32 us[] = {1, L64, L64, 1}, vs[] = {1, 1, L32, L32};
    for (i32 k = 0; k < 4; k++) {
      // The frame holds indices into the shared coordinate arrays, so each corner is looked up
      // through its index. Clip_UV is indexed by the corner's place in the frame instead.
      i32 v = (i32)Image_Frame.Coordinate[k];
      EXPECT_EQ(Coordinate_Screen_X[v], xs[k] << 9);
      EXPECT_EQ(Coordinate_Screen_Y[v], ys[k] << 9);
      EXPECT_EQ(Clip_UV[k][0], us[k]) << k << " game " << game;
      EXPECT_EQ(Clip_UV[k][1], vs[k]) << k << " game " << game;
    }
    EXPECT_EQ(Texture_Image, n);
    EXPECT_EQ(Texture_U_Max, L64);
    EXPECT_EQ(Texture_V_Max, L32);
    EXPECT_FLOAT_EQ(Texel_Reciprocal_U, 1.0f / L64);
  }
  draw_area_with_image(n + 1, 0, 0, 9, 9);
  // The count of one is left from the last pass of the loop, which began with a cleared record.
  EXPECT_EQ(Seen.polygon_calls, 1);   // not an image: nothing drawn
}

TEST_F(ImageDraw, AReducedCopyIsRedrawnFromItsSourceOverItsWholeArea) {
  i32 src = create_image(64, 64), dst = create_image(32, 32);
  // The colour is set by hand and not computed from pixels, so finding it in the copy later shows
  // that the field itself was carried over.
  Image_Table[src].Average_Color = rgb(3, 4, 5);
  Image_Table[src].Nof_Copies = 2;
  // Making the image the output chooses the renderer's own polygon slot: the
  // frame it was handed shows the drawing.
  refresh_image_copy(src, dst);
  EXPECT_EQ(Texture_Image, src);
  EXPECT_EQ(Image_Frame.Type_In_Use, FRAME_TYPE_IMAGE);
  const i32 xs[] = {0, 31, 31, 0}, ys[] = {0, 0, 31, 31};
  for (i32 k = 0; k < 4; k++) {
    EXPECT_EQ(Coordinate_View_X[Image_Frame.Coordinate[k]], xs[k]);
    EXPECT_EQ(Coordinate_View_Y[Image_Frame.Coordinate[k]], ys[k]);
  }
  EXPECT_EQ(Image_Table[dst].Average_Color, rgb(3, 4, 5));
  // The output is the one from before.
  EXPECT_EQ(Graphic_Buffer, (u8 *)out.data());
  EXPECT_EQ(Graphic_Width, 100);
  // A marker no image number can equal: if it survives, the call with an unused destination
  // stopped before it set up a texture.
  Texture_Image = -7;
  refresh_image_copy(src, dst + 1);
  EXPECT_EQ(Texture_Image, -7);
}

TEST_F(ImageDraw, OrientationCodesChooseTheImageCorners) {
  // Each case gives a code, the number of sides and the image corner that each face corner
  // receives. Corners run 0 top left, 1 top right, 2 bottom right, 3 bottom left. Code 5 on a quad
  // gives 1, 0, 3, 2, which mirrors the image left to right. Codes 9 and 12 on a quad, and 13 on a
  // triangle, give the same corners as code 0.
  struct Case { i32 code, sides; std::vector<i32> corners; } cases[] = {
    {0, 4, {0, 1, 2, 3}}, {2, 4, {2, 3, 0, 1}}, {4, 4, {0, 3, 2, 1}}, {5, 4, {1, 0, 3, 2}},
    {9, 4, {0, 1, 2, 3}}, {12, 4, {0, 1, 2, 3}},
    {0, 3, {0, 1, 2}}, {2, 3, {2, 0, 1}}, {4, 3, {1, 0, 2}}, {6, 3, {0, 2, 3}}, {7, 3, {2, 3, 0}},
    {8, 3, {3, 0, 2}}, {10, 3, {2, 0, 3}}, {13, 3, {0, 1, 2}},
  };
  i32 img = create_image(64, 32);
  for (const Case &c : cases) {
    Face face{};
    face.Nof_Sides = (u8)c.sides;
    face.Orientation = (u8)c.code;
    face.Image = (i16)img;
    set_face_corner_texels(&face);
    for (i32 k = 0; k < c.sides; k++) {
      i32 u, v;
      image_corner_texel(c.corners[k], 64, 32, &u, &v);
      EXPECT_EQ(face.UV[k][0].Texel, u) << "code " << c.code << " sides " << c.sides << " corner " << k;
      EXPECT_EQ(face.UV[k][1].Texel, v) << "code " << c.code << " sides " << c.sides << " corner " << k;
    }
    // The same orientation is now written as fractions of 0 or 1: u is 1 at image corners 1 and 2,
    // v is 1 at corners 2 and 3.
    set_face_corner_uv(&face);
    for (i32 k = 0; k < c.sides; k++) {
      i32 ic = c.corners[k];
      EXPECT_EQ(face.UV[k][0].Value, (ic == 1 || ic == 2) ? 1.0f : 0.0f) << c.code;
      EXPECT_EQ(face.UV[k][1].Value, (ic >= 2) ? 1.0f : 0.0f) << c.code;
    }
  }
  // Corner texels of a 64 x 32 image.
  i32 u, v;
  image_corner_texel(2, 64, 32, &u, &v);
  EXPECT_EQ(u, L64);
  EXPECT_EQ(v, L32);
  Face line{};
  line.Nof_Sides = 2;
  // A face of two sides has no image corners to assign, so this marker must stay.
  line.UV[0][0].Texel = 77;
  set_face_corner_texels(&line);
  EXPECT_EQ(line.UV[0][0].Texel, 77);
}

TEST_F(ImageDraw, FaceCoordinatesBecomeTexelsOfTheirImage) {
  i32 img = create_image(64, 32);
  Face face{};
  face.Nof_Sides = 3;
  face.Image = (i16)img;
  // The first corner gives 262143 * 0.5 = 131071.5, cut to 131071, and 131071 * 0.25 = 32767.75,
  // cut to 32767. The zeros in the other corners would give texel 0 and are raised to 1.
  const f32 uv[3][2] = {{0.5f, 0.25f}, {0.0f, 1.0f}, {1.0f, 0.0f}};
  for (i32 k = 0; k < 3; k++) {
    face.UV[k][0].Value = uv[k][0];
    face.UV[k][1].Value = uv[k][1];
  }
  // Only the corners counted by Nof_Sides may be converted; this fourth one must still read as a
  // fraction afterwards.
  face.UV[3][0].Value = 0.5f;   // not a corner of a triangle
  scale_face_uv_to_texels(&face);
  for (i32 k = 0; k < 3; k++) {
    i32 u = (i32)(L64 * (f64)uv[k][0]), v = (i32)(L32 * (f64)uv[k][1]);
    EXPECT_EQ(face.UV[k][0].Texel, u < 1 ? 1 : u) << k;
    EXPECT_EQ(face.UV[k][1].Texel, v < 1 ? 1 : v) << k;
  }
  EXPECT_EQ(face.UV[0][0].Texel, 131071);
  EXPECT_EQ(face.UV[0][1].Texel, 32767);
  EXPECT_EQ(face.UV[3][0].Value, 0.5f);
}

TEST_F(ImageDraw, TextureScaleFollowsTheCoordinateExtent) {
  i32 img = create_image(64, 64);
  // The expected size is half the larger extent in texels. In the second case u spans 0.5 and v
  // 0.25, so 0.5 * 64 / 2 = 16. In the triangle v spans 0.25 to 1, giving 0.75 * 64 / 2 = 24; its
  // unused fourth point would stretch that to 32 if it were counted. A face with image -1 and full
  // extent gives 32.
  struct Case { f32 uv[4][2]; i32 sides; i32 image; i32 want; } cases[] = {
    {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4, img, 32},
    {{{0, 0}, {0.5f, 0}, {0.5f, 0.25f}, {0, 0.25f}}, 4, img, 16},
    {{{0.125f, 0.25f}, {0.125f, 1}, {0.375f, 0.25f}, {0, 0}}, 3, img, 24},
    {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4, -1, 32},
  };
  for (const Case &c : cases) {
    Face face{};
    face.Nof_Sides = (u8)c.sides;
    face.Image = (i16)c.image;
    for (i32 k = 0; k < 4; k++) {
      face.UV[k][0].Value = c.uv[k][0];
      face.UV[k][1].Value = c.uv[k][1];
    }
    set_face_texture_scale(&face);
    EXPECT_EQ(face.Reduced_Size, c.want);
  }
}

TEST_F(ImageDraw, AReducedCopyIsAddressedAtItsOwnScale) {
  Program_Is_Game = 1;
  i32 full = create_image(128, 128);
  i32 reduced = create_image(32, 32);
  Polygon_Frame frame{};
  frame.Nof_Coordinates = 4;
  // The frame's texels are in the scale of First_Image, while Image is the one drawn from. Their
  // widths decide how far the coordinates are shifted down.
  frame.First_Image = (u16)full;
  const i32 texels[4][2] = {{1, 1}, {(128 << 12) - 1, 4}, {(128 << 12) - 1, (128 << 12) - 1}, {2, (64 << 12)}};
  for (i32 k = 0; k < 4; k++) {
    frame.UV[k][0].Texel = texels[k][0];
    frame.UV[k][1].Texel = texels[k][1];
  }
  frame.Image = (i16)full;
  setup_frame_mipmap(&frame);
  // With both images the same, the coordinates pass through unchanged.
  for (i32 k = 0; k < 4; k++) EXPECT_EQ(Clip_UV[k][0], texels[k][0]);

  // 128 / 32: two bits fewer, held to 1 .. the copy's limit.
  frame.Image = (i16)reduced;
  setup_frame_mipmap(&frame);
  // Shifted right by two, 524287 becomes 131071, which is L32, and 64 << 12 becomes 16 << 12. The
  // inputs 1 and 2 become 0 and are raised to 1, while 4 becomes exactly 1.
  const i32 want[4][2] = {{1, 1}, {L32, 1}, {L32, L32}, {1, 16 << 12}};
  for (i32 k = 0; k < 4; k++) {
    EXPECT_EQ(Clip_UV[k][0], want[k][0]) << k;
    EXPECT_EQ(Clip_UV[k][1], want[k][1]) << k;
  }
  EXPECT_EQ(Texture_Width, 32);

  // A first image of no mip width is reported; the coordinates still lie
  // inside the texture.
  i32 odd = create_image(100, 100);
  frame.First_Image = (u16)odd;
  empty_log_file();
  setup_frame_mipmap(&frame);
  EXPECT_NE(read_log().find("ERR: MipMap image width"), std::string::npos);
  for (i32 k = 0; k < 4; k++) {
    EXPECT_GE(Clip_UV[k][0], 1);
    EXPECT_LE(Clip_UV[k][0], L32);
  }

  // Frames of other sizes are left alone.
  frame.Nof_Coordinates = 5;
  // A marker below the permitted range, which would be replaced if a five-cornered frame were
  // processed.
  Clip_UV[0][0] = -5;
  setup_frame_mipmap(&frame);
  EXPECT_EQ(Clip_UV[0][0], -5);
}

TEST_F(ImageDraw, TextureSizesAndPolarTables) {
  init_texture_size_table();
  for (i32 i = 0; i < NOF_TEXTURE_SIZES; i++) {
    EXPECT_EQ(Texture_Size_Limit[i], (Texture_Sizes[i] << 12) - 1);
    EXPECT_FLOAT_EQ(Texture_Size_Reciprocal[i], 1.0f / ((Texture_Sizes[i] << 12) - 1));
  }
  // 512 is too large, and 16 x 32 shows that one unsuitable side is enough to refuse a size.
  struct Size { i32 w, h, want; } sizes[] = {{32, 32, 1}, {256, 64, 1}, {512, 512, 0}, {16, 32, 0}, {100, 128, 0}};
  for (const Size &s : sizes) EXPECT_EQ(is_texture_size(s.w, s.h), s.want) << s.w << " x " << s.h;

  // The first index is the vertical step and the second the horizontal one. A quarter turn runs
  // from 0 to 63, and distances stop at 255: the far corner is about 360 away but is stored as
  // 255.
  build_polar_tables();
  EXPECT_EQ(Polar_Angle[10][10], 32);   // 45 degrees: 31.5 rounded up
  EXPECT_EQ(Polar_Distance[255][255], 255);
  EXPECT_EQ(Polar_Distance[3][4], 5);
  EXPECT_EQ(Polar_Distance[0][200], 200);
  EXPECT_EQ(Polar_Angle[0][7], 0);
  EXPECT_EQ(Polar_Angle[7][0], 63);
  // The centre has no direction; it takes angle 0.
  EXPECT_EQ(Polar_Angle[0][0], 0);
  EXPECT_EQ(Polar_Angle[255][1], 63);
  // atan(1/2) = 26.57 degrees: 0.2952 of a quarter turn, 18.6 -> 19.
  EXPECT_EQ(Polar_Angle[1][2], 19);
}

TEST_F(ImageDraw, ImageSequenceFacesAreTheirThreeTypes) {
  for (i32 t = 0; t <= 12; t++) {
    Universe_Face[7].Type = (u8)t;
    EXPECT_EQ(face_has_image_sequence(7), t >= 10 ? 1 : 0) << t;
  }
  // Numbers just outside the face table must answer 0 instead of being used as an index.
  EXPECT_EQ(face_has_image_sequence(-1), 0);
  EXPECT_EQ(face_has_image_sequence(MAX_FACES), 0);
}

}  // namespace

namespace {

// A 256 x 256 image whose texel names its own row and column.
i32 polar_test_image() {
  i32 n = create_image(256, 256);
  if (n < 0) return n;
  // Row and column are both below 256, so they fit side by side in one 16-bit pixel and a painted
  // pixel tells exactly which texel it came from.
  for (i32 r = 0; r < 256; r++)
    for (i32 c = 0; c < 256; c++) Image_Table[n].Lines[r][c] = (u16)(r << 8 | c);
  return n;
}

// A full turn is 256 image rows, so a row past 255 wraps to the start, as in 10 + 256 - a.
u16 texel(i32 row, i32 column) { return (u16)((row & 255) << 8 | column); }

// Follows the scaling of the polar table: a quarter turn is 63 steps, rounded to the nearest. For
// (4, 3) that is 53.13 degrees, or 37.2, giving 37; for (3, 4) it gives 26.
i32 quarter_turn_64ths(f64 dy, f64 dx) {
  return (i32)(std::atan(dy / dx) / (3.14159265358979323846 / 2) * 63 + 0.5);
}

TEST_F(ImageDraw, PolarDiscPointsAndRowsTakeAngleAndDistanceTexels) {
  build_polar_tables();
  Polar_Image = polar_test_image();
  ASSERT_GE(Polar_Image, 0);
  Polar_Center_X = 50;
  Polar_Center_Y = 25;
  Polar_Rotation = 10;
  Polar_Radius_X = Polar_Radius_Y = 100;
  // The clip rectangle first equals the output, so it cuts nothing until it is changed below.
  Polar_Clip_Left = 0, Polar_Clip_Top = 0, Polar_Clip_Right = 99, Polar_Clip_Bottom = 49;
  auto at = [&](i32 x, i32 y) { return out[(size_t)y * 100 + x]; };

  // Step (3, 4) of an outline: distance 5; the point and its swapped twin
  // have their own angles, mirrored into the four quadrants.
  paint_polar_points(3, 4);
  const i32 a = quarter_turn_64ths(4, 3), b = quarter_turn_64ths(3, 4);
  // Screen y grows downwards, so a step of 4 up from row 25 is row 21. With a = 37 the four
  // quadrants read image rows 47, 101, 175 and 229.
  EXPECT_EQ(at(53, 21), texel(10 + a, 5));
  EXPECT_EQ(at(47, 21), texel(10 + 128 - a, 5));
  EXPECT_EQ(at(47, 29), texel(10 + 128 + a, 5));
  EXPECT_EQ(at(53, 29), texel(10 + 256 - a, 5));
  EXPECT_EQ(at(54, 22), texel(10 + b, 5));
  EXPECT_EQ(at(46, 28), texel(10 + 128 + b, 5));

  // Two rows 2 above and below the centre, 7 pixels long: the image row
  // steps by 100 / 8 rows a pixel from the rotation.
  std::fill(out.begin(), out.end(), 0);
  paint_polar_rows(2, 3);
  for (i32 y : {23, 27}) {
    for (i32 i = 0; i < 7; i++) {
      const i32 dx = i - 3 < 0 ? 3 - i : i - 3;
      const i32 distance = (i32)std::sqrt((f64)(dx * dx + 4));
      // The image row advances 12.5 per pixel, cut to whole rows: pixel 1 reads row 22 and pixel 6
      // reads row 85. Distance is cut too: the end pixels have the root of 13 and read column 3,
      // the middle one reads column 2.
      EXPECT_EQ(at(47 + i, y), texel(10 + (i * 25) / 2, distance)) << i << " " << y;
    }
    // The pixels beside the two rows, and the centre between them, must stay empty.
    EXPECT_EQ(at(46, y), 0);
    EXPECT_EQ(at(54, y), 0);
  }
  EXPECT_EQ(at(50, 25), 0);

  // Nothing outside the clip rectangle or the output.
  std::fill(out.begin(), out.end(), 0);
  // The right limit now lies between the mirrored points, so x 53 is dropped while x 47 is still
  // painted.
  Polar_Clip_Right = 49;
  paint_polar_points(3, 4);
  EXPECT_EQ(at(53, 21), 0);
  EXPECT_EQ(at(47, 21), texel(10 + 128 - a, 5));
  // The clip rectangle now reaches past the output, so the output's own edge has to stop the row.
  Polar_Clip_Right = 1000;
  Polar_Center_X = 98;
  paint_polar_rows(0, 200);
  // The row starts at 98 - 200, so pixel 99 is its step 201. The step is 100 rows over 2 * (200 +
  // 1) pixels in 16.16 fixed point, 16302; 201 of them give 49 whole rows. The angle must still be
  // counted from the uncut start of the row.
  EXPECT_EQ(at(99, 25), texel(10 + (int)(((i64)(200 + 1) * ((100 << 16) / 402)) >> 16), 1));
}

}  // namespace
