// The fleets of a game: fleet definition files, the race tables built from
// the system world's unit templates, the fleet slots (colour, allocation,
// the player's fleet, upgrades), and buying units and upgrades.
#pragma once
#include "core/types.h"
#include "game/fleetrec.h"

constexpr i32 FLEET_FILE_VERSION = 9801;
constexpr i32 NOF_FLEET_COLORS = 16;

// Per race and object type, the unit type and the unit slot of the race's
// template of that object type; 0 where the race has none.
extern u32 Race_Unit_Type_By_Object_Type[NOF_RACES][NOF_OBJECT_TYPES];
extern u32 Race_Unit_Slot_By_Object_Type[NOF_RACES][NOF_OBJECT_TYPES];
// The sixteen fleet colours as display pixels, built with the interface
// colours at start-up; a fleet takes the first one no other active fleet
// holds.
extern u16 Fleet_Color_Table[NOF_FLEET_COLORS];

// Reads "NAME.def" and sets up the fleets it describes.
void load_fleet_definition(const char *name);
// One fleet per race (intro scenes).
void reserve_race_fleets();
void build_race_unit_tables();
void copy_race_tables_to_fleets();

void assign_fleet_color(i32 fleet);
void clear_fleet_upgrades(i32 fleet);
// The lowest inactive fleet, made active for the computer; -1 none free.
i32 allocate_fleet();
void assign_fleet_to_player(i32 fleet, i32 player);

// 1 when the slot's build limit is set and the pilot's level reaches it.
i32 unit_slot_available(i32 fleet, i32 slot);
// The price of the slot's unit type for the fleet; 0 when there is none.
u32 slot_unit_cost(i32 fleet, i32 slot);
// Pays and queues one unit of the slot when the fleet can; else nothing.
void buy_unit(i32 fleet, i32 slot);
// The player's purchase key: messages for a slot not available or too few
// credits, else one unit queued (and said so in a space view).
void buy_unit_by_key(i32 slot);
void set_upgrade_level(i32 fleet, i32 upgrade, i32 level);
