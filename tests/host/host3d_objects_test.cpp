// The 3D device's objects: video-memory budget, textures that wrap the
// caller's pixels, loads and lost textures, scenes, capabilities, injected
// failures and the call log.
#include "host3d_fixture.h"

#include <functional>

// Follows the used amount through filling, refusal, release and reuse of a budget that holds
// exactly three textures.
TEST_F(Device3D, VideoTexturesCountAgainstTheBudget) {
  open();
  // A 64 by 64 texture with 16-bit texels takes 8192 bytes, so the limit is 24576 bytes.
  host3d_headless_set_video_memory(3 * 64 * 64 * 2);
  Host3DTexture *t[4] = {};
  for (int i = 0; i < 3; i++) ASSERT_EQ(host3d_texture_create(64, 64, HOST_SURF_VIDEOMEMORY, nullptr, &t[i]), HOST_OK);
  EXPECT_EQ(host3d_video_memory_used(), 3u * 8192u);
  // Even 128 bytes are too much once the budget is used up, and the refused call must leave the
  // output pointer null.
  EXPECT_EQ(host3d_texture_create(8, 8, HOST_SURF_VIDEOMEMORY, nullptr, &t[3]), HOST_ERR_OUT_OF_VIDEO_MEMORY);
  EXPECT_EQ(t[3], nullptr);
  // System memory is not counted.
  Host3DTexture *sys = nullptr;
  EXPECT_EQ(host3d_texture_create(256, 256, HOST_SURF_SYSTEMMEMORY, nullptr, &sys), HOST_OK);
  Host3DCaps caps;
  ASSERT_EQ(host3d_device_caps(dev, &caps), HOST_OK);
  EXPECT_EQ(caps.video_memory_total, 3u * 8192u);
  EXPECT_EQ(caps.video_memory_free, 0u);
  host3d_texture_release(t[1]);
  host3d_texture_release(t[1]);   // a second release is ignored
  // Had the second release been counted too, 8192 would be left instead of 16384.
  EXPECT_EQ(host3d_video_memory_used(), 2u * 8192u);
  EXPECT_EQ(host3d_texture_create(64, 64, HOST_SURF_VIDEOMEMORY, nullptr, &t[3]), HOST_OK);
  // The four are t[0], t[2], the new t[3] and the system texture: the live count includes system
  // memory although the budget does not.
  EXPECT_EQ(host3d_live_textures(), 4);
}

// Draws the same triangle before and after changing the caller's array, with no call in between
// that would tell the texture about the change.
TEST_F(Device3D, ASystemTextureShowsTheCallersPixelsWithoutACopy) {
  open(0);   // the software device textures from system memory
  // The texture reads this vector's memory at each draw, so the vector must outlive the draws and
  // must not be resized.
  std::vector<uint16_t> image(16 * 8, rgb5(3, 4, 5));
  Host3DTexture *t = nullptr;
  ASSERT_EQ(host3d_texture_create(4, 4, HOST_SURF_SYSTEMMEMORY, nullptr, &t), HOST_OK);
  // The texture was created 4 by 4; wrapping replaces that with the size given here, 16 by 8 with
  // a 32-byte row, as the description below confirms.
  ASSERT_EQ(host3d_texture_set_memory(t, image.data(), 16, 8, 32, nullptr), HOST_OK);
  HostSurfaceDesc d;
  ASSERT_EQ(host3d_texture_desc(t, &d), HOST_OK);
  EXPECT_EQ(d.width, 16);
  EXPECT_EQ(d.height, 8);
  uint32_t handle;
  ASSERT_EQ(host3d_texture_handle(t, dev, &handle), HOST_OK);
  state(HOST3D_RS_TEXTUREHANDLE, handle);
  state(HOST3D_RS_TEXTUREMAPBLEND, HOST3D_TBLEND_DECAL);
  std::vector<Host3DVertex> tri = {vtx(0, 0, 0xFFFFFF, 0, 0), vtx(64, 0, 0xFFFFFF, 1, 0), vtx(0, 64, 0xFFFFFF, 0, 1)};
  ASSERT_EQ(draw(HOST3D_TRIANGLELIST, tri), HOST_OK);
  // The centre of pixel (2, 2) gives 2.5 / 64 * 16 = 0.6 across and 2.5 / 64 * 8 = 0.3 down, both
  // texel 0.
  EXPECT_EQ(pixel(2, 2), rgb5(3, 4, 5));
  image[0] = rgb5(30, 1, 2);   // texel (0, 0) changes in the caller's memory
  ASSERT_EQ(draw(HOST3D_TRIANGLELIST, tri), HOST_OK);
  EXPECT_EQ(pixel(2, 2), rgb5(30, 1, 2));
}

