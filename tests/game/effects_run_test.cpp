// FIELDS started as the sim starts it and run through the game frame, with
// the calls that team orders, the AI and field zones make put in at set
// steps: a fighter of fleet 0 cloaks and raises its force field, fleet 1's
// fighter is drained to nothing and leaves play in a burst, the fighter
// collects the energy boost, which fades out, and every sprite goes back
// to its pool. A second run follows fleet 0's cruiser out of play and back
// in through production's calls (it materialises, raises its booster and
// shifts) and its teleporter's mining and repair passes. Every 10th step is
// drawn with its pixels, the camera on the unit the run is about; with
// KV_EFFECTS_RUN_FRAMES naming a folder the frames are written there as
// BMPs, to be looked at.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/bmp.h"
#include "core/fixed.h"
#include "fleet/groups.h"
#include "fleet/team_orders.h"
#include "game/bonuses.h"
#include "game/effects.h"
#include "game/fleetrec.h"
#include "game/hits.h"
#include "game/predicates.h"
#include "game/unit_life.h"
#include "game/update.h"
#include "graphics/library.h"
#include "mission_run.h"
#include "platform/display.h"
#include "world/neighbours.h"
#include "world/pools.h"
#include "world/slots.h"
#include "support/log_file.h"
#include "graphics/messages.h"

namespace {

constexpr i32 FIGHTER = 151, FORCE_FIELD = 158, WARP_FIELD = 157, ENERGY_BOOST_2 = 43, SPRITES = 1;
constexpr i32 SHIELD = 29, LOCAL_TELEPORTER = 138, ENERGY_SOURCE = 39, GO_TO_POINT = 29;
constexpr i32 CLOAK = 0, SHIFT = 3, BOOSTER = 4, FORCE = 5, ELECTRIC = 7, MATERIALISE = 8, DEMATERIALISE = 9;
constexpr i32 FILTER = 2, IMAGE = 4, TRANSPARENT_IMAGE = 6;

std::string Frame_Dir, Frame_Name;
bool Frame_Written = false;

// The picture as drawn, before it is presented (or after, when the frame
// did not call the hook).
void write_frame() {
  if (Frame_Written) return;
  Frame_Written = true;
  if (Frame_Dir.empty() || !Graphic_Buffer || Graphic_Width < 1 || Graphic_Height < 1) return;
  std::vector<u16> pixels(static_cast<size_t>(Graphic_Width) * Graphic_Height);
  for (i32 y = 0; y < Graphic_Height; y++)
    for (i32 x = 0; x < Graphic_Width; x++)
      pixels[static_cast<size_t>(y) * Graphic_Width + x] = Graphic_Buffer[Row_Offset[y] + x];
  // The game writes its pictures in the working folder.
  char here[4096];
  if (!getcwd(here, sizeof here) || change_working_folder(Frame_Dir.c_str()) != 0) return;
  write_bmp_file(Frame_Name.c_str(), Graphic_Width, Graphic_Height, pixels.data());
  if (change_working_folder(here) != 0) ADD_FAILURE() << "cannot go back to " << here;
}

class EffectsRun : public Mission_Run {
 protected:
  // The unit of the fleet with a child of the type.
  static i32 unit_with_child(u32 fleet, i32 type) {
    for (u32 o = First_System_Object; o < Nof_Universe_Object; o++)
      if (Object_Type_No[o] == type && Object_Parent[o] >= 2 && Object_Fleet_No[o] == fleet) return Object_Parent[o];
    return 0;
  }
  static i32 first_of_type(i32 type) {
    for (u32 o = First_System_Object; o < Nof_Universe_Object; o++)
      if (Object_Type_No[o] == type && Object_Active[o] == 1) return (i32)o;
    return 0;
  }
  static i32 sprites_on() {
    i32 n = 0;
    const Type_Object_Row &row = Type_Object_List[SPRITES];
    for (u32 e = 4; e < row.Count && e < (u32)TYPE_LIST_ENTRIES; e++) n += Object_Active[row.Object[e]] == 1;
    return n;
  }
  void steps(i32 n) {
    for (i32 k = 0; k < n; k++) ASSERT_TRUE(step());
  }
  // One step as the sim runs it; every 10th is drawn with its pixels, the
  // map camera a little behind and above the subject.
  bool step() {
    if (++step_no % 10 != 0) return Mission_Run::step();
    const char *dir = std::getenv("KV_EFFECTS_RUN_FRAMES");
    Frame_Dir = dir ? dir : "";
    Frame_Name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                 std::to_string(step_no) + ".bmp";
    if (!tick_and_simulate()) return false;
    // Placed where the subject has just moved to, before the frame's camera
    // is set up from it.
    if (subject > 0) {
      Current_View = 10;
      Scene_Camera_Heading = 0;
      Scene_Camera_Pitch = 0;
      Scene_Camera_Position[0] = Object_Position[subject][0];
      Scene_Camera_Position[1] = Object_Position[subject][1];
      Scene_Camera_Position[2] = Object_Position[subject][2] - 1500;
    }
    game_after_steps();
    Frame_Written = false;
    Frame_Shot_Hook = write_frame;
    draw_game_frame(1);
    write_frame();
    Frame_Shot_Hook = nullptr;
    return true;
  }
  // A device the unit type would carry: ready, with full charge.
  static void arm(i32 o, i32 slot) {
    Effect_State[o][slot] = EFFECT_READY;
    Effect_Charge[o][slot] = 100;
  }
  static u16 grey(i32 v) { return static_cast<u16>((v << Red_Shift) | (v << Green_Shift) | (v << Blue_Shift)); }
  // Every face of the object passes the test.
  template <class Test>
  static bool all_faces(i32 o, Test test) {
    for (i32 k = 0; k < Object_Nof_Face[o]; k++)
      if (!test(Universe_Face[Object_First_Face[o] + k])) return false;
    return Object_Nof_Face[o] > 0;
  }
  static bool ambient_is_base(i32 o) {
    for (i32 c = 0; c < 3; c++)
      if (Object_Ambient[o][c] != Object_Base_Ambient[o][c]) return false;
    return true;
  }
  static i32 first_child(i32 o, i32 type) {
    for (i32 k = 0; k < Object_Nof_Child[o]; k++)
      if (Object_Type_No[Object_Child[o][k]] == type) return Object_Child[o][k];
    return 0;
  }

