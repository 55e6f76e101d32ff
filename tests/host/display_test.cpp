// Headless display: modes, surfaces, lock, fill, blit, flip, injected
// failures and restore.
#include "host/host.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {
class HostDisplay : public ::testing::Test {
protected:
  HostSurface *primary = nullptr, *back = nullptr;
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    // The headless state is shared by all tests, so both SetUp and TearDown reset it; injected
    // failures or a 5-6-5 format would otherwise reach the next test.
    host_headless_reset();
  }
  void TearDown() override { host_headless_reset(); }
  // Opening comes first: without it both later calls return HOST_ERR_NOT_INITIALIZED. An ASSERT
  // that fails here leaves just this helper, not the test that called it.
  void open_640() {
    ASSERT_EQ(host_display_open(0), HOST_OK);
    ASSERT_EQ(host_display_set_mode(640, 480), HOST_OK);
    ASSERT_EQ(host_create_flipping_surfaces(&primary, &back), HOST_OK);
  }
  // Locks the surface for the read, so the caller must not hold a lock on it. pitch is in bytes,
  // hence the step through char *. EXPECT is used because ASSERT needs a function that returns
  // void.
  static uint16_t pixel(HostSurface *s, int x, int y) {
    HostSurfaceDesc d;
    EXPECT_EQ(host_surface_lock(s, &d), HOST_OK);
    uint16_t v = ((uint16_t *)((char *)d.memory + (size_t)y * d.pitch))[x];
    EXPECT_EQ(host_surface_unlock(s), HOST_OK);
    return v;
  }
  // Here pitch counts pixels. 0xDEAD stands for nothing shown yet or a position right of or below
  // the picture.
  static uint16_t front(int x, int y) {
    int w, h, pitch;
    const uint16_t *f = host_headless_front(&w, &h, &pitch);
    if (!f || x >= w || y >= h) return 0xDEAD;
    return f[(size_t)y * pitch + x];
  }
};
}

TEST_F(HostDisplay, OpenFailuresAndModes) {
  HostSurface *p, *b;
  EXPECT_EQ(host_create_flipping_surfaces(&p, &b), HOST_ERR_NOT_INITIALIZED);
  EXPECT_EQ(host_display_set_mode(640, 480), HOST_ERR_NOT_INITIALIZED);
  host_headless_fail_display_open(1);
  EXPECT_EQ(host_display_open(0), HOST_ERR_NO_DEVICE);
  EXPECT_EQ(host_display_is_open(), 0);
  host_headless_fail_display_open(0);
  EXPECT_EQ(host_display_open(1), HOST_ERR_NO_DEVICE);          // one device by default
  // Devices count from 0, so five make 4 the last valid index. Only device 2 is set to fail, and
  // device 3 still opens.
  host_headless_set_display_devices(5);
  host_headless_fail_display_device(2, 1);
  EXPECT_EQ(host_display_open(2), HOST_ERR_NO_DEVICE);
  ASSERT_EQ(host_display_open(3), HOST_OK);
  EXPECT_EQ(host_display_is_open(), 1);
  HostDisplayDevice dev;
  EXPECT_EQ(host_display_device_count(), 5);
  EXPECT_EQ(host_display_device(4, &dev), 1);
  EXPECT_EQ(host_display_device(5, &dev), 0);
  // The three 16-bit modes and nothing else.
  ASSERT_EQ(host_display_mode_count(), 3);
  const int want[3][2] = {{320, 200}, {640, 400}, {640, 480}};
  for (int i = 0; i < 3; i++) {
    HostDisplayMode m;
    ASSERT_EQ(host_display_mode(i, &m), 1);
    EXPECT_EQ(m.width, want[i][0]);
    EXPECT_EQ(m.height, want[i][1]);
    EXPECT_EQ(m.bits, 16);
    EXPECT_EQ(host_display_set_mode(m.width, m.height), HOST_OK);
  }
  EXPECT_EQ(host_display_set_mode(800, 600), HOST_ERR_UNSUPPORTED_MODE);
  // A forced failure gives the same result as an unknown size, even for a mode that worked a
  // moment ago.
  host_headless_fail_set_mode(1);
  EXPECT_EQ(host_display_set_mode(640, 480), HOST_ERR_UNSUPPORTED_MODE);
}

