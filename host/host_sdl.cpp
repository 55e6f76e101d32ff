// SDL back end: the window, its events as Windows-style messages, the
// presented picture, joysticks and the audio device.
#include "host/host_internal.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
// Window, renderer and texture depend on one another in that order, so they are torn down in
// reverse. Their pointers are set to null on release, which lets the close functions run twice
// without harm.
SDL_Window *Window = nullptr;
SDL_Renderer *Renderer = nullptr;
SDL_Texture *Texture = nullptr;
int Texture_W = 0, Texture_H = 0;
// Not reset when the texture goes; it has meaning while Texture is non-null.
uint32_t Texture_Format = 0;
bool Have_Picture = false;            // the texture holds a presented frame
// Last activation state told to the program. Focus events that repeat this state post no message.
bool App_Active = false;
SDL_AudioDeviceID Audio_Device = 0;

constexpr int Max_Joysticks = 16;
// Handles by SDL device index, opened on demand by sdl_joystick_count and kept until sdl_shutdown.
SDL_Joystick *Joysticks[Max_Joysticks];

// A key-down waiting for the text event that may follow it.
struct PendingKey { bool waiting; HostKeyMap map; bool repeat; };
// SDL reports a key and its text as two events, while host_key_event takes both in one call, so
// one key-down is held back here until its text or some other event arrives.
PendingKey Pending = {false, {0, 0, false}, false};

// SDL falls back to drivers that show nothing when it finds no display;
// those count only when asked for by name (SDL_VIDEODRIVER=dummy).
bool video_ready() {
  // The driver test below is made when this function starts video, not on later calls.
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char *driver = SDL_GetCurrentVideoDriver();
  const char *asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  bool blind = !driver || !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy") ||
               !std::strcmp(driver, "evdev");
  // The hint may be a comma-separated list, hence the substring search: "x11,dummy" accepts dummy.
  // A refused driver is shut down again so that SDL_WasInit, which other functions here rely on,
  // does not report video as running.
  if (blind && !(asked && driver && std::strstr(asked, driver))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}
}

