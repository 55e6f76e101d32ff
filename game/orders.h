// Changes of an object's orders: its target, its strategy, its fleet task.
#pragma once
#include "core/types.h"

// 1 when the target was set; 0 when an ordinary change meets a forced
// target. A forced target stays until replaced by force or cleared.
i32 set_target(i32 object, i32 target, i32 force);
// Also stamps the strategy's time; always 1.
i32 set_strategy(i32 object, i32 strategy);
void clear_task_slot(i32 object);
// The map camera back at the configured distance, while a map view is
// shown on the game screen.
void restore_map_zoom();
