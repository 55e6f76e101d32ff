// The game's MIDI reader and sequencer over arbitrary bytes: the load, the
// header, the tempo scan, then every event to the end of the song, its
// bytes sent to an output that takes them.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_scratch.h"
#include "sound/midi.h"
#include "sound/music.h"

namespace {
void take(const u8 *, u32) {}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kv-fuzz-midi-XXXXXX", "fuzz", ".mid");
  Midi_Output = {nullptr, nullptr, take, nullptr, nullptr};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  const u8 *image = load_midi_file(Scratch.file);
  if (!image) return 0;
  read_midi_header(image);
  if (Midi_Error) return 0;
  scan_midi_tempo(image);
  Music_Mode = 2;
  midi_start();
  for (int i = 0; i < 200000 && !Midi_Song_Finished; i++) midi_next_event();
  Music_Mode = 1;   // the note bookkeeping of the other modes
  read_midi_header(image);
  midi_start();
  for (int i = 0; i < 200000 && !Midi_Song_Finished; i++) midi_next_event();
  Music_Mode = 0;
  return 0;
}
