// The SDL back end on its dummy drivers, and the fatal-signal trap.
#include "host/host.h"

#include <gtest/gtest.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
// One test walks a single dummy-driver session from window and display through flipping, pointer
// and sound to close, each stage resting on the ones before. The procedure posts quit code 7 on
// destroy, which the closing loop then looks for. The other test lets child processes die by a
// signal; their handler writes the signal and address to standard error and exits with a code that
// tells the cases apart.
intptr_t proc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == HOST_WM_DESTROY) host_post_quit(7);
  return host_default_window_proc(message, wparam, lparam);
}
}

TEST(HostSdl, DummyDriverWindowDisplayFlip) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("KORVANE_SCRIPT");
  host_select_backend(HOST_BACKEND_SDL);
  ASSERT_EQ(host_create_window("Korvane", 640, 480, proc), 1);
  EXPECT_GE(host_display_device_count(), 1);
  ASSERT_EQ(host_display_open(0), HOST_OK);
  ASSERT_EQ(host_display_set_mode(640, 480), HOST_OK);
  HostSurface *primary, *back;
  ASSERT_EQ(host_create_flipping_surfaces(&primary, &back), HOST_OK);
  HostSurfaceDesc d;
  ASSERT_EQ(host_surface_lock(back, &d), HOST_OK);
  EXPECT_EQ(d.format.red_mask, 0xF800u);
  EXPECT_EQ(d.format.green_mask, 0x07E0u);
  // A row is at least 640 pixels of 2 bytes, 1280, but may be padded, so the fill below goes by
  // the pitch.
  EXPECT_GE(d.pitch, 1280);
  std::memset(d.memory, 0xFF, (size_t)d.pitch * 480);
  ASSERT_EQ(host_surface_unlock(back), HOST_OK);
  EXPECT_EQ(host_surface_flip(primary), HOST_OK);
  ASSERT_EQ(host_display_set_mode(320, 200), HOST_OK);   // the texture changes, not the monitor
  // The surfaces are made again after the mode change, before anything is drawn at the new size.
  ASSERT_EQ(host_create_flipping_surfaces(&primary, &back), HOST_OK);
  EXPECT_EQ(host_surface_fill(back, nullptr, 0x07E0), HOST_OK);
  EXPECT_EQ(host_surface_flip(primary), HOST_OK);
  host_set_fullscreen(1);
  host_set_fullscreen(0);
  host_warp_pointer(100, 50);
  int x, y;
  host_get_pointer(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  // Sound opens on the dummy device or fails cleanly.
  int32_t s = host_sound_open(2, 22050, 16, 22050 * 4 / 2);
  EXPECT_TRUE(s == HOST_OK || s == HOST_ERR_NO_SOUND_DEVICE) << host_result_name(s);
  if (s == HOST_OK) {
    EXPECT_EQ(host_sound_play(), HOST_OK);
    // The buffer is 22050 * 4 / 2 = 44100 bytes, half a second of 4-byte frames, and the position
    // is an offset inside it.
    EXPECT_LT(host_sound_position(), 22050u * 2);
  }
  // Closing the window reaches the procedure and the queue.
  HostMessage m;
  while (host_peek_message(&m, 1) == 1) {}
  host_post_message(HOST_WM_CLOSE, 0, 0);
  bool quit = false;
  // Ten messages at most, so a lost quit fails the test. The loop leaves the quit in m for the
  // code check below.
  for (int i = 0; i < 10 && !quit; i++) {
    ASSERT_EQ(host_get_message(&m), 1);
    host_dispatch_message(&m);
    quit = m.message == HOST_WM_QUIT;
  }
  EXPECT_TRUE(quit);
  EXPECT_EQ(m.wparam, 7u);
  EXPECT_EQ(host_window_exists(), 0);
  host_shutdown();
  host_select_backend(HOST_BACKEND_HEADLESS);
}

namespace {
// This runs inside a signal handler, so it builds the line by hand and uses only write and _exit,
// which are allowed there.
void fatal(int sig, uintptr_t address) {
  char line[64];
  int n = 0;
  const char *p = sig == SIGSEGV ? "segv " : "other ";
  while (*p) line[n++] = *p++;
  // Eight hex digits, highest first: 0x10 gives 00000010. With the longer prefix and the newline
  // that is 15 bytes of the 64.
  for (int shift = 28; shift >= 0; shift -= 4) line[n++] = "0123456789ABCDEF"[(address >> shift) & 15];
  line[n++] = '\n';
  ssize_t w = write(2, line, (size_t)n);
  (void)w;
  // A segv at any other address exits with 4, so 3 proves the address arrived too.
  _exit(sig == SIGSEGV && address == 0x10 ? 3 : 4);
}

void crash() {
  host_set_fatal_handler(fatal);
  // The address comes through a volatile so the compiler cannot see it.
  volatile uintptr_t address = 0x10;
  volatile int *bad = (volatile int *)address;
  *bad = 1;
}

void abort_with_handler() {
  host_set_fatal_handler(fatal);
  // SIGABRT comes from no bad memory access; the handler is given address 0.
  std::abort();
}
}

TEST(HostFatal, SignalReachesTheHandlerWithTheAddress) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(crash(), ::testing::ExitedWithCode(3), "segv 00000010");
  EXPECT_EXIT(abort_with_handler(), ::testing::ExitedWithCode(4), "other 00000000");
}
