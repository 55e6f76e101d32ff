// The host layer's common part: back-end dispatch, result names, the message
// queue and window procedure, key state, the timer thread, surfaces, the
// and the fatal-signal trap (the sound ring is in host_sound.cpp).
#include "host/host_internal.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>

// Carries the host layer's work that does not depend on the back end, and sends the rest to hl_
// calls when headless and to sdl_ calls otherwise. Key and mouse events become entries of one
// message queue; host_peek_message pumps the sources, takes an entry and brings the key state up
// to that message, and host_dispatch_message hands it to the window procedure. The display must be
// open before a mode is set or a surface is made, and closing it deletes every surface. Timers
// outside headless mode run on threads of their own, and their procedures are called with none of
// the locks here held.
HostBackend g_host_backend = HOST_BACKEND_SDL;
HostWindowProc g_host_proc = nullptr;
bool g_host_window = false;
// Size of the current display mode. It bounds the pointer and gives the size of the flipping
// surfaces, so it has to be set before those are made.
int g_host_picture_w = 640, g_host_picture_h = 480;
int g_host_pointer_x = 0, g_host_pointer_y = 0;
// HOST_MK_ bits of the mouse buttons now down; modifier_bits adds Shift and Control to them for
// each mouse message.
uint32_t g_host_mouse_bits = 0;
// The primary surface, or null. free_surface and host_surfaces_release_all clear it, so it does
// not outlast the surface it points to.
HostSurface *g_host_primary = nullptr;

static bool headless() { return g_host_backend == HOST_BACKEND_HEADLESS; }

// ---------------------------------------------------------------- results
static const char *const Result_Names[HOST_RESULT_COUNT] = {
  "HOST_OK", "HOST_ERR_GENERIC", "HOST_ERR_INVALID_PARAMS", "HOST_ERR_OUT_OF_MEMORY",
  "HOST_ERR_UNSUPPORTED", "HOST_ERR_NO_DEVICE", "HOST_ERR_SURFACE_LOST",
  "HOST_ERR_WAS_STILL_DRAWING", "HOST_ERR_SURFACE_BUSY", "HOST_ERR_NOT_LOCKED",
  "HOST_ERR_LOCKED", "HOST_ERR_UNSUPPORTED_MODE", "HOST_ERR_NO_EXCLUSIVE_MODE",
  "HOST_ERR_OUT_OF_VIDEO_MEMORY", "HOST_ERR_NO_SOUND_DEVICE", "HOST_ERR_BAD_FORMAT",
  "HOST_ERR_NOT_INITIALIZED", "HOST_ERR_ALREADY_INITIALIZED", "HOST_ERR_BUFFER_LOST",
};

// The result code is the index into Result_Names, so the names must stay in the order of the
// codes' values. A code added without a name at the end of the table would leave a null entry
// here.
const char *host_result_name(int32_t result) {
  if (result < 0 || result >= HOST_RESULT_COUNT) return "UNKNOWN";
  return Result_Names[result];
}

// ---------------------------------------------------------------- back end
void host_select_backend(HostBackend backend) { g_host_backend = backend; }
HostBackend host_backend() { return g_host_backend; }

// Declared ahead because host_shutdown needs it before the timer types are defined.
static void timers_kill_all();

// Timers stop first, so no timer procedure is running on its thread while sound, display and
// window are taken down. The back end itself goes last, since the steps before it still call into
// it.
void host_shutdown() {
  timers_kill_all();
  host_sound_close();
  host_display_close();
  if (g_host_window) {
    // With the procedure cleared, host_destroy_window sends HOST_WM_DESTROY to the default
    // procedure, which does nothing with it.
    g_host_proc = nullptr;          // no messages to the game while closing
    host_destroy_window();
  }
  g_host_proc = nullptr;
  host_queue_clear();
  // A window made later starts with no key held (Alt+F4 closes a window
  // with Alt still down).
  host_keys_release_all();
  host_script_reset();
  if (!headless()) sdl_shutdown();
}

// ---------------------------------------------------------------- queue
namespace {
// A queued message with what a key-down needs later for its character: the character itself (-1
// for none) and whether the source delivers that character on its own, in which case
// host_translate_message adds nothing.
struct QueueEntry {
  HostMessage msg;
  int character;
  bool char_sent;
};
// Guards Queue. It is held just for the queue operation and never while a window procedure runs,
// so a procedure may post messages.
std::mutex Queue_Mutex;
std::deque<QueueEntry> Queue;

// The key-down being handled (for host_key_character and translate).
int Current_Key_Vk = -1;
// Written by message_taken when a key-down leaves the queue and kept until the next key-down or
// host_queue_clear. -1 means that the key has no character.
int Current_Key_Char = -1;
bool Current_Key_Char_Sent = false;

// Key state: bit 0x80 held, bit 0x01 toggled. Held is the state now; Seen
// is the state as the messages taken from the queue so far saw it.
std::atomic<uint8_t> Held[256];
// Changes when a key message is removed from the queue, or when one of the setters below writes
// both tables. A program that is behind on its messages therefore still gets key states that match
// the message it is handling.
uint8_t Seen[256];
}

// Gives the time for message stamps. Headless mode uses hl_clock_peek here, while host_clock_ms
// uses hl_clock.
uint32_t host_clock_peek() {
  if (headless()) return hl_clock_peek();
  return sdl_clock();
}

// The time stamp is taken here, when the message is queued, not when it is read.
static QueueEntry make_entry(uint32_t message, uintptr_t wparam, intptr_t lparam, int character, bool char_sent) {
  QueueEntry e;
  e.msg.message = message;
  e.msg.wparam = wparam;
  e.msg.lparam = lparam;
  e.msg.time_ms = host_clock_peek();
  e.character = character;
  e.char_sent = char_sent;
  return e;
}

// The entry is built before the lock is taken, so the clock call is made outside Queue_Mutex.
void host_queue_push(uint32_t message, uintptr_t wparam, intptr_t lparam, int character, bool char_sent) {
  QueueEntry e = make_entry(message, wparam, lparam, character, char_sent);
  std::lock_guard<std::mutex> lock(Queue_Mutex);
  Queue.push_back(e);
}

// Puts a message ahead of everything waiting. host_translate_message needs this so that a
// character follows its key-down directly, before later keys already in the queue.
static void queue_push_front(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  QueueEntry e = make_entry(message, wparam, lparam, -1, false);
  std::lock_guard<std::mutex> lock(Queue_Mutex);
  Queue.push_front(e);
}

// Also forgets the current key-down, so a character of a dropped message cannot be picked up by a
// later host_key_character.
void host_queue_clear() {
  std::lock_guard<std::mutex> lock(Queue_Mutex);
  Queue.clear();
  Current_Key_Vk = -1;
  Current_Key_Char = -1;
  Current_Key_Char_Sent = false;
}

static bool queue_empty() {
  std::lock_guard<std::mutex> lock(Queue_Mutex);
  return Queue.empty();
}

// ---------------------------------------------------------------- key state
static bool is_toggle_key(int vk) {
  // These keys flip bit 0x01 on each fresh press; other keys leave that bit alone.
  return vk == HOST_VK_CAPITAL || vk == HOST_VK_NUMLOCK || vk == HOST_VK_SCROLL;
}

