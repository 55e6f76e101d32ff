// Explosions, debris, shock waves and hit shaking: a destroyed object is
// switched off and replaced by pooled sprites, pieces and waves.
#pragma once
#include "core/types.h"

// Switches the object off and bursts it at the point; weapons with a blast
// radius and kamikaze ships damage what is around them.
void explode_object_at(i32 object, const i32 *point);
void explode_object(i32 object);
// One wave from SHOCK WAVE entries first..last, if one is free.
void spawn_shock_wave(const i32 *point, i32 source, i32 energy, i32 first, i32 last);
// Turns a single-polygon debris object into a copy of the face. Returns 1
// when it did.
i32 make_face_debris(i32 debris, i32 face);
// Jolts an object by up to the angle (a) and spin (s) amplitudes, scaled
// down for big objects.
void shake_object(i32 object, i32 a, i32 s);
// The short hit sound of a weapon kind.
void play_explosion_sound(i32 kind, i32 volume);

// n / d for 0 <= n < 2^31 and 1 <= d < 2^31 by a multiply and a shift,
// exactly the integer quotient: a blast divides by one radius hundreds of
// times.
struct Exact_Divider {
  u64 m;
  i32 shift;
  explicit Exact_Divider(i32 d) {
    i32 l = 0;
    while (l < 31 && (1u << l) < (u32)d) l++;
    shift = 31 + l;
    m = ((u64)1 << shift) / (u64)d + 1;
  }
  i32 divide(i32 n) const { return (i32)(((u64)n * m) >> shift); }
};
