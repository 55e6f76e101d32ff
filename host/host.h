// The platform layer under the game: window and message queue, keyboard,
// pointer, clock and periodic timer, joysticks, display surfaces, sound
// buffer and a few odds and ends. Two back ends implement it: SDL (the game)
// and headless (unit tests). Nothing outside host/ sees SDL.
#pragma once
#include <cstdint>
#include <cstddef>

// ---------------------------------------------------------------- results
// Success is 0. Every other result and capability flag has a name in
// host_result_name(); the error-name and dump routines read that table.
enum HostResult : int32_t {
  HOST_OK = 0,
  HOST_ERR_GENERIC = 1,
  HOST_ERR_INVALID_PARAMS = 2,
  HOST_ERR_OUT_OF_MEMORY = 3,
  HOST_ERR_UNSUPPORTED = 4,
  HOST_ERR_NO_DEVICE = 5,
  HOST_ERR_SURFACE_LOST = 6,
  HOST_ERR_WAS_STILL_DRAWING = 7,
  HOST_ERR_SURFACE_BUSY = 8,
  HOST_ERR_NOT_LOCKED = 9,
  HOST_ERR_LOCKED = 10,
  HOST_ERR_UNSUPPORTED_MODE = 11,
  HOST_ERR_NO_EXCLUSIVE_MODE = 12,
  HOST_ERR_OUT_OF_VIDEO_MEMORY = 13,
  HOST_ERR_NO_SOUND_DEVICE = 14,
  HOST_ERR_BAD_FORMAT = 15,
  HOST_ERR_NOT_INITIALIZED = 16,
  HOST_ERR_ALREADY_INITIALIZED = 17,
  HOST_ERR_BUFFER_LOST = 18,
  HOST_RESULT_COUNT
};
const char *host_result_name(int32_t result);   // "HOST_OK", ...; unknown: "UNKNOWN"

// ---------------------------------------------------------------- back end
enum HostBackend { HOST_BACKEND_SDL = 0, HOST_BACKEND_HEADLESS = 1 };
// Chooses the back end; call before anything else (default SDL). Tests call
// host_select_backend(HOST_BACKEND_HEADLESS) then host_headless_reset().
void host_select_backend(HostBackend backend);
HostBackend host_backend();
void host_shutdown();                       // closes window, audio, joysticks

// ---------------------------------------------------------------- messages
// Windows-style message numbers, so the window procedure reads as its
// callers expect.
enum : uint32_t {
  HOST_WM_NULL = 0x0000, HOST_WM_CREATE = 0x0001, HOST_WM_DESTROY = 0x0002,
  HOST_WM_MOVE = 0x0003, HOST_WM_SIZE = 0x0005, HOST_WM_ACTIVATE = 0x0006,
  HOST_WM_SETFOCUS = 0x0007, HOST_WM_KILLFOCUS = 0x0008,
  HOST_WM_PAINT = 0x000F, HOST_WM_CLOSE = 0x0010, HOST_WM_QUIT = 0x0012,
  HOST_WM_ERASEBKGND = 0x0014, HOST_WM_ACTIVATEAPP = 0x001C,
  HOST_WM_SETCURSOR = 0x0020, HOST_WM_NCPAINT = 0x0085,
  HOST_WM_KEYDOWN = 0x0100, HOST_WM_KEYUP = 0x0101, HOST_WM_CHAR = 0x0102,
  HOST_WM_SYSKEYDOWN = 0x0104, HOST_WM_SYSKEYUP = 0x0105, HOST_WM_SYSCHAR = 0x0106,
  HOST_WM_SYSCOMMAND = 0x0112, HOST_WM_MOUSEMOVE = 0x0200,
  HOST_WM_LBUTTONDOWN = 0x0201, HOST_WM_LBUTTONUP = 0x0202, HOST_WM_LBUTTONDBLCLK = 0x0203,
  HOST_WM_RBUTTONDOWN = 0x0204, HOST_WM_RBUTTONUP = 0x0205, HOST_WM_RBUTTONDBLCLK = 0x0206,
  HOST_WM_MBUTTONDOWN = 0x0207, HOST_WM_MBUTTONUP = 0x0208, HOST_WM_MBUTTONDBLCLK = 0x0209,
  HOST_WM_MOVING = 0x0216,
};
// Button-state bits in wParam of mouse messages.
enum : uint32_t { HOST_MK_LBUTTON = 0x01, HOST_MK_RBUTTON = 0x02, HOST_MK_SHIFT = 0x04,
                  HOST_MK_CONTROL = 0x08, HOST_MK_MBUTTON = 0x10 };

