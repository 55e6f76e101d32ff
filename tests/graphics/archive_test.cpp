// Image archives: alpha images re-encoded, damaged archives refused before the
// table or the pool changes, the pointer kept, and "exp.bin".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <fstream>
#include <sstream>

#include "graphics/archive.h"
#include "graphics/archive_fixture.h"
#include "graphics/images_fixture.h"

namespace {

using namespace img_test;
using gfx_test::read_log;

// ---------------------------------------------------------------- archive builder
// Written byte by byte here, apart from the code under test.

struct Bytes {
  std::vector<u8> v;
  void b(u32 x) { v.push_back((u8)x); }
  // Low byte first, whatever the host's byte order: d(0x12345678) appends 78 56 34 12.
  void w(u32 x) { b(x); b(x >> 8); }
  void d(u32 x) { w(x); w(x >> 16); }
};

// One picture for build_archive, which neither converts nor checks it: stored must hold w * h
// pixels unless a test wants a mismatch.
struct Aim_Image {
  i32 w, h;
  std::string name;
  std::vector<u16> stored;     // as the file holds them
  u8 has_alpha = 0, alpha_format = 0;
};

struct Aim_File {
  std::vector<u8> bytes;
  // Each descriptor takes 31 bytes after the 8-byte header, so the first two start at 8 and 39.
  // Tests add field offsets to these: 0 width, 4 height, 8 pixel offset, 12 row-table offset, 18
  // name, 30 alpha format.
  std::vector<size_t> descriptor_at;   // byte offset of each descriptor
};

// Header, descriptors, then per image its row-table space and its pixels.
Aim_File build_archive(const std::vector<Aim_Image> &images) {
  // The block is built before the descriptors because they hold byte offsets into it, counted from
  // the block's own start. A 3 x 2 image placed first has its row table at 0 and its pixels at 8,
  // and the next row table starts at 20.
  Bytes block;
  std::vector<std::pair<u32, u32>> offsets;
  for (const Aim_Image &im : images) {
    u32 lines = (u32)block.v.size();
    for (i32 r = 0; r < im.h; r++) block.d(0xDEADBEEF);   // ignored and rebuilt
    u32 bmp = (u32)block.v.size();
    for (u16 p : im.stored) block.w(p);
    offsets.push_back({bmp, lines});
  }
  Aim_File out;
  Bytes f;
  f.d((u32)images.size());
  // The block's length is given in 16-bit units, while the offsets in the descriptors are in
  // bytes. The division is exact because only d and w add to the block.
  f.d((u32)(block.v.size() / 2));
  for (size_t i = 0; i < images.size(); i++) {
    const Aim_Image &im = images[i];
    out.descriptor_at.push_back(f.v.size());
    f.d((u32)im.w);
    f.d((u32)im.h);
    f.d(offsets[i].first);
    f.d(offsets[i].second);
    f.w(0x1234);
    // Nine zeroed bytes with at most eight copied, so the name in the file ends in a zero even
    // when it is cut.
    char name[9] = {0};
    strncpy(name, im.name.c_str(), 8);
    for (char c : name) f.b((u8)c);
    f.b(1);
    f.b(0);
    f.b(im.has_alpha);
    f.b(im.alpha_format);
  }
  f.v.insert(f.v.end(), block.v.begin(), block.v.end());
  out.bytes = f.v;
  return out;
}

// The ASSERT leaves only this helper, so a test goes on after a failed open, with the failure
// recorded. An empty vector still creates an empty file.
void write_file(const char *name, const std::vector<u8> &bytes) {
  FILE *f = fopen(name, "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// Overwrites four bytes in place, low byte first. The vector does not grow, so at + 3 must lie
// inside it.
void put32(std::vector<u8> &v, size_t at, u32 x) {
  for (i32 i = 0; i < 4; i++) v[at + i] = (u8)(x >> (8 * i));
}

struct Archive : ImageTest {};

TEST_F(Archive, AlphaImagesComeInTheDisplaysBlendFormat) {
  // (31, 30, 1), (10, 3, 17) in 1-5-5-5 with alpha bits 1 and 0.
  std::vector<u16> stored = {(u16)(0x8000 | 31 << 10 | 30 << 5 | 1), (u16)(10 << 10 | 3 << 5 | 17)};
  Aim_Image alpha{2, 1, "glow", stored, 1, 2};
  Aim_Image plain{1, 1, "dot", {(u16)(4 << 10 | 5 << 5 | 6)}, 0, 0};
  write_file("ALPHA.AIM", build_archive({alpha, plain}).bytes);

  set_shifts(11, 6, 0);
  Alpha_Blend_Format = 1;
  load_aim_archive("ALPHA", 0);
  ASSERT_EQ(Quit_Flag, 0) << read_log();
  ASSERT_EQ(Nof_Img, 2);
  // 4-4-4-4: the halved components, alpha their integer mean.
  EXPECT_EQ(Image_Table[0].Alpha_Format, 1);
  // Halving (31, 30, 1) gives 15, 15, 0 with mean 10, so the pixel is 0xAFF0. The second pixel
  // gives 5, 1, 8 with mean 4, or 0x4518: its alpha comes from the colour, although its stored
  // alpha bit is 0.
  EXPECT_EQ(Image_Table[0].Bmp[0], (u16)((15 + 15 + 0) / 3 << 12 | 15 << 8 | 15 << 4 | 0));
  EXPECT_EQ(Image_Table[0].Bmp[1], (u16)((5 + 1 + 8) / 3 << 12 | 5 << 8 | 1 << 4 | 8));
  EXPECT_EQ(Image_Table[1].Bmp[0], rgb(4, 5, 6));

  // A display that blends 1-5-5-5 keeps the stored pixels.
  free_all_images();
  Alpha_Blend_Format = 2;
  load_aim_archive("ALPHA", 0);
  ASSERT_EQ(Nof_Img, 2);
  EXPECT_EQ(pixels_of(0), stored);
  EXPECT_EQ(Image_Table[0].Alpha_Format, 2);
}

// Each damage is refused with the load report and the quit flag before an
// image is released or a pool unit written.
TEST_F(Archive, DamagedArchivesLeaveTableAndPoolAsTheyWere) {
  std::vector<Aim_Image> good = {{3, 2, "one", plain_555(3, 2, 5)}, {2, 2, "two", plain_555(2, 2, 6)}};
  Aim_File base = build_archive(good);
  const size_t d0 = base.descriptor_at[0], d1 = base.descriptor_at[1];
  // The block's length in units: the file less the 8-byte header and two 31-byte descriptors. Here
  // the images take 20 and 16 bytes, so units is 18 and the block ends at byte 36.
  const u32 units = (u32)((base.bytes.size() - 8 - 2 * 31) / 2);

  using Edit = std::function<void(std::vector<u8> &)>;
  // Each edit breaks one rule of the format. Pixels at byte 30 need 8 bytes and would end at 38,
  // past 36; a row table at 32 would end at 40. 65536 x 65536 is 2^32, which becomes 0 in 32 bits.
  // A second row table at byte 2 overlaps the first, which covers 0 to 7. Nine 'x' bytes fill the
  // whole name field and leave no terminator.
  struct Case { const char *what; Edit edit; } cases[] = {
    {"header cut short", [](std::vector<u8> &v) { v.resize(5); }},
    {"end beyond the table", [](std::vector<u8> &v) { put32(v, 0, 1000 - 1); }},
    {"negative count", [](std::vector<u8> &v) { put32(v, 0, 0xFFFFFFFF); }},
    {"negative block", [](std::vector<u8> &v) { put32(v, 4, 0xFFFFFFFF); }},
    {"block beyond the pool", [](std::vector<u8> &v) { put32(v, 4, 5500000); }},
    {"block the pool cannot give", [](std::vector<u8> &v) { put32(v, 4, 5499999); }},
    {"empty block", [](std::vector<u8> &v) { v.resize(8); put32(v, 0, 0); put32(v, 4, 0); }},
    {"descriptors cut short", [=](std::vector<u8> &v) { v.resize(d1 + 10); }},
    {"width 0", [=](std::vector<u8> &v) { put32(v, d0, 0); }},
    {"negative height", [=](std::vector<u8> &v) { put32(v, d1 + 4, 0xFFFFFFFF); }},
    {"size that wraps in 32 bits", [=](std::vector<u8> &v) { put32(v, d0, 65536); put32(v, d0 + 4, 65536); }},
    {"pixels past the block", [=](std::vector<u8> &v) { put32(v, d1 + 8, 2 * units - 6); }},
    {"odd pixel offset", [=](std::vector<u8> &v) { put32(v, d1 + 8, 1); }},
    {"row table past the block", [=](std::vector<u8> &v) { put32(v, d0 + 12, 2 * units - 4); }},
    {"name without its end", [=](std::vector<u8> &v) { memset(&v[d0 + 18], 'x', 9); }},
    {"unknown alpha format", [=](std::vector<u8> &v) { v[d1 + 30] = 3; }},
    {"two images on one row table", [=](std::vector<u8> &v) { put32(v, d1 + 12, 2); }},
    {"pixel block cut short", [](std::vector<u8> &v) { v.pop_back(); }},
  };

  for (const Case &c : cases) {
    free_all_images();
    ASSERT_EQ(create_image(4, 3), 0);
    // The values run from 100 to 111, so the check of Bmp[11] after the load looks at the last
    // pixel of the image below the archive.
    for (i32 k = 0; k < 12; k++) Image_Table[0].Bmp[k] = (u16)(100 + k);
    Nof_Startup_Img = 1;
    i32 used = Pixel_Pool_Used;
    // Units above the pool's end, and the table's next record, as they were.
    std::fill(Image_Pixel_Pool + used, Image_Pixel_Pool + used + 4096, 0xA5A5);
    Image record = Image_Table[1];
    std::vector<u8> bytes = base.bytes;
    c.edit(bytes);
    write_file("BAD.AIM", bytes);
    // The report has the same text in every case, so a log left from the previous one would
    // satisfy the search below.
    empty_log_file();
    Quit_Flag = 0;

    load_aim_archive("BAD", 1);

    EXPECT_EQ(Quit_Flag, 1) << c.what;
    EXPECT_NE(read_log().find("Could not load the file 'BAD.AIM'"), std::string::npos) << c.what;
    EXPECT_EQ(Nof_Img, 1) << c.what;
    EXPECT_EQ(Pixel_Pool_Used, used) << c.what;
    EXPECT_EQ(memcmp(&record, &Image_Table[1], sizeof record), 0) << c.what;
    EXPECT_EQ(std::count(Image_Pixel_Pool + used, Image_Pixel_Pool + used + 4096, (u16)0xA5A5), 4096) << c.what;
    EXPECT_EQ(Image_Table[0].Bmp[11], 111) << c.what;
  }

  // The undamaged archive loads above the image.
  write_file("BAD.AIM", base.bytes);
  // The last refused case left the flag at 1.
  Quit_Flag = 0;
  load_aim_archive("BAD", 1);
  EXPECT_EQ(Quit_Flag, 0) << read_log();
  EXPECT_EQ(Nof_Img, 3);
  EXPECT_STREQ(Image_Table[2].Name, "two");
}

TEST_F(Archive, MissingAndOverlongNamesAreOpenErrors) {
  load_aim_archive("NONE", 0);
  EXPECT_EQ(Quit_Flag, 1);
  EXPECT_NE(read_log().find("Could not open the file 'NONE.AIM'"), std::string::npos);
  Quit_Flag = 0;
  // 28 characters and ".AIM" need 33 bytes.
  load_aim_archive("ABCDEFGHIJKLMNOPQRSTUVWXYZAB", 0);
  EXPECT_EQ(Quit_Flag, 1);
}

TEST_F(Archive, TheSystemArchiveKeepsThePointerShowing) {
  write_picture("arrow.bmp", 2, 2, {rgb(31, 31, 31), 0, 0, rgb(31, 31, 31)});
  ASSERT_EQ(load_bmp_image("arrow"), 0);
  Arrow_Image = 0;
  set_mouse_image(0, 0);
  Nof_Startup_Img = Nof_Img;
  // A copy is needed, since the archive loaded at slot 0 replaces the image these pixels come
  // from.
  std::vector<u16> arrow = pixels_of(0);

  // Without an "arrow" of its own the archive takes slot 0; the pointer is
  // read again on top of it.
  write_file("SYS.AIM", build_archive({{4, 4, "stars", plain_555(4, 4, 1)}, {3, 3, "icons", plain_555(3, 3, 2)}}).bytes);
  load_aim_archive("SYS", 0);
  ASSERT_EQ(Quit_Flag, 0) << read_log();
  // Two images from the archive in slots 0 and 1, then the pointer in slot 2.
  ASSERT_EQ(Nof_Img, 3);
  EXPECT_EQ(Mouse_Img, 2);
  EXPECT_EQ(Arrow_Image, 2);
  EXPECT_STREQ(Image_Table[Mouse_Img].Name, "arrow");
  EXPECT_EQ(pixels_of(Mouse_Img), arrow);

  // With one, the pointer is the archive's.
  write_file("SYS.AIM", build_archive({{4, 4, "stars", plain_555(4, 4, 1)}, {2, 2, "ARROW", plain_555(2, 2, 9)}}).bytes);
  load_aim_archive("SYS", 0);
  ASSERT_EQ(Nof_Img, 2);
  // The archive's "ARROW" in slot 1 is matched without regard to case. arrow.bmp is still on the
  // disk, yet no third image is added.
  EXPECT_EQ(Mouse_Img, 1);
}

TEST_F(Archive, ExpTableMustBeWhole) {
  // This first load must succeed, so the test depends on a whole exp.bin being in place when it
  // starts. It is then replaced by one a single byte short, and finally removed.
  load_exp_table();
  EXPECT_EQ(Quit_Flag, 0);
  write_file("exp.bin", std::vector<u8>(EXP_TABLE_SIZE - 1, 0));
  load_exp_table();
  EXPECT_EQ(Quit_Flag, 1);
  EXPECT_NE(read_log().find("Could not load the file 'exp.bin'"), std::string::npos);
  Quit_Flag = 0;
  remove("exp.bin");
  // A short file and a missing one give the same message, so the log is emptied to prove that the
  // second failure reports for itself.
  empty_log_file();
  load_exp_table();
  EXPECT_EQ(Quit_Flag, 1);
  EXPECT_NE(read_log().find("Could not load the file 'exp.bin'"), std::string::npos);
}

}  // namespace
