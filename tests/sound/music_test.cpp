#include <filesystem>
#include <string>

#include "platform/timer.h"
#include "sound/dsound.h"
#include "sound/mixer.h"
#include "sound/music.h"
#include "sound/slots.h"
#include "sound_fixture.h"
#include "ui/pilot.h"
#include "support/random_script.h"

using Music = SoundTest;

namespace {
i16 tune_sample(size_t i) { return (i16)(i % 30000 + 1); }
int heard_left(const std::vector<u8> &heard, size_t frame) {
  return (i16)(heard[4 * frame] | heard[4 * frame + 1] << 8);
}
}  // namespace

TEST_F(Music, ALongWaveStreamsInOrderThenARingOfSilenceThenStartsAgain) {
  open_device(2, 22050, 16);
  std::vector<i16> s(300000);   // 600,000 bytes: about 13.6 seconds
  for (size_t i = 0; i < s.size(); i++) s[i] = tune_sample(i);
  write_bytes("tune.wav", wave_of(s));
  set_music_mode(3);
  music_load("tune");
  script_random_values({7});
  music_start_with_next(0, nullptr, 20);
  ASSERT_EQ(is_music_wave_playing(), 1);
  std::vector<u8> heard;
  long stop_tick = -1;
  while (stop_tick < 0 && tick_count < 91 * 25) {
    std::vector<u8> got = run_ticks(1);
    heard.insert(heard.end(), got.begin(), got.end());
    if (!is_music_wave_playing()) stop_tick = tick_count - 1;
  }
  ASSERT_GE(stop_tick, 0);
  size_t first = 8192 / 4;   // the pass of the start mixes, the next writes one block on
  for (size_t f = 0; f < first; f++) ASSERT_EQ(heard_left(heard, f), 0) << f;
  for (size_t k = 0; k < s.size(); k++) ASSERT_EQ(heard_left(heard, first + k), (s[k] * 126) >> 7) << "sample " << k;
  // After the data, silence, until a whole ring of it has been written
  // behind the play position: the last data has been played by then.
  size_t frames = heard.size() / 4;
  for (size_t f = first + s.size(); f < frames; f++) ASSERT_EQ(heard_left(heard, f), 0) << f;
  EXPECT_GT(frames, first + s.size());
  EXPECT_LT(frames, first + s.size() + 125000);
  EXPECT_EQ(Silence_Left, 0);
  EXPECT_EQ(Music_Continuous, MUSIC_CONTINUOUS);
  EXPECT_EQ(Music_Restart_Time, (u32)stop_tick + 7 + 455);
  EXPECT_EQ(random_script_left(), 0);
  while (!is_music_wave_playing() && tick_count < stop_tick + 600) run_ticks(1);
  EXPECT_EQ(is_music_wave_playing(), 1);
  EXPECT_GE(tick_count - 1, stop_tick + 462);
  EXPECT_LE(tick_count - 1, stop_tick + 463);   // the pump runs every second tick here
  EXPECT_EQ(Sound_Slot[0].Stream_Read, 250000u);   // read again from its start
}

TEST_F(Music, ModesVolumeAndContinueFollowTheirRules) {
  open_device(2, 22050, 16);
  std::vector<i16> s(1000, 5000);
  write_bytes("short.wav", wave_of(s));
  set_music_mode(3);
  music_load("short");
  music_start(0);
  set_music_volume(200);
  EXPECT_EQ(Music_Volume, 127u);
  EXPECT_EQ(Sound_Slot[0].Volume[0].load(), 127);
  set_music_volume(50);
  EXPECT_EQ(Sound_Slot[0].Volume[1].load(), 50);   // heard at once while playing
  music_continue(0);                               // not paused: nothing
  EXPECT_EQ(Music_Status, 3u);
  music_pause(0);
  EXPECT_EQ(Music_Status, 1u);
  EXPECT_EQ(Sound_Slot[0].State.load(), 2u);
  music_continue(0);
  EXPECT_EQ(is_music_wave_playing(), 1);
  set_music_mode(3);   // already in force: nothing
  EXPECT_EQ(is_music_wave_playing(), 1);
  set_music_mode(1);   // no MIDI output: music off, slot 0 left playing
  EXPECT_EQ(Music_Mode, 0u);
  EXPECT_EQ(is_music_wave_playing(), 1);
  music_stop(0);
  EXPECT_EQ(is_music_wave_playing(), 1);   // every music call now does nothing
  set_music_mode(9);
  EXPECT_EQ(Music_Mode, 0u);
}

TEST_F(Music, ContinuousMusicWhoseWaveIsMissingStopsBeingContinuous) {
  open_device(2, 22050, 16);
  set_music_mode(3);
  music_load("missing");
  music_start_continuous(0);
  EXPECT_EQ(Music_Continuous, 0u);
  EXPECT_EQ(is_music_wave_playing(), 0);
  Game_Time = 100000;
  sound_background_task();   // no restart, so no load report at every pump
  EXPECT_EQ(Music_Continuous, 0u);
}

TEST_F(Music, TheSetIsLoadedOnlyWhenTheModeChanges) {
  open_device(2, 22050, 16);
  write_bytes("but00.wav", wave_of(std::vector<i16>(50, 9)));
  Sound_Mode = 0;
  load_sound_set(1);
  ASSERT_NE(Sound_Slot[Button_Sound].Data.load(), nullptr);
  play_sound(Button_Sound, 2000, 127, 0, 0, 0);
  play_sound_loop(Button_Sound, 2000, 127, 0);
  load_sound_set(1);   // the same mode: nothing reloaded, nothing stopped
  EXPECT_EQ(is_sound_playing(Button_Sound), 1);
  load_sound_set(2);   // another mode: stopped and loaded again
  EXPECT_EQ(is_sound_playing(Button_Sound), 0);
  EXPECT_EQ(Sound_Mode.load(), 2u);
  EXPECT_NE(Sound_Slot[Button_Sound].Data.load(), nullptr);
  load_sound_set(3);
  EXPECT_EQ(Sound_Mode.load(), 0u);
  Sound_On = 0;
  load_sound_set(1);
  EXPECT_EQ(Sound_Mode.load(), 0u);
}

TEST_F(Music, TheMenuMusicStartsAtThePilotsVolumeAndGoesOnWhenAlreadyPlaying) {
  open_device(2, 22050, 16);
  std::vector<i16> s(200000, 3000);
  std::filesystem::create_directory("music");
  write_bytes("music/menu.wav", wave_of(s));
  write_bytes("other.wav", wave_of(s));
  set_music_mode(3);
  u32 volume = Pilot.Music_Volume;
  Pilot.Music_Volume = 50;
  start_menu_music();
  ASSERT_EQ(is_music_wave_playing(), 1);
  EXPECT_EQ(Music_Volume, 63u);   // 50 x 127 / 100
  EXPECT_EQ(Music_Restart_Delay, 2730u);
  EXPECT_EQ(Next_Music_Callback, nullptr);
  run_ticks(91);
  i32 at = Sound_Slot[0].Position[0].load();
  ASSERT_GT(at, 0);
  start_menu_music();   // playing already: not started again
  EXPECT_EQ(Sound_Slot[0].Position[0].load(), at);
  // Another piece playing gives way to the menu music.
  music_load("other");
  music_start(0);
  start_menu_music();
  EXPECT_STREQ(Music_Name, "music\\menu");
  EXPECT_EQ(is_music_wave_playing(), 1);
  Pilot.Music_Volume = volume;
}
