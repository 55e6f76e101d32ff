// Headless back end: no window, no devices; a manual clock and everything
// tests need to drive the layer and to inject failures.
#include "host/host_internal.h"
#include "host/host3d.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Simulated time in milliseconds. It moves only through hl_clock, hl_sleep,
// host_headless_set_clock and the reset, and wraps past 32 bits.
std::atomic<uint32_t> Clock{0};
// Added by hl_clock after it takes the value to return: from 100 with a step of 5, two reads give
// 100 and 105 and leave 110. With a step of 0, reading alone never advances time.
std::atomic<uint32_t> Clock_Step{1};
// One-shot, cleared by the creation it fails; the other failure switches stay set until turned off
// or reset.
bool Fail_Next_Window = false;
bool Fail_Display_Open = false;
bool Fail_Set_Mode = false;
// Bit i makes hl_display_open refuse device i.
uint32_t Fail_Device_Mask = 0;
bool Use_565 = false;
// Bytes per row for every width; 0 selects the tight pitch of hl_pitch_for.
int32_t Pitch_Bytes = 0;
bool Fail_Restore = false;
int Display_Devices = 1;
int Mouse_Buttons = 3;
int Characters[256];

// caps holds just the primary and back-buffer bits, and count is how many operations still get
// result; an entry is removed when it runs out.
struct Injection { uint32_t caps; int32_t result; int count; };
std::vector<Injection> Injections;

constexpr int Max_Joysticks = 16;
int Joystick_Count = 0;
HostJoyCaps Joy_Caps[Max_Joysticks];
HostJoyState Joy_State[Max_Joysticks];

// Copy of the picture presented last, empty until there is one. Front_Pitch counts pixels, not
// bytes.
std::vector<uint16_t> Front;
int Front_W = 0, Front_H = 0, Front_Pitch = 0;

HostJoyState centred_state() {
  HostJoyState s;
  s.x = s.y = s.z = s.r = s.u = s.v = 50;
  s.buttons = 0;
  s.pov = -1;
  return s;
}
}

// ---------------------------------------------------------------- input from a test's own thread
namespace {
std::atomic<bool> Input_Pending{false};
}
void host_headless_set_input_pending(int on) { Input_Pending.store(on != 0); }
int hl_input_pending() { return Input_Pending.load() ? 1 : 0; }

void host_headless_reset() {
  // Goes first, so whatever the shutdown does to the clock or the injections is overwritten below.
  host_shutdown();
  host_keys_reset();
  g_host_mouse_bits = 0;
  g_host_pointer_x = g_host_pointer_y = 0;
  g_host_picture_w = 640;
  g_host_picture_h = 480;
  Clock.store(0);
  Clock_Step.store(1);
  Input_Pending.store(false);
  Fail_Next_Window = Fail_Display_Open = Fail_Set_Mode = false;
  host_headless_set_input_pending(0);
  Fail_Device_Mask = 0;
  Use_565 = false;
  Pitch_Bytes = 0;
  Fail_Restore = false;
  host_sound_headless_reset();
  Display_Devices = 1;
  Mouse_Buttons = 3;
  // -3 is what hl_character reports for a key with no character set.
  for (int &c : Characters) c = -3;
  Injections.clear();
  Joystick_Count = 0;
  for (int i = 0; i < Max_Joysticks; i++) { Joy_Caps[i] = HostJoyCaps{}; Joy_State[i] = centred_state(); }
  Front.clear();
  Front_W = Front_H = Front_Pitch = 0;
  host3d_headless_reset();
}


// ---------------------------------------------------------------- clock
uint32_t hl_clock() { return Clock.fetch_add(Clock_Step.load()); }
uint32_t hl_clock_peek() { return Clock.load(); }
// Returns at once: the wait passes on the simulated clock only.
void hl_sleep(uint32_t ms) { Clock.fetch_add(ms); }
void host_headless_set_clock(uint32_t ms) { Clock.store(ms); }
void host_headless_set_clock_step(uint32_t ms_per_read) { Clock_Step.store(ms_per_read); }

// ---------------------------------------------------------------- window and keys
int hl_create_window() {
  if (Fail_Next_Window) {
    Fail_Next_Window = false;
    return 0;
  }
  return 1;
}

void host_headless_fail_next_window() { Fail_Next_Window = true; }
void host_headless_key(int vk, int down) { host_set_held(vk, down != 0); }
void host_headless_set_toggle(int vk, int on) { host_set_toggle_state(vk, on != 0); }

void host_headless_set_character(int vk, int character) {
  if (vk < 0 || vk > 255) return;
  Characters[vk] = character;
}

int hl_character(int vk) { return vk >= 0 && vk <= 255 ? Characters[vk] : -3; }
int hl_mouse_buttons() { return Mouse_Buttons; }
void host_headless_set_mouse_buttons(int count) { Mouse_Buttons = count < 0 ? 0 : count; }

// ---------------------------------------------------------------- display
void host_headless_fail_display_open(int on) { Fail_Display_Open = on != 0; }
void host_headless_fail_display_device(int index, int on) {
  // The mask has 32 bits, and shifting by 32 or more would be undefined.
  if (index < 0 || index >= 32) return;
  if (on) Fail_Device_Mask |= 1u << index;
  else Fail_Device_Mask &= ~(1u << index);
}
void host_headless_fail_set_mode(int on) { Fail_Set_Mode = on != 0; }
void host_headless_set_565(int on) { Use_565 = on != 0; }
void host_headless_set_pitch(int32_t bytes) { Pitch_Bytes = bytes < 0 ? 0 : bytes; }
void host_headless_fail_restore(int on) { Fail_Restore = on != 0; }

