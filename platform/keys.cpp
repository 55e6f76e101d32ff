/*
 * Turns window messages into game key codes and hands them out through a small ring. Key-down
 * messages reach main_window_proc, which translates them and pushes the codes; readers take them
 * out with get_key or wait_key. A wait keeps calling process_windows until a code is there, and
 * ends with an Escape code on quit or when no input can answer it. Quit_Flag, set by the pump on
 * the quit message, is what stops both the pump and the waits.
 */
#include "platform/keys.h"

#include <cstdio>

#include "graphics/library.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "platform/mouse.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"

// Equal read and write positions mean empty, so the ring holds at most KEY_RING_SIZE - 1 codes.
// The positions wrap with a mask, so the size must stay a power of two.
i32 Key_Ring[KEY_RING_SIZE];
i32 Key_Read = 0;
i32 Key_Write = 0;
i32 Last_Key = 0;
Key_Hook_Routine Key_Hook = nullptr;
i32 Key_Yaw_Position = 50;
i32 Key_Pitch_Position = 50;
i32 App_Active = 0;
i32 Reactivated = 0;

i32 Window_Message_Interval = 0;
i32 Window_Message_Max_Interval = 0;
i32 Window_Message_Count = 0;
i32 Pump_Count = 0;

u32 Unanswered_Waits = 0;
const char *Waiting_Message = nullptr;

static u32 Last_Message_Time = 0;
static i32 Pump_Running = 0;

// ---------------------------------------------------------------- window procedure

intptr_t main_window_proc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  u32 now = Game_Time.load(std::memory_order_relaxed);
  Window_Message_Interval = (i32)(now - Last_Message_Time);
  Last_Message_Time = now;
  if (Window_Message_Interval > Window_Message_Max_Interval) Window_Message_Max_Interval = Window_Message_Interval;
  Window_Message_Count++;

  switch (message) {
  case HOST_WM_DESTROY:
    App_Active = 0;
    host_post_quit((int32_t)wparam);
    break;
  case HOST_WM_CLOSE:
    host_destroy_window();
    Main_Window = 0;
    App_Active = 0;
    break;
  case HOST_WM_ACTIVATEAPP:
    // Must come before App_Active is overwritten: Reactivated marks only the change from inactive
    // to active.
    if (App_Active == 0 && wparam != 0) Reactivated = 1;
    App_Active = (i32)(wparam & 0xFFFF);
    break;
  case HOST_WM_SETCURSOR:
    if (App_Active == 1) {
      host_show_cursor(0);
      // Returning here skips the default procedure, which could otherwise set the cursor again.
      return 1;
    }
    break;
  case HOST_WM_KEYDOWN:
  case HOST_WM_SYSKEYDOWN:
    if (App_Active == 1 && Library_Ready == 1) {
      i32 code = translate_virtual_key((i32)(wparam & 0xFF), lparam);
      if (code != -1) {
        // The low word of lparam is the repeat count. Counts 1 and 2 both push one code and a
        // count of 5 pushes four; the cap of 10 gives nine pushes, more than the ring holds, so
        // the oldest drop out.
        i32 n = (i32)(lparam & 0xFFFF);
        if (n > MAX_KEY_REPEAT) n = MAX_KEY_REPEAT;
        push_key(code);
        for (i32 i = 3; i <= n; i++) push_key(code);
      }
    }
    break;
  case HOST_WM_MOUSEMOVE:
  case HOST_WM_LBUTTONDOWN:
  case HOST_WM_LBUTTONUP:
  case HOST_WM_RBUTTONDOWN:
  case HOST_WM_RBUTTONUP:
  case HOST_WM_MBUTTONDOWN:
  case HOST_WM_MBUTTONUP:
    mouse_message(message, wparam, lparam);
    break;
  default:
    // Paint, activate, key up and the rest: the default procedure's work.
    break;
  }
  // The close message has already destroyed the window above.
  if (message == HOST_WM_CLOSE) return 0;
  return host_default_window_proc(message, wparam, lparam);
}

i32 pump_messages() {
  // A handler run by the dispatch below may pump again. Such a nested call handles no messages and
  // only reports whether the program is still running.
  if (Pump_Running) {
    Pump_Count--;
    return Quit_Flag != 1;
  }
  Pump_Running = 1;
  Pump_Count++;
  HostMessage msg;
  while (Quit_Flag != 1 && host_peek_message(&msg, 0) == 1) {
    i32 r = host_get_message(&msg);
    if (r < 0) continue;
    if (r == 0) break;
    if (msg.message == HOST_WM_QUIT) {
      Quit_Flag = 1;
      Exit_Code = (i32)(int32_t)msg.wparam;
      break;
    }
    host_translate_message(&msg);
    host_dispatch_message(&msg);
  }
  Pump_Running = 0;
  return Quit_Flag != 1;
}

