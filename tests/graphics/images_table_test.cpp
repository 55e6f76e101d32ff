// The image table and pixel pool: loading by name, marks and release,
// creation limits, average colours, copies and the screen capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/images_fixture.h"
#include "graphics/library.h"
#include "graphics/lineedit.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "platform/video.h"

namespace {

using namespace img_test;
using gfx_test::read_log;

// Images are made from small picture files or by create_image, and the tests watch the image
// count, the pool counter and the log together. Each image takes its row table and then its pixels
// from one shared pool, so releasing the newest images lowers the counter and later loads reuse
// the same memory. The marks Nof_Startup_Img and Weap_Img limit how far a release goes. The
// capture tests feed scripted keys to the prompt and read the written file back.
struct Images : ImageTest {};

TEST_F(Images, LoadByNameFindsTheLoadedImageUnderEveryForm) {
  write_picture("arrow.bmp", 4, 3, pattern(4, 3, 1));
  i32 n = load_bmp_image("arrow");
  ASSERT_EQ(n, 0);
  EXPECT_STREQ(Image_Table[n].Name, "arrow");
  // Kept to show that answering from the table takes nothing more from the pool.
  i32 used = Pixel_Pool_Used;
  // With the file gone, a second read would fail: every form below must be
  // answered from the table.
  ASSERT_EQ(remove("arrow.bmp"), 0);
  // Letter case, folder, drive and extension are all ignored in the comparison.
  for (const char *form : {"arrow", "ARROW", "arrow.bmp", "C:\\GAME\\ART\\arrow", "art/Arrow.BMP", "d:arrow"}) {
    EXPECT_EQ(load_bmp_image(form), n) << form;
    EXPECT_EQ(image_name_exists(form), 1) << form;
  }
  EXPECT_EQ(Nof_Img, 1);
  EXPECT_EQ(Pixel_Pool_Used, used);
  // A name that is only the beginning of a loaded one is no match, and a failed load takes no
  // slot.
  EXPECT_EQ(image_name_exists("arro"), 0);
  EXPECT_EQ(load_bmp_image("missing"), -1);
  EXPECT_EQ(Nof_Img, 1);
}

TEST_F(Images, ReleaseToTheMarksAndReloadGiveTheSameTableAndPool) {
  const char *names[] = {"pa", "pb", "pc", "pd"};
  const i32 sizes[4][2] = {{5, 3}, {7, 2}, {3, 9}, {16, 16}};
  for (i32 i = 0; i < 4; i++) write_picture((std::string(names[i]) + ".bmp").c_str(), sizes[i][0], sizes[i][1],
                                            pattern(sizes[i][0], sizes[i][1], i));
  ASSERT_EQ(load_bmp_image("pa"), 0);
  // The marks are set between loads because each is the image count at that moment: "pa" lies
  // below the start-up mark, "pa" and "pb" below the second.
  Nof_Startup_Img = 1;
  ASSERT_EQ(load_bmp_image("pb"), 1);
  Weap_Img = Nof_Img;
  i32 pool_at_mark = Pixel_Pool_Used;
  ASSERT_EQ(load_bmp_image("pc"), 2);
  ASSERT_EQ(load_bmp_image("pd"), 3);
  // Pool accounting: two units a row for the row table, one a pixel.
  i32 expected = 0;
  for (auto &s : sizes) expected += 2 * s[1] + s[0] * s[1];
  EXPECT_EQ(Pixel_Pool_Used, expected);

  // The copied records keep the old addresses, which must come back after reloading. The pixels
  // are copied separately, because the reload writes over the same pool memory.
  std::vector<Image> before(Image_Table, Image_Table + 4);
  std::vector<std::vector<u16>> pixels_before;
  for (i32 i = 0; i < 4; i++) pixels_before.push_back(pixels_of(i));
  i32 pool_before = Pixel_Pool_Used;

  free_images_to_weap_mark();
  EXPECT_EQ(Nof_Img, 2);
  EXPECT_EQ(Pixel_Pool_Used, pool_at_mark);
  EXPECT_EQ(image_name_exists("pc"), 0);

  ASSERT_EQ(load_bmp_image("pc"), 2);
  ASSERT_EQ(load_bmp_image("pd"), 3);
  EXPECT_EQ(Pixel_Pool_Used, pool_before);
  for (i32 i = 0; i < 4; i++) {
    const Image &a = before[i], &b = Image_Table[i];
    EXPECT_EQ(a.Width, b.Width);
    EXPECT_EQ(a.Height, b.Height);
    EXPECT_EQ(a.Bmp, b.Bmp);
    EXPECT_EQ(a.Lines, b.Lines);
    EXPECT_EQ(a.Average_Color, b.Average_Color);
    EXPECT_STREQ(a.Name, b.Name);
    EXPECT_EQ(pixels_of(i), pixels_before[i]) << i;
    // The row table must point at consecutive rows within the image's own pixels.
    for (i32 r = 0; r < b.Height; r++) EXPECT_EQ(b.Lines[r], b.Bmp + r * b.Width);
  }

  free_images_to_startup_mark();
  EXPECT_EQ(Nof_Img, 1);
  // Only "pa" is left: 3 rows at two units each and 15 pixels, 21 units.
  EXPECT_EQ(Pixel_Pool_Used, 2 * 3 + 5 * 3);
}

TEST_F(Images, ReleaseRefusesNumbersOutsideTheMarks) {
  for (i32 i = 0; i < 4; i++) ASSERT_EQ(create_image(2, 2), i);
  Nof_Startup_Img = 3;
  i32 used = Pixel_Pool_Used;
  // The argument is the last image to keep. With 4 images and 3 start-up ones, 0 and 1 would
  // release start-up images, and 4 and 5 name no loaded image.
  for (i32 n : {-1, 0, 1, 4, 5}) {
    free_images_after(n);
    EXPECT_EQ(Nof_Img, 4) << n;
    EXPECT_EQ(Pixel_Pool_Used, used) << n;
  }
  free_images_after(2);   // the last start-up image stays
  EXPECT_EQ(Nof_Img, 3);
  // Each remaining 2 x 2 image uses 4 units for its row table and 4 for its pixels.
  EXPECT_EQ(Pixel_Pool_Used, 3 * (4 + 4));

  // Both marks 0: every image goes.
  Nof_Startup_Img = 0;
  Weap_Img = 0;
  free_images_to_weap_mark();
  EXPECT_EQ(Nof_Img, 0);
  EXPECT_EQ(Pixel_Pool_Used, 0);
}

TEST_F(Images, CreationFillsTheSpareSlotWithoutCountingIt) {
  // At a count of 999 the image goes into slot 999 and the count stays, so the next creation fills
  // the same slot with fresh pool memory.
  Nof_Img = 999;
  EXPECT_EQ(create_image(3, 2), 999);
  EXPECT_EQ(Nof_Img, 999);
  u16 *first = Image_Table[999].Bmp;
  EXPECT_EQ(create_image(3, 2), 999);
  EXPECT_NE(Image_Table[999].Bmp, first);
  EXPECT_EQ(Nof_Img, 999);
  // The count was set by hand, so it returns to 0 before TearDown releases the images.
  Nof_Img = 0;
}

TEST_F(Images, CreationRefusesSizesThePoolCannotHold) {
  ASSERT_EQ(create_image(4, 4), 0);
  i32 used = Pixel_Pool_Used;
  // 65536 x 65536 wraps to 0 in 32 bits; 3,000,000 rows need more units
  // than the pool has.
  struct Case { i32 w, h; const char *report; i32 units_kept; } cases[] = {
    {65536, 65536, "create2", 2 * 65536},
    {100000, 1000, "create2", 2 * 1000},
    {0, 5, "create2", 10},
    {5, 3000000, "create1", 0},
    {5, 0, "create1", 0},
  };
  for (const Case &c : cases) {
    // The pool is put back for each case because a failed creation may keep units. "create1"
    // reports a failed row table and keeps nothing; "create2" reports failed pixels after the row
    // table was taken, so 65536 rows leave 131072 units in use.
    Pixel_Pool_Used = used;
    empty_log_file();
    EXPECT_EQ(create_image(c.w, c.h), -1) << c.w << " x " << c.h;
    EXPECT_EQ(Nof_Img, 1);
    EXPECT_NE(read_log().find(c.report), std::string::npos) << c.w << " x " << c.h << read_log();
    EXPECT_EQ(Pixel_Pool_Used, used + c.units_kept) << c.w << " x " << c.h;
  }
}

TEST_F(Images, ThePoolHandsOutAtMostAllButTwoUnits) {
  EXPECT_EQ(alloc_image_pixels(0), nullptr);
  EXPECT_EQ(alloc_image_pixels(-3), nullptr);
  // One unit more than the pool gives out is refused; 5499998 fits an empty pool exactly and
  // starts at its base, after which even a single unit is refused.
  EXPECT_EQ(alloc_image_pixels(5499999), nullptr);
  EXPECT_EQ(alloc_image_pixels(5499998), Image_Pixel_Pool);
  EXPECT_EQ(alloc_image_pixels(1), nullptr);
  EXPECT_EQ(Pixel_Pool_Used, 5499998);
  Pixel_Pool_Used = 0;
}

TEST_F(Images, AverageColourIgnoresColourZeroAndCountsEmptyRows) {
  // The second layout puts green at bit 6, so the average must follow the shift variables and not
  // fixed bit positions.
  for (auto shifts : {std::array<i32, 3>{10, 5, 0}, std::array<i32, 3>{11, 6, 0}}) {
    set_shifts(shifts[0], shifts[1], shifts[2]);
    free_all_images();
    i32 zero = create_image(4, 4);
    std::fill(Image_Table[zero].Bmp, Image_Table[zero].Bmp + 16, 0);
    compute_average_color(zero);
    EXPECT_EQ(Image_Table[zero].Average_Color, 0);

    // Upper half (10, 20, 30), lower half 0: half of each component.
    i32 half = create_image(3, 4);
    u16 *p = Image_Table[half].Bmp;
    // The first six pixels are the upper two of four rows. Empty rows count as 0 in the mean of
    // the rows: (10 + 10 + 0 + 0) / 4 = 5.
    for (i32 k = 0; k < 12; k++) p[k] = k < 6 ? rgb(10, 20, 30) : 0;
    compute_average_color(half);
    EXPECT_EQ(Image_Table[half].Average_Color, rgb(5, 10, 15));

    // Row 0: one red 31 pixel beside a 0 gives 31; row 1: 1 and 3 give 2;
    // (31 + 2) / 2 = 16.
    i32 rows = create_image(2, 2);
    p = Image_Table[rows].Bmp;
    p[0] = rgb(31, 0, 0);
    p[1] = 0;
    p[2] = rgb(1, 0, 0);
    p[3] = rgb(3, 0, 0);
    compute_average_color(rows);
    EXPECT_EQ(Image_Table[rows].Average_Color, rgb(16, 0, 0));
  }
}

TEST_F(Images, CopiesNeedTheSameSize) {
  // The third image also has six pixels but its sides are swapped, so comparing areas alone would
  // let the copy through.
  i32 a = create_image(3, 2), b = create_image(3, 2), c = create_image(2, 3);
  for (i32 k = 0; k < 6; k++) {
    Image_Table[a].Bmp[k] = (u16)(k + 1);
    Image_Table[b].Bmp[k] = 0;
    Image_Table[c].Bmp[k] = 77;
  }
  copy_image(a, b);
  EXPECT_EQ(pixels_of(b), pixels_of(a));
  empty_log_file();
  copy_image(a, c);
  EXPECT_EQ(pixels_of(c), std::vector<u16>(6, 77));
  EXPECT_NE(read_log().find("ERROR: Images not same size in copy..."), std::string::npos);
}

TEST_F(Images, ReloadNeedsTheSameSizeAndRecomputesTheAverage) {
  write_picture("tex.bmp", 2, 2, std::vector<u16>(4, rgb(8, 8, 8)));
  i32 n = load_bmp_image("tex");
  ASSERT_GE(n, 0);
  // The file changes under a name already in the table, so the reload has to read the disk where
  // load_bmp_image would answer from the table.
  write_picture("tex.bmp", 2, 2, std::vector<u16>(4, rgb(20, 4, 2)));
  EXPECT_EQ(reload_image(n, "tex"), 1);
  EXPECT_EQ(Image_Table[n].Average_Color, rgb(20, 4, 2));
  write_picture("tex.bmp", 3, 2, std::vector<u16>(6, rgb(1, 1, 1)));
  EXPECT_EQ(reload_image(n, "tex"), 0);
  // The refused 3 x 2 picture must leave the old pixels intact.
  EXPECT_EQ(pixels_of(n), std::vector<u16>(4, rgb(20, 4, 2)));
}

// ---------------------------------------------------------------- capture

struct Capture : ImageTest {
  std::vector<u16> screen, video = std::vector<u16>(320 * 200, 0);
  void SetUp() override {
    ImageTest::SetUp();
    Window_Ready = 1;
    App_Active = 1;
    // The capture's copy goes into the static buffer: the screen the
    // prompts are presented on is elsewhere.
    Current_Video_Mode.Buffer = video.data();
    Current_Video_Mode.Width = 320;
    Current_Video_Mode.Height = 200;
    Current_Video_Mode.Line_Offset = 640;
    screen.assign(320 * 200, 0);
    for (i32 y = 0; y < 200; y++)
      for (i32 x = 0; x < 320; x++) screen[(size_t)y * 320 + x] = rgb(x % 32, y % 32, (x ^ y) % 32);
    set_graphic_output((u8 *)screen.data(), 320, 200, 640);
    set_font(2);
    set_exit_keys(27, 13, 0);
  }
  void TearDown() override {
    Window_Ready = 0;
    ImageTest::TearDown();
  }
  // Keys are queued before the capture starts, so its prompts find all their answers waiting.
  static void keys(std::initializer_list<i32> list) {
    for (i32 k : list) push_key(k);
  }
  std::vector<u16> read_back(const char *name) {
    // Filled with a value the screen pattern does not contain throughout, so pixels left unread
    // show up in the comparison.
    std::vector<u16> out(320 * 200, 0xFFFF);
    EXPECT_EQ(read_bmp_into_buffer(out.data(), (i64)out.size(), name), 0) << name;
    return out;
  }
};

TEST_F(Capture, TheFileHoldsTheScreenAsItWas) {
  // Copied first, because the prompt is drawn onto the same screen that is being captured.
  std::vector<u16> expected = screen;
  keys({'s', 'h', 'o', 't', '1', 13});
  capture_screen_to_bmp();
  EXPECT_EQ(read_back("shot1.bmp"), expected);
  // The prompt stood on the last text row from column 5 (8 x 8 cells), and
  // nothing above it was drawn on.
  i32 changed = 0;
  for (i32 y = 192; y < 200; y++)
    for (i32 x = 40; x < 40 + 17 * 8; x++) changed += screen[(size_t)y * 320 + x] != expected[(size_t)y * 320 + x];
  // The prompt has 17 characters, so this asks for more than four changed pixels per character on
  // average.
  EXPECT_GT(changed, 17 * 4) << "\"Capture to file: \" is shown";
  EXPECT_TRUE(std::equal(screen.begin(), screen.begin() + 192 * 320, expected.begin()));
}

TEST_F(Capture, NamesAreCutAtTheDotAndKeepOnlyFileNameCharacters) {
  keys({'.', '.', '/', 'a', 'b', 13});
  capture_screen_to_bmp();
  // ".." and '/' cannot reach a file name: a name cut at its first '.' is
  // blank, and nothing is written.
  FILE *f = fopen("ab.bmp", "rb");
  EXPECT_EQ(f, nullptr);
  if (f) fclose(f);

  std::vector<u16> expected = screen;   // the first prompt is on it now
  // The slash is dropped and the name ends at the dot, so "x/y.z" becomes "xy".
  keys({'x', '/', 'y', '.', 'z', 13});
  capture_screen_to_bmp();
  EXPECT_EQ(read_back("xy.bmp"), expected);
}

TEST_F(Capture, AnExistingFileIsOverwrittenOnlyAfterYes) {
  std::vector<u16> old(4, rgb(1, 2, 3));
  write_picture("old.bmp", 2, 2, old);
  keys({'o', 'l', 'd', 13, 'n', 13});   // no, then a blank name ends it
  capture_screen_to_bmp();
  // Four pixels are enough only for the old 2 x 2 picture; a full screen written over it would not
  // fit.
  std::vector<u16> small(4, 0);
  EXPECT_EQ(read_bmp_into_buffer(small.data(), 4, "old.bmp"), 0);
  EXPECT_EQ(small, old);

  std::vector<u16> expected = screen;
  // The question takes a single key, so no Enter follows the "y".
  keys({'o', 'l', 'd', 13, 'y'});
  capture_screen_to_bmp();
  EXPECT_EQ(read_back("old.bmp"), expected);
}

}  // namespace
