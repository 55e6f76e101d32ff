/*
 * Turns an order to fire into weapon objects switched on from a fixed pool for each object type.
 * fire_weapon runs the checks, picks free pool entries, and has launch set up one object per shot;
 * afterwards it moves the launch counter, plays the sound and stamps the reload time.
 * fire_if_ready and fire_current_weapon lead into it with the shooter's own position and matrix.
 * The row in Weapon_Kinds decides what sets one weapon apart from another. Work_Vector is shared
 * scratch space: it is filled just before rotate_vector and read right after.
 */
#include "game/weapons.h"

#include "core/angles.h"
#include "core/fixed.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/freespot.h"
#include "game/predicates.h"
#include "platform/timer.h"
#include "world/effect_slots.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/strategies.h"
#include "world/trees.h"

// Shared by both voice warnings in warn_player, so either one silences the other for the same 1365
// units of game time.
i32 Last_Fire_Warning_Time = 0;

namespace {

constexpr i32 NOF_KINDS = 25;
constexpr i32 NOF_SLOTS = 4;
constexpr i32 MAX_POINTS = 6;
constexpr i32 FLARES = 11, MINE = 14, ELECTRIC_DETONATOR = 9, LASER_BEAM = 22;
constexpr i32 INTERCEPTED_SHIP = 19;

// What each weapon kind's object does once it is launched.
enum Setup_Kind : u8 {
  // Each value below is one bit, so a row can combine them. STANDING takes the top bit of the u8,
  // and a further flag would need a wider type here and in the row.
  NONE = 0,
  HEADING = 1,          // desired pitch and yaw from the shooter
  RANGE_TO_TARGET = 2,  // the range is the distance to the target
  MISSILE = 4,          // target-change event and the player's warning
  RACE_LOOKS = 8,       // looks from the race template
  RACE_SHAPE = 16,      // and its shape when the sizes agree
  ARC = 32,             // the detonator's arc at size 50
  NO_TARGET = 64,       // a mine waits without a target
  STANDING = 128,       // a beam does not move
};

struct Weapon_Kind_Row {
  // The first entry of the type's object list that may be launched. The rows with RACE_LOOKS begin
  // at 4, which keeps the first four entries, where the race templates are looked up, out of the
  // shots.
  u8 Pool_Start;
  u8 Strategy;
  u8 Setup;
};

// Indexed by weapon kind; the object type comes from the units' mapping.
constexpr Weapon_Kind_Row Weapon_Kinds[NOF_KINDS] = {
    {0, STRATEGY_PENDING_ATTACK, NONE},                              // 0: no weapon
    {0, STRATEGY_STRAIGHT_SHOT, RANGE_TO_TARGET},                    // 1 MPL
    {0, STRATEGY_STRAIGHT_SHOT, RANGE_TO_TARGET},                    // 2 DAM
    {0, STRATEGY_HOMING_WEAPON, HEADING | MISSILE},                  // 3 missile 1
    {0, STRATEGY_HOMING_WEAPON, HEADING | MISSILE},                  // 4 missile 2
    {0, STRATEGY_HOMING_WEAPON, HEADING | MISSILE},                  // 5 missile 3
    {4, STRATEGY_HOMING_WEAPON, HEADING | RACE_LOOKS | RACE_SHAPE},  // 6 photon torpedo
    {4, STRATEGY_HOMING_WEAPON, HEADING | RACE_LOOKS},               // 7 plasma bomb
    {0, STRATEGY_HOMING_WEAPON, HEADING},                            // 8 fire ball
    {0, STRATEGY_STRAIGHT_SHOT, ARC | RANGE_TO_TARGET},              // 9 electric detonator
    {0, STRATEGY_STRAIGHT_SHOT, RANGE_TO_TARGET},                    // 10 black hole
    {4, STRATEGY_HOMING_WEAPON, HEADING | RACE_LOOKS},               // 11 flare
    {0, STRATEGY_HOMING_WEAPON, HEADING},                            // 12 shaft
    {0, STRATEGY_HOMING_WEAPON, HEADING},                            // 13 portable cannon
    {0, STRATEGY_MINE, NO_TARGET | HEADING},                         // 14 mine
    {4, STRATEGY_HOMING_WEAPON, HEADING | RACE_LOOKS},               // 15 laser
    {0, STRATEGY_HOMING_WEAPON, HEADING},                            // 16 stopper
    {0, STRATEGY_PROBE, HEADING},                                    // 17 mosquito probe
    {4, STRATEGY_HOMING_WEAPON, HEADING | RACE_LOOKS},               // 18 PL
    {0, STRATEGY_HOMING_WEAPON, HEADING},                            // 19 door key
    {4, STRATEGY_HOMING_WEAPON, HEADING | RACE_LOOKS | RACE_SHAPE},  // 20 RPL
    {0, STRATEGY_HOMING_WEAPON, HEADING},                            // 21 mag bomb
    {0, STRATEGY_LASER_BEAM, STANDING},                              // 22 laser beam
    {0, STRATEGY_HOMING_WEAPON, HEADING},                            // 23 mag anti light speed
    {0, STRATEGY_HOMING_WEAPON, HEADING},                            // 24 mag destabilizer
};

// The arms of an electric arc: pitch and yaw of each.
constexpr i32 Arc_Arms[8][2] = {{12288, 0},    {14336, 0},    {14336, 5461}, {14336, 10922},
                                {2048, 2730},  {2048, 8192},  {2048, 13653}, {4096, 0}};

// Object 0 passes this test, so code that treats 0 as no target has to check for that separately.
bool in_table(i32 object) { return object >= 0 && object < MAX_OBJECTS; }
i32 saturate(i64 v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (i32)v; }
i32 now() { return (i32)Game_Time.load(std::memory_order_relaxed); }
i64 magnitude(i64 v) { return v < 0 ? -v : v; }
bool may_fire_in_shift(i32 o) {
  const u8 shift = Effect_State[o][DIMENSIONAL_SHIFT_SLOT];
  return shift == EFFECT_NONE || shift == EFFECT_READY;
}
// The subtraction is done in 64 bits, so extreme time stamps can't wrap into a false result.
bool reloaded(i32 o, i32 slot) { return (i64)now() - Object_Last_Fire_Time[o][slot] >= Object_Reload_Delay[o]; }

// The object's launch-style entry and point count, when its unit type and
// slot index the tables.
bool launch_tables(i32 o, i32 *unit_type, i32 *slot) {
  *unit_type = Object_Unit_Type[o];
  *slot = Object_Weapon_Slot[o];
  return *unit_type < NOF_UNIT_TYPES && *slot < NOF_SLOTS;
}
// A count outside 1 to 6 gives 0, which callers take as a slot that can't fire; it is not clamped
// to a usable number.
i32 points_of(i32 unit_type, i32 slot) {
  u32 n = Nof_Launch[unit_type][slot];
  return n >= 1 && n <= (u32)MAX_POINTS ? (i32)n : 0;
}
// Gives -1 when the position lies outside the four entries; get_nof_launch treats that like a
// broken style.
i32 style_at(i32 o, i32 unit_type, i32 slot) {
  u8 pos = Object_Launch_Style[o];
  return pos < 4 ? Launch_Style[unit_type][slot][pos] : -1;
}

// Warnings for the player when something fires at the ship; given even
// when no shot follows.
void warn_player(i32 shooter) {
  // Stamped for any shooter, before its class or distance is looked at.
  stamp_fire_alert_time();
  const u8 klass = Object_Class[shooter];
  if (klass == 6 || klass == 7) {
    i64 v[3];
    const i32 camera[3] = {Camera_X, Camera_Y, Camera_Z};
    bool far = true;
    for (i32 a = 0; a < 3; a++) {
      v[a] = sat_sub(Object_Position[shooter][a], camera[a]);
      // One axis nearer than 32000000 is enough to go on; only a shooter far off on all three is
      // ignored.
      if (magnitude(v[a]) < 32000000) far = false;
    }
    if (far) return;
    // Only the depth matters: taken whole, a far shooter ahead never wraps
    // into one behind the camera.
    i64 z = ((i64)Camera_Matrix[6] * v[0] + (i64)Camera_Matrix[7] * v[1] + (i64)Camera_Matrix[8] * v[2]) >> 30;
    // Negative depth means behind the camera, so a shooter ahead gives no voice. After a warning
    // at time 10000 the next can come at 11366 at the earliest.
    if (z < 0 && (i64)now() - Last_Fire_Warning_Time > 1365) {
      Last_Fire_Warning_Time = now();
      play_voice_message(14, 127);
    }
  } else if (klass == 8 && (i64)now() - Last_Fire_Warning_Time > 1365) {
    Last_Fire_Warning_Time = now();
    set_cockpit_message(47, 0);
    play_voice_message(10, 127);
  }
}

// The range toward the shooter's target, never beyond its own.
i32 range_to_target(i32 shooter) {
  // The result is the smaller of the two: range 5000 with a target at 3200 gives 3200, and a
  // target at 9000 gives 5000. Without a target the full range stands.
  i32 range = Object_Range[shooter];
  i32 t = Object_Target[shooter];
  if (t == 0 || !in_table(t)) return range;
  i32 d = approx_length3(sat_sub(Object_Position[shooter][0], Object_Position[t][0]),
                         sat_sub(Object_Position[shooter][1], Object_Position[t][1]),
                         sat_sub(Object_Position[shooter][2], Object_Position[t][2]));
  return d < range ? d : range;
}

// Makes a pool object look like the template of the shooter's race. Only the first face is copied,
// with its animation set back to frame 0.
void copy_race_looks(i32 x, i32 tmpl, bool with_shape) {
  const i32 fx = Object_First_Face[x], ft = Object_First_Face[tmpl];
  if (Object_Nof_Face[x] >= 1 && Object_Nof_Face[tmpl] >= 1 && fx >= 0 && fx < MAX_FACES && ft >= 0 &&
      ft < MAX_FACES) {
    Face &to = Universe_Face[fx];
    const Face &from = Universe_Face[ft];
    to.First_Image = from.First_Image;
    to.Image = from.Image;
    to.Sequence_State = from.Sequence_State;
    to.Nof_Frames = from.Nof_Frames;
    to.Frame = 0;
  }
  const i64 n = Object_Nof_Coord[x], cx = Object_First_Coord[x], ct = Object_First_Coord[tmpl];
  // The points are copied over x's own in place, so the counts must agree; a larger template would
  // spill into the coordinates of another object.
  if (with_shape && n == Object_Nof_Coord[tmpl] && cx >= 0 && ct >= 0 && cx + n <= MAX_COORDINATES &&
      ct + n <= MAX_COORDINATES) {
    Object_Render[x] = Object_Render[tmpl];
    for (i64 k = 0; k < n; k++)
      for (i32 a = 0; a < 3; a++) Local_Coordinate[cx + k][a] = Local_Coordinate[ct + k][a];
  }
  // At most seven list entries are copied, whatever count the template holds.
  u8 g = Object_Nof_Generated_Object[tmpl] > 7 ? 7 : Object_Nof_Generated_Object[tmpl];
  Object_Nof_Generated_Object[x] = g;
  for (i32 k = 0; k < g; k++) Generated_Object_List[x][k] = Generated_Object_List[tmpl][k];
  for (i32 a = 0; a < 3; a++) Object_Light_Color[x][a] = Object_Light_Color[tmpl][a];
}

// One weapon object switched on and placed at launch point p.
void launch(i32 shooter, i32 x, i32 kind, i32 tmpl, i32 p, const i32 *base, const i32 *matrix) {
  // The caller must have checked the shooter, its unit type and slot, and the point p, since they
  // index tables here without another test. Entry x must be a free one.
  const Weapon_Kind_Row &row = Weapon_Kinds[kind];
  activate_object_tree(x);
  Object_Energy[x] = Object_Max_Energy[x];
  Object_Fleet_No[x] = Object_Fleet_No[shooter];
  Object_Shooter[x] = (i16)shooter;
  Object_Transformed[x] = 0;
  if (Object_Parent[x] != -32768) Object_Child_Transformed[x] = 0;
  const i32 slot = Object_Weapon_Slot[shooter];
  // Flares cost nothing, though fire_weapon still wants ammunition in the slot before it launches
  // one.
  if (kind != FLARES) Object_Ammo[shooter][slot]--;
  Object_Range[x] = Object_Range[shooter];
  Object_Strategy_Time[x] = Object_Scan_Time[x] = now();
  Object_Target[x] = Object_Target[shooter];
  Object_Desired_Pitch[x] = Object_Desired_Yaw[x] = Object_Desired_Roll[x] = 0;

  // The weapon inherits the shooter's speed: 300 plus a shot speed of 900 starts it at 1200. A
  // maximum of 1000 is raised to 1200, while with a maximum of 1500 it starts at 1200 and aims for
  // 1500.
  const i32 speed = saturate((i64)Object_Speed[shooter] + Object_Shot_Speed[shooter]);
  Object_Speed[x] = speed;
  if (speed > Object_Max_Speed[x]) Object_Max_Speed[x] = Object_Desired_Speed[x] = speed;
  else Object_Desired_Speed[x] = Object_Max_Speed[x];

  set_strategy(x, row.Strategy);
  // The setup steps follow the general values because they replace some of them: range, target,
  // desired angles and speed.
  if (row.Setup & ARC) {
    // Set first, because rebuild_electric_arc returns without touching the radius when the object
    // lacks the expected coordinates.
    Write_Rayon[x] = Object_Original_Rayon[x];
    rebuild_electric_arc(x, 50);
  }
  if (row.Setup & RANGE_TO_TARGET) Object_Range[x] = range_to_target(shooter);
  if (row.Setup & NO_TARGET) set_target(x, 0, 1);
  if (row.Setup & HEADING) {
    Object_Desired_Pitch[x] = Object_Pitch[shooter];
    Object_Desired_Yaw[x] = Object_Yaw[shooter];
  }
  if (row.Setup & STANDING) Object_Speed[x] = Object_Desired_Speed[x] = 0;
  if (row.Setup & MISSILE) {
    // Queued on the master machine only, so the target change isn't announced by every player's
    // machine.
    if (Local_Player == Master_Player) queue_target_event(x);
    if (Player_Object != 0 && (u32)Object_Target[shooter] == Player_Object) warn_incoming_missile();
  }

  // Actual and desired angles start out equal, so the weapon has no turn left over from an earlier
  // use of the pool object.
  Object_Pitch[x] = Object_Desired_Pitch[x];
  Object_Yaw[x] = Object_Desired_Yaw[x];
  Object_Roll[x] = Object_Desired_Roll[x];
  // For this ship type the whole matrix is negated. That turns both the flight direction and the
  // launch offset round, since the offset is rotated by the weapon's own matrix below.
  const bool flipped = Object_Type_No[shooter] == INTERCEPTED_SHIP;
  for (i32 k = 0; k < 9; k++) Object_Steer_Matrix[x][k] = Object_Matrix[x][k] = flipped ? -matrix[k] : matrix[k];

  const i32 *c = Launch_Coord[Object_Unit_Type[shooter]][slot][p];
  // The weapon's radius is added along its forward axis, so a larger object starts further ahead
  // of the launch point.
  i64 l[3] = {c[0], c[1], (i64)c[2] + Object_Rayon[x]};
  // In these views the player's shots start further out: a sideways offset of -40 becomes -190, a
  // centred one stays 0, and the start moves 500 forward.
  if ((u32)shooter == Player_Object && Current_View >= 3 && Current_View <= 5) {
    if (l[0] != 0) l[0] += l[0] > 0 ? 150 : -150;
    l[1] += l[1] >= 0 ? 150 : -150;
    l[2] += 500;
  }
  for (i32 a = 0; a < 3; a++) Work_Vector[a] = saturate(l[a]);
  rotate_vector(Object_Matrix[x]);
  // The previous position gets the same value, so the first step shows no movement from where the
  // pool object last lay.
  for (i32 a = 0; a < 3; a++)
    Write_Position[x][a] = Object_Previous_Position[x][a] = sat_add(base[a], Work_Vector[a]);
  Object_Distance[x] = 0;

  if ((row.Setup & RACE_LOOKS) && tmpl >= 0) copy_race_looks(x, tmpl, (row.Setup & RACE_SHAPE) != 0);
}

// Each kind owns two neighbouring sounds, so two shots can overlap: kind 3 uses Weapon_Sound_First
// + 4 and + 5.
void play_fire_sound(i32 shooter, i32 kind) {
  const u32 percent = (u32)shooter == Player_Object ? Pilot_Volumes[3] : Pilot_Volumes[5];
  i32 side[2];
  if (Sound_Channels == 2) point_stereo_volume(Object_Position[shooter], side);
  else side[0] = side[1] = point_volume(Object_Position[shooter]);
  for (i32 &v : side) v = saturate((i64)v * percent / 100);
  const i32 loud = side[0] > side[1] ? side[0] : side[1];
  // The volumes have already been scaled by the pilot's percentage, so a shot that is too faint
  // returns here without occupying a sound.
  if (loud <= 2) return;
  const i64 first = (i64)Weapon_Sound_First + 2 * (kind - 1);
  if (first < 1 || first + 1 > 124) return;
  i32 slot = -1, volume = 0;
  for (i32 k = 0; k < 2 && slot < 0; k++)
    if (!is_sound_playing((i32)first + k)) slot = (i32)first + k;
  // With both sounds busy the quieter one is given up, and below only if the new shot is louder
  // than it.
  if (slot < 0) {
    i32 v0 = get_sound_volume((i32)first), v1 = get_sound_volume((i32)first + 1);
    slot = v1 < v0 ? (i32)first + 1 : (i32)first;
    volume = v1 < v0 ? v1 : v0;
  }
  if (loud <= volume) return;
  // A slightly different frequency for each shot keeps repeated fire from sounding identical.
  const i32 f = random_between(1900, 2100);
  if (Sound_Channels == 2) {
    i32 freq[2] = {f, f}, pan[2] = {0, 0};
    start_sound_once(slot, freq, pan, side, 0, 0, 0);
  } else {
    play_sound(slot, f, loud, 0, 0, 0);
  }
}

// With 4 points, 2 leads to 3 and 3 back to 0.
i32 next_point(i32 p, i32 points) { return p + 1 > points - 1 ? 0 : p + 1; }

}  // namespace

