// The 3D device's set-up with the display: the hardware device, the
// software one when that fails, none when both fail (the game goes on
// without it), the viewport and its light, scenes, and the release before a
// mode change.
#include "d3d_fixture.h"

#include <cstring>

TEST_F(D3D_Setup, ResultNamesAndTheErrorLine) {
  EXPECT_STREQ(dx_error_name(HOST_OK), "HOST_OK");
  EXPECT_STREQ(dx_error_name(HOST_ERR_SURFACE_LOST), "HOST_ERR_SURFACE_LOST");
  EXPECT_STREQ(dx_error_name(9999), "Unknown Error Code");
  EXPECT_STREQ(dx_error_name(-5), "Unknown Error Code");
  report_dx_error(HOST_ERR_OUT_OF_VIDEO_MEMORY, "create_d3d_texture , CreateSurface Image %ld '%s' ", 12L, "PANEL");
  EXPECT_TRUE(log_has("Error 'create_d3d_texture , CreateSurface Image 12 'PANEL' ' : 'HOST_ERR_OUT_OF_VIDEO_MEMORY' "));
  // A caller text longer than the buffer is cut, never overrun.
  std::string long_name(600, 'x');
  report_dx_error(HOST_ERR_GENERIC, "%s", long_name.c_str());
  EXPECT_TRUE(log_has("Error '" + std::string(200, 'x')));
  EXPECT_FALSE(log_has(std::string(256, 'x')));
}

// Which device the set-up ends with, and what it says about it.
TEST_F(D3D_Setup, TheDeviceFallsBackToSoftwareThenToNone) {
  struct Case { bool fail_hardware, fail_software; const char *line; i32 available; u32 video_textures; int hardware; };
  const Case cases[] = {
      {false, false, "Cool! Hardware Accelerator...", 1, 1, 1},
      {true, false, "No Hardware Accelerator...", 1, 0, 0},
      {true, true, "Error 'IDirect3D2::CreateDevice RGB ' : 'HOST_ERR_UNSUPPORTED' ", 0, 0, -1},
  };
  for (const Case &c : cases) {
    TearDown();
    SetUp();
    if (c.fail_hardware) host3d_headless_fail(HOST3D_OP_CREATE_HARDWARE, HOST_ERR_NO_DEVICE, -1);
    if (c.fail_software) host3d_headless_fail(HOST3D_OP_CREATE_SOFTWARE, HOST_ERR_NO_DEVICE, -1);
    open_display();   // the display itself comes up in every case
    EXPECT_TRUE(log_has(c.line)) << c.line;
    EXPECT_EQ(Direct3D_Available, c.available) << c.line;
    EXPECT_EQ(Video_Textures, c.video_textures) << c.line;
    EXPECT_NE(DD_Screen_Buffer, nullptr);
    if (c.hardware < 0) {
      EXPECT_EQ(D3D_Device, nullptr);
      EXPECT_EQ(D3D_Viewport, nullptr);
      EXPECT_EQ(begin_scene(), 0);   // nothing to open; the frame draws in software
      EXPECT_EQ(end_scene(), 0);
      continue;
    }
    Host3DCaps caps;
    ASSERT_EQ(host3d_device_caps(device(), &caps), HOST_OK);
    EXPECT_EQ(caps.hardware, c.hardware);
    EXPECT_NE(D3D_Viewport, nullptr);
    EXPECT_NE(D3D_Light, nullptr);
    EXPECT_FALSE(log_has("Error '"));
  }
}

// The display set-up picks the blend pair from what the device offers.
TEST_F(D3D_Setup, TheBlendPairFollowsTheDeviceCapabilities) {
  struct Case { uint32_t dest_caps; i32 source, destination, format; bool complains; };
  const Case cases[] = {
      {HOST3D_BLENDCAP_ALL, 2, 4, 0, false},
      {HOST3D_BLENDCAP_INVSRCALPHA | HOST3D_BLENDCAP_ONE, 5, 6, 2, false},
      {HOST3D_BLENDCAP_ONE | HOST3D_BLENDCAP_ZERO, 2, 2, 0, true},
  };
  i32 saved_library = Face_Rendering_Library;
  for (const Case &c : cases) {
    TearDown();
    SetUp();
    Face_Rendering_Library = 1;
    host3d_headless_set_blend_caps(HOST3D_BLENDCAP_ALL, c.dest_caps);
    open_display();
    EXPECT_EQ(Blend_Source, c.source) << c.dest_caps;
    EXPECT_EQ(Blend_Destination, c.destination) << c.dest_caps;
    EXPECT_EQ(Alpha_Blend_Format, c.format) << c.dest_caps;
    EXPECT_EQ(log_has("ERR Cant find any suitable transparency in CAPS..."), c.complains) << c.dest_caps;
    // The transparent face types take the pair chosen.
    EXPECT_EQ(render_state_value[6][3], (u32)c.source);
    EXPECT_EQ(render_state_value[6][1], (u32)c.destination);
  }
  Face_Rendering_Library = saved_library;
}

