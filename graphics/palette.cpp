// The numbered colours: palette build, screen pixels, fades, colour cycles
// and the per-step animations.
#include "graphics/palette.h"
#include "platform/neighbours.h"

#include <cmath>
#include <cstring>

#include "graphics/messages.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"

// Shade ramps are computed from three anchor colours per base colour into Palette, which is then
// sent to the display and packed into Palette_Pixel. Fades send scaled copies and leave Palette
// alone, while colour cycles overwrite a few of its entries with colours from others. Steps for
// the animations arrive in atomic counters that step_animations drains a few at a time. The ramps
// must be built before the cycles, which copy from them.
u8 Palette[PALETTE_ENTRIES][3];
u16 Palette_Pixel[PALETTE_ENTRIES];
Color_Cycle_Record Color_Cycle[NOF_COLOR_CYCLES];
i32 Color_Cycling_Changed = 0;

const u8 Base_Color[NOF_BASE_COLORS][3][3] = {
  {{9, 9, 9}, {75, 75, 75}, {100, 100, 100}},
  {{19, 14, 9}, {92, 80, 48}, {100, 94, 78}},
  {{25, 5, 0}, {100, 10, 10}, {100, 72, 72}},
  {{18, 7, 0}, {100, 70, 10}, {100, 99, 62}},
  {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  {{16, 16, 8}, {76, 76, 62}, {100, 100, 83}},
  {{14, 19, 13}, {69, 77, 63}, {93, 100, 89}},
  {{9, 17, 3}, {58, 81, 19}, {92, 100, 70}},
  {{0, 24, 0}, {20, 83, 20}, {50, 100, 50}},
  {{11, 15, 19}, {63, 72, 77}, {88, 94, 100}},
  {{3, 8, 19}, {60, 82, 100}, {78, 94, 100}},
  {{1, 5, 20}, {41, 68, 93}, {69, 89, 95}},
  {{2, 7, 21}, {20, 53, 100}, {40, 80, 100}},
};

// Ramp position of shade x (0..17): A(17) = 1.
static double ramp(i32 x) {
  // The curve sags slightly below a straight line: ramp(0) is 0 and ramp(14) about 0.820, against
  // 14/17 = 0.824.
  f32 exponent = (f32)x / 17.0f;
  return (pow(1.05, (double)exponent) - 1.0) / 0.05;
}

void build_brightness_tables(i32 level) {
  if (level < 1) level = 1;
  if (level > 10) level = 10;
  // A lower level gives brighter middle shades: level 10 makes g 1 and leaves the ramp as it is,
  // level 1 makes it 2.125. The lift fades as s rises.
  f32 g = (f32)(18 - level) / 8.0f;
  f32 fall[19];
  for (i32 s = 0; s <= 18; s++) fall[s] = powf(g, (f32)(18 - s) / 18.0f);
  double a14 = ramp(14), a17 = ramp(17);

  memset(Palette, 0, sizeof Palette);
  for (i32 b = 0; b < NOF_BASE_COLORS; b++) {
    const u8(*base)[3] = Base_Color[b];
    for (i32 s = 0; s < NOF_SHADES; s++) {
      for (i32 k = 0; k < 3; k++) {
        i32 dark = base[0][k], full = base[1][k], high = base[2][k];
        i32 p;
        // Shades up to 14 run from dark to full, the later ones from full to the highlight.
        if (s <= 14) {
          f32 t = (f32)(ramp(s) / a14 * fall[s]);
          p = dark + (i32)trunc((full - dark) * t + 0.5);
        } else {
          f32 t = (f32)((ramp(s) - a14) / (a17 - a14));
          p = full + (i32)trunc((high - full) * t + 0.5);
        }
        // The lift can push a percentage past 100, hence the clamp. At level 1, dark 19 and full
        // 100 give 115 for shade 14, which scales to 72 and is held at 63.
        i32 v = (i32)trunc(p * 0.63);
        if (v > 63) v = 63;
        if (v < 0) v = 0;
        // The ramps start at entry 1, so they leave entry 0 black from the memset.
        Palette[1 + NOF_SHADES * b + s][k] = (u8)v;
      }
    }
  }
  // This comes after the ramps, whose colours it copies, and before the upload, so that the cycled
  // entries are sent too.
  init_color_cycles();
  set_whole_palette();
  for (i32 i = 0; i < PALETTE_ENTRIES; i++) {
    u32 r = Palette[i][0] * 31u / 100, gr = Palette[i][1] * 31u / 100, bl = Palette[i][2] * 31u / 100;
    Palette_Pixel[i] = (u16)((r << Red_Shift) | (gr << Green_Shift) | (bl << Blue_Shift));
  }
}

// rgb is a whole table indexed from entry 0, not a pointer to the first colour to send. A count
// that runs past the end is cut short.
void set_palette_range(const u8 (*rgb)[3], i32 first, i32 count) {
  if (!rgb || first < 0 || count <= 0 || first >= PALETTE_ENTRIES) return;
  if (count > PALETTE_ENTRIES - first) count = PALETTE_ENTRIES - first;
  set_palette(rgb + first, first, count);
}

void set_whole_palette() { set_palette_range(Palette, 0, PALETTE_ENTRIES); }

// Red is in the low byte. An index out of range gives 0, the same as black.
u32 get_palette_entry(i32 n) {
  if (n < 0 || n >= PALETTE_ENTRIES) return 0;
  return (u32)Palette[n][0] | ((u32)Palette[n][1] << 8) | ((u32)Palette[n][2] << 16);
}

// One fade: from black up to the palette (up 1) or down to black (up 0).
static void fade(i32 ticks, i32 up) {
  // At least 3 steps are needed: with 2 the loop would end before the i == k - 2 test could set
  // the final level. 60 ticks give k = 30 and d = 2.
  i32 k = ticks > 128 ? 64 : ticks / 2;
  if (k < 3) k = 3;
  i32 d = ticks / k;
  i32 level = up ? 0 : 128;
  u8 table[PALETTE_ENTRIES][3];
  for (i32 i = 1; i <= k - 1; i++) {
    // Taken before the table is built, so that work counts as part of the step's d ticks.
    u32 start = Game_Time;
    for (i32 e = 0; e < PALETTE_ENTRIES; e++)
      for (i32 c = 0; c < 3; c++) table[e][c] = (u8)((Palette[e][c] * level) >> 7);
    set_palette_range(table, 0, PALETTE_ENTRIES);
    level += up ? 128 / k : -(128 / k);
    if (up ? level > 128 : level < 0) level = up ? 128 : 0;
    // The next pass is the last, so it gets the exact end level whatever 128 / k lost in rounding.
    // With k = 30 the level goes from 108 straight to 128.
    if (i == k - 2) level = up ? 128 : 0;
    // Only fades of 320 ticks or more reach d = 5 and handle window events here. A quit leaves the
    // fade half done.
    if (d > 4) {
      process_windows();
      if (Quit_Flag) return;
    }
    // Without a running timer no tick comes: do not wait for one.
    while (Timer_Running && !Quit_Flag && (u32)(Game_Time - start) < (u32)d) {
    }
  }
}

void fade_in(i32 ticks) { fade(ticks, 1); }
void fade_out(i32 ticks) { fade(ticks, 0); }

// The screen is cleared while the palette is black. fade_in(0) then restores the colours in two
// uploads without waiting.
void fade_out_and_in(i32 ticks) {
  fade_out(ticks);
  clear_screen();
  update_screen();
  fade_in(0);
}

// count must not exceed the size of Index, and index must hold that many values.
static void set_cycle(i32 c, i32 count, i32 step, const i32 *index) {
  Color_Cycle[c].Count = (u16)count;
  Color_Cycle[c].Step = (u16)step;
  memset(Color_Cycle[c].Index, 0, sizeof Color_Cycle[c].Index);
  // Some indexes come from pixel values: keep every one inside the palette.
  for (i32 i = 0; i < count; i++) Color_Cycle[c].Index[i] = (u16)(index[i] & 255);
}

static void show_cycle_colors() {
  for (i32 c = 0; c < NOF_COLOR_CYCLES; c++) {
    const Color_Cycle_Record *cycle = &Color_Cycle[c];
    u16 index = cycle->Index[cycle->Step % COLOR_CYCLE_MAX_STEPS] & 255;
    memcpy(Palette[COLOR_CYCLE_FIRST_ENTRY + c], Palette[index], 3);
  }
  memset(Palette[254], 0, 3);
  Color_Cycling_Changed = 1;
}

void init_color_cycles() {
  static const i32 ten[10] = {133, 130, 127, 124, 121, 118, 117, 116, 125, 129};
  // All ten share one list but start one place apart, so each step moves the colours along the
  // entries, each taking what its right neighbour showed.
  for (i32 c = 0; c <= 9; c++) set_cycle(c, 10, c, ten);
  i32 v = Palette_Pixel[50] & 0xFF;
  const i32 six[6] = {v, v - 4, v - 12, v - 12, v - 12, v - 12};
  // The starting steps fall from 5 to 0 here, so this pattern travels the opposite way.
  for (i32 c = 10; c <= 15; c++) set_cycle(c, 6, 15 - c, six);
  i32 w = Palette_Pixel[18];
  const i32 c16[6] = {w, w - 5, w - 10, w - 15, w - 10, w - 5};
  set_cycle(16, 6, 0, c16);
  i32 x = Palette_Pixel[158];
  const i32 c17[4] = {x + 3, x + 3, x - 4, x - 4};
  set_cycle(17, 4, 0, c17);
  i32 y = Palette_Pixel[68];
  const i32 c18[8] = {y + 4, y - 8, y - 8, y - 8, y - 8, y - 8, y - 8, y - 8};
  set_cycle(18, 8, 0, c18);
  show_cycle_colors();
}

// Several rounds move the steps on, but the colours are copied once, at the end.
void advance_color_cycling(i32 n) {
  for (i32 round = 0; round < n; round++) {
    for (i32 c = 0; c < NOF_COLOR_CYCLES; c++) {
      Color_Cycle_Record *cycle = &Color_Cycle[c];
      cycle->Step = (u16)(cycle->Step + 1 >= cycle->Count ? 0 : cycle->Step + 1);
    }
  }
  if (n > 0) {
    show_cycle_colors();
  } else {
    memset(Palette[254], 0, 3);
    Color_Cycling_Changed = 1;
  }
}

void stop_color_cycling() { Color_Cycling_Changed = 0; }

// The faces and objects it steps belong to the 3D world.
void advance_face_sequences(i32 n) { step_face_sequences(n); }

// Only reads the counter; the caller subtracts what it used. A count of 7 yields 4 now and leaves
// 3 for the next call.
static i32 take_steps(std::atomic<i32> &counter) {
  i32 s = counter.load(std::memory_order_acquire);
  if (s > 4) s = 4;
  if (s < 0) s = 0;
  return s;
}

void step_animations() {
  i32 s = take_steps(Face_Sequence_Steps);
  advance_face_sequences(s);
  // Subtracting, rather than storing 0, keeps steps beyond the limit and those added while the
  // work ran.
  Face_Sequence_Steps.fetch_sub(s, std::memory_order_acq_rel);
  if (Color_Cycling_On == 1) {
    i32 c = take_steps(Color_Cycle_Steps);
    advance_color_cycling(c);
    Color_Cycle_Steps.fetch_sub(c, std::memory_order_acq_rel);
  }
}

void update_animations() {
  step_animations();
  if (Color_Cycling_Changed == 1) Color_Cycling_Changed = 0;
}

i32 palette_module_ready() { return 1; }