// Pitch 0 asks for the default, 640 * 2 = 1280 bytes. The 4096 case has padding after each line,
// so code that took the pitch for granted would write to the wrong row.
TEST_F(HostDisplay, LockGivesPitchMemoryAndMasks) {
  struct Case { int use565; int pitch; uint32_t r, g, b; } cases[] = {
    {0, 0, 0x7C00, 0x03E0, 0x001F},
    {1, 0, 0xF800, 0x07E0, 0x001F},
    {1, 4096, 0xF800, 0x07E0, 0x001F},
  };
  for (const Case &c : cases) {
    host_headless_reset();
    host_headless_set_565(c.use565);
    host_headless_set_pitch(c.pitch);
    open_640();
    HostSurfaceDesc d;
    ASSERT_EQ(host_surface_lock(back, &d), HOST_OK);
    EXPECT_EQ(d.width, 640);
    EXPECT_EQ(d.height, 480);
    EXPECT_EQ(d.pitch, c.pitch ? c.pitch : 1280);
    ASSERT_NE(d.memory, nullptr);
    EXPECT_EQ(d.format.bits, 16u);
    EXPECT_EQ(d.format.red_mask, c.r);
    EXPECT_EQ(d.format.green_mask, c.g);
    EXPECT_EQ(d.format.blue_mask, c.b);
    EXPECT_NE(d.caps & HOST_SURF_BACKBUFFER, 0u);
    // The whole last row is writable.
    std::memset((char *)d.memory + (size_t)479 * d.pitch, 0x5A, 1280);
    EXPECT_EQ(host_surface_lock(back, &d), HOST_ERR_LOCKED);
    EXPECT_EQ(host_surface_fill(back, nullptr, 1), HOST_ERR_SURFACE_BUSY);
    // The back buffer's lock also stops a flip asked of the primary, since a flip exchanges the
    // two.
    EXPECT_EQ(host_surface_flip(primary), HOST_ERR_SURFACE_BUSY);
    EXPECT_EQ(host_surface_unlock(back), HOST_OK);
    EXPECT_EQ(host_surface_unlock(back), HOST_ERR_NOT_LOCKED);
    EXPECT_EQ(pixel(back, 639, 479), 0x5A5A);
    HostSurfaceDesc q;
    ASSERT_EQ(host_surface_desc(primary, &q), HOST_OK);
    // The description of an unlocked surface has no memory address; the address comes with a lock.
    EXPECT_EQ(q.memory, nullptr);
    EXPECT_NE(q.caps & HOST_SURF_PRIMARY, 0u);
  }
}

