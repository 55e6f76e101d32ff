// A fresh world for the AI cases: the object types, the default strategy,
// an emptied universe, fleets that are all computer-run and allied only
// with themselves, no player, a playground without edges.
#pragma once
#include "core/objtypes.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/shipmodule.h"
#include "platform/timer.h"
#include "world/pools.h"

inline void reset_ai_world() {
  init_object_types();
  init_default_no_target_strategy();
  reset_object_world();
  for (i32 f = 0; f < NOF_FLEETS; ++f) {
    Fleet[f].Contr = 0;
    for (i32 g = 0; g < NOF_FLEETS; ++g) Fleet[f].Ally[g] = f == g ? 1 : 0;
  }
  Local_Player = Master_Player = 0;
  Playground_Size = Playground_Height = 2000000000;
  Game_Time.store(100000);
}
