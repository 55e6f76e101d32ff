/*
 * Compares mixed blocks, sample by sample, with a small model of the mixer that the fixture holds
 * in step, added and expect_out. A test loads a generated wave into a slot, starts it, and reads
 * the block from last_mixed or the bytes the device consumed. Starting a sound on an idle mixer
 * runs a pass at once; with a sound already playing, the tests call mix_pass themselves. The same
 * tests run for each listed format, so expected values are worked out from the format and not
 * written as constants.
 */
#include <algorithm>
#include <string>

#include "host/host.h"
#include "sound/dsound.h"
#include "sound/mixer.h"
#include "sound/slots.h"
#include "sound_fixture.h"

namespace {

struct Format {
  int channels, rate, bits;
};

class Mixer : public SoundTest, public ::testing::WithParamInterface<Format> {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    open_device(GetParam().channels, GetParam().rate, GetParam().bits);
  }
  int channels() const { return GetParam().channels; }
  bool eight() const { return GetParam().bits == 8; }
  // A block is 4,096 bytes whatever the format: 1,024 frames in 16-bit stereo, 2,048 in 16-bit
  // mono, 4,096 in 8-bit mono.
  int frames() const { return 4096 / (GetParam().channels * GetParam().bits / 8); }
  // Source samples per output frame, in 22.10, at frequency 2,000.
  int step() const { return GetParam().rate == 22050 ? 1024 : 2048; }
  int silence() const { return eight() ? 128 : 0; }
  // Output sample value (side) of frame f in a block.
  static int sample_at(const u8 *block, int f, int side, int channels, bool eight) {
    int i = f * channels + side;
    return eight ? block[i] : (i16)(block[2 * i] | block[2 * i + 1] << 8);
  }
  int out(const u8 *block, int f, int side = 0) const { return sample_at(block, f, side, channels(), eight()); }
  // What one source sample adds at a slot volume v and master volume m.
  int added(int s, int v = 127, int m = 127) const {
    // Slot and master volume are joined first, and the rounding shows: 127 and 127 give 126, so a
    // sample of 30,000 adds 29,531.
    int e = (v * m) >> 7;
    if (!eight()) return (s * e) >> 7;
    // The range test is needed for negative samples: -255 >> 8 is -1, not 0, and would pull the
    // output below silence.
    return s > -256 && s < 256 ? 0 : ((s >> 8) * e) >> 7;
  }
  int expect_out(int base, int add) const {
    return eight() ? std::clamp(base + add, 0, 255) : std::clamp(base + add, -32768, 32767);
  }
  // Sounds loaded in one test need different names, or they would write the same file.
  void load(i32 slot, const std::vector<i16> &s, const char *name = "w") {
    write_bytes(std::string(name) + ".wav", wave_of(s));
    ASSERT_EQ(load_wave_into_slots(slot, name, 1), 0);
  }
  // The block mixed by the last pass.
  const u8 *last_mixed() const { return Mix_Block[Block_Toggle == 1 ? 0 : 1]; }
};

// Steps of 997 that wrap within -30,000 to 29,999, so neighbouring samples differ and a source
// index off by one is noticed.
std::vector<i16> loud_ramp(int n) {
  std::vector<i16> s(n);
  for (int i = 0; i < n; i++) s[i] = (i16)((i * 997) % 60000 - 30000);
  return s;
}

TEST_P(Mixer, IdleTicksWriteSilenceAhead) {
  // The ring is filled with a value that is not silence in either sample size, so bytes the mixer
  // did not write can be told apart.
  std::vector<u8> noise(SOUND_RING_BYTES, 0x55);
  write_primary_sound_buffer(noise.data(), 0, SOUND_RING_BYTES);
  sound_tick();
  EXPECT_EQ(Write_Cursor, 4096);
  // The first block lands at 4,096, where the cursor has moved to, and not at 0.
  host_headless_set_sound_position(4096);
  std::vector<u8> got = consume(4096);
  EXPECT_EQ(got, std::vector<u8>(4096, (u8)silence()));
  EXPECT_EQ(consume(4096), std::vector<u8>(4096, 0x55));   // written one block only
  host_headless_set_sound_position(0);
  sound_tick();   // 4,096 ahead of the play position: still one more block
  EXPECT_EQ(Write_Cursor, 8192);
  sound_tick();   // more than one block ahead: nothing
  EXPECT_EQ(Write_Cursor, 8192);
}

