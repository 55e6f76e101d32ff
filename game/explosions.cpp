/*
 * Bursts a destroyed object into pooled sprites, debris and shock waves, and deals out its blast
 * damage. explode_object_at switches the object off, hurts what is near a weapon or a kamikaze
 * ship, then takes free explosion sprites one by one while a counter runs down; certain counts
 * also release debris, a wave and a sound. Nothing is allocated: a piece is an inactive entry of a
 * type list that is switched on and reshaped, so a used-up list only means fewer pieces. Blast
 * carries the size and the moving point from the sprites to the debris. shake_object stands apart
 * and jolts an object that survives.
 */
#include "game/explosions.h"

#include <algorithm>
#include <utility>

#include "core/angles.h"
#include "core/fixed.h"
#include "core/nearby.h"
#include "core/objtypes.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/hits.h"
#include "game/neighbours.h"
#include "game/effects.h"
#include "game/freespot.h"
#include "game/gamestart.h"
#include "game/predicates.h"
#include "game/response.h"
#include "graphics/imagedraw.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "world/effect_slots.h"
#include "world/flares.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/strategies.h"
#include "world/trees.h"

namespace {

constexpr i32 EXPLOSION = 1, DOT_DEBRIS = 2, POLY_DEBRIS = 3, MULTI_DEBRIS = 4, SHOCK_WAVE = 156;
constexpr i32 KAMIKAZE = 141, ASTEROID = 13, ROCK = 14, MPL_WEAPON = 55;
constexpr i32 WEAPON_CLASS = 9;
// Entries below this one are not handed out as sprites: entry 0 lends its shape and the entry of
// the race lends its images and light colour.
constexpr i32 FIRST_SPRITE = 4;

bool in_table(i32 object) { return object >= 0 && object < MAX_OBJECTS; }
i32 saturate(i64 v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (i32)v; }
i32 now() { return (i32)Game_Time.load(std::memory_order_relaxed); }
bool coin() { return random_between(0, 1) == 1; }
i32 clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// Entries of a type's list in use; the list holds at most 225.
i32 list_count(i32 type) {
  u32 n = Type_Object_List[type].Count;
  return n > (u32)TYPE_LIST_ENTRIES ? TYPE_LIST_ENTRIES : (i32)n;
}
// The object at an entry of a type's list, or -1.
i32 list_object(i32 type, i32 entry) {
  if (entry < 0 || entry >= list_count(type)) return -1;
  i32 o = (i32)Type_Object_List[type].Object[entry];
  return in_table(o) ? o : -1;
}
// Accepts the -1 of list_object and answers false for it, so callers can test an entry without a
// check of their own.
bool is_free(i32 o) { return o >= 0 && Object_Active[o] == 0; }

bool is_debris_type(i32 type) { return type == DOT_DEBRIS || type == POLY_DEBRIS || type == MULTI_DEBRIS; }

// Null when the object has no face or its first index lies outside the face table; callers must
// test for it.
Face *first_face(i32 o) {
  i32 f = Object_First_Face[o];
  if (Object_Nof_Face[o] < 1 || f < 0 || f >= MAX_FACES) return nullptr;
  return &Universe_Face[f];
}
bool shows_sequence(const Face &f) { return f.Type >= 10 && f.Type <= 12; }

// Call this after changing an object's matrix, position or shape. pick_point, for one, takes
// Object_Transformed as proof that the world coordinates are current, so a flag left set would
// hand out the old place.
void clear_frame_cache(i32 o) {
  Object_Transformed[o] = 0;
  if (Object_Parent[o] != -32768) Object_Child_Transformed[o] = 0;
  Object_Projected[o] = 0;
}

// A vertex of the object when its world coordinates are this frame's, else
// the fallback point.
void pick_point(i32 object, const i32 *fallback, i32 *out) {
  i64 first = Object_First_Coord[object], n = Object_Nof_Coord[object];
  if (Object_Transformed[object] && n > 0 && first >= 0 && first + n <= MAX_COORDINATES) {
    i32 k = random_between(0, (i32)n - 1);
    if (k < 0 || k >= n) k = 0;
    for (i32 a = 0; a < 3; a++) out[a] = Universe_Coordinate[first + k][a];
  } else {
    for (i32 a = 0; a < 3; a++) out[a] = fallback[a];
  }
}

// One time in seven the piece keeps the source's attitude; otherwise it gets three random angles.
// The steering matrix is copied from the result so that both start out equal.
void random_orientation(i32 o, i32 source) {
  if (random_between(0, 6) == 0 && in_table(source)) {
    for (i32 k = 0; k < 9; k++) Object_Matrix[o][k] = Object_Matrix[source][k];
  } else {
    i32 p = random_between(0, 16383), y = random_between(0, 16383), r = random_between(0, 16383);
    build_rotation_matrix(Object_Matrix[o], p, y, r);
  }
  for (i32 k = 0; k < 9; k++) Object_Steer_Matrix[o][k] = Object_Matrix[o][k];
}

// The volume per side of a sound at the point, before the setting.
void loudness(const i32 *point, i32 *side) {
  if (Sound_Channels == 2) {
    point_stereo_volume(point, side);
    // One factor serves both sides, so the loudness varies while the balance between left and
    // right stays as the position gave it.
    i32 f = random_between(751619277, FIXED_ONE_2_30);   // 0.7 .. 1.0
    side[0] = mul_2_30(side[0], f);
    side[1] = mul_2_30(side[1], f);
  } else {
    i32 v = point_volume(point);
    side[0] = side[1] = random_between(v / 2, v);
  }
}

// The slot to play in a group: the first silent one from a random start,
// else the quietest below the start value.
i32 pick_slot(i32 first, i32 last, i32 quietest_start, i32 *volume) {
  // Slot 0 plays the music.
  if (first < 1 || last < first || last > 124) {
    *volume = 0x7fffffff;
    return -1;
  }
  i32 n = last - first + 1;
  i32 start = random_between(0, n - 1);
  if (start < 0 || start >= n) start = 0;
  i32 best = -1, best_volume = quietest_start;
  for (i32 k = 0; k < n; k++) {
    i32 slot = first + (start + k) % n;
    if (!is_sound_playing(slot)) {
      *volume = 0;
      return slot;
    }
    i32 v = get_sound_volume(slot);
    if (v < best_volume) {
      best = slot;
      best_volume = v;
    }
  }
  *volume = best_volume;
  return best;
}

// Weapons (kind 2) get the short hit sound; all else goes to the explosion group. A new sound
// takes a busy slot only if it is louder than the quietest one there, except for the player's own
// explosion, which takes it regardless.
void play_blast_sound(i32 object, i32 sprite, i32 debris_kind, const i32 *point) {
  i32 side[2];
  loudness(point, side);
  if (debris_kind == 2) {
    play_explosion_sound(type_to_weapon_kind(Object_Type_No[object]), side[0] > side[1] ? side[0] : side[1]);
    return;
  }
  const bool player = (u32)object == Player_Object;
  const bool debris = is_debris_type(Object_Type_No[object]);
  for (i32 &v : side) {
    i64 w = v;
    // Big sprites are raised 32-fold and to at least 31, so they stay audible from far off; a
    // volume of 3 becomes 96. Other blasts are doubled unless debris made them. The cap of 127
    // comes before the pilot's setting, so at a setting of 50 the loudest blast plays at 63.
    if (Object_Rayon[sprite] > 9000) {
      w *= 32;
      if (w < 31) w = 31;
    } else if (!debris) {
      w *= 2;
    }
    if (w > 127 || player) w = 127;
    v = saturate(w * Pilot_Volumes[1] / 100);
  }
  i32 loud = side[0] > side[1] ? side[0] : side[1];
  // A blast this faint would only take a slot from a louder one.
  if (loud <= 2) return;
  i32 current;
  i32 slot = pick_slot(Explosion_Sound_First, Explosion_Sound_First + 2 * 5 - 1, 128, &current);
  if (slot < 0 || !(loud > current || player)) return;
  i32 f = random_between(500, 2500);
  if (Sound_Channels == 2) {
    i32 freq[2] = {f, f}, pan[2] = {0, 0};
    start_sound_once(slot, freq, pan, side, 0, 0, 0);
  } else {
    play_sound(slot, f, loud, 0, 0, 0);
  }
}

// Everything that takes damage and is run here with a gap below reach, in
// ascending order, with its gap to the centre (object_gap's value).
template <typename Hurt>
void hurt_around(i32 centre, i64 reach, Hurt hurt) {
  u32 end = Nof_Universe_Object < (u32)MAX_OBJECTS ? Nof_Universe_Object : (u32)MAX_OBJECTS;
  const i32 *c = Object_Position[centre];
  // The far ones are passed over a few at a time (the hurts move nothing,
  // so what is kept is all that can be in reach); the gap is clamped to
  // 0..2^31 - 1, which for a reach beyond that range only the walk honours.
  const bool filtered = reach <= INT32_MAX;
  // The filter already adds each object's own radius, so only the centre's has to be added to the
  // reach here.
  const Near_Filter near(Object_Position, Object_Rayon, c, reach + Object_Rayon[centre]);
  u32 kept[64 + 8];
  for (u32 from = 2; from < end; from += 64) {
    // The last run is cut at the end of the objects in use; the comparison is made on the
    // difference, so the sum cannot pass the end.
    const u32 to = end - from < 64 ? end : from + 64;
    u32 m = to - from;
    if (filtered) {
      m = near.in_run(from, to, kept);
    } else {
      // With the filter off each object of the run is marked unsure, which sends it through the
      // exact tests below.
      for (u32 k = 0; k < m; k++) kept[k] = (from + k) | Near_Filter::UNSURE;
    }
    for (u32 k = 0; k < m; k++) {
      const u32 o = kept[k] & ~Near_Filter::UNSURE;
      if ((Object_Active[o] != 1) | (Object_Player_No[o] != Local_Player) | (Object_Takes_Damage[o] != 1)) continue;
      // Differences of 32-bit values fit 33 bits: their magnitudes are exact.
      const i64 radii = (i64)Object_Rayon[o] + Object_Rayon[centre];
      i64 d[3];
      for (i32 a = 0; a < 3; a++) {
        const i64 v = (i64)Object_Position[o][a] - c[a];
        d[a] = v < 0 ? -v : v;
      }
      // Where the pass was unsure: the gap is at least the largest axis
      // distance less both radii, and beyond 2^31 the differences saturate.
      const bool unsure = (kept[k] & Near_Filter::UNSURE) != 0;
      const i64 hi = branchless_max(d[0], branchless_max(d[1], d[2]));
      if (unsure && hi - radii >= reach) continue;
      i64 gap;
      if (unsure && hi > INT32_MAX) {
        // Only here can an axis difference exceed 31 bits, so object_gap with its saturating
        // differences decides.
        gap = object_gap((i32)o, centre);
      } else {
        // object_gap's approximate length less both radii, on the
        // differences at hand.
        gap = approx_length_of(d[0], d[1], d[2]) - radii;
        gap = gap < 0 ? 0 : gap > INT32_MAX ? INT32_MAX : gap;
      }
      if (gap < reach) hurt((i32)o, (i32)gap);
    }
  }
}

// One explosion as its debris sees it. s is the full size and stays fixed, setting the number of
// pieces; s_now is the size of the current sprite and scales the pieces. point refers to the
// caller's array, so moving that array moves the debris too.
struct Blast {
  i32 object, race, s, s_now;
  const i32 *point;   // the current point
  bool debris;        // the exploding object is debris itself
};

enum Debris_Kind { DOTS, MULTI, POLYGONS };

// Larger blasts throw more, but not more than the object's faces can justify. With s 1024 and 64
// faces, dots draw 4 to 8 and are then held to 64 / 16 = 4. An object at most one unit large on
// screen gets two, and a setting of 0 turns the kind off.
i32 piece_count(const Blast &b, Debris_Kind kind) {
  const i32 screen = Object_Screen_Size[b.object], faces = Object_Nof_Face[b.object];
  i32 m;
  if (kind == MULTI) {
    m = 2;
  } else if (screen <= 1) {
    m = 2;
  } else if (kind == DOTS) {
    m = random_between(b.s / 256, b.s / 128);
    if (m > faces / 16) m = faces / 16;
    if (m < 2) m = 2;
  } else {
    m = random_between(b.s / 64, b.s / 32);
    if (m > faces / 8) m = faces / 8;
    if (m < 2) m = 2;
  }
  m = b.debris ? clamp(m, 1, 2) : clamp(m, 2, 10);
  const i32 setting = kind == DOTS       ? Setup[SETUP_DOT_DEBRIS]
                      : kind == POLYGONS ? Setup[SETUP_POLYGON_DEBRIS]
                                         : Setup[SETUP_MULTI_POLYGON_DEBRIS];
  return setting == 0 ? 0 : m;
}

// Flight of a piece: life, speed, spin and, for polygons, three scales.
void launch_piece(const Blast &b, i32 x, Debris_Kind kind, i32 *c) {
  const bool fast = random_between(0, 2) == 0;
  i32 life, speed;
  if (kind == DOTS) {
    life = fast ? random_between(36, 136) : random_between(18, 91);
    speed = fast ? random_between(15, 30) : random_between(20, 40);
    Object_Thrust_Pitch[x] = Object_Thrust_Yaw[x] = Object_Thrust_Roll[x] = 0;
    Write_Rayon[x] = random_between(b.s_now / 4, b.s_now / 2);
  } else {
    i32 big, small;
    if (fast) {
      if (random_between(0, 3) == 0) {
        life = random_between(910, 5460);
        speed = random_between(25, 40);
        // Reached by about one polygon or wreck piece in 24: a third are fast, a quarter of those
        // long-lived, and half of these turn electric.
        if (coin()) request_effect(x, ELECTRIC_FIELD_SLOT, 0, 1);
      } else {
        life = random_between(273, 728);
        speed = random_between(25, 50);
      }
      big = 30;
      small = 30;
    } else {
      life = random_between(182, 455);
      speed = random_between(50, 90);
      big = 90;
      small = 90;
    }
    // One axis chosen at random gets a strong spin in either direction, the other two a slight
    // one, so a piece tumbles mainly about one axis. With big at 90 the main spin is 90 to 900 and
    // the others stay within 90.
    i32 *spin[3] = {&Object_Thrust_Pitch[x], &Object_Thrust_Yaw[x], &Object_Thrust_Roll[x]};
    i32 axis = clamp(random_between(0, 2), 0, 2);
    i32 v = random_between(big, 10 * big);
    *spin[axis] = coin() ? -v : v;
    for (i32 a = 0; a < 3; a++)
      if (a != axis) *spin[a] = random_between(-small, small);
    // Each axis gets half to all of an eighth of the current size: at s_now 800 that is 50 to 100,
    // drawn separately, so pieces come out uneven.
    for (i32 a = 0; a < 3; a++) c[a] = saturate((i64)(b.s_now / 8) * random_between(64, 128) / 128);
  }
  // For debris this is the moment its life ends, whereas spawn_shock_wave stores the moment the
  // wave began.
  Object_Strategy_Time[x] = saturate((i64)now() + life);
  Object_Max_Speed[x] = Object_Desired_Speed[x] = speed;
  // Starts at twice the desired speed, so the piece leaves the burst quickly and has a lower speed
  // to settle to.
  Object_Speed[x] = saturate(2 * (i64)speed);
  random_orientation(x, b.object);
  Object_Pitch[x] = Object_Yaw[x] = Object_Roll[x] = 0;
  Object_Desired_Pitch[x] = Object_Desired_Yaw[x] = Object_Desired_Roll[x] = 0;
  clear_frame_cache(x);
}

// A wreck of the exploding side, maybe trailing smoke.
void shape_wreck(const Blast &b, i32 x, const i32 *c) {
  // The first entries of this list are the templates of the sides, which is why throw_debris
  // starts at entry 2 for wrecks. Without a template the piece flies on in the shape it already
  // has.
  i32 tmpl = list_object(MULTI_DEBRIS, get_side_of_race(b.race));
  if (tmpl < 0) return;
  const i32 jitter[3] = {c[0] / 2, c[1] / 2, c[2] / 2};
  scale_object_shape(x, tmpl, c, jitter);
  if (!Object_Generate[x]) return;
  i32 r = Object_Rayon[x];
  i32 g = random_between(r / 4, saturate(5 * (i64)r / 16));
  for (i32 a = 0; a < 3; a++) Generated_Scale_Min[x][a] = Generated_Scale_Max[x][a] = g;
  // The smoke box is g wide around the centre line and lies wholly on the negative z side, from
  // -2g to -g / 2. With g 40 that is -20 to 20 across and -80 to -20 along z.
  Generated_Coord_Min[x][0] = Generated_Coord_Min[x][1] = -g / 2;
  Generated_Coord_Min[x][2] = saturate(-2 * (i64)g);
  Generated_Coord_Max[x][0] = Generated_Coord_Max[x][1] = g / 2;
  Generated_Coord_Max[x][2] = -g / 2;
  i32 full = clamp(Object_Nof_Generated_Object[tmpl], 0, 7);
  i32 n = random_between(1, full < 1 ? 1 : full);
  // A draw of 2 becomes the full set, which makes full trails more frequent. With four in the
  // template the outcomes are 1, 3 or 4; with none the clamp below brings the 1 back to 0.
  if (n == 2) n = full;
  n = clamp(n, 0, full);
  Object_Nof_Generated_Object[x] = (u8)n;
  for (i32 k = 0; k < n; k++) Generated_Object_List[x][k] = Generated_Object_List[tmpl][k];
  for (i32 a = 0; a < 3; a++) Object_Light_Color[x][a] = Object_Light_Color[tmpl][a];
  randomize_object_light(x, -127);
}

// A polygon piece: an image-sequence piece takes the template's shape,
// any other becomes a copy of one of the object's faces.
bool shape_polygon(const Blast &b, i32 x, const i32 *c) {
  Face *own = first_face(x);
  if (own && Object_Nof_Face[x] == 1 && shows_sequence(*own)) {
    i32 tmpl = list_object(POLY_DEBRIS, 0);
    if (tmpl < 0) return false;
    const i32 jitter[3] = {c[0] / 4 + c[0] / 8, c[1] / 4 + c[1] / 8, c[2] / 4 + c[2] / 8};
    scale_object_shape(x, tmpl, c, jitter);
    return true;
  }
  const i64 first = Object_First_Face[b.object], n = Object_Nof_Face[b.object];
  if (n <= 0 || first < 0 || first + n > MAX_FACES) return false;
  // The walk starts at a random face and wraps round, so repeated pieces differ. It skips animated
  // faces, takes the first quad it meets and takes a triangle half the time; an object of few
  // triangles may therefore yield nothing.
  i32 start = clamp(random_between(0, (i32)n - 1), 0, (i32)n - 1);
  for (i64 k = 0; k < n; k++) {
    i32 face = (i32)(first + (start + k) % n);
    const Face &f = Universe_Face[face];
    if (shows_sequence(f)) continue;
    if (f.Nof_Sides == 4 || (f.Nof_Sides == 3 && coin())) {
      if (!make_face_debris(x, face)) return false;
      randomize_object_light(x, -127);
      return true;
    }
  }
  return false;
}

// Takes free entries in list order until the count is met or the list ends. Only pieces that got a
// shape are counted, so a failed one costs its entry and the next is tried.
void throw_debris(const Blast &b, Debris_Kind kind) {
  const i32 type = kind == DOTS ? DOT_DEBRIS : kind == MULTI ? MULTI_DEBRIS : POLY_DEBRIS;
  const i32 start = kind == DOTS ? 0 : kind == MULTI ? 2 : 1;
  i32 m = piece_count(b, kind);
  for (i32 e = start; e < list_count(type) && m > 0; e++) {
    i32 x = list_object(type, e);
    if (!is_free(x)) continue;
    activate_object_tree(x);
    Object_Fleet_No[x] = Object_Fleet_No[b.object];
    set_strategy(x, STRATEGY_DEBRIS);
    Object_Energy[x] = Object_Max_Energy[x] = 100;
    i32 at[3];
    // The fallback is the point of the current sprite, so debris of an untransformed object starts
    // from there. Face pieces are moved again by make_face_debris to the place of the face they
    // copy.
    pick_point(b.object, b.point, at);
    set_object_position(x, at);
    i32 c[3] = {0, 0, 0};
    launch_piece(b, x, kind, c);
    bool placed = true;
    if (kind == MULTI) shape_wreck(b, x, c);
    else if (kind == POLYGONS) placed = shape_polygon(b, x, c);
    if (!placed) {
      deactivate_object_tree(x);
      continue;
    }
    m--;
  }
}

}  // namespace