// ---------------------------------------------------------------- pure helpers
int host_map_sdl_key(int32_t keycode, int scancode, bool num_lock, HostKeyMap *map) {
  struct Entry { int vk; uint8_t scan; bool ext; };
  // Returns 1 so that a successful exit can fill the map and return in one statement. The pointer
  // is used when the lambda is called, which is after the null check.
  auto put = [map](int vk, uint32_t scan, bool ext) {
    map->vk = vk;
    map->scan = scan;
    map->extended = ext;
    return 1;
  };
  if (!map) return 0;
  // Physical places; the letters come first from the keycode below.
  static const uint8_t letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                          0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  // Indexed by scancode minus 30; SDL puts 0 after 9, so 0 is the last entry.
  static const uint8_t digit_scan[10] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B};  // 1..9, 0
  // SDL scancodes 40..56: Return .. Slash.
  static const Entry row40[17] = {
    {HOST_VK_RETURN, 0x1C, false}, {HOST_VK_ESCAPE, 0x01, false}, {HOST_VK_BACK, 0x0E, false}, {HOST_VK_TAB, 0x0F, false},
    {HOST_VK_SPACE, 0x39, false}, {HOST_VK_OEM_MINUS, 0x0C, false}, {HOST_VK_OEM_PLUS, 0x0D, false},
    {HOST_VK_OEM_4, 0x1A, false}, {HOST_VK_OEM_6, 0x1B, false}, {HOST_VK_OEM_5, 0x2B, false},
    {HOST_VK_OEM_5, 0x2B, false}, {HOST_VK_OEM_1, 0x27, false}, {HOST_VK_OEM_7, 0x28, false},
    {HOST_VK_OEM_3, 0x29, false}, {HOST_VK_OEM_COMMA, 0x33, false}, {HOST_VK_OEM_PERIOD, 0x34, false},
    {HOST_VK_OEM_2, 0x35, false}};
  // SDL scancodes 70..82: Print Screen .. Up.
  static const Entry row70[13] = {
    {HOST_VK_SNAPSHOT, 0x37, true}, {HOST_VK_SCROLL, 0x46, false}, {HOST_VK_PAUSE, 0x45, false},
    {HOST_VK_INSERT, 0x52, true}, {HOST_VK_HOME, 0x47, true}, {HOST_VK_PRIOR, 0x49, true},
    {HOST_VK_DELETE, 0x53, true}, {HOST_VK_END, 0x4F, true}, {HOST_VK_NEXT, 0x51, true},
    {HOST_VK_RIGHT, 0x4D, true}, {HOST_VK_LEFT, 0x4B, true}, {HOST_VK_DOWN, 0x50, true}, {HOST_VK_UP, 0x48, true}};
  // Keypad 1..9, 0, period (SDL scancodes 89..99): Num Lock on, off.
  static const Entry pad_on[11] = {
    {97, 0x4F, false}, {98, 0x50, false}, {99, 0x51, false}, {100, 0x4B, false}, {101, 0x4C, false},
    {102, 0x4D, false}, {103, 0x47, false}, {104, 0x48, false}, {105, 0x49, false}, {96, 0x52, false},
    {HOST_VK_DECIMAL, 0x53, false}};
  // Num Lock changes the virtual key, not the scan code. Scancode 89 gives 97 with it on and
  // HOST_VK_END with it off, both with scan 0x4F; the cleared extended flag tells this End from
  // the one in row70.
  static const int pad_off_vk[11] = {HOST_VK_END, HOST_VK_DOWN, HOST_VK_NEXT, HOST_VK_LEFT, HOST_VK_CLEAR,
                                     HOST_VK_RIGHT, HOST_VK_HOME, HOST_VK_UP, HOST_VK_PRIOR, HOST_VK_INSERT,
                                     HOST_VK_DELETE};
  // SDL scancodes 224..231: modifiers.
  static const Entry mods[8] = {
    {HOST_VK_CONTROL, 0x1D, false}, {HOST_VK_SHIFT, 0x2A, false}, {HOST_VK_MENU, 0x38, false}, {91, 0x5B, true},
    {HOST_VK_CONTROL, 0x1D, true}, {HOST_VK_SHIFT, 0x36, false}, {HOST_VK_MENU, 0x38, true}, {92, 0x5C, true}};
  // The last code breaks the run, so a table is used where F1 to F10 use a sum.
  static const uint8_t f13_scan[12] = {0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x76};

  // A zero vk means that the scancode has no known place; the layout step may still name the key.
  Entry place = {0, 0, false};
  // First find what the key would be on a US keyboard. Scancode 4 gives 'A' with scan 0x1E,
  // scancode 29 gives 'Z' with scan 0x2C.
  if (scancode >= 4 && scancode <= 29) place = {'A' + scancode - 4, letter_scan[scancode - 4], false};
  else if (scancode >= 30 && scancode <= 39) place = {scancode == 39 ? '0' : '1' + scancode - 30, digit_scan[scancode - 30], false};
  else if (scancode >= 40 && scancode <= 56) place = row40[scancode - 40];
  else if (scancode == 57) place = {HOST_VK_CAPITAL, 0x3A, false};
  else if (scancode >= 58 && scancode <= 67) place = {HOST_VK_F1 + scancode - 58, (uint8_t)(0x3B + scancode - 58), false};
  else if (scancode == 68) place = {HOST_VK_F11, 0x57, false};
  else if (scancode == 69) place = {HOST_VK_F12, 0x58, false};
  else if (scancode >= 70 && scancode <= 82) place = row70[scancode - 70];
  else if (scancode == 83) place = {HOST_VK_NUMLOCK, 0x45, true};
  else if (scancode == 84) place = {HOST_VK_DIVIDE, 0x35, true};
  else if (scancode == 85) place = {HOST_VK_MULTIPLY, 0x37, false};
  else if (scancode == 86) place = {HOST_VK_SUBTRACT, 0x4A, false};
  else if (scancode == 87) place = {HOST_VK_ADD, 0x4E, false};
  else if (scancode == 88) place = {HOST_VK_RETURN, 0x1C, true};
  else if (scancode >= 89 && scancode <= 99) {
    // Keypad keys return from here, so the layout rules below cannot rename them.
    place = pad_on[scancode - 89];
    if (!num_lock) place.vk = pad_off_vk[scancode - 89];
    return put(place.vk, place.scan, false);
  } else if (scancode == 100) place = {HOST_VK_OEM_102, 0x56, false};
  else if (scancode == 101) place = {93, 0x5D, true};
  else if (scancode >= 104 && scancode <= 115) place = {124 + scancode - 104, f13_scan[scancode - 104], false};
  else if (scancode >= 224 && scancode <= 231) place = mods[scancode - 224];

  // Letters follow the layout; so do punctuation keys standing where the
  // US layout has letters or punctuation.
  if (keycode >= 'a' && keycode <= 'z') {
    if (!place.vk) place.scan = 0;
    // The virtual key follows the layout while the scan code stays with the physical place. On a
    // French keyboard the key at scancode 20 types 'a': it reports 'A' with scan 0x10, the place
    // of the US Q.
    return put(keycode - 'a' + 'A', place.scan, false);
  }
  // The digit row, scancodes 30 to 39, is left out on purpose: those keys keep their digit codes
  // even where the layout types something else on them.
  bool typing_place = (scancode >= 4 && scancode <= 29) || (scancode >= 45 && scancode <= 56) || scancode == 100;
  if (typing_place && keycode > 32 && keycode < 127 && !(keycode >= '0' && keycode <= '9')) {
    int vk;
    bool shift;
    // The shift state is not needed, just the key. A result that names a digit key is refused, and
    // the key falls back to its US place, so it cannot be mistaken for one in the digit row.
    if (host_char_key(keycode, &vk, &shift) && !(vk >= '0' && vk <= '9')) return put(vk, place.scan, false);
  }
  // Unknown key: the map is left unwritten and the caller must drop the event.
  if (!place.vk) return 0;
  return put(place.vk, place.scan, place.ext);
}