TEST_F(HostDisplay, FillBlitFlipReachTheFront) {
  open_640();
  EXPECT_EQ(host_headless_front(nullptr, nullptr, nullptr), nullptr);   // nothing shown yet
  // Left, top, right, bottom: it covers x 10..29 and y 20..24.
  HostRect r = {10, 20, 30, 25};
  ASSERT_EQ(host_surface_fill(back, nullptr, 0x1111), HOST_OK);
  ASSERT_EQ(host_surface_fill(back, &r, 0x2222), HOST_OK);
  EXPECT_EQ(pixel(back, 10, 20), 0x2222);
  EXPECT_EQ(pixel(back, 29, 24), 0x2222);
  EXPECT_EQ(pixel(back, 30, 24), 0x1111);     // right and bottom edges excluded
  EXPECT_EQ(pixel(back, 29, 25), 0x1111);
  EXPECT_EQ(pixel(back, 9, 20), 0x1111);
  ASSERT_EQ(host_surface_flip(primary), HOST_OK);
  int w, h, pitch;
  ASSERT_NE(host_headless_front(&w, &h, &pitch), nullptr);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(front(10, 20), 0x2222);
  EXPECT_EQ(front(0, 0), 0x1111);
  // Flip exchanges the pages: the back buffer now holds the old front,
  // never drawn, and a second flip brings the drawing back to it.
  EXPECT_EQ(pixel(back, 10, 20), 0);
  EXPECT_EQ(pixel(back, 0, 0), 0);
  ASSERT_EQ(host_surface_flip(primary), HOST_OK);
  EXPECT_EQ(front(10, 20), 0);
  EXPECT_EQ(pixel(back, 10, 20), 0x2222);
  EXPECT_EQ(pixel(back, 0, 0), 0x1111);
  // A blit of the back buffer to the primary is shown too, clipped at the edges.
  HostSurface *off;
  ASSERT_EQ(host_create_surface(16, 8, 0, &off), HOST_OK);
  ASSERT_EQ(host_surface_fill(off, nullptr, 0x3333), HOST_OK);
  // The 16 x 8 source placed at (632, 476) would reach x 647 and y 483, so just its first 8
  // columns and 4 rows land on the 640 x 480 page.
  ASSERT_EQ(host_surface_blit(back, 632, 476, off, nullptr), HOST_OK);
  EXPECT_EQ(pixel(back, 639, 479), 0x3333);
  EXPECT_EQ(pixel(back, 631, 479), 0x1111);
  // A source part of 4 x 2 pixels: it fills x 100..103 and y 100..101 of the target.
  HostRect part = {4, 2, 8, 4};
  ASSERT_EQ(host_surface_blit(back, 100, 100, off, &part), HOST_OK);
  EXPECT_EQ(pixel(back, 100, 100), 0x3333);
  EXPECT_EQ(pixel(back, 103, 101), 0x3333);
  EXPECT_EQ(pixel(back, 104, 101), 0x1111);
  EXPECT_EQ(pixel(back, 100, 102), 0x1111);
  ASSERT_EQ(host_surface_blit(primary, 0, 0, back, nullptr), HOST_OK);
  EXPECT_EQ(front(639, 479), 0x3333);
  EXPECT_EQ(front(100, 100), 0x3333);
  // A colour fill on the primary is seen at once.
  ASSERT_EQ(host_surface_fill(primary, nullptr, 0x4444), HOST_OK);
  EXPECT_EQ(front(5, 5), 0x4444);
  // A left edge beyond the right one is refused, not swapped or taken as empty.
  HostRect bad = {30, 0, 10, 5};
  EXPECT_EQ(host_surface_fill(back, &bad, 0), HOST_ERR_INVALID_PARAMS);
}

