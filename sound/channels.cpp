/*
 * Keeps up to eight looping engine sounds in step with the objects around the listener, and works
 * out how loud a sound at a point is. update_all_sound_channels measures distances, lets at most
 * one new object per call take over the farthest channel, and gives the active channels targets
 * and step sizes. Between updates ramp_sound_channels moves the current values toward those
 * targets and passes them to the slots. Both change Sound_Channel, so Channels_Busy keeps them
 * apart: updates and full resets wait for it, while a ramp gives up its turn.
 */
#include "sound/channels.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "core/fixed.h"
#include "game/camera.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/shipmodule.h"
#include "platform/timer.h"
#include "sound/dsound.h"
#include "sound/music.h"
#include "sound/slots.h"
#include "ui/neighbours.h"
#include "ui/pilot.h"
#include "ui/views.h"
#include "world/objects.h"
#include "world/trees.h"

Sound_Channel_Record Sound_Channel[NOF_SOUND_CHANNELS];
std::atomic<u32> Channels_Busy{0};
i32 Last_Listener_Position[3];
u32 Last_Sound_Update_Time = 0;
i32 Sound_Hearing_Range = START_HEARING_RANGE;

namespace {

// Fractions here are fixed point with 30 fraction bits: 0x40000000 is 1.0, and an i32 reaches from
// -2 to just under 2.
constexpr i32 One = 1 << 30;
constexpr i32 Full_Direction = 0x33333333;   // 0.8
constexpr i32 Direction_Shift = 0x0CCCCCCD;  // 0.2
constexpr i32 Least_Direction = (i32)0xE0000000;   // -0.5

// The update and the resets wait for a running ramp; the ramps only try.
class Channels_Lock {
 public:
  // The lock is not re-entrant: a thread that takes it twice spins forever, so a function holding
  // it must not call another one that takes it.
  Channels_Lock() {
    u32 expected = 0;
    while (!Channels_Busy.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
      // A failed exchange stores the value it found in expected. Without going back to 0, the next
      // try would match a lock that is already held.
      expected = 0;
      std::this_thread::yield();
    }
  }
  ~Channels_Lock() { Channels_Busy.store(0, std::memory_order_release); }
};

i32 saturate(i64 v) { return (i32)std::clamp<i64>(v, INT32_MIN, INT32_MAX); }

void listener_offset(const i32 *p, i32 *d) {
  // The offset points from the sound to the listener. The difference is taken in 64 bits and
  // saturated because two distant i32 coordinates can lie further apart than an i32 can hold.
  for (int k = 0; k < 3; k++) d[k] = saturate((i64)View_Position[k] - p[k]);
}

i32 distance_to(const i32 *p) {
  i32 d[3];
  listener_offset(p, d);
  return approx_length3(d[0], d[1], d[2]);
}

// Volume at p for the ear vectors given (one per output side).
void directional_volumes(const i32 *p, const int *ears, int sides, i32 *out) {
  i32 d[3];
  listener_offset(p, d);
  i32 dist = approx_length3(d[0], d[1], d[2]);
  if (dist >= Sound_Hearing_Range) {
    for (int s = 0; s < sides; s++) out[s] = 0;
    return;
  }
  // Volume falls with the square of the remaining range: at half the hearing range f is 0.5 and f2
  // is 0.25, so a sound with full direction factor gets about a quarter of 127, near 31.
  i32 f = One - ratio_2_30(dist, Sound_Hearing_Range);
  i32 f2 = mul_2_30(f, f);
  i32 n[3] = {0, 0, 0};
  // A sound exactly at the listener has no direction; n stays zero, the division is avoided and
  // the factor stays 1.
  if (dist > 0)
    for (int k = 0; k < 3; k++) n[k] = ratio_2_30(d[k], dist);
  for (int s = 0; s < sides; s++) {
    i32 factor = One;
    if (dist > 0) {
      i64 c = 0;
      for (int k = 0; k < 3; k++) c += mul_2_30(Ear_Vector[ears[s]][k], n[k]);
      // From a cosine of 0.8 up the sound is at full strength. Below that, 0.2 is added and the
      // result is held at -0.5 or more, so directions under -0.7 are all damped alike.
      if (c < Full_Direction) {
        i32 shifted = saturate(std::max<i64>(c + Direction_Shift, Least_Direction));
        factor = mul_2_30(shifted, Sound_Direction_Slope) + Sound_Direction_Base;
      }
    }
    out[s] = mul_2_30(mul_2_30(f2, factor), 127);
  }
}

bool valid_object(i32 o) { return o >= 2 && (u32)o < Nof_Universe_Object; }

// The result is used as a percentage; the player's own object has a separate setting from the
// other objects.
i32 volume_option(i32 o) { return (i32)((u32)o == Player_Object ? Pilot.Volumes[4] : Pilot.Volumes[6]); }

bool engine_slots_loaded() { return Sound_Mode != 0 && Engine_Sound_First >= FIRST_GROUP_SLOT; }

// Step toward a target: a quarter of the gap per frame interval, limited,
// at least one when the values differ.
i32 ramp_step(i32 r, i32 from, i32 to, i32 limit) {
  if (from == to) return 0;
  // With 5 time units between updates r is 1/20, so a gap of 200 gives a step of 10, and five ramp
  // calls cover 50, a quarter of it.
  i32 step = std::clamp(mul_2_30(r, saturate((i64)to - from)), -limit, limit);
  if (step == 0) step = to > from ? 1 : -1;
  return step;
}

i32 engine_frequency(i32 o, f32 doppler) {
  f32 x = (f32)Object_Engine_Frequency[o].load(std::memory_order_relaxed) * doppler;
  if (!(x >= 200.0f)) return 200;   // NaN too
  if (x > 20000.0f) return 20000;
  return (i32)x;
}

// Stops the slot as well as clearing the record. Where the slot has already passed to another
// channel, reset_sound_channel is used alone, or the new owner would be silenced.
void drop_channel(i32 c) {
  if (Sound_Channel[c].Playing) stop_sound(Sound_Channel[c].Slot, 0);
  reset_sound_channel(c);
}

// A playing channel just gets new targets, or is dropped once inaudible. A silent one looks for a
// copy of its engine sound and starts directly at the target values, without a ramp.
void channel_sound(i32 c, i32 r) {
  Sound_Channel_Record &ch = Sound_Channel[c];
  i32 o = ch.Object;
  i32 option = volume_option(o);
  i32 V[2];
  if (Sound_Channels == 2) {
    point_stereo_volume(Object_Position[o], V);
    V[0] = V[0] * option / 100;
    V[1] = V[1] * option / 100;
  } else {
    V[0] = V[1] = point_volume(Object_Position[o]) * option / 100;
  }
  i32 v = std::max(V[0], V[1]);
  i32 F = engine_frequency(o, ch.Doppler);
  if (ch.Playing) {
    if (v <= 0) {
      drop_channel(c);
      return;
    }
    ch.Target_Frequency = F;
    ch.Frequency_Step = ramp_step(r, ch.Frequency, F, 111);
    for (int s = 0; s < 2; s++) {
      ch.Target_Volume[s] = V[s];
      ch.Volume_Step[s] = ramp_step(r, ch.Volume[s], V[s], 14);
    }
    return;
  }
  if (v <= 0 || !engine_slots_loaded()) return;
  i32 kind = Object_Motor_Type[o];
  if (kind < 0 || kind >= NOF_ENGINE_SOUNDS) return;
  i32 first = Engine_Sound_First + kind * ENGINE_COPIES;
  // The start value 137 lies above the ramps' top volume of 127, so a playing copy can become the
  // candidate; -1 marks a copy that is free, which ends the search.
  i32 candidate = -1, candidate_volume = 137;
  for (i32 s = first; s < first + ENGINE_COPIES; s++) {
    if (!is_sound_playing(s)) {
      candidate = s;
      candidate_volume = -1;
      break;
    }
    i32 sv = get_sound_volume(s);
    if (sv < candidate_volume) {
      candidate = s;
      candidate_volume = sv;
    }
  }
  // When all copies are in use, the quietest one is taken over only by a louder sound.
  if (candidate < 0 || v <= candidate_volume) return;
  bool free_slot = candidate_volume == -1;
  ch.Slot = candidate;
  ch.Frequency = ch.Target_Frequency = F;
  ch.Volume[0] = ch.Target_Volume[0] = V[0];
  ch.Volume[1] = ch.Target_Volume[1] = V[1];
  ch.Frequency_Step = ch.Volume_Step[0] = ch.Volume_Step[1] = 0;
  ch.Playing = 1;
  i32 f[2] = {F, F}, p[2] = {0, 0};
  if (free_slot) {
    if (Sound_Channels == 2) start_sound_loop(candidate, f, p, ch.Volume, 0);
    else play_sound_loop(candidate, F, V[0], 0);
    return;
  }
  if (Sound_Channels == 2) set_sound_frequency_volume(candidate, f, p, ch.Volume);
  else set_sound_both_sides(candidate, F, V[0]);
  // The copy taken over may still belong to another channel. That record is cleared so that two
  // channels don't ramp the same slot.
  for (i32 other = 0; other < NOF_SOUND_CHANNELS; other++)
    if (other != c && Sound_Channel[other].Active && Sound_Channel[other].Playing && Sound_Channel[other].Slot == candidate)
      reset_sound_channel(other);
}

// Moves value one step toward target; the step ends at the target.
void ramp(i32 &value, i32 &step, i32 target, i32 low, i32 high) {
  value = saturate((i64)value + step);
  // The overshoot is cut off: from 100 toward 110 in steps of 4 the values are 104, 108 and then
  // 110, where the step becomes 0.
  if ((step > 0 && value > target) || (step < 0 && value < target)) {
    value = target;
    step = 0;
  }
  value = std::clamp(value, low, high);
}

}  // namespace

