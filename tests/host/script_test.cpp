// Scripted input: the line parser and the replay, on the manual clock.
#include "host/host.h"
#include "host/host_internal.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

// Tests scripted input in two layers: first the parser that turns one line of text into a timed
// event, then the replay that feeds such events into the headless queue. The replay tests write a
// script to a temporary file, load it, start it and pump messages while a manual clock advances.
// Event times count from the start call, so loading alone delivers nothing. A second route, open
// followed by deliver-until, runs the same script on simulated time, where shots and waits have no
// effect. The last tests also use the display surfaces and real files on disk.
TEST(HostScriptParse, GoodLines) {
  HostScriptEvent e;
  char err[96];
  EXPECT_EQ(host_script_parse_line("", &e, err, sizeof err), 0);
  EXPECT_EQ(host_script_parse_line("   \t", &e, err, sizeof err), 0);
  EXPECT_EQ(host_script_parse_line("# comment", &e, err, sizeof err), 0);
  EXPECT_EQ(host_script_parse_line("  # indented comment\r", &e, err, sizeof err), 0);

  ASSERT_EQ(host_script_parse_line("1000 key down 18", &e, err, sizeof err), 1);
  EXPECT_EQ(e.time_ms, 1000u);
  EXPECT_EQ(e.kind, HOST_SCRIPT_KEY_DOWN);
  EXPECT_EQ(e.a, 18);
  // Key numbers may be decimal or hexadecimal, and 0x73 is 115; a trailing comment and the line
  // ending are dropped.
  ASSERT_EQ(host_script_parse_line("1020 key up 0x73   # F4\r\n", &e, err, sizeof err), 1);
  EXPECT_EQ(e.kind, HOST_SCRIPT_KEY_UP);
  EXPECT_EQ(e.a, 115);
  ASSERT_EQ(host_script_parse_line("5 text Hello, world # not a comment", &e, err, sizeof err), 1);
  EXPECT_EQ(e.kind, HOST_SCRIPT_TEXT);
  EXPECT_STREQ(e.text, "Hello, world # not a comment");
  // One blank separates the word text from its argument; further blanks belong to the text.
  ASSERT_EQ(host_script_parse_line("5 text  two spaces", &e, err, sizeof err), 1);
  EXPECT_STREQ(e.text, " two spaces");
  ASSERT_EQ(host_script_parse_line("6 text caf\xC3\xA9\r", &e, err, sizeof err), 1);
  EXPECT_STREQ(e.text, "caf\xE9");
  ASSERT_EQ(host_script_parse_line("7 mouse move 320 240", &e, err, sizeof err), 1);
  EXPECT_EQ(e.kind, HOST_SCRIPT_MOUSE_MOVE);
  EXPECT_EQ(e.a, 320);
  EXPECT_EQ(e.b, 240);
  // Words match in any case. Buttons are numbered 0 left, 1 right, 2 middle.
  ASSERT_EQ(host_script_parse_line("8 MOUSE Down Right", &e, err, sizeof err), 1);
  EXPECT_EQ(e.kind, HOST_SCRIPT_MOUSE_DOWN);
  EXPECT_EQ(e.a, 1);
  ASSERT_EQ(host_script_parse_line("9 mouse up middle", &e, err, sizeof err), 1);
  EXPECT_EQ(e.kind, HOST_SCRIPT_MOUSE_UP);
  EXPECT_EQ(e.a, 2);
  ASSERT_EQ(host_script_parse_line("10 SHOT Menu-1.BMP  # the name keeps its case\r", &e, err, sizeof err), 1);
  EXPECT_EQ(e.kind, HOST_SCRIPT_SHOT);
  EXPECT_STREQ(e.text, "Menu-1.BMP");
  ASSERT_EQ(host_script_parse_line("11 Wait go.now", &e, err, sizeof err), 1);
  EXPECT_EQ(e.kind, HOST_SCRIPT_WAIT);
  EXPECT_STREQ(e.text, "go.now");
}

