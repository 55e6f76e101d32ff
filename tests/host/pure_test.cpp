// Key mapping, Windows-1252, letterbox and axis scaling.
#include "host/host.h"
#include "host/host_internal.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

// SDL numbers (SDL_Scancode follows the USB usage table; keycodes of
// printable keys are their characters, others are scancode | 1 << 30).
namespace {
// Checks host conversions that are plain functions of their arguments: each test feeds literal
// inputs in and compares the results with expected values. Several tests keep their cases in a
// local table walked by a loop, so a new case is usually one more row. Nothing is shared between
// the tests, and none of them sets up a backend, a window or a clock. key_of builds the keycode of
// a key without a printable character by setting bit 30 over the scancode, so F1 with scancode 58
// becomes 0x4000003A.
constexpr int32_t key_of(int scancode) { return scancode | (1 << 30); }
}

TEST(HostKeyMap, TableOfKeys) {
  // Keycode and scancode can disagree, and the rows fix which one wins. A letter's vk follows the
  // keycode while scan follows the place: 'q' on scancode 4 gives 'Q' with 0x1E. A digit key
  // follows the place, so '&' on scancode 30 still gives '1'. num decides the keypad: scancode 93
  // is numpad 5 with it and HOST_VK_CLEAR without.
  struct Case { const char *name; int32_t keycode; int scancode; bool num; int vk; uint32_t scan; bool ext; } cases[] = {
    {"a", 'a', 4, false, 'A', 0x1E, false},
    {"z", 'z', 29, false, 'Z', 0x2C, false},
    {"q on AZERTY a-place", 'q', 4, false, 'Q', 0x1E, false},
    {"1", '1', 30, false, '1', 0x02, false},
    {"0", '0', 39, false, '0', 0x0B, false},
    {"AZERTY & on 1", '&', 30, false, '1', 0x02, false},
    {"return", '\r', 40, false, HOST_VK_RETURN, 0x1C, false},
    {"escape", 27, 41, false, HOST_VK_ESCAPE, 0x01, false},
    {"backspace", 8, 42, false, HOST_VK_BACK, 0x0E, false},
    {"tab", 9, 43, false, HOST_VK_TAB, 0x0F, false},
    {"space", ' ', 44, false, HOST_VK_SPACE, 0x39, false},
    {"minus", '-', 45, false, HOST_VK_OEM_MINUS, 0x0C, false},
    {"semicolon", ';', 51, false, HOST_VK_OEM_1, 0x27, false},
    {"AZERTY comma on m-place", ',', 16, false, HOST_VK_OEM_COMMA, 0x32, false},
    {"grave", '`', 53, false, HOST_VK_OEM_3, 0x29, false},
    {"caps", key_of(57), 57, false, HOST_VK_CAPITAL, 0x3A, false},
    {"F1", key_of(58), 58, false, HOST_VK_F1, 0x3B, false},
    {"F4", key_of(61), 61, false, HOST_VK_F4, 0x3E, false},
    {"F10", key_of(67), 67, false, 121, 0x44, false},
    {"F11", key_of(68), 68, false, HOST_VK_F11, 0x57, false},
    {"F12", key_of(69), 69, false, HOST_VK_F12, 0x58, false},
    {"insert", key_of(73), 73, false, HOST_VK_INSERT, 0x52, true},
    {"home", key_of(74), 74, false, HOST_VK_HOME, 0x47, true},
    {"page up", key_of(75), 75, false, HOST_VK_PRIOR, 0x49, true},
    {"delete", 127, 76, false, HOST_VK_DELETE, 0x53, true},
    {"end", key_of(77), 77, false, HOST_VK_END, 0x4F, true},
    {"page down", key_of(78), 78, false, HOST_VK_NEXT, 0x51, true},
    {"right", key_of(79), 79, false, HOST_VK_RIGHT, 0x4D, true},
    {"left", key_of(80), 80, false, HOST_VK_LEFT, 0x4B, true},
    {"down", key_of(81), 81, false, HOST_VK_DOWN, 0x50, true},
    {"up", key_of(82), 82, false, HOST_VK_UP, 0x48, true},
    {"keypad divide", key_of(84), 84, true, HOST_VK_DIVIDE, 0x35, true},
    {"keypad enter", key_of(88), 88, true, HOST_VK_RETURN, 0x1C, true},
    {"keypad 5 num", key_of(93), 93, true, HOST_VK_NUMPAD0 + 5, 0x4C, false},
    {"keypad 5 no num", key_of(93), 93, false, HOST_VK_CLEAR, 0x4C, false},
    {"keypad 8 no num", key_of(96), 96, false, HOST_VK_UP, 0x48, false},
    {"keypad 0 num", key_of(98), 98, true, HOST_VK_NUMPAD0, 0x52, false},
    {"keypad period num", key_of(99), 99, true, HOST_VK_DECIMAL, 0x53, false},
    {"left ctrl", key_of(224), 224, false, HOST_VK_CONTROL, 0x1D, false},
    {"left shift", key_of(225), 225, false, HOST_VK_SHIFT, 0x2A, false},
    {"left alt", key_of(226), 226, false, HOST_VK_MENU, 0x38, false},
    {"right ctrl", key_of(228), 228, false, HOST_VK_CONTROL, 0x1D, true},
    {"right shift", key_of(229), 229, false, HOST_VK_SHIFT, 0x36, false},
    {"right alt", key_of(230), 230, false, HOST_VK_MENU, 0x38, true},
  };
  for (const Case &c : cases) {
    HostKeyMap m;
    ASSERT_EQ(host_map_sdl_key(c.keycode, c.scancode, c.num, &m), 1) << c.name;
    EXPECT_EQ(m.vk, c.vk) << c.name;
    EXPECT_EQ(m.scan, c.scan) << c.name;
    EXPECT_EQ(m.extended, c.ext) << c.name;
  }
  HostKeyMap m;
  EXPECT_EQ(host_map_sdl_key(0, 0, false, &m), 0);
  EXPECT_EQ(host_map_sdl_key(key_of(300), 300, false, &m), 0);
}

