// kvtool midi: our music scores compiled to MIDI files, MIDI listings, and
// the render of a MIDI file through the game's own sequencer into a wave.
//   kvtool midi build SCORE.txt OUT.mid
//   kvtool midi render FILE.mid OUT.wav
//   kvtool midi FILE.mid
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "host/wav_writer.h"
#include "kvtool.h"
#include "sound/midi.h"
#include "sound/music.h"

namespace {

constexpr int Rate = 22050;
constexpr double Pi = 3.14159265358979323846;

// ---------------------------------------------------------------- scores
// A score, one statement a line ('#' comments):
//   tempo BPM | division TICKS | signature NUM DEN   ('#' starting a word begins a comment)
//   track NAME CHANNEL PROGRAM          starts a track (channel 9: drums)
//   repeat N ... end                    the lines between, N times
//   notes, rests and chords with lengths: c4/8 f#3/4. r/2 [c4,e4,g4]/1 36/4
//   (a note is a name and octave, or a key number)
//   (length 1 whole, 2 half, 4 quarter, 8, 16; '.' dotted; v=VELOCITY sets it)
struct Event {
  uint32_t time;
  std::vector<uint8_t> bytes;
};

struct Track {
  std::string name;
  int channel = 0, program = 0, velocity = 90;
  uint32_t time = 0;
  std::vector<Event> events;
};

int note_number(const std::string &s) {
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};   // a b c d e f g
  if (!s.empty() && isdigit((unsigned char)s[0])) return atoi(s.c_str());   // a key number (drums)
  if (s.empty() || s[0] < 'a' || s[0] > 'g') return -1;
  int n = base[s[0] - 'a'];
  size_t i = 1;
  if (i < s.size() && s[i] == '#') n++, i++;
  else if (i < s.size() && s[i] == 'b' && i + 1 < s.size()) n--, i++;
  if (i >= s.size() || !isdigit((unsigned char)s[i])) return -1;
  int octave = atoi(s.c_str() + i);
  return (octave + 1) * 12 + n;
}