struct HostMessage {
  uint32_t message;
  uintptr_t wparam;
  intptr_t lparam;
  uint32_t time_ms;
};
// Key lParam: bits 0..15 repeat count, 16..23 scan code, 24 extended,
// 29 Alt held, 30 previous state, 31 transition (up). Mouse lParam: x | y << 16.
inline intptr_t host_key_lparam(uint32_t repeat, uint32_t scan, bool extended, bool alt, bool up) {
  return (intptr_t)((repeat & 0xFFFFu) | ((scan & 0xFFu) << 16) | (extended ? 1u << 24 : 0u) |
                    (alt ? 1u << 29 : 0u) | (up ? (3u << 30) : 0u));
}
inline intptr_t host_mouse_lparam(int x, int y) { return (intptr_t)(uint32_t)((x & 0xFFFF) | ((y & 0xFFFF) << 16)); }

typedef intptr_t (*HostWindowProc)(uint32_t message, uintptr_t wparam, intptr_t lparam);

// Creates the main window (the SDL back end: resizable, the picture scaled
// to fill the window's 4:3 box). Returns 0 on failure (no video device, or failure
// injected with host_fail_next_window()).
// On SDL the procedure is sent HOST_WM_ACTIVATEAPP (1) as the window comes
// up active; focus changes later post it again (wparam 1 or 0).
int host_create_window(const char *caption, int width, int height, HostWindowProc proc);
int host_window_exists();
void host_destroy_window();                 // sends HOST_WM_DESTROY to the procedure, then closes
void host_set_fullscreen(int on);           // desktop full screen, never a monitor mode change

// Queue. peek never blocks; get blocks until a message arrives (quit included).
// Both return 1 when a message was delivered, 0 when none, -1 on error.
// Headless, nothing can arrive while waiting: get returns 0 on an empty
// queue and host_wait_message returns at once.
int host_peek_message(HostMessage *msg, int remove);
int host_get_message(HostMessage *msg);
void host_post_message(uint32_t message, uintptr_t wparam, intptr_t lparam);
void host_post_quit(int32_t code);          // HOST_WM_QUIT with wparam = code
// Translate adds a HOST_WM_CHAR (HOST_WM_SYSCHAR for a system key) for a
// key-down that makes a character; it is the next message taken.
void host_translate_message(const HostMessage *msg);
intptr_t host_dispatch_message(const HostMessage *msg);
// Default procedure: Alt+F4 (system key down of VK 115) sends HOST_WM_CLOSE;
// HOST_WM_CLOSE destroys the window.
intptr_t host_default_window_proc(uint32_t message, uintptr_t wparam, intptr_t lparam);
// Blocks until a message is waiting or timeout_ms passes (-1 forever).
void host_wait_message(int timeout_ms);
// 1 while a key or click may still arrive: a window someone can use (not
// headless, not a driver that shows nothing), messages queued, or events of
// a script played on the clock still to come. A wait for input that finds 0
// here would never end.
int host_input_can_come();

