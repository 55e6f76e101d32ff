// kvtool sim --mission over our eight campaign missions: every battle is won
// by either race's fleet without a player's hand, every race ends with the
// race's key script, the same run twice prints the same bytes, and the
// campaign options it cannot take are refused with the usage's exit 2.
#include <gtest/gtest.h>

#include "command_lines.h"
#include "data_copy_fixture.h"

#include <sys/wait.h>

#include <string>
#include <vector>

namespace {

constexpr long STEP_LIMIT = 12000;

struct Campaign_Mission {
  int mission;
  int races[2];
  bool race;   // a gate race, flown by its key script
};
// Our missions and the two races each is open to (their fleet files).
const Campaign_Mission Missions[] = {
    {0, {0, 2}, false}, {1, {1, 3}, false}, {2, {0, 3}, true},  {3, {1, 2}, true},
    {4, {0, 2}, false}, {5, {1, 3}, false}, {6, {0, 3}, false}, {7, {1, 2}, false},
};

struct Mission_Sims : Data_Copy_Test {
  // The missions play music and show icons: every folder is linked.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvmissions-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    copy_game_data_to(dir.string(), true);
  }
  // Runs kvtool sim in the data copy; its output and its exit code.
  int sim(const std::string &args, std::string *out, std::string *err = nullptr) {
    const std::string command =
        "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' sim " + args + " > out.txt 2> err.txt";
    const int status = system(command.c_str());
    *out = read(dir / "out.txt");
    if (err) *err = read(dir / "err.txt");
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string mission_args(const Campaign_Mission &m, int race, int seed) {
    const std::string n = std::to_string(m.mission);
    std::string args = "MAPS/MIS" + n + ".WOR --mission " + n + " --race " + std::to_string(race) + " --seed " +
                       std::to_string(seed) + " --steps " + std::to_string(STEP_LIMIT) + " --every 1000000";
    if (m.race) args += " --script MAPS/MIS" + n + ".KEY";
    return args;
  }
  // The END line's step, stage and result; false when there is none.
  static bool end_of(const std::string &out, long *step, long *stage, long *result) {
    const size_t at = out.rfind("END ");
    return at != std::string::npos && sscanf(out.c_str() + at, "END %ld %ld %ld", step, stage, result) == 3;
  }
};

struct EveryMission : Mission_Sims, ::testing::WithParamInterface<Campaign_Mission> {};

TEST_P(EveryMission, EndsForBothRacesAndFiveSeedsBeforeTheLimit) {
  const Campaign_Mission &m = GetParam();
  for (int race : m.races) {
    for (int seed = 1; seed <= 5; seed++) {
      SCOPED_TRACE("race " + std::to_string(race) + " seed " + std::to_string(seed));
      std::string out, err;
      ASSERT_EQ(sim(mission_args(m, race, seed), &out, &err), 0) << err;
      EXPECT_EQ(err, "");
      long step = 0, stage = 0, result = 0;
      ASSERT_TRUE(end_of(out, &step, &stage, &result)) << out;
      EXPECT_LT(step, STEP_LIMIT);
      EXPECT_EQ(stage, 8);
      // A battle is won; a race has no winner of its own here (the times
      // are compared in the in-process run of the same scripts).
      if (!m.race) {
        EXPECT_EQ(result, 1);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Campaign, EveryMission, ::testing::ValuesIn(Missions),
                         [](const ::testing::TestParamInfo<Campaign_Mission> &i) {
                           return "Mission" + std::to_string(i.param.mission);
                         });

TEST_F(Mission_Sims, TheSameMissionRunTwicePrintsTheSameBytes) {
  const Campaign_Mission &m = Missions[6];
  const std::string args = "MAPS/MIS6.WOR --mission 6 --race 3 --seed 4 --difficulty 7 --steps 3000 --every 250";
  std::string first, second;
  ASSERT_EQ(sim(args, &first), 0);
  ASSERT_EQ(sim(args, &second), 0);
  EXPECT_GT(first.size(), 1000u);
  EXPECT_EQ(first, second);
  // Another race flies the other fleet: not the same run.
  std::string other;
  ASSERT_EQ(sim("MAPS/MIS6.WOR --mission 6 --race " + std::to_string(m.races[0]) +
                    " --seed 4 --difficulty 7 --steps 3000 --every 250",
                &other),
            0);
  EXPECT_NE(first, other);
}

TEST_F(Mission_Sims, OptionsTheCampaignCannotTakeAreRefused) {
  const struct {
    const char *args, *message;
  } cases[] = {
      {"MAPS/MIS0.WOR --mission 30", "mission 30 is not 0..29"},
      {"MAPS/MIS0.WOR --mission -1", "mission -1 is not 0..29"},
      {"MAPS/MIS0.WOR --mission 0 --race 4", "race 4 is not 0..3"},
      {"MAPS/MIS0.WOR --mission 0 --difficulty 0", "difficulty 0 is not 1..10"},
      {"MAPS/MIS0.WOR --mission 0 --difficulty 11", "difficulty 11 is not 1..10"},
      {"MAPS/MIS0.WOR --race 1", "--race and --difficulty go with --mission"},
      {"MAPS/MIS0.WOR --difficulty 3", "--race and --difficulty go with --mission"},
      {"MAPS/MIS0.WOR --mission 0 --mission-type 1", "--mission takes the mission's own kind: no --mission-type"},
      {"MAPS/MIS1.WOR --mission 0", "MAPS/MIS1.WOR is not the world of mission 0 (MAPS/MIS0.WOR)"},
      {"MAPS/MIS0.WOR --mission 0 --race 1", "mission 0 is not open to race 1"},
      {"MAPS/MIS12.WOR --mission 12", "mission 12 is not open to race 0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args);
    std::string out, err;
    EXPECT_EQ(sim(std::string(c.args) + " --steps 10", &out, &err), 2);
    EXPECT_EQ(err, std::string("kvtool sim: ") + c.message + "\n");
    EXPECT_EQ(out.find("END"), std::string::npos);
  }
  // The world's name may be written in any case, with either slash.
  std::string out, err;
  EXPECT_EQ(sim("maps\\\\mis0.wor --mission 0 --steps 10", &out, &err), 0) << err;
}

}  // namespace