// Gives up without a report when a check fails, so callers can't tell from here whether a shot
// left. The checks run before the event, the score and the launches.
void fire_weapon(i32 shooter, const i32 *base_in, const i32 *matrix_in) {
  if (!in_table(shooter)) return;
  // Both are copies: the base may be the shooter's own position.
  const i32 base[3] = {base_in[0], base_in[1], base_in[2]};
  i32 matrix[9];
  for (i32 k = 0; k < 9; k++) matrix[k] = matrix_in[k];

  // The minimum is written back to the shooter, so later reload tests use it as well.
  if (Object_Reload_Delay[shooter] < 18) Object_Reload_Delay[shooter] = 18;
  if (!may_fire_in_shift(shooter)) return;
  if (Player_Object != 0 && (u32)Object_Target[shooter] == Player_Object) warn_player(shooter);

  i32 kind = Object_Weapon[shooter];
  if (kind == 0) {
    select_best_weapon(shooter, 0);
    kind = Object_Weapon[shooter];
    if (kind == 0) return;
  }
  if (kind >= NOF_KINDS) return;
  const bool player = Player_Object != 0 && (u32)shooter == Player_Object;
  // After changing weapons the player's ship must wait 63 units of game time before it can fire.
  if (player && (i64)now() - Last_Weapon_Change_Time < 63) return;
  const i32 type = weapon_kind_to_type(kind);
  if (type < 0 || type > 178) return;
  const Weapon_Kind_Row &row = Weapon_Kinds[kind];

  i32 unit_type, slot;
  if (!launch_tables(shooter, &unit_type, &slot)) return;
  const bool local = Object_Player_No[shooter] == Local_Player;
  // Speed and reload are tested only for objects this machine runs; a call for another machine's
  // object goes on without them.
  if (local) {
    if (magnitude(Object_Desired_Speed[shooter]) >= Object_Speed_Step[shooter][0]) return;
    if (!reloaded(shooter, slot)) return;
  }
  const i32 n = get_nof_launch(shooter);
  const i32 points = points_of(unit_type, slot);
  if (n <= 0 || points == 0) return;
  // The counter may come from a slot with more points, so one that is out of range starts again at
  // 0.
  i32 p = Object_Launch_Counter[shooter] < points ? Object_Launch_Counter[shooter] : 0;

  // The pool: free entries are off and run by the shooter's machine.
  const Type_Object_Row &pool = Type_Object_List[type];
  const i32 count = pool.Count > (u32)TYPE_LIST_ENTRIES ? TYPE_LIST_ENTRIES : (i32)pool.Count;
  auto is_free = [&](i32 e) {
    i32 o = (i32)pool.Object[e];
    return in_table(o) && Object_Active[o] == 0 && Object_Player_No[o] == Object_Player_No[shooter];
  };
  i32 free_entries = 0;
  for (i32 e = row.Pool_Start; e < count; e++) free_entries += is_free(e);
  // Other ships need twice as many free entries as they fire, which leaves some for the player:
  // for 2 shots the player needs 2 and the others 4.
  if (free_entries < (player ? n : 2 * n)) return;

  if (local) queue_weapon_fire_event(shooter);
  const u8 machine = Object_Player_No[shooter];
  if (machine < NOF_PLAYERS) {
    u32 &shots = Player[machine].Score_Block[SCORE_MACHINE_SHOTS];
    shots += (u32)n;
  }

  i32 tmpl = -1;
  if (row.Setup & RACE_LOOKS) {
    const u8 fleet = Object_Fleet_No[shooter];
    u32 race = fleet < NOF_FLEETS ? Fleet[fleet].Race : 0;
    if (race >= (u32)NOF_RACES) race = 0;
    // The race number picks the template in the type's object list. If that entry is missing, tmpl
    // stays -1 and launch leaves the weapon's looks as they are.
    if ((i32)race < count && in_table((i32)pool.Object[race])) tmpl = (i32)pool.Object[race];
  }
  // Read after get_nof_launch, which may just have replaced an unusable style with 0.
  const i32 style = style_at(shooter, unit_type, slot);
  for (i32 k = 0; k < n; k++) {
    // Tested for each shot because launch lowers the count: a volley of 4 with 3 rounds left
    // launches 3.
    if (Object_Ammo[shooter][slot] <= 0) continue;
    i32 entry = -1;
    // Searched anew for each shot, as the entry found last time is now switched on and no longer
    // free.
    for (i32 e = row.Pool_Start; e < count && entry < 0; e++)
      if (is_free(e)) entry = e;
    if (entry >= 0) launch(shooter, (i32)pool.Object[entry], kind, tmpl, p, base, matrix);
    if (style >= 0 && style <= 2) p = next_point(p, points);
  }

  i32 counter = Object_Launch_Counter[shooter] < points ? Object_Launch_Counter[shooter] : 0;
  // Style 0 fires all points and begins at 0 each time. With 4 points, style 1 begins successive
  // volleys at 0, 1, 2, 3 and style 2 at 0, 2, 0.
  if (style == 0) counter = 0;
  else if (style == 1) counter = next_point(counter, points);
  else if (style == 2) counter = next_point(next_point(counter, points), points);
  Object_Launch_Counter[shooter] = (u8)counter;

  play_fire_sound(shooter, kind);
  // Up to 4 units of random delay keep ships that fire together from staying in step.
  Object_Last_Fire_Time[shooter][slot] = saturate((i64)now() + random_between(0, 4));
  if (player) {
    if (Local_Player < (u32)NOF_PLAYERS) Player[Local_Player].Score_Block[SCORE_SHOTS_FIRED] += (u32)n;
  } else if (Ai_Shot_Budget > 0) {
    Ai_Shot_Budget--;
  }
}

