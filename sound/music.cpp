/*
 * Controls the music and loads the set of sound effects into slot groups. A piece is named and
 * loaded by music_load, started through rewind_music and play_music, and then kept going by
 * sound_background_task, which must be called regularly to refill the streaming ring and to start
 * continuous music again. Most entry points act by Music_Mode and do nothing while it is 0, so a
 * mode has to be set before a name or a volume takes effect. music_stop clears Music_Continuous,
 * so code that wants the music to return sets that flag after stopping or rewinding.
 */
#include "sound/music.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/angles.h"
#include "graphics/messages.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "game/gameloop.h"
#include "sound/channels.h"
#include "sound/dsound.h"
#include "sound/midi.h"
#include "sound/mixer.h"
#include "sound/slots.h"
#include "game/neighbours.h"
#include "ui/neighbours.h"
#include "ui/pilot.h"

// 0 is off, 3 plays a wave through slot 0, and 1, 2, 5 and 6 go to the MIDI sequencer.
u32 Music_Mode = 0;
u32 Midi_Available = 0;
u32 Music_Volume = 127;
char Music_Name[48];
// 1 is paused, 2 is stopped or loaded, 3 is playing. music_continue acts only on 1.
u32 Music_Status = 2;
u32 Music_Playing = 0;
u32 Music_Continuous = 0;
Next_Music_Fn Next_Music_Callback = nullptr;
u32 Music_Restart_Delay = 0;
// A Game_Time value, compared by signed difference in sound_background_task.
u32 Music_Restart_Time = 0;
u32 Stream_End_Reached = 0;
// Bytes of silence still to be written into the ring after the end of the file.
i32 Silence_Left = 0;
u32 Previous_Sound_Mode = 0;

const char Music_Table[NOF_MUSIC][20] = {"music\\intro",   "music\\briefing", "music\\menu",   "music\\battle1",
                                         "music\\battle2", "music\\battle3",  "music\\battle4"};

i32 Engine_Sound_First, Weapon_Sound_First, Hit_Sound_First, Explosion_Sound_First;
i32 Weapon_Change_Sound, Click_Sound, Game_Key_Sound, Button_Sound, Menu_Select_Sound;

// The order is fixed by load_sound_set, which walks the groups by count: 8 engine, 24 weapon, 6
// hit and 5 explosion entries, then 5 single sounds. An entry added or removed must be matched in
// those counts, or later sounds shift.
const Sound_Set_Entry Sound_Set_Table[] = {
  {"MOTEUR1", 4}, {"MOT12", 4}, {"MOT13", 4}, {"MOT14", 4}, {"MOTEUR2", 4}, {"MOTEUR3", 4}, {"MOT04", 4},
  {"MOT05", 4},
  {"sucker01", 2}, {"weap2", 2}, {"rotpl2", 2}, {"mpl01a", 2}, {"weap3", 2}, {"weap5", 2}, {"drone2b", 2},
  {"lazer10b", 2}, {"rotpl4", 2}, {"shoot2", 2}, {"shot01", 2}, {"NOSOUND", 2}, {"NOSOUND", 2}, {"buffer", 2},
  {"weapon1", 2}, {"NOSOUND", 2}, {"NOSOUND", 2}, {"w30", 2}, {"weap8", 2}, {"plasma1a", 2}, {"weap9", 2},
  {"NOSOUND", 2}, {"NOSOUND", 2}, {"NOSOUND", 2},
  {"hit1", 2}, {"hit2", 2}, {"hit3", 2}, {"hit4", 2}, {"hit5", 2}, {"hit6", 2},
  {"EXP01", 2}, {"EXP02", 2}, {"EXP12", 2}, {"EXP19", 2}, {"EXP20", 2},
  {"but36", 1}, {"but36", 1}, {"but36", 1}, {"but00", 1}, {"but03", 1},
  {nullptr, 0},
};
constexpr i32 Nof_Set_Entries = sizeof Sound_Set_Table / sizeof Sound_Set_Table[0] - 1;
Sound_Group Sound_Set_Groups[Nof_Set_Entries];