// Generic modifiers follow their left and right keys.
static void set_state(uint8_t *table, int vk, bool down, bool right) {
  // Changes the held bit alone; the toggle bit 0x01 must survive presses and releases.
  auto set = [&](int k) { table[k] = (uint8_t)(down ? (table[k] | 0x80) : (table[k] & ~0x80)); };
  auto pair = [&](int generic, int left, int rightk, bool r) {
    set(r ? rightk : left);
    // The generic key stays held while either side is. With both Shift keys down, releasing the
    // left one clears HOST_VK_LSHIFT, but HOST_VK_RSHIFT still has 0x80, so HOST_VK_SHIFT keeps it
    // too.
    bool any = (table[left] | table[rightk]) & 0x80;
    table[generic] = (uint8_t)(any ? (table[generic] | 0x80) : (table[generic] & ~0x80));
  };
  // A generic code takes its side from the right argument, while a left or right code names its
  // own side and ignores the argument. Each of them ends by updating the generic entry as well.
  switch (vk) {
  case HOST_VK_SHIFT: pair(HOST_VK_SHIFT, HOST_VK_LSHIFT, HOST_VK_RSHIFT, right); return;
  case HOST_VK_CONTROL: pair(HOST_VK_CONTROL, HOST_VK_LCONTROL, HOST_VK_RCONTROL, right); return;
  case HOST_VK_MENU: pair(HOST_VK_MENU, HOST_VK_LMENU, HOST_VK_RMENU, right); return;
  case HOST_VK_LSHIFT: case HOST_VK_RSHIFT: pair(HOST_VK_SHIFT, HOST_VK_LSHIFT, HOST_VK_RSHIFT, vk == HOST_VK_RSHIFT); return;
  case HOST_VK_LCONTROL: case HOST_VK_RCONTROL: pair(HOST_VK_CONTROL, HOST_VK_LCONTROL, HOST_VK_RCONTROL, vk == HOST_VK_RCONTROL); return;
  case HOST_VK_LMENU: case HOST_VK_RMENU: pair(HOST_VK_MENU, HOST_VK_LMENU, HOST_VK_RMENU, vk == HOST_VK_RMENU); return;
  default: set(vk); return;
  }
}

// Which side a generic modifier's key is, from its scan code and extended bit.
static bool right_side(int vk, uint32_t scan, bool extended) {
  // The right Shift key is told by its scan code 0x36, not by the extended bit; Control and Alt
  // share one scan code for both sides and differ in that bit.
  if (vk == HOST_VK_SHIFT) return scan == 0x36;
  if (vk == HOST_VK_CONTROL || vk == HOST_VK_MENU) return extended;
  return false;
}

// set_state works on plain bytes, so the atomic table is copied out, changed and written back. The
// copy keeps the rule for generic modifiers in one place for both tables.
static void held_update(int vk, bool down, bool right) {
  uint8_t copy[256];
  for (int i = 0; i < 256; i++) copy[i] = Held[i].load(std::memory_order_relaxed);
  set_state(copy, vk, down, right);
  for (int i = 0; i < 256; i++) Held[i].store(copy[i], std::memory_order_relaxed);
}

// Sets a key in both tables without queuing a message, so host_key_state and host_key_held agree
// at once. A generic modifier counts as its left key. Codes outside 1 to 255 are ignored.
void host_set_held(int vk, bool down) {
  if (vk <= 0 || vk > 255) return;
  held_update(vk, down, false);
  set_state(Seen, vk, down, false);
}

// Changes the toggle bit in both tables and keeps the held bit. Both must change together: each
// table flips its own copy on later presses, so a difference between them would last.
void host_set_toggle_state(int vk, bool on) {
  if (vk <= 0 || vk > 255) return;
  uint8_t h = Held[vk].load();
  Held[vk].store((uint8_t)(on ? (h | 1) : (h & ~1)));
  Seen[vk] = (uint8_t)(on ? (Seen[vk] | 1) : (Seen[vk] & ~1));
}

int host_key_held_raw(int vk) {
  if (vk <= 0 || vk > 255) return 0;
  return (Held[vk].load(std::memory_order_relaxed) & 0x80) ? 1 : 0;
}

// Clears held and toggle bits alike, unlike host_keys_release_all, which keeps the toggles.
void host_keys_reset() {
  for (int i = 0; i < 256; i++) { Held[i].store(0); Seen[i] = 0; }
}

void host_keys_release_all() {
  for (int i = 0; i < 256; i++) {
    // Masking with 1 drops the held bit and leaves Caps Lock, Num Lock and Scroll Lock as they
    // were.
    Held[i].store((uint8_t)(Held[i].load() & 1));
    Seen[i] = (uint8_t)(Seen[i] & 1);
  }
}

static int generic_vk(int vk) {
  if (vk == HOST_VK_LSHIFT || vk == HOST_VK_RSHIFT) return HOST_VK_SHIFT;
  if (vk == HOST_VK_LCONTROL || vk == HOST_VK_RCONTROL) return HOST_VK_CONTROL;
  if (vk == HOST_VK_LMENU || vk == HOST_VK_RMENU) return HOST_VK_MENU;
  return vk;
}

// Turns one key change from a source into a queued key message. Held is updated at once, while
// Seen waits until message_taken removes the message. The queued message carries the generic code
// for modifiers, with the side kept in the scan code and extended bit of lparam.
void host_key_event(int vk, bool down, bool repeat, uint32_t scan, bool extended, int character, bool char_sent) {
  if (vk <= 0 || vk > 255) return;
  // For a left or right code the table's scan code replaces the caller's, because the side must be
  // recoverable once the code is made generic. Code 161 gets scan 0x36 and becomes 16, and
  // right_side then still answers right.
  if (vk != generic_vk(vk)) {
    uint32_t s;
    bool e;
    if (host_vk_scan(vk, &s, &e)) { scan = s; extended = e; }
    vk = generic_vk(vk);
  }
  bool right = right_side(vk, scan, extended);
  // Both states are read before the update: one for the release of Alt itself, the other to tell a
  // first press from a repeat.
  bool alt_before = host_key_held_raw(HOST_VK_MENU);
  bool was_held = host_key_held_raw(vk);
  if (down) {
    // A key that repeats while held must not toggle again. message_taken makes the same test on
    // Seen, so both tables flip once per press.
    if (is_toggle_key(vk) && !was_held) {
      uint8_t h = Held[vk].load();
      Held[vk].store((uint8_t)(h ^ 1));
    }
    held_update(vk, true, right);
  } else {
    held_update(vk, false, right);
  }
  // A release uses the state from before it. Letting go of Alt alone thus gives HOST_WM_SYSKEYUP,
  // matching the HOST_WM_SYSKEYDOWN of its press, although Alt is no longer held by now.
  bool alt = down ? host_key_held_raw(HOST_VK_MENU) : alt_before;
  bool ctrl = host_key_held_raw(HOST_VK_CONTROL);
  // Control together with Alt makes an ordinary key message, not a system one.
  bool sys = (alt && !ctrl) || vk == 121;   // F10 is a system key too
  uint32_t message = down ? (sys ? HOST_WM_SYSKEYDOWN : HOST_WM_KEYDOWN)
                          : (sys ? HOST_WM_SYSKEYUP : HOST_WM_KEYUP);
  intptr_t lparam = host_key_lparam(1, scan, extended, alt && !ctrl, !down);
  // Bit 30 says that the key was already down. It is set when the source reports a repeat and also
  // when Held shows the key down.
  if (down && (repeat || was_held)) lparam |= (intptr_t)(1u << 30);
  host_queue_push(message, (uintptr_t)vk, lparam, down ? character : -1, char_sent);
}