  i32 step_no = 0;
  i32 subject = 0;
};

TEST_F(EffectsRun, CloakForceFieldDrainAndPickUp) {
  ASSERT_NO_FATAL_FAILURE(start("FIELDS", 3));
  const i32 blue = unit_with_child(0, FORCE_FIELD), red = unit_with_child(1, WARP_FIELD);
  const i32 boost = first_of_type(ENERGY_BOOST_2);
  ASSERT_TRUE(blue && red && boost) << blue << " " << red << " " << boost;
  ASSERT_EQ(Object_Type_No[blue], FIGHTER);
  subject = blue;

  // A team order's cloak and force field, with charge for both.
  for (i32 slot : {CLOAK, FORCE}) {
    Effect_State[blue][slot] = EFFECT_READY;
    Effect_Charge[blue][slot] = 100;
  }
  // Fleet 1's fighter drained to nothing: removed in the next step, in a
  // burst.
  ASSERT_EQ(Object_Active[red], 1);
  change_energy(red, -Object_Energy[red]);
  EXPECT_EQ(Object_Energy[red], 0);
  steps(1);
  EXPECT_EQ(Object_Active[red], 0) << "removed";
  EXPECT_GT(sprites_on(), 0) << "its explosion";

  request_effect(blue, CLOAK, 0, 1);
  request_effect(blue, FORCE, 0, 1);
  // Both switch on in steps of their own (the cloak fades in 46 of them,
  // one each 23 ticks), then hold.
  i32 cloaked = 0, shielded = 0;
  for (i32 k = 1; k <= 400 && !(cloaked && shielded); k++) {
    ASSERT_TRUE(step());
    if (!cloaked && is_effect_engaged(blue, CLOAK)) cloaked = k;
    if (!shielded && is_effect_engaged(blue, FORCE)) shielded = k;
  }
  EXPECT_GE(cloaked, 46 * 23 / 6) << "the fade-in takes its steps";
  EXPECT_NE(shielded, 0);
  EXPECT_TRUE(is_field_child_active(blue, FORCE_FIELD)) << "the force field's child is up";
  EXPECT_EQ(Object_Targetable[blue], 0) << "cloaked: no one can take it as target";

  // Sparks crawl over the fighter while its electric slot is engaged: on
  // at once, whatever the source.
  arm(blue, ELECTRIC);
  request_effect(blue, ELECTRIC, 0, 1);
  steps(1);
  EXPECT_EQ(Effect_State[blue][ELECTRIC], EFFECT_ENGAGED_OWN);
  const auto traces = [] {
    const std::string log = read_log_file();
    i32 n = 0;
    for (size_t at = log.find("Electric CE "); at != std::string::npos; at = log.find("Electric CE ", at + 1)) n++;
    return n;
  };
  const i32 traced = traces();
  steps(30);
  EXPECT_GT(traces(), traced) << "each drawn step on screen traces its spark points, the log being on";

  // Fleet 0's fighter collects the energy boost: the pick-up fades out.
  pick_up_bonus(blue, boost);
  i32 gone = 0;
  for (i32 k = 1; k <= 200 && !gone; k++) {
    ASSERT_TRUE(step());
    if (Object_Active[boost] == 0) gone = k;
  }
  EXPECT_NE(gone, 0) << "dematerialised";

  // The run goes on with every sprite back in its pool.
  steps(200);
  EXPECT_EQ(sprites_on(), 0);
}

// What the teleporter's pass gives, computed from the state before it: the
// source's energy in thirds (one third lost), the pools filled in order,
// then every damaged unit of the fleet its share of the need, at most 12.
struct Pass {
  u32 storage[2];
  std::vector<std::pair<i32, i32>> energy;   // unit, energy after
};
Pass expected_pass(i32 fleet, i32 source_energy) {
  Pass p{{Fleet[fleet].Storage[0], Fleet[fleet].Storage[1]}, {}};
  i64 carry = 0;
  for (i32 k = 0; k < 2; k++) {
    carry += source_energy / 3;
    const i64 room = static_cast<i64>(Fleet[fleet].Storage_Capacity[k]) - p.storage[k];
    if (carry <= 0 || room <= 0) continue;
    const i64 take = carry < room ? carry : room;
    p.storage[k] += static_cast<u32>(take);
    carry -= take;
  }
  i64 need = 0;
  std::vector<i32> damaged;
  for (u32 i = 0; i < Nof_Active_Object; i++) {
    const i32 u = static_cast<i32>(Active_Object_List[i]);
    if (is_unit(u) && Object_Fleet_No[u] == fleet && Object_Energy[u] < Object_Max_Energy[u]) {
      need += Object_Max_Energy[u] - Object_Energy[u];
      damaged.push_back(u);
    }
  }
  i64 store = p.storage[0];
  if (store <= 0) return p;
  const i64 fraction = need < store ? (need << 30) / store : i64{1} << 30;
  for (i32 u : damaged) {
    i64 give = (fraction * (Object_Max_Energy[u] - Object_Energy[u])) >> 30;
    give = std::min<i64>({give, store, 12});
    // The repair is an energy change like any other: a boosted unit gets
    // an eighth of it (the store still pays all of it).
    EXPECT_FALSE(is_effect_engaged(u, 2) || is_effect_engaged(u, SHIFT) || is_effect_engaged(u, FORCE) ||
                 is_effect_engaged(u, ELECTRIC))
        << "unit " << u << ": only the booster is looked at here";
    const i64 gained = is_effect_engaged(u, BOOSTER) ? give / 8 : give;
    p.energy.push_back({u, static_cast<i32>(Object_Energy[u] + gained)});
    store -= give;
    if (store <= 0) break;
  }
  p.storage[0] = static_cast<u32>(store);
  return p;
}

TEST_F(EffectsRun, MaterialiseBoosterShiftAndTeleporter) {
  ASSERT_NO_FATAL_FAILURE(start("FIELDS", 3));
  const i32 cruiser = unit_with_child(0, SHIELD), tele = first_of_type(LOCAL_TELEPORTER);
  const i32 source = first_of_type(ENERGY_SOURCE), boost = first_of_type(ENERGY_BOOST_2);
  ASSERT_TRUE(cruiser && tele && source && boost) << cruiser << " " << tele << " " << source << " " << boost;
  const i32 shield = first_child(cruiser, SHIELD);
  ASSERT_NE(shield, 0);
  Fleet_Record &blue = Fleet[0];
  ASSERT_NE(Pilot.Game_Style, 3u) << "units come in at their fleet's gate";
  subject = cruiser;
  steps(5);

  // The mission pays fleet 0; its teleporter collects the energy boost (as
  // a touch or its own pass would) once the boost has materialised: the
  // energy goes to the fleet's storage, and the fleet pays 2 % of 2000.
  add_credits(0, 1000);
  EXPECT_EQ(blue.Cdt_Left, 1000);
  for (i32 k = 0; k < 400 && Effect_State[boost][DEMATERIALISE] != EFFECT_READY; k++) ASSERT_TRUE(step());
  ASSERT_EQ(Effect_State[boost][DEMATERIALISE], EFFECT_READY) << "the boost is ready to be taken";
  // Meanwhile the teleporter's own passes may have sold what its full pools
  // could not hold, and a blast near a gate of the fleet may have cost it
  // (gates pay for their hits); the boost costs 40 of what it has now.
  const i32 credits = blue.Cdt_Left;
  const u32 pools[2] = {blue.Storage[0], blue.Storage[1]};
  const i32 tele_energy = Object_Energy[tele];
  pick_up_bonus(tele, boost);
  // Half of the 2000 offered to each pool; what they cannot hold is sold
  // for 2 % (the 2.30 constant 21474836, rounded down).
  i64 carry = 0;
  for (i32 k = 0; k < 2; k++) {
    carry += 1000;
    const i64 take = std::min<i64>(carry, static_cast<i64>(blue.Storage_Capacity[k]) - pools[k]);
    EXPECT_EQ(blue.Storage[k], pools[k] + take) << "pool " << k;
    carry -= take;
  }
  EXPECT_EQ(blue.Cdt_Left, credits - 40 + static_cast<i32>((21474836 * carry) >> 30));
  EXPECT_EQ(Object_Energy[tele], tele_energy) << "the teleporter's own energy stays";
  steps(1);

  // The cruiser leaves play (recycled): the fleet's per-slot, class and
  // type counts fall by one, never below 0 (the scene's units were placed,
  // not built, so they may not be counted).
  const u32 slot = Object_Unit_No[cruiser], cls = Object_Class[cruiser];
  const i32 type = Object_Type_No[cruiser];
  const u32 by_slot = blue.Units_By_Slot[slot], by_class = blue.Units_By_Class[cls], by_type = blue.Units_By_Type[type];
  const auto less = [](u32 n) { return n > 0 ? n - 1 : 0u; };
  remove_unit(cruiser);
  EXPECT_EQ(Object_Active[cruiser], 0);
  EXPECT_EQ(Object_Active[shield], 0) << "its parts go with it";
  EXPECT_EQ(blue.Units_By_Slot[slot], less(by_slot));
  EXPECT_EQ(blue.Units_By_Class[cls], less(by_class));
  EXPECT_EQ(blue.Units_By_Type[type], less(by_type));
  steps(3);

  // Production builds it anew: activated at the fleet's gate with full
  // energy, sent to a free point, its materialise slot armed and asked on.
  activate_unit(cruiser);
  Effect_State[cruiser][DEMATERIALISE] = EFFECT_NONE;
  Effect_State[cruiser][MATERIALISE] = EFFECT_READY;
  Effect_Charge[cruiser][MATERIALISE] = 100;
  request_effect(cruiser, MATERIALISE, 0, 1);
  EXPECT_EQ(Object_Active[cruiser], 1);
  EXPECT_EQ(Object_Active[shield], 0) << "the shield is the booster's to switch on";
  EXPECT_EQ(Object_Energy[cruiser], Object_Max_Energy[cruiser]);
  for (i32 k = 0; k < 3; k++) EXPECT_EQ(Object_Position[cruiser][k], blue.Gate_Position[k]);
  EXPECT_EQ(Object_Strategy[cruiser], GO_TO_POINT);
  // The player orders it to stay by the gate, out of the fight.
  Selected_Unit[0] = static_cast<u32>(cruiser);
  Nof_Selected_Unit = 1;
  order_team_stay();
  EXPECT_EQ(blue.Units_By_Slot[slot], less(by_slot) + 1);
  EXPECT_EQ(blue.Units_By_Class[cls], less(by_class) + 1);
  EXPECT_EQ(blue.Units_By_Type[type], less(by_type) + 1);

  // The fade: grey 0 at once, then one value a step from 14 down to -31,
  // at least 23 ticks apart: filter greys while the value is not below 0.
  std::vector<i32> values;
  u32 last_time = Game_Time.load();
  bool greys_right = true;
  for (i32 k = 0; k < 400 && Effect_State[cruiser][MATERIALISE] != EFFECT_READY; k++) {
    const i32 before = Effect_Value[cruiser][MATERIALISE];
    ASSERT_TRUE(step());
    const i32 v = Effect_Value[cruiser][MATERIALISE];
    if (Effect_State[cruiser][MATERIALISE] == EFFECT_SWITCHING_OFF && v == 15 && values.empty()) {
      greys_right &= all_faces(cruiser, [](const Face &f) { return f.Type_In_Use == FILTER && f.Color == grey(0); });
      last_time = Game_Time.load();
      values.push_back(v);
      continue;
    }
    if (v == before) continue;
    EXPECT_GE(Game_Time.load() - last_time, 23u) << "value " << v;
    last_time = Game_Time.load();
    values.push_back(v);
    if (v >= 0)
      greys_right &= all_faces(cruiser, [v](const Face &f) { return f.Type_In_Use == FILTER && f.Color == grey(v); });
  }
  std::vector<i32> expected{15};
  for (i32 v = 14; v >= -31; v--) expected.push_back(v);
  EXPECT_EQ(values, expected) << "46 steps after the first";
  EXPECT_TRUE(greys_right);
  EXPECT_EQ(Effect_State[cruiser][MATERIALISE], EFFECT_READY);
  EXPECT_EQ(Effect_State[cruiser][DEMATERIALISE], EFFECT_READY) << "slot 9 ready";
  EXPECT_EQ(Effect_Charge[cruiser][DEMATERIALISE], 100);
  EXPECT_TRUE(ambient_is_base(cruiser));
  EXPECT_TRUE(all_faces(cruiser, [](const Face &f) { return f.Type_In_Use == f.Type && f.Color == f.Base_Color; }));

  // The player switches booster and shift on together (the cruiser's type
  // is given both devices here): the shift is engaged after 31 steps, the
  // booster after 100, its glow on the shield. The shift is held until the
  // booster is up, so that the fight around the gate cannot end the run.
  arm(cruiser, BOOSTER);
  arm(cruiser, SHIFT);
  order_team_effect(BOOSTER);
  order_team_effect(SHIFT);
  std::vector<u8> face_types;
  for (i32 k = 0; k < Object_Nof_Face[cruiser]; k++) face_types.push_back(Universe_Face[Object_First_Face[cruiser] + k].Type);
  i32 shifted = 0;
  for (i32 k = 1; k <= 200 && !shifted; k++) {
    ASSERT_TRUE(step());
    if (is_effect_engaged(cruiser, SHIFT)) shifted = k;
  }
  ASSERT_NE(shifted, 0);
  EXPECT_GE(shifted * 6, 31 * 23) << "31 steps of at least 23 ticks";
  EXPECT_TRUE(all_faces(cruiser, [](const Face &f) {
    const i32 drawn = f.Type == 0 || f.Type == FILTER ? FILTER : f.Type == IMAGE ? TRANSPARENT_IMAGE : f.Type;
    return f.Type_In_Use == drawn;
  })) << "see-through while shifted";
  i32 e = Object_Energy[cruiser];
  change_energy(cruiser, -500);
  EXPECT_EQ(Object_Energy[cruiser], e) << "nothing reaches a shifted unit";

  i32 boosted = 0;
  for (i32 k = 1; k <= 600 && !boosted; k++) {
    ASSERT_TRUE(step());
    if (is_effect_engaged(cruiser, BOOSTER)) boosted = k;
  }
  ASSERT_NE(boosted, 0);
  EXPECT_GE((shifted + boosted) * 6, 100 * 23) << "100 steps of at least 23 ticks";
  EXPECT_EQ(Object_Active[shield], 1) << "the shield glows";
  ASSERT_TRUE(is_effect_engaged(cruiser, SHIFT)) << "still shifted";
  order_team_effect(SHIFT);   // engaged: the same order switches it off
  for (i32 k = 0; k < 100 && Effect_State[cruiser][SHIFT] != EFFECT_READY; k++) ASSERT_TRUE(step());
  EXPECT_EQ(Effect_State[cruiser][SHIFT], EFFECT_READY);
  EXPECT_TRUE(ambient_is_base(cruiser));
  for (i32 k = 0; k < Object_Nof_Face[cruiser]; k++)
    EXPECT_EQ(Universe_Face[Object_First_Face[cruiser] + k].Type_In_Use, face_types[k]) << "face " << k;
  ASSERT_EQ(Object_Active[cruiser], 1);
  e = Object_Energy[cruiser];
  change_energy(cruiser, -800);
  EXPECT_EQ(Object_Energy[cruiser], e - 100) << "the booster takes seven eighths of a hit";

  // The teleporter's own passes (its strategy runs one every 456 ticks or
  // so): the source mined, the damaged units repaired from pool 0, at most
  // 12 each. Each is checked against the state before its step.
  subject = tele;
  const i32 source_energy = Object_Energy[source];
  for (i32 pass = 0; pass < 3; pass++) {
    const i32 scan = Object_Scan_Time[tele];
    Pass want{};
    for (i32 k = 0; k < 200 && Object_Scan_Time[tele] == scan; k++) {
      build_active_object_list();   // the list the step's AI will walk
      want = expected_pass(0, Object_Energy[source]);
      Nof_Active_Object = 0;
      ASSERT_TRUE(step());
    }
    ASSERT_NE(Object_Scan_Time[tele], scan) << "pass " << pass;
    EXPECT_EQ(Object_Energy[source], source_energy) << "the source loses nothing";
    EXPECT_EQ(blue.Storage[0], want.storage[0]) << "pass " << pass;
    EXPECT_EQ(blue.Storage[1], want.storage[1]) << "pass " << pass;
    for (const auto &[u, energy] : want.energy) EXPECT_EQ(Object_Energy[u], energy) << "unit " << u << " pass " << pass;
    EXPECT_TRUE(std::any_of(want.energy.begin(), want.energy.end(), [&](auto &g) { return g.first == cruiser; }))
        << "the cruiser is still short";
  }
  steps(20);
}

}  // namespace