TEST(HostScriptParse, BadLinesAreRefused) {
  // Besides unknown words and missing or surplus arguments, the rows mark the limits: a time must
  // fit 32 bits, key numbers 0 and 255 are refused, and text must be non-empty and representable
  // in Windows-1252.
  const char *bad[] = {
    "key down 18", "-5 key down 18", "10x key down 18", "99999999999 key down 18",
    "10 key", "10 key sideways 18", "10 key down", "10 key down 0", "10 key down 255",
    "10 key down 18 19", "10 key down 1e3", "10 text", "10 text ", "10 text \xD0\x96",
    "10 mouse move 5", "10 mouse move -1 5", "10 mouse move 5 70000", "10 mouse down thumb",
    "10 mouse", "10 jump 5", "10 shot", "10 shot   ", "10 shot # a comment", "10 shot a.bmp b.bmp",
    "10 wait", "10 wait # a comment", "10 wait a b",
  };
  for (const char *line : bad) {
    HostScriptEvent e;
    // Starting from an empty string makes the check below prove that the parser wrote a reason.
    char err[96] = "";
    EXPECT_EQ(host_script_parse_line(line, &e, err, sizeof err), -1) << line;
    EXPECT_NE(err[0], 0) << line;
  }
  std::string longer = "1 text " + std::string(300, 'x');
  HostScriptEvent e;
  EXPECT_EQ(host_script_parse_line(longer.c_str(), &e, nullptr, 0), -1);
  std::string long_name = "1 shot " + std::string(256, 'x');
  EXPECT_EQ(host_script_parse_line(long_name.c_str(), &e, nullptr, 0), -1);
  // 255 bytes is the longest name accepted; one more is refused rather than cut, since a shortened
  // path would name another file.
  EXPECT_EQ(host_script_parse_line(("1 shot " + std::string(255, 'x')).c_str(), &e, nullptr, 0), 1);
}

namespace {
std::vector<HostMessage> Log;
intptr_t proc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == HOST_WM_DESTROY) host_post_quit(0);
  return host_default_window_proc(message, wparam, lparam);
}

class HostScriptRun : public ::testing::Test {
protected:
  std::string path;
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    // With a step of 0 time stands still between calls, and the tests move it themselves through
    // host_headless_set_clock and host_sleep_ms.
    host_headless_set_clock_step(0);
    // mkstemp writes the chosen name over the Xs, so this must be a writable array and not a
    // literal.
    char name[] = "/tmp/kv_script_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path = name;
  }
  void TearDown() override {
    host_headless_reset();
    unlink(path.c_str());
  }
  void write(const char *text) {
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  }
  // Empties the queue before looking at the clock, so that events due exactly at the end time are
  // still returned. Time moves in 5 ms steps: from 1495, run_until(1505) pumps at 1495, 1500 and
  // 1505, and a key due at 1500 is stamped 1500.
  std::vector<HostMessage> run_until(uint32_t ms) {
    std::vector<HostMessage> out;
    HostMessage m;
    for (;;) {
      while (host_peek_message(&m, 1) == 1) {
        out.push_back(m);
        host_translate_message(&m);
        host_dispatch_message(&m);
      }
      if (host_clock_ms() >= ms) return out;
      host_sleep_ms(5);
    }
  }
};
}

TEST_F(HostScriptRun, AltF4ClosesTheWindowThenQuit) {
  // 18 is Alt and 115 is F4. The unreadable line is passed over and loading still returns 1.
  write("# close\n1000 key down 18\n1010 key down 115\nbogus line\n1020 key up 115\n1030 key up 18\n");
  ASSERT_EQ(host_create_window("Korvane", 640, 480, proc), 1);
  ASSERT_EQ(host_script_load_file(path.c_str()), 1);
  EXPECT_EQ(host_script_active(), 1);
  // Starting at 500 tells script time from clock time: the key at 1000 must arrive at 1500.
  host_headless_set_clock(500);
  host_script_start();
  std::vector<HostMessage> got = run_until(1495);      // 995 ms of script time
  EXPECT_TRUE(got.empty());
  got = run_until(1505);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, (uint32_t)HOST_WM_SYSKEYDOWN);
  EXPECT_EQ(got[0].wparam, (uintptr_t)HOST_VK_MENU);
  EXPECT_EQ(got[0].time_ms, 1500u);
  EXPECT_EQ(host_window_exists(), 1);
  got = run_until(1515);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0].message, (uint32_t)HOST_WM_SYSKEYDOWN);
  EXPECT_EQ(got[0].wparam, (uintptr_t)HOST_VK_F4);
  EXPECT_EQ((got[0].lparam >> 16) & 0xFF, 0x3E);
  EXPECT_EQ(host_window_exists(), 0);
  EXPECT_EQ(got[1].message, (uint32_t)HOST_WM_QUIT);   // from the procedure's destroy
  // The host's own quit comes only after the grace that follows the last event.
  got = run_until(1700);
  for (const HostMessage &m : got) EXPECT_NE(m.message, (uint32_t)HOST_WM_QUIT);
  got = run_until(1800);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().message, (uint32_t)HOST_WM_QUIT);
  EXPECT_EQ(got.back().wparam, 0u);
  got = run_until(2500);
  EXPECT_TRUE(got.empty());                             // posted once
}

