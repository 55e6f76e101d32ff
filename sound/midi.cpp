/*
 * Reads a MIDI file into the music buffer and plays its tracks merged in time order.
 * load_midi_file must come first, then read_midi_header, which sets up a read position and next
 * event time for each track, then scan_midi_tempo and midi_start. After that music_tick counts
 * down the wait and calls midi_next_event, which handles one event of the earliest track and
 * returns the wait before the next. Song times are in MIDI ticks, waits in game ticks;
 * Midi_Tick_Step converts between them. Output goes through the function table Midi_Output, whose
 * entries may be null.
 */
#include "sound/midi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/datafile.h"
#include "graphics/messages.h"
#include "sound/music.h"
#include "sound/slots.h"

Midi_Output_Table Midi_Output = {nullptr, nullptr, nullptr, nullptr, nullptr};
u32 Midi_Header_Length = 0, Nof_Midi_Track = 0, Midi_Division = 1;
u32 Midi_Tempo = 240, Midi_Beat_Unit = 1, Midi_Numerator = 4;
u32 Midi_Tick_Step = 0;
u32 Midi_Error = 0;
i32 Midi_File_Cut = 0;
u32 Midi_Image_Size = 0;
Midi_Track_State Midi_Track[MAX_MIDI_TRACKS];
Midi_Channel_State Midi_Channel[16];
u64 Midi_Song_Time = 0;
u32 Midi_Song_Finished = 0;

