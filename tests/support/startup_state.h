// The start-up's flags around a run of the program inside a test process.
#pragma once
#include <string>

// No quit asked, no exit code, no window, no failure, no library, the tick
// handler off, and every placeholder logged again when reached.
void clear_startup_flags();
// After a run: the timer stopped, the display released and the host reset,
// so the next test's run starts clean.
void end_startup_run();
// Puts the built data folder's files into the working folder (copies) and
// links its folders (music, voices, pictures), so that no file the
// start-up reads is missing: a missing one shows a message that nothing in
// a test would answer.
void copy_game_data_here();
// The same into another folder; without all_folders only the campaign
// folder "MAPS" is linked, which the start-up's mission list needs (a run
// then plays without the music and voices).
void copy_game_data_to(const std::string &dir, bool all_folders);