TEST_P(Mixer, AOnceSoundIsMixedToItsEndAndStopsInThatPass) {
  std::vector<i16> s = loud_ramp(101);
  load(8, s);
  play_sound(8, 2000, 127, 0, 0, 0);   // idle: one pass at once
  const u8 *b = last_mixed();
  // Frames left: (101 x 1024 / step) + 2, rounded down to even.
  int n = (int)(((i64)101 * 1024 / step() + 2) & ~1);
  // At step 1,024 there are 102 frames for 101 samples, so the last one takes sample 0 again. At
  // step 2,048 there are 50 + 2 = 52, and frame 51 takes sample 102 % 101 = 1.
  for (int f = 0; f < frames(); f++) {
    int want = silence();
    if (f < n) want = expect_out(silence(), added(s[(i64)f * step() / 1024 % 101]));
    ASSERT_EQ(out(b, f), want) << "frame " << f;
  }
  EXPECT_EQ(is_sound_playing(8), 0);
}

TEST_P(Mixer, ALoopShorterThanABlockRepeatsWithinIt) {
  std::vector<i16> s = loud_ramp(300);
  load(8, s);
  play_sound_loop(8, 2000, 100, 0);
  const u8 *b = last_mixed();
  for (int f = 0; f < frames(); f++)
    for (int side = 0; side < channels(); side++)
      ASSERT_EQ(out(b, f, side), expect_out(silence(), added(s[(i64)f * step() / 1024 % 300], 100))) << f;
  EXPECT_EQ(is_sound_playing(8), 1);
}

TEST_P(Mixer, ALongStepOnAShortWaveStaysInsideIt) {
  std::vector<i16> s = {20000, -20000, 9000};
  load(8, s);
  play_sound_loop(8, 20000, 127, 0);   // ten or twenty source samples a frame over three
  // One frame can pass the end of the wave several times, so taking its length off once would not
  // bring the position back inside. Ten samples a frame visit 0, 1, 2 and twenty visit 0, 2, 1.
  int per_frame = step() * 10 / 1024;
  const u8 *b = last_mixed();
  for (int f = 0; f < frames(); f++) ASSERT_EQ(out(b, f), expect_out(silence(), added(s[(i64)f * per_frame % 3]))) << f;
}

TEST_P(Mixer, LoudSumsAreClampedNotWrapped) {
  std::vector<i16> up(500, 30000), down(500, -30000);
  load(8, up, "up");
  load(9, up, "up2");
  load(10, down, "down");
  load(11, down, "down2");
  play_sound_loop(8, 2000, 127, 0);
  play_sound_loop(9, 2000, 127, 0);
  // The first start ran its pass before slot 9 was playing, so another pass is needed to get both
  // into one block. Together they add 59,062 in 16 bits, and 128 + 230 in 8 bits.
  mix_pass();
  EXPECT_EQ(out(last_mixed(), 0), eight() ? 255 : 32767);
  // The positive waves have to stop, or they would cancel the negative ones.
  stop_sound(8, 0);
  stop_sound(9, 0);
  play_sound_loop(10, 2000, 127, 0);
  play_sound_loop(11, 2000, 127, 0);
  mix_pass();
  EXPECT_EQ(out(last_mixed(), 0), eight() ? 0 : -32768);
}

TEST_P(Mixer, QuietSamplesAddNothingIn8BitsAndTheMasterVolumeScalesAll) {
  std::vector<i16> s = {255, -255, 256, -256, 1000, -1000};
  load(8, s);
  play_sound_loop(8, 2000, 127, 0);
  const u8 *b = last_mixed();
  for (int f = 0; f < 12; f++) EXPECT_EQ(out(b, f), expect_out(silence(), added(s[(i64)f * step() / 1024 % 6]))) << f;
  if (eight()) {
    EXPECT_EQ(out(b, 0), 128);
  }
  struct {
    i32 set, used;
  } volumes[] = {{0, 0}, {300, 127}, {64, 64}};
  for (const auto &v : volumes) {
    set_master_volume(v.set);
    EXPECT_EQ(Master_Volume.load(), (u32)v.used);
    mix_pass();
    // Position is where the pass ended, so taking off a block's worth of steps gives where it
    // began.
    i64 pos = (i64)Sound_Slot[8].Position[0].load() - (i64)frames() * step();
    // The remainder of a negative number is negative in C++, hence the added wave length of 6 x
    // 1,024 before the second remainder.
    i64 start = ((pos % (6 * 1024)) + 6 * 1024) % (6 * 1024);
    EXPECT_EQ(out(last_mixed(), 0), expect_out(silence(), added(s[start / 1024], 127, v.used)));
  }
}