namespace {

const u8 *Image = nullptr;
bool Track_Ended[MAX_MIDI_TRACKS];
u32 Wait_Ticks = 0;
bool End_Reached = false;
u64 Song_End_Time = MIDI_SONG_END;
u8 Note_Stack[20][2];
i32 Nof_Stacked_Notes = 0;
i32 Sounding_Note = -1, Sounding_Instrument = 0;

u32 be32(const u8 *p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }
u32 be16(const u8 *p) { return (u32)p[0] << 8 | p[1]; }

void end_track(i32 t) {
  Track_Ended[t] = true;
  // Any value below 0x80 means there is no status to run on, and '/' is 0x2F.
  Midi_Track[t].Running_Status = '/';
  Midi_Track[t].Next_Time = MIDI_TRACK_ENDED;
}

// A variable-length number of at most four bytes inside the track; false
// (the track ends) for a longer one or one that runs past the track.
bool read_number(i32 t, u32 *value) {
  Midi_Track_State &tr = Midi_Track[t];
  u32 v = 0;
  for (int i = 0; i < 4; i++) {
    if (tr.Pointer >= tr.End) return false;
    u8 b = Image[tr.Pointer++];
    // Each byte adds seven bits, high ones first, and a set top bit means another follows: 0x81
    // 0x48 gives 1 * 128 + 72 = 200.
    v = v << 7 | (b & 0x7F);
    if (!(b & 0x80)) {
      *value = v;
      return true;
    }
  }
  return false;
}

bool read_byte(i32 t, u8 *b) {
  Midi_Track_State &tr = Midi_Track[t];
  if (tr.Pointer >= tr.End) return false;
  *b = Image[tr.Pointer++];
  return true;
}

bool midi_output_mode() { return Music_Mode == 2; }

// A volume of 128 leaves the value as it is and 64 halves it, so 100 becomes 50; the cap at 127
// keeps the result a valid data byte.
u8 scaled(u8 value) { return (u8)std::min<u32>((u32)value * Music_Volume / 128, 127); }

void send(const u8 *bytes, u32 n) {
  if (Midi_Output.send_block) Midi_Output.send_block(bytes, n);
  else if (Midi_Output.send_byte)
    for (u32 i = 0; i < n; i++) Midi_Output.send_byte(bytes[i]);
}

void release_output(i32 channel, i32 note) {
  if (Midi_Output.note_off) Midi_Output.note_off(channel, note);
}

void reset_output() {
  if (Midi_Output.reset) Midi_Output.reset();
}

u32 game_ticks(u64 midi_ticks) {
  // Midi_Tick_Step has 16 fraction bits. The result is rounded down, so a gap shorter than one
  // game tick gives 0 and the next event follows in the same tick.
  u64 t = midi_ticks * Midi_Tick_Step >> 16;
  // The product above has wrapped when this test holds, so it is replaced by the longest possible
  // wait.
  if (Midi_Tick_Step && midi_ticks > UINT64_MAX / Midi_Tick_Step) t = UINT32_MAX;
  return (u32)std::min<u64>(t, UINT32_MAX);
}

i32 earliest_track() {
  i32 best = -1;
  // On equal times the lower track number wins, which keeps the order of simultaneous events
  // fixed.
  for (i32 t = 0; t < (i32)Nof_Midi_Track; t++)
    if (!Track_Ended[t] && (best < 0 || Midi_Track[t].Next_Time < Midi_Track[best].Next_Time)) best = t;
  return best;
}

void add_delta(i32 t) {
  u32 delta;
  if (!read_number(t, &delta)) {
    end_track(t);
    return;
  }
  // The delta counts from the track's own last event, not from when it was played, so playing late
  // doesn't shift the track. The cap keeps a live track below the mark for an ended one.
  u64 next = Midi_Track[t].Next_Time + delta;
  Midi_Track[t].Next_Time = std::min<u64>(next, MIDI_TRACK_ENDED - 1);
}

void release_all_notes() {
  for (Midi_Channel_State &c : Midi_Channel)
    if (c.Sounding) {
      c.Sounding = 0;
      release_output(c.Output_Channel, c.Note);
    }
  reset_output();
}

// One event of track t at its pointer; false when the track ends.
bool handle_event(i32 t) {
  Midi_Track_State &tr = Midi_Track[t];
  u8 status;
  if (!read_byte(t, &status)) return false;
  if (status >= 0x80) {
    tr.Running_Status = status;
  } else {
    // After a system or meta event the stored status is 0xF0 or above, so a bare data byte there
    // ends the track.
    if (tr.Running_Status < 0x80 || tr.Running_Status >= 0xF0) return false;   // no status to run on
    // The byte read was already the first data byte, so it is put back for the code below.
    tr.Pointer--;
    status = tr.Running_Status;
  }
  if (status == 0xF0 || status == 0xF7) {
    u32 n;
    if (!read_number(t, &n) || n > tr.End - tr.Pointer) return false;
    if (midi_output_mode()) send(Image + tr.Pointer, n);
    tr.Pointer += n;
    return true;
  }
  if (status == 0xFF) {
    u8 type;
    u32 n;
    if (!read_byte(t, &type)) return false;
    if (type == 0x2F) {
      tr.Pointer -= 2;   // the pointer stays on the event
      return false;
    }
    if (!read_number(t, &n) || n > tr.End - tr.Pointer) return false;
    // The three bytes are microseconds per quarter note: 500000 gives a tempo of 120. Zero is
    // ignored because it can't be divided by. The new step already applies to the wait that
    // follows this event.
    if (type == 0x51 && n >= 3) {
      u32 m = (u32)Image[tr.Pointer] << 16 | (u32)Image[tr.Pointer + 1] << 8 | Image[tr.Pointer + 2];
      if (m) {
        Midi_Tempo = 60000000u / m;
        update_midi_tick_step();
      }
    }
    tr.Pointer += n;
    return true;
  }
  if (status >= 0xF0) return false;   // an unknown status
  u8 kind = status & 0xF0, channel = status & 0x0F;
  // Program changes and channel pressure carry one data byte, the other channel messages two.
  u32 data_bytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
  if (data_bytes > tr.End - tr.Pointer) return false;
  u8 msg[3] = {status, Image[tr.Pointer], data_bytes == 2 ? Image[tr.Pointer + 1] : (u8)0};
  tr.Pointer += data_bytes;
  if (midi_output_mode()) {
    if (kind == 0x90 || kind == 0xA0) msg[2] = scaled(msg[2]);
    if (kind == 0xD0) msg[1] = scaled(msg[1]);
    // Program changes on channel 9 are consumed without being sent; on the other channels
    // controller 124 goes out first.
    if (kind == 0xC0) {
      if (channel == 9) return true;
      u8 cc[3] = {(u8)(0xB0 | channel), 124, 0};
      send(cc, 3);
    }
    send(msg, 1 + data_bytes);
    return true;
  }
  switch (kind) {
    // The release velocity is replaced by 0, so midi_note treats a note-off and a note-on with
    // velocity 0 alike.
    case 0x80: midi_note(channel, msg[1], 0); break;
    case 0x90: midi_note(channel, msg[1], msg[2]); break;
    case 0xA0:
    case 0xD0: {
      u8 out[3] = {msg[0], msg[1], msg[2]};
      if (kind == 0xA0) out[2] = scaled(out[2]);
      else out[1] = scaled(out[1]);
      send(out, 1 + data_bytes);
      break;
    }
    default: break;   // controllers, pitch bends and programs are skipped
  }
  return true;
}

}  // namespace