// Reads Held, not Seen, so a mouse message carries the modifiers as they are when it is queued.
static uint32_t modifier_bits() {
  uint32_t bits = g_host_mouse_bits;
  if (host_key_held_raw(HOST_VK_SHIFT)) bits |= HOST_MK_SHIFT;
  if (host_key_held_raw(HOST_VK_CONTROL)) bits |= HOST_MK_CONTROL;
  return bits;
}

void host_mouse_move_event(int x, int y) {
  // Keeps the position within the picture. At 640 x 480 the largest position is 639, 479; the
  // inner max keeps the upper bound from falling below 0, which std::clamp requires.
  x = std::clamp(x, 0, std::max(0, g_host_picture_w - 1));
  y = std::clamp(y, 0, std::max(0, g_host_picture_h - 1));
  g_host_pointer_x = x;
  g_host_pointer_y = y;
  host_queue_push(HOST_WM_MOUSEMOVE, modifier_bits(), host_mouse_lparam(x, y));
}

// The button order here is 0 left, 1 right, 2 middle; other numbers are ignored.
void host_mouse_button_event(int button, bool down) {
  static const uint32_t bit[3] = {HOST_MK_LBUTTON, HOST_MK_RBUTTON, HOST_MK_MBUTTON};
  static const uint32_t msg_down[3] = {HOST_WM_LBUTTONDOWN, HOST_WM_RBUTTONDOWN, HOST_WM_MBUTTONDOWN};
  static const uint32_t msg_up[3] = {HOST_WM_LBUTTONUP, HOST_WM_RBUTTONUP, HOST_WM_MBUTTONUP};
  if (button < 0 || button > 2) return;
  // The bits change before the message is made, so a button-down message includes its own button
  // and a button-up message does not.
  if (down) g_host_mouse_bits |= bit[button];
  else g_host_mouse_bits &= ~bit[button];
  host_queue_push(down ? msg_down[button] : msg_up[button], modifier_bits(),
                  host_mouse_lparam(g_host_pointer_x, g_host_pointer_y));
}

// Answers from Seen in a 16-bit form: the top bit, which makes the value negative, for held, and
// bit 0 for toggled. host_key_held answers from Held instead and can be ahead of this one.
int16_t host_key_state(int vk) {
  if (vk <= 0 || vk > 255) return 0;
  uint8_t s = Seen[vk];
  return (int16_t)(((s & 0x80) ? 0x8000u : 0u) | (s & 1));
}

int host_key_held(int vk) { return host_key_held_raw(vk); }

int host_key_character(int vk, int scan) {
  (void)scan;
  if (headless()) {
    // A result of -3 from hl_character passes the question on to the current key-down; other
    // values, negative ones included, are the answer.
    int c = hl_character(vk);
    if (c != -3) return c;
  }
  // The character is known just for the key-down last taken from the queue. Asking about another
  // key gives -1.
  if (vk == Current_Key_Vk) return Current_Key_Char;
  return -1;
}

int host_keyboard_state_ok() { return 1; }

// ---------------------------------------------------------------- window and messages
int host_create_window(const char *caption, int width, int height, HostWindowProc proc) {
  if (g_host_window) return 0;
  if (width <= 0 || height <= 0) return 0;
  int ok = headless() ? hl_create_window() : sdl_create_window(caption ? caption : "", width, height);
  if (!ok) return 0;
  g_host_window = true;
  g_host_proc = proc;
  if (!headless()) {
    host_script_load();
    sdl_window_created();
  }
  return 1;
}

int host_window_exists() { return g_host_window ? 1 : 0; }

void host_destroy_window() {
  // The procedure may answer HOST_WM_DESTROY by calling this function again. The flag makes that
  // inner call return, so the message is sent once.
  static bool destroying = false;
  if (!g_host_window || destroying) return;
  destroying = true;
  // The procedure hears of the destruction while the back end's window still exists; the window is
  // taken down after it returns.
  HostWindowProc proc = g_host_proc ? g_host_proc : host_default_window_proc;
  proc(HOST_WM_DESTROY, 0, 0);
  if (!headless()) sdl_destroy_window();
  g_host_window = false;
  destroying = false;
}

void host_set_fullscreen(int on) {
  if (!headless() && g_host_window) sdl_set_fullscreen(on);
}

// Brings new input into the queue. A script's events are pumped after those of SDL, and in
// headless mode the script is the one source pumped here.
static void pump_sources() {
  if (!headless()) sdl_pump();
  host_script_pump();
}

// Taking a message from the queue: key state as the message saw it, and the
// key-down whose character is asked for.
static void message_taken(const QueueEntry &e) {
  uint32_t m = e.msg.message;
  if (m == HOST_WM_KEYDOWN || m == HOST_WM_SYSKEYDOWN || m == HOST_WM_KEYUP || m == HOST_WM_SYSKEYUP) {
    int vk = (int)(e.msg.wparam & 0xFF);
    bool down = m == HOST_WM_KEYDOWN || m == HOST_WM_SYSKEYDOWN;
    // Undoes the packing of lparam: scan code in bits 16 to 23, extended bit in bit 24. Both are
    // needed to find which side a generic modifier was on.
    uint32_t scan = (uint32_t)((e.msg.lparam >> 16) & 0xFF);
    bool ext = (e.msg.lparam >> 24) & 1;
    bool was = Seen[vk] & 0x80;
    // The test must use the state before set_state marks the key held; afterwards a first press
    // would look like a repeat.
    if (down && is_toggle_key(vk) && !was) Seen[vk] ^= 1;
    set_state(Seen, vk, down, right_side(vk, scan, ext));
    if (down) {
      Current_Key_Vk = vk;
      Current_Key_Char = e.character;
      Current_Key_Char_Sent = e.char_sent;
    }
  }
}

// Returns 1 with a message, 0 when none waits and -1 for a null pointer. With remove 0 the message
// stays queued and neither Seen nor the current key changes.
int host_peek_message(HostMessage *msg, int remove) {
  if (!msg) return -1;
  pump_sources();
  QueueEntry e;
  {
    std::lock_guard<std::mutex> lock(Queue_Mutex);
    if (Queue.empty()) return 0;
    e = Queue.front();
    if (remove) Queue.pop_front();
  }
  *msg = e.msg;
  // Runs after the lock is released, and only for a removed message, so looking at the same
  // message twice cannot toggle a key twice.
  if (remove) message_taken(e);
  return 1;
}

// Returns 1 for HOST_WM_QUIT as for other messages, so a message loop has to test for it itself. 0
// comes back only in headless mode with an empty queue.
int host_get_message(HostMessage *msg) {
  if (!msg) return -1;
  for (;;) {
    int r = host_peek_message(msg, 1);
    if (r != 0) return r;
    if (headless()) return 0;     // nothing can arrive while we wait
    // Sleeps at most 20 ms before sources are pumped again, and less when a script event is due:
    // with one due in 7 ms the wait is 7.
    int wait = 20;
    int due = host_script_next_due_ms();
    if (due >= 0 && due < wait) wait = due;
    sdl_wait(wait);
  }
}

void host_post_message(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  host_queue_push(message, wparam, lparam);
}

