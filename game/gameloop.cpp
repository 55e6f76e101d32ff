#include "game/gameloop.h"

#include <cstdio>

#include "graphics/images.h"
#include "graphics/messages.h"
#include "graphics/update.h"
#include "net/multiplayer.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "sound/dsound.h"
#include "ui/services.h"

u32 Program_Is_Game = 0;
u32 Redraw_All = 0;
std::atomic<i32> Background_Loop_State{0};
std::atomic<i32> Fire_Counter{0};
u32 Frame_No = 0;

void init_program1() {
  // The pointer image "arrow" is the one load_default_mouse_pointer loads.
  init_game_systems();
  Init_language();
  process_windows();
}

void init_program2() {
  // The splash image, the fleet and player records, the missions, the
  // system world, the star field, the lens flares and the last pilot come
  // with the game's own start-up.
  log_placeholder_once("init_program2");
  init_timer_module();
  Weap_Img = 0;
  Program_Is_Game = 1;
  process_windows();
}

void init_for_background_loop() {
  fflush(nullptr);
  Background_Loop_State = 0;
  add_background_task(0, multiplayer_frame);
  add_background_task(1, sound_background_task);
  add_background_task(2, update_voice_slots);
  for (i32 i = 0; i < 5; i++) timer_tick();
  enable_timer_handler();
  delay_ms(1000);
}

void background_loop() {
  // No state of the game runs yet: each pass only shows the screen with the
  // pointer, as a menu would, until the quit.
  log_placeholder_once("background_loop");
  show_mouse_pointer(1);
  update_screen();
  delay_ms(10);
}

void close_program() {
  end_timer_module();
  close_multiplayer();
  shutdown_game_systems();
}
