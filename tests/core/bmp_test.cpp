// BMP files: the game's 24-bit reader and writer, the header readers and
// writers, and the general reader of every depth, icons and arrays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bmp.h"
#include "core/datafile.h"
#include "graphics/images.h"
#include "platform/display.h"
#include "support/scratch_dir.h"
#include "support/log_file.h"
#include "graphics/messages.h"

namespace {

// ------------------------------------------------------------ file builder
// Written byte by byte here, apart from the code under test.

struct Bytes {
  std::vector<u8> v;
  void b(u32 x) { v.push_back(static_cast<u8>(x)); }
  void w(u32 x) { b(x); b(x >> 8); }
  void d(u32 x) { w(x); w(x >> 16); }
  void zeros(size_t n) { v.insert(v.end(), n, 0); }
  void append(const std::vector<u8> &o) { v.insert(v.end(), o.begin(), o.end()); }
  size_t size() const { return v.size(); }
};

struct Info {
  u32 size = 40;
  i32 width = 1;
  i32 height = 1;
  u16 planes = 1;
  u16 bits = 24;
  u32 compression = 0;
  u16 recording = 0;
  u32 encoding = 0;
};

// The info header, its fields at their offsets as far as its size reaches.
std::vector<u8> info_bytes(const Info &in) {
  Bytes h;
  h.d(in.size);
  if (in.size <= 12) {
    h.w(static_cast<u32>(in.width));
    h.w(static_cast<u32>(in.height));
    h.w(in.planes);
    h.w(in.bits);
  } else {
    h.d(static_cast<u32>(in.width));
    h.d(static_cast<u32>(in.height));
    h.w(in.planes);
    h.w(in.bits);
    h.d(in.compression);
    h.zeros(40 - 20);            // image size .. important colours
    h.zeros(4);                  // units, reserved
    h.w(in.recording);           // offset 44
    h.zeros(2 + 4 + 4);          // rendering, size 1, size 2
    h.d(in.encoding);            // offset 56
    h.zeros(4);                  // identifier
  }
  h.v.resize(in.size < 12 ? 12 : in.size, 0);
  return h.v;
}

std::vector<u8> file_header(u16 type, u32 pixel_offset) {
  Bytes h;
  h.w(type);
  h.d(0);
  h.w(0);
  h.w(0);
  h.d(pixel_offset);
  return h.v;
}

struct Rgb { u8 r, g, b; };

// A 24-bit file of the given picture (rows top first); negative height
// stores the rows top first.
std::vector<u8> bmp24(i32 width, i32 height, const std::vector<Rgb> &picture, u32 info_size = 40) {
  Info in;
  in.size = info_size;
  in.width = width;
  in.height = height;
  std::vector<u8> info = info_bytes(in);
  Bytes f;
  f.append(file_header(BMP_TYPE_BM, static_cast<u32>(14 + info.size())));
  f.append(info);
  i32 rows = height < 0 ? -height : height;
  for (i32 k = 0; k < rows; k++) {
    i32 y = height < 0 ? k : rows - 1 - k;
    for (i32 x = 0; x < width; x++) {
      const Rgb &p = picture[static_cast<size_t>(y * width + x)];
      f.b(p.b);
      f.b(p.g);
      f.b(p.r);
    }
    f.zeros(static_cast<size_t>(width % 4));
  }
  return f.v;
}

std::vector<Rgb> test_picture(i32 width, i32 height) {
  std::vector<Rgb> p;
  for (i32 y = 0; y < height; y++)
    for (i32 x = 0; x < width; x++)
      p.push_back({static_cast<u8>(8 * (x + 1)), static_cast<u8>(8 * (y + 2)), static_cast<u8>(200 - 8 * x - y)});
  return p;
}

// The 16-bit pixel at the shifts 10, 5, 0: the top 5 bits of each component.
u16 pixel555(const Rgb &p) { return static_cast<u16>(((p.r >> 3) << 10) | ((p.g >> 3) << 5) | (p.b >> 3)); }

void write_file(const std::string &name, const std::vector<u8> &bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<u8> read_file(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

u32 le32(const std::vector<u8> &v, size_t at) {
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<u32>(v[at + 3]) << 24);
}
u16 le16(const std::vector<u8> &v, size_t at) { return static_cast<u16>(v[at] | (v[at + 1] << 8)); }

// Each test runs in its own empty data directory, at the 5-5-5 shifts.
class BmpFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(scratch_.enter("kv-bmp-"));
    saved_shifts_[0] = Red_Shift;
    saved_shifts_[1] = Green_Shift;
    saved_shifts_[2] = Blue_Shift;
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
  }
  void TearDown() override {
    Red_Shift = saved_shifts_[0];
    Green_Shift = saved_shifts_[1];
    Blue_Shift = saved_shifts_[2];
    scratch_.leave();
  }
  // The log so far.
  std::string log() {
    return read_log_file();
  }
  ScratchDir scratch_;
  i32 saved_shifts_[3] = {};
};