// Each step's failure names its call, leaves what was made, and a later
// call completes the set-up.
TEST_F(D3D_Setup, ViewportStepsNameTheirFailures) {
  open_display();
  struct Case { Host3DOp op; const char *call; };
  const Case cases[] = {
      {HOST3D_OP_CREATE_VIEWPORT, "IDirect3D2::CreateViewport"},
      {HOST3D_OP_CREATE_LIGHT, "IDirect3D::CreateLight"},
      {HOST3D_OP_SET_LIGHT, "IDirect3DLight::SetLight"},
      {HOST3D_OP_ADD_LIGHT, "IDirect3DViewport2::AddLight"},
      {HOST3D_OP_ADD_VIEWPORT, "IDirect3DDevice2::AddViewport"},
      {HOST3D_OP_SET_VIEWPORT, "IDirect3DViewport2::SetViewport2"},
      {HOST3D_OP_SET_CURRENT_VIEWPORT, "IDirect3DDevice2::SetCurrentViewport"},
  };
  for (const Case &c : cases) {
    if (c.op == HOST3D_OP_CREATE_VIEWPORT) {
      host3d_viewport_release(D3D_Viewport);
      D3D_Viewport = nullptr;
    }
    host3d_headless_fail(c.op, HOST_ERR_GENERIC, 1);
    EXPECT_EQ(create_viewport(), 0) << c.call;
    EXPECT_TRUE(log_has(std::string("Error '") + c.call + "' : 'HOST_ERR_GENERIC' ")) << c.call;
    EXPECT_EQ(create_viewport(), 1) << c.call;
  }
}

TEST_F(D3D_Setup, AViewportIsKeptAndItsLightReplaced) {
  open_display();
  Host3DViewport *viewport = D3D_Viewport;
  Host3DLight *light = D3D_Light;
  ASSERT_NE(light, nullptr);
  ASSERT_EQ(create_viewport(), 1);
  EXPECT_EQ(D3D_Viewport, viewport);
  // The earlier light is gone (a stale light is refused), the new one works.
  Host3DLightDesc desc{};
  desc.type = HOST3D_LIGHT_DIRECTIONAL;
  if (D3D_Light != light) {
    EXPECT_EQ(host3d_light_set(light, &desc), HOST_ERR_INVALID_PARAMS);
  }
  EXPECT_EQ(host3d_light_set(D3D_Light, &desc), HOST_OK);
}

// The viewport is the whole picture from the first set-up on: a triangle
// over everything reaches every pixel and no further.
TEST_F(D3D_Setup, TheViewportCoversTheWholePicture) {
  for (int mode : {0, 1}) {
    TearDown();
    SetUp();
    open_display();
    if (mode) {
      ASSERT_EQ(set_direct_draw_mode(320, 200), 1);
    }
    unlock_screen_buffer();
    EXPECT_FALSE(log_has("SetViewport2"));
    ASSERT_EQ(begin_scene(), 1);
    ASSERT_EQ(host3d_set_render_state(device(), HOST3D_RS_SHADEMODE, HOST3D_SHADE_FLAT), HOST_OK);
    Host3DVertex v[3] = {{-5000, -5000, 0, 1, 0xFFFFFF, 0, 0, 0}, {5000, -5000, 0, 1, 0xFFFFFF, 0, 0, 0},
                         {0, 5000, 0, 1, 0xFFFFFF, 0, 0, 0}};
    ASSERT_EQ(host3d_draw_primitive(device(), HOST3D_TRIANGLELIST, HOST3D_TLVERTEX, v, 3, HOST3D_DP_DONOTCLIP),
              HOST_OK);
    ASSERT_EQ(end_scene(), 1);
    HostSurfaceDesc d;
    ASSERT_EQ(host_surface_lock(DD_Screen_Buffer, &d), HOST_OK);
    EXPECT_EQ(d.width, mode ? 320 : 640);
    int white = 0;
    for (int y = 0; y < d.height; y++)
      for (int x = 0; x < d.width; x++) white += ((uint16_t *)((char *)d.memory + y * d.pitch))[x] == 0x7FFF;
    EXPECT_EQ(white, d.width * d.height);
    ASSERT_EQ(host_surface_unlock(DD_Screen_Buffer), HOST_OK);
  }
}

// A scene that cannot open is logged and the caller draws in software; the
// program never stops for it.
TEST_F(D3D_Setup, AFailedSceneIsLoggedAndRefused) {
  open_display();
  lock_screen_buffer();
  EXPECT_EQ(begin_scene(), 0);   // the screen must be unlocked for a scene
  EXPECT_TRUE(log_has("Error 'IDirect3DDevice2::BeginScene' : 'HOST_ERR_SURFACE_BUSY' "));
  unlock_screen_buffer();
  host3d_headless_fail(HOST3D_OP_BEGIN_SCENE, HOST_ERR_SURFACE_LOST, 1);
  EXPECT_EQ(begin_scene(), 0);
  EXPECT_TRUE(log_has("Error 'IDirect3DDevice2::BeginScene' : 'HOST_ERR_SURFACE_LOST' "));
  EXPECT_EQ(begin_scene(), 1);
  host3d_headless_fail(HOST3D_OP_END_SCENE, HOST_ERR_GENERIC, 1);
  EXPECT_EQ(end_scene(), 0);
  EXPECT_TRUE(log_has("Error 'IDirect3DDevice2::EndScene' : 'HOST_ERR_GENERIC' "));
  EXPECT_EQ(begin_scene(), 1);   // the failed close still closed it
  EXPECT_EQ(end_scene(), 1);
  EXPECT_EQ(Quit_Flag, 0);
}

