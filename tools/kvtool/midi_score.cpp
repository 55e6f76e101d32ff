/*
 * Turns score text into the bytes of a MIDI file: a header, a chunk with the tempo and signature,
 * then a chunk per track. compile_score cuts the text into lines, expands the repeats into one
 * flat list and reads that in order, while parse_token adds note events to the newest track and
 * moves its clock on. track_chunk then sorts each track's events and writes them with the gaps
 * between them. The first fault fills the error text and ends the work, and the output is assigned
 * only on success.
 */
#include "midi_score.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Bounds that keep a damaged or endless score from filling the memory or
// running the 32-bit times over: a score of ours is far inside them.
constexpr size_t Max_Lines = 200000;
constexpr size_t Max_Events = 2000000;
constexpr uint32_t Max_Ticks = 1u << 28;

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

std::vector<std::string> words_of(const std::string &l) {
  std::vector<std::string> w;
  for (size_t i = 0; i < l.size();) {
    while (i < l.size() && isspace((unsigned char)l[i])) i++;
    size_t j = i;
    while (j < l.size() && !isspace((unsigned char)l[j])) j++;
    if (j > i) w.push_back(l.substr(i, j - i));
    i = j;
  }
  return w;
}

// A whole number of decimal digits up to max, or -1.
long small_number(const std::string &s, long max) {
  // Nine digits at most keep atol inside a 32-bit long. A sign is no digit, so -1 can only mean a
  // refusal.
  if (s.empty() || s.size() > 9) return -1;
  for (char c : s)
    if (!isdigit((unsigned char)c)) return -1;
  long v = atol(s.c_str());
  return v <= max ? v : -1;
}

int note_number(const std::string &s) {
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};   // a b c d e f g
  if (!s.empty() && isdigit((unsigned char)s[0])) return (int)small_number(s, 127);   // a key number (drums)
  if (s.empty() || s[0] < 'a' || s[0] > 'g') return -1;
  int n = base[s[0] - 'a'];
  size_t i = 1;
  if (i < s.size() && s[i] == '#') n++, i++;
  else if (i < s.size() && s[i] == 'b' && i + 1 < s.size()) n--, i++;
  long octave = small_number(s.substr(i), 9);
  if (octave < 0) return -1;
  // c4 is (4 + 1) * 12 + 0 = 60, a4 is 69 and bb3 is 58. g#9 comes out as 128, which parse_token
  // refuses.
  return (int)(octave + 1) * 12 + n;
}

bool parse_token(const std::string &tok, Track *t, int division, std::string *error) {
  if (tok.rfind("v=", 0) == 0) {
    long v = small_number(tok.substr(2), 1000);
    if (v < 0) {
      *error = "bad velocity: " + tok;
      return false;
    }
    // Velocity 0 would turn a note on into a note off, so 0 becomes 1. The value holds for the
    // track's later notes too.
    t->velocity = (int)std::clamp<long>(v, 1, 127);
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
  long d = small_number(len, 4L * 32767);
  // A length must divide the whole note evenly: at division 96 that is 384 ticks, so /4 gives 96
  // and /8. gives 48 + 24 = 72, while /5 is refused.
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
    // at may equal the size, so a comma at the end yields an empty name and is refused like any
    // other bad note.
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
  // Checked before adding, so time passes the bound by one token at most, 196602 ticks for a
  // dotted whole note at division 32767, far inside 32 bits.
  if (t->time > Max_Ticks || t->events.size() + 2 * notes.size() > Max_Events) {
    *error = "the score is too long";
    return false;
  }
  uint8_t ch = (uint8_t)t->channel;
  for (int n : notes) t->events.push_back({t->time, {(uint8_t)(0x90 | ch), (uint8_t)n, (uint8_t)t->velocity}});
  // Notes end a little before the next one starts, so they are heard apart.
  uint32_t off = t->time + std::max<uint32_t>(1, ticks * 15 / 16);
  for (int n : notes) t->events.push_back({off, {(uint8_t)(0x80 | ch), (uint8_t)n, 64}});
  t->time += ticks;
  return true;
}

// MIDI's variable-length form: seven bits a byte, highest first, the top bit set on all but the
// last. 200 becomes 0x81 0x48. Five bytes hold any 32-bit value.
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
  // The sort must be stable: after a note of one tick, its note off and the next note on share a
  // time. The off was pushed first and has to stay first, or a repeated key would be let go at
  // once.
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

}  // namespace