// Follows the route pixels take on the hardware device: wrapped in a system texture, then copied
// by a load into a video texture, with the shortcuts past it refused.
TEST_F(Device3D, TheHardwareDeviceTexturesFromVideoMemoryLoadedFromSystemMemory) {
  open(1);
  std::vector<uint16_t> image(8 * 8, rgb5(9, 9, 9));
  Host3DTexture *sys = nullptr, *vid = nullptr;
  ASSERT_EQ(host3d_texture_create(4, 4, HOST_SURF_SYSTEMMEMORY, nullptr, &sys), HOST_OK);
  ASSERT_EQ(host3d_texture_set_memory(sys, image.data(), 8, 8, 16, nullptr), HOST_OK);
  // Starts from a value other than 0 so that the check below proves the refused call cleared it.
  uint32_t handle = 77;
  EXPECT_EQ(host3d_texture_handle(sys, dev, &handle), HOST_ERR_UNSUPPORTED);
  EXPECT_EQ(handle, 0u);
  ASSERT_EQ(host3d_texture_create(8, 8, HOST_SURF_VIDEOMEMORY, nullptr, &vid), HOST_OK);
  EXPECT_EQ(host3d_texture_set_memory(vid, image.data(), 8, 8, 16, nullptr), HOST_ERR_UNSUPPORTED);
  ASSERT_EQ(host3d_texture_load(vid, sys), HOST_OK);
  image[0] = 0;   // the video copy keeps what was loaded
  HostSurfaceDesc d;
  ASSERT_EQ(host3d_texture_lock(vid, &d), HOST_OK);
  EXPECT_EQ(((uint16_t *)d.memory)[0], rgb5(9, 9, 9));
  // The second lock fails without disturbing the first, so one unlock is enough and the next
  // reports that nothing is locked.
  EXPECT_EQ(host3d_texture_lock(vid, &d), HOST_ERR_LOCKED);
  ASSERT_EQ(host3d_texture_unlock(vid), HOST_OK);
  EXPECT_EQ(host3d_texture_unlock(vid), HOST_ERR_NOT_LOCKED);
  Host3DTexture *small = nullptr;
  ASSERT_EQ(host3d_texture_create(4, 4, HOST_SURF_VIDEOMEMORY, nullptr, &small), HOST_OK);
  // sys was created 4 by 4 but now wraps 8 by 8 pixels, and the load compares the current size, so
  // it does not fit.
  EXPECT_EQ(host3d_texture_load(small, sys), HOST_ERR_INVALID_PARAMS);   // sizes differ
}

// Walks a video texture through loss, a failed restore and a successful one. Its system-memory
// source is untouched by the loss and can refill it afterwards.
TEST_F(Device3D, LostVideoTexturesRefuseLoadsUntilRestored) {
  open();
  Host3DTexture *sys = nullptr, *vid = nullptr;
  ASSERT_EQ(host3d_texture_create(8, 8, HOST_SURF_SYSTEMMEMORY, nullptr, &sys), HOST_OK);
  ASSERT_EQ(host3d_texture_create(8, 8, HOST_SURF_VIDEOMEMORY, nullptr, &vid), HOST_OK);
  host3d_headless_lose_textures();
  EXPECT_EQ(host3d_texture_is_lost(vid), 1);
  EXPECT_EQ(host3d_texture_is_lost(sys), 0);
  EXPECT_EQ(host3d_texture_load(vid, sys), HOST_ERR_SURFACE_LOST);
  // One injected failure: the first restore must leave the texture lost, and the second goes
  // through.
  host3d_headless_fail(HOST3D_OP_TEXTURE_RESTORE, HOST_ERR_SURFACE_LOST, 1);
  EXPECT_EQ(host3d_texture_restore(vid), HOST_ERR_SURFACE_LOST);
  EXPECT_EQ(host3d_texture_is_lost(vid), 1);
  EXPECT_EQ(host3d_texture_restore(vid), HOST_OK);
  EXPECT_EQ(host3d_texture_is_lost(vid), 0);
  EXPECT_EQ(host3d_texture_load(vid, sys), HOST_OK);
}

