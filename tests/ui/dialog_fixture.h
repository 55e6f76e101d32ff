// Dialog tests: a 640 x 480 screen in memory, the headless host's window
// and message pump, a mouse, and a ticker that advances the game clock at
// every pump and delivers timed key and mouse messages, as the timer and the
// player would while a dialog runs.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "graphics/dispatch.h"
#include "graphics/gfx_test_util.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "host/host.h"
#include "host/host_util.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "support/scratch_dir.h"
#include "ui/dialog.h"
#include "world/menu3d.h"
#include "world/objbutton.h"

namespace dialog_test {

constexpr i32 W = 640, H = 480;

struct Timed_Message {
  u32 Tick;
  uint32_t Message;
  uintptr_t Wparam;
  intptr_t Lparam;
};

class DialogTest : public ::testing::Test {
 protected:
  std::vector<u16> screen = std::vector<u16>((size_t)W * H, 0);
  ScratchDir scratch;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(scratch.enter("kv_dialog_"));
    saved_mode_ = Current_Video_Mode;
    get_graphic_output(&saved_output_);
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    ASSERT_EQ(host_create_window("Korvane", W, H, main_window_proc), 1);
    Window_Ready = 1;
    App_Active = 1;
    saved_ready_ = Library_Ready;
    saved_object_image_ = Object_Image_No;
    Object_Image_No = 0;   // fields made here carry no button image
    Library_Ready = 1;   // keys reach the ring
    Quit_Flag = 0;
    Current_Video_Mode.Buffer = screen.data();
    Current_Video_Mode.Width = W;
    Current_Video_Mode.Height = H;
    Current_Video_Mode.Line_Offset = W * 2;
    set_graphic_output_to_screen();
    init_windows();
    // The fonts, so that texts and blanks draw their cells.
    for (const char *f : {"font57.fon", "fnt8d.fon", "font810.fon", "font812.fon", "font1012.fon", "font1014.fon",
                          "font1616.fon", "lib0.BIN", "MENULIT2.3do", "stars.3b"})
      gfx_test::copy_data_file(f);
    for (i32 f = 1; f <= NOF_FONTS; f++) load_font(f);
    set_font(2);
    for (i32 i = 0; i < PALETTE_ENTRIES; i++) Palette_Pixel[i] = (u16)(0x0400 + i * 17);
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
    init_dialog_system();
    set_font(2);   // 8 x 8 cells
    reset_key_ring();
    reset_mouse_state();
    Mouse_Present = 1;
    Menu3d_Active = 0;
    Game_Time = 1000;
    Last_Process_Windows_Time = 0;
    for (i32 p = 0; p < 2; p++) Pointer_Visible[p] = 0;
    for (i32 p = 0; p < 2; p++) Tooltip_Visible[p] = 0;
    remove_background_task(4);
    add_background_task(4, tick);
  }

  void TearDown() override {
    stop_ticker();
    remove_background_task(4);
    Nof_Field = 0;
    Dialog_Key_Hook = nullptr;
    Dialog_Running = 0;
    Exit_Dialog = 1;
    Current_Field = -1;
    Window_Ready = 0;
    Library_Ready = saved_ready_;
    Object_Image_No = saved_object_image_;
    Quit_Flag = 0;
    Mouse_Present = 0;
    reset_mouse_state();
    reset_key_ring();
    for (i32 p = 0; p < 2; p++) Tooltip_Visible[p] = 0;
    host_headless_reset();
    Current_Video_Mode = saved_mode_;
    set_saved_graphic_output(&saved_output_);
    scratch.leave();
  }

  // The messages go out when the clock reaches their tick (counted from the
  // clock when the ticker starts). The clock moves two ticks at each pump of
  // the dialog's messages, on the dialog's own thread, so a run is the same
  // however loaded the machine is. No timer runs: nothing waits for one. A
  // dialog still open long after the last message gets the quit message
  // rather than running on.
  void start_ticker(std::vector<Timed_Message> messages) {
    stop_ticker();
    Script = std::move(messages);
    Next_Message = 0;
    Quit_Sent = false;
    Origin = Game_Time.load();
    Last_Process_Windows_Time = Origin - 2;   // the first pump comes at once
    host_headless_set_input_pending(1);
    Ticking = true;
  }
  void stop_ticker() {
    Ticking = false;
    Script.clear();
    host_headless_set_input_pending(0);
  }
  static constexpr u32 GIVE_UP_TICKS = 20000;
  static inline bool Ticking = false, Quit_Sent = false;
  static inline std::vector<Timed_Message> Script;
  static inline size_t Next_Message = 0;
  static inline u32 Origin = 0;
  static void tick() {
    if (!Ticking) return;
    u32 now = Game_Time.fetch_add(2) + 2 - Origin;
    while (Next_Message < Script.size() && Script[Next_Message].Tick <= now) {
      const Timed_Message &m = Script[Next_Message++];
      host_post_message(m.Message, m.Wparam, m.Lparam);
    }
    u32 last = Script.empty() ? 0 : Script.back().Tick;
    if (!Quit_Sent && Next_Message == Script.size() && now > last + GIVE_UP_TICKS) {
      Quit_Sent = true;
      host_post_message(HOST_WM_QUIT, 0, 0);
    }
  }

  static Timed_Message move(u32 tick, i32 x, i32 y) { return {tick, HOST_WM_MOUSEMOVE, 0, host_mouse_lparam(x, y)}; }
  static Timed_Message left(u32 tick, bool down) {
    return {tick, down ? HOST_WM_LBUTTONDOWN : HOST_WM_LBUTTONUP, down ? (uintptr_t)HOST_MK_LBUTTON : 0, 0};
  }
  static Timed_Message key(u32 tick, int vk, bool down = true) {
    uint32_t scan = 0;
    bool extended = false;
    host_vk_scan(vk, &scan, &extended);
    return {tick, down ? HOST_WM_KEYDOWN : HOST_WM_KEYUP, (uintptr_t)vk, host_key_lparam(1, scan, extended, false, !down)};
  }
  // A click at a point: the pointer moves there, then the button goes down
  // and up.
  static void click(std::vector<Timed_Message> &out, u32 tick, i32 x, i32 y, u32 held = 2) {
    out.push_back(move(tick, x, y));
    out.push_back(left(tick + 1, true));
    out.push_back(left(tick + 1 + held, false));
  }
  // Mouse moves carry the position of the button messages.
  static void fix_positions(std::vector<Timed_Message> &m) {
    i32 x = 0, y = 0;
    for (Timed_Message &t : m) {
      if (t.Message == HOST_WM_MOUSEMOVE) {
        x = (i32)(t.Lparam & 0xFFFF);
        y = (i32)((t.Lparam >> 16) & 0xFFFF);
      } else if (t.Message == HOST_WM_LBUTTONDOWN || t.Message == HOST_WM_LBUTTONUP) {
        t.Lparam = host_mouse_lparam(x, y);
      }
    }
  }

  u16 pixel(i32 x, i32 y) const { return screen[(size_t)y * W + x]; }

 private:
  Video_Mode saved_mode_{};
  i32 saved_ready_ = 0;
  i32 saved_object_image_ = 0;
  Graphic_Output saved_output_{};
};

}  // namespace dialog_test