void host_post_quit(int32_t code) { host_queue_push(HOST_WM_QUIT, (uintptr_t)(uint32_t)code, 0); }

// Must be called after the key-down was removed with host_peek_message or host_get_message,
// because that is what records its character. Messages other than key-downs are ignored.
void host_translate_message(const HostMessage *msg) {
  if (!msg) return;
  if (msg->message != HOST_WM_KEYDOWN && msg->message != HOST_WM_SYSKEYDOWN) return;
  int vk = (int)(msg->wparam & 0xFF);
  // The source sends this character itself, so adding one here would type it twice.
  if (vk == Current_Key_Vk && Current_Key_Char_Sent) return;
  int c = host_key_character(vk, (int)((msg->lparam >> 16) & 0xFF));
  if (c < 0) return;
  // A system key-down gives the system form of the character message, with the key's lparam passed
  // on.
  queue_push_front(msg->message == HOST_WM_SYSKEYDOWN ? HOST_WM_SYSCHAR : HOST_WM_CHAR, (uintptr_t)c, msg->lparam);
}

intptr_t host_dispatch_message(const HostMessage *msg) {
  // HOST_WM_QUIT is for the message loop and does not reach the window procedure.
  if (!msg || msg->message == HOST_WM_QUIT) return 0;
  HostWindowProc proc = g_host_proc ? g_host_proc : host_default_window_proc;
  return proc(msg->message, msg->wparam, msg->lparam);
}

intptr_t host_default_window_proc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  (void)lparam;
  switch (message) {
  case HOST_WM_SYSKEYDOWN:
    if (wparam == HOST_VK_F4) {
      // Alt+F4 asks the window's own procedure to close, so it can refuse. Only when HOST_WM_CLOSE
      // comes back to this default procedure is the window destroyed.
      HostWindowProc proc = g_host_proc ? g_host_proc : host_default_window_proc;
      proc(HOST_WM_CLOSE, 0, 0);
    }
    return 0;
  case HOST_WM_CLOSE:
    host_destroy_window();
    return 0;
  default:
    return 0;
  }
}

// Returns when a message waits or the time is up, without removing anything. A negative timeout
// waits without limit; headless mode returns at once.
void host_wait_message(int timeout_ms) {
  if (headless()) return;
  uint32_t start = sdl_clock();
  for (;;) {
    pump_sources();
    if (!queue_empty()) return;
    int left = 20;
    if (timeout_ms >= 0) {
      // Unsigned subtraction gives the right span even when the 32-bit clock wraps during the
      // wait.
      uint32_t spent = sdl_clock() - start;
      if (spent >= (uint32_t)timeout_ms) return;
      left = std::min<int>(left, timeout_ms - (int)spent);
    }
    int due = host_script_next_due_ms();
    if (due >= 0 && due < left) left = due;
    sdl_wait(left);
  }
}

// Tells whether waiting for input makes sense: something is queued, a script has events left,
// headless input is pending, or there is a usable SDL window.
int host_input_can_come() {
  if (!queue_empty() || host_script_events_left()) return 1;
  if (headless() && hl_input_pending()) return 1;
  return !headless() && g_host_window && sdl_window_usable() ? 1 : 0;
}

// ---------------------------------------------------------------- pointer
void host_show_cursor(int show) {
  if (!headless()) sdl_show_cursor(show);
}

// Moves the pointer within the picture and stores the new place. No HOST_WM_MOUSEMOVE is queued
// from here.
void host_warp_pointer(int x, int y) {
  x = std::clamp(x, 0, std::max(0, g_host_picture_w - 1));
  y = std::clamp(y, 0, std::max(0, g_host_picture_h - 1));
  g_host_pointer_x = x;
  g_host_pointer_y = y;
  if (!headless()) sdl_warp(x, y);
}

int host_mouse_buttons() { return headless() ? hl_mouse_buttons() : (g_host_window ? 3 : 0); }

void host_get_pointer(int *x, int *y) {
  if (x) *x = g_host_pointer_x;
  if (y) *y = g_host_pointer_y;
}

// ---------------------------------------------------------------- time
uint32_t host_clock_ms() {
  if (headless()) return hl_clock();
  return sdl_clock();
}

void host_sleep_ms(uint32_t ms) {
  if (headless()) hl_sleep(ms);
  else sdl_sleep(ms);
}

// Counts the periods that have ended and moves the deadline past now. With deadline 10, period 10
// and now 35 it returns 25 / 10 + 1 = 3 and the deadline becomes 40. Late calls lose no ticks, and
// deadlines stay on multiples of the period from the start.
uint32_t host_timer_ticks_due(uint64_t *next_deadline, uint64_t now, uint32_t period) {
  if (!next_deadline || period == 0 || now < *next_deadline) return 0;
  uint64_t n = (now - *next_deadline) / period + 1;
  *next_deadline += n * period;
  // Only the returned count is capped at 32 bits; the deadline has already moved by the full
  // number.
  return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)n;
}

namespace {
// One running timer. The mutex guards stop, and wake lets timer_stop end a wait early. The thread
// holds a plain pointer to this object, so the object must live until the thread has finished.
struct Timer {
  uint32_t id = 0;
  uint32_t period = 0;
  HostTimerProc proc = nullptr;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
};
constexpr int Max_Timers = 8;
std::unique_ptr<Timer> Timers[Max_Timers];
// Guards the slots and Next_Timer_Id. Timer procedures are called without it, so they may start or
// kill timers.
std::mutex Timers_Mutex;
uint32_t Next_Timer_Id = 1;
}

// Waits for deadlines counted from one fixed origin, so time spent in the procedure does not add
// up as drift. A procedure that overruns gets the missed periods as one call with a larger tick
// count.
static void timer_thread(Timer *t) {
  using clock = std::chrono::steady_clock;
  auto origin = clock::now();
  uint64_t next = t->period;
  std::unique_lock<std::mutex> lock(t->mutex);
  while (!t->stop) {
    // The predicate makes a stop set before the wait begins count as well, and hides spurious
    // wake-ups.
    t->wake.wait_until(lock, origin + std::chrono::milliseconds(next), [t] { return t->stop; });
    if (t->stop) break;
    uint64_t now = (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - origin).count();
    uint32_t ticks = host_timer_ticks_due(&next, now, t->period);
    if (ticks == 0) continue;
    // The procedure runs unlocked because it may kill its own timer: timer_stop takes this mutex
    // and would otherwise block its own thread.
    lock.unlock();
    t->proc(t->id, ticks);
    lock.lock();
  }
}

// Returns the timer's id, or 0 for a null procedure, a period out of range, no free slot out of
// Max_Timers, or a thread that cannot be started.
uint32_t host_timer_start(uint32_t period_ms, HostTimerProc proc) {
  if (!proc || !host_timer_resolution_ok(period_ms)) return 0;
  std::lock_guard<std::mutex> lock(Timers_Mutex);
  for (auto &slot : Timers) {
    if (slot) continue;
    slot = std::make_unique<Timer>();
    slot->id = Next_Timer_Id++;
    // 0 means failure to the caller, so the counter skips it after wrapping.
    if (Next_Timer_Id == 0) Next_Timer_Id = 1;
    slot->period = period_ms;
    slot->proc = proc;
    // A headless timer has no thread and never fires by itself; host_headless_timer_fire calls it.
    if (!headless()) {
      try {
        slot->thread = std::thread(timer_thread, slot.get());
      } catch (...) {
        // The slot was filled before the thread was tried, so it has to be emptied again or it
        // would stay taken.
        slot.reset();
        return 0;
      }
    }
    return slot->id;
  }
  return 0;
}

