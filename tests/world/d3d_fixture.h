// The display opened headless with the 3D device the set-up makes, in a
// private working folder whose "error.out" each test reads back.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "graphics/dispatch.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "host/host3d.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "platform/startup_tempdir.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "support/headless_display.h"
#include "world/d3d.h"
#include "world/d3ddraw.h"
#include "world/renderstate.h"
#include "world/texcache.h"
#include "support/log_file.h"

// Every test begins with a reset headless host and no display, and calls open_display itself, so
// it can first inject failures or choose blend capabilities. Some tests call TearDown and SetUp
// again for each case in a loop, so the pair must work repeatedly within one test body.
class D3D_Setup : public ::testing::Test {
 protected:
  TempWorkDir work;

  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    forget_display();
    Debug_Log_On = 1;
    Quit_Flag = 0;
    Nof_Img = 0;
    Nof_D3D_Triangles = Nof_D3D_Points = 0;
    Opaque_Texture_Blend = HOST3D_TBLEND_MODULATE;
    Transparent_Texture_Blend = HOST3D_TBLEND_MODULATE;
    Dither_Enable = 1;
    // The display set-up can replace this pair to suit the device, so it is put back for each
    // test.
    Blend_Source = HOST3D_BLEND_ONE;
    Blend_Destination = HOST3D_BLEND_INVSRCCOLOR;
    empty_log_file();
  }
  void TearDown() override {
    Nof_D3D_Triangles = Nof_D3D_Points = 0;
    // Released while the globals still point at the device objects, since forget_display then sets
    // them to null.
    release_direct_draw();
    host_headless_reset();
    forget_display();
    Quit_Flag = 0;
  }
  static void forget_display() {
    forget_display_state();
    D3D_Device = nullptr;
    D3D_Viewport = nullptr;
    D3D_Light = nullptr;
    Direct3D_Available = 0;
  }
  // The display in 640 x 480 with whatever device the set-up could make.
  void open_display() {
    enumerate_direct_draw_devices();
    // A fatal failure here leaves only this helper; the calling test carries on.
    ASSERT_EQ(init_direct_draw(), 1);
  }
  static Host3DDevice *device() { return (Host3DDevice *)D3D_Device; }
  static bool log_has(const std::string &line) {
    return read_log_file().find(line) != std::string::npos;
  }
  static size_t log_count(const std::string &line) {
    std::string text = read_log_file();
    size_t n = 0;
    // Stepping one character past each match counts overlapping ones too: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) n++;
    return n;
  }
  // Render-state calls logged by the device since the last clear.
  static std::vector<Host3DLogEntry> state_calls() {
    const Host3DLogEntry *log;
    int n = host3d_headless_log(&log);
    // Entries are copied, so the result outlives a later clearing of the log.
    std::vector<Host3DLogEntry> out;
    for (int i = 0; i < n; i++)
      if (log[i].call == HOST3D_CALL_SET_RENDER_STATE) out.push_back(log[i]);
    return out;
  }
};
