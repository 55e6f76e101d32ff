// The ship module's start-up, the follow-up strategy of an object that has
// lost its target, the strategy of special units and random wandering.
#pragma once
#include "core/types.h"
#include "world/strategies.h"

// Directional volume of object sounds (2.30): slope 0.6 / 1.3 and base
// 1.0 - 0.8 x slope. They hold their values from program start; the module
// start-up computes them again.
extern i32 Sound_Direction_Slope;
extern i32 Sound_Direction_Base;
// Entry s: the strategy an object with strategy s takes without a target.
extern u8 Default_No_Target_Strategy[NOF_STRATEGIES];

void init_ship_module();
void end_ship_module();
void init_default_no_target_strategy();
// Written directly: the strategy time is not stamped.
void apply_default_no_target_strategy(i32 obj);
void special_unit_strategy(i32 obj);
void set_random_wander_heading(i32 obj);
void change_wander_heading(i32 obj);