void fire_current_weapon(i32 object) {
  if (!in_table(object)) return;
  fire_weapon(object, Object_Position[object], Object_Matrix[object]);
}

i32 fire_if_ready(i32 object) {
  if (!in_table(object) || !may_fire_in_shift(object)) return 0;
  if (magnitude(Object_Desired_Speed[object]) >= Object_Speed_Step[object][0]) return 0;
  u8 slot = Object_Weapon_Slot[object];
  if (slot >= NOF_SLOTS) return 0;
  // Filled up on every call, so ships firing this way don't run out in their current slot, and in
  // practice the reload time decides below. A slot chosen by select_best_weapon is taken with the
  // ammunition it has.
  Object_Ammo[object][slot] = 100;
  if (Object_Ammo[object][slot] <= 0 || !reloaded(object, slot)) {
    select_best_weapon(object, 0);
    // Read again, because select_best_weapon may have switched to another slot.
    slot = Object_Weapon_Slot[object];
    if (slot >= NOF_SLOTS || Object_Ammo[object][slot] <= 0 || !reloaded(object, slot)) return 0;
  }
  fire_weapon(object, Object_Position[object], Object_Matrix[object]);
  // Says that fire_weapon was called; its own checks may still have held the shot back.
  return 1;
}

// The number of shots in one volley: all points for style 0, one for style 1, two for style 2. 0
// means the object can't fire from its current slot.
i32 get_nof_launch(i32 object) {
  if (!in_table(object)) return 0;
  i32 unit_type, slot;
  if (!launch_tables(object, &unit_type, &slot)) return 0;
  const i32 points = points_of(unit_type, slot);
  if (points == 0) return 0;
  switch (style_at(object, unit_type, slot)) {
    case 0:
      return points;
    case 1:
      return 1;
    case 2:
      return 2;
    default:
      // A broken or empty list: from now on every unit of this type fires
      // all points of the slot.
      Object_Launch_Style[object] = 0;
      Launch_Style[unit_type][slot][0] = 0;
      return points;
  }
}

