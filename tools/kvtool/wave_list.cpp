/*
 * Walks the chunks of a RIFF WAVE file held in memory and appends what it finds to a text, one
 * item a line. The format chunk has to come before the data chunk, since its channel and bit
 * counts are kept to measure the samples. On failure the lines listed so far stay in the text and
 * the reason goes to error.
 */
#include "wave_list.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/format.h"
#include "sound/slots.h"

namespace {
// The top byte is widened first, as a value of 128 or more shifted by 24 would overflow an int.
uint32_t le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

void put(std::string *out, const char *format, ...) KV_PRINTF(2, 3);
void put(std::string *out, const char *format, ...) {
  char line[256];
  FORMAT_ARGS_INTO(line, format);
  out->append(line);
}
}  // namespace

bool list_wave(const uint8_t *bytes, size_t size, std::string *out, std::string *error) {
  const uint8_t *b = bytes;
  if (size < 12 || memcmp(b, "RIFF", 4) || memcmp(b + 8, "WAVE", 4)) {
    *error = "not a RIFF WAVE file";
    return false;
  }
  put(out, "RIFF %u\n", le32(&b[4]));
  unsigned channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= size;) {
    uint32_t chunk = le32(&b[at + 4]);
    put(out, "chunk %.4s %u\n", (const char *)&b[at], chunk);
    if (!memcmp(&b[at], "fmt ", 4) && chunk >= 16 && at + 24 <= size) {
      const uint8_t *p = &b[at + 8];
      channels = p[2] | p[3] << 8;
      bits = p[14] | p[15] << 8;
      put(out, "format %u\nchannels %u\nrate %u\nbytes_per_second %u\nalign %u\nbits %u\n", p[0] | p[1] << 8, channels,
          le32(p + 4), le32(p + 8), p[12] | p[13] << 8, bits);
    } else if (!memcmp(&b[at], "data", 4) && channels && bits) {
      // The game's loader takes 16 bits a sample only; the levels are read
      // of 8 or 16 bits, and a frame of less than a byte holds no whole
      // sample at all.
      if (channels * bits < 8 || (bits != 8 && bits != 16)) {
        char why[160];
        snprintf(why, sizeof why, "%u channel(s) of %u bits: %s (%s)", channels, bits,
                 channels * bits < 8 ? "no whole byte a frame" : "only samples of 8 or 16 bits are listed",
                 wave_refusal_text(8));
        *error = why;
        return false;
      }
      size_t avail = std::min<size_t>(chunk, size - at - 8);
      // Whole frames only: 10 bytes of 16-bit stereo make 2 frames of 4 bytes, and 2 bytes are
      // left out.
      size_t frames = avail / (channels * (bits / 8));
      double peak = 0, sum = 0;
      size_t first_sound = frames;
      for (size_t i = 0; i < frames * channels; i++) {
        // 8-bit samples are unsigned around 128 and are scaled to the 16-bit range: 192 gives 64 *
        // 256 = 16384.
        double v = bits == 16 ? (int16_t)(b[at + 8 + 2 * i] | b[at + 9 + 2 * i] << 8) : (b[at + 8 + i] - 128) * 256.0;
        peak = std::max(peak, std::fabs(v));
        sum += v * v;
        if (v != 0 && first_sound == frames) first_sound = i / channels;
      }
      put(out, "frames %zu\npeak %.0f\nrms %.1f\n", frames, peak, frames ? std::sqrt(sum / (frames * channels)) : 0.0);
      if (first_sound < frames) put(out, "first_sound_frame %zu\n", first_sound);
      if (avail < chunk) {
        char why[96];
        snprintf(why, sizeof why, "its data is cut short: %zu of its %u bytes", avail, chunk);
        *error = why;
        return false;
      }
    }
    // Chunks start at even offsets, so one of 5 bytes moves on by 14. The 64-bit sum keeps a huge
    // length from wrapping round.
    at += 8 + (uint64_t)chunk + (chunk & 1);
  }
  return true;
}
