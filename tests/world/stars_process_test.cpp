// The star file the build makes: far, whole, and the same every time.
#include "stars_fixture.h"

namespace {

using namespace stars_test;

TEST_F(StarField, TheBuildsStarFileIsFarAndWhole) {
  std::string cmd = std::string(KV_KVTOOL) + " stars stars.3b > /dev/null";
  ASSERT_EQ(system(cmd.c_str()), 0);
  read_stars();
  EXPECT_FALSE(load_error_logged());
  ASSERT_GT(Nof_Stars, 0u);
  EXPECT_LE(Nof_Stars, 2000u);   // room left for the scattered stars and clusters
  for (u32 i = 0; i < Nof_Stars; i++) {
    f64 d = std::sqrt((f64)Star_Position[i][0] * Star_Position[i][0] + (f64)Star_Position[i][1] * Star_Position[i][1] +
                      (f64)Star_Position[i][2] * Star_Position[i][2]);
    ASSERT_GE(d, 300000000.0) << i;
    ASSERT_LE(d, 1000000000.0) << i;
  }
  // Run twice, the tool writes the same file.
  std::ifstream first("stars.3b", std::ios::binary);
  std::stringstream a;
  a << first.rdbuf();
  ASSERT_EQ(system((std::string(KV_KVTOOL) + " stars again.3b > /dev/null").c_str()), 0);
  std::ifstream second("again.3b", std::ios::binary);
  std::stringstream b;
  b << second.rdbuf();
  EXPECT_EQ(a.str(), b.str());
  EXPECT_EQ(a.str().size(), 8 + 12 * (size_t)Nof_Stars);
}

}  // namespace