// An injected result names a kind of surface, a result and how often it comes back. Calls of
// different types draw on the same count: a flip and a fill use up the two here.
TEST_F(HostDisplay, InjectedResultsAndRestore) {
  open_640();
  // Still drawing twice on the primary, then fine.
  host_headless_inject(HOST_SURF_PRIMARY, HOST_ERR_WAS_STILL_DRAWING, 2);
  EXPECT_EQ(host_surface_flip(primary), HOST_ERR_WAS_STILL_DRAWING);
  EXPECT_EQ(host_surface_fill(primary, nullptr, 0), HOST_ERR_WAS_STILL_DRAWING);
  EXPECT_EQ(host_surface_flip(primary), HOST_OK);
  HostSurfaceDesc d;
  EXPECT_EQ(host_surface_lock(back, &d), HOST_OK);   // the back buffer was never hit
  EXPECT_EQ(host_surface_unlock(back), HOST_OK);
  // A loss stays until restored, past the injected count.
  host_headless_inject(HOST_SURF_BACKBUFFER, HOST_ERR_SURFACE_LOST, 1);
  EXPECT_EQ(host_surface_lock(back, &d), HOST_ERR_SURFACE_LOST);
  EXPECT_EQ(host_surface_is_lost(back), 1);
  EXPECT_EQ(host_surface_lock(back, &d), HOST_ERR_SURFACE_LOST);
  // The flip is asked of the primary but needs the back buffer, so that one's loss is reported.
  EXPECT_EQ(host_surface_flip(primary), HOST_ERR_SURFACE_LOST);
  host_headless_fail_restore(1);
  // A failed restore must leave the loss in place, so that it can be tried again.
  EXPECT_NE(host_surface_restore(primary), HOST_OK);
  EXPECT_EQ(host_surface_is_lost(back), 1);
  host_headless_fail_restore(0);
  EXPECT_EQ(host_surface_restore(primary), HOST_OK);    // restores the attached back buffer
  EXPECT_EQ(host_surface_is_lost(back), 0);
  EXPECT_EQ(host_surface_lock(back, &d), HOST_OK);
  EXPECT_EQ(host_surface_unlock(back), HOST_OK);
  // Off-screen surfaces are their own kind.
  HostSurface *off;
  ASSERT_EQ(host_create_surface(8, 8, HOST_SURF_TEXTURE, &off), HOST_OK);
  host_headless_inject(0, HOST_ERR_OUT_OF_VIDEO_MEMORY, 1);
  EXPECT_EQ(host_surface_lock(back, &d), HOST_OK);
  EXPECT_EQ(host_surface_unlock(back), HOST_OK);
  // Kind 0 is matched by a surface that is neither primary nor back buffer, here the blit's
  // source. The result comes once and does not stick, unlike a loss.
  EXPECT_EQ(host_surface_blit(back, 0, 0, off, nullptr), HOST_ERR_OUT_OF_VIDEO_MEMORY);
  EXPECT_EQ(host_surface_blit(back, 0, 0, off, nullptr), HOST_OK);
}

TEST_F(HostDisplay, ReleasedSurfacesAreRefusedNotTouched) {
  open_640();
  HostSurface *off;
  EXPECT_EQ(host_create_surface(0, 8, 0, &off), HOST_ERR_INVALID_PARAMS);
  // A primary cannot be made this way; it comes from host_create_flipping_surfaces together with
  // its back buffer.
  EXPECT_EQ(host_create_surface(8, 8, HOST_SURF_PRIMARY, &off), HOST_ERR_INVALID_PARAMS);
  ASSERT_EQ(host_create_surface(8, 8, 0, &off), HOST_OK);
  host_release_surface(off);
  host_release_surface(off);                              // twice: ignored
  HostSurfaceDesc d;
  EXPECT_EQ(host_surface_lock(off, &d), HOST_ERR_INVALID_PARAMS);
  host_release_surface(primary);                          // takes its back buffer along
  EXPECT_EQ(host_surface_lock(back, &d), HOST_ERR_INVALID_PARAMS);
  // The mode outlives the surfaces, so a new pair needs no second host_display_set_mode.
  ASSERT_EQ(host_create_flipping_surfaces(&primary, &back), HOST_OK);
  host_display_close();
  EXPECT_EQ(host_display_is_open(), 0);
  // Closing the display ends its surfaces as well, so the old handle is refused from here on.
  EXPECT_EQ(host_surface_flip(primary), HOST_ERR_INVALID_PARAMS);
  host_release_surface(primary);
}

TEST_F(HostDisplay, ModeSizeMakesTheSurfaces) {
  ASSERT_EQ(host_display_open(0), HOST_OK);
  ASSERT_EQ(host_display_set_mode(320, 200), HOST_OK);
  ASSERT_EQ(host_create_flipping_surfaces(&primary, &back), HOST_OK);
  HostSurfaceDesc d;
  ASSERT_EQ(host_surface_desc(back, &d), HOST_OK);
  EXPECT_EQ(d.width, 320);
  EXPECT_EQ(d.height, 200);
  EXPECT_EQ(d.pitch, 640);
  ASSERT_EQ(host_surface_fill(back, nullptr, 7), HOST_OK);
  ASSERT_EQ(host_surface_flip(primary), HOST_OK);
  int w, h, pitch;
  // The size of the shown picture follows the mode, not a fixed 640 x 480.
  host_headless_front(&w, &h, &pitch);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(front(319, 199), 7);
}
