// The world the start menu's stand-in plays, taken from KORVANE_WORLD.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/scratch_dir.h"
#include "ui/startmission.h"

namespace {

// A plain name of a world that is there: NOPE is not.
TEST(ChosenWorld, OnlyAPlainNameOfUpToEightCharactersIsTaken) {
  ScratchDir here;
  ASSERT_NO_FATAL_FAILURE(here.enter("kvchosen-"));
  for (const char *world : {"BATTLE.WOR", "Race_2.WOR", "ABCDEFGH.WOR"}) write_text(world, "");
  struct {
    const char *value;
    bool taken;
    const char *world;
  } cases[] = {
      {"battle", true, "BATTLE"},  {"Race_2", true, "RACE_2"},     {"ABCDEFGH", true, "ABCDEFGH"},
      {"ABCDEFGHI", false, "RING"}, {"../RING", false, "RING"},    {"A B", false, "RING"},
      {"RING.WOR", false, "RING"},  {"", false, "RING"},            {"NOPE", false, "RING"},
  };
  for (const auto &c : cases) {
    strcpy(Chosen_World, "RING");
    setenv("KORVANE_WORLD", c.value, 1);
    EXPECT_EQ(choose_world_from_environment(), c.taken) << c.value;
    EXPECT_STREQ(Chosen_World, c.world) << c.value;
  }
  unsetenv("KORVANE_WORLD");
  strcpy(Chosen_World, "RING");
  EXPECT_FALSE(choose_world_from_environment());
  EXPECT_STREQ(Chosen_World, "RING");
  here.leave();
}

}  // namespace