void explode_object_at(i32 object, const i32 *blast_point) {
  if (!in_table(object)) return;
  // Copied before anything is switched off, since a caller may pass a pointer into a table that
  // the calls below change.
  const i32 blast[3] = {blast_point[0], blast_point[1], blast_point[2]};
  // Comes before the damage pass, which takes active objects only, so the object does not count
  // among its own victims.
  deactivate_object_tree(object);
  const u8 fleet = Object_Fleet_No[object];
  i32 race = fleet < NOF_FLEETS ? (i32)Fleet[fleet].Race : 0;
  if (race < 0 || race >= NOF_RACES) race = 0;
  const i32 type = Object_Type_No[object];
  const bool weapon = Object_Class[object] == WEAPON_CLASS;
  const bool kamikaze = type == KAMIKAZE && Object_Strategy[object] == STRATEGY_KAMIKAZE;
  const i32 r = Object_Rayon[object];

  if (kamikaze) {
    hurt_around(object, 3500, [object](i32 o, i32 gap) {
      if (gap >= 3500) return;
      // Damage falls in a straight line with the gap: 5000 at contact, 2500 at 1750, none at 3500.
      change_energy(o, saturate((i64)gap * 5000 / 3500 - 5000));
      react_to_hit(object, o);
    });
  }
  i32 blast_radius = 0;
  if (weapon) {
    i32 kind = type_to_weapon_kind(type);
    blast_radius = kind >= 0 && kind < 25 ? Weapon_Blast_Radius[kind] : 0;
    if (blast_radius > 0) {
      const i64 e = Object_Energy[object];
      const i32 shooter = Object_Shooter[object];
      const Exact_Divider by_radius(blast_radius);
      // The first 250 units of gap cost no strength, so the reach is that much wider than the
      // radius. With energy 1000, radius 500 and gap 500, g is 250, q is 500 and the object loses
      // 500. The reaction is aimed at the shooter, not at the weapon.
      hurt_around(object, (i64)blast_radius + 250, [&](i32 o, i32 gap) {
        i64 g = (i64)gap - 250;
        if (g < 0) g = 0;
        if (g >= blast_radius) return;
        // Most products fit 31 bits, where the quotient needs no division.
        const i64 p = e * g;
        const i64 q = p >= 0 && p <= INT32_MAX ? (i64)by_radius.divide((i32)p) : p / blast_radius;
        change_energy(o, saturate(-e + q));
        react_to_hit(shooter, o);
      });
    }
  }

  i32 s;
  if (weapon) {
    // Damage is already dealt, so a weapon without a blast radius that is not visible can stop
    // here and leave the sprites to others.
    if (blast_radius == 0 && Object_Screen_Size[object] == 0) return;
    s = blast_radius / 2;
    i32 least = r - r / 4;
    if (s < least) s = least;
  } else if (kamikaze) {
    s = 3500;
  } else {
    // The blast is half as large again as the object; small debris gets a random size of 100 to
    // 300 instead. Weapons use half their blast radius, but at least three quarters of their own.
    s = saturate((i64)r + r / 2);
    if (is_debris_type(type) && s < 100) s = random_between(100, 300);
  }
  s = clamp(s, 100, 12000);
  shade_near_lights(blast, s);

  // Counted beforehand so that one large explosion plans on at most half of the free sprites.
  i32 free_sprites = 0;
  for (i32 e = FIRST_SPRITE; e < list_count(EXPLOSION); e++)
    if (is_free(list_object(EXPLOSION, e))) free_sprites++;
  if (free_sprites == 0) return;

  i32 n;
  if (weapon) {
    n = Object_Screen_Size[object] <= 4 ? 1 : random_between(2, 3);
  } else {
    // Grows from 6 sprites to 17 at a radius of 4000; a radius of 2000 gives 6 + 5 = 11. A root
    // unit is raised to 8 even past its half share, while debris is divided down to one sprite, or
    // two for a large wreck.
    n = r > 4000 ? 17 : 6 + (i32)(11 * (i64)r / 4000);
    if (n < 6) n = 6;
    if (n > free_sprites / 2) n = free_sprites / 2;
    if (is_root_unit(object) && n < 8) n = 8;
    if (type == MULTI_DEBRIS) n /= 8;
    else if (type == POLY_DEBRIS) n /= 16;
    else if (type == DOT_DEBRIS) n /= 32;
    if (n < 1) n = 1;
  }
  if (Setup[SETUP_EXPLOSION_SPRITES] == 0) n = 1;

  // Chooses what accompanies the sprites: 0 neither debris nor wave, 1 debris and perhaps a wave,
  // 2 the hit sound alone, 3 a certain wave from the last sprite.
  const i32 debris_kind = (type == ASTEROID || type == ROCK) ? 0 : type == MPL_WEAPON ? 3 : weapon ? 2 : 1;
  const i32 shape = list_object(EXPLOSION, 0);
  const i32 race_look = list_object(EXPLOSION, race);
  i32 point[3] = {blast[0], blast[1], blast[2]};
  Blast b{object, race, s, s, point, is_debris_type(type)};

  for (i32 e = FIRST_SPRITE; e < list_count(EXPLOSION) && n > 0; e++) {
    const i32 x = list_object(EXPLOSION, e);
    if (!is_free(x)) continue;
    activate_object_tree(x);
    Object_Fleet_No[x] = fleet;
    set_strategy(x, STRATEGY_EXPLOSION);
    Object_Energy[x] = Object_Max_Energy[x] = 1000;
    Object_Speed[x] = Object_Desired_Speed[x] = 0;
    set_object_position(x, point);
    if (shape >= 0) {
      const i32 scale[3] = {saturate(160 * (i64)b.s_now), saturate(160 * (i64)b.s_now), 0};
      const i32 jitter[3] = {saturate(50 * (i64)b.s_now), saturate(50 * (i64)b.s_now), 0};
      scale_object_shape(x, shape, scale, jitter);
    }
    Object_Light_Radius[x] = saturate(8 * (i64)Object_Rayon[x]);

    // The count runs down, so 1 is the last sprite and the wave closes the burst. A root unit
    // draws from its race's four entries: race 1 uses 12 to 15.
    if (n == 1) {
      if (debris_kind == 3) {
        spawn_shock_wave(point, object, Object_Max_Energy[object], 0, 7);
      } else if (debris_kind == 1 && is_root_unit(object) && coin()) {
        spawn_shock_wave(point, object, Object_Energy[object] / 16, 8 + 4 * race, 11 + 4 * race);
      }
    }
    // A burst of ten or more sprites throws debris twice, at count 10 and at the end. Exploding
    // debris does so only one time in ten, which keeps pieces from multiplying without end.
    if ((n == 1 || n == 10) && debris_kind == 1 && (!b.debris || random_between(0, 9) == 0)) {
      throw_debris(b, DOTS);
      throw_debris(b, MULTI);
      throw_debris(b, POLYGONS);
    }
    if (Face *f = first_face(x)) {
      f->Orientation = (u8)clamp(random_between(0, 7), 0, 7);
      // Has to follow the new orientation, from which the corner texels are set.
      set_face_corner_texels(f);
      if (shows_sequence(*f) && race_look >= 0) {
        if (const Face *look = first_face(race_look)) {
          // A pooled sprite still holds the state of its last use; resetting image, frame and
          // sequence makes it play from the start.
          f->First_Image = f->Image = look->First_Image;
          f->Frame = 0;
          f->Sequence_State = 0;
        }
        for (i32 a = 0; a < 3; a++) Object_Light_Color[x][a] = Object_Light_Color[race_look][a];
      }
    }
    if (n == 1 || n == 5) play_blast_sound(object, x, debris_kind, point);

    if (--n == 0) break;
    // Later sprites jump to a random vertex, or back to the blast point, so they scatter over the
    // hull and do not drift away. They are half to three quarters of the full size.
    pick_point(object, blast, point);
    for (i32 a = 0; a < 3; a++) point[a] = sat_add(point[a], random_between(-b.s_now / 4, b.s_now / 4));
    b.s_now = random_between(s / 2, s - s / 4);
  }
}