// ---------------------------------------------------------------- keyboard
// Virtual keys are Windows numbers (letters 'A'..'Z', digits '0'..'9',
// VK_F1 = 112, VK_NUMPAD0 = 96, ...).
enum : int {
  HOST_VK_BACK = 8, HOST_VK_TAB = 9, HOST_VK_CLEAR = 12, HOST_VK_RETURN = 13,
  HOST_VK_SHIFT = 16, HOST_VK_CONTROL = 17, HOST_VK_MENU = 18, HOST_VK_PAUSE = 19,
  HOST_VK_CAPITAL = 20, HOST_VK_ESCAPE = 27, HOST_VK_SPACE = 32, HOST_VK_PRIOR = 33,
  HOST_VK_NEXT = 34, HOST_VK_END = 35, HOST_VK_HOME = 36, HOST_VK_LEFT = 37,
  HOST_VK_UP = 38, HOST_VK_RIGHT = 39, HOST_VK_DOWN = 40, HOST_VK_SNAPSHOT = 44,
  HOST_VK_INSERT = 45, HOST_VK_DELETE = 46, HOST_VK_NUMPAD0 = 96,
  HOST_VK_MULTIPLY = 106, HOST_VK_ADD = 107, HOST_VK_SEPARATOR = 108,
  HOST_VK_SUBTRACT = 109, HOST_VK_DECIMAL = 110, HOST_VK_DIVIDE = 111,
  HOST_VK_F1 = 112, HOST_VK_F4 = 115, HOST_VK_F10 = 121, HOST_VK_F11 = 122, HOST_VK_F12 = 123, HOST_VK_F24 = 135,
  HOST_VK_NUMLOCK = 144, HOST_VK_SCROLL = 145, HOST_VK_LSHIFT = 160, HOST_VK_RSHIFT = 161,
  HOST_VK_LCONTROL = 162, HOST_VK_RCONTROL = 163, HOST_VK_LMENU = 164, HOST_VK_RMENU = 165,
  HOST_VK_OEM_1 = 186, HOST_VK_OEM_PLUS = 187, HOST_VK_OEM_COMMA = 188, HOST_VK_OEM_MINUS = 189,
  HOST_VK_OEM_PERIOD = 190, HOST_VK_OEM_2 = 191, HOST_VK_OEM_3 = 192, HOST_VK_OEM_4 = 219,
  HOST_VK_OEM_5 = 220, HOST_VK_OEM_6 = 221, HOST_VK_OEM_7 = 222, HOST_VK_OEM_102 = 226,
  HOST_VK_PACKET = 231,   // a typed character no key makes (scripted text)
};
// Key state as the message last taken from the queue saw it: bit 0x8000 held,
// bit 0x0001 toggled (Caps Lock, Num Lock).
int16_t host_key_state(int vk);
// Held right now (asynchronous query).
int host_key_held(int vk);
// The character the keyboard layout makes of this key-down, in the
// Windows-1252 set: 0..255, or -1 for none or a dead key, -2 for two
// characters. Composed characters arrive on the key-down that completes them.
int host_key_character(int vk, int scan);
// Whole keyboard state readable: 1, else 0 (the caller reports -1 then).
int host_keyboard_state_ok();

// ---------------------------------------------------------------- pointer
void host_show_cursor(int show);
void host_warp_pointer(int x, int y);       // picture pixels
int host_mouse_buttons();                   // number of buttons (0 when none)
void host_get_pointer(int *x, int *y);      // picture pixels, clamped

// ---------------------------------------------------------------- time
uint32_t host_clock_ms();                   // monotonic; headless: +1 at every read
void host_sleep_ms(uint32_t ms);            // headless: advances the manual clock
typedef void (*HostTimerProc)(uint32_t timer_id, uint32_t ticks);
// Calls proc once per period on its own thread at absolute deadlines; ticks
// is the number of periods that elapsed since the previous call (>= 1: a late
// wake counts every missed period, never a burst of calls). Returns the id
// (>= 1) or 0 on failure.
uint32_t host_timer_start(uint32_t period_ms, HostTimerProc proc);
void host_timer_kill(uint32_t timer_id);    // waits until a running call has returned
int host_timer_resolution_ok(uint32_t period_ms);  // 1 when the period can be served

// ---------------------------------------------------------------- joystick
struct HostJoyCaps {
  char name[64];
  int axes;      // 2..6
  int buttons;
  int has_z, has_r, has_u, has_v, has_pov;
};
struct HostJoyState {
  int x, y, z, r, u, v;   // 0..99, 50 centre
  uint32_t buttons;       // bit n: button n held
  int pov;                // hundredths of a degree, -1 centred
};
int host_joystick_count();
int host_joystick_caps(int index, HostJoyCaps *caps);    // 1 / 0
int host_joystick_state(int index, HostJoyState *state); // 1 / 0 (unplugged)

// ---------------------------------------------------------------- display
struct HostDisplayDevice { char description[96]; char driver[64]; };
int host_display_device_count();            // 1..4 on SDL; headless: settable
int host_display_device(int index, HostDisplayDevice *dev);
struct HostDisplayMode { int width, height, bits; };
int host_display_mode_count();
int host_display_mode(int index, HostDisplayMode *mode);