// Expects a timer already taken out of Timers. Called from another thread, it returns only after a
// procedure in progress has ended, so nothing of the timer runs afterwards.
static void timer_stop(std::unique_ptr<Timer> &slot) {
  {
    std::lock_guard<std::mutex> lock(slot->mutex);
    slot->stop = true;
  }
  slot->wake.notify_all();
  if (slot->thread.joinable()) {
    // A thread cannot join itself; std::thread::join throws in that case.
    if (slot->thread.get_id() == std::this_thread::get_id()) {
      // Killed from its own procedure: the thread ends after the call returns.
      slot->thread.detach();
      slot.release();           // the detached thread still reads it
      return;
    }
    slot->thread.join();
  }
  slot.reset();
}

void host_timer_kill(uint32_t timer_id) {
  // The timer is moved out under the lock but stopped after it is released. Joining with
  // Timers_Mutex held would deadlock if the running procedure was itself waiting to start or kill
  // a timer. An unknown id is ignored.
  std::unique_ptr<Timer> victim;
  {
    std::lock_guard<std::mutex> lock(Timers_Mutex);
    for (auto &slot : Timers)
      if (slot && slot->id == timer_id) { victim = std::move(slot); break; }
  }
  if (victim) timer_stop(victim);
}

static void timers_kill_all() {
  // Takes one timer per turn and searches again from the start, so the lock is free during each
  // join. A timer that a procedure starts meanwhile is found as well.
  for (;;) {
    std::unique_ptr<Timer> victim;
    {
      std::lock_guard<std::mutex> lock(Timers_Mutex);
      for (auto &slot : Timers)
        if (slot) { victim = std::move(slot); break; }
    }
    if (!victim) return;
    timer_stop(victim);
  }
}

void host_timers_reset() { timers_kill_all(); }

int host_timer_resolution_ok(uint32_t period_ms) { return period_ms >= 1 && period_ms <= 1000000 ? 1 : 0; }

// Fires the timer with the highest id. Returns 0 when no timer exists, otherwise 1 once the
// procedure has returned.
int host_headless_timer_fire(uint32_t ticks) {
  HostTimerProc proc = nullptr;
  uint32_t id = 0;
  {
    std::lock_guard<std::mutex> lock(Timers_Mutex);
    for (auto &slot : Timers)
      if (slot && slot->id > id) { id = slot->id; proc = slot->proc; }
  }
  if (!proc) return 0;
  // Called on the caller's thread after the lock is released, so the procedure may start or kill
  // timers.
  proc(id, ticks);
  return 1;
}

// ---------------------------------------------------------------- joystick
int host_joystick_count() { return headless() ? hl_joystick_count() : sdl_joystick_count(); }

int host_joystick_caps(int index, HostJoyCaps *caps) {
  if (!caps) return 0;
  return headless() ? hl_joystick_caps(index, caps) : sdl_joystick_caps(index, caps);
}

int host_joystick_state(int index, HostJoyState *state) {
  if (!state) return 0;
  return headless() ? hl_joystick_state(index, state) : sdl_joystick_state(index, state);
}

// ---------------------------------------------------------------- display
namespace {
bool Display_Open = false;
bool Mode_Set = false;
// Owns every surface made here and not yet released. live looks pointers up in it, so a stale or
// null surface gives an error instead of being read.
std::vector<HostSurface *> Surfaces;
const HostDisplayMode Modes[] = {{320, 200, 16}, {640, 400, 16}, {640, 480, 16}};
}

int host_display_device_count() { return headless() ? hl_display_device_count() : sdl_display_device_count(); }

int host_display_device(int index, HostDisplayDevice *dev) {
  if (!dev) return 0;
  return headless() ? hl_display_device(index, dev) : sdl_display_device(index, dev);
}

int host_display_mode_count() { return (int)(sizeof Modes / sizeof Modes[0]); }

int host_display_mode(int index, HostDisplayMode *mode) {
  if (!mode || index < 0 || index >= host_display_mode_count()) return 0;
  *mode = Modes[index];
  return 1;
}

// 16-bit pixels with 5 bits each of red and blue and 6 of green, unless headless mode selects the
// 15-bit form with 5 bits each.
HostPixelFormat host_pixel_format() {
  if (headless() && !hl_use_565()) return HostPixelFormat{16, 0x7C00, 0x03E0, 0x001F, 0};
  return HostPixelFormat{16, 0xF800, 0x07E0, 0x001F, 0};
}

// Opening an open display succeeds and ignores the device number. On failure the display stays
// closed and the back end's code is returned.
int32_t host_display_open(int device) {
  if (Display_Open) return HOST_OK;
  int32_t r = headless() ? hl_display_open(device) : sdl_display_open(device);
  if (r != HOST_OK) return r;
  Display_Open = true;
  Mode_Set = false;
  return HOST_OK;
}

void host_surfaces_release_all() {
  for (HostSurface *s : Surfaces) delete s;
  Surfaces.clear();
  g_host_primary = nullptr;
}

// Surfaces go before the back end's display. Pointers to them that a caller still holds are dead
// after this.
void host_display_close() {
  host_surfaces_release_all();
  if (Display_Open && !headless()) sdl_display_close();
  Display_Open = false;
  Mode_Set = false;
}

int host_display_is_open() { return Display_Open ? 1 : 0; }

int32_t host_display_set_mode_check(int width, int height);   // headless: injected failure

// Accepts just the sizes in Modes. Existing surfaces keep their size, so flipping surfaces have to
// be made after the mode is set.
int32_t host_display_set_mode(int width, int height) {
  if (!Display_Open) return HOST_ERR_NOT_INITIALIZED;
  bool known = false;
  for (const HostDisplayMode &m : Modes)
    if (m.width == width && m.height == height) known = true;
  if (!known) return HOST_ERR_UNSUPPORTED_MODE;
  if (headless()) {
    // The check comes before anything changes, so a refused mode leaves picture size and pointer
    // as they were.
    int32_t r = host_display_set_mode_check(width, height);
    if (r != HOST_OK) return r;
  }
  g_host_picture_w = width;
  g_host_picture_h = height;
  // A smaller mode can leave the pointer outside: an x of 639 becomes 319 when the width drops to
  // 320.
  g_host_pointer_x = std::min(g_host_pointer_x, width - 1);
  g_host_pointer_y = std::min(g_host_pointer_y, height - 1);
  Mode_Set = true;
  if (!headless()) sdl_set_picture(width, height);
  return HOST_OK;
}

// Compares addresses without reading through the pointer, so it can be asked about a surface that
// has been deleted.
static bool live(const HostSurface *s) {
  return s && std::find(Surfaces.begin(), Surfaces.end(), s) != Surfaces.end();
}

bool host_surface_live(const HostSurface *s) { return live(s); }