void explode_object(i32 object) {
  if (!in_table(object)) return;
  const i32 at[3] = {Object_Position[object][0], Object_Position[object][1], Object_Position[object][2]};
  explode_object_at(object, at);
}

// Searches from a random entry with wrap-around, so waves vary while several are free. The range
// is cut to the list; if it is empty or all its entries are busy, nothing happens.
void spawn_shock_wave(const i32 *point, i32 source, i32 energy, i32 first, i32 last) {
  if (first < 0) first = 0;
  if (last >= list_count(SHOCK_WAVE)) last = list_count(SHOCK_WAVE) - 1;
  if (last < first) return;
  const i32 n = last - first + 1;
  i32 start = random_between(first, last) - first;
  if (start < 0 || start >= n) start = 0;
  for (i32 k = 0; k < n; k++) {
    i32 x = list_object(SHOCK_WAVE, first + (start + k) % n);
    if (!is_free(x)) continue;
    Object_Active[x] = 1;
    set_strategy(x, STRATEGY_SHOCK_WAVE);
    Object_Energy[x] = energy;
    Object_Max_Turn_Angle[x] = 1;
    Object_Max_Speed[x] = Object_Desired_Speed[x] = Object_Speed[x] = 0;
    Object_Strategy_Time[x] = now();
    random_orientation(x, source);
    clear_frame_cache(x);
    set_object_position(x, point);
    // From the first key's size: a wave used before is still fully grown.
    reset_object_scale(x);
    return;
  }
}

