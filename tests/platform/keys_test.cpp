// Game key codes from virtual keys and modifiers, the key ring, waiting for
// a key and the window procedure's key and quit handling.
#include <gtest/gtest.h>

#include "graphics/library.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "platform/keys.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"

namespace {

// Gives each test an empty input state on the headless host, a freshly created main window, and
// both App_Active and Library_Ready set, because key messages are dropped while either is 0. These
// are globals, so a test that changes one affects what follows it unless SetUp or TearDown puts it
// back.
struct Keys : ::testing::Test {
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    reset_input();
    ASSERT_EQ(create_main_window(nullptr, 1), 1);
    App_Active = 1;
    Library_Ready = 1;
    Quit_Flag = 0;
    Exit_Code = 0;
    // With the window not ready wait_key returns 0 at once, so tests that wait for a key must set
    // this to 1 first.
    Window_Ready = 0;
    Setup_Reread_Pending = 0;
    History_Wait = 0;
    History_Rows = -1;
  }
  void TearDown() override {
    Quit_Flag = 0;
    Window_Ready = 0;
    Library_Ready = 0;
    host_headless_reset();
  }
  // Holds exactly the modifiers named: 'S'hift, 'C'trl, 'A'lt, and Caps Lock on with 'L'.
  static void modifiers(const char *m) {
    // Every modifier is written on each call, pressed or not, so nothing held by an earlier case
    // leaks into the next. Caps Lock is set as a toggle because its on state matters, not whether
    // the key is down.
    host_headless_key(HOST_VK_SHIFT, strchr(m, 'S') != nullptr);
    host_headless_key(HOST_VK_CONTROL, strchr(m, 'C') != nullptr);
    host_headless_key(HOST_VK_MENU, strchr(m, 'A') != nullptr);
    host_headless_set_toggle(HOST_VK_CAPITAL, strchr(m, 'L') != nullptr);
  }
  // Empties the ring and returns the codes oldest first. It asks key_available instead of stopping
  // at a 0, because 0 is itself a code that can be queued.
  static std::vector<i32> drain() {
    std::vector<i32> out;
    while (key_available()) out.push_back(pop_key());
    return out;
  }
};

// Letters with Alt count up from 512, so Z gives 512 + 25 = 537. Function key offsets are 25 for
// Shift, 35 for Ctrl and 45 for Alt, so F1 with all three gives 315 + 105 = 420. Codes are not
// unique: Shift+Ctrl+F1 and Ctrl+Home both give 375.
TEST_F(Keys, TranslationTable) {
  struct Case { int vk; const char *mods; i32 code; } cases[] = {
    // letters: case by Shift xor Caps Lock, Ctrl gives 1..26, Alt 512..537
    {'A', "", 97}, {'A', "S", 65}, {'A', "L", 65}, {'A', "SL", 97},
    {'A', "C", 1}, {'Z', "C", 26}, {'A', "A", 512}, {'A', "AC", 512}, {'Z', "A", 537},
    // digits with Alt and Ctrl
    {'1', "A", 551}, {'0', "A", 550}, {'1', "C", 561}, {'9', "C", 569},
    // plain keys
    {8, "", 8}, {13, "", 13}, {27, "", 27}, {32, "", 32}, {9, "", 9}, {9, "S", 573},
    {12, "", 335},
    // cursor block, alone and with Ctrl
    {33, "", 329}, {33, "C", 388}, {34, "", 337}, {34, "C", 374}, {35, "", 335}, {35, "C", 373},
    {36, "", 327}, {36, "C", 375}, {37, "", 331}, {37, "C", 371}, {38, "", 328}, {38, "C", 570},
    {39, "", 333}, {39, "C", 372}, {40, "", 336}, {40, "C", 571}, {45, "", 538}, {46, "", 539},
    // keypad
    {96, "", 48}, {105, "", 57}, {106, "", 42}, {107, "", 43}, {108, "", 95}, {109, "", 45},
    {110, "", 46}, {111, "", 47},
    // function keys and their offsets, added together
    {112, "", 315}, {121, "", 324}, {112, "S", 340}, {112, "C", 350}, {112, "A", 360},
    {112, "SC", 375}, {112, "SCA", 420}, {121, "A", 369},
    {124, "", 0}, {135, "", 0},
    // ignored keys
    {1, "", -1}, {4, "", -1}, {16, "", -1}, {20, "", -1}, {41, "", -1}, {44, "", -1}, {47, "", -1},
    {91, "", -1}, {93, "", -1}, {144, "", -1}, {145, "", -1}, {160, "", -1}, {165, "", -1},
    {229, "", -1}, {246, "", -1}, {254, "", -1},
  };
  for (const Case &c : cases) {
    modifiers(c.mods);
    // The lparam is the same for every case, so the differences between modifiers come from the
    // host's key state alone.
    EXPECT_EQ(translate_virtual_key(c.vk, host_key_lparam(1, 0, false, false, false)), c.code)
        << "vk " << c.vk << " with '" << c.mods << "'";
  }
}