bool compile_score(const std::string &source, std::vector<uint8_t> *out, std::string *error) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < source.size();) {
    size_t end = source.find('\n', at);
    if (end == std::string::npos) end = source.size();
    std::string l = source.substr(at, end - at);
    at = end + 1;
    if (l.find('\0') != std::string::npos) {
      *error = "line " + std::to_string(lines.size() + 1) + ": a NUL byte in the line";
      return false;
    }
    // A comment starts at a '#' that begins a word ("c#4" is a note).
    for (size_t i = 0; i < l.size(); i++)
      if (l[i] == '#' && (i == 0 || isspace((unsigned char)l[i - 1]))) {
        l.resize(i);
        break;
      }
    lines.push_back(l);
  }
  int tempo = 120, division = 96, num = 4, den = 4;
  std::vector<Track> tracks;
  // Repeats expand in place, innermost first.
  std::vector<std::vector<std::string>> bodies(1);
  // counts[k] belongs to bodies[k + 1]; bodies[0] collects the lines outside any repeat.
  std::vector<int> counts;
  for (const std::string &l : lines) {
    std::vector<std::string> w = words_of(l);
    if (!w.empty() && w[0] == "repeat") {
      long n = w.size() > 1 ? small_number(w[1], 1000) : 1;
      if (n < 0 || bodies.size() > 64) {
        *error = "bad repeat (at most 1000 times, nested at most 64 deep): " + l;
        return false;
      }
      bodies.emplace_back();
      counts.push_back(std::max<int>((int)n, 1));
    } else if (!w.empty() && w[0] == "end" && counts.size()) {
      std::vector<std::string> body = bodies.back();
      bodies.pop_back();
      // Inner repeats are already expanded here, so the test sees their full size, before anything
      // is copied.
      if ((double)body.size() * counts.back() + bodies.back().size() > (double)Max_Lines) {
        *error = "the repeats make more than " + std::to_string(Max_Lines) + " lines";
        return false;
      }
      for (int k = 0; k < counts.back(); k++) bodies.back().insert(bodies.back().end(), body.begin(), body.end());
      counts.pop_back();
    } else {
      // An end with no open repeat lands here too and is refused later, when it is read as notes.
      bodies.back().push_back(l);
    }
  }
  if (!counts.empty()) {
    *error = "a repeat without its end";
    return false;
  }
  for (const std::string &l : bodies[0]) {
    std::vector<std::string> words = words_of(l);
    if (words.empty()) continue;
    const std::string &w = words[0];
    if (w == "tempo" || w == "division" || w == "signature") {
      long a = words.size() > 1 ? small_number(words[1], 100000) : -1;
      long b2 = words.size() > 2 ? small_number(words[2], 100000) : -1;
      size_t want = w == "signature" ? 3 : 2;
      // The MIDI header's division has 15 bits, the tempo 24 bits of
      // microseconds, the signature a power of two below the beat.
      bool ok = words.size() == want &&
                (w == "tempo"      ? a >= 4 && a <= 1000
                 : w == "division" ? a >= 1 && a <= 32767
                                   : a >= 1 && a <= 255 && b2 >= 1 && b2 <= 64 && (b2 & (b2 - 1)) == 0);
      if (!ok) {
        *error = "bad " + w + " line: " + l;
        return false;
      }
      // Notes take their ticks from the division in force when they are read, but the header
      // carries the last one, so a division line belongs before the notes.
      if (w == "tempo") tempo = (int)a;
      else if (w == "division") division = (int)a;
      else num = (int)a, den = (int)b2;
    } else if (w == "track") {
      Track t;
      long channel = words.size() == 4 ? small_number(words[2], 1000000) : -1;
      long program = words.size() == 4 ? small_number(words[3], 1000000) : -1;
      if (channel < 0 || program < 0 || words[1].size() > 63 || tracks.size() >= 64) {
        *error = "bad track line (or more than 64 tracks): " + l;
        return false;
      }
      t.name = words[1];
      t.channel = (int)(channel & 15);
      t.program = (int)program;
      // Pushed first at time 0, so the stable sort keeps it ahead of the notes. Channel 9 is drums
      // and gets no program change.
      if (t.channel != 9) t.events.push_back({0, {(uint8_t)(0xC0 | t.channel), (uint8_t)(t.program & 127)}});
      tracks.push_back(t);
    } else {
      if (tracks.empty()) {
        *error = "notes before any track";
        return false;
      }
      size_t i = 0;
      while (i < l.size()) {
        while (i < l.size() && (isspace((unsigned char)l[i]) || l[i] == '|')) i++;
        size_t j = i;
        while (j < l.size() && !isspace((unsigned char)l[j]) && l[j] != '|') j++;
        if (j > i && !parse_token(l.substr(i, j - i), &tracks.back(), division, error)) return false;
        i = j;
      }
    }
  }
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  // One more for the tempo and signature track, which comes first in a format 1 file.
  put_be(file, (uint32_t)tracks.size() + 1, 2);
  put_be(file, (uint32_t)division, 2);
  std::vector<Event> meta;
  // 120 beats a minute give 500000 microseconds. The lowest tempo, 4, gives 15000000, which still
  // fits the three bytes; 3 would not.
  uint32_t us = (uint32_t)(60000000 / std::max(tempo, 1));
  meta.push_back({0, {0xFF, 0x51, 0x03, (uint8_t)(us >> 16), (uint8_t)(us >> 8), (uint8_t)us}});
  // The file stores the beat unit as a power of two: 8 becomes 3.
  int power = 0;
  while ((1 << power) < den) power++;
  meta.push_back({0, {0xFF, 0x58, 0x04, (uint8_t)num, (uint8_t)power, 24, 8}});
  std::vector<uint8_t> c = track_chunk(meta);
  file.insert(file.end(), c.begin(), c.end());
  for (const Track &t : tracks) {
    c = track_chunk(t.events);
    file.insert(file.end(), c.begin(), c.end());
  }
  *out = std::move(file);
  return true;
}
