/*
 * Builds small MIDI files in memory, writes them to disk and checks how they are loaded, timed and
 * played. Header and tempo tests call load_midi_file, read_midi_header and scan_midi_tempo
 * directly, in that order. Playback tests go through Midi::play and then call music_tick by hand,
 * while record collects the output messages in Sent. The tempo, the error code and the playing
 * flag are globals shared with the player, so SetUp puts the output, tempo and division into a
 * known state.
 */
#include <string>
#include <vector>

#include "sound/midi.h"
#include "sound/music.h"
#include "sound_fixture.h"

namespace {

// Gives the low n bytes of v, highest byte first, as MIDI files store numbers: be(96, 2) is 0x00,
// 0x60.
std::vector<u8> be(u32 v, int n) {
  std::vector<u8> out;
  for (int i = n - 1; i >= 0; i--) out.push_back((u8)(v >> (8 * i)));
  return out;
}

// Joins a format 1 header and one MTrk chunk per track. A declared count of 0 means the real
// number of tracks, and the chunk lengths come from the track data, so a test that wants a bad
// length has to cut the result.
std::vector<u8> midi_file(const std::vector<std::vector<u8>> &tracks, u32 division = 96, u32 declared = 0) {
  std::vector<u8> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  auto n = be(declared ? declared : (u32)tracks.size(), 2), d = be(division, 2);
  f.insert(f.end(), n.begin(), n.end());
  f.insert(f.end(), d.begin(), d.end());
  for (const auto &t : tracks) {
    f.insert(f.end(), {'M', 'T', 'r', 'k'});
    auto len = be((u32)t.size(), 4);
    f.insert(f.end(), len.begin(), len.end());
    f.insert(f.end(), t.begin(), t.end());
  }
  return f;
}

// A delta time of 0 followed by the end-of-track meta event.
const std::vector<u8> End_Of_Track = {0x00, 0xFF, 0x2F, 0x00};

std::vector<u8> with_end(std::vector<u8> t) {
  t.insert(t.end(), End_Of_Track.begin(), End_Of_Track.end());
  return t;
}

// Lives outside the fixture because the output takes a plain function, which has no test object to
// store into. The bytes are copied, so Sent does not depend on the sender's buffer.
std::vector<std::vector<u8>> Sent;
void record(const u8 *b, u32 n) { Sent.emplace_back(b, b + n); }

class Midi : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    Sent.clear();
    Midi_Output = {nullptr, nullptr, record, nullptr, nullptr};
    Midi_Available = 1;
    // The tempo test leaves 120 in this global, and the timing test counts on 240 for a file
    // without a tempo event.
    Midi_Tempo = 240;
    Midi_Division = 1;
  }
  // Loads, sets mode 2 (bytes to the output) and starts.
  void play(const std::vector<u8> &file) {
    // A failed ASSERT here returns from play only; the calling test goes on.
    write_bytes("song.mid", file);
    set_music_mode(2);
    music_load("song.mid");
    ASSERT_EQ(Midi_Error, 0u);
    music_start(0);
  }
};

