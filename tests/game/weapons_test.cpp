// Weapon firing: pools, launch points, lockouts, ammunition, warnings and
// the race looks of fired objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "combat_fixture.h"
#include "fleet/units.h"
#include "game/weapons.h"
#include "world/pools.h"
#include "world/strategies.h"

namespace {

constexpr i32 UNIT = 5;   // the unit type the shooters use
// Weapon kind 1 launches objects of type 55, so a test's pool must be of that type for its shots
// to be found.
constexpr i32 MPL = 1, MPL_TYPE = 55;

// Gives unit type UNIT a known set of launch points and one launch style in weapon slot 0. Point p
// lies at x = 100 x (p + 1), so a shot's x position tells which point it left from. Tests add a
// pool of shot objects, fire, and look at which pool entries became active.
class WeaponsTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    saved_style_ = Launch_Style[UNIT][0][0];
    // -1 marks an unused place in the style list; a list with -1 in its first place counts as
    // empty.
    for (i32 s = 0; s < 4; s++) Launch_Style[UNIT][0][s] = -1;
    Launch_Style[UNIT][0][0] = 2;
    // Three of the six points are in use, so two shots at a time do not come out even and the walk
    // over the points shows.
    Nof_Launch[UNIT][0] = 3;
    for (i32 p = 0; p < 6; p++) {
      Launch_Coord[UNIT][0][p][0] = 100 * (p + 1);
      Launch_Coord[UNIT][0][p][1] = 0;
      Launch_Coord[UNIT][0][p][2] = 0;
    }
    Ai_Shot_Budget = 5;
    Last_Weapon_Change_Time = 0;
    Last_Fire_Warning_Time = 0;
    Master_Player = 0;
    for (auto &p : Player) for (u32 &v : p.Score_Block) v = 0;
  }
  void TearDown() override {
    // Launch_Style is a shared table, and the tests overwrite its first entry, some with 1 or -1.
    Launch_Style[UNIT][0][0] = saved_style_;
    CombatTest::TearDown();
  }
  // A ship of fleet 0 with the weapon kind in slot 0, ammunition 50, far
  // from its reload, not boosting.
  static i32 shooter(i32 kind = MPL) {
    i32 o = add(16, 0, 0, 0, 200);
    Object_Unit_Type[o] = UNIT;
    Object_Weapon[o] = (u8)kind;
    Object_Weapon_Slot[o] = 0;
    Object_Ammo[o][0] = 50;
    Object_Reload_Delay[o] = 20;
    Object_Last_Fire_Time[o][0] = 0;
    // Desired speeds of 1000 and -1000 are the ones the lockout test treats as boosting.
    Object_Speed_Step[o][0] = 1000;
    Object_Range[o] = 9000;
    Object_Shot_Speed[o] = 300;
    Object_Speed[o] = 50;
    return o;
  }
  // Returns the active entries in pool order. Shots stay active until a test switches them off, so
  // a test that fires again clears them first to count the new ones alone.
  static std::vector<i32> fired(i32 type) {
    std::vector<i32> out;
    const Type_Object_Row &row = Type_Object_List[type];
    for (u32 e = 0; e < row.Count; e++)
      if (Object_Active[row.Object[e]]) out.push_back((i32)row.Object[e]);
    return out;
  }
  i32 saved_style_ = 0;
};

// Three free entries are too few for the computer unit, and the refusal comes before anything is
// spent: ammunition, fire time and shot budget stay as they were. The player's ship fires its two
// shots from the same three entries.
TEST_F(WeaponsTest, APoolTooSmallRefusesTheWholeShot) {
  add_pool(MPL_TYPE, 3);
  i32 ai = shooter();
  fire_weapon(ai, Object_Position[ai], Object_Matrix[ai]);
  EXPECT_TRUE(fired(MPL_TYPE).empty());     // 2 at once needs 4 free for a computer unit
  EXPECT_EQ(Object_Ammo[ai][0], 50);
  EXPECT_EQ(Object_Last_Fire_Time[ai][0], 0);
  EXPECT_EQ(Ai_Shot_Budget, 5);
  i32 player = shooter();
  Player_Object = (u32)player;
  fire_weapon(player, Object_Position[player], Object_Matrix[player]);
  EXPECT_EQ(fired(MPL_TYPE).size(), 2u);
  EXPECT_EQ(Object_Ammo[player][0], 48);
  EXPECT_EQ(Player[0].Score_Block[SCORE_SHOTS_FIRED], 2u);
  EXPECT_EQ(Player[0].Score_Block[SCORE_MACHINE_SHOTS], 2u);
  EXPECT_EQ(Ai_Shot_Budget, 5);   // the player's shots cost the AI nothing
}

