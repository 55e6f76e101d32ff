// The star field: the star file reader's limits and bad files, the seeded
// generator (counts, ranges, clusters, colours) and the drawing passes,
// which never write outside the output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/angles.h"
#include "core/fixed.h"
#include "core/lefile.h"
#include "graphics/colors.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/update.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/neighbours.h"
#include "platform/video.h"
#include "support/random_script.h"
#include "support/scratch_dir.h"
#include "support/world_builder.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/stars.h"
#include "world/trees.h"
#include "support/log_file.h"
#include "stars_fixture.h"

namespace {

using namespace stars_test;

// ------------------------------------------------------------------ reading

TEST_F(StarField, ReadsTheFileUpToItsLimits) {
  struct Case {
    const char *what;
    i32 count_written;
    i32 triples;
    u32 expected_count;
    bool reported;
  } cases[] = {
      {"a small file", 3, 3, 3, false},
      {"no stars", 0, 0, 0, false},
      {"more than the table holds: the first 3,500", 3600, 3600, 3500, false},
      {"a short file keeps the stars it holds, and says it is cut", 10, 4, 4, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Nof_Stars = 77;
    for (i32 i = 0; i < MAX_STARS; i++) Star_Position[i][0] = Star_Position[i][1] = Star_Position[i][2] = -5;
    write_star_file(STARS_FILE_MAGIC, c.count_written, numbered_stars(c.triples));
    read_stars();
    EXPECT_EQ(Nof_Stars, c.expected_count);
    for (u32 i = 0; i < c.expected_count; i++) {
      ASSERT_EQ(Star_Position[i][0], 400000000 + (i32)i) << i;
      ASSERT_EQ(Star_Position[i][1], -400000000 - (i32)i) << i;
      ASSERT_EQ(Star_Position[i][2], 7 * (i32)i) << i;
    }
    // Nothing past what was read is touched.
    if (c.expected_count < (u32)MAX_STARS) {
      EXPECT_EQ(Star_Position[c.expected_count][0], -5);
    }
    EXPECT_EQ(load_error_logged(), c.reported);
    if (c.reported) {
      EXPECT_NE(read_log().find("'stars.3b': it is cut short: 4 of its 10 stars"), std::string::npos);
    }
    empty_log_file();
  }
}

TEST_F(StarField, BadFilesAreReportedAndChangeNothing) {
  struct Case {
    const char *what;
    const char *bytes;
    size_t size;
  } cases[] = {
      {"missing", nullptr, 0},
      {"empty", "", 0},
      {"wrong magic", "\x1f\x25\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00", 20},
      {"magic only", "\x1e\x25\x00\x00", 4},
      {"negative count", "\x1e\x25\x00\x00\xff\xff\xff\xff\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00", 20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    unlink("stars.3b");
    if (c.bytes) {
      std::ofstream out("stars.3b", std::ios::binary);
      out.write(c.bytes, (std::streamsize)c.size);
    }
    empty_log_file();
    Nof_Stars = 1234;
    Star_Position[0][0] = 99;
    read_stars();
    EXPECT_EQ(Nof_Stars, 1234u);
    EXPECT_EQ(Star_Position[0][0], 99);
    EXPECT_TRUE(load_error_logged());
  }
}

TEST_F(StarField, TheCountIsTheStarRowOfTheTypeLists) {
  write_star_file(STARS_FILE_MAGIC, 5, numbered_stars(5));
  read_stars();
  EXPECT_EQ(Type_Object_List[0].Count, 5u);
}

// ------------------------------------------------------------------ generating

struct Field_Copy {
  u32 count;
  std::vector<i32> positions;
  std::vector<u8> kinds;
  std::vector<u16> colors;
};

Field_Copy copy_field() {
  Field_Copy f;
  f.count = Nof_Stars;
  f.positions.assign(&Star_Position[0][0], &Star_Position[0][0] + 3 * MAX_STARS);
  f.kinds.assign(Star_Kind, Star_Kind + MAX_STARS);
  f.colors.assign(&Star_Color[0][0], &Star_Color[0][0] + 3 * MAX_STARS);
  return f;
}

TEST_F(StarField, OneSeedMakesOneField) {
  write_star_file(STARS_FILE_MAGIC, 100, numbered_stars(100));
  random_seed(12345);
  create_stars();
  Field_Copy first = copy_field();
  random_seed(12345);
  create_stars();
  Field_Copy second = copy_field();
  EXPECT_EQ(first.count, second.count);
  EXPECT_EQ(first.positions, second.positions);
  EXPECT_EQ(first.kinds, second.kinds);
  EXPECT_EQ(first.colors, second.colors);
  random_seed(54321);
  create_stars();
  EXPECT_NE(copy_field().positions, first.positions);
}

TEST_F(StarField, GeneratedStarsStayInTheirRanges) {
  write_star_file(STARS_FILE_MAGIC, 100, numbered_stars(100));
  for (u32 seed : {1u, 2u, 77u, 4096u, 0xdeadbeefu}) {
    SCOPED_TRACE(seed);
    random_seed(seed);
    create_stars();
    // At least one cluster always fits; the last slot is never kept.
    EXPECT_GT(Nof_Stars, 2000u);
    EXPECT_LE(Nof_Stars, 3499u);
    // The file's stars lead.
    for (i32 i = 0; i < 100; i++) ASSERT_EQ(Star_Position[i][0], 400000000 + i);
    // Scattered stars: each coordinate 300,000,000 .. 1,000,000,000 either side.
    for (i32 i = 100; i < 2000; i++)
      for (i32 k = 0; k < 3; k++) {
        i32 a = std::abs(Star_Position[i][k]);
        ASSERT_GE(a, 300000000) << i;
        ASSERT_LE(a, 1000000000) << i;
      }
    // The scattered stars are single pixels or crosses; cluster stars never
    // keep the cross with diagonals.
    for (i32 i = 0; i < 2000; i++) ASSERT_LE(Star_Kind[i], STAR_CROSS) << i;
    for (u32 i = 2000; i < Nof_Stars; i++) {
      ASSERT_NE(Star_Kind[i], STAR_CROSS_DIAGONALS) << i;
      ASSERT_LE(Star_Kind[i], STAR_SPRITE) << i;
      for (i32 k = 0; k < 3; k++) ASSERT_LE(std::abs(Star_Position[i][k]), 1000000000) << i;
    }
  }
}

TEST_F(StarField, WithoutAFileEveryScatteredStarIsRandom) {
  // A rebuild after a field with more than 2,000 stars: no star may be left
  // at the origin.
  Nof_Stars = 3000;
  random_seed(9);
  create_stars();
  EXPECT_TRUE(load_error_logged());
  for (i32 i = 0; i < 2000; i++) ASSERT_GE(std::abs(Star_Position[i][0]), 300000000) << i;
}

// Scripts every draw of create_stars for a file of 2,000 stars (so nothing
// is scattered): no jitter, dominant colour c0, every scattered star a dim
// single pixel, then the clusters, each with one arm of per_arm[c] stars
// whose draws all land at the low end of their ranges.
void script_star_field(i32 c0, const std::vector<i32> &per_arm) {
  for (i32 i = 0; i < 36; i++) script_random_values({0});   // colour jitter
  script_random_values({c0});
  for (i32 i = 0; i < 2000; i++) script_random_values({0, 0, 0, 0, 0});   // kind 0, level 0
  script_random_values({(i32)per_arm.size()});
  i32 next = 2000;
  for (i32 stars : per_arm) {
    script_random_values({0, 0, 0});   // orientation
    for (i32 k = 0; k < 3; k++) script_random_values({500000000, 0});   // centre, signs +
    script_random_values({0, 200000000, 0});   // axis x, its value
    script_random_values({0, 100000000});      // small radius
    script_random_values({1});                 // one arm
    i32 budget = std::min(3500 - next, 250);
    if (budget <= 50) continue;
    script_random_values({stars, 100, 1});   // per arm, one turn, keep c0
    for (i32 j = 0; j < stars; j++) {
      script_random_values({0, 0, 0, 0, 0});   // point and jitter
      script_random_values({1});               // the common case
      if (j < stars - stars / 4) script_random_values({0});
      script_random_values({0, 0, 0});   // kind 0, level 0
      if (next < 3499) next++;
    }
  }
}

TEST_F(StarField, ClustersFillTheirBudgetUpTo3499Stars) {
  write_star_file(STARS_FILE_MAGIC, 2000, numbered_stars(2000));
  struct Case {
    const char *what;
    std::vector<i32> per_arm;
    u32 expected;
  } cases[] = {
      {"five clusters of 50", {50, 50, 50, 50, 50}, 2250},
      {"nine clusters of 60", {60, 60, 60, 60, 60, 60, 60, 60, 60}, 2540},
      // Five full clusters reach 3,250; the sixth stops at 3,499 and the
      // last three find 1 slot left, 50 or less, and add nothing.
      {"nine full clusters", {250, 250, 250, 250, 250, 250, 250, 250, 250}, 3499},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    clear_random_script();
    script_star_field(3, c.per_arm);
    create_stars();
    EXPECT_EQ(random_script_left(), 0);
    EXPECT_EQ(Nof_Stars, c.expected);
  }
}

TEST_F(StarField, ClusterStarsSpiralFromTheirCentre) {
  write_star_file(STARS_FILE_MAGIC, 2000, numbered_stars(2000));
  script_star_field(3, {100, 100, 100, 100, 100});
  create_stars();
  ASSERT_EQ(Nof_Stars, 2500u);
  // The scripted orientation is no turn and the centre is (200,000,000,
  // 500,000,000, 500,000,000). Star j of an arm lies at 2,000,000 + (j + 1)
  // x 1,000,000 from it, turned about the y axis by (j + 1) x 163 units.
  for (i32 j = 0; j < 100; j++) {
    i32 s = 2000 + j;
    f64 r = 2000000.0 + (j + 1) * 1000000.0;
    f64 angle = (j + 1) * 163 * 2 * 3.14159265358979323846 / 16384;
    EXPECT_NEAR(Star_Position[s][1], 500000000, 2) << j;
    f64 dx = Star_Position[s][0] - 200000000.0, dz = Star_Position[s][2] - 500000000.0;
    EXPECT_NEAR(dx, r * std::cos(angle), r * 1e-4) << j;
    EXPECT_NEAR(std::abs(dz), r * std::abs(std::sin(angle)), r * 1e-4) << j;
  }
}

TEST_F(StarField, ColourLevelsFollowTheBoostAndPercentTable) {
  // No jitter: every component below 15 is raised to 15. Base 0 is
  // (15, 15, 31), base 4 (28, 18, 15).
  write_star_file(STARS_FILE_MAGIC, 2000, numbered_stars(2000));
  script_star_field(0, {50, 50, 50, 50, 50});
  create_stars();
  struct Case {
    i32 base, level;
    i32 centre[3], cross[3], diagonal[3];
  } cases[] = {
      // level 0: no boost, 20 / 18 / 12 %.
      {0, 0, {3, 3, 6}, {2, 2, 5}, {1, 1, 3}},
      // level 4: no boost, 60 / 54 / 36 %.
      {4, 4, {16, 10, 9}, {15, 9, 8}, {10, 6, 5}},
      // level 5: boost 5, 70 / 62 / 42 %: (31, 23, 20).
      {4, 5, {21, 16, 14}, {19, 14, 12}, {13, 9, 8}},
      // level 9: boost 27, 110 / 99 / 66 %: all 31 before scaling.
      {0, 9, {31, 31, 31}, {30, 30, 30}, {20, 20, 20}},
  };
  auto rgb = [](u16 c, i32 *out) {
    out[0] = (c >> 10) & 31;
    out[1] = (c >> 5) & 31;
    out[2] = c & 31;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "base " << c.base << " level " << c.level);
    const i32 *expected[3] = {c.centre, c.cross, c.diagonal};
    for (i32 k = 0; k < 3; k++) {
      i32 got[3];
      rgb(Star_Color_Table[c.base][c.level][k], got);
      EXPECT_EQ(got[0], expected[k][0]) << k;
      EXPECT_EQ(got[1], expected[k][1]) << k;
      EXPECT_EQ(got[2], expected[k][2]) << k;
    }
  }
  // The scripted scattered stars are level 0 of the dominant colour 0.
  for (i32 k = 0; k < 3; k++) EXPECT_EQ(Star_Color[0][k], Star_Color_Table[0][0][k]);
}

TEST_F(StarField, TheClusterPictureTakesTheDominantColour) {
  free_all_images();
  i32 source = create_image(4, 4), sprite = create_image(4, 4);
  ASSERT_GE(sprite, 0);
  for (i32 k = 0; k < 16; k++) {
    Image_Table[source].Bmp[k] = (u16)(k * 0x0421);   // a grey ramp
    Image_Table[sprite].Bmp[k] = 0;
  }
  for (i32 image : {source, sprite}) {
    i32 o = wb_add_object(1, 1, 170);
    Universe_Face[Object_First_Face[o]].Image = (i16)image;
    Type_Object_Row &row = Type_Object_List[170];
    row.Object[row.Count++] = (u32)o;
  }
  write_star_file(STARS_FILE_MAGIC, 2000, numbered_stars(2000));
  script_star_field(4, {50, 50, 50, 50, 50});
  create_stars();
  EXPECT_EQ(random_script_left(), 0);
  for (i32 k = 0; k < 16; k++)
    EXPECT_EQ(Image_Table[sprite].Bmp[k], merge_pixel(12, (u16)(k * 0x0421), Star_Color_Table[4][6][0])) << k;
  free_all_images();
}

// The stars are made again while the next world's pictures load, before its
// type lists are built: the lists still name the world before it. Its
// clusters are not taken, whatever their numbers now point at.
TEST_F(StarField, TheClustersOfTheWorldBeforeAreNotRecoloured) {
  struct Case {
    const char *what;
    bool cut_world, other_type, image_gone;
  } cases[] = {
      {"the objects past the cut universe", true, false, false},
      {"a slot that holds another object now", false, true, false},
      {"a picture past the image table", false, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    free_all_images();
    reset_object_world();
    Nof_Universe_Object = 2;
    empty_log_file();
    i32 source = create_image(4, 4), sprite = create_image(4, 4);
    ASSERT_GE(sprite, 0);
    for (i32 k = 0; k < 16; k++) {
      Image_Table[source].Bmp[k] = (u16)(k * 0x0421);
      Image_Table[sprite].Bmp[k] = 0;
    }
    i32 objects[2] = {};
    for (i32 n = 0; n < 2; n++) {
      objects[n] = wb_add_object(1, 1, 170);
      Universe_Face[Object_First_Face[objects[n]]].Image = (i16)(n == 0 ? source : sprite);
      Type_Object_Row &row = Type_Object_List[170];
      row.Object[row.Count++] = (u32)objects[n];
    }
    if (c.cut_world) Nof_Universe_Object = (u32)objects[0];
    if (c.other_type) Object_Type_No[objects[1]] = 10;
    if (c.image_gone) Universe_Face[Object_First_Face[objects[1]]].Image = (i16)(Nof_Img + 64);
    write_star_file(STARS_FILE_MAGIC, 2000, numbered_stars(2000));
    script_star_field(4, {50, 50, 50, 50, 50});
    create_stars();
    EXPECT_EQ(random_script_left(), 0);
    for (i32 k = 0; k < 16; k++) EXPECT_EQ(Image_Table[sprite].Bmp[k], 0) << k;
    EXPECT_EQ(read_log().find("Invalid image"), std::string::npos) << read_log();
  }
  free_all_images();
  reset_object_world();
}

// ------------------------------------------------------------------ drawing

// A 40 x 30 output inside a buffer with a guard ring of 4 pixels.
class StarDrawing : public StarField {
 protected:
  static constexpr i32 W = 40, H = 30, G = 4, PITCH = W + 2 * G;
  static constexpr u16 GUARD = 0xBEEF;
  std::vector<u16> buffer_;
  Selected_Window_Record saved_window_;
  Graphic_Output saved_output_;
  i32 saved_scale_ = 0, saved_shift_ = 0, saved_mode_ = 0;
  i32 saved_matrix_[9] = {};

  void SetUp() override {
    StarField::SetUp();
    buffer_.assign((size_t)PITCH * (H + 2 * G), GUARD);
    for (i32 y = 0; y < H; y++)
      for (i32 x = 0; x < W; x++) at(x, y) = 0;
    get_graphic_output(&saved_output_);
    set_graphic_output((u8 *)&buffer_[(size_t)G * PITCH + G], W, H, PITCH * 2);
    saved_window_ = Selected_Window;
    saved_scale_ = Projection_Scale;
    saved_shift_ = Horizontal_Stretch_Shift;
    saved_mode_ = Video_Mode_No;
    for (i32 k = 0; k < 9; k++) saved_matrix_[k] = Camera_Matrix[k];
    for (i32 k = 0; k < 9; k++) Camera_Matrix[k] = k % 4 == 0 ? FIXED_ONE_2_30 : 0;
    Camera_X = Camera_Y = Camera_Z = 0;
    Projection_Scale = 100;
    Horizontal_Stretch_Shift = 30;   // no widening for these small offsets
    Video_Mode_No = 2;
    window(0, W - 1, 0, H - 1, 8, 6);
  }
  void TearDown() override {
    set_saved_graphic_output(&saved_output_);
    Selected_Window = saved_window_;
    Projection_Scale = saved_scale_;
    Horizontal_Stretch_Shift = saved_shift_;
    Video_Mode_No = saved_mode_;
    for (i32 k = 0; k < 9; k++) Camera_Matrix[k] = saved_matrix_[k];
    StarField::TearDown();
  }
  void window(i32 left, i32 right, i32 top, i32 bottom, i32 cx, i32 cy) {
    Selected_Window.Left = left;
    Selected_Window.Right = right;
    Selected_Window.Top = top;
    Selected_Window.Bottom = bottom;
    Selected_Window.Center_X = cx;
    Selected_Window.Center_Y = cy;
  }
  u16 &at(i32 x, i32 y) { return buffer_[(size_t)(y + G) * PITCH + (x + G)]; }
  // A star that projects to (sx, sy) with the window centre (8, 6): depth
  // 1,000 and a scale of 100 make 10 world units one pixel.
  void star(i32 i, i32 sx, i32 sy, u8 kind) {
    Star_Position[i][0] = (sx - 8) * 10;
    Star_Position[i][1] = (6 - sy) * 10;
    Star_Position[i][2] = 1000;
    Star_Kind[i] = kind;
    Star_Color[i][0] = 0x0100;
    Star_Color[i][1] = 0x0200;
    Star_Color[i][2] = 0x0300;
  }
  void expect_guard_intact() {
    for (i32 y = -G; y < H + G; y++)
      for (i32 x = -G; x < W + G; x++)
        if (x < 0 || x >= W || y < 0 || y >= H) {
          ASSERT_EQ(at(x, y), GUARD) << x << "," << y;
        }
  }
  i32 lit_pixels() {
    i32 n = 0;
    for (i32 y = 0; y < H; y++)
      for (i32 x = 0; x < W; x++) n += at(x, y) != 0;
    return n;
  }
};

TEST_F(StarDrawing, KindsDrawTheirShapesInTheirPasses) {
  star(0, 3, 3, STAR_PIXEL);
  star(1, 8, 3, STAR_CROSS);
  star(2, 12, 8, STAR_CROSS_DIAGONALS);
  Nof_Stars = 3;
  draw_stars(0);
  EXPECT_EQ(lit_pixels(), 1);
  EXPECT_EQ(at(3, 3), 0x0100);
  draw_stars(1);
  EXPECT_EQ(lit_pixels(), 1 + 5 + 9);
  // A cross in the 640-wide modes takes the third colour.
  EXPECT_EQ(at(8, 3), 0x0100);
  for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) EXPECT_EQ(at(8 + dx, 3 + dy), 0x0300);
  EXPECT_EQ(at(12, 8), 0x0100);
  for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) EXPECT_EQ(at(12 + dx, 8 + dy), 0x0200);
  for (auto [dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) EXPECT_EQ(at(12 + dx, 8 + dy), 0x0300);
  // Sprites only in their own pass, and none without the cluster picture.
  star(3, 5, 5, STAR_SPRITE);
  Nof_Stars = 4;
  draw_stars(3);
  EXPECT_EQ(lit_pixels(), 15);
  expect_guard_intact();
}

// What the polygon slot was handed for a sprite.
struct Sprite_Call {
  i32 calls = 0, image = -1, left = 0, top = 0, right = 0, bottom = 0;
} Sprite_Seen;

void record_sprite(Polygon_Frame *frame) {
  Sprite_Seen.calls++;
  Sprite_Seen.image = Texture_Image;
  Sprite_Seen.left = Sprite_Seen.top = INT32_MAX;
  Sprite_Seen.right = Sprite_Seen.bottom = INT32_MIN;
  for (i32 k = 0; k < frame->Nof_Coordinates; k++) {
    i32 v = (i32)frame->Coordinate[k];
    Sprite_Seen.left = std::min(Sprite_Seen.left, Coordinate_Screen_X[v] >> 9);
    Sprite_Seen.right = std::max(Sprite_Seen.right, Coordinate_Screen_X[v] >> 9);
    Sprite_Seen.top = std::min(Sprite_Seen.top, Coordinate_Screen_Y[v] >> 9);
    Sprite_Seen.bottom = std::max(Sprite_Seen.bottom, Coordinate_Screen_Y[v] >> 9);
  }
}

TEST_F(StarDrawing, SpritesInTheWideModesWhenWhollyInside) {
  // The sprite is the first face's picture of the second star cluster.
  free_all_images();
  i32 source = create_image(16, 16), sprite = create_image(16, 16);
  ASSERT_GE(source, 0);
  ASSERT_GE(sprite, 0);
  for (i32 image : {source, sprite}) {
    i32 o = wb_add_object(1, 1, 170);
    Universe_Face[Object_First_Face[o]].Image = (i16)image;
    Type_Object_Row &row = Type_Object_List[170];
    row.Object[row.Count++] = (u32)o;
  }
  Graphic_Function_Table saved = Graphic_Function;
  Graphic_Function.Polygon = record_sprite;
  struct Case {
    const char *what;
    i32 mode, x, y;
    bool drawn;
  } cases[] = {
      {"inside, 640 x 480", 2, 20, 15, true},
      {"inside, 640 x 400", 1, 8, 8, true},
      {"inside, 320 x 200: no sprites", 0, 20, 15, false},
      {"box across the left edge", 2, 7, 15, false},
      {"box across the bottom edge", 2, 20, 22, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Sprite_Seen = Sprite_Call{};
    Video_Mode_No = c.mode;
    star(0, c.x, c.y, STAR_SPRITE);
    Nof_Stars = 1;
    draw_stars(0);
    draw_stars(1);
    EXPECT_EQ(Sprite_Seen.calls, 0);
    draw_stars(3);
    EXPECT_EQ(lit_pixels(), 0);
    if (c.drawn) {
      ASSERT_EQ(Sprite_Seen.calls, 1);
      EXPECT_EQ(Sprite_Seen.image, sprite);
      EXPECT_EQ(Sprite_Seen.left, c.x - 8);
      EXPECT_EQ(Sprite_Seen.right, c.x + 8);
      EXPECT_EQ(Sprite_Seen.top, c.y - 8);
      EXPECT_EQ(Sprite_Seen.bottom, c.y + 8);
    } else {
      EXPECT_EQ(Sprite_Seen.calls, 0);
    }
  }
  Graphic_Function = saved;
  free_all_images();
}

TEST_F(StarDrawing, CrossColourInTheSmallMode) {
  Video_Mode_No = 0;
  star(0, 8, 6, STAR_CROSS);
  Nof_Stars = 1;
  draw_stars(1);
  EXPECT_EQ(at(7, 6), 0x0200);
  EXPECT_EQ(at(8, 7), 0x0200);
}

TEST_F(StarDrawing, NeighboursOutsideTheWindowAreLeftOut) {
  window(4, 11, 2, 9, 8, 6);
  star(0, 4, 5, STAR_CROSS);    // on the left edge
  star(1, 11, 9, STAR_CROSS_DIAGONALS);   // on the bottom right corner
  star(2, 3, 5, STAR_PIXEL);    // just outside
  Nof_Stars = 3;
  draw_stars(0);
  draw_stars(1);
  EXPECT_EQ(at(3, 5), 0);
  EXPECT_EQ(at(4, 5), 0x0100);
  EXPECT_EQ(at(5, 5), 0x0300);
  EXPECT_EQ(at(4, 4), 0x0300);
  EXPECT_EQ(at(4, 6), 0x0300);
  EXPECT_EQ(at(11, 9), 0x0100);
  EXPECT_EQ(at(10, 8), 0x0300);
  EXPECT_EQ(at(12, 9), 0);
  EXPECT_EQ(at(11, 10), 0);
  EXPECT_EQ(at(12, 10), 0);
  EXPECT_EQ(lit_pixels(), 4 + 4);
}

TEST_F(StarDrawing, NothingIsWrittenOutsideTheOutput) {
  // A window far larger than the output and crosses all around its edges.
  window(-50, 200, -50, 200, 8, 6);
  i32 n = 0;
  for (i32 y = -3; y <= H + 2; y++)
    for (i32 x = -3; x <= W + 2; x++) star(n++, x, y, (x + y) % 2 ? STAR_CROSS_DIAGONALS : STAR_CROSS);
  Nof_Stars = (u32)n;
  draw_stars(1);
  expect_guard_intact();
  EXPECT_EQ(lit_pixels(), W * H);
  // A star count past the table is held to it.
  Nof_Stars = 100000;
  draw_stars(0);
  draw_stars(1);
  expect_guard_intact();
}

TEST_F(StarDrawing, StarsAtOrBehindTheCameraAreSkipped) {
  star(0, 8, 6, STAR_CROSS_DIAGONALS);
  star(1, 4, 4, STAR_PIXEL);
  Star_Position[1][2] = -1000;   // behind: would mirror to (12, 8)
  Nof_Stars = 2;
  Camera_X = Star_Position[0][0];
  Camera_Y = Star_Position[0][1];
  Camera_Z = Star_Position[0][2];
  draw_stars(0);
  draw_stars(1);
  EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(StarDrawing, TheCameraTurnsTheSky) {
  // A quarter turn about y: world +x is straight ahead.
  const i32 m[9] = {0, 0, -FIXED_ONE_2_30, 0, FIXED_ONE_2_30, 0, FIXED_ONE_2_30, 0, 0};
  for (i32 k = 0; k < 9; k++) Camera_Matrix[k] = m[k];
  Star_Position[0][0] = 1000;
  Star_Position[0][1] = 20;
  Star_Position[0][2] = 30;
  Star_Kind[0] = STAR_PIXEL;
  Star_Color[0][0] = 0x0100;
  Nof_Stars = 1;
  draw_stars(0);
  // View (-30, 20, 1000): 3 pixels left and 2 up of the centre.
  EXPECT_EQ(at(5, 4), 0x0100);
  EXPECT_EQ(lit_pixels(), 1);
}

}  // namespace