// --------------------------------------------------------- writer, reader

TEST_F(BmpFiles, WriterLayoutAndPadding) {
  for (i32 width = 1; width <= 5; width++) {
    for (i32 height = 1; height <= 3; height++) {
      std::vector<u16> pixels;
      for (i32 k = 0; k < width * height; k++) pixels.push_back(static_cast<u16>((k * 7919) & 0x7FFF));
      ASSERT_EQ(write_bmp_file("pic", width, height, pixels.data()), 1);
      std::vector<u8> f = read_file("pic.bmp");
      size_t row = static_cast<size_t>(width * 3 + width % 4);
      ASSERT_EQ(f.size(), 54 + row * height) << width << "x" << height;
      EXPECT_EQ(le16(f, 0), 0x4D42);
      EXPECT_EQ(le32(f, 2), f.size());
      EXPECT_EQ(le16(f, 6), 0);
      EXPECT_EQ(le32(f, 10), 54u);
      EXPECT_EQ(le32(f, 14), 40u);
      EXPECT_EQ(le32(f, 18), static_cast<u32>(width));
      EXPECT_EQ(le32(f, 22), static_cast<u32>(height));   // positive: bottom row first
      EXPECT_EQ(le16(f, 26), 1);
      EXPECT_EQ(le16(f, 28), 24);
      EXPECT_EQ(le32(f, 30), 0u);
      EXPECT_EQ(le32(f, 34), 0u);
      EXPECT_EQ(le32(f, 38), 10076u);
      EXPECT_EQ(le32(f, 42), 10076u);
      EXPECT_EQ(le32(f, 46), 0u);
      EXPECT_EQ(le32(f, 50), 0u);
      // The first stored row is the picture's last; its padding is zero.
      const u16 p = pixels[static_cast<size_t>((height - 1) * width)];
      EXPECT_EQ(f[54], (p & 31) * 255 / 31);
      EXPECT_EQ(f[55], ((p >> 5) & 31) * 255 / 31);
      EXPECT_EQ(f[56], ((p >> 10) & 31) * 255 / 31);
      for (size_t k = static_cast<size_t>(width * 3); k < row; k++) EXPECT_EQ(f[54 + k], 0);

      std::vector<u16> back(static_cast<size_t>(width * height), 0xFFFF);
      ASSERT_EQ(read_bmp_into_buffer(back.data(), width * height, "pic"), 0);
      EXPECT_EQ(back, pixels) << width << "x" << height;
    }
  }
}

TEST_F(BmpFiles, TwoByTwoIs70BytesAndEveryComponentSurvives) {
  const u16 two[4] = {0x7C00, 0x03E0, 0x001F, 0x4210};   // red, green, blue; 16, 16, 16
  ASSERT_EQ(write_bmp_file("two", 2, 2, two), 1);
  std::vector<u8> f = read_file("two.bmp");
  ASSERT_EQ(f.size(), 70u);
  // Bottom row first: blue pixel, then 16 x 255 / 31 = 131 in each byte.
  const u8 bottom[8] = {255, 0, 0, 131, 131, 131, 0, 0};
  for (int k = 0; k < 8; k++) EXPECT_EQ(f[54 + k], bottom[k]) << k;
  // Every 5-bit value widens to c x 255 / 31, whose top 5 bits are c again.
  std::vector<u16> ramp;
  for (u16 c = 0; c < 32; c++) ramp.push_back(static_cast<u16>((c << 10) | ((31 - c) << 5) | c));
  ASSERT_EQ(write_bmp_file("ramp", 32, 1, ramp.data()), 1);
  std::vector<u16> back(32);
  ASSERT_EQ(read_bmp_into_buffer(back.data(), 32, "ramp"), 0);
  EXPECT_EQ(back, ramp);
}

TEST_F(BmpFiles, WriterUsesTheDisplayShifts) {
  Red_Shift = 11;   // 5-6-5 display: the green component sits at 5 with its low bit below
  Green_Shift = 6;
  Blue_Shift = 0;
  const u16 p[1] = {static_cast<u16>((31u << 11) | (16u << 6) | 1u)};
  ASSERT_EQ(write_bmp_file("shift", 1, 1, p), 1);
  std::vector<u8> f = read_file("shift.bmp");
  EXPECT_EQ(f[54], 8);     // blue 1 -> 255 / 31
  EXPECT_EQ(f[55], 131);   // green 16
  EXPECT_EQ(f[56], 255);   // red 31
}