// Fits a centred 4:3 box into the window whatever the shape of the picture, whose size is merely
// checked for being positive. A 1920x1080 window gives 1440x1080 at x 240; an 800x800 window gives
// 800x600 at y 100. A zero or negative size gives an empty box.
HostBox host_letterbox(int window_w, int window_h, int picture_w, int picture_h) {
  HostBox box = {0, 0, 0, 0};
  if (window_w <= 0 || window_h <= 0 || picture_w <= 0 || picture_h <= 0) return box;
  if ((int64_t)window_w * 3 <= (int64_t)window_h * 4) {
    box.w = window_w;
    // A window one unit wide would give a height of 3 / 4 = 0; the floor of 1 keeps the box from
    // being empty, and with it the divisions by its size valid.
    box.h = std::max(1, (int)((int64_t)window_w * 3 / 4));
  } else {
    box.h = window_h;
    box.w = std::max(1, (int)((int64_t)window_h * 4 / 3));
  }
  box.x = (window_w - box.w) / 2;
  box.y = (window_h - box.h) / 2;
  return box;
}

// Finds the largest whole multiple of the picture that fits the box both ways. For a 1440x1080 box
// and a 640x480 picture both quotients are 2, giving 1280x960. A box smaller than the picture
// still gets a multiple of 1, so the result can be larger than the box.
HostSize host_upscale_size(const HostBox &box, int picture_w, int picture_h) {
  if (picture_w <= 0 || picture_h <= 0) return {0, 0};
  int k = std::max(1, std::min(box.w / picture_w, box.h / picture_h));
  return {picture_w * k, picture_h * k};
}

// Maps a window point to the picture pixel under it. With the 1440 wide box at x 240 and a 640
// wide picture, window x 960 gives 720 * 640 / 1440 = 320. Points on the black bars land on the
// nearest picture edge, and an empty box gives 0, 0.
void host_window_to_picture(const HostBox &box, int picture_w, int picture_h, int wx, int wy, int *px, int *py) {
  int x = 0, y = 0;
  if (box.w > 0 && box.h > 0) {
    // The product is taken in 64 bits, since coordinate times size can pass the int range.
    x = (int)((int64_t)(wx - box.x) * picture_w / box.w);
    y = (int)((int64_t)(wy - box.y) * picture_h / box.h);
    if (wx < box.x) x = 0;
    if (wy < box.y) y = 0;
  }
  *px = std::clamp(x, 0, std::max(0, picture_w - 1));
  *py = std::clamp(y, 0, std::max(0, picture_h - 1));
}

// Inverse of host_window_to_picture. Adding half the box size aims at the middle of the pixel, so
// the way back finds the same one. With box width 1440 and picture width 640, column 1 goes to
// offset 2160 / 640 = 3, and 3 * 640 / 1440 is 1 again; without the half it would go to offset 2
// and come back as 0.
void host_picture_to_window(const HostBox &box, int picture_w, int picture_h, int px, int py, int *wx, int *wy) {
  *wx = box.x + (picture_w > 0 ? (int)(((int64_t)px * box.w + box.w / 2) / picture_w) : 0);
  *wy = box.y + (picture_h > 0 ? (int)(((int64_t)py * box.h + box.h / 2) / picture_h) : 0);
}

