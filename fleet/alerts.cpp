// The places where the player's fleet fights, and the voice alerts that
// a new one raises.
#include "core/fixed.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "world/objects.h"

namespace {

constexpr i32 MAX_ATTACK_ZONES = 73;
constexpr i32 ZONE_LIFE = 5460;
constexpr i32 ZONE_RADIUS = 75000;
constexpr i32 ALERT_INTERVAL = 5460;

struct Attack_Zone {
  i32 Centre[3];
  i32 Time;
  bool Used;
};
Attack_Zone Attack_Zones[MAX_ATTACK_ZONES];
i32 Last_Under_Attack_Time = -ALERT_INTERVAL - 1;
i32 Last_Engaging_Time = -ALERT_INTERVAL - 1;

i32 now() { return (i32)Game_Time.load(std::memory_order_relaxed); }
bool expired(const Attack_Zone &z) { return !z.Used || (i64)now() - z.Time >= ZONE_LIFE; }

}  // namespace

i32 new_attack_zone(i32 attacker, i32 target) {
  if (attacker < 0 || attacker >= MAX_OBJECTS || target < 0 || target >= MAX_OBJECTS) return 0;
  const i32 *at = Object_Position[target];
  Attack_Zone *free_zone = nullptr;
  for (Attack_Zone &z : Attack_Zones) {
    if (expired(z)) {
      if (!free_zone) free_zone = &z;
      continue;
    }
    i32 d = approx_length3(sat_sub(at[0], z.Centre[0]), sat_sub(at[1], z.Centre[1]), sat_sub(at[2], z.Centre[2]));
    if (d < ZONE_RADIUS) {
      z.Time = now();
      return 0;
    }
  }
  if (!free_zone) return 0;
  for (i32 a = 0; a < 3; a++) free_zone->Centre[a] = at[a];
  free_zone->Time = now();
  free_zone->Used = true;
  return 1;
}

void reset_attack_zones() {
  for (Attack_Zone &z : Attack_Zones) z.Used = false;
  Last_Under_Attack_Time = Last_Engaging_Time = -ALERT_INTERVAL - 1;
}

void alert_under_attack() {
  if ((i64)now() - Last_Under_Attack_Time < ALERT_INTERVAL) return;
  Last_Under_Attack_Time = now();
  play_voice_message(1, 127);
}

void alert_engaging_enemy() {
  if ((i64)now() - Last_Engaging_Time < ALERT_INTERVAL) return;
  Last_Engaging_Time = now();
  play_voice_message(2, 127);
}