TEST_F(BmpFiles, BothRowOrdersAndAllHeaderSizesGiveTheSamePicture) {
  const i32 width = 3, height = 4;
  std::vector<Rgb> pic = test_picture(width, height);
  std::vector<u16> expected;
  for (const Rgb &p : pic) expected.push_back(pixel555(p));
  const struct { i32 height; u32 info; } variants[] = {
      {height, 40}, {-height, 40}, {height, 12}, {height, 16}, {height, 64}, {-height, 64},
      {height, 108}, {height, 124}, {height, 200},
  };
  for (const auto &v : variants) {
    write_file("var.bmp", bmp24(width, v.height, pic, v.info));
    std::vector<u16> got(width * height, 0);
    ASSERT_EQ(read_bmp_into_buffer(got.data(), width * height, "var"), 0) << v.info << " " << v.height;
    EXPECT_EQ(got, expected) << v.info << " " << v.height;
  }
}

TEST_F(BmpFiles, NameGetsTheBmpExtensionAndIsFoundIgnoringCase) {
  std::vector<Rgb> pic = test_picture(2, 1);
  ASSERT_EQ(mkdir("Menus", 0755), 0);
  write_file("Menus/Title.BMP", bmp24(2, 1, pic));
  u16 got[2] = {};
  EXPECT_EQ(read_bmp_into_buffer(got, 2, "MENUS\\TITLE.xyz"), 0);
  EXPECT_EQ(got[0], pixel555(pic[0]));
  EXPECT_EQ(got[1], pixel555(pic[1]));
}

// A header that cannot be taken: the reader's message and -1.
TEST_F(BmpFiles, RefusedFilesGiveTheirMessage) {
  std::vector<Rgb> one = test_picture(1, 1);
  auto with_info = [&](Info in) {
    std::vector<u8> info = info_bytes(in);
    Bytes f;
    f.append(file_header(BMP_TYPE_BM, static_cast<u32>(14 + info.size())));
    f.append(info);
    f.zeros(64);
    return f.v;
  };
  Info wide;
  wide.width = 2049;
  Info bits16;
  bits16.bits = 16;
  Info packed;
  packed.compression = 1;
  Info planes2;
  planes2.planes = 2;
  Info recorded;
  recorded.size = 64;
  recorded.recording = 1;
  Info encoded;
  encoded.size = 64;
  encoded.encoding = 1;
  Info no_width;
  no_width.width = 0;
  Info no_height;
  no_height.height = 0;
  Info negative_width;
  negative_width.width = -3;
  std::vector<u8> truncated_rows = bmp24(5, 4, test_picture(5, 4));
  truncated_rows.resize(truncated_rows.size() - 1);
  std::vector<u8> far_rows = bmp24(1, 1, one);
  far_rows[10] = 0xFF;   // pixel offset beyond the end
  far_rows[11] = 0xFF;
  const struct { const char *what; std::vector<u8> bytes; const char *message; } cases[] = {
      {"empty", {}, "Error getting file type 'bad.bmp'"},
      {"not BM", {'P', 'K', 3, 4, 0, 0, 0, 0}, "BMP type 19280 not supported..."},
      {"short file header", {'B', 'M', 0, 0}, "BMP -1"},
      {"short info header", file_header(BMP_TYPE_BM, 54), "BMP -1"},
      {"2049 wide", with_info(wide), "'bad.bmp' BMP 1002: 1 24 0 0 0 2049 1"},
      {"16 bits", with_info(bits16), "'bad.bmp' BMP 1002: 1 16 0 0 0 1 1"},
      {"compressed", with_info(packed), "'bad.bmp' BMP 1002: 1 24 1 0 0 1 1"},
      {"two planes", with_info(planes2), "'bad.bmp' BMP 1002: 2 24 0 0 0 1 1"},
      {"recording", with_info(recorded), "'bad.bmp' BMP 1002: 1 24 0 1 0 1 1"},
      {"colour encoding", with_info(encoded), "'bad.bmp' BMP 1002: 1 24 0 0 1 1 1"},
      {"width 0", with_info(no_width), "'bad.bmp' BMP 1002: 1 24 0 0 0 0 1"},
      {"height 0", with_info(no_height), "'bad.bmp' BMP 1002: 1 24 0 0 0 1 0"},
      {"negative width", with_info(negative_width), "'bad.bmp' BMP 1002: 1 24 0 0 0 -3 1"},
      {"truncated rows", truncated_rows, "BMP 63"},   // 4 rows of 16 bytes, one missing
      {"rows beyond the end", far_rows, "BMP 0"},
  };
  for (const auto &c : cases) {
    write_file("bad.bmp", c.bytes);
    empty_log_file();
    u16 buffer[64] = {};
    EXPECT_EQ(read_bmp_into_buffer(buffer, 64, "bad"), -1) << c.what;
    EXPECT_NE(log().find(c.message), std::string::npos) << c.what << ": " << log();
  }
  empty_log_file();
  EXPECT_EQ(read_bmp_into_buffer(nullptr, 0, "missing"), -1);
  EXPECT_NE(log().find("ERR cant load 'missing.bmp'"), std::string::npos) << log();
}

