/*
 * Opens, writes, stops and loses the sound device on the headless host, whose capabilities,
 * failures and play position the tests set by hand. Requests go in through init_direct_sound or
 * open_device and write_primary_sound_buffer. Results come back as the bytes consume returns, as
 * log lines and as globals such as Sound_Playing and Write_Cursor. A host setting has to be made
 * before the call it is meant to affect.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host.h"
#include "sound/dsound.h"
#include "sound/mixer.h"
#include "sound_fixture.h"

using Device = SoundTest;

TEST_F(Device, WithoutStereoTheSecondFormatIsTaken) {
  host_headless_set_sound_caps(HOST_SOUND_CAP_MONO | HOST_SOUND_CAP_16BIT | HOST_SOUND_CAP_8BIT);
  EXPECT_EQ(init_direct_sound(2, 22050, 16), 0);
  EXPECT_EQ(Sound_Buffer_Size, 0u);
  stop_sound_device();
  ASSERT_EQ(init_direct_sound(1, 22050, 16), 1);
  EXPECT_EQ(Sound_Channels, 1u);
  EXPECT_EQ(Sound_Rate, 22050u);
  EXPECT_EQ(Sound_Bytes_Per_Sample, 2u);
  EXPECT_EQ(Sound_Bytes_Per_Second, 44100u);
  EXPECT_EQ(Sound_Buffer_Size, 32768u);   // eight 4,096-byte blocks
  std::string log = log_text();
  EXPECT_NE(log.find("Stereo sound not available..."), std::string::npos);
  EXPECT_EQ(log.find("Mono sound not available..."), std::string::npos);
}

TEST_F(Device, EachMissingCapabilityRefusesItsFormats) {
  struct {
    u32 caps;
    int channels, bits;
    const char *line;
  } cases[] = {
    {HOST_SOUND_CAP_STEREO | HOST_SOUND_CAP_16BIT | HOST_SOUND_CAP_8BIT, 1, 16, "Mono sound not available..."},
    {HOST_SOUND_CAP_MONO | HOST_SOUND_CAP_STEREO | HOST_SOUND_CAP_8BIT, 1, 16, "16bit sound not available..."},
    {HOST_SOUND_CAP_MONO | HOST_SOUND_CAP_STEREO | HOST_SOUND_CAP_16BIT, 1, 8, "8bit sound not available..."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    // The reset comes before the capabilities are set, so that init_direct_sound sees this case's
    // set, which lacks just the one its format needs.
    host_headless_reset();
    host_headless_set_sound_caps(c.caps);
    EXPECT_EQ(init_direct_sound(c.channels, 22050, c.bits), 0);
    EXPECT_NE(log_text().find(c.line), std::string::npos);
  }
}

TEST_F(Device, NoDeviceGivesTheCreateStepsErrorAndQueriesGiveZero) {
  host_headless_fail_sound(1);
  EXPECT_EQ(init_direct_sound(2, 22050, 16), 0);
  EXPECT_EQ(Sound_Error_Code, (u32)HOST_ERR_NO_SOUND_DEVICE);
  EXPECT_NE(log_text().find("Error 'DirectSoundCreate' : "), std::string::npos);
  EXPECT_EQ(Sound_On, 0);
  EXPECT_EQ(get_sound_play_position(), 0u);
  EXPECT_EQ(get_sound_buffer_size(), 0u);
}

TEST_F(Device, ErrorNamesComeFromTheHostTable) {
  struct {
    i32 code;
    const char *name;
  } cases[] = {{0, "HOST_OK"}, {HOST_ERR_BUFFER_LOST, "HOST_ERR_BUFFER_LOST"}, {-7, "Unknown Error"},
               {(i32)0x88780096, "Unknown Error"}};
  // The name is left in Sound_Error_Text, and the two codes without an entry share one fallback
  // text.
  for (const auto &c : cases) {
    dsound_error_name(c.code);
    EXPECT_STREQ(Sound_Error_Text, c.name);
  }
}

TEST_F(Device, AWriteAcrossTheEndIsSplitAndTheStopRewinds) {
  open_device(1, 22050, 8);
  u8 data[200];
  for (int i = 0; i < 200; i++) data[i] = (u8)i;
  // The write starts 100 bytes before the end of the ring, so data[0..99] fills the tail and
  // data[100..199] goes to offset 0. Reading 200 bytes from the same place wraps too and leaves
  // the position at 100.
  write_primary_sound_buffer(data, SOUND_RING_BYTES - 100, 200);
  host_headless_set_sound_position(SOUND_RING_BYTES - 100);
  std::vector<u8> got = consume(200);
  EXPECT_EQ(std::vector<u8>(data, data + 200), got);
  EXPECT_EQ(host_sound_position(), 100u);
  stop_sound_buffer();
  EXPECT_EQ(host_sound_position(), 0u);
  EXPECT_EQ(Sound_Playing, 0u);
}

TEST_F(Device, ALostRingIsRestoredAndRestartedFromTheStart) {
  open_device(2, 22050, 16);
  // Moves the play position off 0, so that the restart from the beginning can be seen afterwards.
  host_headless_consume_sound(1000);
  host_headless_lose_sound(1);
  u8 block[16] = {1, 2, 3};
  write_primary_sound_buffer(block, 0, sizeof block);   // lost: restored, nothing written
  EXPECT_STREQ(Sound_Error_Text, "HOST_ERR_BUFFER_LOST");
  EXPECT_EQ(Sound_Playing, 1u);
  EXPECT_EQ(host_sound_position(), 0u);
  // The block began with 1, 2, 3, so four zero bytes show that the write was not repeated after
  // the restore.
  EXPECT_EQ(consume(4), std::vector<u8>(4, 0));

  // This time the restore fails as well, so direct_sound_play cannot recover and Sound_Playing
  // keeps the 0 that the stop gave it.
  host_headless_lose_sound(1);
  host_headless_fail_sound_restore(1);
  stop_sound_buffer();
  direct_sound_play();
  EXPECT_NE(log_text().find("Error '"), std::string::npos);
  EXPECT_EQ(Sound_Playing, 0u);   // the play failed: left as it was
}

TEST_F(Device, ATickWhileAPassRunsDoesNothing) {
  open_device(2, 22050, 16);
  Mixer_Busy = 1;
  sound_tick();
  EXPECT_EQ(Write_Cursor, 0);
  Mixer_Busy = 0;
  sound_tick();
  EXPECT_EQ(Write_Cursor, 4096);
}

TEST_F(Device, TheCaptureHoldsWhatTheDeviceConsumed) {
  setenv("KORVANE_SOUND_CAPTURE", "capture.wav", 1);
  open_device(1, 11025, 8);
  u8 ramp[300];
  for (int i = 0; i < 300; i++) ramp[i] = (u8)(i * 7);
  write_primary_sound_buffer(ramp, 0, 300);
  // 300 bytes of ramp and 5 more make 305, an odd count, so the file needs a pad byte: 44 + 305 +
  // 1 = 350.
  host_headless_consume_sound(300);
  host_headless_consume_sound(5);
  stop_sound_device();
  unsetenv("KORVANE_SOUND_CAPTURE");
  std::string file = read_text("capture.wav");
  ASSERT_EQ(file.size(), 44u + 305 + 1);   // with the pad byte after odd data
  const u8 *p = (const u8 *)file.data();
  EXPECT_EQ(memcmp(p, "RIFF", 4), 0);
  EXPECT_EQ(p[22], 1);                             // channels
  EXPECT_EQ(p[24] | p[25] << 8, 11025);            // rate
  EXPECT_EQ(p[34], 8);                             // bits
  EXPECT_EQ(p[40] | p[41] << 8, 305);              // data bytes
  EXPECT_EQ(memcmp(p + 44, ramp, 300), 0);
  // Offset 344 is the 44-byte header plus the 300 ramp bytes.
  EXPECT_EQ(std::string(file.data() + 344, 5), std::string(5, '\x80'));   // 8-bit silence
}