// Some characters are remapped (233 becomes 130), some pass unchanged (252) and some are refused
// with -1, the same answer as for a key that yields no single character.
TEST_F(Keys, CharactersThroughTheLayoutWithRemapping) {
  struct Case { int character; i32 code; } cases[] = {
    {'a', 'a'}, {',', ','}, {233, 130}, {224, 133}, {231, 135}, {232, 138}, {249, 151},
    {167, 124}, {181, 117}, {94, -1}, {163, -1}, {168, -1}, {252, 252},
    {-1, -1},   // dead key or none
    {-2, -1},   // two characters
  };
  for (const Case &c : cases) {
    host_headless_set_character(HOST_VK_OEM_1, c.character);
    EXPECT_EQ(translate_virtual_key(HOST_VK_OEM_1, 0), c.code) << "character " << c.character;
  }
  // Digits without Alt or Ctrl are characters of the layout too.
  host_headless_set_character('7', '/');
  EXPECT_EQ(translate_virtual_key('7', 0), '/');
}

// F11 flips History_Wait between 0 and 1. F12 goes from -1 to 7 rows, and from 7 or 3 back to -1,
// so a row count set elsewhere is switched off rather than replaced by 7.
TEST_F(Keys, F11AndF12SwitchTheHistoryAndQueueZero) {
  EXPECT_EQ(translate_virtual_key(HOST_VK_F11, 0), 0);
  EXPECT_EQ(History_Wait, 1);
  EXPECT_EQ(translate_virtual_key(HOST_VK_F11, 0), 0);
  EXPECT_EQ(History_Wait, 0);
  EXPECT_EQ(translate_virtual_key(HOST_VK_F12, 0), 0);
  EXPECT_EQ(History_Rows, 7);
  EXPECT_EQ(translate_virtual_key(HOST_VK_F12, 0), 0);
  EXPECT_EQ(History_Rows, -1);
  History_Rows = 3;
  translate_virtual_key(HOST_VK_F12, 0);
  EXPECT_EQ(History_Rows, -1);

  // Through the window procedure the returned 0 is pushed as a key, unlike -1, which pushes
  // nothing.
  main_window_proc(HOST_WM_KEYDOWN, HOST_VK_F11, host_key_lparam(1, 0x57, false, false, false));
  EXPECT_EQ(drain(), std::vector<i32>{0});
}

// V is letter 21 counted from 0, so its code is 512 + 21 = 533. Translation only raises the flag;
// the flag is cleared by hand before W to show that another Alt letter leaves it alone.
TEST_F(Keys, AltVAsksForTheSettingsToBeReread) {
  modifiers("A");
  EXPECT_EQ(translate_virtual_key('V', 0), 533);
  EXPECT_EQ(Setup_Reread_Pending, 1);
  Setup_Reread_Pending = 0;
  EXPECT_EQ(translate_virtual_key('W', 0), 534);
  EXPECT_EQ(Setup_Reread_Pending, 0);
}

