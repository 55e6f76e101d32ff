/*
 * Remembers where fights take place and decides when a voice message about the player's fleet is
 * due. new_attack_zone drops expired zones, then either refreshes a zone near the fight or reports
 * a new one. Event alerts go straight through speak, which spaces repeats by Alert_Voice_Time,
 * while check_fleet_alerts lets a condition last for its duration in Alert_Check before voicing
 * it. Stored times are Game_Time ticks, and reset_attack_zones clears this shared state.
 */
#include "fleet/alerts.h"

#include "core/fixed.h"
#include "core/objtypes.h"
#include "fleet/areas.h"
#include "fleet/fleetdef.h"
#include "fleet/voices.h"
#include "game/bounds.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "world/objects.h"

u32 Attack_Zone_Time[MAX_ATTACK_ZONES];
i32 Attack_Zone_Position[MAX_ATTACK_ZONES][3];
u32 Alert_Voice_Time[NOF_ALERT_KINDS];
u32 Alert_Check[8];

namespace {

constexpr i32 CHECK_INTERVAL = 455;
constexpr u32 HOLD_OFF_SECONDS = 1365;
constexpr i32 REPEAT_DELAY = 27300;

u32 now() { return Game_Time.load(std::memory_order_relaxed); }
// The difference is signed, so a time set in the future gives a negative age; check_fleet_alerts
// relies on this to delay a repeat.
i64 since(u32 t) { return (i64)now() - (i64)t; }

// Speaks an alert when more than its spacing has passed since it was last
// spoken.
void speak(Alert_Kind kind, i32 spacing, i32 message) {
  // A stored 0 counts as tick 0: with a spacing of 5460 the first alert can sound at tick 5461.
  if (since(Alert_Voice_Time[kind]) <= spacing) return;
  Alert_Voice_Time[kind] = now();
  play_voice_message(message, 127);
}

bool valid_fleet(i32 f) { return f >= 0 && f < NOF_FLEETS; }

// Twice the price of the fleet's slot-0 unit type: below it the fleet
// could not buy what it misses anyway.
i64 twice_slot0_price(i32 f) { return 2 * (i64)slot_unit_cost(f, 0); }

}  // namespace

// ---------------------------------------------------------------- attack zones

i32 new_attack_zone(i32 a, i32 b) {
  if (a < 0 || a >= MAX_OBJECTS || b < 0 || b >= MAX_OBJECTS) return 0;
  if (Nof_Attack_Zone > (u32)MAX_ATTACK_ZONES) Nof_Attack_Zone = MAX_ATTACK_ZONES;
  i32 c[3];
  for (i32 k = 0; k < 3; k++) c[k] = (i32)(((i64)Object_Position[a][k] + Object_Position[b][k]) >> 1);
  u32 kept = 0;
  for (u32 z = 0; z < Nof_Attack_Zone; z++) {
    // Compacts in place: kept never passes z, so no unread zone is overwritten. An age of exactly
    // 5460 still survives.
    if (since(Attack_Zone_Time[z]) > ATTACK_ZONE_LIFE) continue;
    Attack_Zone_Time[kept] = Attack_Zone_Time[z];
    for (i32 k = 0; k < 3; k++) Attack_Zone_Position[kept][k] = Attack_Zone_Position[z][k];
    kept++;
  }
  Nof_Attack_Zone = kept;
  for (u32 z = 0; z < Nof_Attack_Zone; z++) {
    i32 d = approx_length3(saturate_i32((i64)Attack_Zone_Position[z][0] - c[0]),
                           saturate_i32((i64)Attack_Zone_Position[z][1] - c[1]),
                           saturate_i32((i64)Attack_Zone_Position[z][2] - c[2]));
    // Only the time is renewed; the centre stays put, so a moving fight eventually leaves the zone
    // and counts as new.
    if (d < ATTACK_ZONE_RADIUS) {
      Attack_Zone_Time[z] = now();
      return 0;
    }
  }
  if (Nof_Attack_Zone < (u32)MAX_ATTACK_ZONES) {
    u32 z = Nof_Attack_Zone++;
    Attack_Zone_Time[z] = now();
    for (i32 k = 0; k < 3; k++) Attack_Zone_Position[z][k] = c[k];
    debug_log("new_attack_zone at (%ld %ld %ld) time %ld total %ld ", (long)c[0], (long)c[1], (long)c[2],
              (long)now(), (long)Nof_Attack_Zone);
  }
  return 1;
}

