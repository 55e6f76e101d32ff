// The places where the player's fleet fights (attack zones) and the voice
// alerts about the fleet's state.
#pragma once
#include "core/types.h"

constexpr i32 MAX_ATTACK_ZONES = 73;
constexpr i32 ATTACK_ZONE_LIFE = 5460;     // ticks after the last hit
constexpr i32 ATTACK_ZONE_RADIUS = 75000;

extern u32 Attack_Zone_Time[MAX_ATTACK_ZONES];
extern i32 Attack_Zone_Position[MAX_ATTACK_ZONES][3];
// The tick each alert was last spoken, in the order of Alert_Kind.
enum Alert_Kind { ALERT_ATTACK, ALERT_EENEMY, ALERT_NOLTU, ALERT_LOWSUP, ALERT_LOWENE, ALERT_UNDEST, NOF_ALERT_KINDS };
extern u32 Alert_Voice_Time[NOF_ALERT_KINDS];
// The last check's tick, the since-times of the lasting conditions (0 while
// a condition does not hold); words 2..4 are unused.
extern u32 Alert_Check[8];

// 1 when the fight between a and b lies in no known zone (a new zone is
// kept while there is room), 0 when it refreshed one.
i32 new_attack_zone(i32 a, i32 b);
// Forgets every zone, alert time and condition time.
void reset_attack_zones();
void alert_under_attack();
void alert_engaging_enemy();
void alert_unit_destroyed();
// Every drawn frame: the lasting conditions of the player's fleet.
void check_fleet_alerts();

i32 fleet_lacks_teleporter(i32 fleet);
i32 fleet_supply_empty(i32 fleet);
i32 fleet_store_empty(i32 fleet);
i32 fleet_without_units(i32 fleet);
