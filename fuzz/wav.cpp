// The game's wave reader over arbitrary bytes, as the game loads waves: into
// a group of slots in the wave pool and into the music slot (streamed when
// long), then one mixing pass and one streaming step over what loaded.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_scratch.h"
#include "host/host.h"
#include "sound/dsound.h"
#include "sound/mixer.h"
#include "sound/music.h"
#include "sound/slots.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kv-fuzz-wav-XXXXXX", "fuzz", ".wav");
  host_select_backend(HOST_BACKEND_HEADLESS);
  host_headless_reset();
  if (init_direct_sound(2, 22050, 16) != 1) abort();
  Sound_On = 1;
  init_sound();
  direct_sound_play();
  Sound_Mode = 1;
  Music_Mode = 3;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  reset_sound_slots();
  i32 first = load_wave_group(Scratch.name, 2);
  u8 *music = music_buffer_start();
  if (load_wave_file(Scratch.name, &Sound_Slot[0], &music, music + MUSIC_BUFFER_BYTES) == 0) {
    init_sound_slot(&Sound_Slot[0]);
    play_sound_loop(0, 2000, 127, 0);
  }
  if (first > 0) {
    play_sound(first, 7000, 127, 0, 0, 0);
    play_sound_loop(first + 1, 300, 100, 0);
  }
  host_headless_set_sound_position((u32)Write_Cursor);
  sound_tick();
  sound_background_task();
  stop_sound(0, 0);
  empty_sound_slot(0);
  return 0;
}