// Scales an SDL axis to 0..99, rounding to nearest: -32768 gives 0, 0 gives 50 and 32767 gives 99.
// The resting value 50 is also what sdl_joystick_state reports for a missing axis.
int host_scale_axis(int value) {
  value = std::clamp(value, -32768, 32767);
  return (int)(((int64_t)(value + 32768) * 99 + 32767) / 65535);
}

// SDL hat bits are up 1, right 2, down 4 and left 8; the result is the angle in hundredths of a
// degree clockwise from up. Right and down together, 2 + 4 = 6, give 13500. A centred hat or an
// opposing pair gives -1.
int host_hat_to_pov(int hat) {
  switch (hat & 15) {
  case 1: return 0;
  case 3: return 4500;
  case 2: return 9000;
  case 6: return 13500;
  case 4: return 18000;
  case 12: return 22500;
  case 8: return 27000;
  case 9: return 31500;
  default: return -1;
  }
}

// ---------------------------------------------------------------- window
int sdl_create_window(const char *caption, int width, int height) {
  if (!video_ready()) return 0;
  // SDL reads this hint when a texture is created, so it has to be set before the renderer's
  // textures are made.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  Window = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!Window) return 0;
  // Without text input switched on there are no SDL_TEXTINPUT events, and key-downs would carry
  // just the fallback characters.
  SDL_StartTextInput();
  // The lock keys may already be on when the window opens, and no key event would tell of that, so
  // their state is read once here.
  SDL_Keymod mod = SDL_GetModState();
  host_set_toggle_state(HOST_VK_CAPITAL, (mod & KMOD_CAPS) != 0);
  host_set_toggle_state(HOST_VK_NUMLOCK, (mod & KMOD_NUM) != 0);
  return 1;
}

// The window comes up active, as a new top-level window does.
void sdl_window_created() {
  // Set before the message goes out, so the focus event that SDL sends for the new window finds it
  // true and does not post a second activation.
  App_Active = true;
  // The window procedure is called directly, not through the queue, so the program learns of the
  // activation before this function returns.
  if (g_host_proc) g_host_proc(HOST_WM_ACTIVATEAPP, 1, 0);
}

static void destroy_upscaled();

// Drops the enlarged copy too, as it was made in this texture's format. With Have_Picture cleared,
// render shows black until the next sdl_present.
static void destroy_texture() {
  destroy_upscaled();
  if (Texture) SDL_DestroyTexture(Texture);
  Texture = nullptr;
  Texture_W = Texture_H = 0;
  Have_Picture = false;
}

// Textures belong to the renderer and are freed with it, so they must go first. The window stays,
// and sdl_display_open can build a new renderer on it.
void sdl_display_close() {
  destroy_texture();
  if (Renderer) SDL_DestroyRenderer(Renderer);
  Renderer = nullptr;
}

void sdl_destroy_window() {
  sdl_display_close();
  // Text input was started together with the window, so it is stopped just when there is one.
  if (Window) {
    SDL_StopTextInput();
    SDL_DestroyWindow(Window);
  }
  Window = nullptr;
  // A key still waiting is dropped, not delivered: its window is gone.
  Pending.waiting = false;
  App_Active = false;
}

// The whole-multiple copy of the picture, scaled linearly to the box.
static SDL_Texture *Upscaled = nullptr;
// Zero while there is no target, otherwise the size it was made with.
static HostSize Upscaled_Size = {0, 0};

static void destroy_upscaled() {
  if (Upscaled) SDL_DestroyTexture(Upscaled);
  Upscaled = nullptr;
  Upscaled_Size = {0, 0};
}

// The first step's target, made again when its size changes; null when the
// renderer has no target textures (the picture then goes to the box at once).
static SDL_Texture *upscaled_target(HostSize size) {
  // Resizing the window often leaves the whole multiple the same, and then the target is kept.
  if (Upscaled && Upscaled_Size.w == size.w && Upscaled_Size.h == size.h) return Upscaled;
  destroy_upscaled();
  if (!SDL_RenderTargetSupported(Renderer)) return nullptr;
  Upscaled = SDL_CreateTexture(Renderer, Texture_Format, SDL_TEXTUREACCESS_TARGET, size.w, size.h);
  if (!Upscaled) return nullptr;
  // Linear filtering belongs to the second step, from this target to the box. The first step reads
  // Texture, which is set to nearest, so pixels grow into sharp blocks before the slight blur of
  // the final fit.
  SDL_SetTextureScaleMode(Upscaled, SDL_ScaleModeLinear);
  Upscaled_Size = size;
  return Upscaled;
}

