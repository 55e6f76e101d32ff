// Shared between the host's common part and its back ends. Not for use
// outside host/.
#pragma once
#include "host/host.h"
#include "host/host_util.h"
#include <atomic>
#include <vector>

// ---------------------------------------------------------------- common state
extern HostBackend g_host_backend;
extern HostWindowProc g_host_proc;
extern bool g_host_window;                 // window exists

// Picture size the display presents (mode size).
extern int g_host_picture_w, g_host_picture_h;

// Pointer position in picture pixels and mouse-button bits (HOST_MK_*).
extern int g_host_pointer_x, g_host_pointer_y;
extern uint32_t g_host_mouse_bits;

// ---------------------------------------------------------------- queue and keys
// Appends a message; character is the key-down's character (-1 none), and
// char_sent tells translate that a character message was queued already.
void host_queue_push(uint32_t message, uintptr_t wparam, intptr_t lparam, int character = -1, bool char_sent = false);
void host_queue_clear();
// A key event as the keyboard produced it: updates the held state and
// queues the key (system key when Alt is held without Ctrl) message.
void host_key_event(int vk, bool down, bool repeat, uint32_t scan, bool extended, int character,
                    bool char_sent = false);
// Mouse move / button in picture pixels (button 0 left, 1 right, 2 middle).
void host_mouse_move_event(int x, int y);
void host_mouse_button_event(int button, bool down);
void host_keys_reset();
void host_keys_release_all();              // focus lost: nothing stays held
void host_set_held(int vk, bool down);
void host_set_toggle_state(int vk, bool on);
int host_key_held_raw(int vk);
// Timestamp for messages; never advances the headless clock.
uint32_t host_clock_peek();

// ---------------------------------------------------------------- surfaces
struct HostSurface {
  int width, height;
  int32_t pitch;                           // bytes
  uint32_t caps;
  HostPixelFormat format;
  std::vector<uint16_t> pixels;            // pitch / 2 * height
  bool locked, lost;
  HostSurface *back;                       // primary: attached back buffer
  HostSurface *owner;                      // back buffer: its primary
};
HostPixelFormat host_pixel_format();       // format of the surfaces now made
void host_surfaces_release_all();
bool host_surface_live(const HostSurface *s);   // made and not yet released
extern HostSurface *g_host_primary;

// ---------------------------------------------------------------- script
void host_script_load();                   // at window creation (SDL)
void host_script_pump();                   // delivers the events that are due
int host_script_next_due_ms();             // ms until the next event, -1 none
void host_script_reset();
// 1 read (bad lines skipped), 0 unreadable; messages name the script as what.
int host_script_load_file(const char *path, const char *what = "KORVANE_SCRIPT");
int host_script_events_left();             // events of a clock-played script still to come
// Keeps a copy of a presented picture while shot events are still to come.
void host_script_presented(const HostSurface *front);

// ---------------------------------------------------------------- SDL back end
int sdl_create_window(const char *caption, int width, int height);
void sdl_window_created();                 // after the procedure is set
void sdl_destroy_window();
void sdl_set_fullscreen(int on);
void sdl_pump();
void sdl_wait(int timeout_ms);
uint32_t sdl_clock();
void sdl_sleep(uint32_t ms);
void sdl_show_cursor(int show);
void sdl_warp(int x, int y);
int sdl_joystick_count();
int sdl_joystick_caps(int index, HostJoyCaps *caps);
int sdl_joystick_state(int index, HostJoyState *state);
int sdl_display_device_count();
int sdl_display_device(int index, HostDisplayDevice *dev);
int32_t sdl_display_open(int device);
void sdl_display_close();
void sdl_set_picture(int width, int height);
void sdl_present(const HostSurface *front);
int32_t sdl_audio_init();
int32_t sdl_audio_open(int channels, int rate, int bits);
void sdl_audio_close();
void sdl_audio_lock(bool lock);
void sdl_message_box(const char *text, const char *caption);
bool sdl_window_usable();                  // a video driver that shows the window
void sdl_shutdown();

// What the device consumes of the sound ring (host_sound.cpp); the SDL
// callback calls it.
void host_sound_consume(uint8_t *out, uint32_t bytes);
// Back to the headless defaults: a device with every capability.
void host_sound_headless_reset();


// ---------------------------------------------------------------- headless back end
int hl_create_window();
uint32_t hl_clock();
uint32_t hl_clock_peek();
void hl_sleep(uint32_t ms);
int hl_joystick_count();
int hl_joystick_caps(int index, HostJoyCaps *caps);
int hl_joystick_state(int index, HostJoyState *state);
int hl_display_device_count();
int hl_display_device(int index, HostDisplayDevice *dev);
int32_t hl_display_open(int device);
int hl_use_565();
int32_t hl_pitch_for(int width);
// Result injected for this operation on this surface, or HOST_OK.
int32_t hl_injected(const HostSurface *surface);
int hl_restore_fails();
int hl_character(int vk);                  // injected character, or -3 none set
int hl_mouse_buttons();
int hl_input_pending();                  // a test posts input from another thread
void hl_present(const HostSurface *front);