// Checks the pairing of scene calls first, then that the log records calls in order, refused ones
// included.
TEST_F(Device3D, ScenesAndDrawCallsKeepTheirOrder) {
  open();
  std::vector<Host3DVertex> tri = {vtx(0, 0, 0), vtx(9, 0, 0), vtx(0, 9, 0)};
  // open has already begun a scene, so this is a second begin without an end.
  EXPECT_EQ(host3d_begin_scene(dev), HOST_ERR_GENERIC);   // already open
  ASSERT_EQ(host3d_end_scene(dev), HOST_OK);
  EXPECT_EQ(host3d_end_scene(dev), HOST_ERR_GENERIC);
  EXPECT_EQ(draw(HOST3D_TRIANGLELIST, tri), HOST_ERR_GENERIC);   // outside a scene
  // The target must be unlocked for a scene.
  HostSurfaceDesc d;
  ASSERT_EQ(host_surface_lock(back, &d), HOST_OK);
  EXPECT_EQ(host3d_begin_scene(dev), HOST_ERR_SURFACE_BUSY);
  ASSERT_EQ(host_surface_unlock(back), HOST_OK);

  // Clearing here, with the scene closed, makes the log start at the next begin call.
  host3d_headless_clear_log();
  ASSERT_EQ(host3d_begin_scene(dev), HOST_OK);
  state(HOST3D_RS_SHADEMODE, HOST3D_SHADE_FLAT);
  ASSERT_EQ(draw(HOST3D_TRIANGLELIST, tri), HOST_OK);
  EXPECT_EQ(draw(HOST3D_TRIANGLELIST, {tri[0], tri[1]}), HOST_ERR_INVALID_PARAMS);   // not whole triangles
  EXPECT_EQ(host3d_draw_primitive(dev, 9, HOST3D_TLVERTEX, tri.data(), 3, 0), HOST_ERR_INVALID_PARAMS);
  EXPECT_EQ(host3d_draw_primitive(dev, HOST3D_TRIANGLELIST, 1, tri.data(), 3, 0), HOST_ERR_INVALID_PARAMS);
  EXPECT_EQ(host3d_set_render_state(dev, 42, 1), HOST_ERR_INVALID_PARAMS);
  ASSERT_EQ(host3d_end_scene(dev), HOST_OK);

  const Host3DLogEntry *log;
  int n = host3d_headless_log(&log);
  struct Want { uint32_t call, a, b; };
  // The sixth entry equals the third because the log keeps the primitive and the corner count but
  // not the vertex type, which was what the device refused.
  const Want want[] = {{HOST3D_CALL_BEGIN_SCENE, 0, 0},
                       {HOST3D_CALL_SET_RENDER_STATE, HOST3D_RS_SHADEMODE, HOST3D_SHADE_FLAT},
                       {HOST3D_CALL_DRAW_PRIMITIVE, HOST3D_TRIANGLELIST, 3},
                       {HOST3D_CALL_DRAW_PRIMITIVE, HOST3D_TRIANGLELIST, 2},
                       {HOST3D_CALL_DRAW_PRIMITIVE, 9, 3},
                       {HOST3D_CALL_DRAW_PRIMITIVE, HOST3D_TRIANGLELIST, 3},
                       {HOST3D_CALL_SET_RENDER_STATE, 42, 1},
                       {HOST3D_CALL_END_SCENE, 0, 0}};
  // Must stop the test on a mismatch, since the loop below indexes want up to n.
  ASSERT_EQ(n, (int)(sizeof want / sizeof want[0]));
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(log[i].call, want[i].call) << i;
    EXPECT_EQ(log[i].a, want[i].a) << i;
    EXPECT_EQ(log[i].b, want[i].b) << i;
  }
  const Host3DCounters *c = host3d_headless_counters();
  EXPECT_EQ(c->draw_primitive, 4u);
  // Refused draws are counted with their corners: 3 + 2 + 3 + 3 = 11. The draw tried before the
  // log was cleared is not among them.
  EXPECT_EQ(c->vertices, 11u);
  EXPECT_EQ(c->state_sets[HOST3D_RS_SHADEMODE], 1u);
}