i32 point_volume(const i32 *position) {
  int ear = 2;
  i32 v;
  directional_volumes(position, &ear, 1, &v);
  return v;
}

// With the ears as the camera gives them a sound on the left would be
// louder on the right: side 0 (left) listens along the right ear's vector.
void point_stereo_volume(const i32 *position, i32 *volumes) {
  int ears[2] = {1, 0};
  directional_volumes(position, ears, 2, volumes);
}

void reset_sound_channel(i32 channel) {
  if (channel < 0 || channel >= NOF_SOUND_CHANNELS) return;
  // NO_DISTANCE makes an empty channel the farthest one, so it is the first to be given to a new
  // object.
  Sound_Channel[channel] = Sound_Channel_Record{0, 0, 0, 0, 1.0f, 0, {200, 200}, 0, {200, 200}, 0, {0, 0}, NO_DISTANCE};
}

void reset_sound_channels() {
  Channels_Lock lock;
  if (engine_slots_loaded())
    for (i32 s = Engine_Sound_First; s < Engine_Sound_First + NOF_ENGINE_SOUNDS * ENGINE_COPIES; s++) stop_sound(s, 0);
  for (i32 c = 0; c < NOF_SOUND_CHANNELS; c++) reset_sound_channel(c);
}

void restart_sound_channels() {
  reset_sound_channels();
  // One update admits at most one object, so eight are needed to fill the eight channels. The
  // reset has released the lock by now, and each update takes it again.
  for (int i = 0; i < 8; i++) update_all_sound_channels();
}

