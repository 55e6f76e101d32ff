// Our music scores (data/music/*.txt) compiled to standard MIDI files
// (kvtool midi build). A score, one statement a line ('#' comments):
//   tempo BPM | division TICKS | signature NUM DEN   ('#' starting a word begins a comment)
//   track NAME CHANNEL PROGRAM          starts a track (channel 9: drums)
//   repeat N ... end                    the lines between, N times
//   notes, rests and chords with lengths: c4/8 f#3/4. r/2 [c4,e4,g4]/1 36/4
//   (a note is a name and octave, or a key number)
//   (length 1 whole, 2 half, 4 quarter, 8, 16; '.' dotted; v=VELOCITY sets it)
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The MIDI file of the score's text; false with the reason (and its line)
// in error.
bool compile_score(const std::string &text, std::vector<uint8_t> *file, std::string *error);
