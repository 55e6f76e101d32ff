// kvtool sound: the game's sound set made from parameters, WAV listings,
// and headless mixes through the game's own mixer.
//   kvtool sound synth SOUNDS.txt DIR
//   kvtool sound wav FILE.wav
//   kvtool sound mix OUT.wav [--seconds S] [--format C,R,B] [--music NAME]
//                    [--play NAME@T[:FREQ:VOL]] [--loop NAME@T[:FREQ:VOL]]
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "host/wav_writer.h"
#include "kvtool.h"
#include "sound_list.h"
#include "wave_list.h"
#include "tool_support.h"
#include "platform/timer.h"
#include "sound/dsound.h"
#include "sound/mixer.h"
#include "sound/music.h"
#include "sound/slots.h"

namespace {

// Only written into the WAV header: the samples come from render_sound as they are, so this must
// equal the rate used in sound_list.cpp or every sound plays at the wrong pitch.
constexpr int Rate = 22050;
constexpr size_t Max_Wave_Bytes = 256u << 20;
constexpr size_t Max_List_Bytes = 1u << 20;
constexpr double Max_Mix_Seconds = 86400;

// ---------------------------------------------------------------- synth
int synth_main(const char *list, const char *dir) {
  std::string text;
  if (!read_source(list, "kvtool sound synth", Max_List_Bytes, &text)) return 1;
  if (!make_output_folder(dir, "kvtool sound synth")) return 1;
  int line_no = 0, status = 0;
  size_t total = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Steps over the newline. A last line without one has end at the text's size, so at passes it
    // and the loop ends; a newline at the very end adds no extra line to the count.
    at = end + 1;
    line_no++;
    // Checked before the comment is cut off, so it holds for comments too. The number reader works
    // on C strings and would take the part before the NUL as the whole word.
    if (line.find('\0') != std::string::npos) {
      fprintf(stderr, "%s:%d: a NUL byte in the line\n", list, line_no);
      status = 1;
      continue;
    }
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    Sound_Def d;
    std::string error;
    if (!parse_sound_line(line, &d, &error)) {
      fprintf(stderr, "%s:%d: %s\n", list, line_no, error.c_str());
      status = 1;
      continue;
    }
    std::vector<int16_t> s = render_sound(d);
    std::vector<uint8_t> bytes(s.size() * 2);
    // Low byte first, as WAV wants it, whatever the machine's own order: -2 is 0xFFFE and is
    // stored as FE FF.
    for (size_t i = 0; i < s.size(); i++) bytes[2 * i] = (uint8_t)s[i], bytes[2 * i + 1] = (uint8_t)((uint16_t)s[i] >> 8);
    // The parser admits only letters, digits, _ and - in a name, so it cannot hold a path
    // separator or a dot.
    std::string out = std::string(dir) + "/" + d.name + ".wav";
    if (!write_wav_file(out.c_str(), 1, Rate, 16, bytes.data(), (uint32_t)bytes.size())) {
      fprintf(stderr, "cannot write %s\n", out.c_str());
      status = 1;
    }
    total += bytes.size();
  }
  // Only an empty text leaves the count at 0. A list of nothing but comments has lines, and is
  // accepted with no sounds made.
  if (line_no == 0) {
    fprintf(stderr, "kvtool sound synth: %s is empty\n", list);
    status = 1;
  }
  printf("%zu bytes of samples\n", total);
  return status;
}

