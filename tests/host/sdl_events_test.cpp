// SDL events as the window procedure sees them: key-downs paired with their
// text, system keys, close and focus, pointer mapping; and a scripted run.
// This test alone pushes SDL events, so it includes SDL.
#include "host/host.h"
#include "host/host_internal.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Each fixture test queues raw SDL events through the push helpers, then drains the host's
// messages and checks both what the queue handed out and what the window procedure received.
// Proc_Messages is the shared record of the procedure's calls, so it is cleared before each
// stretch whose calls are compared. The fixture works on SDL's dummy drivers and shuts the host
// down after each test. The no-display test uses no fixture and runs its body in a child process,
// because it alters the environment and exits.
std::vector<uint32_t> Proc_Messages;
intptr_t proc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  Proc_Messages.push_back(message);
  // Code 9 marks a quit as the procedure's own; the scripted run relies on it to tell this quit
  // from the host's, which carries 0.
  if (message == HOST_WM_DESTROY) host_post_quit(9);
  return host_default_window_proc(message, wparam, lparam);
}

void push_key(bool down, SDL_Keycode sym, SDL_Scancode code, bool repeat = false) {
  SDL_Event e;
  // Fields left unset must read as zero. keysym.mod is one of them, so a chord such as Alt+F4 is
  // told only by the Alt key-down pushed before it.
  SDL_zero(e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = code;
  e.key.windowID = 0;
  SDL_PushEvent(&e);
}

void push_text(const char *utf8) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_TEXTINPUT;
  // The event holds its text in a fixed array, so longer text is cut to fit and still terminated.
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  SDL_PushEvent(&e);
}

void push_window(Uint8 event) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  SDL_PushEvent(&e);
}

class HostSdlEvents : public ::testing::Test {
protected:
  void SetUp() override {
    // SDL picks its drivers from the environment when it initialises, so these must be set before
    // the window is made.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("KORVANE_SCRIPT");
    host_select_backend(HOST_BACKEND_SDL);
    Proc_Messages.clear();
    ASSERT_EQ(host_create_window("Korvane", 640, 480, proc), 1);
    // A new window starts active, as the procedure was told.
    ASSERT_FALSE(Proc_Messages.empty());
    EXPECT_EQ(Proc_Messages[0], (uint32_t)HOST_WM_ACTIVATEAPP);
    HostMessage m;
    // Startup messages are thrown away without dispatch, then the record is cleared, so a test
    // begins with both empty.
    while (host_peek_message(&m, 1) == 1) {}
    Proc_Messages.clear();
  }
  void TearDown() override {
    // Shut down while the SDL back end is still the selected one.
    host_shutdown();
    host_select_backend(HOST_BACKEND_HEADLESS);
    unsetenv("KORVANE_SCRIPT");
  }
  struct Taken { HostMessage msg; int character; };
  // Dispatching inside the loop lets the procedure act on each message, so whatever it posts, such
  // as a quit, is picked up by the same call.
  std::vector<Taken> take_all() {
    std::vector<Taken> out;
    HostMessage m;
    while (host_peek_message(&m, 1) == 1) {
      // -9 means the character was never asked for; it differs from -1, no text, and -2, more than
      // one character.
      int c = -9;
      if (m.message == HOST_WM_KEYDOWN || m.message == HOST_WM_SYSKEYDOWN)
        c = host_key_character((int)m.wparam, (int)((m.lparam >> 16) & 0xFF));
      out.push_back({m, c});
      host_dispatch_message(&m);
    }
    return out;
  }
};
}

// Eight events make six messages: the two text events give none of their own but supply the
// character of the key-down before them.
TEST_F(HostSdlEvents, KeyDownsCarryTheirText) {
  push_key(true, SDLK_e, SDL_SCANCODE_E);
  push_text("\xC3\xA9");                      // the layout made e-acute
  push_key(false, SDLK_e, SDL_SCANCODE_E);
  push_key(true, SDLK_LEFT, SDL_SCANCODE_LEFT);  // no text
  push_key(true, SDLK_LEFT, SDL_SCANCODE_LEFT, true);
  push_key(true, SDLK_RETURN, SDL_SCANCODE_RETURN);
  push_key(true, SDLK_a, SDL_SCANCODE_A);
  push_text("xy");                            // two characters
  std::vector<Taken> got = take_all();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].msg.message, (uint32_t)HOST_WM_KEYDOWN);
  EXPECT_EQ(got[0].msg.wparam, (uintptr_t)'E');
  // 0x12 is the PC keyboard scan code for E, not SDL's own number for the key.
  EXPECT_EQ(got[0].msg.lparam, host_key_lparam(1, 0x12, false, false, false));
  // Bytes C3 A9 are UTF-8 for one code point: (3 << 6) + 0x29 = 0xE9.
  EXPECT_EQ(got[0].character, 0xE9);
  EXPECT_EQ(got[1].msg.message, (uint32_t)HOST_WM_KEYUP);
  EXPECT_EQ(got[2].msg.wparam, (uintptr_t)HOST_VK_LEFT);
  EXPECT_EQ(got[2].msg.lparam, host_key_lparam(1, 0x4B, true, false, false));
  EXPECT_EQ(got[2].character, -1);
  EXPECT_EQ(got[3].msg.lparam & 0xFFFF, 1);   // one repeat per SDL repeat event
  // Bit 30 says the key was already down, which sets a repeat apart from a first press.
  EXPECT_EQ((got[3].msg.lparam >> 30) & 1, 1);
  // Return has no text event here, yet it gives a carriage return where the arrow key gives -1.
  EXPECT_EQ(got[4].character, 13);
  EXPECT_EQ(got[5].character, -2);
}