// Redraws the whole window from the kept texture, so resizing or uncovering needs no new frame
// from the program.
static void render() {
  if (!Renderer) return;
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  // Clearing paints the bars around the box, and the whole window while there is no picture.
  SDL_RenderClear(Renderer);
  if (Texture && Have_Picture) {
    int ow = 0, oh = 0;
    // The renderer's output size is in pixels and can differ from the window size on high-density
    // displays. The mouse functions use the window size, because SDL's mouse coordinates are in
    // those units.
    SDL_GetRendererOutputSize(Renderer, &ow, &oh);
    HostBox box = host_letterbox(ow, oh, Texture_W, Texture_H);
    HostSize up = host_upscale_size(box, Texture_W, Texture_H);
    SDL_Rect dst = {box.x, box.y, box.w, box.h};
    // When the box is an exact multiple, such as 1280x960 for a 640x480 picture, one nearest copy
    // is enough and the extra step is skipped.
    SDL_Texture *step = (up.w != box.w || up.h != box.h) ? upscaled_target(up) : nullptr;
    if (step && SDL_SetRenderTarget(Renderer, step) == 0) {
      SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
      // The target must be put back to the window before the second copy, which would otherwise
      // draw the step texture onto itself.
      SDL_SetRenderTarget(Renderer, nullptr);
      SDL_RenderCopy(Renderer, step, nullptr, &dst);
    } else {
      SDL_RenderCopy(Renderer, Texture, nullptr, &dst);
    }
  }
  SDL_RenderPresent(Renderer);
}

