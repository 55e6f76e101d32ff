// What the game frame runs besides the simulation steps: the fleets'
// per-frame jobs, the object scale animation, the object generators and the
// target brackets.
#pragma once
#include "core/types.h"

extern u32 Upgrade_Pending;        // 1: delayed upgrade orders may be waiting
extern u32 Fleet_Job_Check_Time;   // the last pass over the production jobs
extern u32 Last_Scale_Time;        // the previous scale animation pass
extern u32 Bracket_Blink_Time;
extern u16 Bracket_Blink_Color;

void update_upgrades();
void repeat_pickup_materialise();
void run_fleet_production_jobs();

void animate_object_scales();

void update_generators();
// At most count temporary objects of the generator.
void spawn_generated_objects(i32 generator, i32 count);

void draw_target_brackets();
