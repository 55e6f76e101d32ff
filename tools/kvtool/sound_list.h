// The sound set's parameter list (kvtool sound synth): one sound a line,
// parsed and rendered as 22,050 Hz mono 16-bit samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

// One line of the list (without its comment); false with the reason.
bool parse_sound_line(const std::string &line, Sound_Def *d, std::string *error);
std::vector<int16_t> render_sound(const Sound_Def &d);
// A finite number written whole, or false.
bool real_number(const std::string &text, double *out);
