// Sound tests: a headless sound device in a chosen format, waves written as
// small files into a private folder, and the ring read as the device
// consumes it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "support/scratch_dir.h"

// Little-endian bytes of a RIFF file made of the chunks given.
struct Wave_Chunk {
  std::string id;
  std::vector<u8> body;
};
std::vector<u8> riff_file(const std::vector<Wave_Chunk> &chunks);
// The 16-byte PCM format chunk, and one with extra bytes.
Wave_Chunk format_chunk(int tag = 1, int channels = 1, int rate = 22050, int bits = 16, int extra = 0);
Wave_Chunk data_chunk(const std::vector<i16> &samples);
// A valid mono 22,050 Hz 16-bit wave.
std::vector<u8> wave_of(const std::vector<i16> &samples);
void write_bytes(const std::string &name, const std::vector<u8> &bytes);

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Opens the device in the format and makes the mixer ready (sound mode 1).
  void open_device(int channels, int rate, int bits);
  // What the device plays next: bytes consumed from the ring.
  std::vector<u8> consume(u32 bytes);
  // Runs the mixer as the timer would, the device taking rate / 91 frames
  // after each tick; returns what it consumed.
  std::vector<u8> run_ticks(int ticks);
  // One mixing pass now: the play position is put at the write position.
  void mix_pass();
  std::string log_text();
  ScratchDir dir;
  long tick_count = 0;
};
