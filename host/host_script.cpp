// Scripted input: a text file of timed key, text and mouse events (named by
// KORVANE_SCRIPT), replayed as the keyboard and mouse would produce them.
// When every event has been delivered, the quit message follows after a
// short grace so the last event is handled. A shot event writes the picture
// presented last as a 24-bit BMP, so a headless run can be looked at. A
// wait event holds the rest until its file exists, so a test can make the
// game act once something it cannot time has happened.
#include "host/host_internal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
constexpr uint32_t Quit_Grace_Ms = 200;
constexpr size_t Max_Events = 1000000;
// How often a wait looks for its file.
constexpr uint32_t Wait_Poll_Ms = 20;

std::vector<HostScriptEvent> Events;
bool Loaded = false;
bool Started = false;
size_t Next_Event = 0;
uint32_t Start_Ms = 0;
bool Done = false;
uint32_t Done_Ms = 0;
bool Quit_Posted = false;
uint32_t Wait_Checked_Ms = 0;
// Delivered by its caller on simulated time, never by the pump.
bool Simulated = false;

// The picture presented last, kept only while shots are still to come.
size_t Shots_Left = 0;
std::vector<uint16_t> Shown;
int Shown_W = 0, Shown_H = 0;
HostPixelFormat Shown_Format{};

const char *skip_blanks(const char *p) {
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

// Reads a word into out (lower case); returns the text after it.
const char *read_word(const char *p, char *out, size_t size) {
  p = skip_blanks(p);
  size_t n = 0;
  while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
    if (n + 1 < size) out[n++] = (char)std::tolower((unsigned char)*p);
    p++;
  }
  out[n] = 0;
  return p;
}

// Unsigned number, decimal or 0x hex, up to max; false when malformed.
bool parse_number(const char *word, unsigned long max, unsigned long *value) {
  if (!*word) return false;
  int base = 10;
  if (word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) { base = 16; word += 2; if (!*word) return false; }
  for (const char *q = word; *q; q++)
    if (!(base == 16 ? std::isxdigit((unsigned char)*q) : std::isdigit((unsigned char)*q))) return false;
  errno = 0;
  unsigned long v = std::strtoul(word, nullptr, base);
  if (errno || v > max) return false;
  *value = v;
  return true;
}

// Nothing but blanks or a comment may follow.
bool at_end(const char *p) {
  p = skip_blanks(p);
  return *p == 0 || *p == '#' || *p == '\r' || *p == '\n';
}

// Reads a word as written (no case change); false when it does not fit.
bool read_name(const char **p, char *out, size_t size) {
  const char *q = skip_blanks(*p);
  size_t n = 0;
  while (*q && *q != ' ' && *q != '\t' && *q != '\r' && *q != '\n') {
    if (n + 1 >= size) return false;
    out[n++] = *q++;
  }
  out[n] = 0;
  *p = q;
  return true;
}

int fail(char *error, size_t size, const char *text) {
  if (error && size) std::snprintf(error, size, "%s", text);
  return -1;
}
}

