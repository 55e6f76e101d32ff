// Render states of the 3D device: the state tables and their caches.
#pragma once
#include "core/types.h"

void init_render_state_tables();
