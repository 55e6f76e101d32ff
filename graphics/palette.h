// The 256 numbered colours (palette and their screen pixels), brightness
// ramps, fades, the palette colour cycles and the per-step animations.
#pragma once
#include "core/types.h"
#include "graphics/dispatch.h"   // Current_Settings

enum { PALETTE_ENTRIES = 256, NOF_BASE_COLORS = 13, NOF_SHADES = 18,
       NOF_COLOR_CYCLES = 19, COLOR_CYCLE_FIRST_ENTRY = 235, COLOR_CYCLE_MAX_STEPS = 12 };

// 6-bit components, 0..63.
extern u8 Palette[PALETTE_ENTRIES][3];
extern u16 Palette_Pixel[PALETTE_ENTRIES];
// Base colours in percent: [base][dark, full, highlight][r, g, b].
extern const u8 Base_Color[NOF_BASE_COLORS][3][3];

struct Color_Cycle_Record {
  u16 Count;
  u16 Step;
  u16 Index[COLOR_CYCLE_MAX_STEPS];
};
extern Color_Cycle_Record Color_Cycle[NOF_COLOR_CYCLES];
extern i32 Color_Cycling_Changed;      // 1 after the cycles moved
// The pilot's colour-cycling setting (1 lets the cycles run), an entry of
// the settings in force.
inline constexpr u32 &Color_Cycling_On = Current_Settings[5];

void build_brightness_tables(i32 level);
void set_palette_range(const u8 (*rgb)[3], i32 first, i32 count);
void set_whole_palette();
u32 get_palette_entry(i32 n);
void fade_in(i32 ticks);
void fade_out(i32 ticks);
void fade_out_and_in(i32 ticks);
void init_color_cycles();
void advance_color_cycling(i32 n);
void stop_color_cycling();
void advance_face_sequences(i32 n);
void step_animations();
void update_animations();
i32 palette_module_ready();
