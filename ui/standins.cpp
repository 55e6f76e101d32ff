// Stand-ins for the campaign screens the start-up calls: the timed wait
// is the whole of it; the game intro is not played yet.
#include "ui/standins.h"

#include "graphics/messages.h"
#include "host/host.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"

char Race_Model_Name[4][10] = {"KV", "REVORI", "CW", "DOZID"};

i32 wait_key_timeout(i32 ms, void (*idle)()) {
  u32 limit = (u32)((i64)(ms < 0 ? 0 : ms) * 91 / 1000);
  u32 start = Game_Time.load(std::memory_order_relaxed);
  bool clicked = false;
  for (;;) {
    // Without a window no key can come, and without the timer no time passes.
    if (Window_Ready == 0) return 27;
    if (Timer_Running.load() != 1) break;
    if (Game_Time.load(std::memory_order_relaxed) - start >= limit || Quit_Flag == 1) break;
    process_windows();
    if (idle) idle();
    else host_sleep_ms(1);
    if (Mouse_Present && Mouse_State.Left) clicked = true;
    i32 key = get_key();
    if (key == 27 || key == 32 || key == 13) return key;
  }
  return clicked ? 13 : 0;
}

void play_game_intro() { log_placeholder_once("play_game_intro"); }