int host_script_parse_line(const char *line, HostScriptEvent *ev, char *error, size_t error_size) {
  if (error && error_size) error[0] = 0;
  if (!line || !ev) return fail(error, error_size, "no line");
  const char *p = skip_blanks(line);
  if (at_end(p)) return 0;
  std::memset(ev, 0, sizeof *ev);
  char word[32];
  unsigned long v;
  p = read_word(p, word, sizeof word);
  if (!parse_number(word, 0xFFFFFFFFul, &v)) return fail(error, error_size, "bad time");
  ev->time_ms = (uint32_t)v;
  p = read_word(p, word, sizeof word);
  if (!std::strcmp(word, "key")) {
    p = read_word(p, word, sizeof word);
    if (!std::strcmp(word, "down")) ev->kind = HOST_SCRIPT_KEY_DOWN;
    else if (!std::strcmp(word, "up")) ev->kind = HOST_SCRIPT_KEY_UP;
    else return fail(error, error_size, "key needs down or up");
    p = read_word(p, word, sizeof word);
    if (!parse_number(word, 254, &v) || v == 0) return fail(error, error_size, "bad virtual key (1..254)");
    ev->a = (int)v;
  } else if (!std::strcmp(word, "text")) {
    ev->kind = HOST_SCRIPT_TEXT;
    if (*p == ' ' || *p == '\t') p++;   // one separator; the rest is the text
    size_t n = 0;
    while (*p && *p != '\r' && *p != '\n') {
      uint32_t cp = host_utf8_next(&p);
      int c = host_unicode_to_cp1252(cp);
      if (c <= 0) return fail(error, error_size, "text holds a character outside Windows-1252");
      if (n + 1 >= sizeof ev->text) return fail(error, error_size, "text too long");
      ev->text[n++] = (char)c;
    }
    ev->text[n] = 0;
    if (n == 0) return fail(error, error_size, "empty text");
    return 1;
  } else if (!std::strcmp(word, "mouse")) {
    p = read_word(p, word, sizeof word);
    if (!std::strcmp(word, "move")) {
      ev->kind = HOST_SCRIPT_MOUSE_MOVE;
      p = read_word(p, word, sizeof word);
      if (!parse_number(word, 65535, &v)) return fail(error, error_size, "bad x");
      ev->a = (int)v;
      p = read_word(p, word, sizeof word);
      if (!parse_number(word, 65535, &v)) return fail(error, error_size, "bad y");
      ev->b = (int)v;
    } else if (!std::strcmp(word, "down") || !std::strcmp(word, "up")) {
      ev->kind = word[0] == 'd' ? HOST_SCRIPT_MOUSE_DOWN : HOST_SCRIPT_MOUSE_UP;
      p = read_word(p, word, sizeof word);
      if (!std::strcmp(word, "left")) ev->a = 0;
      else if (!std::strcmp(word, "right")) ev->a = 1;
      else if (!std::strcmp(word, "middle")) ev->a = 2;
      else return fail(error, error_size, "button must be left, right or middle");
    } else {
      return fail(error, error_size, "mouse needs move, down or up");
    }
  } else if (!std::strcmp(word, "shot")) {
    ev->kind = HOST_SCRIPT_SHOT;
    if (!read_name(&p, ev->text, sizeof ev->text)) return fail(error, error_size, "file name too long");
    if (!ev->text[0] || ev->text[0] == '#') return fail(error, error_size, "shot needs a file name");
  } else if (!std::strcmp(word, "wait")) {
    ev->kind = HOST_SCRIPT_WAIT;
    if (!read_name(&p, ev->text, sizeof ev->text)) return fail(error, error_size, "file name too long");
    if (!ev->text[0] || ev->text[0] == '#') return fail(error, error_size, "wait needs a file name");
  } else {
    return fail(error, error_size, "unknown event (key, text, mouse, shot or wait)");
  }
  if (!at_end(p)) return fail(error, error_size, "unexpected text at end of line");
  return 1;
}

void host_script_reset() {
  Events.clear();
  Shots_Left = 0;
  Shown.clear();
  Shown.shrink_to_fit();
  Shown_W = Shown_H = 0;
  Loaded = Started = Done = Quit_Posted = Simulated = false;
  Next_Event = 0;
  Start_Ms = Done_Ms = Wait_Checked_Ms = 0;
}

namespace {
constexpr size_t Max_Line_Bytes = 4096;
constexpr size_t Max_Bad_Lines_Shown = 20;
constexpr long Max_Script_Bytes = 64L << 20;
bool Load_Failed = false;
size_t Bad_Lines = 0;

// A bad line as it can be shown: printable characters, at most 80.
std::string shown_line(const std::string &line) {
  std::string out;
  for (unsigned char c : line) {
    if (out.size() >= 80) {
      out += "...";
      break;
    }
    out += c >= 32 && c < 127 ? (char)c : '?';
  }
  return out;
}
}  // namespace

