// The pointer picture "arrow" of the start-up: missing or refused, the
// program ends with its own code, and a refused picture is named with the
// reader's reason, not as a file that could not be opened.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bmp.h"
#include "graphics/gfx_test_util.h"
#include "graphics/images.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "graphics/messages.h"

namespace {

std::vector<char> built_arrow() {
  std::ifstream in(std::string(KV_BUILD_DATA_DIR) + "/arrow.bmp", std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PointerImage, AMissingOrRefusedArrowEndsTheStartUpWithItsReason) {
  gfx_test::TestDir here;
  const std::vector<char> whole = built_arrow();
  ASSERT_GT(whole.size(), 54u);
  std::vector<char> bad_kind = whole;
  bad_kind[28] = 16;   // 16 bits a pixel
  const struct Case {
    const char *what;
    std::vector<char> bytes;   // empty: no file
    const char *reason;
  } cases[] = {
      {"no file", {}, "'arrow'"},   // the open error of the library messages in force
      {"cut in the picture header", std::vector<char>(whole.begin(), whole.begin() + 28),
       "'arrow' was refused: the file ends inside its picture header"},
      {"cut in the pixels", std::vector<char>(whole.begin(), whole.end() - 10),
       "'arrow' was refused: the file ends before its last row of pixels"},
      {"16 bits a pixel", bad_kind, "'arrow' was refused: it is not an uncompressed 24-bit picture"},
      {"0xFF head", std::vector<char>(64, (char)0xFF), "'arrow' was refused: it is not a BMP picture"},
  };
  Red_Shift = 10;
  Green_Shift = 5;
  Blue_Shift = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    remove("arrow.bmp");
    if (!c.bytes.empty()) std::ofstream("arrow.bmp", std::ios::binary).write(c.bytes.data(), (long)c.bytes.size());
    free_all_images();
    empty_log_file();
    Quit_Flag = 0;
    Startup_Failure = 0;
    load_default_mouse_pointer();
    EXPECT_EQ(Quit_Flag, 1);
    EXPECT_EQ(Startup_Failure, EXIT_NO_POINTER_IMAGE);
    const std::string log = gfx_test::read_log();
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    EXPECT_EQ(log.find("refused") != std::string::npos, !c.bytes.empty()) << log;
  }
  // The picture as built is taken.
  std::ofstream("arrow.bmp", std::ios::binary).write(whole.data(), (long)whole.size());
  free_all_images();
  Quit_Flag = 0;
  Startup_Failure = 0;
  load_default_mouse_pointer();
  EXPECT_EQ(Quit_Flag, 0);
  EXPECT_EQ(Startup_Failure, 0);
  EXPECT_EQ(Bmp_Refusal, nullptr);
  free_all_images();
}

}  // namespace