TEST_F(BmpFiles, WidthAndHeightLimits) {
  // 2048 wide fills the row buffer exactly and is read.
  std::vector<Rgb> wide = test_picture(2048, 1);
  write_file("wide.bmp", bmp24(2048, 1, wide));
  std::vector<u16> row(2048);
  ASSERT_EQ(read_bmp_into_buffer(row.data(), 2048, "wide"), 0);
  EXPECT_EQ(row[2047], pixel555(wide[2047]));
  // 2049 rows: a buffer may take them, an image may not.
  std::vector<Rgb> tall = test_picture(1, 2049);
  write_file("tall.bmp", bmp24(1, 2049, tall));
  std::vector<u16> column(2049);
  ASSERT_EQ(read_bmp_into_buffer(column.data(), 2049, "tall"), 0);
  EXPECT_EQ(column[2048], pixel555(tall[2048]));
  i32 before = Nof_Img;
  EXPECT_EQ(read_bmp_as_new_image("tall"), -1);
  EXPECT_EQ(Nof_Img, before);
  EXPECT_NE(log().find("ERR file too big 'tall.bmp'"), std::string::npos);
  // A buffer too small for the picture is refused, not overrun.
  EXPECT_EQ(read_bmp_into_buffer(column.data(), 2048, "tall"), -1);
}

TEST_F(BmpFiles, AbsurdHeightsAreRefusedWithoutOverflow) {
  for (i32 height : {INT_MIN, INT_MIN + 1, INT_MAX}) {
    Info in;
    in.width = 2048;
    in.height = height;
    std::vector<u8> info = info_bytes(in);
    Bytes f;
    f.append(file_header(BMP_TYPE_BM, 54));
    f.append(info);
    f.zeros(6144 * 2);
    write_file("huge.bmp", f.v);
    std::vector<u16> buffer(2048 * 4);
    EXPECT_EQ(read_bmp_into_buffer(buffer.data(), static_cast<i64>(buffer.size()), "huge"), -1) << height;
    EXPECT_EQ(read_bmp_as_new_image("huge"), -1) << height;
  }
}

TEST_F(BmpFiles, HeaderReadersAndWritersFollowTheDeclaredSize) {
  for (u32 size : {12u, 16u, 40u, 64u, 70u}) {
    Bmp_Info_Header h{};
    h.Size = size;
    h.Width = 300;
    h.Height = -200;
    h.Planes = 1;
    h.Bits = 24;
    h.Compression = 3;
    h.X_Resolution = 10076;
    h.Recording = 7;
    h.Color_Encoding = 9;
    h.Identifier = 0x11223344;
    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(bmp_write_info_header(f, &h), 0);
    ASSERT_EQ(fputc(0xAB, f), 0xAB);   // the byte after the header
    EXPECT_EQ(ftell(f), static_cast<long>(size) + 1) << size;
    rewind(f);
    Bmp_Info_Header r;
    memset(&r, 0x5A, sizeof r);
    ASSERT_EQ(bmp_read_info_header(f, &r), 0);
    EXPECT_EQ(fgetc(f), 0xAB) << size;
    EXPECT_EQ(r.Size, size);
    EXPECT_EQ(r.Width, 300);
    if (size <= 12) EXPECT_EQ(r.Height, 65336);   // 16 bits, unsigned: -200 reads back as 65336
    else EXPECT_EQ(r.Height, -200);
    EXPECT_EQ(r.Planes, 1);
    EXPECT_EQ(r.Bits, 24);
    // Fields beyond the size are zero.
    EXPECT_EQ(r.Compression, size >= 20 ? 3u : 0u) << size;
    EXPECT_EQ(r.X_Resolution, size >= 28 ? 10076 : 0) << size;
    EXPECT_EQ(r.Recording, size >= 46 ? 7 : 0) << size;
    EXPECT_EQ(r.Color_Encoding, size >= 60 ? 9u : 0u) << size;
    EXPECT_EQ(r.Identifier, size >= 64 ? 0x11223344u : 0u) << size;
    fclose(f);
  }
  // File and array headers: the fields in order, -1 and an untouched record
  // when the stream ends.
  FILE *f = tmpfile();
  Bmp_File_Header fh{BMP_TYPE_BM, 1234, 5, 6, 54};
  ASSERT_EQ(bmp_write_file_header(f, &fh), 0);
  EXPECT_EQ(ftell(f), 14);
  rewind(f);
  Bmp_File_Header back{};
  ASSERT_EQ(bmp_read_file_header(f, &back), 0);
  EXPECT_EQ(back.Type, BMP_TYPE_BM);
  EXPECT_EQ(back.File_Size, 1234u);
  EXPECT_EQ(back.Hotspot_X, 5);
  EXPECT_EQ(back.Hotspot_Y, 6);
  EXPECT_EQ(back.Pixel_Offset, 54u);
  Bmp_File_Header untouched{1, 2, 3, 4, 5};
  EXPECT_EQ(bmp_read_file_header(f, &untouched), -1);
  EXPECT_EQ(untouched.File_Size, 2u);
  fclose(f);
}

