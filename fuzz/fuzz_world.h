// The state a world reader needs before its first file, as start-up leaves
// it: 5-5-5 pixels, the keyword table, the identity matrix and every
// object slot at its defaults. Runs as the game, so a blank name never
// stops to ask at the keyboard.
#pragma once
#include "core/iolib.h"
#include "core/tokens.h"
#include "game/gameloop.h"
#include "platform/display.h"
#include "world/objects.h"
#include "world/slots.h"

inline void fuzz_world_init() {
  Program_Is_Game = 1;
  Red_Shift = 10;
  Green_Shift = 5;
  Blue_Shift = 0;
  reset_iolib();
  register_definition_keywords();
  build_identity_matrix();
  for (i32 o = 0; o < MAX_OBJECTS; ++o) init_object_defaults(o);
}
