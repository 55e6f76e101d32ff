// The world the start menu's stand-in plays, taken from KORVANE_WORLD.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "ui/startmission.h"

namespace {

TEST(ChosenWorld, OnlyAPlainNameOfUpToEightCharactersIsTaken) {
  struct {
    const char *value;
    bool taken;
    const char *world;
  } cases[] = {
      {"battle", true, "BATTLE"},  {"Race_2", true, "RACE_2"},     {"ABCDEFGH", true, "ABCDEFGH"},
      {"ABCDEFGHI", false, "RING"}, {"../RING", false, "RING"},    {"A B", false, "RING"},
      {"RING.WOR", false, "RING"},  {"", false, "RING"},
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
}

}  // namespace