// ------------------------------------------------------------ image table

TEST_F(BmpFiles, NewImagesAreNamedAfterTheFile) {
  ASSERT_EQ(mkdir("cursors", 0755), 0);
  std::vector<Rgb> pic = test_picture(4, 3);
  write_file("cursors/arrow.bmp", bmp24(4, 3, pic));
  write_file("background1.bmp", bmp24(4, 3, pic));
  i32 first = Nof_Img;
  i32 n = read_bmp_as_new_image("CURSORS\\ARROW");
  ASSERT_EQ(n, first);
  EXPECT_EQ(Nof_Img, first + 1);
  const Image &img = Image_Table[n];
  EXPECT_EQ(img.Width, 4);
  EXPECT_EQ(img.Height, 3);
  EXPECT_STREQ(img.Name, "ARROW");
  for (i32 k = 0; k < 12; k++) EXPECT_EQ(img.Bmp[k], pixel555(pic[static_cast<size_t>(k)])) << k;
  // A name of 9 characters or more leaves the image nameless.
  i32 m = read_bmp_as_new_image("BACKGROUND1");
  ASSERT_EQ(m, first + 1);
  EXPECT_STREQ(Image_Table[m].Name, "");
  // A failed load gives back the pool space it took.
  i32 used = Pixel_Pool_Used;
  std::vector<u8> cut = bmp24(4, 3, pic);
  cut.resize(60);
  write_file("cut.bmp", cut);
  EXPECT_EQ(read_bmp_as_new_image("cut"), -1);
  EXPECT_EQ(Pixel_Pool_Used, used);
  EXPECT_EQ(Nof_Img, first + 2);

  // Rereading over the image: the same size only.
  std::vector<Rgb> other = test_picture(4, 3);
  for (Rgb &p : other) p.r = 255;
  write_file("other.bmp", bmp24(4, 3, other));
  write_file("small.bmp", bmp24(2, 3, test_picture(2, 3)));
  EXPECT_EQ(reread_bmp_image(n, "other"), n);
  EXPECT_EQ(Image_Table[n].Bmp[0], pixel555(other[0]));
  EXPECT_EQ(reread_bmp_image(n, "small"), -1);
  EXPECT_NE(log().find("Trying to reload a bmp of different size 'small.bmp'"), std::string::npos);
  EXPECT_EQ(read_bmp_file("other", 3, n, nullptr, 0), -1);   // no such mode
}

// ---------------------------------------------------------- general reader

// A file of any depth with its colour table; rows given as stored (bottom
// first), already padded.
std::vector<u8> bmp_any(u16 type, Info in, const std::vector<std::vector<u8>> &table,
                        const std::vector<u8> &rows) {
  std::vector<u8> info = info_bytes(in);
  size_t entry = in.size <= 12 ? 3 : 4;
  Bytes f;
  f.append(file_header(type, static_cast<u32>(14 + info.size() + table.size() * entry)));
  f.append(info);
  for (const auto &e : table) {
    for (size_t k = 0; k < entry; k++) f.b(k < e.size() ? e[k] : 0);
  }
  f.append(rows);
  return f.v;
}

FILE *memory_file(const std::vector<u8> &bytes) {
  FILE *f = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  return f;
}

std::vector<std::vector<u8>> grey_table(int n) {
  std::vector<std::vector<u8>> t;
  for (int k = 0; k < n; k++) t.push_back({static_cast<u8>(k), static_cast<u8>(k + 1), static_cast<u8>(k + 2)});
  return t;
}