void sdl_set_fullscreen(int on) {
  if (!Window) return;
  // The desktop kind of full screen keeps the display mode, so the picture is scaled by render and
  // not by the monitor.
  SDL_SetWindowFullscreen(Window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  render();
}

// ---------------------------------------------------------------- events
static int fallback_character(int vk) {
  // Control with a letter gives the control code: Control+C is 'C' - 'A' + 1 = 3.
  if (host_key_held_raw(HOST_VK_CONTROL) && vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
  if (vk == HOST_VK_RETURN || vk == HOST_VK_BACK || vk == HOST_VK_TAB || vk == HOST_VK_ESCAPE) return vk;
  return -1;
}

// Sends the held key-down, if there is one, with its text or else the fallback character. The
// waiting flag is cleared before the call, so a call that led back here could not send the key
// twice.
static void flush_pending(int character, bool have_text) {
  if (!Pending.waiting) return;
  Pending.waiting = false;
  int c = have_text ? character : fallback_character(Pending.map.vk);
  host_key_event(Pending.map.vk, true, Pending.repeat, Pending.map.scan, Pending.map.extended, c);
}

// Turns SDL's window coordinates into picture pixels using the program's picture size, not the
// texture's. With no window the size stays zero, the box is empty and the result is 0, 0.
static void window_mouse(int wx, int wy, int *px, int *py) {
  int ww = 0, wh = 0;
  if (Window) SDL_GetWindowSize(Window, &ww, &wh);
  HostBox box = host_letterbox(ww, wh, g_host_picture_w, g_host_picture_h);
  host_window_to_picture(box, g_host_picture_w, g_host_picture_h, wx, wy, px, py);
}

static void handle_event(const SDL_Event &e, bool *close_posted) {
  switch (e.type) {
  case SDL_KEYDOWN: {
    HostKeyMap map;
    // A second key-down shows that the earlier one gets no text, so that one goes out first and
    // the order of keys is kept.
    flush_pending(-1, false);
    // Num Lock is taken from the event itself, which holds its state at the time of the press, not
    // at the time of reading.
    if (!host_map_sdl_key(e.key.keysym.sym, e.key.keysym.scancode, (e.key.keysym.mod & KMOD_NUM) != 0, &map)) return;
    // Nothing is sent yet: the key leaves through flush_pending, at the latest at the end of
    // sdl_pump.
    Pending = {true, map, e.key.repeat != 0};
    return;
  }
  case SDL_TEXTINPUT:
    // Text with no key waiting, as from an input method or a second text event for one key, is
    // dropped.
    if (Pending.waiting) flush_pending(host_utf8_to_cp1252(e.text.text), true);
    return;
  case SDL_KEYUP: {
    HostKeyMap map;
    // A quick tap can bring the key-up before any text; the down must still go out ahead of its
    // up.
    flush_pending(-1, false);
    if (!host_map_sdl_key(e.key.keysym.sym, e.key.keysym.scancode, (e.key.keysym.mod & KMOD_NUM) != 0, &map)) return;
    host_key_event(map.vk, false, false, map.scan, map.extended, -1);
    return;
  }
  default:
    break;
  }
  // Mouse and window events also wait behind the held key, so the program sees input in the order
  // it happened.
  flush_pending(-1, false);
  switch (e.type) {
  case SDL_MOUSEMOTION: {
    int x, y;
    window_mouse(e.motion.x, e.motion.y, &x, &y);
    host_mouse_move_event(x, y);
    break;
  }
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: {
    int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
               : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
    // Further buttons are ignored before the pointer position is touched.
    if (button < 0) break;
    // Stores the place of the click before the button event is raised, so the two agree even if no
    // motion event came first.
    window_mouse(e.button.x, e.button.y, &g_host_pointer_x, &g_host_pointer_y);
    host_mouse_button_event(button, e.type == SDL_MOUSEBUTTONDOWN);
    break;
  }
  case SDL_WINDOWEVENT:
    switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      // SDL follows the closing of the last window with SDL_QUIT; the flag keeps that from posting
      // a second close in the same pump.
      host_queue_push(HOST_WM_CLOSE, 0, 0);
      *close_posted = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (!App_Active) {
        App_Active = true;
        host_queue_push(HOST_WM_ACTIVATEAPP, 1, 0);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys let go while another window has the focus send no key-up here and would stay down.
      // They are released before the deactivation message is queued.
      host_keys_release_all();
      if (App_Active) {
        App_Active = false;
        host_queue_push(HOST_WM_ACTIVATEAPP, 0, 0);
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
      render();
      break;
    default:
      break;
    }
    break;
  case SDL_QUIT:
    // A quit that came without a window close, for example from a signal, is turned into the same
    // close message.
    if (Window && !*close_posted) {
      host_queue_push(HOST_WM_CLOSE, 0, 0);
      *close_posted = true;
    }
    break;
  default:
    break;
  }
}

// Drains SDL's events into the host's key, mouse and message functions. No key stays held when it
// returns.
void sdl_pump() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  bool close_posted = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle_event(e, &close_posted);
  if (Pending.waiting) {
    // Its text event may not have been read from the system yet.
    SDL_PumpEvents();
    while (SDL_PollEvent(&e)) handle_event(e, &close_posted);
    // No text came after the second look either, so the key goes out with its fallback character.
    flush_pending(-1, false);
  }
}

void sdl_wait(int timeout_ms) {
  // SDL takes -1 as waiting without end; a negative time here means no wait.
  if (timeout_ms < 0) timeout_ms = 0;
  // With a null event SDL leaves what arrived in its queue, where sdl_pump will find it.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WaitEventTimeout(nullptr, timeout_ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
}

// Milliseconds since the first call, which fixes the origin. The value wraps to 0 after 2^32 ms,
// about 49.7 days, so compare times by unsigned subtraction.
uint32_t sdl_clock() {
  static const auto origin = std::chrono::steady_clock::now();
  return (uint32_t)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin).count();
}

void sdl_sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---------------------------------------------------------------- pointer
void sdl_show_cursor(int show) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// Moves the real pointer to a picture pixel, the reverse of window_mouse. SDL answers with a
// motion event that maps back to the same pixel as long as the box is no smaller than the picture.
void sdl_warp(int x, int y) {
  if (!Window) return;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(Window, &ww, &wh);
  HostBox box = host_letterbox(ww, wh, g_host_picture_w, g_host_picture_h);
  int wx, wy;
  host_picture_to_window(box, g_host_picture_w, g_host_picture_h, x, y, &wx, &wy);
  SDL_WarpMouseInWindow(Window, wx, wy);
}

// ---------------------------------------------------------------- joysticks
int sdl_joystick_count() {
  // The joystick subsystem is started on first use, so programs that do not ask for joysticks
  // never start it.
  if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return 0;
  // A negative error result counts as none, and devices beyond the table are ignored.
  int n = std::clamp(SDL_NumJoysticks(), 0, Max_Joysticks);
  for (int i = 0; i < n; i++)
    if (!Joysticks[i]) Joysticks[i] = SDL_JoystickOpen(i);
  // Counts devices present, including one that failed to open; its caps and state calls return 0,
  // and opening is tried again at the next count.
  return n;
}

static SDL_Joystick *joystick(int index) {
  // Opens nothing itself: sdl_joystick_count must have run before a stick can be found.
  if (index < 0 || index >= Max_Joysticks || !SDL_WasInit(SDL_INIT_JOYSTICK)) return nullptr;
  SDL_Joystick *j = Joysticks[index];
  if (j && !SDL_JoystickGetAttached(j)) return nullptr;
  return j;
}

int sdl_joystick_caps(int index, HostJoyCaps *caps) {
  SDL_Joystick *j = joystick(index);
  if (!j) return 0;
  *caps = HostJoyCaps{};
  const char *name = SDL_JoystickName(j);
  std::snprintf(caps->name, sizeof caps->name, "%s", name ? name : "Joystick");
  int axes = SDL_JoystickNumAxes(j);
  // At least two axes are reported even if the device has fewer; the missing ones read as centred.
  // The has_ flags below use the real count.
  caps->axes = std::clamp(axes, 2, 6);
  caps->buttons = std::clamp(SDL_JoystickNumButtons(j), 0, 32);
  caps->has_z = axes > 2;
  caps->has_r = axes > 3;
  caps->has_u = axes > 4;
  caps->has_v = axes > 5;
  caps->has_pov = SDL_JoystickNumHats(j) > 0;
  return 1;
}

int sdl_joystick_state(int index, HostJoyState *state) {
  SDL_Joystick *j = joystick(index);
  if (!j) return 0;
  int axes = SDL_JoystickNumAxes(j);
  // SDL axis numbers 0 to 5 in the order of the state's fields.
  int *out[6] = {&state->x, &state->y, &state->z, &state->r, &state->u, &state->v};
  for (int a = 0; a < 6; a++) *out[a] = a < axes ? host_scale_axis(SDL_JoystickGetAxis(j, a)) : 50;
  state->buttons = 0;
  // One bit for each button; the limit of 32 also keeps the shift below within the width of the
  // mask.
  int buttons = std::min(SDL_JoystickNumButtons(j), 32);
  for (int b = 0; b < buttons; b++)
    if (SDL_JoystickGetButton(j, b)) state->buttons |= 1u << b;
  state->pov = SDL_JoystickNumHats(j) > 0 ? host_hat_to_pov(SDL_JoystickGetHat(j, 0)) : -1;
  return 1;
}

// ---------------------------------------------------------------- display
int sdl_display_device_count() {
  if (!video_ready()) return 0;
  return std::clamp(SDL_GetNumVideoDisplays(), 0, 4);
}

int sdl_display_device(int index, HostDisplayDevice *dev) {
  // The count call also starts video if needed, so the SDL calls below have a driver to ask. On
  // failure dev is left as it was.
  if (index < 0 || index >= sdl_display_device_count()) return 0;
  const char *name = SDL_GetDisplayName(index);
  const char *driver = SDL_GetCurrentVideoDriver();
  if (name) std::snprintf(dev->description, sizeof dev->description, "%s", name);
  else std::snprintf(dev->description, sizeof dev->description, "Display %d", index);
  std::snprintf(dev->driver, sizeof dev->driver, "%s", driver ? driver : "sdl");
  return 1;
}

int32_t sdl_display_open(int device) {
  if (!Window) return HOST_ERR_NO_DEVICE;
  // Device 0 is accepted even if SDL counts no displays. The number is checked here but does not
  // choose where the window goes.
  if (device < 0 || device >= std::max(1, sdl_display_device_count())) return HOST_ERR_NO_DEVICE;
  // A renderer from an earlier open is kept. If SDL's own choice fails, the software renderer is
  // tried before giving up.
  if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, 0);
  if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
  if (!Renderer) return HOST_ERR_NO_DEVICE;
  render();
  return HOST_OK;
}

