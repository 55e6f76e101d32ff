// Pixel layouts, the two alpha encodings and recolouring.
#include <gtest/gtest.h>

#include "graphics/colors.h"
#include "graphics/images_fixture.h"
#include "graphics/pixfmt.h"
#include "support/random_script.h"
#include "world/pools.h"

namespace {

using namespace img_test;
using gfx_test::read_log;

// Checks moving pixels between component layouts, the two encodings that pack alpha into a 16-bit
// word, and merging a colour into an image. Images are built from given pixels in the global
// Image_Table, changed by the call under test and compared with values packed by hand.
// Alpha_Format tells how the words are to be read, 0 meaning plain display pixels.
// set_image_alpha_format acts as a switch: asked for format 1 or 2, it encodes a plain image but
// decodes one already in that format, so the order of calls matters.
struct PixelFormats : ImageTest {
  // An image of the given display pixels.
  i32 image_of(const std::vector<u16> &pixels, i32 w, i32 h, u8 has_alpha = 0) {
    i32 n = create_image(w, h);
    EXPECT_GE(n, 0);
    // The copy is not bounded by the image, so pixels must hold no more than w x h entries.
    std::copy(pixels.begin(), pixels.end(), Image_Table[n].Bmp);
    Image_Table[n].Has_Alpha = has_alpha;
    return n;
  }
  void TearDown() override {
    clear_random_script();
    ImageTest::TearDown();
  }
};

// Packs with the shifts passed in, whatever the display uses: (1, 2, 3) is 0x0443 at shifts 10, 5,
// 0 and 0x0883 at 11, 6, 0.
u16 at(u32 r, u32 g, u32 b, i32 rs, i32 gs, i32 bs) { return (u16)(r << rs | g << gs | b << bs); }

TEST_F(PixelFormats, ConversionMovesEachComponentToTheDisplaysShift) {
  set_shifts(11, 6, 0);
  const u32 comps[][3] = {{31, 0, 0}, {0, 31, 0}, {0, 0, 31}, {1, 2, 3}, {31, 31, 31}, {16, 8, 4}};
  std::vector<u16> file;
  for (auto &c : comps) file.push_back(at(c[0], c[1], c[2], 10, 5, 0));
  i32 n = image_of(file, 6, 1);
  Image_Table[n].Average_Color = at(3, 4, 5, 10, 5, 0);
  empty_log_file();
  convert_image_pixel_format(n, n, 10, 5, 0);
  for (i32 k = 0; k < 6; k++) EXPECT_EQ(Image_Table[n].Bmp[k], at(comps[k][0], comps[k][1], comps[k][2], 11, 6, 0)) << k;
  EXPECT_EQ(Image_Table[n].Average_Color, at(3, 4, 5, 11, 6, 0));
  std::string log = read_log();
  // The leading spaces keep this search from matching the end line, where "end " stands before the
  // word.
  ASSERT_NE(log.find("   Gouraud..."), std::string::npos);
  EXPECT_GT(log.find("   end Gouraud..."), log.find("   Gouraud..."));
}

// No shifts are set here, so the test rests on the fixture starting at 10, 5, 0. Equal shifts must
// not skip the table rebuild, which shows in the log.
TEST_F(PixelFormats, OwnShiftsChangeNoPixelButRebuildTheTables) {
  std::vector<u16> p = {0x7FFF, 0x1234, 0x0001};
  i32 n = image_of(p, 3, 1);
  empty_log_file();
  convert_image_pixel_format(n, n, 10, 5, 0);
  EXPECT_EQ(pixels_of(n), p);
  EXPECT_NE(read_log().find("   Gouraud..."), std::string::npos);
  EXPECT_NE(read_log().find("   end Gouraud..."), std::string::npos);
}

// Encoded words do not hold their components at the file's shifts, so moving bits as for a plain
// pixel would scramble them.
TEST_F(PixelFormats, EncodedAlphaImagesAreNotConverted) {
  set_shifts(11, 6, 0);
  std::vector<u16> encoded = {0xABCD, 0x1234};
  i32 n = image_of(encoded, 2, 1, 1);
  Image_Table[n].Alpha_Format = 1;
  convert_image_pixel_format(n, n, 10, 5, 0);
  EXPECT_EQ(pixels_of(n), encoded);
}

TEST_F(PixelFormats, FaceColoursAreConvertedInTheirRange) {
  set_shifts(11, 6, 0);
  for (i32 f = 1; f <= 3; f++) {
    Universe_Face[f].Color = at(31, 1, 2, 10, 5, 0);
    Universe_Face[f].Base_Color = at(5, 31, 7, 10, 5, 0);
  }
  // The range includes both ends; face 3 lies just past it and keeps the old layout.
  convert_face_pixel_format(1, 2, 10, 5, 0);
  for (i32 f = 1; f <= 2; f++) {
    EXPECT_EQ(Universe_Face[f].Color, at(31, 1, 2, 11, 6, 0));
    EXPECT_EQ(Universe_Face[f].Base_Color, at(5, 31, 7, 11, 6, 0));
  }
  EXPECT_EQ(Universe_Face[3].Color, at(31, 1, 2, 10, 5, 0));
  // The display's own shifts: nothing changes.
  convert_face_pixel_format(3, 3, 11, 6, 0);
  EXPECT_EQ(Universe_Face[3].Color, at(31, 1, 2, 10, 5, 0));
}

TEST_F(PixelFormats, Alpha4444RoundTripLosesTheLowestBit) {
  for (auto shifts : {std::array<i32, 3>{10, 5, 0}, std::array<i32, 3>{11, 6, 0}}) {
    set_shifts(shifts[0], shifts[1], shifts[2]);
    free_all_images();
    i32 n = image_of({rgb(31, 30, 1), rgb(0, 0, 0), rgb(7, 8, 9)}, 3, 1, 1);
    set_image_alpha_format(n, 1);
    EXPECT_EQ(Image_Table[n].Alpha_Format, 1);
    // Halved components 15, 15, 0: alpha (15 + 15 + 0) / 3 = 10.
    EXPECT_EQ(Image_Table[n].Bmp[0], 0xAFF0);
    // Components 7, 8, 9 halve to 3, 4, 4, and the alpha is 11 / 3 = 3, which makes the word
    // 0x3344.
    EXPECT_EQ(Image_Table[n].Bmp[2], (u16)((3 + 4 + 4) / 3 << 12 | 3 << 8 | 4 << 4 | 4));
    set_image_alpha_format(n, 1);   // encoded: only decodes
    EXPECT_EQ(Image_Table[n].Alpha_Format, 0);
    // Decoding doubles the halves, so odd components come back one lower: 31 as 30, 9 as 8, 1 as
    // 0.
    EXPECT_EQ(pixels_of(n), (std::vector<u16>{rgb(30, 30, 0), 0, rgb(6, 8, 8)}));
  }
}

TEST_F(PixelFormats, Alpha1555TakesOneRandomBitPerPixelAndDecodesExactly) {
  set_shifts(11, 6, 0);
  std::vector<u16> plain = {rgb(31, 30, 1), rgb(2, 4, 8), rgb(17, 0, 31)};
  i32 n = image_of(plain, 3, 1, 1);
  script_random_values({1, 0, 1});
  set_image_alpha_format(n, 2);
  // An empty script shows that one value was taken for each of the three pixels. The values 1, 0,
  // 1 become bit 15, and the colour keeps its full five bits below it, at shifts 10, 5, 0 although
  // the display uses 11, 6, 0.
  EXPECT_EQ(random_script_left(), 0);
  EXPECT_EQ(pixels_of(n), (std::vector<u16>{(u16)(0x8000 | 31 << 10 | 30 << 5 | 1), (u16)(2 << 10 | 4 << 5 | 8),
                                            (u16)(0x8000 | 17 << 10 | 0 << 5 | 31)}));
  // A second request for format 2 decodes; a third encodes again.
  set_image_alpha_format(n, 2);
  EXPECT_EQ(Image_Table[n].Alpha_Format, 0);
  EXPECT_EQ(pixels_of(n), plain);
  set_image_alpha_format(n, 2);
  EXPECT_EQ(Image_Table[n].Alpha_Format, 2);

  // Unknown stored encodings and format 0 on a plain image: no change.
  Image_Table[n].Alpha_Format = 7;
  std::vector<u16> before = pixels_of(n);
  set_image_alpha_format(n, 0);
  EXPECT_EQ(pixels_of(n), before);
  EXPECT_EQ(Image_Table[n].Alpha_Format, 7);
  Image_Table[n].Alpha_Format = 0;
  set_image_alpha_format(n, 0);
  EXPECT_EQ(pixels_of(n), before);
}

TEST_F(PixelFormats, BlendFormatChangeSkipsNamesOfTheSkyPicture) {
  // A name is compared without regard to case and over the shorter length: K and KOS are skipped
  // as beginnings of the sky name, KOSMOSP1 as well, while KOSMOX differs in its sixth letter.
  struct Case { const char *name; bool encoded; } cases[] = {
    {"KOSMOSP1", false}, {"kosmosp", false}, {"KOS", false}, {"K", false},
    {"", true}, {"KOSMOX", true}, {"STAR", true},
  };
  for (const Case &c : cases) {
    free_all_images();
    i32 n = image_of({rgb(31, 30, 1)}, 1, 1, 1);
    snprintf(Image_Table[n].Name, sizeof Image_Table[n].Name, "%s", c.name);
    Alpha_Blend_Format = 1;
    convert_image_alpha_format(0, Nof_Img - 1);
    EXPECT_EQ(Image_Table[n].Alpha_Format, c.encoded ? 1 : 0) << c.name;
    EXPECT_EQ(Image_Table[n].Bmp[0], c.encoded ? 0xAFF0 : rgb(31, 30, 1)) << c.name;
  }
  // Only alpha images change; an encoded one moves to the new format.
  free_all_images();
  i32 plain = image_of({rgb(31, 30, 1)}, 1, 1, 0);
  i32 moved = image_of({rgb(31, 30, 1)}, 1, 1, 1);
  set_image_alpha_format(moved, 1);
  Alpha_Blend_Format = 0;
  convert_image_alpha_format(0, Nof_Img - 1);
  EXPECT_EQ(Image_Table[plain].Bmp[0], rgb(31, 30, 1));
  // Target format 0 means decoding, and the bit lost in the earlier encoding stays lost: (31, 30,
  // 1) ends as (30, 30, 0).
  EXPECT_EQ(Image_Table[moved].Alpha_Format, 0);
  EXPECT_EQ(Image_Table[moved].Bmp[0], rgb(30, 30, 0));
}

TEST_F(PixelFormats, RecolouringMergesEachSourcePixelWithTheColour) {
  std::vector<u16> src = {rgb(10, 10, 10), rgb(31, 0, 5), 0};
  i32 s = image_of(src, 3, 1);
  i32 d = image_of({0, 0, 0}, 3, 1);
  u16 colour = rgb(4, 20, 30);
  for (i32 op = 0; op < NOF_MERGE_OPERATIONS; op++) {
    change_image_color(d, s, colour, op);
    for (i32 k = 0; k < 3; k++) EXPECT_EQ(Image_Table[d].Bmp[k], merge_pixel(op, src[k], colour)) << op;
  }
  EXPECT_EQ(pixels_of(s), src);

  // A 2 x 2 destination does not match the 3 x 1 source, so it is left as it was.
  i32 other = image_of({1, 2, 3, 4}, 2, 2);
  change_image_color(other, s, colour, 0);
  EXPECT_EQ(pixels_of(other), (std::vector<u16>{1, 2, 3, 4}));
  empty_log_file();
  // The logged pair is source, then destination, the reverse of the argument order; max is the
  // highest image number, 2 after three images.
  change_image_color(d, 57, colour, 0);
  EXPECT_NE(read_log().find("Err: Invalid image in change_image_color(57, 1) max = 2 "), std::string::npos);
}

TEST_F(PixelFormats, RecolouringAnEncodedSourceEncodesBothAfterwards) {
  // These components are even, so encoding the source loses nothing and the expected merge can
  // start from src.
  std::vector<u16> src = {rgb(20, 10, 6), rgb(30, 2, 14)};
  i32 s = image_of(src, 2, 1, 1);
  i32 d = image_of({rgb(1, 1, 1), rgb(1, 1, 1)}, 2, 1, 1);
  set_image_alpha_format(s, 1);
  set_image_alpha_format(d, 1);   // the destination's old encoding is replaced
  u16 colour = rgb(2, 2, 2);
  change_image_color(d, s, colour, 0);
  EXPECT_EQ(Image_Table[s].Alpha_Format, 1);
  EXPECT_EQ(Image_Table[d].Alpha_Format, 1);
  set_image_alpha_format(d, 0);
  for (i32 k = 0; k < 2; k++) {
    // The merge of the plain source pixel, through one 4-bit round trip.
    u16 m = merge_pixel(0, src[k], colour);
    // Shifting down and up again clears the lowest bit as the encoding does: 19 becomes 9, then
    // 18.
    u16 expected = rgb(((m >> Red_Shift) & 31) >> 1 << 1, ((m >> Green_Shift) & 31) >> 1 << 1, ((m >> Blue_Shift) & 31) >> 1 << 1);
    EXPECT_EQ(Image_Table[d].Bmp[k], expected) << k;
  }

  // A plain source into an encoded destination leaves plain pixels, said so.
  i32 p = image_of(src, 2, 1, 1);
  // The destination was decoded above, so this call encodes it again.
  set_image_alpha_format(d, 1);
  change_image_color(d, p, colour, 0);
  EXPECT_EQ(Image_Table[d].Alpha_Format, 0);
  for (i32 k = 0; k < 2; k++) EXPECT_EQ(Image_Table[d].Bmp[k], merge_pixel(0, src[k], colour));
}

}  // namespace
