// Difficulty levels: world and scene files describe objects at level 10;
// these tables and operations bring them to the level of the game.
#pragma once
#include "core/types.h"

constexpr i32 NOF_LEVELS = 12;   // 0 and 11 are zero entries

extern const i32 Level_Speed_Percent[NOF_LEVELS];
extern const i32 Level_Energy_Percent[NOF_LEVELS];
extern const i32 Level_Turn_Percent[NOF_LEVELS];
extern const i32 Level_Time_Percent[NOF_LEVELS];
extern const i32 Level_Factor_Percent[NOF_LEVELS];

// A level outside 0..10 is taken as the nearest of them.
i32 regeneration_at_level(i32 level);
i32 energy_at_level(i32 value, i32 level);
i32 speed_at_level(i32 value, i32 level);
i32 acceleration_at_level(i32 value, i32 level);
i32 turn_at_level(i32 value, i32 level);
i32 factor_at_level(i32 value, i32 level);
// From the object's Object_Level back to level 10; the value unchanged
// when the object's level is not 1..10.
i32 base_energy(i32 object, i32 value);
i32 base_speed(i32 object, i32 value);
i32 base_acceleration(i32 object, i32 value);
i32 base_turn(i32 object, i32 value);
i32 base_factor(i32 object, i32 value);

void apply_object_level(i32 object, i32 level);
void set_energy_level(i32 object, i32 level);
// The game-start set-up: the world's objects, all at level 10, brought to
// the level of the game, generator templates taken out, starting
// strategies, engine ranges and effect slots given.
void init_object_lists();
i32 is_playground_object(i32 object);
void remove_world_objects();