TEST(BmpGeneral, EveryDepthThroughItsColourTable) {
  // A 3 x 2 picture whose pixel (x, y), top row first, is colour index
  // 1 + x + 3y modulo the depth's range (rows below stored bottom first).
  struct Depth { u16 bits; std::vector<u8> rows; int colours; };
  const Depth depths[] = {
      // 1 bit: indexes (top) 0 1 0, (bottom) 1 0 1 -> bytes 0b101..., 0b010...
      {1, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}, 2},
      // 4 bits: top 1 2 3, bottom 4 5 6; high nibble first
      {4, {0x45, 0x60, 0, 0, 0x12, 0x30, 0, 0}, 16},
      {8, {4, 5, 6, 0, 1, 2, 3, 0}, 256},
      // 16 bits: high byte first
      {16, {0, 4, 0, 5, 1, 6, 0, 0, 0, 1, 0, 2, 1, 3, 0, 0}, 65536},
  };
  const int top[3] = {1, 2, 3}, bottom[3] = {4, 5, 6};
  for (const Depth &d : depths) {
    Info in;
    in.width = 3;
    in.height = 2;
    in.bits = d.bits;
    FILE *f = memory_file(bmp_any(BMP_TYPE_BM, in, grey_table(d.colours), d.rows));
    u8 *px = nullptr;
    i32 w = 0, h = 0;
    ASSERT_EQ(bmp_read_single_image(f, &px, &w, &h), 0) << d.bits;
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    for (int x = 0; x < 3; x++) {
      int t = d.bits == 1 ? x % 2 : d.bits == 16 ? top[x] + 256 * (x == 2) : top[x];
      int b = d.bits == 1 ? 1 - x % 2 : d.bits == 16 ? bottom[x] + 256 * (x == 2) : bottom[x];
      t %= d.colours;
      b %= d.colours;
      EXPECT_EQ(px[3 * x], static_cast<u8>(t)) << d.bits << " top " << x;
      EXPECT_EQ(px[3 * x + 1], static_cast<u8>(t + 1)) << d.bits << " top " << x;
      EXPECT_EQ(px[9 + 3 * x], static_cast<u8>(b)) << d.bits << " bottom " << x;
    }
    free(px);
    fclose(f);
  }
}

TEST(BmpGeneral, TwentyFourBitsCoreHeaderAndTopDown) {
  std::vector<Rgb> pic = test_picture(2, 2);
  const struct { i32 height; u32 info; } variants[] = {{2, 40}, {-2, 40}, {2, 12}};
  for (const auto &v : variants) {
    FILE *f = memory_file(bmp24(2, v.height, pic, v.info));
    u8 *px = nullptr;
    i32 w = 0, h = 0;
    ASSERT_EQ(bmp_read_single_image(f, &px, &w, &h), 0);
    EXPECT_EQ(h, 2);
    for (int k = 0; k < 4; k++) {
      EXPECT_EQ(px[3 * k], pic[static_cast<size_t>(k)].b) << v.info << " " << v.height;
      EXPECT_EQ(px[3 * k + 2], pic[static_cast<size_t>(k)].r);
    }
    // The stream is back right after the headers.
    EXPECT_EQ(ftell(f), static_cast<long>(14 + v.info));
    free(px);
    fclose(f);
  }
}

TEST(BmpGeneral, RefusalCodes) {
  auto code = [](u16 type, Info in) {
    FILE *f = memory_file(bmp_any(type, in, grey_table(in.bits < 24 ? 2 : 0), std::vector<u8>(64, 0)));
    u8 *px = nullptr;
    i32 w = 0, h = 0;
    i32 r = bmp_read_single_image(f, &px, &w, &h);
    fclose(f);
    free(px);
    return r;
  };
  Info ok;
  EXPECT_EQ(code(BMP_TYPE_BM, ok), 0);
  EXPECT_EQ(code(BMP_TYPE_CI, ok), 0);
  EXPECT_EQ(code(BMP_TYPE_IC, ok), 1000);
  EXPECT_EQ(code(BMP_TYPE_BA, ok), 1000);
  Info deep = ok;
  deep.planes = 2;
  deep.bits = 24;
  EXPECT_EQ(code(BMP_TYPE_BM, deep), 1001);   // 48 bits a pixel
  Info planes = ok;
  planes.planes = 2;
  planes.bits = 8;
  EXPECT_EQ(code(BMP_TYPE_BM, planes), 1002);
  Info bits = ok;
  bits.bits = 32;
  EXPECT_EQ(code(BMP_TYPE_BM, bits), 1002);
  Info rle = ok;
  rle.compression = 1;
  EXPECT_EQ(code(BMP_TYPE_BM, rle), 1002);
  rle.compression = 5;
  EXPECT_EQ(code(BMP_TYPE_BM, rle), 1001);
  Info flat = ok;
  flat.height = 0;
  EXPECT_EQ(code(BMP_TYPE_BM, flat), 1001);
  Info narrow = ok;
  narrow.width = 0;
  EXPECT_EQ(code(BMP_TYPE_BM, narrow), 1001);
  Info huge = ok;
  huge.width = 0x7FFFFFFF;
  huge.height = INT_MIN;
  EXPECT_EQ(code(BMP_TYPE_BM, huge), 1001);   // beyond the reader's size limit
  Info rec = ok;
  rec.size = 64;
  rec.recording = 1;
  EXPECT_EQ(code(BMP_TYPE_BM, rec), 1001);
  // Rows missing: the reader's -1.
  FILE *f = memory_file(bmp_any(BMP_TYPE_BM, ok, {}, {1, 2}));
  u8 *px = nullptr;
  i32 w = 0, h = 0;
  EXPECT_EQ(bmp_read_single_image(f, &px, &w, &h), -1);
  EXPECT_EQ(px, nullptr);
  fclose(f);
}

