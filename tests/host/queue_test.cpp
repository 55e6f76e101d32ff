// Headless message queue, window procedure, key state and characters.
#include "host/host.h"
#include "host/host_internal.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// Drives the headless backend through posted messages and simulated key and mouse events, then
// checks what comes out of the queue, what the window procedure receives and what the key and
// pointer queries answer. An event updates the held state at once and queues a message; taking
// that message updates the second view, host_key_state. Translating a key-down can add a character
// message, and dispatching hands the message to the window procedure, which here records it as a
// Seen in Proc_Log. Host state and log outlive a single test, so the fixture resets them around
// each one.
struct Seen { uint32_t message; uintptr_t wparam; intptr_t lparam; };
std::vector<Seen> Proc_Log;

// Records before passing the message on, because the default procedure can call back in here:
// Alt+F4 leads to close and close to destroy, nested inside one dispatch. Logging afterwards would
// list them in reverse.
intptr_t logging_proc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  Proc_Log.push_back({message, wparam, lparam});
  if (message == HOST_WM_DESTROY) host_post_quit(0);
  return host_default_window_proc(message, wparam, lparam);
}

class HostQueue : public ::testing::Test {
protected:
  void SetUp() override {
    // The backend is chosen before the reset so that the test starts on a clean headless state
    // whatever ran earlier.
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    Proc_Log.clear();
  }
  void TearDown() override { host_headless_reset(); }
};

// Pumps like the game: take, translate, dispatch until the queue is empty.
std::vector<HostMessage> pump_all() {
  std::vector<HostMessage> out;
  HostMessage m;
  // Messages added by translate or dispatch during the loop, such as a character or the quit, are
  // taken by the same loop and end up in the result.
  while (host_peek_message(&m, 1) == 1) {
    out.push_back(m);
    host_translate_message(&m);
    host_dispatch_message(&m);
  }
  return out;
}
}

TEST_F(HostQueue, PostPeekGetKeepOrder) {
  HostMessage m;
  EXPECT_EQ(host_peek_message(&m, 1), 0);
  EXPECT_EQ(host_get_message(&m), 0);            // headless: nothing can arrive
  host_post_message(HOST_WM_MOUSEMOVE, 1, host_mouse_lparam(10, 20));
  host_post_message(HOST_WM_KEYDOWN, 'A', host_key_lparam(1, 0x1E, false, false, false));
  host_post_quit(5);
  // Peek without removing sees the head twice.
  ASSERT_EQ(host_peek_message(&m, 0), 1);
  EXPECT_EQ(m.message, (uint32_t)HOST_WM_MOUSEMOVE);
  ASSERT_EQ(host_peek_message(&m, 0), 1);
  EXPECT_EQ(m.message, (uint32_t)HOST_WM_MOUSEMOVE);
  ASSERT_EQ(host_get_message(&m), 1);
  EXPECT_EQ(m.message, (uint32_t)HOST_WM_MOUSEMOVE);
  EXPECT_EQ(m.lparam & 0xFFFF, 10);
  EXPECT_EQ((m.lparam >> 16) & 0xFFFF, 20);
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  EXPECT_EQ(m.message, (uint32_t)HOST_WM_KEYDOWN);
  // The quit message is returned with 1 like any other; a 0 from host_get_message means an empty
  // queue here, so a loop must look at the message itself.
  ASSERT_EQ(host_get_message(&m), 1);
  EXPECT_EQ(m.message, (uint32_t)HOST_WM_QUIT);
  EXPECT_EQ(m.wparam, 5u);
  EXPECT_EQ(host_peek_message(&m, 1), 0);
  EXPECT_EQ(host_peek_message(nullptr, 1), -1);
}

TEST_F(HostQueue, KeyLparamBits) {
  // Repeat count 3, scan code 0x3E and Alt held pack into 3 | 0x3E << 16 | 1 << 29 = 0x203E0003.
  intptr_t down = host_key_lparam(3, 0x3E, false, true, false);
  EXPECT_EQ(down & 0xFFFF, 3);
  EXPECT_EQ((down >> 16) & 0xFF, 0x3E);
  EXPECT_EQ((down >> 24) & 1, 0);
  EXPECT_EQ((down >> 29) & 1, 1);
  EXPECT_EQ((uint32_t)down >> 30, 0u);
  intptr_t up = host_key_lparam(1, 0x48, true, false, true);
  EXPECT_EQ((up >> 24) & 1, 1);
  // A release sets both top bits, previously down and now going up. The cast to 32 bits keeps a
  // sign-extended intptr_t from adding higher bits.
  EXPECT_EQ((uint32_t)up >> 30, 3u);
}