void clear_midi_channels() {
  memset(Midi_Channel, 0, sizeof Midi_Channel);
  Nof_Stacked_Notes = 0;
  Sounding_Note = -1;
}

// Spreads the percussion notes over output channels 6 to 10. Notes not listed fall through to 6,
// so 36 gives 6 while 42 gives 10.
i32 midi_drum_channel(i32 note) {
  switch (note) {
    case 37: case 39: case 42: case 44: case 46: case 53: case 54: return 10;
    case 38: case 40: return 7;
    case 41: case 43: case 45: case 47: case 48: case 50: case 56: return 8;
    case 49: case 51: case 52: case 55: case 57: case 58: case 59: case 80: case 81: return 9;
    default: break;
  }
  if ((note >= 60 && note <= 70) || (note >= 76 && note <= 79)) return 8;
  if (note >= 71 && note <= 75) return 9;
  return 6;
}

const char *midi_error_text(u32 error) {
  switch (error) {
    case 0: return "no error";
    case 1: return "it cannot be opened";
    case 2: return "it is too large";
    case 4: return "it is not a MIDI file";
    default: return "it is refused";
  }
}

const u8 *load_midi_file(const char *name) {
  Midi_Error = 0;
  Midi_File_Cut = 0;
  Image = nullptr;
  Midi_Image_Size = 0;
  FILE *f = name ? open_data_file(name, "rb") : nullptr;
  if (!f) {
    Midi_Error = 1;
    return nullptr;
  }
  long size = -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  fseek(f, 0, SEEK_SET);
  // Checked before reading so that the file can't overrun the music buffer. A failed seek leaves
  // size at -1 and is refused here too.
  if (size < 0 || size > (long)MUSIC_BUFFER_BYTES) {
    fclose(f);
    Midi_Error = 2;
    return nullptr;
  }
  // Must come before the read, which overwrites whatever the music buffer held.
  empty_sound_slot(0);   // the image takes the music buffer
  u8 *buffer = music_buffer_start();
  size_t got = fread(buffer, 1, (size_t)size, f);
  fclose(f);
  // 14 bytes is the smallest header: an 8-byte chunk head and 6 bytes of data. The returned image
  // stays in the music buffer, so the caller must not free it.
  if (got != (size_t)size || size < 14 || memcmp(buffer, "MThd", 4) != 0) {
    Midi_Error = 4;
    return nullptr;
  }
  Image = buffer;
  Midi_Image_Size = (u32)size;
  return Image;
}

