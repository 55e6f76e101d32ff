// The table files "cos6.bin" and "atan6.bin": as the build generates them,
// and as the loader reads them, damaged ones included.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/angles.h"
#include "platform/startup.h"
#include "support/scratch_dir.h"
#include "support/log_file.h"
#include "graphics/messages.h"

namespace {

const double Pi = 3.14159265358979323846;

// A file that can't be opened yields an empty vector, so a missing table shows up as a wrong size
// in the caller.
std::vector<unsigned char> read_file(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::string &name, const std::vector<unsigned char> &bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The top byte is widened to u32 before its shift, since a value of 128 or more would overflow a
// signed int. The caller must leave four bytes from at onwards; nothing here checks the range.
i32 le32(const std::vector<unsigned char> &v, size_t at) {
  return static_cast<i32>(v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<u32>(v[at + 3]) << 24));
}
i16 le16(const std::vector<unsigned char> &v, size_t at) { return static_cast<i16>(v[at] | (v[at + 1] << 8)); }

const std::string Built = KV_BUILD_DATA_DIR;

TEST(AnglesFiles, GeneratedTablesAreTheRoundedValues) {
  std::vector<unsigned char> cos = read_file(Built + "/cos6.bin");
  std::vector<unsigned char> atan = read_file(Built + "/atan6.bin");
  // 4,096 cosines of 4 bytes each; the arctangents are 2,049 entries of 2 bytes, both ends of 0..1
  // included.
  ASSERT_EQ(cos.size(), 16384u);
  ASSERT_EQ(atan.size(), 4098u);
  // A full turn is 16384 units, so the 4,096 entries cover the first quadrant, scaled by 2^30.
  for (int k = 0; k < 4096; k++)
    ASSERT_EQ(le32(cos, 4 * k), std::llround(std::cos(k * 2 * Pi / 16384) * 1073741824.0)) << k;
  // Entry k holds the angle whose tangent is k / 2048, in the same units.
  for (int k = 0; k <= 2048; k++)
    ASSERT_EQ(le16(atan, 2 * k), std::lround(std::atan(k / 2048.0) * 16384 / (2 * Pi))) << k;
  EXPECT_EQ(le32(cos, 0), 0x40000000);
  EXPECT_EQ(le16(atan, 0), 0);
  EXPECT_EQ(le16(atan, 4096), 2048);   // tan 45 degrees = 1
}

// Each test in its own data directory.
class AnglesLoad : public ::testing::Test {
 protected:
  // Loading writes the global Quit_Flag and Startup_Failure, so both are saved here and put back
  // in TearDown; otherwise a provoked failure would leak into later tests.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(scratch_.enter("kv-trig-"));
    cos_ = read_file(Built + "/cos6.bin");
    atan_ = read_file(Built + "/atan6.bin");
    quit_ = Quit_Flag;
    failure_ = Startup_Failure;
  }
  void TearDown() override {
    Quit_Flag = quit_;
    Startup_Failure = failure_;
    scratch_.leave();
  }
  std::string log() {
    return read_log_file();
  }
  ScratchDir scratch_;
  std::vector<unsigned char> cos_, atan_;
  i32 quit_ = 0, failure_ = 0;
};

TEST_F(AnglesLoad, ReadsBothFilesAndMirrors) {
  write_file("cos6.bin", cos_);
  write_file("ATAN6.BIN", atan_);   // found regardless of case
  // The file ends at entry 4095, so the zero for 90 degrees has to come from the loader. The 77
  // proves it is written and not just left over.
  Cos_Table[4096] = 77;
  ASSERT_EQ(load_trig_tables(), 0);
  for (int k = 0; k < 4096; k++) ASSERT_EQ(Cos_Table[k], le32(cos_, 4 * k)) << k;
  EXPECT_EQ(Cos_Table[4096], 0);
  EXPECT_EQ(Sin_Table[0], 0);
  EXPECT_EQ(Cos_Table[8192], -Cos_Table[0]);
  EXPECT_EQ(Sin_Table[4096], 0x40000000);
  EXPECT_EQ(Atan_Table[2048], 2048);
  EXPECT_EQ(Startup_Failure, failure_);
}