void update_all_sound_channels() {
  if (Pilot.Sound_Volume == 0) return;
  Channels_Lock lock;
  i32 jump[3];
  for (int k = 0; k < 3; k++) jump[k] = saturate((i64)Last_Listener_Position[k] - View_Position[k]);
  bool jumped = approx_length3(jump[0], jump[1], jump[2]) > 5000;
  u32 now = Game_Time.load();
  // The unsigned 32-bit subtraction stays correct when the game time wraps past zero.
  i64 dt = (i64)(u32)(now - Last_Sound_Update_Time);
  Last_Sound_Update_Time = now;
  // With no time elapsed the whole gap may be closed in one step, within the limits given to
  // ramp_step.
  i32 r = dt == 0 ? One : ratio_2_30(1, saturate(4 * dt));
  i64 u = dt * 32000 / 91;

  for (i32 c = 0; c < NOF_SOUND_CHANNELS; c++) {
    Sound_Channel_Record &ch = Sound_Channel[c];
    if (!ch.Active) continue;
    i32 o = ch.Object;
    if (!valid_object(o) || Object_Active[o] != 1 || volume_option(o) <= 0) {
      drop_channel(c);
      continue;
    }
    i32 d = distance_to(Object_Position[o]);
    // An approaching object raises the factor and a receding one lowers it. After a jump of the
    // listener the change in distance says nothing about speed, so the factor is 1; when u is 0
    // the old factor stays.
    if (jumped || ((u32)o == Player_Object && Current_View != 9)) ch.Doppler = 1.0f;
    else if (u != 0) ch.Doppler = (1.0f + (f32)((i64)ch.Last_Distance - d) / (f32)u) * 2.0f;
    ch.Last_Distance = d;
  }

  // One pass brings the farthest channel to index 7. Whole records are swapped, so a playing slot
  // moves along with its object.
  for (i32 c = 0; c < NOF_SOUND_CHANNELS - 1; c++)
    if (Sound_Channel[c].Last_Distance > Sound_Channel[7].Last_Distance) std::swap(Sound_Channel[c], Sound_Channel[7]);

  i32 limit = Sound_Channel[7].Last_Distance, best = -1, best_distance = 0;
  for (i32 o = 2; (u32)o < Nof_Universe_Object; o++) {
    if (Object_Active[o] != 1 || Object_Motor_Type[o] == NO_MOTOR || volume_option(o) <= 0) continue;
    i32 d = distance_to(Object_Position[o]);
    if (d >= limit || (best >= 0 && d >= best_distance)) continue;
    bool held = false;
    for (const Sound_Channel_Record &ch : Sound_Channel) held = held || (ch.Active && ch.Object == o);
    if (held) continue;
    best = o;
    best_distance = d;
  }
  if (best >= 0) {
    // Stops the old object's slot before the record is reused. Storing the distance now gives the
    // next update a reference for the Doppler factor.
    drop_channel(7);
    Sound_Channel[7].Object = best;
    Sound_Channel[7].Active = 1;
    Sound_Channel[7].Playing = 0;
    Sound_Channel[7].Last_Distance = best_distance;
  }

  for (i32 c = 0; c < NOF_SOUND_CHANNELS; c++)
    if (Sound_Channel[c].Active) channel_sound(c, r);

  for (int k = 0; k < 3; k++) Last_Listener_Position[k] = View_Position[k];
}