void reset_attack_zones() {
  Nof_Attack_Zone = 0;
  for (u32 &t : Alert_Voice_Time) t = 0;
  for (u32 &w : Alert_Check) w = 0;
}

// ---------------------------------------------------------------- alerts

void alert_under_attack() { speak(ALERT_ATTACK, 5460, 1); }
void alert_engaging_enemy() { speak(ALERT_EENEMY, 5460, 2); }
void alert_unit_destroyed() { speak(ALERT_UNDEST, 2730, 3); }

i32 fleet_lacks_teleporter(i32 f) {
  if (!valid_fleet(f) || (i64)Fleet[f].Cdt_Left <= twice_slot0_price(f)) return 0;
  // An unknown race falls back to row 0 so the table index stays in range.
  u32 race = Fleet[f].Race < (u32)NOF_RACES ? Fleet[f].Race : 0;
  u32 slot = Race_Unit_Slot_By_Object_Type[race][LOCAL_TELEPORTER_TYPE];
  return slot < (u32)NOF_FLEET_SLOTS && Fleet[f].Units_By_Slot[slot] == 0 ? 1 : 0;
}

i32 fleet_supply_empty(i32 f) {
  if (!valid_fleet(f)) return 0;
  for (i32 k = 1; k < NOF_WEAPON_KINDS; k++)
    if (k != 11 && Fleet[f].Weapon_Available[k] == 1 && Fleet[f].Weapon_Supply_Max[k] == 0) return 1;
  return 0;
}

i32 fleet_store_empty(i32 f) { return valid_fleet(f) && Fleet[f].Storage[0] == 0 ? 1 : 0; }

i32 fleet_without_units(i32 f) {
  return valid_fleet(f) && Fleet[f].Nof_Units == 0 && (i64)Fleet[f].Cdt_Left > twice_slot0_price(f) ? 1 : 0;
}

void check_fleet_alerts() {
  if (since(Alert_Check[0]) <= CHECK_INTERVAL) return;
  Alert_Check[0] = now();
  if (Seconds_Since_Start < HOLD_OFF_SECONDS) {
    // Also wipes the tick just stored, so no condition carries time over from the hold-off.
    for (u32 &w : Alert_Check) w = 0;
    return;
  }
  i32 f = (i32)Player_Fleet;
  struct Condition {
    i32 word;
    i32 (*holds)(i32);
    i32 duration;
    i32 message;
    Alert_Kind kind;   // NOF_ALERT_KINDS: no spacing of its own
  };
  static const Condition conditions[] = {
      {1, fleet_lacks_teleporter, 1365, 0, ALERT_NOLTU},
      {5, fleet_supply_empty, 1820, 4, ALERT_LOWSUP},
      {6, fleet_store_empty, 2275, 5, ALERT_LOWENE},
      {7, fleet_without_units, 5460, 6, NOF_ALERT_KINDS},
  };
  for (const Condition &c : conditions) {
    u32 &s = Alert_Check[c.word];
    bool holds = c.holds(f) != 0;
    if (s == 0) {
      if (holds) s = now();
    } else if (!holds) {
      s = 0;
    } else if (since(s) > c.duration) {
      // Spoken at tick T, the start moves to T + 27300; with a duration of 1365 the next message
      // needs an age above that, so it comes after T + 28665 if the condition holds throughout.
      s = now() + REPEAT_DELAY;
      // The sentinel kind has no entry in Alert_Voice_Time, so speak must not be called with it.
      if (c.kind == NOF_ALERT_KINDS)
        play_voice_message(c.message, 127);
      else
        speak(c.kind, REPEAT_DELAY, c.message);
    }
  }
}
