// kvtool sim's start-up run twice in one process, the first run never
// ended (as the benchmarks of one program start one after another): the
// second begins as the first did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/images.h"
#include "sim_run.h"
#include "support/log_file.h"
#include "support/scratch_dir.h"
#include "support/startup_state.h"
#include "world/objects.h"

namespace {

struct SimStartAgain : ::testing::Test {
  ScratchDir dir;
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(dir.enter("kvsimstart"));
    copy_game_data_here();
    clear_startup_flags();
  }
  void TearDown() override {
    end_startup_run();
    dir.leave();
  }
};

TEST_F(SimStartAgain, ASecondStartOverARunLeftOpenBeginsAsTheFirst) {
  Sim_Setup setup;
  setup.world = "RING";
  ASSERT_TRUE(sim_start(setup)) << read_log_file();
  const std::string first_log = read_log_file();
  const u32 objects = Nof_Universe_Object;
  const i32 images = Nof_Img;
  auto play = [](std::vector<i32> *positions) {
    for (i32 step = 0; step < 60; step++) ASSERT_TRUE(sim_step(nullptr));
    for (u32 o = 2; o < Nof_Universe_Object; o++)
      for (i32 a = 0; a < 3; a++) positions->push_back(Object_Active[o] ? Object_Position[o][a] : 0);
  };
  std::vector<i32> first_positions, second_positions;
  ASSERT_NO_FATAL_FAILURE(play(&first_positions));

  ASSERT_TRUE(sim_start(setup)) << read_log_file();
  const std::vector<std::string> first = text_lines(first_log), second = read_log_lines();
  for (size_t k = 0; k < first.size() && k < second.size(); k++)
    ASSERT_EQ(second[k], first[k]) << "line " << k + 1 << " of the log";
  EXPECT_EQ(second.size(), first.size());
  EXPECT_EQ(Nof_Universe_Object, objects);
  EXPECT_EQ(Nof_Img, images);
  // And it plays as the first did.
  ASSERT_NO_FATAL_FAILURE(play(&second_positions));
  EXPECT_TRUE(second_positions == first_positions);
}

}  // namespace
