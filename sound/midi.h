// The MIDI sequencer: a Standard MIDI File read whole into the music
// buffer, its tracks stepped in time order on the game's tick, and the
// note bookkeeping of the MIDI music modes. Its output goes through one
// table of operations, empty in the game (no MIDI output exists).
#pragma once
#include "core/types.h"

constexpr i32 MAX_MIDI_TRACKS = 16;
constexpr u32 MIDI_TRACK_ENDED = 0x7FFF0000;
constexpr u64 MIDI_SONG_END = 999999999;
constexpr i32 MAX_MIDI_EVENTS_PER_TICK = 10000;

struct Midi_Output_Table {
  void (*note_on)(i32 channel, i32 note, i32 velocity);
  void (*send_byte)(u8 value);
  void (*send_block)(const u8 *data, u32 bytes);
  void (*note_off)(i32 channel, i32 note);
  void (*reset)();
};
extern Midi_Output_Table Midi_Output;   // all null in the game

struct Midi_Track_State {
  u32 Pointer;       // offset of the next event in the image
  u32 End;           // offset just past the track
  u64 Next_Time;     // MIDI ticks; MIDI_TRACK_ENDED once ended
  u8 Running_Status; // '/' once ended
};

struct Midi_Channel_State {
  u32 Sounding;
  u8 Output_Channel, Note, Source_Channel, Program;
  u32 Held;
};

extern u32 Midi_Header_Length, Nof_Midi_Track, Midi_Division;
extern u32 Midi_Tempo, Midi_Beat_Unit, Midi_Numerator;
extern u32 Midi_Tick_Step;   // MIDI ticks to game ticks, 16.16
extern u32 Midi_Error;       // 1 cannot open, 2 too large, 4 not a MIDI file
// 1 when the file read last holds fewer whole tracks than its header says.
extern i32 Midi_File_Cut;
// Midi_Error in words.
const char *midi_error_text(u32 error);
extern u32 Midi_Image_Size;
extern Midi_Track_State Midi_Track[MAX_MIDI_TRACKS];
extern Midi_Channel_State Midi_Channel[16];
extern u64 Midi_Song_Time;
extern u32 Midi_Song_Finished;

const u8 *load_midi_file(const char *name);
void read_midi_header(const u8 *image);
void scan_midi_tempo(const u8 *image);
void update_midi_tick_step();
// Handles the next event; the game ticks to wait before the next one.
u32 midi_next_event();
void midi_note(i32 channel, i32 note, i32 velocity);
void music_tick();
void midi_start();    // song time 0, held flags and note stack cleared
void midi_pause();    // sounding notes released, output reset
void midi_rewind();   // header read again, clock reset
void clear_midi_channels();
i32 midi_drum_channel(i32 note);