struct HostPixelFormat { uint32_t bits, red_mask, green_mask, blue_mask, alpha_mask; };
typedef struct HostSurface HostSurface;     // opaque
struct HostSurfaceDesc {
  int width, height;
  int32_t pitch;                            // bytes a row
  void *memory;                             // set by lock, else null
  HostPixelFormat format;
  uint32_t caps;                            // HOST_SURF_* bits
};
enum : uint32_t { HOST_SURF_PRIMARY = 0x200, HOST_SURF_BACKBUFFER = 0x4, HOST_SURF_FLIP = 0x10,
                  HOST_SURF_VIDEOMEMORY = 0x4000, HOST_SURF_SYSTEMMEMORY = 0x800,
                  HOST_SURF_3DDEVICE = 0x2000, HOST_SURF_TEXTURE = 0x1000 };

// Opens the display on a device (0 = default). Fails with HOST_ERR_NO_DEVICE
// when no display can be had or a failure was injected.
int32_t host_display_open(int device);
void host_display_close();                  // releases every surface
int host_display_is_open();
// Sets the presented picture size, 16 bits a pixel. The SDL back end uses
// the 5-6-5 layout; headless uses 5-5-5 unless host_headless_set_565(1).
int32_t host_display_set_mode(int width, int height);
// Primary surface with one attached back buffer of the mode's size.
int32_t host_create_flipping_surfaces(HostSurface **primary, HostSurface **back);
// Off-screen surface (textures, captures).
int32_t host_create_surface(int width, int height, uint32_t caps, HostSurface **surface);
void host_release_surface(HostSurface *surface);
int32_t host_surface_desc(HostSurface *surface, HostSurfaceDesc *desc);
int32_t host_surface_lock(HostSurface *surface, HostSurfaceDesc *desc);
int32_t host_surface_unlock(HostSurface *surface);
// Fills [x1, x2) x [y1, y2) with a 16-bit colour; rect null = whole surface.
struct HostRect { int left, top, right, bottom; };
int32_t host_surface_fill(HostSurface *surface, const HostRect *rect, uint16_t color);
// Copies src rect onto dst at (dx, dy); src rect null = whole surface.
int32_t host_surface_blit(HostSurface *dst, int dx, int dy, HostSurface *src, const HostRect *srect);
// Shows the back buffer: the two pages exchange their contents, so the back
// buffer then holds the picture that was in front (presented on SDL).
int32_t host_surface_flip(HostSurface *primary);
int32_t host_surface_restore(HostSurface *surface);
int host_surface_is_lost(HostSurface *surface);

// ---------------------------------------------------------------- sound
// One looping ring in the chosen format that the mixer locks and writes; the
// device (the SDL callback, or host_headless_consume_sound) plays it and
// moves the play position. With KORVANE_SOUND_CAPTURE=FILE.wav every byte
// the device consumes is also written to that WAV file.
enum : uint32_t {
  HOST_SOUND_CAP_MONO = 1, HOST_SOUND_CAP_STEREO = 2, HOST_SOUND_CAP_8BIT = 4, HOST_SOUND_CAP_16BIT = 8,
};
constexpr uint32_t HOST_SOUND_CHUNK_BYTES = 2048;   // the most the device takes at once
int32_t host_sound_create();                // the output device; HOST_ERR_NO_SOUND_DEVICE when none
uint32_t host_sound_caps();                 // HOST_SOUND_CAP_* of the device; 0 before create
int32_t host_sound_open(int channels, int rate, int bits, uint32_t buffer_bytes);
void host_sound_close();
int host_sound_is_open();
int32_t host_sound_lock(uint32_t offset, uint32_t bytes, void **p1, uint32_t *n1, void **p2, uint32_t *n2);
int32_t host_sound_unlock();
int32_t host_sound_play();                  // starts the loop
int32_t host_sound_stop();
int32_t host_sound_set_position(uint32_t bytes);   // under the device's lock
int32_t host_sound_restore();               // after HOST_ERR_BUFFER_LOST
uint32_t host_sound_position();             // play position in bytes in the loop
// 0 when the capture that KORVANE_SOUND_CAPTURE asks for could not be
// created or written since the device was last opened (its close included).
int host_sound_capture_ok();

// ---------------------------------------------------------------- other
void host_message_box(const char *text, const char *caption);
void host_debug_output(const char *text);   // stderr
// Fatal signals (segfault, bus error, illegal instruction, FPE, abort) call
// the handler with the signal number and faulting address; it must be
// async-signal-safe and must not return.
typedef void (*HostFatalHandler)(int signal, uintptr_t address);
void host_set_fatal_handler(HostFatalHandler handler);
// Process memory limits: 1 and the values when known, else 0.
int host_working_set(long *min_bytes, long *max_bytes);

