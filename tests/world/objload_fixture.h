// Object-file tests: a private data directory per test, an empty universe,
// the definition vocabulary, an empty image table and a chosen pixel layout.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bmp.h"
#include "core/datafile.h"
#include "core/iolib.h"
#include "core/tokens.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/neighbours.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "support/scratch_dir.h"
#include "support/world_builder.h"
#include "world/objects.h"
#include "world/objfile.h"
#include "world/pools.h"
#include "support/log_file.h"

namespace objload_test {

using ::read_text;
using ::write_text;

// Uses the shifts in force at the time of the call. With the layout 10, 5, 0, pixel(1, 2, 3) is
// 1024 + 64 + 3 = 1091. Components are not masked: they must stay within 0 to 31 there, or they
// spill into the neighbouring field.
inline u16 pixel(u32 r, u32 g, u32 b) { return (u16)(r << Red_Shift | g << Green_Shift | b << Blue_Shift); }

// A w x h picture of one colour (in the current layout) as a 24-bit file.
inline void write_picture(const char *name, i32 w, i32 h, u16 color) {
  std::vector<u16> p((size_t)w * h, color);
  // A fatal assertion leaves just this helper. The calling test is marked as failed but runs on.
  ASSERT_EQ(write_bmp_file(name, w, h, p.data()), 1) << name;
}

class ObjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    // Without this wrapper a fatal failure inside enter would not stop SetUp, and the steps below
    // would work on files in the wrong directory.
    ASSERT_NO_FATAL_FAILURE(scratch_.enter("kv_objfile_"));
    empty_log_file();
    Debug_Log_On = 1;
    Quit_Flag = 0;
    Program_Is_Game = 0;
    Game_Time = 0;
    Object_Load_Check_Time = 0;
    // Must come before the next line, because pixel() reads the shifts.
    set_layout(10, 5, 0);
    Palette_Pixel[14] = pixel(31, 31, 31);
    reset_iolib();
    // The vocabulary outlives a single test, so it is registered just when the table is still
    // empty.
    if (Nof_Language_Definition == 0) register_definition_keywords();
    free_all_images();
    for (Image &img : Image_Table) clear_image_record(&img);
    wb_reset_world();
  }
  void TearDown() override {
    free_all_images();
    Quit_Flag = 0;
    set_layout(10, 5, 0);
    scratch_.leave();
  }
  static void set_layout(i32 r, i32 g, i32 b) {
    Red_Shift = r;
    Green_Shift = g;
    Blue_Shift = b;
  }
  static std::string log() { return read_log_file(); }
  static bool logged(const std::string &text) { return log().find(text) != std::string::npos; }
  // k counts from the object's first face and is not checked; tests assert the face count before
  // they index.
  static const Face &face(i32 object, i32 k) { return Universe_Face[Object_First_Face[object] + k]; }
  static const i32 *coord(i32 object, i32 k) { return Universe_Coordinate[Object_First_Coord[object] + k]; }

 private:
  ScratchDir scratch_;
};

}  // namespace objload_test
