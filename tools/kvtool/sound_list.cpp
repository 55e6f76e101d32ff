/*
 * Turns a line of the sound list into a Sound_Def, and a Sound_Def into samples. The parser splits
 * the line into words and checks every number and frequency, and the renderer relies on those
 * checks. Rendering sums the layers as doubles, shapes the sum with tremolo and envelope, and only
 * then scales it to the wanted peak. Noise layers share one generator state, seeded anew for each
 * layer, so a sound comes out the same whatever was rendered before it.
 */
#include "sound_list.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {
constexpr int Rate = 22050;
constexpr double Pi = 3.14159265358979323846;
unsigned long long Noise_State;
// The top 53 bits over 2^52 give 0 up to 2, so the result lies in [-1, 1).
double noise_next() {
  Noise_State = Noise_State * 6364136223846793005ULL + 1442695040888963407ULL;
  return (double)(Noise_State >> 11) / 4503599627370496.0 - 1.0;
}

}  // namespace

bool real_number(const std::string &text, double *out) {
  // strtod reads nothing from an empty text and leaves end on its closing NUL, which would pass
  // below as a 0.
  if (text.empty()) return false;
  char *end = nullptr;
  errno = 0;
  double v = strtod(text.c_str(), &end);
  if (errno || *end || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Expects a fresh Sound_Def: layers are appended and options not named keep their values. On a
// refusal d may be partly filled.
bool parse_sound_line(const std::string &line, Sound_Def *d, std::string *error) {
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
  for (char c : d->name)
    if (!isalnum((unsigned char)c) && c != '_' && c != '-') {
      *error = "bad name " + d->name;
      return false;
    }
  if (!real_number(w[1], &d->seconds) || d->seconds <= 0 || d->seconds > 20) {
    *error = "bad length " + w[1];
    return false;
  }
  bool numbers_ok = true;
  std::string bad_number;
  // Keeps the first bad word and returns 0, so that parsing runs on and the error is given once
  // after the loop. An index past the last word counts as missing.
  auto num = [&](size_t k) {
    double v = 0;
    if (k >= w.size() || !real_number(w[k], &v) || std::fabs(v) > 1e6) {
      if (numbers_ok) bad_number = k < w.size() ? w[k] : "(missing)";
      numbers_ok = false;
      return 0.0;
    }
    return v;
  };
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
  if (!numbers_ok) {
    *error = "bad number " + bad_number;
    return false;
  }
  // A sweep needs frequencies above 0 (it is a ratio of the two).
  for (const Layer &l : d->layers)
    if ((l.kind == "tone" || l.kind == "square" || l.kind == "saw") && (l.a <= 0 || l.b <= 0)) {
      *error = "a frequency must be above 0";
      return false;
    }
  return true;
}

std::vector<int16_t> render_sound(const Sound_Def &d) {
  size_t n = (size_t)std::lround(d.seconds * Rate);
  // The sweep divides by n - 1, so one sample would divide by zero.
  n = std::max<size_t>(n, 2);
  std::vector<double> mix(n, 0.0);
  // For a loop of 0.5 seconds, 441.3 Hz is 220.65 cycles; it becomes 221 cycles, which is 442 Hz.
  auto whole = [&](double f) { return d.loop ? std::max(1.0, std::round(f * n / Rate)) * Rate / n : f; };
  for (const Layer &l : d.layers) {
    if (l.kind == "silent") continue;
    if (l.kind == "noise") {
      Noise_State = 0x9E3779B97F4A7C15ULL ^ (unsigned long long)(long long)l.c;
      std::vector<double> white(n);
      for (double &x : white) x = noise_next();
      // The lower bound keeps the division by the root of k finite; that division makes up for the
      // level the smoothing takes away.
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
      // The sweep is even in pitch: from 400 to 100 Hz it passes 200 Hz halfway.
      double f = f0 * std::pow(f1 / f0, t);
      double x;
      if (l.kind == "tone") x = std::sin(2 * Pi * phase);
      else if (l.kind == "square") x = phase < 0.5 ? 1.0 : -1.0;
      else x = 2 * phase - 1;
      mix[i] += l.c * x;
      // The phase is summed step by step, so a changing frequency causes no jump in the wave.
      phase += f / Rate;
      phase -= std::floor(phase);
    }
  }
  double am = d.am_rate > 0 ? whole(d.am_rate) : 0;
  for (size_t i = 0; i < n; i++) {
    double t = (double)i / Rate, g = 1.0;
    // The gain swings between 1 and 1 - am_depth, starting at 1.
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
  // A silent sound has no peak to divide by and stays all zeros.
  double scale = peak > 0 ? d.peak * 32767 / peak : 0;
  for (size_t i = 0; i < n; i++) out[i] = (int16_t)std::lround(std::clamp(mix[i] * scale, -32767.0, 32767.0));
  return out;
}

