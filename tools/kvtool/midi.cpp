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
#include "midi_score.h"
#include "tool_support.h"
#include "sound/midi.h"
#include "sound/music.h"

namespace {

constexpr int Rate = 22050;
constexpr size_t Max_Score_Bytes = 1u << 20;
constexpr double Pi = 3.14159265358979323846;

int build_main(const char *score, const char *out_path) {
  std::string text, error;
  if (!read_source(score, "kvtool midi build", Max_Score_Bytes, &text)) return 1;
  std::vector<uint8_t> file;
  // The output file is opened only after the score compiles, so a faulty score leaves an earlier
  // file as it was.
  if (!compile_score(text, &file, &error)) {
    fprintf(stderr, "%s: %s\n", score, error.c_str());
    return 1;
  }
  FILE *o = fopen(out_path, "wb");
  if (!o || fwrite(file.data(), 1, file.size(), o) != file.size()) {
    fprintf(stderr, "cannot write %s\n", out_path);
    if (o) fclose(o);
    return 1;
  }
  // Buffered bytes may reach the disk only here, so a full disk can show up first as a failing
  // close.
  if (fclose(o) != 0) {
    fprintf(stderr, "cannot write %s\n", out_path);
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- our instruments
// The render's MIDI output: a few voices of our own, by program number
// modulo 5 (0 bell, 1 pad, 2 bass, 3 lead, 4 pluck), and drums on channel 9.
struct Voice {
  // A voice is on while it sounds and held until its note off; from then release counts the
  // seconds of its fade, and on clears at the end. Phases are in cycles.
  bool on = false, held = false;
  int channel = 0, note = 0, instrument = 0;
  double phase = 0, phase2 = 0, freq = 0, amp = 0, age = 0, release = 0, lp = 0;
};

Voice Voices[48];
int Channel_Program[16];
unsigned long long Drum_Noise = 0x1234567ULL;

double drum_noise() {
  Drum_Noise = Drum_Noise * 6364136223846793005ULL + 1442695040888963407ULL;
  // The top 53 bits over 2^52, less 1, give a value from -1 up to but not including 1.
  return (double)(Drum_Noise >> 11) / 4503599627370496.0 - 1.0;
}

void voice_on(int channel, int note, int velocity) {
  // A note on with velocity 0 is a note off in MIDI; it only lets go of the key, and voice_sample
  // fades the voice out.
  if (velocity == 0) {
    for (Voice &v : Voices)
      if (v.on && v.held && v.channel == channel && v.note == note) v.held = false;
    return;
  }
  // Takes the first silent voice; with all 48 sounding the loop runs to its end and slot is the
  // oldest, which is cut off for the new note.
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
  // -1 marks a drum. The instrument is copied here, so a later program change leaves sounding
  // notes alone.
  slot->instrument = channel == 9 ? -1 : Channel_Program[channel] % 5;
  // Equal temperament from key 69 at 440 Hz: key 81 gives 880, key 57 gives 220.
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
        // lp follows the slow part of the noise; taking it away leaves the high part.
        v.lp += 0.5 * (w - v.lp);
        x = (w - v.lp) * std::exp(-t * 45);
      }
      // Drums return before the release code below, so a note off does not shorten them: age alone
      // ends them.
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
  // Kept from 0 to below 1, as the saw and square shapes read the phase directly.
  v.phase -= std::floor(v.phase);
  v.phase2 += v.freq * 2.76 * dt;
  v.phase2 -= std::floor(v.phase2);
  if (!v.held) {
    // After 0.4 s this factor is exp(-5.6), about 0.004, so little is left to hear when the voice
    // is dropped.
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
    fprintf(stderr, "kvtool midi render: %s: %s\n", midi_path, midi_error_text(Midi_Error));
    return 1;
  }
  music_start(0);
  std::vector<int16_t> samples;
  long tick = 0, tail = -1;
  // tail is -1 while music plays. When it stops, tail becomes 91 and counts down to 0, one second
  // at 91 ticks a second. The other bound ends a piece that never stops after 90 seconds.
  while (tail != 0 && tick < 91L * 90) {
    if (Music_Playing) music_tick();
    else if (tail < 0) tail = 91;   // a second for the last notes to fade
    if (tail > 0) tail--;
    // 22050 / 91 is not whole, so each tick takes the difference of two rounded-down totals: 242,
    // 242, 242, then 243. No error builds up, and 91 ticks make exactly 22050 frames.
    long frames = (tick + 1) * Rate / 91 - tick * Rate / 91;
    for (long i = 0; i < frames; i++) {
      double s = 0;
      for (Voice &v : Voices)
        if (v.on) s += voice_sample(v);
      // tanh stays within 1, so a sample is at most 26214 in size and fits 16 bits however many
      // voices sound.
      s = std::tanh(s * 0.9) * 0.8;   // soft limit
      samples.push_back((int16_t)std::lround(s * 32767));
    }
    tick++;
  }
  set_music_mode(0);
  Midi_Available = 0;
  Midi_Output = {nullptr, nullptr, nullptr, nullptr, nullptr};
  // Wave samples are stored low byte first, whatever the byte order of the host.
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
  // A null image must not reach the header reader; the test below covers both a failed load and a
  // fault found in the header.
  if (image) read_midi_header(image);
  if (!image || Midi_Error) {
    fprintf(stderr, "kvtool midi: %s: %s\n", path, midi_error_text(Midi_Error));
    return 1;
  }
  scan_midi_tempo(image);
  printf("header_length %u\ntracks %u\ndivision %u\ntempo %u\nnumerator %u\nbeat_unit %u\ntick_step %u\n",
         Midi_Header_Length, Nof_Midi_Track, Midi_Division, Midi_Tempo, Midi_Numerator, Midi_Beat_Unit,
         Midi_Tick_Step);
  for (u32 t = 0; t < Nof_Midi_Track; t++)
    printf("track %u at %u bytes %u first_time %llu\n", t, Midi_Track[t].Pointer, Midi_Track[t].End - Midi_Track[t].Pointer,
           (unsigned long long)Midi_Track[t].Next_Time);
  // Tested last, so a cut file still gets its listing before the exit code 1.
  if (Midi_File_Cut) {
    fprintf(stderr, "kvtool midi: %s is cut short: a track runs past its end\n", path);
    return 1;
  }
  return 0;
}

int midi_main(int argc, char **argv) {
  if (argc == 4 && !strcmp(argv[1], "build")) return build_main(argv[2], argv[3]);
  if (argc == 4 && !strcmp(argv[1], "render")) return render_main(argv[2], argv[3]);
  // One argument is a file to list, even when it is the word build or render.
  if (argc == 2) return list_main(argv[1]);
  fprintf(stderr, "usage: kvtool midi build SCORE.txt OUT.mid | render FILE.mid OUT.wav | FILE.mid\n");
  return 2;
}

KvtoolCommand Midi_Command("midi", "build SCORE.txt OUT.mid | render FILE.mid OUT.wav | FILE.mid", midi_main);

}  // namespace