// Each byte carries seven bits, and a set top bit says another follows: 0x81, 0x00 is 1 x 128 + 0
// = 128. A number still going on after four bytes ends the track.
TEST_F(Midi, DeltaTimesReadUpToFourBytes) {
  struct {
    std::vector<u8> number;
    u64 value;
    bool ends;
  } cases[] = {
    {{0x00}, 0, false},           {{0x7F}, 127, false},         {{0x81, 0x00}, 128, false},
    {{0xFF, 0x7F}, 16383, false}, {{0x81, 0x80, 0x00}, 16384, false},
    {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF, false},
    {{0x81, 0x81, 0x81, 0x81, 0x01}, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<u8> t = c.number;
    t.insert(t.end(), {0x90, 60, 100});
    write_bytes("n.mid", midi_file({with_end(t)}));
    const u8 *image = load_midi_file("n.mid");
    ASSERT_NE(image, nullptr);
    read_midi_header(image);
    ASSERT_EQ(Nof_Midi_Track, 1u);
    if (c.ends) EXPECT_EQ(Midi_Track[0].Next_Time, (u64)MIDI_TRACK_ENDED);
    else EXPECT_EQ(Midi_Track[0].Next_Time, c.value);
  }
}

// The signature's 3 means 2^3, an eighth note, yet the beat unit stays 4. 0x07A120 is 500,000
// microseconds, and 60,000,000 / 500,000 gives tempo 120.
TEST_F(Midi, TempoCountsQuarterNotesWhateverTheSignature) {
  // 500,000 microseconds a quarter note, 6/8 time.
  std::vector<u8> t = {0x00, 0xFF, 0x58, 0x04, 6, 3, 24, 8, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  write_bytes("t.mid", midi_file({with_end(t)}, 96));
  const u8 *image = load_midi_file("t.mid");
  ASSERT_NE(image, nullptr);
  read_midi_header(image);
  scan_midi_tempo(image);
  EXPECT_EQ(Midi_Tempo, 120u);
  EXPECT_EQ(Midi_Numerator, 6u);
  EXPECT_EQ(Midi_Beat_Unit, 4u);
  // A quarter note lasts 60 / 120 seconds, 45.5 game ticks, over 96 MIDI ticks.
  EXPECT_EQ(Midi_Tick_Step, (u32)(60.0 * 91 / 120 / 96 * 65536));
}

TEST_F(Midi, UnreadableFilesGiveTheirErrors) {
  std::vector<u8> good = midi_file({with_end({})});
  std::vector<u8> big(250001, 0);
  // The large file starts with a valid song, so only its size can be the reason for error 2.
  std::copy(good.begin(), good.end(), big.begin());
  std::vector<u8> not_midi = good;
  not_midi[0] = 'X';
  struct {
    const char *what;
    std::vector<u8> file;
    u32 error;
  } cases[] = {
    {"too large", big, 2},
    {"not a MIDI file", not_midi, 4},
    {"division 0", midi_file({with_end({})}, 0), 4},
    {"time code", midi_file({with_end({})}, 0xE728), 4},
    {"header alone", {'M', 'T', 'h', 'd'}, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes("bad.mid", c.file);
    const u8 *image = load_midi_file("bad.mid");
    // A null image means the loader itself refused the file; otherwise the header reader has to
    // set the error.
    if (image) read_midi_header(image);
    EXPECT_EQ(Midi_Error, c.error);
  }
  EXPECT_EQ(load_midi_file("missing.mid"), nullptr);
  EXPECT_EQ(Midi_Error, 1u);
}

TEST_F(Midi, EventsOfAllTracksComeInTimeOrderTiesToTheLowerTrack) {
  std::vector<u8> a = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0};    // t 0 and 96
  std::vector<u8> b = {0x00, 0x91, 64, 100, 0x30, 0x81, 64, 0};    // t 0 and 48
  play(midi_file({with_end(a), with_end(b)}, 96));
  std::vector<u32> at_tick;
  // The limit of 200 ticks lets the test fail instead of hanging if the song never ends.
  for (int tick = 0; tick < 200 && Music_Playing; tick++) {
    size_t before = Sent.size();
    music_tick();
    for (size_t i = before; i < Sent.size(); i++) at_tick.push_back((u32)tick);
  }
  ASSERT_EQ(Sent.size(), 4u);
  EXPECT_EQ(Sent[0], (std::vector<u8>{0x90, 60, 99}));   // velocity x 127 / 128
  EXPECT_EQ(Sent[1], (std::vector<u8>{0x91, 64, 99}));
  EXPECT_EQ(Sent[2], (std::vector<u8>{0x81, 64, 0}));
  EXPECT_EQ(Sent[3], (std::vector<u8>{0x80, 60, 0}));
  // Tempo 240 until a tempo event: 96 ticks are a quarter note, 22.75 game ticks.
  u32 step = 5460 * 65536 / 96 / 240;
  // The step is 15,530, so 48 MIDI ticks are 745,440 >> 16 = 11 game ticks for both gaps.
  EXPECT_EQ(at_tick[2] - at_tick[1], 48 * step >> 16);
  EXPECT_EQ(at_tick[3] - at_tick[2], 48 * step >> 16);
  EXPECT_EQ(Music_Playing, 0u);   // the song ended and was played once
}

TEST_F(Midi, BrokenTracksEndAndNothingHangs) {
  struct {
    const char *what;
    std::vector<u8> track;
  } cases[] = {
    {"running status without a status", {0x00, 60, 100}},
    {"unknown status", {0x00, 0xF4, 0x00, 0x90, 60, 100}},
    {"meta past the track", {0x00, 0xFF, 0x01, 0x40, 'a'}},
    {"sysex past the track", {0x00, 0xF0, 0x7F, 1, 2}},
    {"note cut", {0x00, 0x90, 60}},
    {"no end event", {0x00, 0x90, 60, 100}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Sent.clear();
    play(midi_file({c.track}));
    for (int tick = 0; tick < 50 && Music_Playing; tick++) music_tick();
    EXPECT_EQ(Music_Playing, 0u);
  }
  // A track longer than the file ends where the file does.
  std::vector<u8> cut = midi_file({{0x00, 0x90, 60, 100, 0x00, 0x80, 60, 0}});
  // The chunk still declares 8 bytes while 5 are left. The test expects no message at all, not
  // even the first note, whose bytes are complete.
  cut.resize(cut.size() - 3);
  Sent.clear();
  play(cut);
  for (int tick = 0; tick < 50 && Music_Playing; tick++) music_tick();
  EXPECT_EQ(Music_Playing, 0u);
  EXPECT_TRUE(Sent.empty());
}

TEST_F(Midi, ATickHandlesAtMostTenThousandEvents) {
  std::vector<u8> t;
  // All events are due at time 0, so only the limit can split them; the 5,000 left over must come
  // on the next tick and not be lost.
  for (int i = 0; i < 15000; i++) t.insert(t.end(), {0x00, 0xB0, 7, 100});
  play(midi_file({with_end(t)}));
  music_tick();
  EXPECT_EQ(Sent.size(), (size_t)MAX_MIDI_EVENTS_PER_TICK);
  music_tick();
  EXPECT_EQ(Sent.size(), 15000u);
}

TEST_F(Midi, TheDrumMapSendsEachNoteToItsChannel) {
  struct {
    i32 note, channel;
  } cases[] = {{37, 10}, {46, 10}, {38, 7}, {40, 7}, {41, 8}, {60, 8}, {70, 8}, {79, 8},
               {49, 9}, {71, 9}, {75, 9}, {81, 9}, {35, 6}, {82, 6}, {36, 6}};
  for (const auto &c : cases) EXPECT_EQ(midi_drum_channel(c.note), c.channel) << c.note;
}

}  // namespace