TEST_F(D3D_Setup, ASceneOpensEmptyAndClosesWithOneDrawOfWhatIsPending) {
  open_display();
  unlock_screen_buffer();
  Nof_D3D_Triangles = 3;   // left from before: a new scene starts empty
  Nof_D3D_Points = 2;
  ASSERT_EQ(begin_scene(), 1);
  EXPECT_EQ(Nof_D3D_Triangles, 0);
  EXPECT_EQ(Nof_D3D_Points, 0);
  struct Case { i32 triangles; std::vector<uint32_t> calls; };
  const Case cases[] = {
      {5, {HOST3D_CALL_DRAW_PRIMITIVE, HOST3D_CALL_END_SCENE}},
      {0, {HOST3D_CALL_END_SCENE}},
  };
  for (const Case &c : cases) {
    if (c.triangles == 0) {
      ASSERT_EQ(begin_scene(), 1);
    }
    memset(D3D_Vertex_Batch, 0, sizeof(D3D_TLVertex) * 3 * 5);
    Nof_D3D_Triangles = c.triangles;
    host3d_headless_clear_log();
    ASSERT_EQ(end_scene(), 1);
    const Host3DLogEntry *log;
    int n = host3d_headless_log(&log);
    std::vector<uint32_t> calls;
    for (int i = 0; i < n; i++)
      if (log[i].call != HOST3D_CALL_SET_RENDER_STATE) calls.push_back(log[i].call);
    EXPECT_EQ(calls, c.calls) << c.triangles;
    if (c.triangles) {
      EXPECT_EQ(host3d_headless_counters()->vertices, 15u);
      EXPECT_EQ(log[n - 2].a, (uint32_t)HOST3D_TRIANGLELIST);
    }
    EXPECT_EQ(Nof_D3D_Triangles, 0);
  }
}

// A mode change releases every texture and makes the device, viewport and
// light again: the new device holds its starting states.
TEST_F(D3D_Setup, AModeChangeRemakesTheDeviceAndDropsEveryTexture) {
  open_display();
  static u16 pixels[8 * 8];
  Image_Table[0] = Image{};
  Image_Table[0].Width = 8;
  Image_Table[0].Height = 8;
  Image_Table[0].Bmp = pixels;
  strcpy(Image_Table[0].Name, "T0");
  Nof_Img = 1;
  unlock_screen_buffer();
  ASSERT_EQ(create_d3d_texture(0), 1);
  EXPECT_GT(host3d_live_textures(), 0);
  ASSERT_EQ(host3d_set_render_state(device(), HOST3D_RS_TEXTUREHANDLE, 99), HOST_OK);
  lock_screen_buffer();
  ASSERT_EQ(set_direct_draw_mode(640, 480), 1);
  EXPECT_EQ(host3d_live_textures(), 0);
  EXPECT_EQ(Texture_Cache[0].Video_Texture, nullptr);
  EXPECT_EQ(Texture_Cache[0].System_Texture, nullptr);
  ASSERT_NE(D3D_Device, nullptr);
  uint32_t handle = 1;
  ASSERT_EQ(host3d_get_render_state(device(), HOST3D_RS_TEXTUREHANDLE, &handle), HOST_OK);
  EXPECT_EQ(handle, 0u);
  EXPECT_NE(D3D_Viewport, nullptr);
  EXPECT_NE(D3D_Light, nullptr);
  EXPECT_FALSE(log_has("Error '"));
  Image_Table[0] = Image{};
  Nof_Img = 0;
}

// A lost back buffer keeps scenes shut until the display restores it.
TEST_F(D3D_Setup, ALostBackBufferRefusesScenesUntilRestored) {
  open_display();
  unlock_screen_buffer();
  host_headless_inject(HOST_SURF_BACKBUFFER, HOST_ERR_SURFACE_LOST, 1);
  HostSurfaceDesc d;
  ASSERT_EQ(host_surface_lock(DD_Screen_Buffer, &d), HOST_ERR_SURFACE_LOST);
  EXPECT_EQ(begin_scene(), 0);
  EXPECT_TRUE(log_has("Error 'IDirect3DDevice2::BeginScene' : 'HOST_ERR_SURFACE_LOST' "));
  ASSERT_EQ(restore_screen_surfaces(), 1);
  EXPECT_EQ(begin_scene(), 1);
  EXPECT_EQ(end_scene(), 1);
}