void read_midi_header(const u8 *image) {
  Image = image;
  Nof_Midi_Track = 0;
  if (!image || Midi_Image_Size < 14) {
    Midi_Error = 4;
    return;
  }
  Midi_Header_Length = be32(image + 4);
  u32 tracks = be16(image + 10);
  u32 division = be16(image + 12);
  // A set top bit means the file counts time in frames instead of quarter notes, which the tempo
  // arithmetic here can't use.
  if (division == 0 || (division & 0x8000)) {   // no ticks per quarter note
    Midi_Error = 4;
    return;
  }
  Midi_Division = division;
  // Held in 64 bits because the lengths come from the file and could overflow 32 bits when added
  // up.
  u64 at = 8 + (u64)Midi_Header_Length;
  bool cut = false;
  u32 whole = 0;
  for (u32 t = 0; t < tracks && t < (u32)MAX_MIDI_TRACKS; t++) {
    Midi_Track_State &tr = Midi_Track[t];
    Nof_Midi_Track = t + 1;
    Track_Ended[t] = false;
    tr.Next_Time = 0;
    if (at + 8 > Midi_Image_Size) {
      tr.Pointer = tr.End = Midi_Image_Size;
      end_track((i32)t);
      cut = true;
      break;
    }
    u64 length = be32(image + at + 4);
    tr.Pointer = (u32)(at + 8);
    tr.End = (u32)std::min<u64>(at + 8 + length, Midi_Image_Size);
    // A track whose data runs past the image is ended at once, not played in part. The next pass
    // then finds no room for a chunk head and leaves the loop.
    if (at + 8 + length > Midi_Image_Size) {
      end_track((i32)t);
      at = Midi_Image_Size;
      cut = true;
      continue;
    }
    whole++;
    at += 8 + length;
    u32 delta;
    if (!read_number((i32)t, &delta) || tr.Pointer >= tr.End) {
      end_track((i32)t);
      continue;
    }
    tr.Next_Time = delta;
    tr.Running_Status = Image[tr.Pointer];
  }
  // Played as far as it is whole.
  Midi_File_Cut = cut ? 1 : 0;
  if (cut) debug_log("MIDI file cut short: %lu of its %lu tracks are whole", (unsigned long)whole,
                     (unsigned long)tracks);
  Midi_Song_Time = 0;
  Midi_Song_Finished = 0;
  End_Reached = false;
}

void scan_midi_tempo(const u8 *image) {
  // Relies on read_midi_header having set the header length and the end of the first track.
  if (!image || Nof_Midi_Track == 0) return;
  u32 p = 8 + Midi_Header_Length + 8;
  u32 end = Midi_Track[0].End;
  bool tempo = false, signature = false;
  // Looks for the marker bytes themselves instead of stepping through events, and stops once it
  // has the first tempo and the first time signature.
  for (; p + 2 < end && !(tempo && signature); p++) {
    if (image[p] != 0xFF) continue;
    if (image[p + 1] == 0x51 && !tempo && p + 5 < end) {
      u32 m = (u32)image[p + 3] << 16 | (u32)image[p + 4] << 8 | image[p + 5];
      if (m) Midi_Tempo = 60000000u / m;
      tempo = true;
    } else if (image[p + 1] == 0x58 && !signature && p + 4 < end) {
      Midi_Numerator = image[p + 3];
      u32 d = image[p + 4];
      // The file stores the lower number as a power of two: for 6/8 it holds 3, and the unit
      // becomes 1 << 2 = 4.
      Midi_Beat_Unit = d >= 1 && d <= 16 ? 1u << (d - 1) : 1;
      signature = true;
    }
  }
  update_midi_tick_step();
}

// Tempo counts quarter notes whatever the time signature.
void update_midi_tick_step() {
  if (Midi_Division == 0 || Midi_Tempo == 0) return;
  // With 96 ticks per quarter note and tempo 120 the step is 31061, about 0.474 game ticks per
  // MIDI tick, so a quarter note lasts about 45.5. The lower limit of 1 keeps time from standing
  // still.
  u64 step = 5460ull * 65536 / Midi_Division / Midi_Tempo;
  Midi_Tick_Step = (u32)std::clamp<u64>(step, 1, UINT32_MAX);
}

// A result of 0 means either that another event is due now or that the song is over, so the caller
// must check Midi_Song_Finished as well.
u32 midi_next_event() {
  if (End_Reached) {
    release_all_notes();
    Midi_Song_Time = Song_End_Time;
    Midi_Song_Finished = 1;
    return 0;
  }
  i32 t = earliest_track();
  if (t < 0) {
    Midi_Song_Finished = 1;
    return 0;
  }
  if (Midi_Track[t].Next_Time >= Song_End_Time) {
    u32 wait = game_ticks(Song_End_Time - std::min(Midi_Song_Time, Song_End_Time));
    End_Reached = true;
    return wait;
  }
  Midi_Song_Time = Midi_Track[t].Next_Time;
  // The next delta is read only after the event, since it follows the event's data in the track.
  if (handle_event(t)) add_delta(t);
  else end_track(t);
  i32 next = earliest_track();
  if (next < 0) {
    Midi_Song_Finished = 1;
    return 0;
  }
  u64 at = std::min(Midi_Track[next].Next_Time, Song_End_Time);
  return game_ticks(at - std::min(at, Midi_Song_Time));
}