// Style 2 fires two shots a call and goes on from where the last call stopped, wrapping after the
// third point: 0 and 1, then 2 and 0, then 1 and 2.
TEST_F(WeaponsTest, LaunchStyleTwoWalksThePoints) {
  add_pool(MPL_TYPE, 12);
  i32 o = shooter();
  const i32 want[3][2] = {{0, 1}, {2, 0}, {1, 2}};
  for (const auto &pair : want) {
    for (i32 x : fired(MPL_TYPE)) Object_Active[x] = 0;
    // Clears the reload, which would otherwise hold back the next call in the same tick.
    Object_Last_Fire_Time[o][0] = 0;
    fire_weapon(o, Object_Position[o], Object_Matrix[o]);
    auto shots = fired(MPL_TYPE);
    ASSERT_EQ(shots.size(), 2u);
    // Identity orientation: x is the launch point's, z the shot's radius.
    EXPECT_EQ(Object_Position[shots[0]][0], 100 * (pair[0] + 1));
    EXPECT_EQ(Object_Position[shots[1]][0], 100 * (pair[1] + 1));
    EXPECT_EQ(Object_Position[shots[0]][2], Object_Rayon[shots[0]]);
  }
  // The budget falls by one per call, not per shot: three calls with six shots take it from 5 to
  // 2.
  EXPECT_EQ(Ai_Shot_Budget, 2);
}

// Fleet 3 is set just before firing, so the shot's fleet must come from the shooter. Its speed is
// the weapon's 300 plus the ship's own 50. A reload delay of 10 is raised to 18, the least allowed
// here.
TEST_F(WeaponsTest, AShotTakesTheShootersSideSpeedAndTarget) {
  add_pool(MPL_TYPE, 4);
  i32 o = shooter();
  i32 enemy = add(16, 1, 0, 4000);
  Object_Target[o] = enemy;
  Object_Fleet_No[o] = 3;
  Object_Reload_Delay[o] = 10;
  fire_weapon(o, Object_Position[o], Object_Matrix[o]);
  EXPECT_EQ(Object_Reload_Delay[o], 18);
  auto shots = fired(MPL_TYPE);
  ASSERT_EQ(shots.size(), 2u);
  i32 x = shots[0];
  EXPECT_EQ(Object_Fleet_No[x], 3);
  EXPECT_EQ(Object_Shooter[x], o);
  EXPECT_EQ(Object_Target[x], enemy);
  EXPECT_EQ(Object_Strategy[x], STRATEGY_STRAIGHT_SHOT);
  EXPECT_EQ(Object_Range[x], 4000);   // the distance to the target, below the shooter's range
  EXPECT_EQ(Object_Speed[x], 350);
  EXPECT_EQ(Object_Max_Speed[x], 350);
  EXPECT_EQ(Object_Desired_Speed[x], 350);
  EXPECT_EQ(Object_Energy[x], Object_Max_Energy[x]);
  // The stored fire time may lie up to 4 ticks ahead of now, which spreads the reloads.
  const i32 t = Object_Last_Fire_Time[o][0] - now();
  EXPECT_GE(t, 0);
  EXPECT_LE(t, 4);
  // The reload holds the next shot; 18 ticks later it fires again.
  Game_Time = now() + 17;
  for (i32 s : shots) Object_Active[s] = 0;
  fire_weapon(o, Object_Position[o], Object_Matrix[o]);
  EXPECT_TRUE(fired(MPL_TYPE).empty());
}