// ---------------------------------------------------------------- translation

static i32 held(int vk) { return (host_key_state(vk) & 0x8000) != 0; }

// Gives the game's code for a typed character, or -1 for none. Most characters pass unchanged, a
// few are remapped (233 becomes 130), and three are refused along with results outside 0..255.
i32 translate_ascii_key(i32 virtual_key, i32 scan_code) {
  if (!host_keyboard_state_ok()) return -1;
  i32 c = host_key_character(virtual_key, scan_code);
  if (c < 0 || c > 255) return -1;
  switch (c) {
  case 94: case 163: case 168: return -1;
  case 167: return 124;
  case 181: return 117;
  case 224: return 133;
  case 231: return 135;
  case 232: return 138;
  case 233: return 130;
  case 249: return 151;
  default: return c;
  }
}

i32 translate_virtual_key(i32 vk, intptr_t lparam) {
  i32 alt = held(HOST_VK_MENU);
  i32 ctrl = held(HOST_VK_CONTROL);
  i32 shift = held(HOST_VK_SHIFT);
  // Caps Lock counts by its toggle bit, the low one, while held() tests the high bit for a key
  // that is down now.
  i32 caps = (host_key_state(HOST_VK_CAPITAL) & 1) != 0;
  i32 code;

  // Modifier, lock and similar keys give no code; without this test they would fall through to the
  // character translation.
  if ((vk >= 1 && vk <= 4) || (vk >= 16 && vk <= 20) || (vk >= 41 && vk <= 44) || vk == 47 ||
      (vk >= 91 && vk <= 93) || vk == 144 || vk == 145 || (vk >= 160 && vk <= 165) || vk == 229 ||
      (vk >= 246 && vk <= 254))
    return -1;

  switch (vk) {
  case 8: case 13: case 27: case 32: code = vk; break;
  case 9: code = shift ? 573 : 9; break;
  case 12: code = 335; break;
  case 33: code = ctrl ? 388 : 329; break;
  case 34: code = ctrl ? 374 : 337; break;
  case 35: code = ctrl ? 373 : 335; break;
  case 36: code = ctrl ? 375 : 327; break;
  case 37: code = ctrl ? 371 : 331; break;
  case 38: code = ctrl ? 570 : 328; break;
  case 39: code = ctrl ? 372 : 333; break;
  case 40: code = ctrl ? 571 : 336; break;
  case 45: code = 538; break;
  case 46: code = 539; break;
  case 106: code = 42; break;
  case 107: code = 43; break;
  case 108: code = 95; break;
  case 109: code = 45; break;
  case 110: code = 46; break;
  case 111: code = 47; break;
  // The history keys act here and give 0. Since 0 is not -1 it still enters the ring, so it ends a
  // wait_key, which then returns 0.
  case 122:
    History_Wait = History_Wait ? 0 : 1;
    code = 0;
    break;
  case 123:
    History_Rows = (History_Rows == -1) ? 7 : -1;
    code = 0;
    break;
  default:
    if (vk >= 96 && vk <= 105) {
      code = vk - 48;
    } else if (vk >= 112 && vk <= 121) {
      code = vk + 203;
    } else if (vk >= 124 && vk <= 135) {
      code = 0;
    } else if (vk >= 65 && vk <= 90) {
      if (alt) {
        code = vk + 447;
        // The file is reread after the pump, where a bad file may wait for a key.
        if (vk == 'V') Setup_Reread_Pending = 1;
      } else if (ctrl) {
        code = vk - 64;
      } else {
        // Exactly one of Shift and Caps Lock gives a capital; both together cancel out, as on an
        // ordinary keyboard.
        code = (shift != caps) ? vk : vk + 32;
      }
    } else if (vk >= 48 && vk <= 57 && alt) {
      code = vk + 502;
    } else if (vk >= 48 && vk <= 57 && ctrl) {
      code = vk + 512;
    } else {
      code = translate_ascii_key(vk, (i32)((lparam >> 16) & 0xFF));
    }
    break;
  }

  // F1..F10 arrive as 315..324 and the modifiers add up: Shift+F1 is 340, Ctrl+F1 is 350, Alt+F1
  // is 360 and Shift+Ctrl+F1 is 375.
  if (code >= 315 && code <= 324) {
    if (shift) code += 25;
    if (ctrl) code += 35;
    if (alt) code += 45;
  }
  return code;
}