bool parse_token(const std::string &tok, Track *t, int division, std::string *error) {
  if (tok.rfind("v=", 0) == 0) {
    t->velocity = std::clamp(atoi(tok.c_str() + 2), 1, 127);
    return true;
  }
  size_t slash = tok.rfind('/');
  if (slash == std::string::npos) {
    *error = "no length: " + tok;
    return false;
  }
  std::string what = tok.substr(0, slash), len = tok.substr(slash + 1);
  bool dotted = !len.empty() && len.back() == '.';
  if (dotted) len.pop_back();
  int d = atoi(len.c_str());
  if (d <= 0 || (division * 4) % d) {
    *error = "bad length: " + tok;
    return false;
  }
  uint32_t ticks = (uint32_t)(division * 4 / d);
  if (dotted) ticks += ticks / 2;
  std::vector<int> notes;
  if (what != "r") {
    std::string list = what;
    if (list.size() > 2 && list.front() == '[' && list.back() == ']') list = list.substr(1, list.size() - 2);
    size_t at = 0;
    while (at <= list.size()) {
      size_t comma = list.find(',', at);
      std::string one = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      int n = note_number(one);
      if (n < 0 || n > 127) {
        *error = "bad note: " + tok;
        return false;
      }
      notes.push_back(n);
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
  uint8_t ch = (uint8_t)t->channel;
  for (int n : notes) t->events.push_back({t->time, {(uint8_t)(0x90 | ch), (uint8_t)n, (uint8_t)t->velocity}});
  // Notes end a little before the next one starts, so they are heard apart.
  uint32_t off = t->time + std::max<uint32_t>(1, ticks * 15 / 16);
  for (int n : notes) t->events.push_back({off, {(uint8_t)(0x80 | ch), (uint8_t)n, 64}});
  t->time += ticks;
  return true;
}

void put_number(std::vector<uint8_t> &out, uint32_t v) {
  uint8_t b[5];
  int n = 0;
  b[n++] = v & 0x7F;
  while (v >>= 7) b[n++] = (uint8_t)(0x80 | (v & 0x7F));
  while (n--) out.push_back(b[n]);
}

void put_be(std::vector<uint8_t> &out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; i--) out.push_back((uint8_t)(v >> (8 * i)));
}

std::vector<uint8_t> track_chunk(std::vector<Event> events) {
  std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.time < b.time; });
  std::vector<uint8_t> body;
  uint32_t now = 0;
  for (const Event &e : events) {
    put_number(body, e.time - now);
    now = e.time;
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  put_number(body, 0);
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
  put_be(chunk, (uint32_t)body.size(), 4);
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

int build_main(const char *score, const char *out_path) {
  FILE *f = fopen(score, "r");
  if (!f) {
    fprintf(stderr, "cannot read %s\n", score);
    return 1;
  }
  std::vector<std::string> lines;
  char buf[4096];
  while (fgets(buf, sizeof buf, f)) {
    std::string l(buf);
    // A comment starts at a '#' that begins a word ("c#4" is a note).
    for (size_t i = 0; i < l.size(); i++)
      if (l[i] == '#' && (i == 0 || isspace((unsigned char)l[i - 1]))) {
        l.resize(i);
        break;
      }
    lines.push_back(l);
  }
  fclose(f);
  int tempo = 120, division = 96, num = 4, den = 4;
  std::vector<Track> tracks;
  std::string error;
  // Repeats expand in place, innermost first.
  std::vector<std::pair<size_t, int>> stack;
  std::vector<std::string> flat;
  std::vector<std::vector<std::string>> bodies(1);
  std::vector<int> counts;
  for (const std::string &l : lines) {
    char word[64] = "";
    int n = 0;
    if (sscanf(l.c_str(), "%63s %d", word, &n) >= 1 && !strcmp(word, "repeat")) {
      bodies.emplace_back();
      counts.push_back(std::max(n, 1));
    } else if (sscanf(l.c_str(), "%63s", word) == 1 && !strcmp(word, "end") && counts.size()) {
      std::vector<std::string> body = bodies.back();
      bodies.pop_back();
      for (int k = 0; k < counts.back(); k++) bodies.back().insert(bodies.back().end(), body.begin(), body.end());
      counts.pop_back();
    } else {
      bodies.back().push_back(l);
    }
  }
  if (!counts.empty()) {
    fprintf(stderr, "%s: a repeat without its end\n", score);
    return 1;
  }
  for (const std::string &l : bodies[0]) {
    char word[64] = "";
    if (sscanf(l.c_str(), "%63s", word) != 1) continue;
    std::string w = word;
    if (w == "tempo") sscanf(l.c_str(), "%*s %d", &tempo);
    else if (w == "division") sscanf(l.c_str(), "%*s %d", &division);
    else if (w == "signature") sscanf(l.c_str(), "%*s %d %d", &num, &den);
    else if (w == "track") {
      Track t;
      char name[64];
      if (sscanf(l.c_str(), "%*s %63s %d %d", name, &t.channel, &t.program) != 3) {
        fprintf(stderr, "%s: bad track line\n", score);
        return 1;
      }
      t.name = name;
      t.channel &= 15;
      if (t.channel != 9) t.events.push_back({0, {(uint8_t)(0xC0 | t.channel), (uint8_t)(t.program & 127)}});
      tracks.push_back(t);
    } else {
      if (tracks.empty()) {
        fprintf(stderr, "%s: notes before any track\n", score);
        return 1;
      }
      size_t i = 0;
      while (i < l.size()) {
        while (i < l.size() && (isspace((unsigned char)l[i]) || l[i] == '|')) i++;
        size_t j = i;
        while (j < l.size() && !isspace((unsigned char)l[j]) && l[j] != '|') j++;
        if (j > i && !parse_token(l.substr(i, j - i), &tracks.back(), division, &error)) {
          fprintf(stderr, "%s: %s\n", score, error.c_str());
          return 1;
        }
        i = j;
      }
    }
  }
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  put_be(file, (uint32_t)tracks.size() + 1, 2);
  put_be(file, (uint32_t)division, 2);
  std::vector<Event> meta;
  uint32_t us = (uint32_t)(60000000 / std::max(tempo, 1));
  meta.push_back({0, {0xFF, 0x51, 0x03, (uint8_t)(us >> 16), (uint8_t)(us >> 8), (uint8_t)us}});
  int power = 0;
  while ((1 << power) < den) power++;
  meta.push_back({0, {0xFF, 0x58, 0x04, (uint8_t)num, (uint8_t)power, 24, 8}});
  std::vector<uint8_t> c = track_chunk(meta);
  file.insert(file.end(), c.begin(), c.end());
  for (const Track &t : tracks) {
    c = track_chunk(t.events);
    file.insert(file.end(), c.begin(), c.end());
  }
  FILE *o = fopen(out_path, "wb");
  if (!o || fwrite(file.data(), 1, file.size(), o) != file.size()) {
    fprintf(stderr, "cannot write %s\n", out_path);
    if (o) fclose(o);
    return 1;
  }
  fclose(o);
  return 0;
}

// ---------------------------------------------------------------- our instruments
// The render's MIDI output: a few voices of our own, by program number
// modulo 5 (0 bell, 1 pad, 2 bass, 3 lead, 4 pluck), and drums on channel 9.
struct Voice {
  bool on = false, held = false;
  int channel = 0, note = 0, instrument = 0;
  double phase = 0, phase2 = 0, freq = 0, amp = 0, age = 0, release = 0, lp = 0;
};

Voice Voices[48];
int Channel_Program[16];
unsigned long long Drum_Noise = 0x1234567ULL;

double drum_noise() {
  Drum_Noise = Drum_Noise * 6364136223846793005ULL + 1442695040888963407ULL;
  return (double)(Drum_Noise >> 11) / 4503599627370496.0 - 1.0;
}

void voice_on(int channel, int note, int velocity) {
  if (velocity == 0) {
    for (Voice &v : Voices)
      if (v.on && v.held && v.channel == channel && v.note == note) v.held = false;
    return;
  }
  Voice *slot = &Voices[0];
  for (Voice &v : Voices)
    if (!v.on) {
      slot = &v;
      break;
    } else if (v.age > slot->age) {
      slot = &v;
    }
  *slot = Voice{};
  slot->on = slot->held = true;
  slot->channel = channel;
  slot->note = note;
  slot->instrument = channel == 9 ? -1 : Channel_Program[channel] % 5;
  slot->freq = 440.0 * std::pow(2.0, (note - 69) / 12.0);
  slot->amp = velocity / 127.0;
}

void output_block(const uint8_t *b, uint32_t n) {
  if (n < 2) return;
  int kind = b[0] & 0xF0, channel = b[0] & 15;
  if (kind == 0x90 && n >= 3) voice_on(channel, b[1], b[2]);
  else if (kind == 0x80 && n >= 3) voice_on(channel, b[1], 0);
  else if (kind == 0xC0) Channel_Program[channel] = b[1];
}

void output_reset() {
  for (Voice &v : Voices) v.held = false;
}

double voice_sample(Voice &v) {
  double dt = 1.0 / Rate, x = 0, env = 1;
  v.age += dt;
  if (!v.held) v.release += dt;
  switch (v.instrument) {
    case -1: {   // drums: kick low, snare middle, hats high
      double t = v.age;
      if (v.note <= 36) {
        v.phase += (50 + 120 * std::exp(-t * 30)) * dt;
        x = std::sin(2 * Pi * v.phase) * std::exp(-t * 9);
      } else if (v.note <= 40) {
        x = (0.7 * drum_noise() + 0.3 * std::sin(2 * Pi * 190 * t)) * std::exp(-t * 18);
      } else {
        double w = drum_noise();
        v.lp += 0.5 * (w - v.lp);
        x = (w - v.lp) * std::exp(-t * 45);
      }
      if (t > 0.6) v.on = false;
      return x * v.amp * 0.8;
    }
    case 0:   // bell: two partials, slow decay
      x = std::sin(2 * Pi * v.phase) + 0.35 * std::sin(2 * Pi * v.phase2);
      env = std::exp(-v.age * 2.2);
      break;
    case 1: {   // pad: soft saw through a low-pass, slow attack
      double saw = 2 * v.phase - 1;
      v.lp += 0.08 * (saw - v.lp);
      x = v.lp * 1.6;
      env = std::min(1.0, v.age / 0.25);
      break;
    }
    case 2:   // bass: square with a quick fall
      x = (v.phase < 0.5 ? 1.0 : -1.0) * 0.6 + 0.4 * std::sin(2 * Pi * v.phase);
      env = 0.6 + 0.4 * std::exp(-v.age * 8);
      break;
    case 3: {   // lead: saw with vibrato
      double saw = 2 * v.phase - 1;
      v.lp += 0.25 * (saw - v.lp);
      x = v.lp;
      env = std::min(1.0, v.age / 0.02);
      break;
    }
    default:   // pluck
      x = std::sin(2 * Pi * v.phase) * 0.7 + 0.3 * (2 * v.phase - 1);
      env = std::exp(-v.age * 6);
      break;
  }
  double vibrato = v.instrument == 3 ? 1 + 0.004 * std::sin(2 * Pi * 5.5 * v.age) : 1;
  v.phase += v.freq * vibrato * dt;
  v.phase -= std::floor(v.phase);
  v.phase2 += v.freq * 2.76 * dt;
  v.phase2 -= std::floor(v.phase2);
  if (!v.held) {
    env *= std::exp(-v.release * 14);
    if (v.release > 0.4) v.on = false;
  }
  static const double level[5] = {0.5, 0.35, 0.55, 0.4, 0.45};
  return x * env * v.amp * level[v.instrument];
}

int render_main(const char *midi_path, const char *out_path) {
  // The music loader keeps the name in a fixed field: a longer one would be
  // read cut short.
  if (strlen(midi_path) >= sizeof Music_Name) {
    fprintf(stderr, "%s: name longer than %zu characters; give a shorter (relative) path\n", midi_path,
            sizeof Music_Name - 1);
    return 1;
  }
  Data_File_Allow_Outside = 1;
  Midi_Output = {nullptr, nullptr, output_block, nullptr, output_reset};
  Midi_Available = 1;
  memset(Channel_Program, 0, sizeof Channel_Program);
  for (Voice &v : Voices) v = Voice{};
  set_music_mode(2);
  music_load(midi_path);
  if (Midi_Error != 0) {
    fprintf(stderr, "cannot read %s (MIDI error %u)\n", midi_path, Midi_Error);
    return 1;
  }
  music_start(0);
  std::vector<int16_t> samples;
  long tick = 0, tail = -1;
  while (tail != 0 && tick < 91L * 90) {
    if (Music_Playing) music_tick();
    else if (tail < 0) tail = 91;   // a second for the last notes to fade
    if (tail > 0) tail--;
    long frames = (tick + 1) * Rate / 91 - tick * Rate / 91;
    for (long i = 0; i < frames; i++) {
      double s = 0;
      for (Voice &v : Voices)
        if (v.on) s += voice_sample(v);
      s = std::tanh(s * 0.9) * 0.8;   // soft limit
      samples.push_back((int16_t)std::lround(s * 32767));
    }
    tick++;
  }
  set_music_mode(0);
  Midi_Available = 0;
  Midi_Output = {nullptr, nullptr, nullptr, nullptr, nullptr};
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); i++)
    bytes[2 * i] = (uint8_t)samples[i], bytes[2 * i + 1] = (uint8_t)((uint16_t)samples[i] >> 8);
  if (!write_wav_file(out_path, 1, Rate, 16, bytes.data(), (uint32_t)bytes.size())) {
    fprintf(stderr, "cannot write %s\n", out_path);
    return 1;
  }
  printf("%zu bytes, %.1f s\n", bytes.size(), samples.size() / (double)Rate);
  return 0;
}