// A class of its own, so that tests needing two sides are instantiated for the stereo format only.
class StereoMixer : public Mixer {};

TEST_P(StereoMixer, TheFasterSideEndsFirst) {
  std::vector<i16> s(400, 12000);
  load(8, s);
  i32 f[2] = {4000, 2000}, p[2] = {0, 0}, v[2] = {127, 127};
  start_sound_once(8, f, p, v, 0, 0, 0);
  const u8 *b = last_mixed();
  // The left side covers the wave in about half the frames of the right.
  int left_n = (400 * 1024 / 2048 + 2) & ~1, right_n = (400 + 2) & ~1;
  // left_n is 200 + 2 = 202 and right_n is 402. Between them the left side must be silent while
  // the right still sounds, and the slot stops only once both are done.
  EXPECT_NE(out(b, left_n - 1, 0), 0);
  EXPECT_EQ(out(b, left_n, 0), 0);
  EXPECT_NE(out(b, left_n, 1), 0);
  EXPECT_NE(out(b, right_n - 1, 1), 0);
  EXPECT_EQ(out(b, right_n, 1), 0);
  EXPECT_EQ(Sound_Slot[8].Volume[0].load(), 0);
  EXPECT_EQ(is_sound_playing(8), 0);
}

// A shot starting while the mixer is idle is mixed at once and written one
// pass later, one block further on: the device plays it from byte 8,192.
TEST_P(Mixer, AShotIsHeardFromTheBlockAfterItsPass) {
  std::vector<i16> s = loud_ramp(3000);
  load(8, s);
  set_master_volume(100);
  play_sound(8, 2000, 90, 0, 0, 0);
  int frame_bytes = channels() * GetParam().bits / 8;
  int first = 8192 / frame_bytes;
  int n = (int)(((i64)3000 * 1024 / step() + 2) & ~1);
  // Ticks come 91 a second, so frames x 91 / rate is the time needed, and the 2 covers the
  // rounding. In stereo, 5,250 frames give 21 + 2 ticks.
  std::vector<u8> heard = run_ticks((first + n + 200) * 91 / GetParam().rate + 2);
  ASSERT_GE(heard.size(), (size_t)(first + n + 100) * frame_bytes);
  auto heard_at = [&](int f, int side) { return sample_at(heard.data(), f, side, channels(), eight()); };
  for (int f = 0; f < first; f++) ASSERT_EQ(heard_at(f, 0), silence()) << f;
  // Stops two frames early, as those may read past the wave's end; up to there the index needs no
  // wrapping.
  for (int f = 0; f < n - 2; f++)
    for (int side = 0; side < channels(); side++)
      ASSERT_EQ(heard_at(first + f, side), expect_out(silence(), added(s[(i64)f * step() / 1024], 90, 100))) << f;
  for (int f = n; f < n + 100; f++) ASSERT_EQ(heard_at(first + f, 0), silence()) << f;
}

INSTANTIATE_TEST_SUITE_P(Formats, Mixer,
                         ::testing::Values(Format{2, 22050, 16}, Format{1, 22050, 16}, Format{1, 22050, 8},
                                           Format{1, 11025, 8}),
                         [](const ::testing::TestParamInfo<Format> &i) {
                           // Builds test names such as 2x22050x16, which must be unique within the
                           // suite.
                           return std::to_string(i.param.channels) + "x" + std::to_string(i.param.rate) + "x" +
                                  std::to_string(i.param.bits);
                         });
INSTANTIATE_TEST_SUITE_P(Stereo, StereoMixer, ::testing::Values(Format{2, 22050, 16}));

}  // namespace