// Reads a script file; bad lines are reported on stderr and skipped (the
// first 20 shown), and the reading stops at the event table's size or at
// 64 MiB, saying so once.
int host_script_load_file(const char *path, const char *what) {
  host_script_reset();
  Load_Failed = false;
  Bad_Lines = 0;
  FILE *f = path ? std::fopen(path, "rb") : nullptr;
  struct stat st;
  if (!f || fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "%s: cannot read \"%s\": %s\n", what, path ? path : "",
                 f ? "it is a folder" : std::strerror(errno));
    if (f) std::fclose(f);
    Load_Failed = true;
    return 0;
  }
  std::string line;
  bool too_long = false, stop = false;
  int number = 0;
  size_t bad = 0;
  long bytes = 0;
  auto end_line = [&]() {
    number++;
    const char *error = nullptr;
    char text[96];
    HostScriptEvent ev;
    int r = 0;
    if (too_long) error = "line too long";
    else if (line.find('\0') != std::string::npos) error = "a NUL byte in the line";
    else if ((r = host_script_parse_line(line.c_str(), &ev, text, sizeof text)) < 0) error = text;
    if (error) {
      if (bad < Max_Bad_Lines_Shown) std::fprintf(stderr, "%s line %d: %s: %s\n", what, number, error, shown_line(line).c_str());
      bad++;
    } else if (r > 0) {
      if (Events.size() >= Max_Events) {
        std::fprintf(stderr, "%s: more than %zu events; line %d and those after it are left out\n", what, Max_Events, number);
        stop = true;
      } else {
        Events.push_back(ev);
        if (ev.kind == HOST_SCRIPT_SHOT) Shots_Left++;
      }
    }
    line.clear();
    too_long = false;
  };
  for (int c; !stop && (c = std::getc(f)) != EOF;) {
    if (++bytes > Max_Script_Bytes) {
      std::fprintf(stderr, "%s: \"%s\" is longer than %ld bytes; the rest is left out\n", what, path, Max_Script_Bytes);
      line.clear();
      break;
    }
    if (c == '\n') end_line();
    else if (line.size() < Max_Line_Bytes) line.push_back((char)c);
    else too_long = true;
  }
  if (!stop && (!line.empty() || too_long)) end_line();
  bool read_failed = std::ferror(f) != 0;
  std::fclose(f);
  Bad_Lines = bad;
  if (bad > Max_Bad_Lines_Shown) std::fprintf(stderr, "%s: %zu more bad lines not shown\n", what, bad - Max_Bad_Lines_Shown);
  if (read_failed) {
    std::fprintf(stderr, "%s: cannot read \"%s\"\n", what, path);
    host_script_reset();
    Load_Failed = true;
    return 0;
  }
  std::stable_sort(Events.begin(), Events.end(),
                   [](const HostScriptEvent &a, const HostScriptEvent &b) { return a.time_ms < b.time_ms; });
  Loaded = true;
  return 1;
}

void host_script_load() {
  Load_Failed = false;
  const char *path = std::getenv("KORVANE_SCRIPT");
  if (!path || !*path) return;
  host_script_load_file(path, "KORVANE_SCRIPT");
}

int host_script_failed() { return Load_Failed ? 1 : 0; }
int host_script_bad_lines() { return (int)std::min<size_t>(Bad_Lines, 0x7FFFFFFF); }

void host_script_start() {
  if (!Loaded || Started || Simulated) return;
  Started = true;
  Start_Ms = host_clock_peek();
}

int host_script_active() { return Loaded ? 1 : 0; }

// The character the US layout makes of a key with the modifiers now held.
static int key_character(int vk) {
  bool shift = host_key_held_raw(HOST_VK_SHIFT);
  bool caps = host_key_state(HOST_VK_CAPITAL) & 1;
  if (host_key_held_raw(HOST_VK_CONTROL)) {
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
    return -1;
  }
  if (vk >= 'A' && vk <= 'Z') return (shift != caps) ? vk : vk + 32;
  if (vk == HOST_VK_RETURN || vk == HOST_VK_BACK || vk == HOST_VK_TAB || vk == HOST_VK_ESCAPE) return vk;
  for (int c = 32; c < 127; c++) {
    int k;
    bool s;
    if (host_char_key(c, &k, &s) && k == vk && s == shift) return c;
  }
  return -1;
}

