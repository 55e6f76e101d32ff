// Render states of the 3D device: the program's 42 state numbers, their
// per-scene defaults, the five per-face-type values, and the caches that
// keep an unchanged state from being sent again.
#pragma once
#include "core/types.h"

struct Texture_Cache_Entry;

enum {
  NOF_RENDER_STATES = 42,
  NOF_TYPE_RENDER_STATES = 5,     // states 0..4 depend on the face type
  NOF_RENDER_FACE_TYPES = 16,
};
// Cached value that no state takes.
constexpr u32 RENDER_STATE_NONE = 0x80000001u;

extern u32 render_state[NOF_RENDER_STATES];           // program state -> device state
extern u32 render_state_default[NOF_RENDER_STATES];   // states 5..41 at every scene start
extern u32 render_state_value[NOF_RENDER_FACE_TYPES][NOF_TYPE_RENDER_STATES];

// Inputs of the tables (the blend pair is the display set-up's).
extern i32 Opaque_Texture_Blend;
extern i32 Transparent_Texture_Blend;
extern i32 Dither_Enable;

// What the device holds now.
extern i32 Cached_Face_Type;                          // -1 none
extern u32 Cached_State_Value[NOF_TYPE_RENDER_STATES];
extern i32 Cached_Shading;                            // -1 none
extern Texture_Cache_Entry *Cached_Texture_Entry;     // null: no texture

void init_render_state_tables();
void set_default_render_states();
void reset_render_state_cache();
// Fits the device to one batch: face type 0..15 (others draw as type 0),
// the renderer's shading mode 0..4, a texture entry or null.
void set_render_state_for(i32 face_type, i32 shading, Texture_Cache_Entry *texture);
