// The sound code's three threads at once: a timer stand-in (ramps and
// mixer ticks), a device consuming the ring, and the main thread playing,
// stopping, loading, streaming, reloading the set and updating the
// engine channels. Meant for the ThreadSanitizer build; in any build it
// checks that nothing is lost or left half-done.
#include <atomic>
#include <thread>

#include "host/host.h"
#include "platform/timer.h"
#include "sound/channels.h"
#include "sound/dsound.h"
#include "sound/music.h"
#include "sound/slots.h"
#include "sound_fixture.h"
#include "support/world_builder.h"
#include "ui/pilot.h"
#include "world/objects.h"
#include "world/trees.h"

using Stress = SoundTest;

TEST_F(Stress, TimerDeviceAndMainThreadShareTheSlotsSafely) {
  open_device(2, 22050, 16);
  std::vector<i16> tone(6000);
  for (size_t i = 0; i < tone.size(); i++) tone[i] = (i16)((i * 37) % 20000 - 10000);
  const char *names[] = {"MOTEUR1", "MOT12", "weap2", "hit1", "EXP01", "but00"};
  for (const char *n : names) write_bytes(std::string(n) + ".wav", wave_of(tone));
  std::vector<i16> long_tune(150000);   // 300,000 bytes: streamed
  for (size_t i = 0; i < long_tune.size(); i++) long_tune[i] = (i16)(i % 1000 + 1);
  write_bytes("tune.wav", wave_of(long_tune));
  write_bytes("voice.wav", wave_of(tone));
  Sound_Mode = 0;
  load_sound_set(1);
  wb_reset_world();
  for (int k = 0; k < 10; k++) {
    i32 o = wb_add_object(1, 0);
    Write_Position[o][0] = 1000 * k;
    Write_Position[o][2] = 5000;
    Object_Active[o] = 1;
    Object_Motor_Type[o] = (u8)(k % 2);
    Object_Engine_Frequency[o] = 1500 + 100 * k;
  }
  Pilot.Sound_Volume = 100;
  Pilot.Volumes[4] = Pilot.Volumes[6] = 100;
  set_music_mode(3);
  music_load("tune");
  music_start_continuous(0);

  std::atomic<bool> done{false};
  std::atomic<long> ticks{0};
  std::thread timer([&] {
    while (!done) {
      ramp_sound_channels();
      sound_tick();
      ticks++;
      std::this_thread::yield();
    }
  });
  std::thread device([&] {
    while (!done) {
      host_headless_consume_sound(969);
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 300; round++) {
    Game_Time = (u32)round * 3;
    play_sound(Weapon_Sound_First + 2 * (round % 2), 1000 + round * 10, 100, 0, 0, 0);
    play_sound_loop(Hit_Sound_First, 2000, 80, 0);
    if (round % 3 == 0) stop_sound(Hit_Sound_First, 0);
    if (round % 5 == 0) play_named_sound("voice", 2000, 127, 0, 0, 0);
    if (round % 7 == 0) {
      empty_sound_slot(120);
      load_wave_into_slots(120, "voice", 2);
      play_sound(121, 3000, 127, 0, 0, 0);
    }
    Write_Position[2 + round % 10][2] += 50;
    update_all_sound_channels();
    sound_background_task();
    if (round % 50 == 25) {
      Sound_Mode = 0;
      load_sound_set(1);
    }
    if (round % 60 == 59) reset_sound_channels();
  }
  done = true;
  timer.join();
  device.join();
  EXPECT_GT(ticks.load(), 0);
  // A start made now while the mixer may be going idle is never lost.
  for (int k = 0; k < 50; k++) {
    stop_all_sounds();
    play_sound(Button_Sound, 2000, 127, 0, 0, 0);
    EXPECT_EQ(is_sound_playing(Button_Sound), 1);
  }
  reset_sound_channels();
}