TEST(HostCp1252, Utf8ToOneByte) {
  // The two failures differ: -1 means the input is empty, broken or outside the set, -2 that it
  // holds more than one character. By hand, C3 A9 decodes to (3 << 6) | 0x29 = 0xE9, but the
  // euro's U+20AC must be remapped to 0x80. C0 AF is a two-byte spelling of '/', which UTF-8
  // forbids.
  struct Case { const char *utf8; int want; } cases[] = {
    {"a", 'a'}, {"~", '~'}, {"\xC3\xA9", 0xE9},            // e-acute
    {"\xC2\xA7", 0xA7},                                     // section sign
    {"\xC2\xA0", 0xA0}, {"\xC3\xBF", 0xFF},
    {"\xE2\x82\xAC", 0x80},                                 // euro
    {"\xE2\x80\x9C", 0x93}, {"\xC5\xB8", 0x9F}, {"\xC5\x93", 0x9C},
    {"\xE2\x84\xA2", 0x99},                                 // trade mark
    {"\xC2\x81", -1},                                       // no character at 0x81
    {"\xD0\x96", -1},                                       // Cyrillic: not in the set
    {"\xF0\x9F\x98\x80", -1},                               // emoji
    {"ab", -2}, {"\xC3\xA9\xC3\xA9", -2},
    {"", -1}, {"\xC3", -1}, {"\xFF", -1}, {"\xC0\xAF", -1}, // broken and overlong
  };
  for (const Case &c : cases) EXPECT_EQ(host_utf8_to_cp1252(c.utf8), c.want) << c.utf8;
  EXPECT_EQ(host_utf8_to_cp1252(nullptr), -1);
  // Every code point of the set maps back to its own byte.
  for (int b = 0x20; b <= 0xFF; b++) {
    // Between 0x80 and 0x9F byte and code point differ, as with the euro at 0x80, so comparing b
    // with itself would be wrong there.
    if (b >= 0x7F && b < 0xA0) continue;
    EXPECT_EQ(host_unicode_to_cp1252((uint32_t)b), b);
  }
}

// The picture fills the window's 4:3 box: the largest 4:3 rectangle that
// fits, centred; on its way there it is first enlarged by the largest whole
// multiple that fits the box, so that the linear step only smooths.
TEST(HostLetterbox, ThePictureFillsTheFourThreeBoxOfTheWindow) {
  // want is the box in window pixels, up the enlarged picture. At 1366x768 the height limits: 768
  // * 4 / 3 = 1024 wide, with (1366 - 1024) / 2 = 171 on the left. At 1920x1080 the box is 1440
  // wide, so 640 fits twice but not three times. The multiple stays at one even when the box is
  // smaller than the picture or empty.
  struct Case { int ww, wh, pw, ph; HostBox want; HostSize up; } cases[] = {
    {640, 480, 640, 480, {0, 0, 640, 480}, {640, 480}},
    {1200, 700, 640, 480, {133, 0, 933, 700}, {640, 480}},      // 700 x 4 / 3 wide
    {1366, 768, 640, 480, {171, 0, 1024, 768}, {640, 480}},     // a laptop's full screen
    {1920, 1080, 640, 480, {240, 0, 1440, 1080}, {1280, 960}},  // twice, then to 1440
    {2560, 1440, 640, 480, {320, 0, 1920, 1440}, {1920, 1440}}, // three times fills it
    {800, 600, 640, 480, {0, 0, 800, 600}, {640, 480}},
    {600, 600, 640, 480, {0, 75, 600, 450}, {640, 480}},        // smaller: fit the width
    {400, 200, 640, 480, {67, 0, 266, 200}, {640, 480}},        // fit the height
    {1280, 960, 320, 200, {0, 0, 1280, 960}, {1280, 800}},      // 320x200 shown at 4:3
    {640, 480, 640, 400, {0, 0, 640, 480}, {640, 400}},
    {0, 0, 640, 480, {0, 0, 0, 0}, {640, 480}},
  };
  for (const Case &c : cases) {
    HostBox b = host_letterbox(c.ww, c.wh, c.pw, c.ph);
    EXPECT_EQ(b.x, c.want.x) << c.ww << "x" << c.wh;
    EXPECT_EQ(b.y, c.want.y) << c.ww << "x" << c.wh;
    EXPECT_EQ(b.w, c.want.w) << c.ww << "x" << c.wh;
    EXPECT_EQ(b.h, c.want.h) << c.ww << "x" << c.wh;
    // The box is 4:3 to the pixel it can be.
    if (b.h > 0) {
      // Cutting a side down to whole pixels moves the two products apart by less than 4: 266x200
      // gives 798 against 800.
      EXPECT_LE(std::abs(b.w * 3 - b.h * 4), 4) << c.ww << "x" << c.wh;
    }
    HostSize up = host_upscale_size(b, c.pw, c.ph);
    EXPECT_EQ(up.w, c.up.w) << c.ww << "x" << c.wh;
    EXPECT_EQ(up.h, c.up.h) << c.ww << "x" << c.wh;
  }
}

