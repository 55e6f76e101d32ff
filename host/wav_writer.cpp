/*
 * Streams PCM samples into a WAV file behind a 44-byte header whose sizes are known only at the
 * end. Open writes the header with a data size of 0, each write appends and adds to data_bytes,
 * and close goes back to offsets 4 and 40 to fill in the sizes. Until then the header describes an
 * empty file.
 */
#include "host/wav_writer.h"

namespace {

void put16(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
void put32(uint8_t *p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

}  // namespace

bool wav_writer_open(Wav_Writer *w, const char *path, int channels, int rate, int bits) {
  w->file = std::fopen(path, "wb");
  w->data_bytes = 0;
  if (!w->file) return false;
  uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  // Bytes per sample frame: 2 channels of 16 bits give 4, and 44100 frames a second then 176400
  // bytes.
  uint32_t align = (uint32_t)(channels * bits / 8);
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, (uint32_t)channels);
  put32(h + 24, (uint32_t)rate);
  put32(h + 28, (uint32_t)rate * align);
  put16(h + 32, align);
  put16(h + 34, (uint32_t)bits);
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  put32(h + 4, 36);
  if (std::fwrite(h, 1, sizeof h, w->file) != sizeof h) {
    std::fclose(w->file);
    w->file = nullptr;
    return false;
  }
  return true;
}

bool wav_writer_write(Wav_Writer *w, const void *data, uint32_t bytes) {
  if (!w->file) return false;
  if (bytes == 0) return true;
  if (std::fwrite(data, 1, bytes, w->file) != bytes) return false;
  w->data_bytes += bytes;
  return true;
}

bool wav_writer_close(Wav_Writer *w) {
  if (!w->file) return false;
  bool ok = true;
  // RIFF chunks are word aligned: 5 data bytes get a zero behind them, data size 5, RIFF size 36 +
  // 5 + 1 = 42.
  if (w->data_bytes & 1) ok = std::fputc(0, w->file) != EOF;
  uint8_t n[4];
  put32(n, 36 + w->data_bytes + (w->data_bytes & 1));
  ok = ok && std::fseek(w->file, 4, SEEK_SET) == 0 && std::fwrite(n, 1, 4, w->file) == 4;
  put32(n, w->data_bytes);
  ok = ok && std::fseek(w->file, 40, SEEK_SET) == 0 && std::fwrite(n, 1, 4, w->file) == 4;
  // fclose stands first so that the file is released even after a failed step.
  ok = std::fclose(w->file) == 0 && ok;
  w->file = nullptr;
  return ok;
}

bool write_wav_file(const char *path, int channels, int rate, int bits, const void *data, uint32_t bytes) {
  Wav_Writer w;
  if (!wav_writer_open(&w, path, channels, rate, bits)) return false;
  bool ok = wav_writer_write(&w, data, bytes);
  return wav_writer_close(&w) && ok;
}
