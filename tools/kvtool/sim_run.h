// The headless mission run of kvtool sim, shared with the tests that run a
// mission in their own process: the program's start-up without its timer
// thread and the mission start of the start menu's choice, then steps of
// six ticks each with the game frame's stages in their order.
#pragma once
#include <string>

#include "core/types.h"

struct Sim_Setup {
  std::string world;    // without ".WOR"
  std::string fleets;   // "NAME" of "NAME.def", empty for none
  u32 seed = 1;
  bool mission_type_given = false;
  i32 mission_type = 0;
  u32 view_logic[2] = {5, 5};
  bool no_fleet_ai = false;
  bool scripted = false;   // input comes from an opened host script
  std::string sound;       // the sound capture file, empty for none
  // A campaign mission started as the campaign starts it (mission 0..29,
  // -1 none: the world is played as mission 29), for a campaign race at a
  // difficulty.
  i32 mission = -1;
  i32 race = 0;
  i32 difficulty = 2;
  // The game clock starts the mission at 0, as at a program's first mission
  // (the game keeps it running from one mission to the next).
  bool restart_clock = false;
};

// The reason the mission start refused, for a refused run (empty else).
extern std::string Sim_Refusal;

// False, with the reason on stderr, when the start-up or the world failed.
bool sim_start(const Sim_Setup &setup);
// The two halves of sim_start: the program's start-up, then a mission.
bool sim_start_program(const Sim_Setup &setup);
bool sim_start_mission(const Sim_Setup &setup);
// The world file is there with a world's head (checked as the loader
// checks it, with its message when not).
bool sim_world_loadable(const std::string &world);
// The mission played is left as the player's end of it leaves it, and the
// next game chosen: sim_start_mission then plays the next world.
void sim_end_mission();
// True once the run has reported a fault: a message shown (a damaged or
// missing file) or a wait that no input could answer, since sim_start.
bool sim_failed();
// One step; with shot set, the frame is drawn and shot() is called on the
// picture before it is presented. False when the game quit during it.
bool sim_step(void (*shot)());
// The same step without the key hand-off of the map and binocular views
// (the play styles' dialogs take the keys themselves); with draw set the
// frame is drawn even without a picture, as the game draws every frame
// (the pointer finds units by where they were drawn).
bool sim_frame(void (*shot)(), bool draw);
