// Services that other parts of the game own, as the least the callers here
// rely on until the owners' own code lands. Each logs its name once.
#pragma once
#include "core/types.h"
#include "game/shipmodule.h"
#include "game/steering.h"
#include "world/objects.h"

// ---------------------------------------------------------------- game loop records
struct Fleet_Record {
  u32 Contr;               // 1 = run by the computer
  u32 Ally[NOF_FLEETS];    // 1 = this fleet counts that fleet as an ally
};
extern Fleet_Record Fleet[NOF_FLEETS];
extern u32 Player_Fleet;
extern i32 Playground_Size, Playground_Height;
extern i32 Ai_Shot_Budget;

// ---------------------------------------------------------------- motion and flight
void close_on_target(i32 object);
void reset_camera_ring();
void record_target_camera_matrix();

// ---------------------------------------------------------------- weapons and hits
i32 fire_if_ready(i32 object);
void weapon_hit(i32 attacker, i32 target, i32 striker);
void change_energy(i32 object, i32 amount);
void explode_object(i32 object);
i32 start_electric_arc(i32 object);
void rebuild_electric_arc(i32 object, i32 size);

// ---------------------------------------------------------------- effects and unit life
i32 is_effect_engaged(i32 object, i32 slot);
i32 is_field_child_active(i32 object, i32 type);
void remove_unit(i32 object);