void warn_incoming_missile() {
  set_cockpit_message(48, 0);
  play_voice_message(7, 127);
  stamp_weapon_alert_time();
}

void build_arc_arm(i32 first, i32 n, const i32 *matrix, i32 size) {
  if (n <= 0 || first < 0 || (i64)first + n > MAX_COORDINATES) return;
  // Size 50 over 11 points gives a step of 4, since the division drops the remainder.
  const i32 step = size / n;
  Work_Vector[0] = Work_Vector[1] = 0;
  Work_Vector[2] = step;
  rotate_vector(matrix);
  const i32 v[3] = {Work_Vector[0], Work_Vector[1], Work_Vector[2]};
  // The jitter is about 7/8 of a step either way; for a step of 4 the shift gives 0 and it stays
  // 4.
  const i32 j = step - (step >> 3);
  i32 p[3] = {0, 0, 0};
  for (i32 k = 0; k < n; k++) {
    for (i32 a = 0; a < 3; a++) {
      // The jitter adds up along the arm because each point starts from the last one, which makes
      // a jagged line rather than points scattered about a straight one. The first point already
      // lies one step out.
      p[a] = sat_add(sat_add(p[a], v[a]), random_between(-j, j));
      Local_Coordinate[first + k][a] = p[a];
    }
  }
}

// Works only on an object with exactly 96 coordinates. The eight arms of 11 points fill the first
// 88, and the last 8 stay as they are.
void rebuild_electric_arc(i32 object, i32 size) {
  if (!in_table(object) || Object_Nof_Coord[object] != 96) return;
  const i32 first = Object_First_Coord[object];
  if (first < 0 || first + 96 > MAX_COORDINATES) return;
  i32 m[9];
  for (i32 k = 0; k < 8; k++) {
    // Each arm has a fixed direction relative to the object, so between rebuilds only the jitter
    // and the size differ.
    build_rotation_matrix(m, Arc_Arms[k][0], Arc_Arms[k][1], 0);
    build_arc_arm(first + 11 * k, 11, m, size);
  }
  Write_Rayon[object] = size;
  Object_Transformed[object] = 0;
  if (Object_Parent[object] != -32768) Object_Child_Transformed[object] = 0;
}
