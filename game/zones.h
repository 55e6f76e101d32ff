// Field zones: the field objects of a fleet reach the fleet's other
// objects inside their boxes.
#pragma once
#include "core/types.h"

// The candidate list: every active field object, each with its sphere box.
void build_field_list();
// Once a step: every eligible object is told, slot by slot, whether it
// stands inside a zone of its fleet that gives that slot's effect.
void apply_field_zones();
