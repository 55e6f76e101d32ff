// The game's built data directory copied for a test that runs the program.
#pragma once
#include <string>

// Copies the files of the built data directory (not its log) into dir and
// links its campaign folder "MAPS" there: the start-up's mission list reads
// it, and a start-up without a mission quits.
void copy_built_data(const std::string &dir);
