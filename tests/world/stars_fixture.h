// The star tests' world: a private folder with the built trigonometric
// tables, the headless host, an empty world and a star file written to order.
#pragma once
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

namespace stars_test {

// One star as the file stores it: three 32-bit little-endian values, 12 bytes, after an 8-byte
// header, so 100 stars make 1,208 bytes.
struct Star { i32 x, y, z; };

// A star file: the magic, the count as written, then the given triples.
inline void write_star_file(u32 magic, i32 count, const std::vector<Star> &stars) {
  FILE *f = fopen("stars.3b", "wb");
  ASSERT_NE(f, nullptr);
  write_le_u32(f, magic);
  // The count is not taken from the vector, so a test can announce 10 stars, supply 4 and get a
  // file that is cut short.
  write_le_i32(f, count);
  for (const Star &s : stars) {
    write_le_i32(f, s.x);
    write_le_i32(f, s.y);
    write_le_i32(f, s.z);
  }
  fclose(f);
}

// Every index gives its own triple, star 2 being (400000002, -400000002, 14), so a skipped or
// shifted star shows up in a comparison.
inline std::vector<Star> numbered_stars(i32 n) {
  std::vector<Star> v;
  for (i32 i = 0; i < n; i++) v.push_back({400000000 + i, -400000000 - i, 7 * i});
  return v;
}

inline std::string read_log() { return read_log_file(); }

inline char Load_Error_Text[] = "cannot load %s";

class StarField : public ::testing::Test {
 protected:
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    // A fatal failure inside enter() returns only from enter(); the wrapper makes SetUp stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(scratch_.enter("kv_stars_"));
    for (const char *name : {"cos6.bin", "atan6.bin"}) {
      std::ifstream in(std::string(KV_BUILD_DATA_DIR) + "/" + name, std::ios::binary);
      // Both streams close at the end of each pass, so the copies are flushed before
      // read_trig_tables runs.
      std::ofstream out(name, std::ios::binary);
      ASSERT_TRUE(in && out) << name;
      out << in.rdbuf();
    }
    ASSERT_EQ(read_trig_tables(), 0);
    empty_log_file();
    Debug_Log_On = 1;
    Program_Is_Game = 1;
    saved_message_ = Library_Message[15];
    Library_Message[15] = Load_Error_Text;
    saved_shifts_[0] = Red_Shift;
    saved_shifts_[1] = Green_Shift;
    saved_shifts_[2] = Blue_Shift;
    // These shifts pack colours as 5-5-5 with red on top: (1, 2, 3) becomes 1024 + 64 + 3 = 1091.
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
    clear_random_script();
    wb_reset_world();
    Nof_Stars = 0;
  }
  void TearDown() override {
    clear_random_script();
    Library_Message[15] = saved_message_;
    Red_Shift = saved_shifts_[0];
    Green_Shift = saved_shifts_[1];
    Blue_Shift = saved_shifts_[2];
    Nof_Stars = 0;
    scratch_.leave();
  }
  // Searches the whole log for Load_Error_Text with the file name filled in; an earlier case's
  // error still counts until empty_log_file is called.
  bool load_error_logged() { return read_log().find("cannot load stars.3b") != std::string::npos; }

  ScratchDir scratch_;
  char *saved_message_ = nullptr;
  i32 saved_shifts_[3] = {};
};

}  // namespace stars_test