namespace {

bool music_on() { return Music_Mode != 0; }
bool midi_mode() { return Music_Mode == 1 || Music_Mode == 2 || Music_Mode == 5 || Music_Mode == 6; }

void set_music_name(const char *name) {
  // Copying the buffer onto itself with strncpy would be undefined, and reload_music passes
  // Music_Name itself.
  if (name == Music_Name) return;   // a reload names the music loaded last
  strncpy(Music_Name, name ? name : "", sizeof Music_Name - 1);
  Music_Name[sizeof Music_Name - 1] = 0;
}

void close_music_stream() {
  Sound_Slot_Record *s = &Sound_Slot[0];
  if (s->Stream_File) {
    // The guard covers both the close and the clearing of the pointer, so code holding it never
    // sees a closed file in the slot.
    Mixer_Guard guard;
    fclose(s->Stream_File);
    s->Stream_File = nullptr;
  }
}

void rewind_music() {
  Music_Playing = 0;
  Music_Status = 2;
  // For a wave, rewinding means loading it again, which also runs music_stop and so clears
  // Music_Continuous.
  if (Music_Mode == 3) reload_music();
  else if (midi_mode()) midi_rewind();
}

void play_music() {
  if (Music_Mode == 3) {
    i32 f[2] = {2000, 2000}, p[2] = {0, 0}, v[2] = {(i32)Music_Volume, (i32)Music_Volume};
    // Slot 0 is started as a loop because a streamed piece uses its data as a ring that the mixer
    // goes round while stream_music refills it.
    start_sound_loop(0, f, p, v, 0);
  } else if (midi_mode()) {
    midi_start();
  }
  Music_Status = 3;
  Stream_End_Reached = 0;
  Music_Playing = 1;
}

void take_next_name() {
  if (Next_Music_Callback) {
    const char *name = Next_Music_Callback();
    if (name) set_music_name(name);
  }
}

}  // namespace

// Continuous music waits five seconds and a random part before the next piece.
void music_schedule_restart() {
  // music_stop has to come first, since it clears the flag set on the next line. With a delay of
  // 2,730 the wait is 455 ticks plus a random part of up to 2,730.
  music_stop(0);
  Music_Continuous = MUSIC_CONTINUOUS;
  Music_Restart_Time = Game_Time.load() + (u32)random_between(0, (i32)Music_Restart_Delay) + MUSIC_RESTART_PAUSE;
}

namespace {

bool Music_Cut_Said = false;

void stream_music() {
  Sound_Slot_Record *s = &Sound_Slot[0];
  u32 length = s->Length.load();
  if (length == 0) return;
  if (s->Stream_Fill >= length) s->Stream_Fill = 0;
  // Positions advance 1024 for each 2-byte sample, so dividing by 512 gives a byte offset in the
  // ring.
  u32 p = (u32)s->Position[0].load(std::memory_order_relaxed) / 512;
  u32 fill = s->Stream_Fill;
  // Equal offsets count as no free space, so unplayed data is not overwritten. With a length of
  // 131,072, p at 10,000 and fill at 50,000, 91,071 bytes are free and one chunk may be written.
  i64 free_space = p >= fill ? (i64)p - fill : (i64)p + length - 1 - fill;
  if (free_space <= (i64)STREAM_CHUNK_BYTES) return;
  // A write stops at the end of the ring, and the next call goes on from its start, so the copy
  // never has to be split.
  i64 n = std::min<i64>(length - fill, STREAM_CHUNK_BYTES);
  u8 *ring = (u8 *)s->Data.load();
  if (!ring) return;
  // The file is read outside the guard; the copy into the ring, which the
  // mixer reads on the timer thread, inside it.
  static u8 chunk[STREAM_CHUNK_BYTES];
  if (Stream_End_Reached == 0) {
    n = std::min<i64>(n, (i64)s->Stream_Total - s->Stream_Read);
    if (n <= 0) return;
    if (fread(chunk, 1, (size_t)n, s->Stream_File) != (size_t)n) {
      // Played as far as it is whole; said once a load.
      if (!Music_Cut_Said) debug_log("The music '%s' is cut short: it ends after %lu of its %lu bytes", Music_Name,
                                     (unsigned long)s->Stream_Read, (unsigned long)s->Stream_Total);
      Music_Cut_Said = true;
      music_stop(0);
      return;
    }
    {
      Mixer_Guard guard;
      memcpy(ring + fill, chunk, (size_t)n);
    }
    s->Stream_Read += (u32)n;
    if (s->Stream_Read >= s->Stream_Total) {
      s->Stream_Read = 0;
      Stream_End_Reached = 1;
      // One whole ring of silence must follow the file: once that much has been written, the play
      // position has passed the last bytes of the music.
      Silence_Left = (i32)length;
    }
    s->Stream_Fill = (u32)((fill + n) % length);
  } else {
    if (n <= 0) return;
    {
      Mixer_Guard guard;
      memset(ring + fill, 0, (size_t)n);
    }
    s->Stream_Fill = (u32)((fill + n) % length);
    Silence_Left -= (i32)n;
    if (Silence_Left <= 0) {
      Silence_Left = 0;
      // music_stop is reached here only for a piece that is not continuous; the other branch stops
      // it too, but sets a time for its return.
      if (Music_Continuous == MUSIC_CONTINUOUS) music_schedule_restart();
      else music_stop(0);
    }
  }
}

}  // namespace

