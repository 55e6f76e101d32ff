// The voice slots on a real (headless) sound device: requests, the one
// voice at a time, the expiry of old requests and the race voice files.
#include "fleet/voices.h"

#include <filesystem>

#include "fleet/neighbours.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "sound/slots.h"
#include "sound_fixture.h"
#include "support/random_script.h"
#include "support/recorder.h"
#include "support/world_builder.h"
#include "world/objects.h"

namespace {

// The pattern repeats every 50 samples, between -5000 and 4800, so a voice of any length is
// audible throughout.
std::vector<i16> tone(int n) {
  std::vector<i16> s(n);
  for (int i = 0; i < n; i++) s[i] = (i16)((i % 50) * 200 - 5000);
  return s;
}

// Adds to the sound fixture a game state in which voice requests are accepted. Tests then spoil
// one condition at a time, or ask for voices and step the clock with run_ticks and
// update_voice_slots.
class Voices : public SoundTest {
 protected:
  void SetUp() override {
    // Goes first, since it enters the private folder in which languag0 is then created.
    SoundTest::SetUp();
    open_device(1, 22050, 16);
    std::filesystem::create_directory("languag0");
    snprintf(Language_Folder, sizeof Language_Folder, "languag0\\");
    wb_reset_world();
    Net_Game_State = 3;
    GamLogic = 0;
    Paused = 0;
    // Requests in the first ten seconds are dropped, so 11 is the earliest second at which they
    // are accepted.
    Seconds_Since_Start = 11;
    Current_View = 3;
    for (u32 &v : Pilot_Volumes) v = 100;
    Player_Race = 0;
    build_voice_names();
    clear_voice_slots();
    // A slot's Time holds the tick of its request, with 0 for a free slot, so a request made at
    // tick 0 would look like none. Both clocks are set because run_ticks copies tick_count into
    // Game_Time.
    tick_count = 1000;
    Game_Time = 1000;
  }
  void TearDown() override {
    clear_random_script();
    clear_voice_slots();
    Net_Game_State = 0;
    SoundTest::TearDown();
  }
  static void voice_file(const std::string &name, int samples = 2000) {
    write_bytes("languag0/" + name + ".wav", wave_of(tone(samples)));
  }
  // Lists the plays asked for, in order, including those that failed because their file is
  // missing.
  static std::vector<std::string> played(const Service_Recorder &rec) {
    std::vector<std::string> names;
    for (const Recorded_Call &c : rec.calls_of("play_named_sound")) names.push_back(c.text);
    return names;
  }
  // A unit of slot `slot` with its voice values.
  static i32 unit(i32 slot, i32 voice_volume = 128, i32 frequency = 2200) {
    i32 o = wb_add_object(1, 1, 151);
    Object_Active[o] = 1;
    // Kept in one byte; 255 stands for a unit without a slot.
    Object_Unit_No[o] = (u8)slot;
    // 128 is full volume here, and the requested volume is scaled by this value / 128.
    Object_Voice_Volume[o] = (u8)voice_volume;
    Object_Voice_Frequency[o] = (i16)frequency;
    return o;
  }
};

TEST_F(Voices, MessageNamesFollowThePlayersRace) {
  struct {
    u32 race;
    i32 number;
    const char *name;
  } cases[] = {{0, 0, "V1NOLTU"}, {0, 1, "V1ATTACK"}, {1, 2, "V2EENEMY"}, {2, 3, "V3UNDEST"}, {3, 4, "V4LOWSUP"},
               {0, 5, "V1LOWENE"}, {0, 6, "V1NOUNIT"}, {0, 9, "V1"},      {3, 24, "V4"},      {2, 25, "V3MCOMP"},
               {1, 26, "V2MFAIL"}};
  for (const auto &c : cases) {
    // The race counts from 0 but the name from 1, so race 2 gives "V3". A message without a word
    // of its own, such as 9, gets the prefix alone.
    Player_Race = c.race;
    build_voice_names();
    EXPECT_STREQ(Voice_Message_Name[c.number], c.name) << c.number;
  }
}

TEST_F(Voices, TwoAlertsOfOneTickPlayInSlotOrderOneAfterTheOther) {
  // 22,050 samples at 22,050 Hz last exactly one second.
  voice_file("V1ATTACK", 22050);
  voice_file("V1EENEMY", 500);
  Service_Recorder rec;
  play_voice_message(1, 127);
  play_voice_message(2, 127);
  EXPECT_EQ(Voice_Slot[0].Time, 1000);
  EXPECT_EQ(Voice_Slot[1].Time, 1000);
  update_voice_slots();
  EXPECT_EQ(played(rec), std::vector<std::string>{"languag0\\V1ATTACK"});
  // -1 marks the voice now playing, while a waiting request keeps its tick.
  EXPECT_EQ(Voice_Slot[0].Time, -1);
  // A second of sound lasts 91 ticks: the second voice waits meanwhile.
  run_ticks(40);
  update_voice_slots();
  EXPECT_EQ(played(rec).size(), 1u);
  run_ticks(60);
  // 100 ticks have passed, more than the 91 of the first voice, so this one call both frees the
  // finished slot and starts the next voice.
  update_voice_slots();
  EXPECT_EQ(played(rec), (std::vector<std::string>{"languag0\\V1ATTACK", "languag0\\V1EENEMY"}));
  EXPECT_EQ(Voice_Slot[0].Time, 0) << "the finished voice's slot is free";
  ASSERT_EQ(rec.calls_of("play_named_sound").size(), 2u);
  EXPECT_EQ(rec.calls_of("play_named_sound")[1].args, (std::vector<i32>{2000, 127}));
}

TEST_F(Voices, AVoiceWaitingMoreThan910TicksIsNeverPlayed) {
  // Each voice lasts about 3.4 seconds (309 ticks): the fourth of four
  // requests of one tick would start after 927 ticks.
  voice_file("V1ATTACK", 150000 / 2 - 100);
  Service_Recorder rec;
  for (i32 k = 0; k < 4; k++) play_voice_message(1, 127);
  // The requests are made at tick 1000, and the third voice ends near 1927, past the limit of
  // 1910. Running on to 2400 leaves time for the fourth to start if it had not expired.
  while (Game_Time < 2400) {
    update_voice_slots();
    run_ticks(1);
  }
  EXPECT_EQ(played(rec).size(), 3u);
  for (const Voice_Slot_Record &v : Voice_Slot) EXPECT_EQ(v.Time, 0);
}

TEST_F(Voices, ARaceVoicePlaysOneOfTheVariantsOnDisk) {
  for (const char *v : {"race2D3A", "race2D3B", "race2D3C", "race2D4A", "race1A1B"}) voice_file(v);
  count_race_voices();
  EXPECT_EQ(Race_Voice_Count[1][3][2], 3u);
  EXPECT_EQ(Race_Voice_Count[1][3][3], 1u);
  EXPECT_EQ(Race_Voice_Count[0][0][0], 0u) << "variant A is missing: B is not counted";
  EXPECT_EQ(Race_Voice_Count[1][3][0], 0u);
  i32 u = unit(3, 64, 2500);
  // The scripted value 1 picks the second of three variants, B.
  script_random_values({1});
  Service_Recorder rec;
  // The -1 asks for a random variant; 0 or more names one.
  play_race_voice(1, u, 2, -1, 127);
  EXPECT_STREQ(Voice_Slot[0].Name, "race2D3B");
  EXPECT_EQ(Voice_Slot[0].Frequency, 2500);
  // 63.5, cut to 63.
  EXPECT_EQ(Voice_Slot[0].Volume, 127 * 64 / 128);
  update_voice_slots();
  EXPECT_EQ(played(rec), std::vector<std::string>{"languag0\\race2D3B"});
}

TEST_F(Voices, VolumeArithmetic) {
  voice_file("race1B1A");
  count_race_voices();
  struct {
    const char *what;
    u32 pilot;
    i32 requested, unit_volume;
    i32 queued;   // -1 nothing queued
  } cases[] = {
      {"full", 100, 127, 128, 127},          {"pilot at half", 50, 127, 128, 63},
      {"unit at half", 50, 127, 64, 31},     {"128 and above is 127", 50, 300, 128, 127},
      {"voice volume 0", 0, 127, 128, -1},   {"request 40", 100, 40, 32, 10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Puts each case's request back into slot 0, where the checks look.
    clear_voice_slots();
    Pilot_Volumes[0] = c.pilot;
    // Variant 0 is named outright, so no random value is drawn. The volume is cut at each step:
    // 127 at pilot 50 gives 63, and a unit at 64 of 128 makes that 31. A request of 300 is first
    // held to 127, so it also ends at 63.
    play_race_voice(0, unit(1, c.unit_volume), 0, 0, c.requested);
    if (c.queued < 0) {
      EXPECT_EQ(Voice_Slot[0].Time, 0);
    } else {
      EXPECT_EQ(Voice_Slot[0].Volume, c.queued);
    }
  }
  // The fleet messages: the same without the unit.
  clear_voice_slots();
  Pilot_Volumes[0] = 50;
  play_voice_message(4, 127);
  EXPECT_EQ(Voice_Slot[0].Volume, 63);
  EXPECT_EQ(Voice_Slot[0].Frequency, 2000);
  Pilot_Volumes[0] = 0;
  play_voice_message(4, 127);
  // The first message still holds slot 0, so a silent request that was queued after all would
  // appear in slot 1.
  EXPECT_EQ(Voice_Slot[1].Time, 0);
}

TEST_F(Voices, RequestsOutsidePlayAreDropped) {
  struct {
    const char *what;
    i32 net_state, paused, logic;
    u32 seconds;
  } cases[] = {
      {"first ten seconds", 3, 0, 0, 10}, {"paused", 3, 1, 0, 100},         {"game logic 7", 3, 0, 7, 100},
      {"game logic 8", 3, 0, 8, 100},     {"no mission yet", 0, 0, 0, 100},
  };
  voice_file("race1A1A");
  // The voice must exist and be counted, so that only the game state can be the reason for a drop.
  count_race_voices();
  i32 u = unit(0);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Net_Game_State = c.net_state;
    Paused = c.paused;
    GamLogic = c.logic;
    Seconds_Since_Start = c.seconds;
    Service_Recorder rec;
    play_voice_message(1, 127);
    play_race_voice(0, u, 0, 0, 127);
    for (const Voice_Slot_Record &v : Voice_Slot) EXPECT_EQ(v.Time, 0);
    EXPECT_EQ(rec.count("play_voice_message"), 1) << "the request is still reported";
  }
}

TEST_F(Voices, BadRequestsAreDroppedWithTheirLine) {
  voice_file("race1A1A");
  count_race_voices();
  empty_log_file();
  i32 no_slot = unit(255), ok = unit(0);
  play_race_voice(0, no_slot, 0, 0, 127);
  // Races and types run from 0 to 3, so 4 is the first bad value for both; likewise 27 is the
  // first bad message number.
  play_race_voice(4, ok, 0, 0, 127);
  play_race_voice(0, ok, 4, 0, 127);
  play_race_voice(0, ok, 1, 0, 127);    // no file of that type
  play_race_voice(0, ok, 0, 1, 127);    // one variant only
  play_race_voice(0, -5, 0, 0, 127);
  play_voice_message(27, 127);
  play_voice_message(-1, 127);
  for (const Voice_Slot_Record &v : Voice_Slot) EXPECT_EQ(v.Time, 0);
  std::string log = log_text();
  EXPECT_NE(log.find("no race voice R 0 U 255 T 0 "), std::string::npos) << log;
  EXPECT_NE(log.find("no race voice R 4 U 0 T 0 "), std::string::npos) << log;
  EXPECT_NE(log.find("no race voice R 0 U 0 T 1 "), std::string::npos) << log;
  EXPECT_NE(log.find("no race voice R 0 U 0 T 0 N 1 "), std::string::npos) << log;
}

TEST_F(Voices, AVoiceThatCannotStartFreesItsSlot) {
  voice_file("V1EENEMY", 500);
  Service_Recorder rec;
  play_voice_message(1, 127);   // its file is missing
  play_voice_message(2, 127);
  update_voice_slots();
  // Without this the failed voice would hold its slot and keep the next request waiting.
  EXPECT_EQ(Voice_Slot[0].Time, 0);
  update_voice_slots();
  EXPECT_EQ(played(rec), (std::vector<std::string>{"languag0\\V1ATTACK", "languag0\\V1EENEMY"}));
  EXPECT_EQ(Voice_Slot[1].Time, -1);
  // All ten slots taken: an eleventh request is dropped.
  clear_voice_slots();
  // The eleventh request must neither overwrite a waiting one nor write past the table.
  for (i32 k = 0; k < 11; k++) play_voice_message(2, 127);
  for (const Voice_Slot_Record &v : Voice_Slot) EXPECT_GT(v.Time, 0);
}

}  // namespace