i32 key_pressed(i32 code) {
  i32 vk;
  // Digits and capital letters are their own virtual keys, and the arrow and page keys use the
  // ring's codes. Anything else, lowercase letters included, is reported and then tried as a
  // virtual key number.
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || code == 16 || code == 17 || code == 18 ||
      code == 20 || code == 32) {
    vk = code;
  } else {
    switch (code) {
    case 328: vk = HOST_VK_UP; break;
    case 329: vk = HOST_VK_PRIOR; break;
    case 331: vk = HOST_VK_LEFT; break;
    case 333: vk = HOST_VK_RIGHT; break;
    case 336: vk = HOST_VK_DOWN; break;
    case 337: vk = HOST_VK_NEXT; break;
    default:
      status_error_message("Unknown key in key_pressed()...");
      vk = code;
      break;
    }
  }
  if (vk < 0 || vk > 255) return 0;
  return host_key_held(vk) ? 1 : 0;
}

// ---------------------------------------------------------------- key ring

i32 pop_key() {
  // Does not test for an empty ring: it would return a stale code and move the read position past
  // the write position. Callers check key_available first.
  i32 code = Key_Ring[Key_Read];
  Key_Read = (Key_Read + 1) & (KEY_RING_SIZE - 1);
  return code;
}

void push_key(i32 code) {
  Key_Ring[Key_Write] = code;
  Key_Write = (Key_Write + 1) & (KEY_RING_SIZE - 1);
  // When the write position catches up, the oldest code is dropped. Eight pushes into an empty
  // ring leave the last seven.
  if (Key_Write == Key_Read) pop_key();
}

i32 key_available() { return Key_Read != Key_Write ? 1 : 0; }

void reset_key_ring() {
  Key_Read = 0;
  Key_Write = 0;
}

void flush_keys() { reset_key_ring(); }

i32 wait_key() {
  if (Window_Ready == 0) return 0;
  // A scripted run also plays its input into a wait that comes before the
  // main loop, so such a wait ends.
  if (!key_available()) host_script_start();
  while (!key_available()) {
    process_windows();
    // A quitting program ends every wait with Escape, and so does a wait
    // that no input can answer.
    if (Quit_Flag == 1) {
      // If a key arrived in the same pass, that key is returned first and the Escape stays in the
      // ring for the next wait.
      push_key(27);
    } else if (!key_available() && !input_can_come()) {
      note_unanswered_wait();
      push_key(27);
    }
  }
  i32 code = pop_key();
  // The hook runs before Last_Key changes, so get_last_key inside it still gives the previous key.
  if (Key_Hook) Key_Hook();
  Last_Key = code;
  return code;
}

// Goes through wait_key so that the hook and Last_Key are kept up to date; with a code already in
// the ring the wait loop does not run.
i32 get_key() { return key_available() ? wait_key() : 0; }

i32 flush_and_wait_key() {
  flush_keys();
  return wait_key();
}

i32 get_last_key() { return Last_Key; }

void set_key_hook(Key_Hook_Routine routine) { Key_Hook = routine; }
void remove_key_hook() { Key_Hook = nullptr; }

i32 input_can_come() {
  if (!host_input_can_come()) return 0;
  if (Timer_Running.load() == 1) return 1;
  // With the timer stopped, input can still come only if the clock already stands 2 or more ticks
  // past the last processing.
  return Game_Time.load(std::memory_order_relaxed) - Last_Process_Windows_Time >= 2 ? 1 : 0;
}

void note_unanswered_wait() {
  Unanswered_Waits++;
  // A tool run has printed the message already.
  if (Error_Reports_To_Stderr && Waiting_Message) return;
  const char *text = Waiting_Message && *Waiting_Message ? Waiting_Message : "a wait for a key or click";
  fprintf(stderr, "%s (no input can answer it: ended as Escape)\n", text);
}

void reset_input() {
  Unanswered_Waits = 0;
  Waiting_Message = nullptr;
  Key_Yaw_Position = 50;
  Key_Pitch_Position = 50;
  Last_Key = 0;
  Key_Hook = nullptr;
  reset_key_ring();
}
