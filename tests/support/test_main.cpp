// The main of every test program: GoogleTest's, with the state every test
// starts from put back before each test, so the programs pass run whole,
// shuffled and repeated, not only one test a process.
#include <gtest/gtest.h>

#include "support/test_state.h"

namespace {
class Reset_Before_Each_Test : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo &) override { reset_test_state(); }
};
}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  reset_test_state();   // records the starting folder
  testing::UnitTest::GetInstance()->listeners().Append(new Reset_Before_Each_Test);
  return RUN_ALL_TESTS();
}