TEST_F(Device3D, InjectedFailuresLastForTheirCount) {
  open();
  // The begin-scene case needs a closed scene to succeed on its third call.
  ASSERT_EQ(host3d_end_scene(dev), HOST_OK);
  Host3DViewport *vp = nullptr;
  Host3DLight *light = nullptr;
  Host3DTexture *tex = nullptr;
  Host3DDevice *other = nullptr;
  std::vector<Host3DVertex> tri = {vtx(0, 0, 0), vtx(9, 0, 0), vtx(0, 9, 0)};
  // Pairs an operation and the error to inject with a call that would succeed without the
  // injection.
  struct Case {
    Host3DOp op;
    int32_t result;
    std::function<int32_t()> call;
  };
  const Case cases[] = {
      {HOST3D_OP_CREATE_HARDWARE, HOST_ERR_NO_DEVICE, [&] { return host3d_device_create(back, 1, &other); }},
      {HOST3D_OP_CREATE_SOFTWARE, HOST_ERR_NO_DEVICE, [&] { return host3d_device_create(back, 0, &other); }},
      {HOST3D_OP_CREATE_VIEWPORT, HOST_ERR_OUT_OF_MEMORY, [&] { return host3d_viewport_create(&vp); }},
      {HOST3D_OP_CREATE_LIGHT, HOST_ERR_OUT_OF_MEMORY, [&] { return host3d_light_create(&light); }},
      {HOST3D_OP_BEGIN_SCENE, HOST_ERR_SURFACE_LOST, [&] {
         int32_t r = host3d_begin_scene(dev);
         // Closes the scene again after a success, so that the begin after the loop does not find
         // one open.
         if (r == HOST_OK) host3d_end_scene(dev);
         return r;
       }},
      {HOST3D_OP_TEXTURE_CREATE, HOST_ERR_OUT_OF_VIDEO_MEMORY,
       [&] { return host3d_texture_create(8, 8, HOST_SURF_VIDEOMEMORY, nullptr, &tex); }},
  };
  for (const Case &c : cases) {
    // With a count of 2 the first two calls return the injected error and the third works, which
    // also shows that failed calls leave nothing behind to block it.
    host3d_headless_fail(c.op, c.result, 2);
    EXPECT_EQ(c.call(), c.result) << c.op;
    EXPECT_EQ(c.call(), c.result) << c.op;
    EXPECT_EQ(c.call(), HOST_OK) << c.op;
  }
  // Every call until reset.
  ASSERT_EQ(host3d_begin_scene(dev), HOST_OK);
  // A count of -1 does not run out; the entry with HOST_OK and a count of 0 further down removes
  // it.
  host3d_headless_fail(HOST3D_OP_DRAW_PRIMITIVE, HOST_ERR_GENERIC, -1);
  for (int i = 0; i < 5; i++) EXPECT_EQ(draw(HOST3D_TRIANGLELIST, tri), HOST_ERR_GENERIC);
  host3d_headless_fail(HOST3D_OP_DRAW_PRIMITIVE, HOST_OK, 0);
  EXPECT_EQ(draw(HOST3D_TRIANGLELIST, tri), HOST_OK);
}

// Compares hardware and software capabilities, and shows that blend bits set through the headless
// hook reach a device that already exists.
TEST_F(Device3D, CapabilitiesTellTheKindOfDeviceAndItsBlends) {
  open(1);
  Host3DCaps caps;
  ASSERT_EQ(host3d_device_caps(dev, &caps), HOST_OK);
  EXPECT_EQ(caps.hardware, 1);
  EXPECT_TRUE(caps.dest_blend_caps & HOST3D_BLENDCAP_INVSRCCOLOR);
  EXPECT_TRUE(caps.texture_caps & HOST3D_TEXCAP_PERSPECTIVE);
  host3d_headless_set_blend_caps(HOST3D_BLENDCAP_ONE, HOST3D_BLENDCAP_INVSRCALPHA);
  ASSERT_EQ(host3d_device_caps(dev, &caps), HOST_OK);
  // Equality, not a bit test: the hook replaces the earlier blend bits instead of adding to them.
  EXPECT_EQ(caps.src_blend_caps, (uint32_t)HOST3D_BLENDCAP_ONE);
  EXPECT_EQ(caps.dest_blend_caps, (uint32_t)HOST3D_BLENDCAP_INVSRCALPHA);
  Host3DDevice *soft = nullptr;
  ASSERT_EQ(host3d_device_create(back, 0, &soft), HOST_OK);
  ASSERT_EQ(host3d_device_caps(soft, &caps), HOST_OK);
  EXPECT_EQ(caps.hardware, 0);
  EXPECT_EQ(caps.video_memory_total, 0u);
  host3d_device_release(soft);
  // A released device is reported as an invalid parameter.
  EXPECT_EQ(host3d_device_caps(soft, &caps), HOST_ERR_INVALID_PARAMS);
}

// Objects released with the display or by a reset are never touched again.
TEST_F(Device3D, StaleObjectsAreRefused) {
  open();
  Host3DTexture *tex = nullptr;
  ASSERT_EQ(host3d_texture_create(8, 8, HOST_SURF_VIDEOMEMORY, nullptr, &tex), HOST_OK);
  // Ends the scene first, so the begin below fails because of the missing surface and not because
  // a scene is already open.
  ASSERT_EQ(host3d_end_scene(dev), HOST_OK);
  host_display_close();   // the target surface goes
  EXPECT_EQ(host3d_begin_scene(dev), HOST_ERR_SURFACE_LOST);
  host3d_headless_reset();
  // After the reset both pointers are stale. The releases must ignore them, and the result of a
  // begin changes from a lost surface to an invalid parameter.
  host3d_device_release(dev);
  host3d_texture_release(tex);
  EXPECT_EQ(host3d_texture_is_lost(tex), 0);
  EXPECT_EQ(host3d_begin_scene(dev), HOST_ERR_INVALID_PARAMS);
  // The counts must be exactly 0: the reset has already taken the texture off, and the late
  // release must not subtract it again.
  EXPECT_EQ(host3d_live_textures(), 0);
  EXPECT_EQ(host3d_video_memory_used(), 0u);
}