static HostSurface *new_surface(int width, int height, uint32_t caps) {
  HostSurface *s = new HostSurface();
  s->width = width;
  s->height = height;
  // Headless mode may give a wider pitch than the pixels need. The next two lines hold it to at
  // least 2 bytes a pixel and to an even number, since rows are addressed as pitch / 2 16-bit
  // pixels: 1285 becomes 1286.
  s->pitch = headless() ? hl_pitch_for(width) : width * 2;
  if (s->pitch < width * 2) s->pitch = width * 2;
  s->pitch = (s->pitch + 1) & ~1;
  s->caps = caps;
  s->format = host_pixel_format();
  s->pixels.assign((size_t)(s->pitch / 2) * (size_t)height, 0);
  s->locked = s->lost = false;
  s->back = s->owner = nullptr;
  Surfaces.push_back(s);
  return s;
}

// Removes the surface from the list before deleting it, but does not touch back or owner links;
// host_release_surface clears those first.
static void free_surface(HostSurface *s) {
  Surfaces.erase(std::remove(Surfaces.begin(), Surfaces.end(), s), Surfaces.end());
  if (s == g_host_primary) g_host_primary = nullptr;
  delete s;
}

int32_t host_create_flipping_surfaces(HostSurface **primary, HostSurface **back) {
  if (!primary || !back) return HOST_ERR_INVALID_PARAMS;
  *primary = *back = nullptr;
  if (!Display_Open) return HOST_ERR_NOT_INITIALIZED;
  // There is one flipping pair at a time. Making a new one releases the old primary and its back
  // buffer, so earlier pointers to both die here.
  if (g_host_primary) host_release_surface(g_host_primary);
  HostSurface *p = new_surface(g_host_picture_w, g_host_picture_h,
                               HOST_SURF_PRIMARY | HOST_SURF_FLIP | HOST_SURF_VIDEOMEMORY | HOST_SURF_3DDEVICE);
  HostSurface *b = new_surface(g_host_picture_w, g_host_picture_h,
                               HOST_SURF_BACKBUFFER | HOST_SURF_FLIP | HOST_SURF_VIDEOMEMORY | HOST_SURF_3DDEVICE);
  // The links let a flip find the back buffer and let a release of either surface clear the
  // other's pointer to it.
  p->back = b;
  b->owner = p;
  g_host_primary = p;
  *primary = p;
  *back = b;
  return HOST_OK;
}

int32_t host_create_surface(int width, int height, uint32_t caps, HostSurface **surface) {
  if (!surface) return HOST_ERR_INVALID_PARAMS;
  *surface = nullptr;
  if (!Display_Open) return HOST_ERR_NOT_INITIALIZED;
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return HOST_ERR_INVALID_PARAMS;
  // Primary and back buffer surfaces come only from host_create_flipping_surfaces, which links
  // them as a pair.
  if (caps & (HOST_SURF_PRIMARY | HOST_SURF_BACKBUFFER)) return HOST_ERR_INVALID_PARAMS;
  // With neither kind of memory asked for, the surface counts as system memory.
  if (!(caps & (HOST_SURF_VIDEOMEMORY | HOST_SURF_SYSTEMMEMORY))) caps |= HOST_SURF_SYSTEMMEMORY;
  *surface = new_surface(width, height, caps);
  return HOST_OK;
}

// Releasing a primary also releases its back buffer. Releasing the back buffer alone keeps the
// primary, on which host_surface_flip then gives HOST_ERR_GENERIC. A surface that is not live is
// ignored.
void host_release_surface(HostSurface *surface) {
  if (!live(surface)) return;
  if (surface->back) {
    surface->back->owner = nullptr;
    free_surface(surface->back);
    surface->back = nullptr;
  }
  if (surface->owner) surface->owner->back = nullptr;
  free_surface(surface);
}

static void fill_desc(const HostSurface *s, HostSurfaceDesc *desc, bool with_memory) {
  desc->width = s->width;
  desc->height = s->height;
  desc->pitch = s->pitch;
  // The address stays the same for the life of the surface, since the pixel storage is sized once
  // and a flip exchanges its contents.
  desc->memory = with_memory ? (void *)s->pixels.data() : nullptr;
  desc->format = s->format;
  desc->caps = s->caps;
}

int32_t host_surface_desc(HostSurface *surface, HostSurfaceDesc *desc) {
  if (!live(surface) || !desc) return HOST_ERR_INVALID_PARAMS;
  fill_desc(surface, desc, false);
  return HOST_OK;
}

// Injected results (headless) come first; an injected loss stays until restore.
static int32_t surface_check(HostSurface *s) {
  if (headless()) {
    // An injected loss is recorded in the surface, so later calls keep failing after the injection
    // is used up; other injected codes leave no trace.
    int32_t r = hl_injected(s);
    if (r == HOST_ERR_SURFACE_LOST) s->lost = true;
    if (r != HOST_OK) return r;
  }
  if (s->lost) return HOST_ERR_SURFACE_LOST;
  return HOST_OK;
}

static void present(HostSurface *primary) {
  // The script sees the primary before the back end shows it.
  host_script_presented(primary);
  if (headless()) hl_present(primary);
  else sdl_present(primary);
}

// Hands out the pixel memory and marks the surface locked; fills, blits and flips on it give
// HOST_ERR_SURFACE_BUSY until the unlock. Locks do not nest.
int32_t host_surface_lock(HostSurface *surface, HostSurfaceDesc *desc) {
  if (!live(surface) || !desc) return HOST_ERR_INVALID_PARAMS;
  int32_t r = surface_check(surface);
  if (r != HOST_OK) return r;
  if (surface->locked) return HOST_ERR_LOCKED;
  surface->locked = true;
  fill_desc(surface, desc, true);
  return HOST_OK;
}

int32_t host_surface_unlock(HostSurface *surface) {
  if (!live(surface)) return HOST_ERR_INVALID_PARAMS;
  if (!surface->locked) return HOST_ERR_NOT_LOCKED;
  surface->locked = false;
  // Writes through the pointer go unnoticed, so a primary is shown when it is unlocked. Surfaces
  // of other kinds are not presented.
  if (surface->caps & HOST_SURF_PRIMARY) present(surface);
  return HOST_OK;
}

// Clips rect to the surface; false when nothing is left or it is malformed.
static bool clip_rect(const HostSurface *s, const HostRect *rect, HostRect *out) {
  // A null rectangle means the whole surface. Right and bottom are exclusive, so the width is
  // right - left.
  HostRect r = rect ? *rect : HostRect{0, 0, s->width, s->height};
  if (r.left > r.right || r.top > r.bottom) return false;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, s->width);
  r.bottom = std::min(r.bottom, s->height);
  *out = r;
  return r.left < r.right && r.top < r.bottom;
}

int32_t host_surface_fill(HostSurface *surface, const HostRect *rect, uint16_t color) {
  if (!live(surface)) return HOST_ERR_INVALID_PARAMS;
  // A reversed rectangle is an error, but one that is empty or wholly outside succeeds without
  // filling anything.
  if (rect && (rect->left > rect->right || rect->top > rect->bottom)) return HOST_ERR_INVALID_PARAMS;
  int32_t r = surface_check(surface);
  if (r != HOST_OK) return r;
  if (surface->locked) return HOST_ERR_SURFACE_BUSY;
  HostRect c;
  if (clip_rect(surface, rect, &c)) {
    int stride = surface->pitch / 2;
    // Rows are pitch / 2 pixels apart, not width, so padding at the end of a row is left alone.
    for (int y = c.top; y < c.bottom; y++)
      std::fill(surface->pixels.begin() + (size_t)y * stride + c.left,
                surface->pixels.begin() + (size_t)y * stride + c.right, color);
  }
  if (surface->caps & HOST_SURF_PRIMARY) present(surface);
  return HOST_OK;
}