// A push into a full ring drops the oldest key instead of refusing the new one, so after 1 to 9
// the keys 1 and 2 are gone.
TEST_F(Keys, RingKeepsTheNewestSeven) {
  for (i32 k = 1; k <= 9; k++) push_key(k);
  EXPECT_EQ(drain(), (std::vector<i32>{3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(key_available(), 0);
  // Wrapping round the ring many times keeps order.
  for (i32 k = 0; k < 30; k++) {
    push_key(k);
    EXPECT_EQ(pop_key(), k);
  }
  push_key(5);
  // After a flush get_key answers 0 without waiting.
  flush_keys();
  EXPECT_EQ(key_available(), 0);
  EXPECT_EQ(get_key(), 0);
}

// A count of 5 gives 1 + (5 - 2) = 4 pushes, and a count of 0 still gives one.
TEST_F(Keys, RepeatCountPushesOncePlusOneForEachAboveTwo) {
  struct Case { uint32_t repeat; size_t pushes; } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 4}, {10, 9}, {500, 9}};
  for (const Case &c : cases) {
    main_window_proc(HOST_WM_KEYDOWN, 'Q', host_key_lparam(c.repeat, 0x10, false, false, false));
    std::vector<i32> got = drain();
    // The ring keeps seven keys, so the counts of 10 and 500 are both compared with 7.
    EXPECT_EQ(got.size(), std::min<size_t>(c.pushes, 7)) << "repeat " << c.repeat;
    for (i32 k : got) EXPECT_EQ(k, 'q');
  }
}

// Keys that arrive while either flag is 0 are discarded, not held back: once both are set again,
// only the one new key comes out.
TEST_F(Keys, NoKeysWhileInactiveOrBeforeTheLibrary) {
  App_Active = 0;
  main_window_proc(HOST_WM_KEYDOWN, 'Q', host_key_lparam(1, 0x10, false, false, false));
  EXPECT_EQ(key_available(), 0);
  App_Active = 1;
  Library_Ready = 0;
  main_window_proc(HOST_WM_KEYDOWN, 'Q', host_key_lparam(1, 0x10, false, false, false));
  EXPECT_EQ(key_available(), 0);
  Library_Ready = 1;
  // The host's key state has no Alt held, so this system key message gives a plain 'q' and not 512
  // + 16 = 528.
  main_window_proc(HOST_WM_SYSKEYDOWN, 'Q', host_key_lparam(1, 0x10, false, true, false));
  EXPECT_EQ(drain(), std::vector<i32>{'q'});
  // Ignored keys push nothing.
  main_window_proc(HOST_WM_KEYDOWN, HOST_VK_SHIFT, host_key_lparam(1, 0x2A, false, false, false));
  EXPECT_EQ(key_available(), 0);
}

// Reactivated is raised only on the step from inactive to active, so a repeated activation message
// leaves it at 0.
TEST_F(Keys, ActivationOfTheApplication) {
  App_Active = 0;
  Reactivated = 0;
  main_window_proc(HOST_WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(App_Active, 1);
  EXPECT_EQ(Reactivated, 1);
  Reactivated = 0;
  main_window_proc(HOST_WM_ACTIVATEAPP, 1, 0);   // already active: no reactivation
  EXPECT_EQ(Reactivated, 0);
  main_window_proc(HOST_WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(App_Active, 0);
  // 0x10001 cut to 16 bits is 1, and App_Active must hold exactly that.
  main_window_proc(HOST_WM_ACTIVATEAPP, 0x10001, 0);   // low 16 bits only
  EXPECT_EQ(App_Active, 1);
}

// The Escape given for a quit is also stored as the last key, although it never went through the
// ring.
TEST_F(Keys, WaitKeyReturnsZeroBeforeTheWindowAndEscapeWhenQuitting) {
  Window_Ready = 0;
  EXPECT_EQ(wait_key(), 0);
  Window_Ready = 1;
  Quit_Flag = 1;
  EXPECT_EQ(wait_key(), 27);
  EXPECT_EQ(get_last_key(), 27);
}

int Hook_Calls = 0;
void count_hook() { Hook_Calls++; }

// The hook runs once for each key handed out, by wait_key or get_key alike. An empty get_key
// returns 0 and does not call it.
TEST_F(Keys, WaitKeyCallsTheHookAndKeepsTheLastKey) {
  Window_Ready = 1;
  Hook_Calls = 0;
  set_key_hook(count_hook);
  push_key(65);
  push_key(66);
  EXPECT_EQ(wait_key(), 65);
  EXPECT_EQ(get_key(), 66);
  EXPECT_EQ(Hook_Calls, 2);
  EXPECT_EQ(get_last_key(), 66);
  EXPECT_EQ(get_key(), 0);
  EXPECT_EQ(Hook_Calls, 2);
  remove_key_hook();
  push_key(1);
  wait_key();
  EXPECT_EQ(Hook_Calls, 2);
  // Resetting the input also forgets the last key and puts both key steering positions back to 50.
  reset_input();
  EXPECT_EQ(get_last_key(), 0);
  EXPECT_EQ(Key_Yaw_Position, 50);
  EXPECT_EQ(Key_Pitch_Position, 50);
}

// key_pressed takes game codes and reads the live key state, not the ring. Letters, digits and
// codes such as 16 or 32 equal their virtual keys, while cursor codes such as 328 need mapping.
TEST_F(Keys, KeyPressedByGameCode) {
  struct Case { i32 code; int vk; } cases[] = {
    {'A', 'A'}, {'5', '5'}, {16, 16}, {17, 17}, {18, 18}, {20, 20}, {32, 32},
    {328, HOST_VK_UP}, {329, HOST_VK_PRIOR}, {331, HOST_VK_LEFT}, {333, HOST_VK_RIGHT},
    {336, HOST_VK_DOWN}, {337, HOST_VK_NEXT},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(key_pressed(c.code), 0) << c.code;
    host_headless_key(c.vk, 1);
    EXPECT_EQ(key_pressed(c.code), 1) << c.code;
    // Released again so that no earlier key is still down when the next case expects 0.
    host_headless_key(c.vk, 0);
  }
}

// The key press alone must lead to a destroyed window, an inactive program and a quit with exit
// code 0, all within one pump call.
TEST_F(Keys, AltF4EndsInTheQuitMessage) {
  host_post_message(HOST_WM_SYSKEYDOWN, HOST_VK_F4, host_key_lparam(1, 0x3E, false, true, false));
  host_post_message(HOST_WM_KEYDOWN, 'Q', host_key_lparam(1, 0x10, false, false, false));
  EXPECT_EQ(pump_messages(), 0);
  EXPECT_EQ(Quit_Flag, 1);
  EXPECT_EQ(Exit_Code, 0);
  EXPECT_EQ(App_Active, 0);
  EXPECT_EQ(host_window_exists(), 0);
}

TEST_F(Keys, QuitMessageCarriesTheExitCode) {
  host_post_quit(5);
  host_post_message(HOST_WM_KEYDOWN, 'Q', host_key_lparam(1, 0x10, false, false, false));
  EXPECT_EQ(pump_messages(), 0);
  EXPECT_EQ(Exit_Code, 5);
  // The pump stops at the quit: the key behind it stays queued.
  EXPECT_EQ(key_available(), 0);
  // A later call keeps answering 0 once the quit has been seen.
  EXPECT_EQ(pump_messages(), 0);
}

// All four messages are queued before the pump starts, so the two B keys can differ only if the
// Shift state is applied message by message.
TEST_F(Keys, PumpDispatchesKeysWithTheStateTheyWereSentWith) {
  host_post_message(HOST_WM_KEYDOWN, HOST_VK_SHIFT, host_key_lparam(1, 0x2A, false, false, false));
  host_post_message(HOST_WM_KEYDOWN, 'B', host_key_lparam(1, 0x30, false, false, false));
  host_post_message(HOST_WM_KEYUP, HOST_VK_SHIFT, host_key_lparam(1, 0x2A, false, false, true));
  host_post_message(HOST_WM_KEYDOWN, 'B', host_key_lparam(1, 0x30, false, false, false));
  i32 before = Pump_Count;
  EXPECT_EQ(pump_messages(), 1);
  EXPECT_EQ(Pump_Count, before + 1);
  EXPECT_EQ(drain(), (std::vector<i32>{'B', 'b'}));
  // A lower bound, because the counter is not reset here and may include earlier messages.
  EXPECT_GE(Window_Message_Count, 4);
}

std::vector<uint32_t> Seen_Messages;
// Starts at a value that is neither 0 nor 1, so an inner call that never happened cannot pass for
// a result.
i32 Inner_Pump_Result = -5;
// Calls the pump from inside a dispatch, for the first message only, then lets the default
// procedure finish the message.
intptr_t reentering_proc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  Seen_Messages.push_back(message);
  if (Seen_Messages.size() == 1) Inner_Pump_Result = pump_messages();
  return host_default_window_proc(message, wparam, lparam);
}

// The fixture's window is replaced because this test needs its own window procedure. The list is
// cleared first, since the procedure re-enters only when it holds one message.
TEST_F(Keys, APumpInsideThePumpReturnsAtOnce) {
  host_headless_reset();
  Seen_Messages.clear();
  ASSERT_EQ(host_create_window("Korvane", 640, 480, reentering_proc), 1);
  host_post_message(HOST_WM_PAINT, 0, 0);
  host_post_message(HOST_WM_ERASEBKGND, 0, 0);
  i32 before = Pump_Count;
  EXPECT_EQ(pump_messages(), 1);
  EXPECT_EQ(Inner_Pump_Result, 1);
  // The inner call took no message; the outer one dispatched both in order.
  EXPECT_EQ(Seen_Messages, (std::vector<uint32_t>{HOST_WM_PAINT, HOST_WM_ERASEBKGND}));
  EXPECT_EQ(Pump_Count, before);   // one up for the pump, one down for the refused re-entry
}

}  // namespace