TEST_F(HostScriptRun, TextTypesKeysWithShiftAndCharacters) {
  write("0 text aB\xC3\xA9\n10 mouse move 700 20\n20 mouse down left\n");
  ASSERT_EQ(host_script_load_file(path.c_str()), 1);
  host_script_start();
  std::vector<HostMessage> got = run_until(30);
  std::vector<uint32_t> msgs;
  std::vector<uintptr_t> params;
  for (const HostMessage &m : got) { msgs.push_back(m.message); params.push_back(m.wparam); }
  // Shift is pressed and released around B and makes no character. The e-acute has no US key, so
  // it travels as HOST_VK_PACKET with its byte in the character message.
  std::vector<uint32_t> want = {
    HOST_WM_KEYDOWN, HOST_WM_CHAR, HOST_WM_KEYUP,                                     // a
    HOST_WM_KEYDOWN, HOST_WM_KEYDOWN, HOST_WM_CHAR, HOST_WM_KEYUP, HOST_WM_KEYUP,     // Shift B
    HOST_WM_KEYDOWN, HOST_WM_CHAR, HOST_WM_KEYUP,                                     // e-acute
    HOST_WM_MOUSEMOVE, HOST_WM_LBUTTONDOWN};
  // Must stop the test on a mismatch, because got[11], the mouse move after 3 + 5 + 3 key
  // messages, is read below.
  ASSERT_EQ(msgs, want);
  std::vector<uintptr_t> want_params = {'A', 'a', 'A', HOST_VK_SHIFT, 'B', 'B', 'B', HOST_VK_SHIFT,
                                        HOST_VK_PACKET, 0xE9, HOST_VK_PACKET, 0, HOST_MK_LBUTTON};
  EXPECT_EQ(params, want_params);
  EXPECT_EQ(got[11].lparam, host_mouse_lparam(639, 20));
}

TEST_F(HostScriptRun, ScriptKeyDownMakesItsCharacter) {
  // 16 is Shift and 49 is the 1 key. The script supplies the character a US layout would make, so
  // the same replay gives 'a' without Shift and '!' with it.
  write("0 key down 65\n0 key up 65\n0 key down 16\n0 key down 49\n");
  ASSERT_EQ(host_script_load_file(path.c_str()), 1);
  host_script_start();
  HostMessage m;
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  EXPECT_EQ(host_key_character('A', 0x1E), 'a');
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  EXPECT_EQ(m.wparam, (uintptr_t)'1');
  EXPECT_EQ(host_key_character('1', 0x02), '!');
}

TEST_F(HostScriptRun, MissingFileAndNoStart) {
  EXPECT_EQ(host_script_load_file("/nonexistent/kv_script"), 0);
  EXPECT_EQ(host_script_active(), 0);
  write("0 key down 65\n");
  ASSERT_EQ(host_script_load_file(path.c_str()), 1);
  HostMessage m;
  EXPECT_EQ(host_peek_message(&m, 1), 0);     // times count from the start only
  host_script_start();
  EXPECT_EQ(host_peek_message(&m, 1), 1);
}