// Copies without scaling or colour key and clips on both surfaces. A copy that is clipped away
// entirely still succeeds.
int32_t host_surface_blit(HostSurface *dst, int dx, int dy, HostSurface *src, const HostRect *srect) {
  if (!live(dst) || !live(src)) return HOST_ERR_INVALID_PARAMS;
  if (srect && (srect->left > srect->right || srect->top > srect->bottom)) return HOST_ERR_INVALID_PARAMS;
  int32_t r = surface_check(dst);
  if (r == HOST_OK && src != dst) r = surface_check(src);
  if (r != HOST_OK) return r;
  if (dst->locked || src->locked) return HOST_ERR_SURFACE_BUSY;
  HostRect s;
  // Cutting the source moves the destination by the same amount. A source left of -5 with dx 10 is
  // clipped to 0, and ox becomes 10 + 5 = 15.
  if (clip_rect(src, srect, &s)) {
    // Moving the source rectangle's clipped part keeps its place on dst.
    int ox = dx + (s.left - (srect ? srect->left : 0));
    int oy = dy + (s.top - (srect ? srect->top : 0));
    int x0 = std::max(ox, 0), y0 = std::max(oy, 0);
    int x1 = std::min(ox + (s.right - s.left), dst->width);
    int y1 = std::min(oy + (s.bottom - s.top), dst->height);
    if (x0 < x1 && y0 < y1) {
      std::vector<uint16_t> copy;
      const std::vector<uint16_t> *from = &src->pixels;
      // Within one surface the rectangles may overlap, and rows already written would be read
      // again as source; a copy of the pixels prevents that.
      if (src == dst) { copy = src->pixels; from = &copy; }
      int ss = src->pitch / 2, ds = dst->pitch / 2;
      for (int y = y0; y < y1; y++) {
        // The start in the source moves along with the clipping on the destination: with ox -3 and
        // x0 0, reading begins 3 pixels further right.
        int sy = s.top + (y - oy), sx = s.left + (x0 - ox);
        std::memcpy(&dst->pixels[(size_t)y * ds + x0], &(*from)[(size_t)sy * ss + sx], (size_t)(x1 - x0) * 2);
      }
    }
  }
  if (dst->caps & HOST_SURF_PRIMARY) present(dst);
  return HOST_OK;
}

int32_t host_surface_flip(HostSurface *primary) {
  if (!live(primary) || !(primary->caps & HOST_SURF_PRIMARY)) return HOST_ERR_INVALID_PARAMS;
  if (!primary->back) return HOST_ERR_GENERIC;
  // Both pages are checked before any pixel moves, so a flip that fails leaves them unchanged.
  int32_t r = surface_check(primary);
  if (r == HOST_OK) r = surface_check(primary->back);
  if (r != HOST_OK) return r;
  if (primary->locked || primary->back->locked) return HOST_ERR_SURFACE_BUSY;
  // The two pages change places: the back buffer then holds what was in
  // front, as the drawing on both pages expects. The pixels are exchanged,
  // not the memory, so each surface keeps its address.
  HostSurface *b = primary->back;
  int rows = std::min(primary->height, b->height);
  int cols = std::min(primary->width, b->width);
  for (int y = 0; y < rows; y++) {
    uint16_t *f = &primary->pixels[(size_t)y * (primary->pitch / 2)];
    std::swap_ranges(f, f + cols, &b->pixels[(size_t)y * (b->pitch / 2)]);
  }
  present(primary);
  return HOST_OK;
}

// Restoring a primary also restores its back buffer, even when only the back buffer was lost. Only
// the lost marks change; the pixels are not touched here.
int32_t host_surface_restore(HostSurface *surface) {
  if (!live(surface)) return HOST_ERR_INVALID_PARAMS;
  if (!surface->lost && !(surface->back && surface->back->lost)) return HOST_OK;
  if (headless() && hl_restore_fails()) return HOST_ERR_SURFACE_LOST;
  surface->lost = false;
  if (surface->back) surface->back->lost = false;
  return HOST_OK;
}

int host_surface_is_lost(HostSurface *surface) { return live(surface) && surface->lost ? 1 : 0; }

// ---------------------------------------------------------------- other
void host_message_box(const char *text, const char *caption) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  if (!headless()) sdl_message_box(text ? text : "", caption ? caption : "");
}

void host_debug_output(const char *text) {
  if (text) std::fputs(text, stderr);
}

namespace {
// Read inside the signal handler, hence volatile.
volatile HostFatalHandler Fatal_Handler = nullptr;
const int Fatal_Signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Stack for the signal handler. After a stack overflow the normal stack has no room left to run
// one.
alignas(16) char Alt_Stack[64 * 1024];
bool Alt_Stack_Set = false;
}

static void fatal_trampoline(int sig, siginfo_t *info, void *) {
  HostFatalHandler h = Fatal_Handler;
  uintptr_t address = 0;
  // The address field has a meaning for the fault signals; an abort has no faulting address, so
  // the handler gets 0.
  if (info && sig != SIGABRT) address = (uintptr_t)info->si_addr;
  if (h) h(sig, address);
  // A handler must not return; if it does, die of the signal as before.
  signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);
}