static bool make_texture(int width, int height, uint32_t format) {
  // With size and format unchanged the texture and the frame in it are kept; otherwise the old one
  // is gone even if making the new one fails.
  if (Texture && Texture_W == width && Texture_H == height && Texture_Format == format) return true;
  destroy_texture();
  if (!Renderer) return false;
  Texture = SDL_CreateTexture(Renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!Texture) return false;
  SDL_SetTextureScaleMode(Texture, SDL_ScaleModeNearest);
  Texture_W = width;
  Texture_H = height;
  Texture_Format = format;
  return true;
}

// A green mask of 0x07E0 has six bits, which means 5-6-5; other formats are taken as 5-5-5.
static uint32_t sdl_format(const HostPixelFormat &f) {
  return f.green_mask == 0x07E0 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
}

// The last frame stays visible when nothing changed. After a change of size or format the window
// is black until the next sdl_present.
void sdl_set_picture(int width, int height) {
  make_texture(width, height, sdl_format(host_pixel_format()));
  render();
}

void sdl_present(const HostSurface *front) {
  if (!Renderer || !front) return;
  if (!make_texture(front->width, front->height, sdl_format(front->format))) return;
  // The surface's own pitch is passed because its rows may be longer than the visible width.
  SDL_UpdateTexture(Texture, nullptr, front->pixels.data(), front->pitch);
  Have_Picture = true;
  render();
}

