#include <cmath>
#include <string>

#include "core/fixed.h"
#include "game/gameloop.h"
#include "platform/timer.h"
#include "sound/channels.h"
#include "sound/dsound.h"
#include "sound/music.h"
#include "sound/slots.h"
#include "sound_fixture.h"
#include "support/world_builder.h"
#include "ui/pilot.h"
#include "ui/views.h"
#include "world/objects.h"
#include "world/trees.h"

namespace {

constexpr i32 Range = 75000;

// 127 x (1 - d / range)^2: the loudness of a sound heard straight ahead.
double full_volume(double d) { return 127.0 * (1 - d / Range) * (1 - d / Range); }

class Channels : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    open_device(2, 22050, 16);
    const char *engines[] = {"MOTEUR1", "MOT12", "MOT13", "MOT14", "MOTEUR2", "MOTEUR3", "MOT04", "MOT05"};
    for (const char *e : engines) write_bytes(std::string(e) + ".wav", wave_of(std::vector<i16>(4000, 1000)));
    Sound_Mode = 0;
    load_sound_set(1);
    ASSERT_EQ(Engine_Sound_First, 8);
    wb_reset_world();
    for (i32 &v : View_Position) v = 0;
    for (i32 &v : Last_Listener_Position) v = 0;
    Last_Sound_Update_Time = 0;
    Sound_Hearing_Range = Range;
    Pilot.Sound_Volume = 100;
    Pilot.Volumes[4] = 100;
    Pilot.Volumes[6] = 100;
    Player_Object = 0;
    Current_View = 3;
    reset_sound_channels();
  }
  void TearDown() override {
    reset_sound_channels();
    SoundTest::TearDown();
  }
  i32 engine(i32 x, i32 y, i32 z, i32 motor = 0, i32 frequency = 1000) {
    i32 o = wb_add_object(1, 0);
    Write_Position[o][0] = x, Write_Position[o][1] = y, Write_Position[o][2] = z;
    Object_Active[o] = 1;
    Object_Motor_Type[o] = (u8)motor;
    Object_Engine_Frequency[o] = frequency;
    return o;
  }
  void update_at(u32 time) {
    Game_Time = time;
    update_all_sound_channels();
  }
  const Sound_Channel_Record *channel_of(i32 o) {
    for (const Sound_Channel_Record &c : Sound_Channel)
      if (c.Active && c.Object == o) return &c;
    return nullptr;
  }
};

TEST_F(Channels, LoudnessFallsWithDistanceAndDirection) {
  ASSERT_EQ(approx_length3(0, 0, 30000), 30000);
  i32 far[3] = {0, 0, Range}, almost[3] = {0, 0, Range - 1};
  EXPECT_EQ(point_volume(far), 0);
  EXPECT_LE(point_volume(almost), 1);
  // Mono listens along the facing vector: the line from the sound to the
  // listener along it is full loudness, against it 0.4 of it.
  i32 ahead[3] = {0, 0, 30000}, behind[3] = {0, 0, -30000};
  EXPECT_NEAR(point_volume(ahead), full_volume(30000), 1.0);
  EXPECT_NEAR(point_volume(behind), 0.4 * full_volume(30000), 1.0);
  // A sound on the camera's left is loudest on the left side.
  i32 left[3] = {-30000, 0, 0}, v[2];
  point_stereo_volume(left, v);
  EXPECT_NEAR(v[0], full_volume(30000), 1.0);
  EXPECT_NEAR(v[1], 0.4 * full_volume(30000), 1.0);
  i32 gone[3] = {Range, 0, 0};
  point_stereo_volume(gone, v);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[1], 0);
}