void host_set_fatal_handler(HostFatalHandler handler) {
  Fatal_Handler = handler;
  // Null puts the default action back for all five signals. The alternate stack stays set up and
  // is used again by a later handler.
  if (!handler) {
    for (int sig : Fatal_Signals) signal(sig, SIG_DFL);
    return;
  }
  if (!Alt_Stack_Set) {
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = Alt_Stack;
    ss.ss_size = sizeof Alt_Stack;
    // The flag is set only on success, so a later call tries again after a failure.
    if (sigaltstack(&ss, nullptr) == 0) Alt_Stack_Set = true;
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = fatal_trampoline;
  // SA_SIGINFO selects the three-argument handler that receives the fault address, and SA_ONSTACK
  // runs it on Alt_Stack.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : Fatal_Signals) sigaction(sig, &sa, nullptr);
}

// Reports the soft limit on resident memory. Returns 0 and writes nothing when the limit is
// unknown or unlimited; the maximum is capped at 0x7FFFFFFF.
int host_working_set(long *min_bytes, long *max_bytes) {
  struct rlimit rl;
  if (getrlimit(RLIMIT_RSS, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return 0;
  if (min_bytes) *min_bytes = 0;
  if (max_bytes) *max_bytes = rl.rlim_cur > (rlim_t)0x7FFFFFFF ? 0x7FFFFFFFL : (long)rl.rlim_cur;
  return 1;
}

// ---------------------------------------------------------------- characters
// Windows-1252 0x80..0x9F; 0 where the set has no character.
static const uint16_t Cp1252_High[32] = {
  0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
  0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Code points below 0x80 and from 0xA0 to 0xFF have the same value in both sets. Others are
// searched in the table: 0x2122 is at index 25 and gives 0x99. -1 means that the set has no such
// character.
int host_unicode_to_cp1252(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return (int)cp;
  if (cp == 0) return -1;
  for (int i = 0; i < 32; i++)
    if (Cp1252_High[i] && Cp1252_High[i] == cp) return 0x80 + i;
  return -1;
}

// Reads one character and moves the pointer past it. The bytes E2 82 AC give 2, then 0x82, then
// 0x20AC. At the end of the string it returns 0 and does not move, so a loop can stop there;
// malformed input gives 0xFFFD and always moves on.
uint32_t host_utf8_next(const char **p) {
  const unsigned char *s = (const unsigned char *)*p;
  uint32_t c = s[0];
  int n = 0;
  if (c < 0x80) { *p += c ? 1 : 0; return c; }
  if ((c & 0xE0) == 0xC0) { n = 1; c &= 0x1F; }
  else if ((c & 0xF0) == 0xE0) { n = 2; c &= 0x0F; }
  else if ((c & 0xF8) == 0xF0) { n = 3; c &= 0x07; }
  else { *p += 1; return 0xFFFD; }
  for (int i = 1; i <= n; i++) {
    // A byte that does not continue the character is not consumed, so the next call starts with
    // it. This also stops at the terminating zero, so a cut-off sequence is not read past its end.
    if ((s[i] & 0xC0) != 0x80) { *p += i; return 0xFFFD; }
    c = (c << 6) | (s[i] & 0x3F);
  }
  *p += n + 1;
  static const uint32_t min_of[4] = {0, 0x80, 0x800, 0x10000};
  // Rejects values written with more bytes than needed, such as C0 80 for 0, as well as surrogates
  // and values above 0x10FFFF.
  if (c < min_of[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
  return c;
}

// Converts a string of exactly one character. Returns -2 when more follows, and -1 when the string
// is null or empty or the character is not in the set.
int host_utf8_to_cp1252(const char *utf8) {
  if (!utf8 || !*utf8) return -1;
  const char *p = utf8;
  uint32_t cp = host_utf8_next(&p);
  if (*p) return -2;
  return host_unicode_to_cp1252(cp);
}

namespace {
struct VkScan { uint8_t vk; uint8_t scan; bool ext; };
// Scan code and extended bit for each key code. The generic modifiers 16, 17 and 18 have the
// entries of their left keys, and keys such as the arrows share scan codes with the number pad and
// differ by the extended bit: 37 and 100 are both 0x4B.
const VkScan Vk_Scans[] = {
  {8, 0x0E, false}, {9, 0x0F, false}, {12, 0x4C, false}, {13, 0x1C, false}, {16, 0x2A, false},
  {17, 0x1D, false}, {18, 0x38, false}, {19, 0x45, false}, {20, 0x3A, false}, {27, 0x01, false},
  {32, 0x39, false}, {33, 0x49, true}, {34, 0x51, true}, {35, 0x4F, true}, {36, 0x47, true},
  {37, 0x4B, true}, {38, 0x48, true}, {39, 0x4D, true}, {40, 0x50, true}, {44, 0x37, true},
  {45, 0x52, true}, {46, 0x53, true},
  {'0', 0x0B, false}, {'1', 0x02, false}, {'2', 0x03, false}, {'3', 0x04, false}, {'4', 0x05, false},
  {'5', 0x06, false}, {'6', 0x07, false}, {'7', 0x08, false}, {'8', 0x09, false}, {'9', 0x0A, false},
  {'A', 0x1E, false}, {'B', 0x30, false}, {'C', 0x2E, false}, {'D', 0x20, false}, {'E', 0x12, false},
  {'F', 0x21, false}, {'G', 0x22, false}, {'H', 0x23, false}, {'I', 0x17, false}, {'J', 0x24, false},
  {'K', 0x25, false}, {'L', 0x26, false}, {'M', 0x32, false}, {'N', 0x31, false}, {'O', 0x18, false},
  {'P', 0x19, false}, {'Q', 0x10, false}, {'R', 0x13, false}, {'S', 0x1F, false}, {'T', 0x14, false},
  {'U', 0x16, false}, {'V', 0x2F, false}, {'W', 0x11, false}, {'X', 0x2D, false}, {'Y', 0x15, false},
  {'Z', 0x2C, false},
  {96, 0x52, false}, {97, 0x4F, false}, {98, 0x50, false}, {99, 0x51, false}, {100, 0x4B, false},
  {101, 0x4C, false}, {102, 0x4D, false}, {103, 0x47, false}, {104, 0x48, false}, {105, 0x49, false},
  {106, 0x37, false}, {107, 0x4E, false}, {109, 0x4A, false}, {110, 0x53, false}, {111, 0x35, true},
  {112, 0x3B, false}, {113, 0x3C, false}, {114, 0x3D, false}, {115, 0x3E, false}, {116, 0x3F, false},
  {117, 0x40, false}, {118, 0x41, false}, {119, 0x42, false}, {120, 0x43, false}, {121, 0x44, false},
  {122, 0x57, false}, {123, 0x58, false},
  {144, 0x45, true}, {145, 0x46, false}, {160, 0x2A, false}, {161, 0x36, false}, {162, 0x1D, false},
  {163, 0x1D, true}, {164, 0x38, false}, {165, 0x38, true},
  {186, 0x27, false}, {187, 0x0D, false}, {188, 0x33, false}, {189, 0x0C, false}, {190, 0x34, false},
  {191, 0x35, false}, {192, 0x29, false}, {219, 0x1A, false}, {220, 0x2B, false}, {221, 0x1B, false},
  {222, 0x28, false}, {226, 0x56, false},
};
}

// Returns 0 and leaves the outputs alone for a key code not in the table. Either output may be
// null.
int host_vk_scan(int vk, uint32_t *scan, bool *extended) {
  for (const VkScan &v : Vk_Scans)
    if (v.vk == vk) {
      if (scan) *scan = v.scan;
      if (extended) *extended = v.ext;
      return 1;
    }
  return 0;
}

// Finds the key, and whether Shift is needed, that types a character on a US keyboard. Returns 0
// and writes nothing when no key does.
int host_char_key(int c, int *vk, bool *shift) {
  static const char plain[] = "`-=[]\\;',./";
  static const int plain_vk[] = {192, 189, 187, 219, 221, 220, 186, 222, 188, 190, 191};
  static const char shifted[] = "~_+{}|:\"<>?";
  static const char digit_shift[] = ")!@#$%^&*(";
  int v = 0;
  bool s = false;
  if (c >= 'a' && c <= 'z') v = c - 32;
  else if (c >= 'A' && c <= 'Z') { v = c; s = true; }
  else if (c >= '0' && c <= '9') v = c;
  else if (c == ' ') v = HOST_VK_SPACE;
  else if (c == '\n' || c == '\r') v = HOST_VK_RETURN;
  else if (c == '\t') v = HOST_VK_TAB;
  else if (c == 8) v = HOST_VK_BACK;
  else if (c == 27) v = HOST_VK_ESCAPE;
  else {
    // plain, shifted and plain_vk run in parallel, one index for each key. A colon is at index 6
    // of shifted, so it gives key 186 with Shift.
    for (int i = 0; plain[i]; i++) {
      if (plain[i] == c) { v = plain_vk[i]; break; }
      if (shifted[i] == c) { v = plain_vk[i]; s = true; break; }
    }
    // Runs only when no key was found yet. The index is the digit on the key: '$' is at index 4
    // and gives '4' with Shift.
    for (int i = 0; !v && i < 10; i++)
      if (digit_shift[i] == c) { v = '0' + i; s = true; }
  }
  if (!v) return 0;
  if (vk) *vk = v;
  if (shift) *shift = s;
  return 1;
}