// An icon or pointer: 1-bit headers of twice the height, the two-entry
// table, then the colour image's headers (colour icons) and the rows.
struct IconParts {
  std::vector<u8> mask_headers, color_headers, mask_rows, color_rows;
};

IconParts icon(u16 type, i32 width, i32 half, bool color, i32 color_width, i32 color_height) {
  IconParts p;
  Info mi;
  mi.width = width;
  mi.height = 2 * half;
  mi.bits = 1;
  std::vector<u8> minfo = info_bytes(mi);
  Info ci;
  ci.width = color_width;
  ci.height = color_height;
  std::vector<u8> cinfo = info_bytes(ci);
  size_t headers = 14 + minfo.size() + 8 + (color ? 14 + cinfo.size() : 0);
  size_t mask_bytes = static_cast<size_t>(2 * half) * 4;   // rows of up to 32 pixels
  Bytes m;
  m.append(file_header(type, static_cast<u32>(headers)));
  m.append(minfo);
  m.zeros(8);
  p.mask_headers = m.v;
  if (color) {
    Bytes c;
    c.append(file_header(BMP_TYPE_BM, static_cast<u32>(headers + mask_bytes)));
    c.append(cinfo);
    p.color_headers = c.v;
  }
  // Mask rows, stored bottom first: first mask's rows (half of them), then
  // the second's. Row r of the first mask (stored) has bit pattern 0x80 >> r.
  Bytes rows;
  for (i32 r = 0; r < half; r++) { rows.b(0x80u >> r); rows.zeros(3); }
  for (i32 r = 0; r < half; r++) { rows.b(0xFF); rows.zeros(3); }
  p.mask_rows = rows.v;
  if (color) {
    Bytes c;
    for (i32 y = 0; y < color_height; y++) {
      for (i32 x = 0; x < color_width; x++) { c.b(10 * y); c.b(x); c.b(7); }
      c.zeros(static_cast<size_t>(color_width % 4));
    }
    p.color_rows = c.v;
  }
  return p;
}

std::vector<u8> join(const IconParts &p) {
  Bytes f;
  f.append(p.mask_headers);
  f.append(p.color_headers);
  f.append(p.mask_rows);
  f.append(p.color_rows);
  return f.v;
}

TEST(BmpGeneral, IconsAndPointers) {
  // Monochrome pointer: 3 x 2 with masks of 3 x 2 each (height 4 in the file).
  FILE *f = memory_file(join(icon(BMP_TYPE_PT, 3, 2, false, 0, 0)));
  u8 *m1 = nullptr, *m2 = nullptr;
  i32 w = 0, h = 0;
  ASSERT_EQ(bmp_read_icon_mask(f, &m1, &m2, &w, &h), 0);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // Stored bottom row 0x80 (pixel 0 set), top row 0x40 (pixel 1 set).
  const u8 first[6] = {0, 1, 0, 1, 0, 0};
  for (int k = 0; k < 6; k++) EXPECT_EQ(m1[k], first[k]) << k;
  for (int k = 0; k < 6; k++) EXPECT_EQ(m2[k], 1) << k;
  free(m1);
  free(m2);
  fclose(f);

  // Colour icon: the colour image follows the mask's headers.
  f = memory_file(join(icon(BMP_TYPE_CI, 3, 2, true, 3, 2)));
  u8 *px = nullptr;
  ASSERT_EQ(bmp_read_icon(f, &px, &m1, &m2, &w, &h), 0);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(px[0], 10);   // top row: stored second, blue 10 x 1
  EXPECT_EQ(px[3 * 3], 0);
  EXPECT_EQ(px[3 * 2 + 1], 2);
  free(px);
  free(m1);
  free(m2);
  fclose(f);

  // Colour image and mask of different sizes.
  f = memory_file(join(icon(BMP_TYPE_CP, 3, 2, true, 2, 2)));
  px = m1 = m2 = nullptr;
  EXPECT_EQ(bmp_read_icon(f, &px, &m1, &m2, &w, &h), 1001);
  EXPECT_EQ(px, nullptr);
  fclose(f);
  // A mask that is not 1 bit, or a wrong type.
  IconParts bad = icon(BMP_TYPE_IC, 3, 2, false, 0, 0);
  bad.mask_headers[14 + 14] = 8;
  f = memory_file(join(bad));
  EXPECT_EQ(bmp_read_icon_mask(f, &m1, &m2, &w, &h), 1001);
  fclose(f);
  f = memory_file(join(icon(BMP_TYPE_BM, 3, 2, false, 0, 0)));
  EXPECT_EQ(bmp_read_icon_mask(f, &m1, &m2, &w, &h), 1000);
  fclose(f);
}

