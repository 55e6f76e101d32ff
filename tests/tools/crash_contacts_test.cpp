// The crash world in this process, through kvtool sim's own start and
// steps, with the speeds read at each contact of the player's ship as its
// cockpit message is given (after the object updates, before the bounce):
// rammed and rammer each lose (|s1| + |s2| + 100) >> 2, the station's face
// takes a tenth of the ship's speed; in RING the fighter flown into the cube
// the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/report.h"
#include "game/gameloop.h"
#include "host/host.h"
#include "platform/startup.h"
#include "sim_run.h"
#include "world/objects.h"

namespace fs = std::filesystem;

namespace {

struct Contact {
  long step;
  i32 speed[2], energy_before[2], energy_after[2];
};

std::vector<Contact> Contacts;
i32 Ship[2];   // the player's ship, the fighter it rams
long Step;

void energies(i32 *out) {
  for (i32 k = 0; k < 2; ++k) out[k] = Object_Energy[Ship[k]];
}

// The contact's cockpit message comes after its damage is known and before
// the bounce changes the speeds.
void watch(const char *service, const i32 *args, int nof_args, const char *) {
  if (std::strcmp(service, "set_cockpit_message") != 0 || nof_args < 1 || args[0] != 37) return;
  if (!Contacts.empty() && Contacts.back().step == Step) energies(Contacts.back().energy_after);
  Contact c{Step, {}, {}, {}};
  for (i32 k = 0; k < 2; ++k) c.speed[k] = Object_Speed[Ship[k]];
  energies(c.energy_before);
  Contacts.push_back(c);
}

struct CrashContacts : ::testing::Test {
  fs::path dir, saved;
  Service_Report_Fn hook = nullptr;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kvcrash-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    for (const auto &e : fs::directory_iterator(KV_BUILD_DATA_DIR))
      if (e.is_regular_file() && e.path().filename() != "error.out") fs::copy_file(e.path(), dir / e.path().filename());
    std::ofstream(dir / "none.key") << "# no keys: the player's ship stays the player's\n";
    saved = fs::current_path();
    hook = Service_Report_Hook;
  }
  void TearDown() override {
    Service_Report_Hook = hook;
    fs::current_path(saved);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST_F(CrashContacts, RammedAndRammerLoseTheSameTheFaceATenthOfTheSpeed) {
  fs::current_path(dir);
  ASSERT_TRUE(host_script_open("none.key"));
  Sim_Setup setup;
  setup.world = "CRASH";
  setup.no_fleet_ai = true;
  setup.scripted = true;
  ASSERT_TRUE(sim_start(setup));
  Ship[0] = static_cast<i32>(Player_Object);
  Ship[1] = 0;
  for (u32 o = First_System_Object; o < Nof_Universe_Object; ++o)
    if (o != Player_Object && Object_Position[o][0] == 0 && Object_Position[o][2] == 24500) Ship[1] = static_cast<i32>(o);
  ASSERT_GT(Ship[0], 1);
  ASSERT_GT(Ship[1], 1);
  Contacts.clear();
  Service_Report_Hook = watch;
  for (Step = 1; Step <= 60; ++Step) {
    ASSERT_TRUE(sim_step(nullptr));
    if (!Contacts.empty() && Contacts.back().step == Step) energies(Contacts.back().energy_after);
  }
  Service_Report_Hook = hook;

  // Each contact is the ram (both lose the same, from both speeds) or the
  // player's ship at a face of the station or the planet (a tenth of its
  // own speed; the fighter, pushed on, may meet the station in the same
  // step).
  i32 rams = 0, faces = 0;
  for (const Contact &c : Contacts) {
    const i32 lost[2] = {c.energy_before[0] - c.energy_after[0], c.energy_before[1] - c.energy_after[1]};
    const i32 d = (std::abs(c.speed[0]) + std::abs(c.speed[1]) + 100) >> 2;
    if (lost[0] == d && lost[1] == d) {
      ++rams;
      continue;
    }
    EXPECT_EQ(lost[0], c.speed[0] / 10) << "step " << c.step << ", speeds " << c.speed[0] << " " << c.speed[1];
    EXPECT_NE(rams, 0) << "the ram comes first";
    ++faces;
  }
  EXPECT_GE(rams, 1);
  EXPECT_GE(faces, 1);
}

// RING: the script stops the fighter (End), turns it left and up toward the
// cube (a MOON by type) while it stands, straightens (End twice) and flies
// it in at 50 a step (E).
const char *kRingScript =
    "20 key down 118\n"
    "30 key up 118\n"
    "100 key down 35\n"
    "110 key up 35\n"
    "150 key down 37\n"
    "155 key up 37\n"
    "160 key down 40\n"
    "165 key up 40\n"
    "170 key down 37\n"
    "175 key up 37\n"
    "180 key down 40\n"
    "185 key up 40\n"
    "190 key down 37\n"
    "195 key up 37\n"
    "200 key down 40\n"
    "205 key up 40\n"
    "210 key down 37\n"
    "215 key up 37\n"
    "230 key down 37\n"
    "235 key up 37\n"
    "1200 key down 35\n"
    "1210 key up 35\n"
    "1240 key down 35\n"
    "1250 key up 35\n"
    "1300 key down 69\n"
    "1310 key up 69\n";

TEST_F(CrashContacts, RingTheFighterFlownIntoTheCubeStopsBouncesAndLosesATenth) {
  fs::current_path(dir);
  std::ofstream(dir / "ring.key") << kRingScript;
  ASSERT_TRUE(host_script_open("ring.key"));
  Sim_Setup setup;
  setup.world = "RING";
  setup.scripted = true;
  ASSERT_TRUE(sim_start(setup));
  Ship[0] = Ship[1] = static_cast<i32>(Player_Object);
  i32 cube = 0;
  for (u32 o = First_System_Object; o < Nof_Universe_Object; ++o)
    if (Object_Type_No[o] == 10 && Object_Position[o][0] == 0 && Object_Position[o][2] == 3000) cube = static_cast<i32>(o);
  ASSERT_GT(Ship[0], 1);
  ASSERT_GT(cube, 1);
  Contacts.clear();
  Service_Report_Hook = watch;
  std::vector<i32> speed_after;
  for (Step = 1; Step <= 90; ++Step) {
    ASSERT_TRUE(sim_step(nullptr));
    if (!Contacts.empty() && Contacts.back().step == Step) {
      energies(Contacts.back().energy_after);
      speed_after.push_back(Object_Speed[Ship[0]]);
    }
  }
  Service_Report_Hook = hook;
  ASSERT_FALSE(Contacts.empty()) << "the fighter reached the cube";
  for (size_t i = 0; i < Contacts.size(); ++i) {
    const Contact &c = Contacts[i];
    ASSERT_GT(c.speed[0], 0) << "step " << c.step;
    // A tenth of its speed, and the speed taken away and turned back by
    // half: the player's ship bounces.
    EXPECT_EQ(c.energy_before[0] - c.energy_after[0], c.speed[0] / 10) << "step " << c.step;
    EXPECT_EQ(speed_after[i], -(c.speed[0] >> 1)) << "step " << c.step;
  }
}

}  // namespace