TEST_F(AnglesLoad, DamagedFilesKeepTheTablesAndGiveTheirMessage) {
  std::vector<unsigned char> short_cos(cos_.begin(), cos_.end() - 1);
  // Two bytes are one whole entry, so the size is still even but entry 2048 is missing.
  std::vector<unsigned char> short_atan(atan_.begin(), atan_.end() - 2);
  // Cosines of the first quadrant in 2.30: 1.0 at entry 0, falling, never
  // below 0, and nothing after the 4,096 entries.
  auto cos_with = [&](int entry, unsigned value) {
    // Entry 100, for example, replaces bytes 400 to 403, low byte first; the rest stays as built,
    // so each case has a single defect.
    std::vector<unsigned char> v = cos_;
    for (int b = 0; b < 4; b++) v[4 * entry + b] = (unsigned char)(value >> (8 * b));
    return v;
  };
  const std::vector<unsigned char> huge_cos = cos_with(2000, 0x7FFFFFFF);
  // 1.0 is a legal value in itself, but entry 99 is already below it, so only the falling order is
  // broken.
  const std::vector<unsigned char> rising_cos = cos_with(100, 0x40000000);
  // One unit below 1.0 is still above entry 1 (1073741745), so the order holds and only the first
  // value is wrong.
  const std::vector<unsigned char> first_not_one = cos_with(0, 0x3FFFFFFF);
  // These bits read as -1 in an i32. At the last entry the sequence still falls, which leaves the
  // sign as the only fault.
  const std::vector<unsigned char> negative_cos = cos_with(4095, 0xFFFFFFFF);
  const std::vector<unsigned char> ff_header = cos_with(0, 0xFFFFFFFF);
  std::vector<unsigned char> long_cos = cos_;
  long_cos.push_back(0);
  std::vector<unsigned char> wild_atan = atan_;
  wild_atan[2 * 100] = 0xFF;   // entry 100 becomes 32767: no angle of the first octant
  wild_atan[2 * 100 + 1] = 0x7F;
  // A null pointer means the file is not written at all. With both absent the cosine message is
  // expected, as that file is reported first.
  const struct { const char *what; const std::vector<unsigned char> *cos, *atan; const char *message; } cases[] = {
      {"no files", nullptr, nullptr, "Error opening 'cos6.bin'..."},
      {"short cosines", &short_cos, &atan_, "Error reading 'cos6.bin'..."},
      {"cosines past 1.0", &huge_cos, &atan_, "Error reading 'cos6.bin'..."},
      {"a rising cosine", &rising_cos, &atan_, "Error reading 'cos6.bin'..."},
      {"cosine of 0 not 1.0", &first_not_one, &atan_, "Error reading 'cos6.bin'..."},
      {"a negative cosine", &negative_cos, &atan_, "Error reading 'cos6.bin'..."},
      {"an 0xFF head", &ff_header, &atan_, "Error reading 'cos6.bin'..."},
      {"cosines with more after them", &long_cos, &atan_, "Error reading 'cos6.bin'..."},
      {"no arctangents", &cos_, nullptr, "Error opening 'atan6.bin'..."},
      {"short arctangents", &cos_, &short_atan, "Error reading 'atan6.bin'..."},
      {"arctangent out of range", &cos_, &wild_atan, "Error reading 'atan6.bin'..."},
  };
  for (const auto &c : cases) {
    // Files from the previous case would otherwise stand in for ones this case leaves out.
    unlink("cos6.bin");
    unlink("atan6.bin");
    // Several cases share a message, so an old one left in the log would satisfy the search below.
    empty_log_file();
    if (c.cos) write_file("cos6.bin", *c.cos);
    if (c.atan) write_file("atan6.bin", *c.atan);
    // Marker values that differ from the real entries (1073741745 and 127), so any write to them
    // by a failed load shows.
    Cos_Table[1] = 12345;
    Atan_Table[100] = 99;
    Quit_Flag = 0;
    Startup_Failure = 0;
    EXPECT_EQ(load_trig_tables(), EXIT_NO_TRIG_TABLES) << c.what;
    EXPECT_EQ(Startup_Failure, EXIT_NO_TRIG_TABLES) << c.what;
    EXPECT_EQ(Quit_Flag, 1) << c.what;
    EXPECT_NE(log().find(c.message), std::string::npos) << c.what << ": " << log();
    // This also holds when only the arctangents are bad: good cosines must not be stored before
    // the second file has passed.
    EXPECT_EQ(Cos_Table[1], 12345) << c.what;
    EXPECT_EQ(Atan_Table[100], 99) << c.what;
  }
}

}  // namespace