// ---------------------------------------------------------------- listing
int list_main(const char *path) {
  Data_File_Allow_Outside = 1;
  const uint8_t *image = load_midi_file(path);
  if (!image) {
    printf("error %u\n", Midi_Error);
    return 1;
  }
  read_midi_header(image);
  if (Midi_Error) {
    printf("error %u\n", Midi_Error);
    return 1;
  }
  scan_midi_tempo(image);
  printf("header_length %u\ntracks %u\ndivision %u\ntempo %u\nnumerator %u\nbeat_unit %u\ntick_step %u\n",
         Midi_Header_Length, Nof_Midi_Track, Midi_Division, Midi_Tempo, Midi_Numerator, Midi_Beat_Unit,
         Midi_Tick_Step);
  for (u32 t = 0; t < Nof_Midi_Track; t++)
    printf("track %u at %u bytes %u first_time %llu\n", t, Midi_Track[t].Pointer, Midi_Track[t].End - Midi_Track[t].Pointer,
           (unsigned long long)Midi_Track[t].Next_Time);
  return 0;
}

int midi_main(int argc, char **argv) {
  if (argc == 4 && !strcmp(argv[1], "build")) return build_main(argv[2], argv[3]);
  if (argc == 4 && !strcmp(argv[1], "render")) return render_main(argv[2], argv[3]);
  if (argc == 2) return list_main(argv[1]);
  fprintf(stderr, "usage: kvtool midi build SCORE.txt OUT.mid | render FILE.mid OUT.wav | FILE.mid\n");
  return 2;
}

KvtoolCommand Midi_Command("midi", "build SCORE.txt OUT.mid | render FILE.mid OUT.wav | FILE.mid", midi_main);

}  // namespace