i32 make_face_debris(i32 debris, i32 face) {
  // All checks come before the first write, so a return of 0 leaves the debris object as it was.
  if (!in_table(debris) || face < 0 || face >= MAX_FACES) return 0;
  Face *to = first_face(debris);
  const Face &from = Universe_Face[face];
  const i32 corners = from.Nof_Sides > 4 ? 4 : from.Nof_Sides;
  const i64 c0 = Object_First_Coord[debris];
  if (!to || corners < 1 || Object_Nof_Coord[debris] < corners || c0 < 0 || c0 + corners > MAX_COORDINATES)
    return 0;
  for (i32 k = 0; k < corners; k++)
    if (from.Coord[k] >= (u32)MAX_COORDINATES) return 0;
  to->Nof_Sides = from.Nof_Sides;
  to->First_Image = from.First_Image;
  to->Image = from.Image;
  to->Orientation = from.Orientation;
  to->Type_In_Use = from.Type_In_Use;
  to->Base_Color = from.Base_Color;
  to->Color = from.Color;
  for (i32 k = 0; k < 4; k++)
    for (i32 a = 0; a < 2; a++) to->UV[k][a] = from.UV[k][a];
  to->Visible_Sides = 1;
  to->Owner = (i16)debris;
  i32 lo[3], hi[3];
  for (i32 k = 0; k < corners; k++) {
    const i32 *w = Universe_Coordinate[from.Coord[k]];
    i32 *l = Local_Coordinate[c0 + k];
    for (i32 a = 0; a < 3; a++) {
      l[a] = w[a];
      if (k == 0 || w[a] < lo[a]) lo[a] = w[a];
      if (k == 0 || w[a] > hi[a]) hi[a] = w[a];
    }
    // The face must point at the debris object's own vertices; sharing the source's would tie the
    // piece to the object it came from.
    to->Coord[k] = (u32)(c0 + k);
  }
  // The middle of the bounding box becomes the position and the vertices become offsets from it.
  // Corners spanning 100 to 300 in x and 0 to 50 in y give a centre of 200, 25 and a radius of
  // 100.
  i32 centre[3];
  i64 largest = 0;
  for (i32 a = 0; a < 3; a++) {
    centre[a] = (i32)(((i64)lo[a] + hi[a]) >> 1);
    i64 extent = (i64)hi[a] - lo[a];
    if (extent > largest) largest = extent;
  }
  for (i32 k = 0; k < corners; k++)
    for (i32 a = 0; a < 3; a++) Local_Coordinate[c0 + k][a] = saturate((i64)Local_Coordinate[c0 + k][a] - centre[a]);
  set_object_position(debris, centre);
  // Without this the piece would seem to have travelled here from wherever the pooled object last
  // was.
  for (i32 a = 0; a < 3; a++) Object_Previous_Position[debris][a] = centre[a];
  Write_Rayon[debris] = Object_Original_Rayon[debris] = saturate(largest / 2);
  clear_frame_cache(debris);
  return 1;
}