namespace {
// A file that can't be opened gives an empty result, which the shot tests use to show that nothing
// was written.
std::vector<uint8_t> read_all(const std::string &name) {
  std::vector<uint8_t> out;
  FILE *f = std::fopen(name.c_str(), "rb");
  if (!f) return out;
  // An int, not a char: a white picture is full of 0xFF bytes, which must stay distinct from EOF.
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back((uint8_t)c);
  std::fclose(f);
  return out;
}
// Reads four bytes, lowest first: 80 02 00 00 is 0x80 + (2 << 8) = 640. The top byte is cast first
// because shifting 0x80 or more by 24 doesn't fit a signed int. The caller makes sure at + 3 is
// inside b.
uint32_t le32(const std::vector<uint8_t> &b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
// Fills the back buffer with colour(x, y) and flips it to the front.
void present(HostSurface *primary, HostSurface *back, uint16_t (*colour)(int, int)) {
  HostSurfaceDesc d;
  // The lock supplies memory and pitch. Rows are stepped in bytes by pitch, which may exceed width
  // * 2, and the surface is unlocked before the flip.
  ASSERT_EQ(host_surface_lock(back, &d), HOST_OK);
  for (int y = 0; y < d.height; y++)
    for (int x = 0; x < d.width; x++) ((uint16_t *)((char *)d.memory + (size_t)y * d.pitch))[x] = colour(x, y);
  ASSERT_EQ(host_surface_unlock(back), HOST_OK);
  ASSERT_EQ(host_surface_flip(primary), HOST_OK);
}
}

// A shot writes the picture last presented as a 24-bit BMP, bottom row
// first; a shot before any picture, or to a folder that does not exist, is
// passed over and the script goes on.
TEST_F(HostScriptRun, ShotWritesThePresentedPicture) {
  char dir[] = "/tmp/kv_shots_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string a = std::string(dir) + "/a.bmp", b = std::string(dir) + "/b.bmp", early = std::string(dir) + "/early.bmp";
  // The times interleave with the two presents below: early before any picture, a after the first,
  // b after the second. The key at 30 shows that the bad folder at 20 didn't stop the script.
  std::string script = "0 shot " + early + "\n10 shot " + a + "\n20 shot " + std::string(dir) + "/no/such.bmp\n" +
                       "30 key down 65\n40 shot " + b + "\n";
  write(script.c_str());
  ASSERT_EQ(host_display_open(0), HOST_OK);
  ASSERT_EQ(host_display_set_mode(640, 480), HOST_OK);
  HostSurface *primary, *back;
  ASSERT_EQ(host_create_flipping_surfaces(&primary, &back), HOST_OK);
  ASSERT_EQ(host_script_load_file(path.c_str()), 1);
  host_script_start();
  run_until(5);
  // 5-5-5: red from x, green from y, blue 31 in the top-left corner only.
  present(primary, back, [](int x, int y) { return (uint16_t)((x % 32) << 10 | (y % 32) << 5 | (x == 0 && y == 0 ? 31 : 0)); });
  std::vector<HostMessage> got = run_until(35);
  ASSERT_FALSE(got.empty());                     // the key after the bad shot still came
  EXPECT_EQ(got[0].message, (uint32_t)HOST_WM_KEYDOWN);
  present(primary, back, [](int, int) { return (uint16_t)0x7FFF; });
  run_until(45);

  EXPECT_TRUE(read_all(early).empty());
  std::vector<uint8_t> f = read_all(a);
  // A row is 640 * 3 = 1920 bytes, already a multiple of four, so BMP adds no padding and the size
  // is 54 + 921600.
  ASSERT_EQ(f.size(), 54u + 640 * 480 * 3);
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  EXPECT_EQ(le32(f, 2), f.size());
  EXPECT_EQ(le32(f, 10), 54u);
  EXPECT_EQ(le32(f, 18), 640u);
  EXPECT_EQ(le32(f, 22), 480u);
  EXPECT_EQ(f[28], 24);
  // Turns picture coordinates into a file offset with the rows upside down: at(10, 479) is 54 + 30
  // = 84, while the top-left pixel sits at 919734. Each pixel is stored blue, green, red.
  auto at = [&](int x, int y) { return 54 + ((size_t)(479 - y) * 640 + x) * 3; };
  size_t corner = at(0, 0);
  EXPECT_EQ(f[corner], 255);                     // blue 31 widened
  EXPECT_EQ(f[corner + 1], 0);
  EXPECT_EQ(f[corner + 2], 0);
  size_t p = at(10, 479);                        // red 10, green 479 % 32 = 31
  EXPECT_EQ(f[p], 0);
  EXPECT_EQ(f[p + 1], 255);
  // Five bits widen to eight by 255 / 31, so red 10 becomes 82 and 31 becomes a full 255.
  EXPECT_EQ(f[p + 2], 10 * 255 / 31);
  std::vector<uint8_t> white = read_all(b);
  ASSERT_EQ(white.size(), f.size());
  EXPECT_EQ(white[at(300, 200)], 255);
  remove(a.c_str());
  remove(b.c_str());
  rmdir(dir);
}

// On simulated time (kvtool sim) a shot is read and passed over.
TEST_F(HostScriptRun, SimulatedTimeIgnoresShots) {
  char dir[] = "/tmp/kv_shots_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string a = std::string(dir) + "/a.bmp";
  write(("0 shot " + a + "\n5 key down 65\n").c_str());
  ASSERT_EQ(host_display_open(0), HOST_OK);
  ASSERT_EQ(host_display_set_mode(640, 480), HOST_OK);
  HostSurface *primary, *back;
  ASSERT_EQ(host_create_flipping_surfaces(&primary, &back), HOST_OK);
  // Presents a picture first, so that a missing file can't be explained by there being nothing to
  // write.
  ASSERT_EQ(host_surface_flip(primary), HOST_OK);
  ASSERT_EQ(host_script_open(path.c_str()), 1);
  host_script_deliver_until(10);
  HostMessage m;
  EXPECT_EQ(host_peek_message(&m, 1), 1);
  EXPECT_EQ(m.wparam, (uintptr_t)'A');
  EXPECT_TRUE(read_all(a).empty());
  rmdir(dir);
}

// A wait holds every later event, and the quit, until its file exists; the
// events after it keep their distance from that moment. Simulated time
// passes over it.
TEST_F(HostScriptRun, AWaitHoldsTheRestUntilItsFileExists) {
  char dir[] = "/tmp/kv_wait_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string go = std::string(dir) + "/go";
  write(("10 key down 65\n20 wait " + go + "\n120 key down 66\n").c_str());
  ASSERT_EQ(host_script_load_file(path.c_str()), 1);
  host_headless_set_clock(1000);
  host_script_start();
  // Reduces the messages to the letters of their key-downs, leaving characters and quits out of
  // the comparison.
  auto keys = [](const std::vector<HostMessage> &got) {
    std::string k;
    for (const HostMessage &m : got)
      if (m.message == HOST_WM_KEYDOWN) k += static_cast<char>(m.wparam);
    return k;
  };
  std::vector<HostMessage> got = run_until(1015);
  EXPECT_EQ(keys(got), "A");
  // Without the wait the key would be due at 1120 and the quit soon after; both must still be held
  // back nearly five seconds later.
  got = run_until(6000);
  EXPECT_TRUE(got.empty()) << "held: neither the key nor the quit";
  // The wait itself no longer counts, which leaves the key 66.
  EXPECT_EQ(host_script_events_left(), 1);
  EXPECT_GT(host_script_next_due_ms(), 0) << "a wait polls, it does not spin";
  FILE *f = std::fopen(go.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // Found within one poll, then 100 ms to the key.
  got = run_until(6090);
  EXPECT_TRUE(got.empty());
  got = run_until(6150);
  EXPECT_EQ(keys(got), "B");
  got = run_until(6500);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().message, (uint32_t)HOST_WM_QUIT);
  // Removed before the simulated pass, so that getting both keys there proves the wait was passed
  // over and not satisfied.
  remove(go.c_str());

  ASSERT_EQ(host_script_open(path.c_str()), 1);
  host_script_deliver_until(200);
  HostMessage m;
  got.clear();
  while (host_peek_message(&m, 1) == 1) got.push_back(m);
  EXPECT_EQ(keys(got), "AB");
  rmdir(dir);
}
