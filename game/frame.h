// One drawn frame of a running mission: fleet jobs, at most two
// simulation steps, then the picture. The four stages are separate so
// that the headless simulation runs them in the same order.
#pragma once
#include "core/types.h"

// Graphics set-up and fleet jobs; takes up to two pending steps and
// returns how many.
i32 game_frame_prologue();
// One simulation step; last is 1 on the step whose result is drawn.
// Returns 0 when a quit request came in while it pumped messages.
i32 game_step(i32 last);
// Refill, removal, target distance, camera for drawing, mission logic.
void game_after_steps();
// The picture. With pixels 0 only the work the simulation depends on runs
// (frame count, object collection and sorts, lighting, sounds, mission
// clock, fleet alerts), no pixel is written and nothing is presented.
void draw_game_frame(i32 pixels);
// Called with the finished picture right before it is presented (the
// headless simulation's pictures); null in the game.
extern void (*Frame_Shot_Hook)();
void game_frame();

// Keeps only the dirt-in-space object nearest to the camera switched on;
// without force at most every 18 ticks.
void select_nearest_dirt(i32 force);
// The player's ship when it is a switched-on object other than 0 and 1.
i32 player_ship_live();
