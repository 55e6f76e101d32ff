// The one WAV writer: PCM RIFF files for the sound capture, kvtool and test
// fixtures. Sizes in the header are patched when the file is closed.
#pragma once
#include <cstdint>
#include <cstdio>

struct Wav_Writer {
  FILE *file = nullptr;
  uint32_t data_bytes = 0;
};

// Writes the header of a channels x rate x bits PCM file; false when it
// cannot be created.
bool wav_writer_open(Wav_Writer *w, const char *path, int channels, int rate, int bits);
bool wav_writer_write(Wav_Writer *w, const void *data, uint32_t bytes);
// Patches the RIFF and data sizes (with the pad byte after odd data) and closes.
bool wav_writer_close(Wav_Writer *w);
// A whole file at once.
bool write_wav_file(const char *path, int channels, int rate, int bits, const void *data, uint32_t bytes);