// ---------------------------------------------------------------- wav listing
int wav_main(const char *path) {
  FILE *f = open_source(path, "kvtool sound wav");
  if (!f) return 1;
  std::vector<uint8_t> b;
  // Read by chunks until the limit is passed, so b may end up to one chunk above it. That excess
  // is how the check below tells a file that is too long from one of exactly the limit.
  uint8_t chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0 && b.size() <= Max_Wave_Bytes) b.insert(b.end(), chunk, chunk + n);
  fclose(f);
  if (b.size() > Max_Wave_Bytes) {
    fprintf(stderr, "kvtool sound wav: %s is longer than %zu bytes\n", path, Max_Wave_Bytes);
    return 1;
  }
  std::string text, error;
  bool listed = list_wave(b.data(), b.size(), &text, &error);
  // Printed before the result is looked at, so whatever was listed ahead of a fault in the file is
  // still shown.
  fputs(text.c_str(), stdout);
  if (!listed) {
    fprintf(stderr, "kvtool sound wav: %s: %s\n", path, error.c_str());
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- mix
struct Cue {
  std::string name;
  bool loop;
  // The mix step at which the cue starts, counted from 0 at 91 steps a second.
  long tick;
  int frequency, volume;
};

// Both tables share one index, and a null name ends the first. The result is the first slot of the
// sound's group, or -1 for an unknown name.
int set_slot_of(const std::string &name) {
  for (int i = 0; Sound_Set_Table[i].name; i++)
    if (name == Sound_Set_Table[i].name) return Sound_Set_Groups[i].First;
  return -1;
}

// Asks for the name alone, so that a wrong one is refused while the arguments are read, before any
// sound start-up.
bool set_has(const std::string &name) {
  for (int i = 0; Sound_Set_Table[i].name; i++)
    if (name == Sound_Set_Table[i].name) return true;
  return false;
}

// Whole integers of a list "A,B,C" or "A:B:C" (count of them), false when
// anything else is written.
bool integer_list(const char *text, char sep, int count, int *out) {
  const char *p = text;
  for (int k = 0; k < count; k++) {
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old error would otherwise refuse
    // a good number.
    errno = 0;
    long v = strtol(p, &end, 10);
    if (end == p || errno || v < INT_MIN || v > INT_MAX) return false;
    out[k] = (int)v;
    p = end;
    if (k + 1 < count) {
      if (*p != sep) return false;
      p++;
    }
  }
  // Anything after the last number refuses the list: with a count of 3, "2,22050,16" passes and
  // "2,22050,16,1" does not. On a refusal out may already hold the first numbers.
  return *p == 0;
}

// Exit status 2 marks a wrong command line; a run that fails later returns 1.
int mix_usage_error(const std::string &what) {
  fprintf(stderr, "kvtool sound mix: %s\n", what.c_str());
  return 2;
}

// Takes the arguments from the output name on, so argv[0] is the WAV file. All options are checked
// before the sound device is started; then the set is loaded and the mix is stepped tick by tick,
// with the headless host taking the bytes of each tick.
int mix_main(int argc, char **argv) {
  const char *out = argv[0];
  double seconds = 5;
  int channels = 2, rate = 22050, bits = 16;
  std::string music;
  std::vector<Cue> cues;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) {
      std::string v = argv[++i];
      // At most a day: the mix is held in memory and written whole.
      if (!real_number(v, &seconds) || seconds < 0 || seconds > Max_Mix_Seconds)
        return mix_usage_error("--seconds " + v + " is not a number of seconds from 0 to 86400");
    } else if (a == "--format" && i + 1 < argc) {
      std::string v = argv[++i];
      int f[3];
      if (!integer_list(v.c_str(), ',', 3, f) || (f[0] != 1 && f[0] != 2) || f[1] < 4000 || f[1] > 96000 ||
          (f[2] != 8 && f[2] != 16))
        return mix_usage_error("--format " + v + " is not CHANNELS,RATE,BITS (1 or 2, 4000 to 96000, 8 or 16)");
      channels = f[0], rate = f[1], bits = f[2];
    } else if (a == "--music" && i + 1 < argc) {
      music = argv[++i];
    } else if ((a == "--play" || a == "--loop") && i + 1 < argc) {
      std::string c = argv[++i];
      size_t at = c.find('@');
      std::string bad = a + " " + c + " is not NAME@SECONDS[:FREQUENCY:VOLUME]";
      if (at == std::string::npos || at == 0) return mix_usage_error(bad);
      Cue q{c.substr(0, at), a == "--loop", 0, 2000, 127};
      if (!set_has(q.name)) return mix_usage_error(a + " " + c + ": no sound " + q.name + " in the set");
      std::string when = c.substr(at + 1), rest;
      size_t colon = when.find(':');
      if (colon != std::string::npos) rest = when.substr(colon + 1), when.resize(colon);
      double t = 0;
      int fv[2];
      if (!real_number(when, &t) || t < 0 || t > Max_Mix_Seconds ||
          (colon != std::string::npos && !integer_list(rest.c_str(), ':', 2, fv)))
        return mix_usage_error(bad);
      if (colon != std::string::npos) {
        if (fv[0] < 1 || fv[0] > 100000 || fv[1] < 0 || fv[1] > 127)
          return mix_usage_error(a + " " + c + ": the frequency is 1 to 100000, the volume 0 to 127");
        q.frequency = fv[0], q.volume = fv[1];
      }
      // Rounded to the nearest tick: 1.5 seconds is 136.5 and becomes tick 137.
      q.tick = std::lround(t * 91);
      cues.push_back(q);
    } else {
      return mix_usage_error("unknown argument " + a);
    }
  }
  setenv("KORVANE_SOUND_CAPTURE", out, 1);
  host_select_backend(HOST_BACKEND_HEADLESS);
  host_headless_reset();
  Data_File_Allow_Outside = 1;
  Error_Reports_To_Stderr = 1;
  // Remembered so that the exit status can tell whether anything was reported during this run,
  // even when the mix was carried through to its end.
  const u32 reports = Nof_Error_Reports, quiet = Nof_Quiet_Refusals;
  if (init_direct_sound(channels, rate, bits) != 1) {
    fprintf(stderr, "kvtool sound mix: format %d,%d,%d refused: %s\n", channels, rate, bits, Sound_Error_Text);
    return 1;
  }
  // From here on the device is running, so each early return has to stop it first.
  if (!host_sound_capture_ok()) {
    fprintf(stderr, "kvtool sound mix: cannot write %s\n", out);
    stop_sound_device();
    return 1;
  }
  Sound_On = 1;
  init_sound();
  direct_sound_play();
  load_sound_set(1);
  // A sound asked for whose wave did not load would be silence.
  for (const Cue &q : cues) {
    int slot = set_slot_of(q.name);
    // Slot 0 is refused along with -1: it is the slot the music is checked in below, not one for a
    // sound of the set.
    if (slot <= 0 || !Sound_Slot[slot].Data.load()) {
      fprintf(stderr, "kvtool sound mix: the wave of %s did not load (the log says why)\n", q.name.c_str());
      stop_sound_device();
      return 1;
    }
  }
  if (!music.empty()) {
    set_music_mode(3);
    music_load(music.c_str());
    if (!Sound_Slot[0].Data.load()) {
      fprintf(stderr, "kvtool sound mix: the music %s did not load\n", music.c_str());
      stop_sound_device();
      return 1;
    }
    music_start(0);
  }
  // Ticks run from 0 to ticks - 1, so a cue at the very end or later is not reached: 5 seconds are
  // 455 ticks, and a cue at 5 seconds would be tick 455.
  long ticks = std::lround(seconds * 91);
  uint32_t frame = (uint32_t)(channels * bits / 8);
  for (long t = 0; t < ticks; t++) {
    for (const Cue &q : cues) {
      // Cues start before the tick is run, so that they belong to its stretch of sound. Several on
      // one tick start in the order of the command line.
      if (q.tick != t) continue;
      int slot = set_slot_of(q.name);
      if (q.loop) play_sound_loop(slot, q.frequency, q.volume, 0);
      else play_sound(slot, q.frequency, q.volume, 0, 0, 0);
    }
    // The clock follows the tick number and not real time, so the mix does not depend on how fast
    // the machine runs.
    Game_Time.store((uint32_t)t);
    sound_tick();
    if (t % 2 == 1) sound_background_task();
    // The difference of two rounded-down totals, so the rounding never adds up: at 22050 Hz the
    // first four ticks take 242, 242, 242 and 243 frames, and 91 ticks take exactly 22050. A day's
    // product does not fit in 32 bits, hence the 64-bit sums.
    uint64_t frames = (uint64_t)(t + 1) * rate / 91 - (uint64_t)t * rate / 91;
    host_headless_consume_sound((uint32_t)(frames * frame));
  }
  stop_sound_device();
  // Asked again once the device has stopped, since writing can also fail during the mix, after the
  // first check passed.
  if (!host_sound_capture_ok()) {
    fprintf(stderr, "kvtool sound mix: cannot write %s\n", out);
    return 1;
  }
  return Nof_Error_Reports != reports || Nof_Quiet_Refusals != quiet ? 1 : 0;
}

int sound_main(int argc, char **argv) {
  if (argc >= 4 && !strcmp(argv[1], "synth")) return synth_main(argv[2], argv[3]);
  if (argc == 3 && !strcmp(argv[1], "wav")) return wav_main(argv[2]);
  // Drops the command and the word mix, so that the output name becomes the first argument.
  if (argc >= 3 && !strcmp(argv[1], "mix")) return mix_main(argc - 2, argv + 2);
  fprintf(stderr,
          "usage: kvtool sound synth SOUNDS.txt DIR | wav FILE.wav | mix OUT.wav [--seconds S] [--format C,R,B] "
          "[--music NAME] [--play|--loop NAME@T[:FREQ:VOL]]\n");
  return 2;
}

KvtoolCommand Sound_Command("sound", "synth SOUNDS.txt DIR | wav FILE.wav | mix OUT.wav [options]", sound_main);

}  // namespace
