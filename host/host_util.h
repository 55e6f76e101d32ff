// Pure helpers of the host layer, apart so tests can check them without a
// window: timer tick counting, key mapping, character conversion, the
// letterbox, joystick axis scaling and the script line parser.
#pragma once
#include <cstdint>
#include <cstddef>

// Periodic timer: given the next absolute deadline and the time the thread
// woke, returns how many periods have elapsed (0 when woken early) and moves
// the deadline past now.
uint32_t host_timer_ticks_due(uint64_t *next_deadline, uint64_t now, uint32_t period);

// An SDL key (keycode and scancode, as SDL numbers them) as Windows sees it.
struct HostKeyMap { int vk; uint32_t scan; bool extended; };
// Letters follow the layout (keycode), other keys their place (scancode);
// the keypad gives digits with Num Lock on, else the cursor keys. Returns 1
// and fills map, or 0 for a key with no virtual key.
int host_map_sdl_key(int32_t sdl_keycode, int sdl_scancode, bool num_lock, HostKeyMap *map);
// Scan code and extended bit Windows gives a virtual key (US layout); 0 when
// unknown. Generic and left/right modifier keys both map.
int host_vk_scan(int vk, uint32_t *scan, bool *extended);

// One Unicode code point in Windows-1252, or -1 when the set has none.
int host_unicode_to_cp1252(uint32_t code_point);
// A UTF-8 text as Windows-1252: the single character (0..255), -1 when the
// text is empty or holds a character the set lacks, -2 for two or more.
int host_utf8_to_cp1252(const char *utf8);
// Decodes one UTF-8 sequence at *p (advancing it); invalid bytes give U+FFFD.
uint32_t host_utf8_next(const char **p);

// The key (US layout) that types a Windows-1252 character, and whether Shift
// is needed; 0 when no key does.
int host_char_key(int character, int *vk, bool *shift);

// The largest 4:3 rectangle inside a window, centred: where the picture is
// shown, whatever its own size (320 x 200 is shown at 4:3 too).
struct HostBox { int x, y, w, h; };
HostBox host_letterbox(int window_w, int window_h, int picture_w, int picture_h);
// The picture reaches its box in two steps: nearest upscaling by the largest
// whole multiple that fits the box (at least 1), then a linear scale of that
// to the box; sharp edges and even pixel widths. The size of the first step.
struct HostSize { int w, h; };
HostSize host_upscale_size(const HostBox &box, int picture_w, int picture_h);
// Window position to picture pixel, clamped to the picture; and back.
void host_window_to_picture(const HostBox &box, int picture_w, int picture_h, int wx, int wy, int *px, int *py);
void host_picture_to_window(const HostBox &box, int picture_w, int picture_h, int px, int py, int *wx, int *wy);

// SDL axis value (-32768..32767) to 0..99, 50 at rest.
int host_scale_axis(int value);
// SDL hat bits (up 1, right 2, down 4, left 8) to hundredths of a degree, -1 centred.
int host_hat_to_pov(int hat);

// ---------------------------------------------------------------- script
enum HostScriptKind { HOST_SCRIPT_KEY_DOWN, HOST_SCRIPT_KEY_UP, HOST_SCRIPT_TEXT,
                      HOST_SCRIPT_MOUSE_MOVE, HOST_SCRIPT_MOUSE_DOWN, HOST_SCRIPT_MOUSE_UP,
                      HOST_SCRIPT_SHOT, HOST_SCRIPT_WAIT };
struct HostScriptEvent {
  uint32_t time_ms;
  HostScriptKind kind;
  int a, b;              // key: vk; move: x, y; button: 0 left, 1 right, 2 middle
  char text[256];        // text: Windows-1252 bytes, 0-terminated; shot, wait: the file name
};
// Parses one line: 1 event, 0 nothing (blank or comment), -1 error (reason
// in error, up to error_size bytes).
int host_script_parse_line(const char *line, HostScriptEvent *event, char *error, size_t error_size);
