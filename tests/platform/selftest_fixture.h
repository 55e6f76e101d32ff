// A headless 640 x 480 screen, locked, with the fonts, library messages and
// pictures of the build's data folder copied into a working folder of the
// test's own, and a window that takes keys.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "display_fixture.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/startup.h"
#include "startup_tempdir.h"

class SelfTestScreen : public HeadlessDisplay {
 protected:
  TempWorkDir here_;
  i32 first_image_ = 0;

  static void copy_data(const char *name) {
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(KV_BUILD_DATA_DIR) / name, name,
                               std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << name << ": " << ec.message();
  }

  void SetUp() override {
    HeadlessDisplay::SetUp();
    for (const char *f : {"font57.fon", "fnt8d.fon", "font810.fon", "font812.fon", "font1012.fon",
                          "font1014.fon", "font1616.fon", "lib0.BIN", "lib1.BIN", "arrow.bmp", "PAU1.bmp"})
      copy_data(f);
    if (!Library_Ready) init_library();
    first_image_ = Nof_Img;
    open_display();
    init_display(2);
    lock_screen_buffer();
    ASSERT_EQ(Screen_Locked, 1);
    for (i32 p = 0; p < 2; p++) Caret_On[p] = Pointer_Visible[p] = Tooltip_Visible[p] = 0;
    // No button held: a wait for input would first wait for its release.
    Mouse_State.Left = Mouse_State.Middle = Mouse_State.Right = 0;
    set_default_colors();
    Foreground_Color = 0x7FFF;
    reset_key_ring();
    remove_key_hook();
    Quit_Flag = 0;
    Window_Ready = 1;
  }
  void TearDown() override {
    Window_Ready = 0;
    Quit_Flag = 0;
    remove_key_hook();
    reset_key_ring();
    if (first_image_ < 1)
      free_all_images();
    else
      free_images_after(first_image_ - 1);
    unlock_screen_buffer();
    HeadlessDisplay::TearDown();
  }

 public:
  // The back buffer's pixel while the screen is locked.
  static u16 back_pixel(i32 x, i32 y) {
    return Current_Video_Mode.Buffer[(size_t)y * (Current_Video_Mode.Line_Offset / 2) + (size_t)x];
  }
};
