// What the sound code reads of the folders above it (net); those folders
// define these and include this header.
#pragma once
#include "core/types.h"

// 3 while a game runs.
extern u32 Net_Game_State;
