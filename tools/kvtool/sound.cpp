// kvtool sound: the game's sound set made from parameters, WAV listings,
// and headless mixes through the game's own mixer.
//   kvtool sound synth SOUNDS.txt DIR
//   kvtool sound wav FILE.wav
//   kvtool sound mix OUT.wav [--seconds S] [--format C,R,B] [--music NAME]
//                    [--play NAME@T[:FREQ:VOL]] [--loop NAME@T[:FREQ:VOL]]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "host/host.h"
#include "host/wav_writer.h"
#include "kvtool.h"
#include "platform/timer.h"
#include "sound/dsound.h"
#include "sound/mixer.h"
#include "sound/music.h"
#include "sound/slots.h"

namespace {

constexpr int Rate = 22050;
constexpr double Pi = 3.14159265358979323846;

// ---------------------------------------------------------------- synth
// One sound a line: NAME SECONDS [loop] [peak P] then layers, each
//   tone|square|saw F0 F1 AMP      a wave sweeping from F0 to F1 Hz
//   noise AMP SMOOTH SEED          seeded noise through a one-pole low-pass (SMOOTH 0..1, 1 white)
//   am RATE DEPTH                  tremolo of the whole sound
//   env ATTACK DECAY               linear attack, exponential decay (seconds)
//   silent                         nothing
// A loop's frequencies are rounded to whole cycles of its length, its noise
// filtered round the ring, and it has no envelope: it repeats without a seam.
struct Layer {
  std::string kind;
  double a = 0, b = 0, c = 0;
};

struct Sound_Def {
  std::string name;
  double seconds = 0;
  bool loop = false;
  double peak = 0.7;
  double attack = 0.002, decay = 0;
  double am_rate = 0, am_depth = 0;
  std::vector<Layer> layers;
};

unsigned long long Noise_State;
double noise_next() {
  Noise_State = Noise_State * 6364136223846793005ULL + 1442695040888963407ULL;
  return (double)(Noise_State >> 11) / 4503599627370496.0 - 1.0;
}

bool parse_line(const std::string &line, Sound_Def *d, std::string *error) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isspace((unsigned char)line[i])) i++;
    size_t j = i;
    while (j < line.size() && !isspace((unsigned char)line[j])) j++;
    if (j > i) w.push_back(line.substr(i, j - i));
    i = j;
  }
  if (w.size() < 2) {
    *error = "a sound needs a name and a length";
    return false;
  }
  d->name = w[0];
  d->seconds = atof(w[1].c_str());
  if (d->seconds <= 0 || d->seconds > 20) {
    *error = "bad length";
    return false;
  }
  auto num = [&](size_t k) { return k < w.size() ? atof(w[k].c_str()) : 0.0; };
  for (size_t k = 2; k < w.size();) {
    const std::string &t = w[k];
    if (t == "loop") d->loop = true, k += 1;
    else if (t == "peak") d->peak = num(k + 1), k += 2;
    else if (t == "env") d->attack = num(k + 1), d->decay = num(k + 2), k += 3;
    else if (t == "am") d->am_rate = num(k + 1), d->am_depth = num(k + 2), k += 3;
    else if (t == "silent") d->layers.push_back({t}), k += 1;
    else if (t == "tone" || t == "square" || t == "saw") d->layers.push_back({t, num(k + 1), num(k + 2), num(k + 3)}), k += 4;
    else if (t == "noise") d->layers.push_back({t, num(k + 1), num(k + 2), num(k + 3)}), k += 4;
    else {
      *error = "unknown word " + t;
      return false;
    }
  }
  return true;
}