void midi_note(i32 channel, i32 note, i32 velocity) {
  if (velocity != 0 || channel < 0 || channel > 15) return;
  if (Music_Mode == 1) {
    if (channel == 9) {
      release_output(midi_drum_channel(note), note);
      return;
    }
    // The note may be sounding on a different entry from its own channel's, so the others are
    // searched by source channel and note.
    i32 c = Midi_Channel[channel].Note == note && Midi_Channel[channel].Sounding ? channel : -1;
    for (i32 i = 0; i < 16 && c < 0; i++)
      if (Midi_Channel[i].Sounding && Midi_Channel[i].Source_Channel == channel && Midi_Channel[i].Note == note) c = i;
    if (c < 0) return;
    Midi_Channel[c].Sounding = 0;
    release_output(Midi_Channel[c].Output_Channel, note);
  } else if (Music_Mode == 5) {
    if (channel == 9) return;
    // One note sounds at a time in this mode and the interrupted ones wait on a stack. Releasing
    // the sounding note brings back the latest one waiting, or resets the output if there is none.
    if (note == Sounding_Note && Midi_Channel[channel].Program == Sounding_Instrument) {
      if (Nof_Stacked_Notes == 0) {
        Sounding_Note = -1;
        reset_output();
        return;
      }
      Nof_Stacked_Notes--;
      Sounding_Note = Note_Stack[Nof_Stacked_Notes][0];
      Sounding_Instrument = Note_Stack[Nof_Stacked_Notes][1];
      if (Voice_Pending == 0 && Music_Volume != 0 && Midi_Output.note_on)
        Midi_Output.note_on(0, Sounding_Note, 127);
      return;
    }
    // A waiting note that is released leaves the stack, or it would be brought back later. The
    // entries above it move down, keeping their order.
    for (i32 i = 0; i < Nof_Stacked_Notes; i++)
      if (Note_Stack[i][0] == note) {
        memmove(Note_Stack[i], Note_Stack[i + 1], sizeof Note_Stack[0] * (size_t)(Nof_Stacked_Notes - i - 1));
        Nof_Stacked_Notes--;
        break;
      }
  }
}

void midi_start() {
  Midi_Song_Time = 0;
  Midi_Song_Finished = 0;
  End_Reached = false;
  for (Midi_Channel_State &c : Midi_Channel) c.Held = 0;
  Nof_Stacked_Notes = 0;
  Sounding_Note = -1;
  // The tracks are not rewound here, so they must already be at their start. The first event waits
  // for its own delta time.
  i32 t = earliest_track();
  Wait_Ticks = t < 0 ? 0 : game_ticks(std::min(Midi_Track[t].Next_Time, Song_End_Time));
}

void midi_pause() {
  for (Midi_Channel_State &c : Midi_Channel) c.Held = 0;
  release_all_notes();
}

void midi_rewind() {
  if (!Image) return;
  // Playback moves the track pointers, so the header is parsed again to put them back. With no
  // wait set, the next tick handles the first event at once.
  read_midi_header(Image);
  Midi_Song_Time = 0;
  Wait_Ticks = 0;
}

void music_tick() {
  if (!(Music_Mode == 1 || Music_Mode == 2 || Music_Mode == 5 || Music_Mode == 6) || Music_Playing != 1) return;
  // A wait of 3 returns on two ticks and plays on the third.
  if (Wait_Ticks > 0 && --Wait_Ticks > 0) return;
  // The limit bounds the work of one tick when many events have no wait between them; the
  // remainder continues on the next tick because Wait_Ticks is still 0.
  for (i32 n = 0; n < MAX_MIDI_EVENTS_PER_TICK && !Midi_Song_Finished; n++) {
    u32 wait = midi_next_event();
    if (wait != 0) {
      Wait_Ticks = wait;
      break;
    }
  }
  if (!Midi_Song_Finished) return;
  if (Music_Continuous == MUSIC_CONTINUOUS) music_schedule_restart();
  else music_stop(0);
}
