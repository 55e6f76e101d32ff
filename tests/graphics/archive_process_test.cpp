// Archives packed by kvtool read back in both display layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "graphics/archive.h"
#include "graphics/archive_fixture.h"
#include "graphics/images_fixture.h"

namespace {

using namespace img_test;
using gfx_test::read_log;

// Returns everything the tool printed on either stream, with "FAILED " in front when the exit
// status is not zero. An empty result therefore means both success and silence, so one comparison
// checks status and output.
std::string run_kvtool(const std::string &args) {
  std::string cmd = std::string(KV_KVTOOL) + " " + args + " > kvtool.out 2>&1";
  int rc = system(cmd.c_str());
  std::ifstream f("kvtool.out");
  std::stringstream s;
  s << f.rdbuf();
  return (rc == 0 ? "" : "FAILED ") + s.str();
}

struct Archive : ImageTest {};

TEST_F(Archive, PackedPicturesReadBackInBothDisplayLayouts) {
  // The pictures are written in 5-5-5; the 400 x 400 one makes the pixel
  // block longer than one read piece.
  set_shifts(10, 5, 0);
  // The red component of plain_555 is (k + seed) % 31 + 1, which stays in 1..31, so no pixel here
  // is zero. The big picture holds 160000 pixels, or 320000 bytes.
  std::vector<u16> a = plain_555(3, 2, 1), b = plain_555(5, 4, 2), big = plain_555(400, 400, 3);
  write_picture("a.bmp", 3, 2, a);
  write_picture("bb.bmp", 5, 4, b);
  write_picture("big.bmp", 400, 400, big);
  ASSERT_EQ(run_kvtool("aim pack TEST.AIM a.bmp bb.bmp big.bmp"), "");
  EXPECT_EQ(run_kvtool("aim list TEST.AIM"), "0 a 3 2 0\n1 bb 5 4 0\n2 big 400 400 0\n");
  // The pictures must go before the first load, or the name lookups below could be served from the
  // disk.
  for (const char *f : {"a.bmp", "bb.bmp", "big.bmp"}) remove(f);

  struct Layout { i32 r, g, b; } layouts[] = {{10, 5, 0}, {11, 6, 0}};
  for (const Layout &l : layouts) {
    free_all_images();
    set_shifts(l.r, l.g, l.b);
    Quit_Flag = 0;
    load_aim_archive("TEST", 0);
    ASSERT_EQ(Quit_Flag, 0) << read_log();
    ASSERT_EQ(Nof_Img, 3);
    const std::vector<u16> *want[] = {&a, &b, &big};
    for (i32 i = 0; i < 3; i++) {
      std::vector<u16> expected;
      // The pixel (1, 2, 3) is stored as 1091 and expected as 1091 at shifts 10, 5, 0, but as 2179
      // at 11, 6, 0.
      for (u16 p : *want[i]) expected.push_back(at_display(p));
      EXPECT_EQ(pixels_of(i), expected) << "image " << i << " shifts " << l.r;
      const Image &img = Image_Table[i];
      for (i32 r = 0; r < img.Height; r++) ASSERT_EQ(img.Lines[r], img.Bmp + r * img.Width);
    }
    // Found by name with no picture on the disk.
    EXPECT_EQ(load_bmp_image("BB.bmp"), 1);
    EXPECT_EQ(load_bmp_image("big"), 2);
    EXPECT_EQ(Nof_Img, 3);
  }
}

}  // namespace