void init_sound() {
  reset_mixer_stream(get_sound_buffer_size());
  // The mode is cleared directly, since music_stop would act on the state of the earlier run.
  Music_Mode = 0;
  Sound_Mode = 0;
  // The music of an earlier start-up in this process is gone with its slots:
  // a later mode change must not reload it by its old name.
  Music_Playing = 0;
  Music_Status = 2;
  Music_Name[0] = 0;
  Music_Volume = 127;
  Music_Continuous = 0;
  Next_Music_Callback = nullptr;
  Music_Restart_Delay = 0;
  Music_Restart_Time = 0;
  Stream_End_Reached = 0;
  Silence_Left = 0;
  Previous_Sound_Mode = 0;
  Low_Latency = 1;
  {
    // Slots are emptied under the guard because the mixer reads them on the timer thread.
    Mixer_Guard guard;
    for (Sound_Slot_Record &s : Sound_Slot) {
      s.State.store(0);
      s.Kind.store(0);
      s.Data.store(nullptr);
      s.Length.store(0);
      if (s.Stream_File) fclose(s.Stream_File);
      s.Stream_File = nullptr;
      s.Name[0] = 0;
    }
  }
  clear_midi_channels();
  reset_sound_slots();
}

void set_music_mode(i32 mode) {
  if (mode < 0 || mode > 6 || (Midi_Available == 0 && mode != 3)) {
    Music_Mode = 0;
    return;
  }
  if (mode == 0 || (u32)mode == Music_Mode) return;
  // Saved now because music_stop clears it. The stop must also come before the mode changes, as it
  // chooses between wave and MIDI by the old mode.
  u32 was_playing = Music_Playing;
  music_stop(0);
  Music_Mode = (u32)mode;
  if (was_playing) {
    reload_music();
    music_start_with_next(0, Next_Music_Callback, Music_Restart_Delay);
  }
}

void music_load(const char *name) {
  if (!music_on()) return;
  set_music_name(name);
  music_stop(0);
  Music_Cut_Said = false;
  if (Music_Mode == 3) {
    // The slot is emptied first, so a null Data after the load means that this wave failed, not
    // that an older one is left.
    empty_sound_slot(0);
    load_wave_into_slots(0, Music_Name, 1);
    // Music whose wave did not load cannot be played again and again.
    if (Sound_Slot[0].Data.load() == nullptr) Music_Continuous = 0;
  } else if (midi_mode()) {
    const u8 *image = load_midi_file(Music_Name);
    if (!image) {
      if (Midi_Error == 1) report_load_error(Music_Name);
      else report_damaged_file(Music_Name, midi_error_text(Midi_Error));
      // A MIDI file that cannot be loaded sets Quit_Flag, while a wave that fails just leaves slot
      // 0 empty.
      Quit_Flag = 1;
    } else {
      read_midi_header(image);
      scan_midi_tempo(image);
    }
  }
  Music_Status = 2;
}

void reload_music() {
  if (Music_Name[0]) music_load(Music_Name);
}

void music_start(i32) {
  if (!music_on()) return;
  rewind_music();
  Music_Continuous = 0;
  play_music();
}

void music_start_continuous(i32 x) { music_start_with_next(x, nullptr, 0); }

void music_start_with_next(i32, Next_Music_Fn callback, u32 delay) {
  if (!music_on()) return;
  Next_Music_Callback = callback;
  Music_Restart_Delay = delay;
  // The name is taken before the rewind, so that in wave mode the reload fetches the new piece.
  // Music_Continuous is set after it, because the reload clears the flag.
  take_next_name();
  rewind_music();
  Music_Continuous = Sound_Slot[0].Data.load() || midi_mode() ? MUSIC_CONTINUOUS : 0;
  play_music();
}

void music_pause(i32) {
  if (!music_on()) return;
  Music_Playing = 0;
  if (Music_Status != 3) return;
  if (Music_Mode == 3) pause_sound(0, 0);
  else if (midi_mode()) midi_pause();
  Music_Status = 1;
}

void music_continue(i32) {
  if (!music_on() || Music_Status != 1) return;
  if (Music_Mode == 3) {
    resume_sound(0, 0);
    Music_Status = 3;
    Music_Playing = 1;
  } else if (midi_mode()) {
    // MIDI music goes back through play_music, whose call of midi_start sets the song time to 0.
    Music_Status = 2;
    play_music();
  }
}

void music_stop(i32) {
  if (!music_on()) return;
  if (Music_Mode == 3) {
    close_music_stream();
    stop_sound(0, 0);
  } else if (midi_mode()) {
    midi_pause();
  }
  Music_Continuous = 0;
  Music_Playing = 0;
  Music_Status = 2;
}

void set_music_volume(i32 volume) {
  if (!music_on()) return;
  Music_Volume = (u32)std::clamp(volume, 0, 127);
  // A wave already playing is changed at once; otherwise the stored volume is used by the next
  // play_music.
  if (Music_Mode == 3 && Sound_Slot[0].Data.load() && Music_Playing == 1)
    set_sound_both_sides(0, 2000, (i32)Music_Volume);
}