void ramp_sound_channels() {
  if (Channels_Busy.exchange(1, std::memory_order_acquire) != 0) return;
  for (Sound_Channel_Record &ch : Sound_Channel) {
    if (!ch.Active || !ch.Playing || !valid_object(ch.Object)) continue;
    ramp(ch.Frequency, ch.Frequency_Step, ch.Target_Frequency, 200, 20000);
    for (int s = 0; s < 2; s++) ramp(ch.Volume[s], ch.Volume_Step[s], ch.Target_Volume[s], 0, 127);
    if (ch.Slot < 0 || ch.Slot >= NOF_SOUND_SLOTS) continue;
    const Sound_Slot_Record &slot = Sound_Slot[ch.Slot];
    // The slot is written only when a value has changed; in mono the second side is not compared.
    bool differs = slot.Frequency[0].load(std::memory_order_relaxed) != ch.Frequency ||
                   slot.Volume[0].load(std::memory_order_relaxed) != ch.Volume[0];
    if (Sound_Channels == 2) {
      differs = differs || slot.Volume[1].load(std::memory_order_relaxed) != ch.Volume[1];
      if (differs) {
        i32 f[2] = {ch.Frequency, ch.Frequency}, p[2] = {0, 0}, v[2] = {ch.Volume[0], ch.Volume[1]};
        update_slot_frequency_volume(ch.Slot, f, p, v);
      }
    } else if (differs) {
      update_slot_both_sides(ch.Slot, ch.Frequency, ch.Volume[0]);
    }
  }
  Channels_Busy.store(0, std::memory_order_release);
}