static void key(int vk, bool down, int character, bool char_sent) {
  uint32_t scan = 0;
  bool ext = false;
  host_vk_scan(vk, &scan, &ext);
  host_key_event(vk, down, false, scan, ext, character, char_sent);
}

static void type_text(const char *text) {
  for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
    int c = *p, vk;
    bool shift;
    if (!host_char_key(c, &vk, &shift)) { vk = HOST_VK_PACKET; shift = false; }
    bool press_shift = shift && !host_key_held_raw(HOST_VK_SHIFT);
    if (press_shift) key(HOST_VK_SHIFT, true, -1, false);
    key(vk, true, c, true);
    uint32_t scan = 0;
    bool ext = false;
    host_vk_scan(vk, &scan, &ext);
    host_queue_push(HOST_WM_CHAR, (uintptr_t)c, host_key_lparam(1, scan, ext, false, false));
    key(vk, false, -1, false);
    if (press_shift) key(HOST_VK_SHIFT, false, -1, false);
  }
}

void host_script_presented(const HostSurface *front) {
  if (!Shots_Left || !front || front->width < 1 || front->height < 1) return;
  Shown_W = front->width;
  Shown_H = front->height;
  Shown_Format = front->format;
  Shown.resize((size_t)Shown_W * Shown_H);
  int stride = front->pitch / 2;
  for (int y = 0; y < Shown_H; y++)
    std::memcpy(&Shown[(size_t)y * Shown_W], &front->pixels[(size_t)y * stride], (size_t)Shown_W * 2);
}

// A 5-bit channel of a pixel widened to 8 bits; a 6-bit channel keeps its
// top 5 bits, as the game's own captures do.
static uint8_t channel(uint16_t pixel, uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1u)) shift++;
  if ((mask >> shift) == 63) shift++;
  return (uint8_t)(((pixel >> shift) & 31) * 255 / 31);
}

static void put_le(std::vector<uint8_t> &out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) out.push_back((uint8_t)(v >> (8 * i)));
}

static void write_shot(const char *name) {
  if (Shown.empty()) {
    std::fprintf(stderr, "KORVANE_SCRIPT: shot \"%s\": nothing presented yet\n", name);
    return;
  }
  // Laid out as the game's captures are, so the two files compare equal.
  uint32_t stride = (uint32_t)Shown_W * 3 + (uint32_t)Shown_W % 4;
  std::vector<uint8_t> out;
  out.reserve(54 + (size_t)stride * Shown_H);
  out.push_back('B');
  out.push_back('M');
  put_le(out, 54 + stride * (uint32_t)Shown_H, 4);
  put_le(out, 0, 4);
  put_le(out, 54, 4);
  put_le(out, 40, 4);
  put_le(out, (uint32_t)Shown_W, 4);
  put_le(out, (uint32_t)Shown_H, 4);
  put_le(out, 1, 2);
  put_le(out, 24, 2);
  put_le(out, 0, 4);
  put_le(out, 0, 4);
  put_le(out, 10076, 4);
  put_le(out, 10076, 4);
  put_le(out, 0, 4);
  put_le(out, 0, 4);
  for (int y = Shown_H - 1; y >= 0; y--) {
    const uint16_t *row = &Shown[(size_t)y * Shown_W];
    for (int x = 0; x < Shown_W; x++) {
      out.push_back(channel(row[x], Shown_Format.blue_mask));
      out.push_back(channel(row[x], Shown_Format.green_mask));
      out.push_back(channel(row[x], Shown_Format.red_mask));
    }
    for (int k = 0; k < Shown_W % 4; k++) out.push_back(0);
  }
  FILE *f = std::fopen(name, "wb");
  bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "KORVANE_SCRIPT: shot \"%s\": cannot write the file\n", name);
}