void host_headless_set_display_devices(int count) {
  Display_Devices = count < 0 ? 0 : (count > 8 ? 8 : count);
}

int hl_display_device_count() { return Display_Devices; }

int hl_display_device(int index, HostDisplayDevice *dev) {
  if (index < 0 || index >= Display_Devices) return 0;
  std::snprintf(dev->description, sizeof dev->description, "Headless display %d", index);
  std::snprintf(dev->driver, sizeof dev->driver, "headless%d", index);
  return 1;
}

int32_t hl_display_open(int device) {
  if (Fail_Display_Open) return HOST_ERR_NO_DEVICE;
  if (device < 0 || device >= Display_Devices) return HOST_ERR_NO_DEVICE;
  if (device < 32 && (Fail_Device_Mask & (1u << device))) return HOST_ERR_NO_DEVICE;
  return HOST_OK;
}

int32_t host_display_set_mode_check(int, int) {
  return Fail_Set_Mode ? HOST_ERR_UNSUPPORTED_MODE : HOST_OK;
}

int hl_use_565() { return Use_565 ? 1 : 0; }
// Two bytes per 16-bit pixel unless overridden: a width of 640 gives 1280.
int32_t hl_pitch_for(int width) { return Pitch_Bytes > 0 ? Pitch_Bytes : width * 2; }
int hl_restore_fails() { return Fail_Restore ? 1 : 0; }

void host_headless_inject(uint32_t surface_caps, int32_t result, int count) {
  if (count <= 0) return;
  // Other caps bits are dropped here and in hl_injected, so the two compare equal by kind alone.
  Injections.push_back(Injection{surface_caps & (HOST_SURF_PRIMARY | HOST_SURF_BACKBUFFER), result, count});
}

// Kind 0 stands for off-screen surfaces.
int32_t hl_injected(const HostSurface *surface) {
  uint32_t kind = surface->caps & (HOST_SURF_PRIMARY | HOST_SURF_BACKBUFFER);
  // The oldest entry of the surface's kind answers first. With A injected twice and then B once
  // for the primary, its operations get A, A, B and then HOST_OK; other kinds use up nothing.
  for (size_t i = 0; i < Injections.size(); i++) {
    Injection &in = Injections[i];
    if (in.caps != kind) continue;
    // Taken before the erase, which leaves the reference in invalid.
    int32_t r = in.result;
    if (--in.count <= 0) Injections.erase(Injections.begin() + (long)i);
    return r;
  }
  return HOST_OK;
}

static void (*Present_Hook)() = nullptr;

void host_headless_set_present_hook(void (*hook)()) { Present_Hook = hook; }

void hl_present(const HostSurface *front) {
  Front_W = front->width;
  Front_H = front->height;
  Front_Pitch = front->pitch / 2;
  // Copies the pixels, so later drawing on the surface does not change what a test reads.
  Front = front->pixels;
  // Runs last, so the hook can already read the new picture through host_headless_front.
  if (Present_Hook) Present_Hook();
}

// The pointer is good only until the next present or reset; each output may be null.
const uint16_t *host_headless_front(int *width, int *height, int *pitch_pixels) {
  if (width) *width = Front_W;
  if (height) *height = Front_H;
  if (pitch_pixels) *pitch_pixels = Front_Pitch;
  return Front.empty() ? nullptr : Front.data();
}

// ---------------------------------------------------------------- joysticks
void host_headless_set_joysticks(int count, const HostJoyCaps *caps) {
  Joystick_Count = count < 0 ? 0 : (count > Max_Joysticks ? Max_Joysticks : count);
  // Covers the slots past the count too, so nothing of an earlier setup remains. States are
  // centred again, so set them after this call. caps must hold as many entries as the clamped
  // count: a count of 20 reads 16.
  for (int i = 0; i < Max_Joysticks; i++) {
    if (caps && i < Joystick_Count) Joy_Caps[i] = caps[i];
    else {
      Joy_Caps[i] = HostJoyCaps{};
      std::snprintf(Joy_Caps[i].name, sizeof Joy_Caps[i].name, "Virtual joystick %d", i);
      Joy_Caps[i].axes = 2;
      Joy_Caps[i].buttons = 2;
    }
    Joy_State[i] = centred_state();
  }
}

void host_headless_set_joystick_state(int index, const HostJoyState *state) {
  // Checked against the table, not the current count: a state for an absent joystick is stored,
  // but hl_joystick_state does not report it.
  if (index < 0 || index >= Max_Joysticks || !state) return;
  Joy_State[index] = *state;
}

int hl_joystick_count() { return Joystick_Count; }

int hl_joystick_caps(int index, HostJoyCaps *caps) {
  if (index < 0 || index >= Joystick_Count) return 0;
  *caps = Joy_Caps[index];
  return 1;
}

int hl_joystick_state(int index, HostJoyState *state) {
  // An absent joystick gives 0 and leaves the caller's state untouched.
  if (index < 0 || index >= Joystick_Count) return 0;
  *state = Joy_State[index];
  return 1;
}