void set_music_tempo(i32) {
  if (!music_on() || Music_Mode == 3) return;
  update_midi_tick_step();
}

i32 is_music_wave_playing() { return is_sound_playing(0); }

void load_sound_set(i32 mode) {
  // Only the low 16 bits count: 0x10001 is taken as mode 1.
  mode = (i32)(i16)mode;
  if (mode < 0 || mode > 2 || Sound_On != 1) {
    Sound_Mode = 0;
    Previous_Sound_Mode = 0;
    return;
  }
  Previous_Sound_Mode = Sound_Mode;
  Sound_Mode = (u32)mode;
  // Asking for the mode already loaded skips the reload and just reads the first slots again.
  if (mode != 0 && (u32)mode != Previous_Sound_Mode) {
    stop_all_sounds();
    Two_Voice_Loop_Slot = Two_Voice_Once_Slot = -1;
    reset_sound_slots();
    for (i32 i = 0; i < Nof_Set_Entries; i++) {
      i32 copies = Sound_Set_Table[i].copies;
      i32 first = Next_Group_Slot;
      if (first > NOF_SOUND_SLOTS - copies) {
        // A Last of -1 marks an empty group. Next_Group_Slot stays put, so with two slots left a
        // group of 4 is passed over but a later group of 2 still fits.
        Sound_Set_Groups[i] = {0, -1, copies};
        continue;
      }
      // A wave that fails keeps its slots, empty, so later sounds keep
      // their places and no effect plays the music's slot.
      if (load_wave_group(Sound_Set_Table[i].name, copies) == 0) Next_Group_Slot += copies;
      Sound_Set_Groups[i] = {first, first + copies - 1, copies};
    }
    debug_log("Total Wave memory used = %ld ", (long)(Wave_Memory_Next - wave_pool_start()));
  }
  // The groups begin at entries 0, 8, 32 and 38, and the single sounds at 43. If the first slot is
  // 8 and everything fits, engines start at slot 8 and weapons at 8 + 8 x 4 = 40.
  i32 g = 0;
  Engine_Sound_First = Sound_Set_Groups[g].First;
  g += NOF_ENGINE_SOUNDS;
  Weapon_Sound_First = Sound_Set_Groups[g].First;
  g += NOF_WEAPON_SOUNDS;
  Hit_Sound_First = Sound_Set_Groups[g].First;
  g += NOF_HIT_SOUNDS;
  Explosion_Sound_First = Sound_Set_Groups[g].First;
  g += NOF_EXPLOSION_SOUNDS;
  Weapon_Change_Sound = Sound_Set_Groups[g++].First;
  Click_Sound = Sound_Set_Groups[g++].First;
  Game_Key_Sound = Sound_Set_Groups[g++].First;
  Button_Sound = Sound_Set_Groups[g++].First;
  Menu_Select_Sound = Sound_Set_Groups[g++].First;
  Previous_Sound_Mode = Sound_Mode;
}

void apply_sound_options() {
  Pilot.Sound_Mode = 1;
  load_sound_set((i32)Pilot.Sound_Mode);
  // The mode is set before the volume, because set_music_volume returns at once while music is
  // off. A setting of 80 percent becomes 80 x 127 / 100 = 101.
  set_music_mode((i32)Pilot.Music_Mode);
  set_music_volume((i32)(Pilot.Music_Volume * 127 / 100));
  set_master_volume((i32)(Pilot.Sound_Volume * 127 / 100));
  if (Net_Game_State == 3) restart_sound_channels();
}

// The menu music already playing goes on; otherwise it starts again, and
// comes back 2,730 ticks after each end.
void start_menu_music() {
  if (Music_Mode == 3 && Music_Playing == 1 && strcmp(Music_Name, Music_Table[2]) == 0) return;
  music_stop(0);
  set_music_volume((i32)(Pilot.Music_Volume * 127 / 100));
  music_load(Music_Table[2]);
  // The null callback keeps the same piece, and 2730 is the upper bound of the random part in
  // music_schedule_restart, added to its fixed pause.
  music_start_with_next(0, nullptr, 2730);
}

void sound_background_task() {
  Sound_Slot_Record *s = &Sound_Slot[0];
  if (s->State.load() != 1 && Music_Continuous == MUSIC_CONTINUOUS &&
      (i32)(Game_Time.load() - Music_Restart_Time) >= 0) {
    take_next_name();
    music_start(0);
    // music_start has just cleared the flag. It is set again only if there is something to play,
    // so a wave that failed is not loaded anew on each call.
    if (s->Data.load() || midi_mode()) Music_Continuous = MUSIC_CONTINUOUS;
  }
  if (s->State.load() == 1 && s->Stream_File) stream_music();
}
