// The crash world in this process, through kvtool sim's own start and
// steps, with the speeds read at each contact of the player's ship as its
// cockpit message is given (after the object updates, before the bounce):
// rammed and rammer each lose (|s1| + |s2| + 100) >> 2, the station's face
// takes a tenth of the ship's speed; in RING the fighter flown into the cube
// the same. The two enemy fighters on the touching orbits meet head on and
// both lose (|s1| + |s2| + 100) >> 2; the slower one later flies through
// the energy boost once it is ready and collects it.
#include <gtest/gtest.h>

#include "support/startup_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/report.h"
#include "game/fleetrec.h"
#include "game/neighbours.h"
#include "game/gameloop.h"
#include "host/host.h"
#include "platform/startup.h"
#include "sim_run.h"
#include "support/startup_state.h"
#include "world/objects.h"
#include "graphics/messages.h"
#include "world/strategies.h"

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
    copy_game_data_to(dir.string(), false);
    saved = fs::current_path();
    hook = Service_Report_Hook;
  }
  // The crash world as the sim starts it, in the copy of the data, the
  // computer fleets left out and its script flying the player's ship on.
  bool start_crash_world() {
    change_working_folder(dir.c_str());
    if (!host_script_open("CRASH.KEY")) return false;
    Sim_Setup setup;
    setup.world = "CRASH";
    setup.no_fleet_ai = true;
    setup.scripted = true;
    return sim_start(setup);
  }
  void TearDown() override {
    end_startup_run();   // the in-process run's window, display and timer
    Service_Report_Hook = hook;
    change_working_folder(saved.c_str());
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST_F(CrashContacts, RammedAndRammerLoseTheSameTheFaceATenthOfTheSpeed) {
  ASSERT_TRUE(start_crash_world());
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

// Far off, two enemy fighters fly orbits that touch at one point, toward
// each other; no look-ahead bends an orbit, so they meet there. Later the
// slower one, short of energy, flies through the energy boost after its
// materialise fade has ended.
TEST_F(CrashContacts, OrbitersMeetHeadOnAndTheSlowerCollectsTheBoost) {
  ASSERT_TRUE(start_crash_world());
  i32 orbiter[2] = {0, 0}, boost = 0;
  for (u32 o = First_System_Object; o < Nof_Universe_Object; ++o) {
    if (Object_Strategy[o] == STRATEGY_ORBIT && Object_Type_No[o] == 151) orbiter[Object_Fleet_No[o] == 1 ? 0 : 1] = static_cast<i32>(o);
    if (Object_Type_No[o] == 42) boost = static_cast<i32>(o);
  }
  ASSERT_GT(orbiter[0], 1);
  ASSERT_GT(orbiter[1], 1);
  ASSERT_GT(boost, 1);
  ASSERT_NE(Object_Fleet_No[orbiter[0]], Object_Fleet_No[orbiter[1]]);

  // Speeds and energies after each step; an orbiter's speed is steady, so
  // the speed after the step before a contact is its speed at the contact.
  struct Row {
    i32 speed[2], energy[2], boost_slot9;
  };
  std::vector<Row> rows;
  auto row = [&] {
    Row r{};
    for (i32 k = 0; k < 2; ++k) {
      r.speed[k] = Object_Speed[orbiter[k]];
      r.energy[k] = Object_Energy[orbiter[k]];
    }
    r.boost_slot9 = Effect_State[boost][9];
    return r;
  };
  rows.push_back(row());
  const i32 fleet = Object_Fleet_No[orbiter[1]];
  i64 credits_before = Fleet[fleet].Cdt_Left, credits_after = 0;
  long collected = 0;
  for (long step = 1; step <= 240; ++step) {
    if (!collected) credits_before = Fleet[fleet].Cdt_Left;
    ASSERT_TRUE(sim_step(nullptr));
    rows.push_back(row());
    if (!collected && rows[step].boost_slot9 != 1 && rows[step - 1].boost_slot9 == 1) {
      collected = step;
      credits_after = Fleet[fleet].Cdt_Left;
    }
  }

  long contacts = 0;
  for (size_t step = 2; step < rows.size(); ++step) {
    const Row &before = rows[step - 1], &now = rows[step];
    if (now.energy[0] == before.energy[0] && now.energy[1] == before.energy[1]) continue;
    if (static_cast<long>(step) == collected) continue;
    ++contacts;
    ASSERT_EQ(rows[step - 2].speed[0], before.speed[0]) << "steady before step " << step;
    ASSERT_EQ(rows[step - 2].speed[1], before.speed[1]) << "steady before step " << step;
    // Each fighter runs its own pass, so one step may hold two contacts of
    // the pair: the first at the steady speeds; its response stops the one
    // that had the other ahead, and the second then meets at the other's
    // speed and 0.
    const i32 d = (std::abs(before.speed[0]) + std::abs(before.speed[1]) + 100) >> 2;
    const i32 lost = before.energy[0] - now.energy[0];
    EXPECT_EQ(before.energy[1] - now.energy[1], lost) << "both lose the same, step " << step;
    const i32 second[2] = {(std::abs(before.speed[0]) + 100) >> 2, (std::abs(before.speed[1]) + 100) >> 2};
    EXPECT_TRUE(lost == d || lost == d + second[0] || lost == d + second[1])
        << "step " << step << ": lost " << lost << ", speeds " << before.speed[0] << " " << before.speed[1];
  }
  EXPECT_GE(contacts, 1) << "the orbiters met";

  // The boost: ready (slot 9 state 1) before the slower fighter reaches it;
  // then it gives 1,000 energy, at most what the fighter lacks, costs its
  // fleet 2 percent in credits and starts to dematerialise.
  ASSERT_NE(collected, 0) << "the boost was collected";
  const Row &before = rows[collected - 1], &now = rows[collected];
  const i32 lacks = Object_Max_Energy[orbiter[1]] - before.energy[1];
  ASSERT_GT(lacks, 0);
  EXPECT_EQ(now.energy[1] - before.energy[1], lacks < 1000 ? lacks : 1000);
  EXPECT_EQ(now.energy[0], before.energy[0]) << "the faster one never touches it";
  i64 pays = credits_before - 20;
  if (pays < 0 && Pilot_Unlim != 1) pays = 0;
  EXPECT_EQ(credits_after, pays);
  EXPECT_EQ(now.boost_slot9, 2) << "switched on to fade out";
  for (size_t step = collected + 1; step < rows.size(); ++step) {
    EXPECT_EQ(rows[step].boost_slot9, 8) << "step " << step << ": still fading, collected once";
    if (step > static_cast<size_t>(collected)) {
      EXPECT_EQ(rows[step].energy[1], rows[step - 1].energy[1]);
    }
  }
  EXPECT_EQ(Object_Active[boost], 1) << "a fade of 46 slow steps";
}

// The fighter whose route runs through the warp field flies along +z, so
// the distance it flies in a step is the speed the step's motion gave it;
// while it is in the field, the field then takes 500 off that speed, down
// to 10 and no further; before and after, nothing changes the speed after
// the motion. It enters at its top speed of 440 (slowed to 10 at once) and
// crawls at 10 plus a step's acceleration; a few steps in, the test sends
// it on at 2,400, and the field takes off 500 a step while the motion
// brakes by its own rule.
TEST_F(CrashContacts, TheWarpFieldTakes500AStepOffTheSpeedDownTo10) {
  ASSERT_TRUE(start_crash_world());
  i32 ship = 0, field = 0;
  for (u32 o = First_System_Object; o < Nof_Universe_Object; ++o) {
    if (Object_Type_No[o] == 157) field = static_cast<i32>(o);
    if (Object_Position[o][0] == 40000 && Object_Type_No[o] != 157) ship = static_cast<i32>(o);
  }
  ASSERT_GT(ship, 1);
  ASSERT_GT(field, 1);
  long entered = 0, left = 0, full_drops = 0;
  for (long step = 1; step <= 80; ++step) {
    if (entered && step == entered + 4) Object_Speed[ship] = 2400;
    const i32 before[3] = {Object_Position[ship][0], Object_Position[ship][1], Object_Position[ship][2]};
    ASSERT_TRUE(sim_step(nullptr));
    ASSERT_EQ(Object_Position[ship][0], before[0]) << "step " << step;
    ASSERT_EQ(Object_Position[ship][1], before[1]) << "step " << step;
    const i32 flown = Object_Position[ship][2] - before[2], speed = Object_Speed[ship];
    if (speed == flown) {
      if (entered && !left) left = step;
      continue;
    }
    if (!entered) {
      entered = step;
      EXPECT_EQ(flown, 440) << "entered at its top speed";
    }
    EXPECT_EQ(left, 0) << "slowed again after leaving the field, step " << step;
    ASSERT_GE(flown, 10) << "step " << step;
    EXPECT_EQ(speed, std::max(10, flown - 500)) << "step " << step << ", flown " << flown;
    full_drops += flown - speed == 500;
  }
  ASSERT_NE(entered, 0) << "the fighter reached the field";
  EXPECT_GT(left, entered + 10) << "it crawls through and out";
  EXPECT_GE(full_drops, 3);
  EXPECT_EQ(Object_Max_Speed[field], 10) << "the field's own top speed";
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
  change_working_folder(dir.c_str());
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