void shake_object(i32 object, i32 a, i32 s) {
  if (!in_table(object)) return;
  const i32 k = shake_scale(object);
  a = mul_2_30(a, k);
  s = mul_2_30(s, k);
  // The caps apply after scaling, so a big object can take a stronger hit before it reaches them.
  if (a > 910) a = 910;
  if (s > 1365) s = 1365;
  const bool player = (u32)object == Player_Object;
  if (player) {
    // Stamped before the setting is read, so the hit alert works for a pilot who has turned
    // shaking off.
    stamp_hit_alert_time();
    if (Pilot_Hit_Shake == 0) return;
  }
  // In these two views the jolt goes into the steering matrix and the turn inputs. Any other
  // object, and the player in other views, has its angles changed and both matrices rebuilt from
  // them.
  if (player && (View_Logic == 0 || View_Logic == 1)) {
    i32 p = random_between(-a, a), y = random_between(-a, a), r = random_between(-a, a);
    rotate_matrix(Object_Steer_Matrix[object], p, y, r);
    Player_Yaw_Rate = Yaw_Input = random_between(-s, s);
    Player_Pitch_Rate = Pitch_Input = random_between(-s, s);
  } else {
    Object_Pitch[object] = add_angles(Object_Pitch[object], random_between(-a, a));
    Object_Yaw[object] = add_angles(Object_Yaw[object], random_between(-a, a));
    Object_Roll[object] = add_angles(Object_Roll[object], random_between(-a, a));
    build_rotation_matrix(Object_Matrix[object], Object_Pitch[object], Object_Yaw[object], Object_Roll[object]);
    for (i32 m = 0; m < 9; m++) Object_Steer_Matrix[object][m] = Object_Matrix[object][m];
    Object_Thrust_Pitch[object] = random_between(-s, s);
    Object_Thrust_Yaw[object] = random_between(-s, s);
    Object_Thrust_Roll[object] = random_between(-s, s);
  }
  clear_frame_cache(object);
}

// Uses its own volume setting and its own group of twelve slots, so hits and explosions do not
// displace each other's sounds as long as the groups are apart. Kinds outside 1 to 24 are silent.
void play_explosion_sound(i32 kind, i32 volume) {
  if (kind < 1 || kind > 24) return;
  const i64 v = (i64)volume * Pilot_Volumes[2] / 100;
  if (v <= 2) return;
  i32 current;
  i32 slot = pick_slot(Hit_Sound_First, Hit_Sound_First + 2 * 6 - 1, 2000, &current);
  if (slot < 0 || v <= current) return;
  play_sound(slot, random_between(2000, 2300), saturate(v), 0, 0, 0);
}