// ---------------------------------------------------------------- audio
// The ring is consumed in chunks of at most HOST_SOUND_CHUNK_BYTES, so the
// play position never runs far ahead of what the mixer may overwrite.
static void SDLCALL audio_callback(void *, Uint8 *stream, int len) {
  uint32_t done = 0;
  // The sign is tested first: a negative length cast to unsigned would look like a huge one.
  while (len > 0 && done < (uint32_t)len) {
    uint32_t n = std::min<uint32_t>((uint32_t)len - done, HOST_SOUND_CHUNK_BYTES);
    host_sound_consume(stream + done, n);
    done += n;
  }
}

int32_t sdl_audio_init() {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return HOST_ERR_NO_SOUND_DEVICE;
  return HOST_OK;
}

int32_t sdl_audio_open(int channels, int rate, int bits) {
  if (sdl_audio_init() != HOST_OK) return HOST_ERR_NO_SOUND_DEVICE;
  SDL_AudioSpec want, have;
  SDL_zero(want);
  want.freq = rate;
  want.format = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = (Uint8)channels;
  // SDL counts in sample frames, not bytes. Stereo at 16 bits has 2 * 16 / 8 = 4 bytes a frame, so
  // the request is a quarter of the chunk's bytes. Channels times bits must be at least 8, which
  // host_sound_open checks.
  want.samples = (Uint16)(HOST_SOUND_CHUNK_BYTES / (uint32_t)(channels * bits / 8));
  want.callback = audio_callback;
  Audio_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);   // the format exactly as asked
  if (!Audio_Device) return HOST_ERR_NO_SOUND_DEVICE;
  // SDL opens devices paused. From here the callback runs on SDL's audio thread and receives
  // silence until host_sound_play, so the ring must be ready before this function is called.
  SDL_PauseAudioDevice(Audio_Device, 0);
  return HOST_OK;
}

void sdl_audio_close() {
  // Closing ends the callback, after which host_sound_close can free the ring.
  if (Audio_Device) SDL_CloseAudioDevice(Audio_Device);
  Audio_Device = 0;
}

// While the lock is held SDL does not run the callback. Calls must come in pairs.
void sdl_audio_lock(bool lock) {
  if (!Audio_Device) return;
  if (lock) SDL_LockAudioDevice(Audio_Device);
  else SDL_UnlockAudioDevice(Audio_Device);
}

// ---------------------------------------------------------------- other
bool sdl_window_usable() {
  // Asks about video without starting it; with video off the answer is no.
  const char *driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

void sdl_message_box(const char *text, const char *caption) {
  // Only where someone can answer it: never headless or scripted.
  if (!sdl_window_usable() || host_script_active()) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, Window);
}

void sdl_shutdown() {
  // Audio stops first, so no callback runs during the rest of the teardown.
  sdl_audio_close();
  for (SDL_Joystick *&j : Joysticks) {
    if (j) SDL_JoystickClose(j);
    // Cleared so that sdl_joystick_count opens the sticks anew if SDL is started again.
    j = nullptr;
  }
  sdl_destroy_window();
  SDL_Quit();
}