static void deliver(const HostScriptEvent &ev) {
  switch (ev.kind) {
  case HOST_SCRIPT_KEY_DOWN: key(ev.a, true, key_character(ev.a), false); break;
  case HOST_SCRIPT_KEY_UP: key(ev.a, false, -1, false); break;
  case HOST_SCRIPT_TEXT: type_text(ev.text); break;
  case HOST_SCRIPT_MOUSE_MOVE: host_mouse_move_event(ev.a, ev.b); break;
  case HOST_SCRIPT_MOUSE_DOWN: host_mouse_button_event(ev.a, true); break;
  case HOST_SCRIPT_MOUSE_UP: host_mouse_button_event(ev.a, false); break;
  case HOST_SCRIPT_SHOT:
    write_shot(ev.text);
    if (Shots_Left) Shots_Left--;
    break;
  case HOST_SCRIPT_WAIT: break;
  }
}

// True while the due event is a wait whose file is not there yet: the
// script's clock then stays at the wait's time, so the events after it
// keep their distance from the moment the file appeared.
static bool held_by_wait(uint32_t clock) {
  if (Next_Event >= Events.size()) return false;
  const HostScriptEvent &ev = Events[Next_Event];
  if (ev.kind != HOST_SCRIPT_WAIT || ev.time_ms > clock - Start_Ms) return false;
  if (Wait_Checked_Ms != 0 && clock - Wait_Checked_Ms < Wait_Poll_Ms) {
    Start_Ms = clock - ev.time_ms;
    return true;
  }
  Wait_Checked_Ms = clock;
  if (access(ev.text, F_OK) == 0) {
    Wait_Checked_Ms = 0;
    return false;
  }
  Start_Ms = clock - ev.time_ms;
  return true;
}

void host_script_pump() {
  if (!Loaded || !Started || Quit_Posted) return;
  const uint32_t clock = host_clock_peek();
  while (Next_Event < Events.size() && Events[Next_Event].time_ms <= clock - Start_Ms && !held_by_wait(clock))
    deliver(Events[Next_Event++]);
  if (Next_Event < Events.size()) return;
  uint32_t now = clock - Start_Ms;
  if (!Done) {
    Done = true;
    Done_Ms = now;
  }
  if (now - Done_Ms >= Quit_Grace_Ms) {
    Quit_Posted = true;
    host_post_quit(0);
  }
}

int host_script_next_due_ms() {
  if (!Loaded || !Started || Quit_Posted) return -1;
  uint32_t now = host_clock_peek() - Start_Ms;
  if (Next_Event < Events.size()) {
    uint32_t t = Events[Next_Event].time_ms;
    if (t <= now && Events[Next_Event].kind == HOST_SCRIPT_WAIT) return (int)Wait_Poll_Ms;
    return t <= now ? 0 : (int)std::min<uint32_t>(t - now, 0x7FFFFFFF);
  }
  if (!Done) return 0;
  uint32_t spent = now - Done_Ms;
  return spent >= Quit_Grace_Ms ? 0 : (int)(Quit_Grace_Ms - spent);
}

int host_script_events_left() { return Loaded && !Simulated && Next_Event < Events.size() ? 1 : 0; }

int host_script_open(const char *path) {
  int r = host_script_load_file(path, "--script");
  Shots_Left = 0;   // simulated time presents nothing to keep
  Simulated = r == 1;
  return r;
}

// On simulated time there is no presented picture to keep and nothing
// outside to wait for: shots and waits are passed over.
void host_script_deliver_until(uint32_t ms) {
  while (Next_Event < Events.size() && Events[Next_Event].time_ms <= ms) {
    const HostScriptEvent &ev = Events[Next_Event++];
    if (ev.kind != HOST_SCRIPT_SHOT && ev.kind != HOST_SCRIPT_WAIT) deliver(ev);
  }
}
