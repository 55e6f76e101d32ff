// The fleets' jobs of every frame: delayed upgrades, the pick-ups'
// shimmer, production deliveries; and the object scale animation.
#include "core/fixed.h"
#include "game/bounds.h"
#include "game/effects.h"
#include "game/fleetrec.h"
#include "game/frame_jobs.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "world/effect_slots.h"
#include "world/neighbours.h"
#include "world/objects.h"

// 1 while an ordered upgrade may still be waiting; update_upgrades does nothing otherwise, so
// whoever orders one has to set it.
u32 Upgrade_Pending = 0;
u32 Fleet_Job_Check_Time = 0;
u32 Last_Scale_Time = 0;

namespace {

u32 now() { return Game_Time.load(std::memory_order_relaxed); }

// 1 when the step was completed now, 0 when it waits.
bool complete_if_due(u32 ordered_at, u32 delay) { return static_cast<i64>(now()) - ordered_at >= delay; }

// Handles two kinds of upgrade. Without the prerequisite mark each step has its own order, time
// and done flag; with it, entry 0 holds a level that climbs. True means something still waits,
// which keeps Upgrade_Pending set.
bool upgrade_fleet(Fleet_Record &f) {
  bool pending = false;
  for (i32 u = 0; u < NOF_UPGRADES; ++u) {
    if (Upgrade_Prereq[u] != 1) {
      for (i32 s = 0; s < NOF_UPGRADE_STEPS; ++s) {
        if (f.Upgrade_Ordered[u][s] != 1 || f.Upgrade_Done[u][s] != 0) continue;
        if (complete_if_due(f.Upgrade_Time[u][s], Upgrade_Delay[u][s])) {
          f.Upgrade_Done[u][s] = 1;
          refresh_command_panels();
        } else {
          pending = true;
        }
      }
      continue;
    }
    const i64 done = f.Upgrade_Done[u][0];
    const u32 ordered = f.Upgrade_Ordered[u][0] > 7 ? 7 : f.Upgrade_Ordered[u][0];
    // Nothing to do at the top level or when the order is already met. With level 2 done and 3
    // ordered, the wait is the delay of entry 3, and the level then takes the ordered value.
    if (done >= static_cast<i64>(Nof_Upgrade[u]) - 1 || done >= ordered) continue;
    if (complete_if_due(f.Upgrade_Time[u][0], Upgrade_Delay[u][ordered])) {
      f.Upgrade_Done[u][0] = ordered;
      refresh_command_panels();
    } else {
      pending = true;
    }
  }
  return pending;
}

// The default keys after bad ones: 0, 100 .. 400 ticks, every scale 100.
void default_scale_keys(i32 o) {
  // Reported before the loop below overwrites the bad keys.
  status_error_message("Object %ld '%s' Scale (%ld %ld) (%ld %ld) (%ld %ld) (%ld %ld) (%ld %ld)  ", static_cast<long>(o),
              Object_Name[o], static_cast<long>(Object_Scale_Adsr_Time[o][0]),
              static_cast<long>(Object_Scale_Adsr_Value[o][0][0]), static_cast<long>(Object_Scale_Adsr_Time[o][1]),
              static_cast<long>(Object_Scale_Adsr_Value[o][1][0]), static_cast<long>(Object_Scale_Adsr_Time[o][2]),
              static_cast<long>(Object_Scale_Adsr_Value[o][2][0]), static_cast<long>(Object_Scale_Adsr_Time[o][3]),
              static_cast<long>(Object_Scale_Adsr_Value[o][3][0]), static_cast<long>(Object_Scale_Adsr_Time[o][4]),
              static_cast<long>(Object_Scale_Adsr_Value[o][4][0]));
  for (i32 k = 0; k < 5; ++k) {
    Object_Scale_Adsr_Time[o][k] = 100 * k;
    for (i32 a = 0; a < 3; ++a) Object_Scale_Adsr_Value[o][k][a] = 100;
  }
}

void animate_scale(i32 o, i64 dt) {
  Object_Scale_Time[o] = saturate_i32(Object_Scale_Time[o] + dt);
  // Stage n runs from key n - 1 to key n, so only 1 to 4 can index both ends.
  if (Object_Scale_Stage[o] < 1 || Object_Scale_Stage[o] > 4) Object_Scale_Stage[o] = 1;
  i32 *times = Object_Scale_Adsr_Time[o];
  bool found = false;
  if (times[4] >= 0) {
    // The number of tries is limited because keys out of order might never fit the time.
    for (i32 n = 0; n < 11; ++n) {
      if (Object_Scale_Time[o] <= times[Object_Scale_Stage[o]]) {
        found = true;
        break;
      }
      if (++Object_Scale_Stage[o] == 5) {
        Object_Scale_Stage[o] = 1;
        // Wraps the time into 0 to the last key. With keys up to 400, a time of 450 becomes 450 %
        // 401 = 49 and falls into stage 1. The test of times[4] above keeps the divisor at 1 or
        // more.
        Object_Scale_Time[o] = static_cast<i32>(Object_Scale_Time[o] % (static_cast<i64>(times[4]) + 1));
      }
    }
  }
  if (!found) default_scale_keys(o);
  const i32 stage = Object_Scale_Stage[o];
  const i32 f = ratio_2_30(saturate_i32(static_cast<i64>(Object_Scale_Time[o]) - times[stage - 1]),
                           saturate_i32(static_cast<i64>(times[stage]) - times[stage - 1]));
  i32 m = Object_Scale[o][0];
  for (i32 a = 1; a < 3; ++a)
    if (Object_Scale[o][a] > m) m = Object_Scale[o][a];
  for (i32 a = 0; a < 3; ++a) {
    const i32 from = Object_Scale_Adsr_Value[o][stage - 1][a], to = Object_Scale_Adsr_Value[o][stage][a];
    // Moves linearly between the keys: halfway from 100 to 200 gives 150.
    const i32 value = from + mul_2_30(f, to - from);
    if (value != Object_Scale[o][a]) {
      // Cleared only on a real change, so an object resting at one scale is not transformed again
      // for it.
      Object_Transformed[o] = 0;
      if (Object_Parent[o] != ROOT_PARENT) Object_Child_Transformed[o] = 0;
    }
    Object_Scale[o][a] = value;
  }
  if (Object_Transformed[o] == 0 && Object_Original_Rayon[o] > 0)
    Write_Rayon[o] = saturate_i32(static_cast<i64>(m) * Object_Original_Rayon[o] / 100);
}

}  // namespace