// The wait after a weapon change is over at 63 ticks, and the boost lockout works in both
// directions. It is skipped for a ship of another player, which is fired for even at boosting
// speed. Shift states 0 and 1 allow firing, and the loop at the end shows that 2 to 8 block it.
TEST_F(WeaponsTest, LockoutsAndShifts) {
  add_pool(MPL_TYPE, 40);
  struct {
    const char *what;
    bool player, remote;
    i32 since_change, desired_speed;
    u8 shift;
    bool fires;
  } cases[] = {
      {"an ordinary shot", false, false, 1000, 0, 0, true},
      {"weapon just changed", true, false, 62, 0, 0, false},
      {"63 ticks after the change", true, false, 63, 0, 0, true},
      {"boosting", false, false, 1000, 1000, 0, false},
      {"boosting backwards", false, false, 1000, -1000, 0, false},
      {"a remote ship boosting is fired for", false, true, 1000, 1000, 0, true},
      {"shift ready", false, false, 1000, 0, 1, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    for (i32 x : fired(MPL_TYPE)) Object_Active[x] = 0;
    i32 o = shooter();
    Player_Object = c.player ? (u32)o : 0;
    Last_Weapon_Change_Time = now() - c.since_change;
    Object_Desired_Speed[o] = c.desired_speed;
    Effect_State[o][3] = c.shift;
    if (c.remote) {
      Object_Player_No[o] = 1;
      for (i32 x : fired(MPL_TYPE)) Object_Player_No[x] = 1;
      // The pool entries get the remote ship's player number along with the ship; the loop after
      // the check gives them back to player 0 for the next case.
      for (u32 e = 0; e < Type_Object_List[MPL_TYPE].Count; e++) Object_Player_No[Type_Object_List[MPL_TYPE].Object[e]] = 1;
    }
    fire_weapon(o, Object_Position[o], Object_Matrix[o]);
    EXPECT_EQ(!fired(MPL_TYPE).empty(), c.fires);
    for (u32 e = 0; e < Type_Object_List[MPL_TYPE].Count; e++) Object_Player_No[Type_Object_List[MPL_TYPE].Object[e]] = 0;
  }
  for (u8 state = 2; state <= 8; state++) {
    for (i32 x : fired(MPL_TYPE)) Object_Active[x] = 0;
    i32 o = shooter();
    Effect_State[o][3] = state;
    fire_weapon(o, Object_Position[o], Object_Matrix[o]);
    // Both ways of firing are tried in each state, since fire_if_ready could otherwise get round a
    // block that only fire_weapon checks.
    EXPECT_EQ(fire_if_ready(o), 0) << (int)state;
    EXPECT_TRUE(fired(MPL_TYPE).empty()) << (int)state;
  }
}

// fire_weapon does not refill an empty slot; fire_if_ready does that for computer units. The fire
// time still moves on, so an empty weapon sounds at its reload rate and not on each call.
TEST_F(WeaponsTest, NoAmmunitionLaunchesNothingButStillSoundsAndReloads) {
  add_pool(MPL_TYPE, 4);
  i32 o = shooter();
  Object_Ammo[o][0] = 0;
  Service_Recorder rec;
  fire_weapon(o, Object_Position[o], Object_Matrix[o]);
  EXPECT_TRUE(fired(MPL_TYPE).empty());
  EXPECT_GE(Object_Last_Fire_Time[o][0], now());
  ASSERT_EQ(rec.count("play_sound"), 1);
  auto call = rec.calls_of("play_sound")[0];
  EXPECT_EQ(call.args[0], Weapon_Sound_First);   // kind 1's first slot
  // The second sound argument varies by up to 100 around 2000.
  EXPECT_GE(call.args[1], 1900);
  EXPECT_LE(call.args[1], 2100);
  EXPECT_EQ(rec.count("queue_weapon_fire_event"), 1);
}

// Style 1 launches one shot a call. Of the eight pool entries four are templates, which leaves
// four that can be fired.
TEST_F(WeaponsTest, FlaresUseNoAmmunition) {
  const i32 flare_type = 88;
  add_pool(flare_type, 8);
  i32 o = shooter(11);
  Launch_Style[UNIT][0][0] = 1;
  fire_weapon(o, Object_Position[o], Object_Matrix[o]);
  auto shots = fired(flare_type);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(Object_Ammo[o][0], 50);
  // The race templates at entries 0..3 are never fired.
  for (i32 e = 0; e < 4; e++) EXPECT_EQ(Object_Active[Type_Object_List[flare_type].Object[e]], 0);
}

// Asking for the launch count repairs the data it reads: the shared table's first style becomes 0,
// which fires all three points at once. With a 7 in place 1, the ship's style position goes back
// to 0 and gives the same answer.
TEST_F(WeaponsTest, AnEmptyStyleListFiresEveryPointFromThenOn) {
  add_pool(MPL_TYPE, 12);
  Launch_Style[UNIT][0][0] = -1;
  i32 o = shooter();
  Object_Launch_Style[o] = 0;
  EXPECT_EQ(get_nof_launch(o), 3);
  EXPECT_EQ(Launch_Style[UNIT][0][0], 0);
  // A style position that reads a bad value is reset too.
  Launch_Style[UNIT][0][1] = 7;
  Object_Launch_Style[o] = 1;
  EXPECT_EQ(get_nof_launch(o), 3);
  EXPECT_EQ(Object_Launch_Style[o], 0);
  fire_weapon(o, Object_Position[o], Object_Matrix[o]);
  EXPECT_EQ(fired(MPL_TYPE).size(), 3u);
  // Three shots from three points bring the counter round to 0 again.
  EXPECT_EQ(Object_Launch_Counter[o], 0);
}

// An index outside a table has to stop the shot before the table is read. The bad values lie at or
// past the limits: slot 4 where 0 to 3 exist, and 7 launch points where there is room for 6.
TEST_F(WeaponsTest, BadTableIndexesFireNothing) {
  add_pool(MPL_TYPE, 12);
  struct {
    const char *what;
    u8 unit_type, slot, weapon;
    u32 nof_launch;
  } cases[] = {
      {"no unit type", 255, 0, MPL, 3},
      {"slot beyond the four", UNIT, 4, MPL, 3},
      {"weapon kind beyond the table", UNIT, 0, 30, 3},
      {"no launch points", UNIT, 0, MPL, 0},
      {"too many launch points", UNIT, 0, MPL, 7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    i32 o = shooter();
    Object_Unit_Type[o] = c.unit_type;
    Object_Weapon_Slot[o] = c.slot;
    Object_Weapon[o] = c.weapon;
    Nof_Launch[UNIT][0] = c.nof_launch;
    fire_weapon(o, Object_Position[o], Object_Matrix[o]);
    EXPECT_TRUE(fired(MPL_TYPE).empty());
  }
  // The last case left 7 here, which would refuse the next shot as well.
  Nof_Launch[UNIT][0] = 3;
  // A launch counter past the points starts again at point 0.
  i32 o = shooter();
  Object_Launch_Counter[o] = 200;
  fire_weapon(o, Object_Position[o], Object_Matrix[o]);
  auto shots = fired(MPL_TYPE);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(Object_Position[shots[0]][0], 100);
}

// In view 3 the player's shot starts 150 along y and 500 further along z than its launch point:
// 100 becomes 600, plus the shot's radius.
TEST_F(WeaponsTest, ThePlayersOutsideViewsLaunchFurtherOut) {
  add_pool(MPL_TYPE, 4);
  Launch_Style[UNIT][0][0] = 1;
  Launch_Coord[UNIT][0][0][0] = 0;
  Launch_Coord[UNIT][0][0][2] = 100;
  i32 o = shooter();
  Player_Object = (u32)o;
  Current_View = 3;
  fire_weapon(o, Object_Position[o], Object_Matrix[o]);
  auto shots = fired(MPL_TYPE);
  ASSERT_EQ(shots.size(), 1u);
  i32 x = shots[0];
  EXPECT_EQ(Object_Position[x][0], 0);
  EXPECT_EQ(Object_Position[x][1], 150);
  EXPECT_EQ(Object_Position[x][2], 600 + Object_Rayon[x]);
  // The previous position has to match, or the shot would seem to have jumped from wherever its
  // pool entry last was.
  EXPECT_EQ(Object_Previous_Position[x][2], Object_Position[x][2]);
}

// Ship and cannon have different voice messages, 14 and 10, but wait on the same stamp. After the
// ship's warning the cannon is silent at 1365 ticks and speaks at 1366, so the call that was held
// back did not restart the wait. It speaks although its weapon has not reloaded.
TEST_F(WeaponsTest, FireWarningsShareOneStamp) {
  add_pool(MPL_TYPE, 40);
  i32 player = add(16, 1, 0, 0);
  Player_Object = (u32)player;
  i32 ship = shooter();
  Write_Position[ship][2] = -5000;   // behind the camera, which looks along +z
  Object_Target[ship] = player;
  Object_Ammo[ship][0] = 0;           // warnings come even when nothing fires
  Service_Recorder rec;
  fire_weapon(ship, Object_Position[ship], Object_Matrix[ship]);
  EXPECT_EQ(rec.count("stamp_fire_alert_time"), 1);
  ASSERT_EQ(rec.count("play_voice_message"), 1);
  EXPECT_EQ(rec.calls_of("play_voice_message")[0].args, (std::vector<i32>{14, 127}));
  // A cannon within 1365 ticks: the stamp holds it back.
  i32 cannon = shooter();
  Object_Class[cannon] = 8;
  Object_Target[cannon] = player;
  Object_Ammo[cannon][0] = 0;
  Game_Time = now() + 1365;
  fire_weapon(cannon, Object_Position[cannon], Object_Matrix[cannon]);
  EXPECT_EQ(rec.count("play_voice_message"), 1);
  Game_Time = now() + 1;
  fire_weapon(cannon, Object_Position[cannon], Object_Matrix[cannon]);
  ASSERT_EQ(rec.count("play_voice_message"), 2);
  EXPECT_EQ(rec.calls_of("play_voice_message")[1].args, (std::vector<i32>{10, 127}));
  EXPECT_EQ(rec.calls_of("set_cockpit_message")[0].args, (std::vector<i32>{47, 0}));
  // A ship ahead of the camera, or beyond 32,000,000 on every axis, is not
  // announced; one far ahead on one axis only is not taken for behind.
  Game_Time = now() + 5000;
  Write_Position[ship][2] = 5000;
  fire_weapon(ship, Object_Position[ship], Object_Matrix[ship]);
  Write_Position[ship][0] = Write_Position[ship][1] = -40000000;
  Write_Position[ship][2] = -40000000;
  fire_weapon(ship, Object_Position[ship], Object_Matrix[ship]);
  Write_Position[ship][0] = Write_Position[ship][1] = 0;
  // Close to the top of the 32-bit range, where a sum that wraps round would turn negative and
  // look like a place behind the camera.
  Write_Position[ship][2] = 0x7fff0000;
  fire_weapon(ship, Object_Position[ship], Object_Matrix[ship]);
  EXPECT_EQ(rec.count("play_voice_message"), 2);
}

// The warning belongs to the launched missile: the target event carries the shot's number, not the
// shooter's. The missile also takes the ship's pitch and yaw, from which its homing starts.
TEST_F(WeaponsTest, MissilesWarnThePlayer) {
  const i32 missile_type = 64;
  add_pool(missile_type, 4);
  Launch_Style[UNIT][0][0] = 1;
  i32 player = add(16, 1, 0, 0);
  Player_Object = (u32)player;
  i32 o = shooter(3);
  Write_Position[o][2] = 9000;
  Object_Target[o] = player;
  Object_Pitch[o] = 123;
  Object_Yaw[o] = 456;
  Service_Recorder rec;
  fire_weapon(o, Object_Position[o], Object_Matrix[o]);
  auto shots = fired(missile_type);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(Object_Strategy[shots[0]], STRATEGY_HOMING_WEAPON);
  EXPECT_EQ(Object_Pitch[shots[0]], 123);
  EXPECT_EQ(Object_Yaw[shots[0]], 456);
  EXPECT_EQ(rec.calls_of("queue_target_event")[0].args[0], shots[0]);
  EXPECT_EQ(rec.calls_of("set_cockpit_message")[0].args, (std::vector<i32>{48, 0}));
  EXPECT_EQ(rec.count("stamp_weapon_alert_time"), 1);
  // Other voice messages may be played for the same shot, so 7 is looked for among them all.
  bool seven = false;
  for (const auto &c : rec.calls_of("play_voice_message")) seven |= c.args[0] == 7;
  EXPECT_TRUE(seven);
}

// The first four pool entries are templates, one per race, and each gets values ending in its own
// number. Race 2 must therefore give 12, 22, 32, 42 and 52, and 9 + 2 = 11 for the coordinate.
// Fleet 4 has race 2, so using the fleet number by mistake would show.
TEST_F(WeaponsTest, RaceStyledShotsTakeTheirRacesLooks) {
  const i32 torpedo = 73;
  add_pool(torpedo, 8, 3, 1);
  for (i32 e = 0; e < 4; e++) {
    i32 t = (i32)Type_Object_List[torpedo].Object[e];
    Universe_Face[Object_First_Face[t]].First_Image = (i16)(10 + e);
    Universe_Face[Object_First_Face[t]].Image = (i16)(20 + e);
    Universe_Face[Object_First_Face[t]].Nof_Frames = (u8)(30 + e);
    Object_Light_Color[t][1] = (i16)(40 + e);
    Object_Nof_Generated_Object[t] = 2;
    Generated_Object_List[t][1] = (i16)(50 + e);
    wb_set_coord(t, 2, 7, 8, 9 + e);
  }
  Launch_Style[UNIT][0][0] = 1;
  i32 o = shooter(6);
  Object_Fleet_No[o] = 4;
  Fleet[4].Race = 2;
  fire_weapon(o, Object_Position[o], Object_Matrix[o]);
  auto shots = fired(torpedo);
  ASSERT_EQ(shots.size(), 1u);
  i32 x = shots[0];
  const Face &f = Universe_Face[Object_First_Face[x]];
  EXPECT_EQ(f.First_Image, 12);
  EXPECT_EQ(f.Image, 22);
  EXPECT_EQ(f.Nof_Frames, 32);
  EXPECT_EQ(f.Frame, 0);
  EXPECT_EQ(Object_Light_Color[x][1], 42);
  EXPECT_EQ(Object_Nof_Generated_Object[x], 2);
  EXPECT_EQ(Generated_Object_List[x][1], 52);
  EXPECT_EQ(Local_Coordinate[Object_First_Coord[x] + 2][2], 11);
  // A race beyond the four takes race 0's looks.
  Object_Active[x] = 0;
  Object_Last_Fire_Time[o][0] = 0;
  Fleet[4].Race = 9;
  fire_weapon(o, Object_Position[o], Object_Matrix[o]);
  EXPECT_EQ(Universe_Face[Object_First_Face[fired(torpedo)[0]]].First_Image, 10);
}

// fire_if_ready fills an empty slot to 100 before the two shots are taken, which leaves 98.
TEST_F(WeaponsTest, ComputerUnitsNeverRunOut) {
  add_pool(MPL_TYPE, 8);
  i32 o = shooter();
  Object_Ammo[o][0] = 0;
  EXPECT_EQ(fire_if_ready(o), 1);
  EXPECT_EQ(Object_Ammo[o][0], 98);
  EXPECT_EQ(fired(MPL_TYPE).size(), 2u);
  // Not reloaded: the best weapon is asked for (it takes slot 1, the last
  // plain weapon with ammunition), and as that is not reloaded either,
  // nothing fires.
  const auto saved_list = std::to_array(Unit_Definition.Weapon_List[UNIT]);
  const i32 list[MAX_UNIT_WEAPONS] = {MPL, 2, -1, -1};
  std::copy(std::begin(list), std::end(list), Unit_Definition.Weapon_List[UNIT]);
  Object_Ammo[o][1] = 10;
  Object_Weapon_Range[o][1] = 5000;
  Object_Weapon_Delay[o][1] = 30;
  Object_Weapon_Speed[o][1] = 300;
  // Slot 1 has just fired, so the switch to it takes place but gives no shot.
  Object_Last_Fire_Time[o][1] = now();
  const size_t before = fired(MPL_TYPE).size();
  EXPECT_EQ(fire_if_ready(o), 0);
  EXPECT_EQ(Object_Weapon[o], 2);
  EXPECT_EQ(Object_Weapon_Slot[o], 1);
  EXPECT_EQ(fired(MPL_TYPE).size(), before);
  // The weapon list is shared, so it is put back; the checks since the change are EXPECTs, which
  // do not leave the test early.
  std::copy(saved_list.begin(), saved_list.end(), Unit_Definition.Weapon_List[UNIT]);
  // Boosting, nothing fires even when reloaded.
  Object_Desired_Speed[o] = 1000;
  // Both slots are made ready, because the ship now uses slot 1; only the boost is left to stop
  // it.
  Object_Last_Fire_Time[o][0] = Object_Last_Fire_Time[o][1] = 0;
  EXPECT_EQ(fire_if_ready(o), 0);
}

// The arc has 8 arms of 11 points, 88 in all, and 8 more points that the rebuild leaves alone. An
// arm of 2200 has steps of 2200 / 11 = 200, with a jitter below 200 - 200 / 8 = 175 on each axis.
TEST_F(WeaponsTest, ElectricArcArms) {
  i32 arc = add(82, 0, 0, 0, 10, 96, 1);
  for (i32 k = 88; k < 96; k++) wb_set_coord(arc, k, 5, 5, 5);
  rebuild_electric_arc(arc, 2200);
  EXPECT_EQ(Object_Rayon[arc], 2200);
  // Arm 7 points along pitch 4096 (a quarter turn); each step of 200 has a
  // jitter below seven eighths of a step per axis, so the arm's end lies
  // about 2200 out.
  for (i32 k = 0; k < 88; k += 11) {
    // k + 10 is the last of an arm's 11 points, its outer end.
    const i32 *end = Local_Coordinate[Object_First_Coord[arc] + k + 10];
    i64 d2 = (i64)end[0] * end[0] + (i64)end[1] * end[1] + (i64)end[2] * end[2];
    EXPECT_LT(d2, (i64)(2200 + 11 * 175 * 2) * (2200 + 11 * 175 * 2)) << k;
  }
  EXPECT_EQ(Local_Coordinate[Object_First_Coord[arc] + 90][0], 5);
  // With no jitter an arm is a straight line of equal steps.
  const i32 identity[9] = {0x40000000, 0, 0, 0, 0x40000000, 0, 0, 0, 0x40000000};
  clear_random_script();
  // Each point takes three random values, one per axis; zeros leave only the straight steps of
  // 1000 / 10 = 100 along z.
  for (i32 k = 0; k < 10; k++) script_random_values({0, 0, 0});
  build_arc_arm(Object_First_Coord[arc], 10, identity, 1000);
  for (i32 k = 0; k < 10; k++) EXPECT_EQ(Local_Coordinate[Object_First_Coord[arc] + k][2], 100 * (k + 1));
  EXPECT_EQ(random_ranges_asked()[0], std::make_pair(-88, 88));   // 100 - 100 / 8
  // An object of another size keeps its shape.
  i32 other = add(82, 0, 0, 0, 10, 95, 1);
  wb_set_coord(other, 0, 1, 2, 3);
  rebuild_electric_arc(other, 2200);
  EXPECT_EQ(Local_Coordinate[Object_First_Coord[other]][2], 3);
}

}  // namespace