TEST_F(HostQueue, AltF4ClosesThroughDefaultProcedure) {
  ASSERT_EQ(host_create_window("Korvane", 640, 480, logging_proc), 1);
  EXPECT_EQ(host_window_exists(), 1);
  // The keyboard path: Alt held makes F4 a system key.
  uint32_t scan;
  bool ext;
  ASSERT_TRUE(host_vk_scan(HOST_VK_MENU, &scan, &ext));
  host_key_event(HOST_VK_MENU, true, false, scan, ext, -1);
  ASSERT_TRUE(host_vk_scan(HOST_VK_F4, &scan, &ext));
  host_key_event(HOST_VK_F4, true, false, scan, ext, -1);
  std::vector<HostMessage> got = pump_all();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0].message, (uint32_t)HOST_WM_SYSKEYDOWN);
  EXPECT_EQ(got[0].wparam, (uintptr_t)HOST_VK_MENU);
  EXPECT_EQ(got[1].message, (uint32_t)HOST_WM_SYSKEYDOWN);
  EXPECT_EQ(got[1].wparam, (uintptr_t)HOST_VK_F4);
  EXPECT_EQ((got[1].lparam >> 29) & 1, 1);
  EXPECT_EQ((got[1].lparam >> 16) & 0xFF, 0x3E);
  EXPECT_EQ(got.back().message, (uint32_t)HOST_WM_QUIT);
  // The procedure saw close, then destroy.
  std::vector<uint32_t> order;
  for (const Seen &s : Proc_Log) order.push_back(s.message);
  std::vector<uint32_t> want = {HOST_WM_SYSKEYDOWN, HOST_WM_SYSKEYDOWN, HOST_WM_CLOSE, HOST_WM_DESTROY};
  EXPECT_EQ(order, want);
  EXPECT_EQ(host_window_exists(), 0);
}

TEST_F(HostQueue, CtrlAltIsNotASystemKeyAndF4AloneDoesNotClose) {
  ASSERT_EQ(host_create_window("Korvane", 640, 480, logging_proc), 1);
  host_key_event(HOST_VK_F4, true, false, 0x3E, false, -1);
  host_key_event(HOST_VK_F4, false, false, 0x3E, false, -1);
  host_key_event(HOST_VK_CONTROL, true, false, 0x1D, false, -1);
  host_key_event(HOST_VK_MENU, true, false, 0x38, false, -1);
  // With Ctrl held as well, Alt no longer makes system keys, so this arrives as a plain key-down.
  // The character -1 means none, which keeps the count at five.
  host_key_event('A', true, false, 0x1E, false, -1);
  std::vector<HostMessage> got = pump_all();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].message, (uint32_t)HOST_WM_KEYDOWN);
  EXPECT_EQ(got[1].message, (uint32_t)HOST_WM_KEYUP);
  EXPECT_EQ((uint32_t)got[1].lparam >> 30, 3u);
  EXPECT_EQ(got[4].message, (uint32_t)HOST_WM_KEYDOWN);
  EXPECT_EQ(host_window_exists(), 1);
}

TEST_F(HostQueue, KeyStateFollowsTakenMessagesHeldIsNow) {
  // Both Shift keys report HOST_VK_SHIFT; scan code 0x36 is what marks this one as the right.
  host_key_event(HOST_VK_SHIFT, true, false, 0x36, false, -1);   // right shift
  host_key_event(HOST_VK_CAPITAL, true, false, 0x3A, false, -1);
  host_key_event(HOST_VK_CAPITAL, false, false, 0x3A, false, -1);
  // Held now, but no message taken yet.
  EXPECT_EQ(host_key_held(HOST_VK_SHIFT), 1);
  EXPECT_EQ(host_key_held(HOST_VK_RSHIFT), 1);
  EXPECT_EQ(host_key_held(HOST_VK_LSHIFT), 0);
  EXPECT_EQ(host_key_state(HOST_VK_SHIFT), 0);
  HostMessage m;
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  EXPECT_EQ(host_key_state(HOST_VK_SHIFT) & 0x8000, 0x8000);
  EXPECT_EQ(host_key_state(HOST_VK_RSHIFT) & 0x8000, 0x8000);
  EXPECT_EQ(host_key_state(HOST_VK_CAPITAL) & 1, 0);
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  // The top bit says down and bit 0 toggled. The state is a signed 16-bit value, so the constant
  // needs the cast to compare equal.
  EXPECT_EQ(host_key_state(HOST_VK_CAPITAL), (int16_t)0x8001);
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  EXPECT_EQ(host_key_state(HOST_VK_CAPITAL), 1);            // released, still toggled
  // A repeat carries the previous-state bit.
  host_key_event('A', true, false, 0x1E, false, -1);
  host_key_event('A', true, true, 0x1E, false, -1);
  pump_all();
  // A is still down here, yet B's bit 30 must be clear: the previous state belongs to the key
  // itself.
  host_key_event('B', true, false, 0x30, false, -1);
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  EXPECT_EQ((m.lparam >> 30) & 1, 0);
  // The headless controls set both views.
  host_headless_key(HOST_VK_CONTROL, 1);
  host_headless_set_toggle(HOST_VK_NUMLOCK, 1);
  EXPECT_EQ(host_key_held(HOST_VK_CONTROL), 1);
  EXPECT_EQ(host_key_state(HOST_VK_CONTROL) & 0x8000, 0x8000);
  EXPECT_EQ(host_key_state(HOST_VK_NUMLOCK), 1);
  host_headless_key(HOST_VK_CONTROL, 0);
  EXPECT_EQ(host_key_held(HOST_VK_CONTROL), 0);
  EXPECT_EQ(host_key_state(-1), 0);
  EXPECT_EQ(host_key_state(999), 0);
}