std::vector<int16_t> render(const Sound_Def &d) {
  size_t n = (size_t)std::lround(d.seconds * Rate);
  n = std::max<size_t>(n, 2);
  std::vector<double> mix(n, 0.0);
  auto whole = [&](double f) { return d.loop ? std::max(1.0, std::round(f * n / Rate)) * Rate / n : f; };
  for (const Layer &l : d.layers) {
    if (l.kind == "silent") continue;
    if (l.kind == "noise") {
      Noise_State = 0x9E3779B97F4A7C15ULL ^ (unsigned long long)l.c;
      std::vector<double> white(n);
      for (double &x : white) x = noise_next();
      double k = std::clamp(l.b, 0.001, 1.0), y = 0;
      // Twice round the ring for a loop, so its end meets its start.
      for (int pass = 0; pass < (d.loop ? 2 : 1); pass++)
        for (size_t i = 0; i < n; i++) {
          y += k * (white[i] - y);
          if (pass == (d.loop ? 1 : 0)) mix[i] += l.a * y / std::sqrt(k);
        }
      continue;
    }
    double f0 = whole(l.a), f1 = d.loop ? f0 : l.b, phase = 0;
    for (size_t i = 0; i < n; i++) {
      double t = (double)i / (n - 1);
      double f = f0 * std::pow(f1 / f0, t);
      double x;
      if (l.kind == "tone") x = std::sin(2 * Pi * phase);
      else if (l.kind == "square") x = phase < 0.5 ? 1.0 : -1.0;
      else x = 2 * phase - 1;
      mix[i] += l.c * x;
      phase += f / Rate;
      phase -= std::floor(phase);
    }
  }
  double am = d.am_rate > 0 ? whole(d.am_rate) : 0;
  for (size_t i = 0; i < n; i++) {
    double t = (double)i / Rate, g = 1.0;
    if (am > 0) g *= 1.0 - d.am_depth * 0.5 * (1 - std::cos(2 * Pi * am * t));
    if (!d.loop) {
      if (t < d.attack) g *= t / d.attack;
      if (d.decay > 0) g *= std::exp(-t / d.decay);
      double left = (double)(n - 1 - i) / Rate;
      if (left < 0.005) g *= left / 0.005;   // no click at the end
    }
    mix[i] *= g;
  }
  double peak = 0;
  for (double x : mix) peak = std::max(peak, std::fabs(x));
  std::vector<int16_t> out(n);
  double scale = peak > 0 ? d.peak * 32767 / peak : 0;
  for (size_t i = 0; i < n; i++) out[i] = (int16_t)std::lround(std::clamp(mix[i] * scale, -32767.0, 32767.0));
  return out;
}

int synth_main(const char *list, const char *dir) {
  FILE *f = fopen(list, "r");
  if (!f) {
    fprintf(stderr, "cannot read %s\n", list);
    return 1;
  }
  char buf[1024];
  int line_no = 0, status = 0;
  size_t total = 0;
  while (fgets(buf, sizeof buf, f)) {
    line_no++;
    std::string line(buf);
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    Sound_Def d;
    std::string error;
    if (!parse_line(line, &d, &error)) {
      fprintf(stderr, "%s:%d: %s\n", list, line_no, error.c_str());
      status = 1;
      continue;
    }
    std::vector<int16_t> s = render(d);
    std::vector<uint8_t> bytes(s.size() * 2);
    for (size_t i = 0; i < s.size(); i++) bytes[2 * i] = (uint8_t)s[i], bytes[2 * i + 1] = (uint8_t)((uint16_t)s[i] >> 8);
    std::string out = std::string(dir) + "/" + d.name + ".wav";
    if (!write_wav_file(out.c_str(), 1, Rate, 16, bytes.data(), (uint32_t)bytes.size())) {
      fprintf(stderr, "cannot write %s\n", out.c_str());
      status = 1;
    }
    total += bytes.size();
  }
  fclose(f);
  printf("%zu bytes of samples\n", total);
  return status;
}

// ---------------------------------------------------------------- wav listing
uint32_t le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

int wav_main(const char *path) {
  FILE *f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "cannot read %s\n", path);
    return 1;
  }
  std::vector<uint8_t> b;
  uint8_t chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) b.insert(b.end(), chunk, chunk + n);
  fclose(f);
  if (b.size() < 12 || memcmp(b.data(), "RIFF", 4) || memcmp(b.data() + 8, "WAVE", 4)) {
    printf("not a RIFF WAVE file\n");
    return 1;
  }
  printf("RIFF %u\n", le32(&b[4]));
  unsigned channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size = le32(&b[at + 4]);
    printf("chunk %.4s %u\n", (const char *)&b[at], size);
    if (!memcmp(&b[at], "fmt ", 4) && size >= 16 && at + 24 <= b.size()) {
      const uint8_t *p = &b[at + 8];
      channels = p[2] | p[3] << 8;
      bits = p[14] | p[15] << 8;
      printf("format %u\nchannels %u\nrate %u\nbytes_per_second %u\nalign %u\nbits %u\n", p[0] | p[1] << 8, channels,
             le32(p + 4), le32(p + 8), p[12] | p[13] << 8, bits);
    } else if (!memcmp(&b[at], "data", 4) && channels && bits) {
      size_t avail = std::min<size_t>(size, b.size() - at - 8);
      size_t frames = avail / (channels * bits / 8);
      double peak = 0, sum = 0;
      size_t first_sound = frames;
      for (size_t i = 0; i < frames * channels; i++) {
        double v = bits == 16 ? (int16_t)(b[at + 8 + 2 * i] | b[at + 9 + 2 * i] << 8) : (b[at + 8 + i] - 128) * 256.0;
        peak = std::max(peak, std::fabs(v));
        sum += v * v;
        if (v != 0 && first_sound == frames) first_sound = i / channels;
      }
      printf("frames %zu\npeak %.0f\nrms %.1f\n", frames, peak, frames ? std::sqrt(sum / (frames * channels)) : 0.0);
      if (first_sound < frames) printf("first_sound_frame %zu\n", first_sound);
    }
    at += 8 + (uint64_t)size + (size & 1);
  }
  return 0;
}

