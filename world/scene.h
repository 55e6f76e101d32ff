// Scene files (".3d"): a universe described in the definition language,
// one OBJECT entry per object followed by its keywords.
#pragma once
#include "core/types.h"

extern char Scene_Mission_Title[32];        // at most 30 characters
extern char Scene_Fleet_Title[16][13];      // per fleet, at most 12 characters

// Appends the scene's objects to the trimmed universe, loads their models,
// makes copies and links children and orbits. keep_images 0 frees the
// images above the system ones first (in the game).
void load_scene(const char *name, i32 keep_images);
// The entries (OBJECT statements) the last load_scene read: 0 when its file
// was missing, refused or empty.
extern i32 Scene_Entries_Read;
// Writes the universe in the keyword syntax (internal units, see the
// writer); not a form load_scene reads back unchanged.
void save_scene(const char *name);
