// The texture cache of the 3D device: one entry per image, textures made on
// demand, kept from frame to frame and evicted least recently used first
// when video memory runs short.
#pragma once
#include "core/types.h"
#include "graphics/images.h"
#include "world/pools.h"

struct Host3DTexture;

// With the hardware device the system texture wraps the image's pixels and
// the video texture is a copy loaded from it; with the software device the
// video fields name the system texture (and hold no reference of their own).
struct Texture_Cache_Entry {
  Host3DTexture *System_Texture;
  Host3DTexture *Video_Texture;   // non-null: resident
  u32 Handle;                     // the device's handle of the video texture
  u32 Last_Use;                   // Game_Time of the last use, 0 when empty
};

extern Texture_Cache_Entry Texture_Cache[MAX_IMAGES];
extern u32 Texture_Eviction_Enabled;
extern u32 Texture_Eviction_Tick;
extern Face *Texture_Draw_List[MAX_FACES];

// 1 when the image's entry can be drawn with: both textures present and
// neither lost. Image numbers outside the table are never ready.
i32 texture_ready(i32 image);
i32 create_d3d_texture(i32 image);
void release_texture(i32 image);
void release_texture_range(i32 first, i32 last);
void set_texture_eviction(u32 enabled, u32 tick);
// Bytes counted as freed (2 x width x height per evicted texture).
i32 free_texture_memory(i32 bytes);
void restore_d3d_texture(i32 image);
void sort_draw_list();
void quicksort_texture_draw_list(i32 first, i32 last);
void select_texture_draw_list(i32 first, i32 last);
void load_frame_textures();
// The alpha encoding the device's textures take for alpha images (0 none,
// 2 alpha 1-5-5-5), from the device's blend capabilities.
i32 texture_alpha_format();