// ---------------------------------------------------------------- mix
struct Cue {
  std::string name;
  bool loop;
  long tick;
  int frequency, volume;
};

int set_slot_of(const std::string &name) {
  for (int i = 0; Sound_Set_Table[i].name; i++)
    if (name == Sound_Set_Table[i].name) return Sound_Set_Groups[i].First;
  return -1;
}

int mix_main(int argc, char **argv) {
  const char *out = argv[0];
  double seconds = 5;
  int channels = 2, rate = 22050, bits = 16;
  std::string music;
  std::vector<Cue> cues;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) seconds = atof(argv[++i]);
    else if (a == "--format" && i + 1 < argc) {
      if (sscanf(argv[++i], "%d,%d,%d", &channels, &rate, &bits) != 3) return 2;
    } else if (a == "--music" && i + 1 < argc) music = argv[++i];
    else if ((a == "--play" || a == "--loop") && i + 1 < argc) {
      std::string c = argv[++i];
      size_t at = c.find('@');
      if (at == std::string::npos) return 2;
      Cue q{c.substr(0, at), a == "--loop", 0, 2000, 127};
      double t = 0;
      if (sscanf(c.c_str() + at + 1, "%lf:%d:%d", &t, &q.frequency, &q.volume) < 1) return 2;
      q.tick = std::lround(t * 91);
      cues.push_back(q);
    } else {
      fprintf(stderr, "unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  setenv("KORVANE_SOUND_CAPTURE", out, 1);
  host_select_backend(HOST_BACKEND_HEADLESS);
  host_headless_reset();
  Data_File_Allow_Outside = 1;
  if (init_direct_sound(channels, rate, bits) != 1) {
    fprintf(stderr, "format %d,%d,%d refused: %s\n", channels, rate, bits, Sound_Error_Text);
    return 1;
  }
  Sound_On = 1;
  init_sound();
  direct_sound_play();
  load_sound_set(1);
  if (!music.empty()) {
    set_music_mode(3);
    music_load(music.c_str());
    music_start(0);
  }
  long ticks = std::lround(seconds * 91);
  uint32_t frame = (uint32_t)(channels * bits / 8);
  for (long t = 0; t < ticks; t++) {
    for (const Cue &q : cues) {
      if (q.tick != t) continue;
      int slot = set_slot_of(q.name);
      if (slot <= 0) {
        fprintf(stderr, "no sound %s in the set\n", q.name.c_str());
        continue;
      }
      if (q.loop) play_sound_loop(slot, q.frequency, q.volume, 0);
      else play_sound(slot, q.frequency, q.volume, 0, 0, 0);
    }
    Game_Time.store((uint32_t)t);
    sound_tick();
    if (t % 2 == 1) sound_background_task();
    uint64_t frames = (uint64_t)(t + 1) * rate / 91 - (uint64_t)t * rate / 91;
    host_headless_consume_sound((uint32_t)(frames * frame));
  }
  stop_sound_device();
  return 0;
}

int sound_main(int argc, char **argv) {
  if (argc >= 4 && !strcmp(argv[1], "synth")) return synth_main(argv[2], argv[3]);
  if (argc == 3 && !strcmp(argv[1], "wav")) return wav_main(argv[2]);
  if (argc >= 3 && !strcmp(argv[1], "mix")) return mix_main(argc - 2, argv + 2);
  fprintf(stderr,
          "usage: kvtool sound synth SOUNDS.txt DIR | wav FILE.wav | mix OUT.wav [--seconds S] [--format C,R,B] "
          "[--music NAME] [--play|--loop NAME@T[:FREQ:VOL]]\n");
  return 2;
}

KvtoolCommand Sound_Command("sound", "synth SOUNDS.txt DIR | wav FILE.wav | mix OUT.wav [options]", sound_main);

}  // namespace
