// The image tests' common set-up: a headless host, a folder of the test's
// own with "exp.bin", the 5-5-5 layout and an empty image table.
#pragma once
#include <filesystem>
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/bmp.h"
#include "graphics/gfx_test_util.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/update.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/neighbours.h"
#include "platform/startup.h"
#include "platform/video.h"

namespace img_test {

inline u16 rgb(u32 r, u32 g, u32 b) { return (u16)(r << Red_Shift | g << Green_Shift | b << Blue_Shift); }

inline void set_shifts(i32 r, i32 g, i32 b) {
  Red_Shift = r;
  Green_Shift = g;
  Blue_Shift = b;
}

// A picture of w x h display pixels written as a 24-bit file.
inline void write_picture(const char *name, i32 w, i32 h, const std::vector<u16> &pixels) {
  ASSERT_EQ(write_bmp_file(name, w, h, pixels.data()), 1) << name;
}

// A pattern with no pixel 0, distinct per picture through seed.
inline std::vector<u16> pattern(i32 w, i32 h, u32 seed) {
  std::vector<u16> p((size_t)w * h);
  for (i32 y = 0; y < h; y++)
    for (i32 x = 0; x < w; x++) p[(size_t)y * w + x] = rgb((x + seed) % 31 + 1, (y * 3 + seed) % 32, (x + y + 2 * seed) % 32);
  return p;
}

inline std::vector<u16> pixels_of(i32 n) {
  const Image &img = Image_Table[n];
  return std::vector<u16>(img.Bmp, img.Bmp + (size_t)img.Width * img.Height);
}

// Files an earlier run of the same test left in its folder.
inline void remove_pictures() {
  if (DIR *d = opendir(".")) {
    while (dirent *e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && (n.substr(n.size() - 4) == ".bmp" || n.substr(n.size() - 4) == ".AIM")) remove(n.c_str());
    }
    closedir(d);
  }
}

struct ImageTest : ::testing::Test {
  std::string start_dir;
  // The tests draw into outputs of their own; the next test finds the
  // output and the screen description as they were.
  Graphic_Output saved_output{};
  decltype(Current_Video_Mode) saved_mode{};
  void SetUp() override {
    get_graphic_output(&saved_output);
    saved_mode = Current_Video_Mode;
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    // Each test works in <starting folder>/<suite>.<test>.
    char cwd[4096];
    start_dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
    const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = start_dir + "/" + t->test_suite_name() + "." + t->name();
    mkdir(dir.c_str(), 0777);
    ASSERT_EQ(change_working_folder(dir.c_str()), 0) << dir;
    remove("error.out");
    remove_pictures();
    gfx_test::copy_data_file("exp.bin");
    gfx_test::copy_fonts_and_messages();
    empty_log_file();
    // The file reports are library messages.
    if (!Library_Ready) init_library();
    load_library_messages();
    Debug_Log_On = 1;
    Quit_Flag = 0;
    Program_Is_Game = 0;
    Alpha_Blend_Format = 0;
    set_shifts(10, 5, 0);
    reset_key_ring();
    init_images();
    ASSERT_EQ(Quit_Flag, 0) << "exp.bin";
    Mouse_Img = 0;
  }
  void TearDown() override {
    free_all_images();
    Weap_Img = 0;
    Quit_Flag = 0;
    Program_Is_Game = 0;
    Alpha_Blend_Format = 0;
    set_shifts(10, 5, 0);
    Current_Video_Mode = saved_mode;
    set_saved_graphic_output(&saved_output);
    if (change_working_folder(start_dir.c_str()) != 0) ADD_FAILURE() << start_dir;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);   // nothing is left behind
  }
  std::string dir;
};

}  // namespace img_test