// The flag drops only after a pass in which no active fleet has anything waiting.
void update_upgrades() {
  if (Upgrade_Pending != 1) return;
  bool pending = false;
  for (Fleet_Record &f : Fleet)
    if (f.Active == 1 && upgrade_fleet(f)) pending = true;
  if (!pending) Upgrade_Pending = 0;
}

void repeat_pickup_materialise() {
  const i32 end = universe_end();
  for (i32 o = 2; o < end; ++o) {
    // A pick-up whose materialise effect has run out is started again, so the shimmer repeats.
    // State and charge are set before the request, so that it finds the slot ready and charged.
    if (!Object_Active[o] || Object_Class[o] != 4 || Effect_State[o][MATERIALISE_SLOT] != EFFECT_NONE) continue;
    Effect_State[o][DEMATERIALISE_SLOT] = EFFECT_NONE;
    Effect_State[o][MATERIALISE_SLOT] = EFFECT_READY;
    Effect_Charge[o][MATERIALISE_SLOT] = 100;
    request_effect(o, MATERIALISE_SLOT, 0, 1);
  }
}

void run_fleet_production_jobs() {
  // Unsigned subtraction keeps the elapsed time right when the clock wraps.
  if (now() - Fleet_Job_Check_Time <= 18) return;
  Fleet_Job_Check_Time = now();
  for (i32 f = 0; f < NOF_FLEETS; ++f) {
    if (Fleet[f].Active != 1 || now() - Fleet[f].Last_Job_Time <= 455) continue;
    // Skipped before the time is stamped, so such a fleet stays due and is served as soon as this
    // machine runs the world logic.
    if (Fleet[f].Contr == 1 && !runs_world_logic()) continue;
    Fleet[f].Last_Job_Time = now();
    produce_next_unit(f);
  }
}

void animate_object_scales() {
  i64 dt = static_cast<i64>(now()) - Last_Scale_Time;
  // After a long pause or a clock set back the animation holds for one call instead of leaping
  // ahead; the new time is stored in either case.
  if (dt > 2730 || dt < 0) dt = 0;
  Last_Scale_Time = now();
  const u32 n = Nof_Active_Object > static_cast<u32>(MAX_OBJECTS) ? MAX_OBJECTS : Nof_Active_Object;
  for (u32 k = 0; k < n; ++k) {
    const u32 o = Active_Object_List[k];
    if (o < static_cast<u32>(MAX_OBJECTS) && Object_Scale_Vary[o] == 1) animate_scale(static_cast<i32>(o), dt);
  }
}