TEST_F(HostSdlEvents, AltF4AndCloseButtonClose) {
  push_key(true, SDLK_LALT, SDL_SCANCODE_LALT);
  push_key(true, SDLK_F4, SDL_SCANCODE_F4);
  std::vector<Taken> got = take_all();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0].msg.message, (uint32_t)HOST_WM_SYSKEYDOWN);
  EXPECT_EQ(got[1].msg.message, (uint32_t)HOST_WM_SYSKEYDOWN);
  EXPECT_EQ(got[1].msg.wparam, (uintptr_t)HOST_VK_F4);
  EXPECT_EQ(got.back().msg.message, (uint32_t)HOST_WM_QUIT);
  EXPECT_EQ(got.back().msg.wparam, 9u);
  EXPECT_EQ(host_window_exists(), 0);
  // F4 under Alt leads to close, then destroy, where the procedure posts its quit. The quit is
  // taken from the queue but does not reach the procedure.
  std::vector<uint32_t> want = {HOST_WM_SYSKEYDOWN, HOST_WM_SYSKEYDOWN, HOST_WM_CLOSE, HOST_WM_DESTROY};
  EXPECT_EQ(Proc_Messages, want);

  Proc_Messages.clear();
  // The first half destroyed the window, so a new one is needed, and its startup messages must not
  // count.
  ASSERT_EQ(host_create_window("Korvane", 640, 480, proc), 1);
  take_all();
  Proc_Messages.clear();
  push_window(SDL_WINDOWEVENT_CLOSE);
  // SDL reports closing the last window twice, as a window event and as SDL_QUIT.
  SDL_Event q;
  SDL_zero(q);
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  got = take_all();
  want = {HOST_WM_CLOSE, HOST_WM_DESTROY};     // one close for both events
  EXPECT_EQ(Proc_Messages, want);
  EXPECT_EQ(host_window_exists(), 0);
}

TEST_F(HostSdlEvents, FocusAndPointer) {
  push_key(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
  push_window(SDL_WINDOWEVENT_FOCUS_LOST);
  push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
  std::vector<Taken> got = take_all();
  // Three messages for three events: the focus loss releases Shift without making a key-up.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].msg.message, (uint32_t)HOST_WM_ACTIVATEAPP);
  EXPECT_EQ(got[1].msg.wparam, 0u);
  EXPECT_EQ(got[2].msg.message, (uint32_t)HOST_WM_ACTIVATEAPP);
  EXPECT_EQ(got[2].msg.wparam, 1u);
  EXPECT_EQ(host_key_held(HOST_VK_SHIFT), 0);   // nothing stays held across a focus loss
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  // The point lies outside the 640 by 480 window, so it is clamped to the nearest edge: x to 639,
  // y to 0.
  e.motion.x = 5000;
  e.motion.y = -20;
  SDL_PushEvent(&e);
  // SDL_Event is a union, so motion data left in it would be read as button fields.
  SDL_zero(e);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 320;
  e.button.y = 240;
  SDL_PushEvent(&e);
  got = take_all();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].msg.message, (uint32_t)HOST_WM_MOUSEMOVE);
  EXPECT_EQ(got[0].msg.lparam, host_mouse_lparam(639, 0));
  EXPECT_EQ(got[1].msg.message, (uint32_t)HOST_WM_RBUTTONDOWN);
  EXPECT_EQ(got[1].msg.wparam, (uintptr_t)HOST_MK_RBUTTON);
  EXPECT_EQ(got[1].msg.lparam, host_mouse_lparam(320, 240));
}

TEST_F(HostSdlEvents, ScriptedRunEndsWithQuit) {
  host_shutdown();
  // mkstemp writes the final name into this array, so it cannot be a string literal.
  char name[] = "/tmp/kv_sdl_script_XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  // 18 and 115 are the virtual-key codes of Alt and F4, so the script closes the window as a user
  // would.
  const char *text = "10 key down 18\n20 key down 115\n30 key up 115\n40 key up 18\n";
  ASSERT_EQ(write(fd, text, std::strlen(text)), (ssize_t)std::strlen(text));
  close(fd);
  setenv("KORVANE_SCRIPT", name, 1);
  host_select_backend(HOST_BACKEND_SDL);
  Proc_Messages.clear();
  ASSERT_EQ(host_create_window("Korvane", 640, 480, proc), 1);
  EXPECT_EQ(host_script_active(), 1);
  host_script_start();
  std::vector<uint32_t> quits;
  HostMessage m;
  // get blocks until the script's events and then its quit arrive.
  while (quits.size() < 2) {
    // The call returns 1 for a quit as well, so the loop ends by counting quits, not by the
    // result.
    ASSERT_EQ(host_get_message(&m), 1);
    if (m.message == HOST_WM_QUIT) quits.push_back((uint32_t)m.wparam);
    host_translate_message(&m);
    host_dispatch_message(&m);
  }
  EXPECT_EQ(quits[0], 9u);     // the procedure's, on destroy
  EXPECT_EQ(quits[1], 0u);     // the host's, at the end of the script
  EXPECT_EQ(host_window_exists(), 0);
  unlink(name);
}

namespace {
// Exit 0 when the window could not be made, or was made on a real display.
void create_without_display() {
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  host_select_backend(HOST_BACKEND_SDL);
  int r = host_create_window("Korvane", 640, 480, nullptr);
  // The driver is asked for only when a window was made; a null driver counts as a pass.
  const char *driver = r ? SDL_GetCurrentVideoDriver() : nullptr;
  bool blind = driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"));
  std::_Exit(blind ? 1 : 0);
}
}

TEST(HostSdlNoDisplay, NoWindowOnAFallbackDriver) {
  // The threadsafe style starts the child by running the test program afresh, so it does not
  // inherit SDL state from earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(create_without_display(), ::testing::ExitedWithCode(0), "");
}