TEST_F(Channels, DopplerDoublesAtAConstantDistanceAndFollowsTheApproach) {
  i32 o = engine(0, 0, 20000);
  update_at(0);
  const Sound_Channel_Record *c = channel_of(o);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Playing, 1u);
  EXPECT_EQ(c->Frequency, 1000);   // no tick yet: the factor keeps its 1.0
  i32 u = 10 * 32000 / 91;         // the distance sound travels in ten ticks
  struct {
    i32 move;
    i32 frequency;
  } steps[] = {{0, 2000}, {-u, 4000}, {u, 200}};
  u32 t = 0;
  for (const auto &s : steps) {
    Write_Position[o][2] += s.move;
    update_at(t += 10);
    c = channel_of(o);   // records move between channels: the farthest goes last
    EXPECT_EQ(c->Target_Frequency, s.frequency) << s.move;
  }
  // The ramps move a step toward the target each tick, at most 111.
  i32 before = c->Frequency, step = c->Frequency_Step;
  EXPECT_GE(step, -111);
  EXPECT_LT(step, 0);
  ramp_sound_channels();
  EXPECT_EQ(c->Frequency, std::max(before + step, 200));
  EXPECT_EQ(Sound_Slot[c->Slot].Frequency[0].load(), c->Frequency);
  Channels_Busy = 1;
  i32 held = c->Frequency;
  ramp_sound_channels();   // a busy tick is skipped
  EXPECT_EQ(c->Frequency, held);
  Channels_Busy = 0;
}

TEST_F(Channels, ACameraCutAndThePlayersOwnEngineHaveNoDoppler) {
  i32 o = engine(0, 0, 20000);
  i32 me = engine(0, 0, 10000, 1);
  Player_Object = (u32)me;
  update_at(0);
  update_at(1);
  update_at(20);
  EXPECT_FLOAT_EQ(channel_of(o)->Doppler, 2.0f);
  EXPECT_FLOAT_EQ(channel_of(me)->Doppler, 1.0f);   // cockpit view
  Current_View = 9;
  update_at(40);
  EXPECT_FLOAT_EQ(channel_of(me)->Doppler, 2.0f);
  View_Position[0] = 6000;   // a jump of more than 5,000 units
  update_at(60);
  EXPECT_FLOAT_EQ(channel_of(o)->Doppler, 1.0f);
  EXPECT_FLOAT_EQ(channel_of(me)->Doppler, 1.0f);
}

TEST_F(Channels, OptionsChooseWhoIsHeard) {
  i32 o = engine(0, 0, 20000);
  i32 me = engine(0, 0, 10000, 1);
  Player_Object = (u32)me;
  Pilot.Volumes[6] = 0;
  update_at(0);
  update_at(1);
  EXPECT_EQ(channel_of(o), nullptr);
  EXPECT_NE(channel_of(me), nullptr);
  Pilot.Volumes[6] = 100;
  Pilot.Sound_Volume = 0;
  update_at(2);
  EXPECT_EQ(channel_of(o), nullptr);   // not updated at all
  Pilot.Sound_Volume = 100;
  Write_Position[o][2] = Range;       // out of hearing: assigned, never playing
  update_at(3);
  ASSERT_NE(channel_of(o), nullptr);
  EXPECT_EQ(channel_of(o)->Playing, 0u);
}

TEST_F(Channels, TheNinthEngineWaitsUntilOneOfTheEightMovesAway) {
  i32 first = 0;
  for (i32 k = 0; k < 9; k++) {
    i32 o = engine(0, 0, 20000, k % 8);
    if (k == 0) first = o;
  }
  for (u32 t = 0; t < 9; t++) update_at(t);
  i32 held = 0;
  for (const Sound_Channel_Record &c : Sound_Channel) held += c.Active && c.Playing;
  EXPECT_EQ(held, 8);
  i32 ninth = first + 8;
  EXPECT_EQ(channel_of(ninth), nullptr);
  Write_Position[first][2] = 40000;
  update_at(20);
  EXPECT_NE(channel_of(ninth), nullptr);
  EXPECT_EQ(channel_of(first), nullptr);
}

TEST_F(Channels, AFifthEngineOfAKindTakesTheQuietestCopy) {
  for (i32 k = 0; k < 4; k++) engine(0, 0, 30000 + k * 1000);
  for (u32 t = 0; t < 4; t++) update_at(t);
  i32 quiet = channel_of(5)->Slot;   // the farthest of the four
  i32 near = engine(0, 0, 5000);
  update_at(5);
  const Sound_Channel_Record *c = channel_of(near);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Slot, quiet);
  EXPECT_EQ(channel_of(5), nullptr);   // the channel that held it is reset
  int playing = 0;
  for (const Sound_Channel_Record &ch : Sound_Channel) playing += ch.Active && ch.Playing;
  EXPECT_EQ(playing, 4);
}

}  // namespace