TEST_F(HostQueue, CharacterOfTheKeyDownAndTranslate) {
  host_key_event('E', true, false, 0x12, false, 0xE9);   // layout made an e-acute
  host_key_event('Q', true, false, 0x10, false, -1);     // dead key
  HostMessage m;
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  EXPECT_EQ(host_key_character('E', 0x12), 0xE9);
  host_translate_message(&m);
  // Q's key-down was queued first, yet the character comes out before it. Translate has to put it
  // at the front, or typed text would fall behind later keys.
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  EXPECT_EQ(m.message, (uint32_t)HOST_WM_CHAR);
  EXPECT_EQ(m.wparam, 0xE9u);
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  EXPECT_EQ(host_key_character('Q', 0x10), -1);
  host_translate_message(&m);
  EXPECT_EQ(host_peek_message(&m, 1), 0);
  // The headless table wins for tests that set it.
  host_headless_set_character('Z', -2);
  EXPECT_EQ(host_key_character('Z', 0x2C), -2);
}

TEST_F(HostQueue, WindowFailureAndDestroyOnce) {
  // The forced failure is used up by one attempt, so the second creation succeeds.
  host_headless_fail_next_window();
  EXPECT_EQ(host_create_window("Korvane", 640, 480, logging_proc), 0);
  EXPECT_EQ(host_window_exists(), 0);
  ASSERT_EQ(host_create_window("Korvane", 640, 480, logging_proc), 1);
  EXPECT_EQ(host_create_window("Korvane", 640, 480, logging_proc), 0);   // one main window
  host_destroy_window();
  host_destroy_window();
  // The procedure is called directly by the first destroy, with no pumping, and the second destroy
  // finds nothing left to report.
  ASSERT_EQ(Proc_Log.size(), 1u);
  EXPECT_EQ(Proc_Log[0].message, (uint32_t)HOST_WM_DESTROY);
}

TEST_F(HostQueue, MouseEventsClampAndCarryButtons) {
  host_mouse_move_event(700, -5);
  host_mouse_button_event(0, true);
  host_headless_key(HOST_VK_SHIFT, 1);
  host_mouse_button_event(1, true);
  HostMessage m;
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  EXPECT_EQ(m.message, (uint32_t)HOST_WM_MOUSEMOVE);
  EXPECT_EQ(m.lparam, host_mouse_lparam(639, 0));
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  EXPECT_EQ(m.message, (uint32_t)HOST_WM_LBUTTONDOWN);
  // wparam is fixed when the event happens, not when it is taken: Shift went down after the left
  // button, so it is missing here and present in the right button's message.
  EXPECT_EQ(m.wparam, (uintptr_t)HOST_MK_LBUTTON);
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  EXPECT_EQ(m.message, (uint32_t)HOST_WM_RBUTTONDOWN);
  EXPECT_EQ(m.wparam, (uintptr_t)(HOST_MK_LBUTTON | HOST_MK_RBUTTON | HOST_MK_SHIFT));
  int x, y;
  host_get_pointer(&x, &y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 0);
  host_warp_pointer(-3, 9999);
  host_get_pointer(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 479);
  // Left is bit 0 and right is bit 1, so both held give 1 | 2 = 3.
  EXPECT_EQ(host_mouse_buttons(), 3);
  host_headless_set_mouse_buttons(0);
  EXPECT_EQ(host_mouse_buttons(), 0);
}

TEST(HostResults, EveryResultHasItsName) {
  EXPECT_STREQ(host_result_name(HOST_OK), "HOST_OK");
  EXPECT_STREQ(host_result_name(HOST_ERR_SURFACE_LOST), "HOST_ERR_SURFACE_LOST");
  EXPECT_STREQ(host_result_name(HOST_ERR_ALREADY_INITIALIZED), "HOST_ERR_ALREADY_INITIALIZED");
  EXPECT_STREQ(host_result_name(-1), "UNKNOWN");
  EXPECT_STREQ(host_result_name(HOST_RESULT_COUNT), "UNKNOWN");
  // Walking up to HOST_RESULT_COUNT makes a newly added result without a name fail here.
  for (int r = 0; r < HOST_RESULT_COUNT; r++) {
    ASSERT_NE(host_result_name(r), nullptr);
    EXPECT_STRNE(host_result_name(r), "UNKNOWN") << r;
  }
}
