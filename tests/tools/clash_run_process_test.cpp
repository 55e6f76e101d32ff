// The computer fleets play CLASH to its end, in this process through kvtool
// sim's own start and steps, and as kvtool sim prints it.
#include <gtest/gtest.h>

#include "support/startup_state.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fleet/areas.h"
#include "fleet/fleet_ai.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/predicates.h"
#include "platform/startup.h"
#include "sim_run.h"
#include "support/startup_state.h"
#include "world/objects.h"
#include "graphics/messages.h"

namespace fs = std::filesystem;

namespace {

// Equal to the --steps given to kvtool below, so both runs have the same limit.
constexpr long MAX_STEPS = 40000;

// Gives each test its own copy of the data. kvtool runs in a child process there, while an
// in-process run must change this process's folder itself.
struct ClashRun : ::testing::Test {
  fs::path dir, saved;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kvclash-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    copy_game_data_to(dir.string(), false);
    saved = fs::current_path();
  }
  void TearDown() override {
    end_startup_run();   // the in-process run's window, display and timer
    // The copy is left before it is removed, and the error code keeps a failed removal from
    // throwing.
    change_working_folder(saved.c_str());
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string kvtool_sim(const std::string &args) {
    // The cd affects only the shell that system() starts. Each run overwrites out.txt, so its text
    // is read back before the next.
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' sim " + args + " > out.txt 2> err.txt";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args;
    std::ifstream f(dir / "out.txt", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static std::string end_line(const std::string &text) {
    // The last match counts. Without a closing line break the length becomes huge and substr()
    // stops at the text's end.
    size_t at = text.rfind("END ");
    return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
  }
};

// One per fleet; look() only ever raises the flags, so a single step is enough for each.
struct Seen {
  bool bought = false;     // a unit queued by the teleporter or production task
  bool defended = false;   // a defend or guard task held units while an enemy stood in an allied area
  bool attacked = false;   // an attack or raid task attacking a unit of the other fleet
};

i32 root_units(i32 fleet) {
  i32 n = 0;
  for (u32 o = First_System_Object; o < Nof_Universe_Object && o < static_cast<u32>(MAX_OBJECTS); ++o)
    if (Object_Active[o] && Object_Fleet_No[o] == fleet && is_root_unit(static_cast<i32>(o))) ++n;
  return n;
}

u32 queued(i32 fleet) {
  u32 n = 0;
  for (u32 c : Fleet[fleet].Production_Count) n += c;
  return n;
}

// Called after every step with the fleet's own last_queued, which it updates. The queue is
// compared with the step before, not with its peak: 3, 2, 3 counts as a purchase.
void look(i32 fleet, Seen &seen, u32 &last_queued) {
  const Fleet_Record &f = Fleet[fleet];
  const u32 q = queued(fleet);
  if (q > last_queued) seen.bought = true;
  last_queued = q;
  bool enemy_in_allied_area = false;
  for (u32 a = 0; a < f.Nof_Area && a < static_cast<u32>(NOF_AREAS); ++a)
    enemy_in_allied_area |= (f.Area_Flags[a] & AREA_ALLIES) && f.Area_Enemy_Units[a] > 0;
  for (u32 p = 0; p < f.Nof_Task; ++p) {
    const Fleet_Task &t = f.Task[p];
    // The enemy may stand in any allied area, not necessarily the one this task holds.
    if ((t.Type == 4 || t.Type == 5) && t.Nof_Unit > 0 && enemy_in_allied_area) seen.defended = true;
    // The bounds on Target come before it is used as an index; 1 - fleet is the other of fleets 0
    // and 1.
    if ((t.Type == 7 || t.Type == 9) && t.Stage == 4 && t.Target >= 2 && static_cast<u32>(t.Target) < Nof_Universe_Object &&
        Object_Fleet_No[t.Target] == 1 - fleet)
      seen.attacked = true;
  }
}

TEST_F(ClashRun, BothFleetsBuyDefendAndAttackAndOneWins) {
  const std::string printed = kvtool_sim("CLASH.WOR --fleets CLASH --seed 1 --steps 40000 --every 40000");
  change_working_folder(dir.c_str());
  Sim_Setup setup;
  setup.world = "CLASH";
  setup.fleets = "CLASH";
  setup.seed = 1;
  ASSERT_TRUE(sim_start(setup));
  ASSERT_EQ(Fleet[0].Active, 1u);
  ASSERT_EQ(Fleet[1].Active, 1u);
  // No standing production order: whatever is queued, a task bought.
  for (i32 f = 0; f < 2; ++f)
    for (u32 m : Fleet[f].Production_Max) ASSERT_EQ(m, 0u);
  Seen seen[2];
  // Starts from what is queued already, so that only a later rise counts as bought.
  u32 last_queued[2] = {queued(0), queued(1)};
  long step = 0;
  while (step < MAX_STEPS && Quit_Flag != 1) {
    // Counted before it runs, so the deciding step is included in the number compared with the END
    // line.
    ++step;
    sim_step(nullptr);
    for (i32 f = 0; f < 2; ++f) look(f, seen[f], last_queued[f]);
    // Checked after look(), so the last step is observed too.
    if (MisLogicStg >= 8) break;
  }
  for (i32 f = 0; f < 2; ++f) {
    EXPECT_TRUE(seen[f].bought) << "fleet " << f;
    EXPECT_TRUE(seen[f].defended) << "fleet " << f;
    EXPECT_TRUE(seen[f].attacked) << "fleet " << f;
  }
  ASSERT_EQ(MisLogicStg, 8) << step;
  // Result 1 is a win for fleet 0; any other value is taken as fleet 1's, and the unit counts
  // below test that.
  const i32 winner = Mission_Result == 1 ? 0 : 1;
  EXPECT_GT(root_units(winner), 0);
  EXPECT_EQ(root_units(1 - winner), 0);
  // Both runs must agree on step and result: step 12000 with result 1 expects "END 12000 8 1".
  EXPECT_EQ("END " + std::to_string(step) + " 8 " + std::to_string(Mission_Result), end_line(printed));
}

TEST_F(ClashRun, TheSameSeedPrintsTheSameText) {
  const std::string args = "CLASH.WOR --fleets CLASH --seed 3 --steps 40000 --every 250";
  const std::string first = kvtool_sim(args);
  // end_line() is empty when nothing was printed, so two empty outputs cannot pass as equal runs.
  EXPECT_EQ(end_line(first).substr(0, 4), "END ");
  EXPECT_EQ(kvtool_sim(args), first);
}

}  // namespace
