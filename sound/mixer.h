// The software mixer: every playing slot is mixed into 4,096-byte blocks on
// the timer thread, and each block is written into the device's ring one
// pass after it was mixed, one block ahead of the play position.
#pragma once
#include <atomic>
#include "core/types.h"

struct Sound_Slot_Record;

constexpr u32 MIX_BLOCK_BYTES = 4096;

extern u8 Mix_Block[2][MIX_BLOCK_BYTES];   // A and B
extern u32 Block_Toggle;    // the block mixed in the last pass: 1 A, 2 B
extern u32 Block_Pending;   // 1 when a mixed block waits to be written
extern u32 Mixer_Active;    // 1 while a slot played in the last pass
extern i32 Write_Cursor;
extern u32 Stream_Size;
extern u32 Low_Latency;
extern std::atomic<u32> Master_Volume;

void mix_sound_buffer();
// Adds the next frames output frames of the slot into block, in the
// device's format, and advances the slot's positions.
void mix_slot(u8 *block, Sound_Slot_Record *slot, i32 frames);
i32 set_master_volume(i32 volume);
void set_low_sound_latency(i32 ignored);
// Blocks of silence, idle, the write position at the start of a ring of
// size bytes (a device set up again).
void reset_mixer_stream(u32 size);
