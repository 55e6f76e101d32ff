// Scripted random numbers: while values are queued, random_between returns
// them one per call (whatever the range asked); with none left it is the
// generator's own. Every test program links this in front of the game's.
#pragma once
#include <initializer_list>
#include <utility>
#include <vector>
#include "core/types.h"

void script_random_values(std::initializer_list<i32> values);
void clear_random_script();
i32 random_script_left();     // values not yet taken
// The ranges asked of random_between since the last clear_random_script,
// in call order, scripted or not: a test can check what was drawn from.
const std::vector<std::pair<i32, i32>> &random_ranges_asked();
