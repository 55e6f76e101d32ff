// The object sound channels: the eight nearest objects with an engine
// sound are heard as looping slots whose volume follows distance and
// direction and whose pitch follows the engine and a Doppler factor; and
// the volume of a one-off sound at a point.
#pragma once
#include <atomic>
#include "core/types.h"

constexpr i32 NOF_SOUND_CHANNELS = 8;
constexpr i32 NO_DISTANCE = 0x7FFFFFFF;
constexpr i32 NO_MOTOR = 99;

struct Sound_Channel_Record {
  i32 Object;
  u32 Active;
  u32 Playing;
  i32 Slot;
  f32 Doppler;
  i32 Frequency;
  i32 Volume[2];
  i32 Target_Frequency;
  i32 Target_Volume[2];
  i32 Frequency_Step;
  i32 Volume_Step[2];
  i32 Last_Distance;
};

extern Sound_Channel_Record Sound_Channel[NOF_SOUND_CHANNELS];
// 1 while the update or a reset changes the channels; the ramps skip then.
extern std::atomic<u32> Channels_Busy;
extern i32 Last_Listener_Position[3];
extern u32 Last_Sound_Update_Time;
extern i32 Sound_Hearing_Range;
constexpr i32 START_HEARING_RANGE = 75000;   // until a view sets it from the setup

void reset_sound_channel(i32 channel);
void reset_sound_channels();
void restart_sound_channels();
void update_all_sound_channels();
void ramp_sound_channels();
i32 point_volume(const i32 *position);
void point_stereo_volume(const i32 *position, i32 *volumes);