// A bitmap array: each 14-byte array header followed by its image's headers.
std::vector<u8> bitmap_array(const std::vector<std::vector<u8>> &headers, const std::vector<std::vector<u8>> &rows,
                             bool loop = false, u16 last_type = BMP_TYPE_BM) {
  // Layout: [BA + headers]* then all rows; pixel offsets are fixed up.
  std::vector<size_t> at;
  size_t pos = 0;
  for (const auto &h : headers) {
    at.push_back(pos);
    pos += 14 + h.size();
  }
  Bytes f;
  std::vector<size_t> row_at;
  size_t r = pos;
  for (const auto &rw : rows) {
    row_at.push_back(r);
    r += rw.size();
  }
  for (size_t i = 0; i < headers.size(); i++) {
    f.w(BMP_TYPE_BA);
    f.d(static_cast<u32>(14 + headers[i].size()));
    u32 next = i + 1 < headers.size() ? static_cast<u32>(at[i + 1]) : 0u;
    if (loop && i + 1 == headers.size()) next = static_cast<u32>(at[i]);   // points at itself
    f.d(next);
    f.w(640);
    f.w(480);
    std::vector<u8> h = headers[i];
    // Pixel offset of the (first) file header in this entry.
    u32 off = static_cast<u32>(row_at[i]);
    h[10] = static_cast<u8>(off);
    h[11] = static_cast<u8>(off >> 8);
    h[12] = static_cast<u8>(off >> 16);
    h[13] = static_cast<u8>(off >> 24);
    if (i + 1 == headers.size() && last_type != BMP_TYPE_BM) {
      h[0] = static_cast<u8>(last_type);
      h[1] = static_cast<u8>(last_type >> 8);
    }
    f.append(h);
  }
  for (const auto &rw : rows) f.append(rw);
  return f.v;
}

TEST(BmpGeneral, BitmapArrays) {
  std::vector<Rgb> pic = test_picture(2, 2);
  std::vector<u8> bm = bmp24(2, 2, pic);
  std::vector<u8> bm_headers(bm.begin(), bm.begin() + 54), bm_rows(bm.begin() + 54, bm.end());
  IconParts pt = icon(BMP_TYPE_PT, 3, 2, false, 0, 0);
  std::vector<u8> ba = bitmap_array({bm_headers, pt.mask_headers}, {bm_rows, pt.mask_rows});
  FILE *f = memory_file(ba);
  u8 **px = nullptr, **m1 = nullptr, **m2 = nullptr;
  i32 *ws = nullptr, *hs = nullptr, n = 0;
  ASSERT_EQ(bmp_read_bitmap_array(f, &px, &m1, &m2, &ws, &hs, &n), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(ws[0], 2);
  EXPECT_EQ(hs[0], 2);
  ASSERT_NE(px[0], nullptr);
  EXPECT_EQ(px[0][2], pic[0].r);
  EXPECT_EQ(m1[0], nullptr);
  EXPECT_EQ(px[1], nullptr);
  ASSERT_NE(m1[1], nullptr);
  EXPECT_EQ(ws[1], 3);
  EXPECT_EQ(hs[1], 2);
  EXPECT_EQ(m1[1][1], 1);
  for (i32 i = 0; i < n; i++) {
    free(px[i]);
    free(m1[i]);
    free(m2[i]);
  }
  free(px);
  free(m1);
  free(m2);
  free(ws);
  free(hs);
  fclose(f);

  // An unknown image type inside, a chain that points back, a wrong type.
  const struct { std::vector<u8> bytes; i32 code; } bad[] = {
      {bitmap_array({bm_headers, bm_headers}, {bm_rows, bm_rows}, false, 0x5858), 1006},
      {bitmap_array({bm_headers, bm_headers}, {bm_rows, bm_rows}, true), 1001},
      {bm, 1000},
  };
  for (const auto &b : bad) {
    f = memory_file(b.bytes);
    px = nullptr;
    EXPECT_EQ(bmp_read_bitmap_array(f, &px, &m1, &m2, &ws, &hs, &n), b.code);
    EXPECT_EQ(px, nullptr);
    fclose(f);
  }
}

}  // namespace