TEST(HostLetterbox, PointerMapsBothWaysAndClamps) {
  HostBox b = host_letterbox(1920, 1080, 640, 480);   // 240, 0, 1440 x 1080: 2.25 window pixels a pixel
  int x, y;
  host_window_to_picture(b, 640, 480, 240, 0, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Two window pixels into the box is 2 / 2.25 = 0.89, still picture pixel 0; at three, 1.33
  // reaches pixel 1.
  host_window_to_picture(b, 640, 480, 242, 2, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  host_window_to_picture(b, 640, 480, 243, 3, &x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  host_window_to_picture(b, 640, 480, 10, 540, &x, &y);    // in the black bar on the left
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 240);
  host_window_to_picture(b, 640, 480, 1919, 1079, &x, &y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
  // Rounding matters on the way back: picture pixel 1 starts at window x 242.25, and cutting that
  // to 242 would return 0. px % 480 keeps the row inside the picture, so 639 is paired with row
  // 159.
  for (int px : {0, 1, 100, 639}) {
    int wx, wy, bx, by;
    host_picture_to_window(b, 640, 480, px, px % 480, &wx, &wy);
    host_window_to_picture(b, 640, 480, wx, wy, &bx, &by);
    EXPECT_EQ(bx, px);
    EXPECT_EQ(by, px % 480);
  }
}

TEST(HostJoystickScale, AxesAndHat) {
  EXPECT_EQ(host_scale_axis(-32768), 0);
  EXPECT_EQ(host_scale_axis(0), 50);
  EXPECT_EQ(host_scale_axis(32767), 99);
  EXPECT_EQ(host_scale_axis(-99999), 0);
  // The last step compares 32232 with 33232, so the order is checked across the upper end of the
  // range too.
  for (int v = -32768; v < 32767; v += 1000) EXPECT_LE(host_scale_axis(v), host_scale_axis(v + 1000));
  // The hat is a bit set (up 1, right 2, down 4, left 8) and the answer is in hundredths of a
  // degree. 9 is up and left together, hence 31500; centred needs -1 because 0 already means up.
  EXPECT_EQ(host_hat_to_pov(0), -1);
  EXPECT_EQ(host_hat_to_pov(1), 0);
  EXPECT_EQ(host_hat_to_pov(2), 9000);
  EXPECT_EQ(host_hat_to_pov(4), 18000);
  EXPECT_EQ(host_hat_to_pov(8), 27000);
  EXPECT_EQ(host_hat_to_pov(9), 31500);
}

TEST(HostCharKey, UsLayout) {
  struct Case { int c, vk; bool shift; } cases[] = {
    {'a', 'A', false}, {'A', 'A', true}, {'5', '5', false}, {'%', '5', true},
    {' ', HOST_VK_SPACE, false}, {'?', HOST_VK_OEM_2, true}, {'\'', HOST_VK_OEM_7, false},
  };
  for (const Case &c : cases) {
    int vk;
    bool shift;
    ASSERT_EQ(host_char_key(c.c, &vk, &shift), 1) << c.c;
    EXPECT_EQ(vk, c.vk) << c.c;
    EXPECT_EQ(shift, c.shift) << c.c;
  }
  // No US key gives an e-acute, and with null outputs the refusal must come before anything is
  // stored.
  EXPECT_EQ(host_char_key(0xE9, nullptr, nullptr), 0);
}