// ---------------------------------------------------------------- scripted input
// When the environment variable KORVANE_SCRIPT names a file, the SDL back end
// replays its events (README: "Scripted runs"); host_script_start() marks the
// start of the main loop (times count from there). When the script is
// exhausted the host posts the quit message.
void host_script_start();
int host_script_active();
// 1 when KORVANE_SCRIPT named a file that could not be read (said on stderr).
int host_script_failed();
// The bad lines (skipped) of the script read last.
int host_script_bad_lines();
// A script run on simulated time (kvtool sim): read a file (bad lines are
// reported on stderr and skipped; 0 when unreadable), then deliver the
// events due by a time in ms. No quit follows the last event, and the
// message pump neither starts nor delivers it.
int host_script_open(const char *path);
void host_script_deliver_until(uint32_t ms);

// ---------------------------------------------------------------- headless controls (tests)
void host_headless_reset();                 // empty queue, keys up, clock 0, no failures
// Input may still come: a test posts it from a thread of its own.
void host_headless_set_input_pending(int on);
void host_headless_set_clock(uint32_t ms);
void host_headless_set_clock_step(uint32_t ms_per_read);  // default 1
void host_headless_key(int vk, int down);   // set held state
void host_headless_set_toggle(int vk, int on);
void host_headless_set_character(int vk, int character);  // what host_key_character returns
void host_headless_fail_next_window();
void host_headless_fail_display_open(int on);
void host_headless_fail_display_device(int index, int on);  // that device will not open
void host_headless_fail_set_mode(int on);          // set_mode gives HOST_ERR_UNSUPPORTED_MODE
void host_headless_set_pitch(int32_t bytes);       // surface pitch (0: width * 2)
void host_headless_set_mouse_buttons(int count);   // default 3
void host_headless_set_565(int on);
// Injects result for the next n lock/blit/flip/fill calls on a surface kind
// (primary or back buffer); HOST_ERR_SURFACE_LOST marks the surface lost
// until restored; fail_restore makes restores fail.
void host_headless_inject(uint32_t surface_caps, int32_t result, int count);
void host_headless_fail_restore(int on);
void host_headless_set_display_devices(int count);   // up to 8 names, for list tests
int host_headless_timer_fire(uint32_t ticks);        // calls the timer proc on this thread; 0 when none
void host_headless_set_joysticks(int count, const HostJoyCaps *caps);
void host_headless_set_joystick_state(int index, const HostJoyState *state);
void host_headless_fail_sound(int on);              // no sound device
void host_headless_set_sound_caps(uint32_t caps);   // default: every HOST_SOUND_CAP_*
// The ring is lost (lock, play and set_position give HOST_ERR_BUFFER_LOST)
// until a restore; fail_restore makes restores fail.
void host_headless_lose_sound(int on);
void host_headless_fail_sound_restore(int on);
void host_headless_set_sound_position(uint32_t bytes);
// Consumes bytes of the ring as the device does (in chunks, captured).
void host_headless_consume_sound(uint32_t bytes);
// Front surface contents after the last flip/blit to the primary.
const uint16_t *host_headless_front(int *width, int *height, int *pitch_pixels);
// Called after each present with the new front in place (null: none); the
// headless simulation writes its pictures of presented screens from it.
void host_headless_set_present_hook(void (*hook)());

// ---------------------------------------------------------------- network
// Non-blocking IPv4 UDP. Addresses and ports are in host byte order. Every
// call returns HOST_NET_OK, HOST_NET_AGAIN (nothing now: no datagram
// waiting, the send buffer full, a peer unreachable for the moment) or
// HOST_NET_FAILED (the call failed for good); after a failure,
// host_net_error() gives the system's number and text.
enum : int32_t { HOST_NET_OK = 0, HOST_NET_AGAIN = 1, HOST_NET_FAILED = 2 };
struct HostNetAddress {
  uint32_t ip;
  uint16_t port;
};
// A socket bound to the address; *handle is >= 0 on success.
int32_t host_udp_open(HostNetAddress local, int *handle);
void host_udp_close(int handle);
int32_t host_udp_send(int handle, HostNetAddress to, const void *data, size_t size);
// One waiting datagram: its first capacity bytes go to data, *size is its
// whole length (larger than capacity when it was cut).
int32_t host_udp_receive(int handle, HostNetAddress *from, void *data, size_t capacity, size_t *size);
// The number and text of the last failure of the calls above.
int host_net_error(const char **text);
