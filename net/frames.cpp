// Game frames (the events of each machine's own objects) and object
// updates (whole object states), built in place and applied with every
// peer value checked; the smooth correction of remote positions.
#include <algorithm>
#include <cstring>

#include "core/fixed.h"
#include "core/lefile.h"
#include "core/report.h"
#include "graphics/messages.h"
#include "fleet/fleetdef.h"
#include "fleet/neighbours.h"
#include "fleet/units.h"
#include "game/explosions.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/hits.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/predicates.h"
#include "world/strategies.h"
#include "game/unit_life.h"
#include "game/weapons.h"
#include "net/multiplayer.h"
#include "net/protocol.h"
#include "platform/timer.h"
#include "world/objects.h"
#include "world/menu3d.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"

// Game time of the last pass that told peers of inactive objects; collect_game_frame_events
// repeats that pass after 911 units.
u32 Inactive_Event_Time = 0;
u32 Frames_Received[NOF_PLAYERS];

// One past the highest usable object number, so loops run while o < last_object(). With the 3D
// menu active the count saved for it applies, and MAX_OBJECTS caps the result so it can bound
// array indexes.
u32 last_object() {
  const u32 n = Menu3d_Active ? static_cast<u32>(Menu3d_Saved_Nof_Object) : Nof_Universe_Object;
  return n < static_cast<u32>(MAX_OBJECTS) ? n : MAX_OBJECTS;
}

namespace {
u32 now() { return Game_Time.load(std::memory_order_relaxed); }
// Numbers 0 and 1 are never accepted as the subject of a record or event. A reference such as a
// target or shooter may also be 0, which stands for none.
bool valid_object(i32 o) { return o >= 2 && static_cast<u32>(o) < last_object(); }
bool valid_reference(i32 o) { return o == 0 || valid_object(o); }
bool own(i32 o) { return Object_Player_No[o] == Local_Player; }
// A peer's value out of its range: the record or event is not used.
void refuse_peer_value() { Bad_Packets++; }

// The packets still being filled and the offset in each where the next record goes, which is also
// where the end mark now stands. A null pointer means that the next record opens a new packet.
Net_Packet *Open_Update = nullptr, *Open_Frame = nullptr;
i32 Open_Update_Offset = 0, Open_Frame_Offset = 0;

// Room for one record of size bytes in the open packet of the type, a new
// packet when there is none, it has another type or the record would fill
// it; the record's bytes, with the end mark behind them.
u8 *append_record(Net_Packet *&open, i32 &offset, i32 type, i32 size) {
  // The extra 1 keeps room for the end mark, which the next record overwrites. Two 7-byte records
  // lie at 0 and 7: the mark is first written at 7, then at 14, and Length becomes 15 plus the
  // header. Since mark and length are renewed with each record, the packet is complete as soon as
  // the caller has filled in the bytes.
  if (!open || open->Type() != type || offset + 1 + size >= PAYLOAD_LIMIT) {
    open = alloc_tx_packet(type, 1);
    offset = 0;
  }
  u8 *record = open->Payload() + offset;
  offset += size;
  open->Payload()[offset] = END_OF_RECORDS;
  open->Length() = static_cast<u8>(offset + PACKET_HEADER + 1);
  return record;
}

// The common gate of the queue functions: without a network game, a second player, or stage 18 or
// 19, events are dropped before they take packet space.
bool frames_wanted() {
  return Network_Mode != 0 && Nof_Player_In_Game > 1 && (MultiplayerStage == 18 || MultiplayerStage == 19);
}

void clear_transform_flags(i32 o) {
  Object_Transformed[o] = 0;
  if (Object_Parent[o] != ROOT_PARENT) Object_Child_Transformed[o] = 0;
}

// The owner's average frame interval plus a quarter, kept within 60..728, as the time a position
// correction is spread over. An average of 100 gives 125, 20 gives 25 and so 60, and the cap of
// 364 gives 455. An owner number outside the player table counts as 364.
i32 frame_interval_steps(i32 o) {
  const u32 owner = Object_Player_No[o];
  const i64 average = owner < 16 ? Player[owner].Game_Frame_Interval : 364;
  return static_cast<i32>(std::clamp<i64>(average * 125 / 100, 60, 728));
}

// Record sizes by kind (30..33) and event (36..53); 0 for none.
i32 update_record_size(i32 kind) {
  switch (kind) {
    case 30: return 17;
    case 31: return 9;
    case 32: return 16;
    case 33: return 155;
    default: return 0;
  }
}

// Writer and reader both take their step from this table, so a size must change together with the
// offsets in prepare_game_frame_data and extract_game_frame_data. Events 44 and 51 have size 0:
// they are not written, and a reader stops at them because it cannot tell where the next event
// begins.
i32 event_size(i32 event) {
  static const u8 sizes[18] = {1, 61, 29, 19, 11, 7, 7, 5, 0, 4, 6, 9, 7, 5, 3, 0, 11, 5};
  return event >= 36 && event <= 53 ? sizes[event - 36] : 0;
}
}  // namespace

// Ends appending to this slot. The next record of that kind then starts a new packet instead of
// writing into a slot that has been given up.
void forget_open_packet(const Net_Packet *slot) {
  if (slot == Open_Update) Open_Update = nullptr;
  if (slot == Open_Frame) Open_Frame = nullptr;
}

// The offsets may keep their old values, since append_record sets them to 0 whenever it opens a
// packet.
void close_open_packets() {
  Open_Update = nullptr;
  Open_Frame = nullptr;
}

void reset_frame_state() {
  close_open_packets();
  Open_Update_Offset = Open_Frame_Offset = 0;
  Inactive_Event_Time = 0;
  memset(Frames_Received, 0, sizeof Frames_Received);
}

// ---------------------------------------------------------------- object kinds

// Shots, explosions and debris, and the copies generators make (DUST, the
// universe's temporary objects): each machine makes its own, so they are
// never sent, nor waited for.
i32 is_transient_object(i32 o) {
  if (o < 0 || o >= MAX_OBJECTS) return 0;
  const i32 type = Object_Type_No[o];
  return Object_Class[o] == 9 || (type >= 1 && type <= 4) || type == 130 ? 1 : 0;
}

// Objects of these types travel as the 9-byte record of kind 31, which carries just type, owner
// and energy.
i32 is_surrounding_object(i32 o) {
  if (o < 0 || o >= MAX_OBJECTS) return 0;
  switch (Object_Type_No[o]) {
    case 0: case 5: case 6: case 7: case 8: case 9: case 10:
    case 11: case 12: case 14: case 37: case 38:
      return 1;
    default:
      return 0;
  }
}

// Leaves the object inactive, with identity matrices and no position correction pending. The
// current position is not touched, only the stored previous one.
void clear_object_state(i32 o) {
  if (o < 0 || o >= MAX_OBJECTS) return;
  Object_Active[o] = 0;
  memcpy(Object_Matrix[o], Identity_Matrix, sizeof Object_Matrix[o]);
  memcpy(Object_Steer_Matrix[o], Identity_Matrix, sizeof Object_Steer_Matrix[o]);
  memset(Object_Previous_Position[o], 0, sizeof Object_Previous_Position[o]);
  memset(Object_Net_Vector_1[o], 0, sizeof Object_Net_Vector_1[o]);
  Object_Net_Value_5[o] = 0;
  memset(Object_Net_Velocity[o], 0, sizeof Object_Net_Velocity[o]);
  memset(Object_Net_Target_Velocity[o], 0, sizeof Object_Net_Target_Velocity[o]);
  Object_Net_Hold[o] = 0;
  clear_transform_flags(o);
}

// ---------------------------------------------------------------- object updates

void prepare_object_update(i32 type, i32 o, u32 id) {
  // Player and in-game updates carry the full 155-byte record whatever the object is. For other
  // message types transient objects are skipped and the object type picks the record: type 5 goes
  // as kind 31 in 9 bytes, type 15 as kind 32 in 16, and a type in neither list as kind 33.
  if (o < 0 || o >= MAX_OBJECTS) return;
  i32 kind = 33;
  if (type != MSG_PLAYER_OBJECT_UPDATE && type != MSG_IN_GAME_OBJECT_UPDATE) {
    if (is_transient_object(o)) return;
    if (is_surrounding_object(o)) {
      kind = 31;
    } else {
      switch (Object_Type_No[o]) {
        case 15: case 23: case 28: case 29: case 30: case 31: case 32: case 36: case 39:
          kind = 32;
          break;
        default:
          break;
      }
    }
  }
  u8 *r = append_record(Open_Update, Open_Update_Offset, type, update_record_size(kind));
  r[0] = static_cast<u8>(kind);
  if (kind == 31 || kind == 32) {
    put_le_i16(r + 1, static_cast<i16>(o));
    r[3] = static_cast<u8>(Object_Type_No[o]);
    r[4] = Object_Player_No[o];
    if (kind == 31) {
      put_le_i32(r + 5, Object_Energy[o]);
    } else {
      r[5] = 0;
      put_le_i32(r + 6, Object_Max_Energy[o]);
      put_le_i32(r + 10, Object_Energy[o]);
      r[14] = Object_Active[o];
      r[15] = Object_Strategy[o];
    }
    return;
  }
  put_le_u32(r + 1, id);
  put_le_i16(r + 5, static_cast<i16>(o));
  r[7] = static_cast<u8>(Object_Type_No[o]);
  put_le_i32(r + 8, Object_Acceleration[o]);
  put_le_i32(r + 12, Object_Acceleration_Limit[o]);
  put_le_i32(r + 16, Object_Max_Bank_Angle[o]);
  put_le_i32(r + 20, Object_Max_Turn_Angle[o]);
  // Bytes 24 to 32, like byte 85 and byte 5 of kind 32, are not read by the receiver. They are
  // zeroed so that no old packet contents go out.
  memset(r + 24, 0, 9);
  r[33] = Object_To_Save[o];
  r[34] = Object_Player_No[o];
  r[35] = Object_Active[o];
  for (i32 k = 0; k < 3; k++) put_le_i32(r + 36 + 4 * k, Object_Position[o][k]);
  for (i32 k = 0; k < 9; k++) put_le_i32(r + 48 + 4 * k, Object_Matrix[o][k]);
  r[84] = Object_Strategy[o];
  r[85] = 0;
  // The order here is the wire order and must match the fields list in apply_full_record. From
  // byte 86 the 17 values take 68 bytes, so the level follows at 154; the target, third in the
  // list, lies at 94, where full_record_is_sound reads it.
  const i32 values[] = {Object_Max_Energy[o], Object_Energy[o], Object_Target[o], Object_Desired_Speed[o],
                        Object_Speed[o], Object_Max_Speed[o], Object_Pitch[o], Object_Yaw[o], Object_Roll[o],
                        Object_Desired_Pitch[o], Object_Desired_Yaw[o], Object_Desired_Roll[o], Object_Net_Angle[o],
                        Object_Thrust_Pitch[o], Object_Thrust_Yaw[o], Object_Thrust_Roll[o], Object_Race_Rank[o]};
  for (i32 k = 0; k < 17; k++) put_le_i32(r + 86 + 4 * k, values[k]);
  r[154] = Object_Level[o];
}

void prepare_in_game_object_update(i32 o) {
  report_service("prepare_in_game_object_update", {o});
  if (Network_Mode == 0 || !valid_object(o)) return;
  // The id is 0 because the receiver looks at it only for updates that are not in-game ones.
  prepare_object_update(MSG_IN_GAME_OBJECT_UPDATE, o, 0);
}

namespace {
// A whole record's object, type and owner are in range; its target too.
bool full_record_is_sound(const u8 *r) {
  // apply_full_record does no checks of its own and uses the object number as an index straight
  // away, so this must pass before it is called.
  const i32 o = get_le_i16(r + 5);
  return valid_object(o) && r[7] < NOF_OBJECT_TYPES && r[34] < NOF_PLAYERS && r[84] <= LAST_STRATEGY &&
         valid_reference(get_le_i32(r + 94));
}

// A unit another machine made or removed comes into this machine's counts,
// with its slot and unit type from its race's templates, so that a machine
// that takes over as master buys from the right figures.
void count_replicated_unit(i32 o, bool in) {
  const u32 fleet = Object_Fleet_No[o];
  // Only root units of a known fleet are counted; parts of a unit and objects without a fleet
  // leave the figures alone.
  if (fleet >= static_cast<u32>(NOF_FLEETS) || !is_root_unit(o)) return;
  Fleet_Record &f = Fleet[fleet];
  const u32 race = f.Race < static_cast<u32>(NOF_RACES) ? f.Race : 0;
  const i32 type = Object_Type_No[o];
  const u32 slot = Race_Unit_Slot_By_Object_Type[race][type];
  const u32 unit = Fleet_Template[race].Unit_Object_No[slot < 10 ? slot : 0];
  // Slot and unit type are taken over only when the template unit in that slot really has this
  // object type. Otherwise the object keeps the values it had, and these then decide which slot
  // count changes below.
  if (in && slot < 10 && unit > 0 && unit < static_cast<u32>(MAX_OBJECTS) && Object_Type_No[unit] == type) {
    Object_Unit_No[o] = static_cast<u8>(slot);
    Object_Unit_Type[o] = static_cast<u8>(Race_Unit_Type_By_Object_Type[race][type]);
  }
  count_fleet_units(static_cast<i32>(fleet));
  // A count stops at 0 on removal. The numbers are unsigned, so one step further would wrap to
  // 4294967295.
  auto change = [in](u32 &n) { n = in ? n + 1 : (n > 0 ? n - 1 : 0); };
  if (Object_Unit_No[o] < 10) change(f.Units_By_Slot[Object_Unit_No[o]]);
  if (Object_Class[o] < 11) change(f.Units_By_Class[Object_Class[o]]);
  change(f.Units_By_Type[type]);
}

// An object another machine runs comes into play here.
void activate_replicated(i32 o) {
  // Counting hangs on the change from inactive to active. Motion events call this each time, and
  // without the early return the same unit would be counted again with every frame.
  if (Object_Active[o] == 1) return;
  Object_Active[o] = 1;
  count_replicated_unit(o, true);
}

void apply_full_record(const u8 *r) {
  const i32 o = get_le_i16(r + 5);
  // Taken before the record overwrites the flag, as the last line of this function counts the unit
  // in or out only when the state really changed.
  const bool was_active = Object_Active[o] == 1;
  Object_Type_No[o] = r[7];
  Object_Acceleration[o] = get_le_i32(r + 8);
  Object_Acceleration_Limit[o] = get_le_i32(r + 12);
  Object_Max_Bank_Angle[o] = get_le_i32(r + 16);
  Object_Max_Turn_Angle[o] = get_le_i32(r + 20);
  Object_To_Save[o] = r[33];
  Object_Player_No[o] = r[34];
  // Any non-zero byte becomes 1, because activity is tested as equal to 1 throughout.
  Object_Active[o] = r[35] ? 1 : 0;
  for (i32 k = 0; k < 3; k++) Write_Position[o][k] = get_le_i32(r + 36 + 4 * k);
  for (i32 k = 0; k < 9; k++) Object_Matrix[o][k] = get_le_i32(r + 48 + 4 * k);
  Object_Strategy[o] = r[84];
  i32 *fields[] = {&Object_Max_Energy[o], &Object_Energy[o], &Object_Target[o], &Object_Desired_Speed[o],
                   &Object_Speed[o], &Object_Max_Speed[o], &Object_Pitch[o], &Object_Yaw[o], &Object_Roll[o],
                   &Object_Desired_Pitch[o], &Object_Desired_Yaw[o], &Object_Desired_Roll[o], &Object_Net_Angle[o],
                   &Object_Thrust_Pitch[o], &Object_Thrust_Yaw[o], &Object_Thrust_Roll[o], &Object_Race_Rank[o]};
  for (i32 k = 0; k < 17; k++) *fields[k] = get_le_i32(r + 86 + 4 * k);
  Object_Level[o] = r[154];
  // The motion state is rebuilt from the received pose, so that no correction begun before this
  // record keeps pulling the object away from its new place.
  memcpy(Object_Steer_Matrix[o], Object_Matrix[o], sizeof Object_Steer_Matrix[o]);
  for (i32 k = 0; k < 3; k++) Object_Previous_Position[o][k] = Object_Net_Vector_1[o][k] = Object_Position[o][k];
  Object_Net_Value_5[o] = static_cast<i32>(now());
  memset(Object_Net_Velocity[o], 0, sizeof Object_Net_Velocity[o]);
  memset(Object_Net_Target_Velocity[o], 0, sizeof Object_Net_Target_Velocity[o]);
  Object_Net_Hold[o] = 0;
  // Net_Value_1 to 4, Net_Vector_2 and Net_Pair hold what queue_object_motion_event last told the
  // peers. Zeroing them makes the next pass compare with nothing told yet.
  Object_Net_Value_1[o] = 0;
  memset(Object_Net_Vector_2[o], 0, sizeof Object_Net_Vector_2[o]);
  Object_Net_Pair[o][0] = Object_Net_Pair[o][1] = 0;
  Object_Net_Value_2[o] = Object_Net_Value_3[o] = 0;
  Object_Net_Value_4[o] = 0;
  clear_transform_flags(o);
  Object_Net_Received[o] = 1;
  // Has to come last: the count reads the new object type. Inactive before and active now counts
  // in, the reverse counts out, and a repeated record changes nothing.
  if (was_active != (Object_Active[o] == 1)) count_replicated_unit(o, !was_active);
}

// Walks the records of an object-update packet; calls each(record, kind)
// for every complete record of a listed kind.
template <class Each> void walk_update_records(Net_Packet *p, Each each) {
  const u8 *d = p->Payload();
  const i32 size = p->payload_size();
  for (i32 at = 0; at < size;) {
    const i32 kind = d[at];
    const i32 n = update_record_size(kind);
    // An unknown kind ends the walk, as its length is unknown, and so does a record cut short:
    // kind 33 at offset 100 needs 255 bytes, so in a payload of 200 it is not handed on.
    if (kind == END_OF_RECORDS || n == 0 || at + n > size) return;
    each(d + at, kind);
    at += n;
  }
}
}  // namespace

void extract_object_update(Net_Packet *p, i32 in_game) {
  const i32 sender = p->Sender();
  // A return inside the lambda leaves just the one record; the walk goes on with the next. One
  // refused record therefore does not cost the rest of the packet.
  walk_update_records(p, [&](const u8 *r, i32 kind) {
    if (kind == 33) {
      if (!full_record_is_sound(r)) return refuse_peer_value();
      const i32 o = get_le_i16(r + 5);
      // Outside the game the record's id is noted in Request_Id. In the game the record counts
      // only if this machine already has the sender as the object's owner; the owner named in the
      // record itself does not decide.
      if (in_game == 0)
        Request_Id = get_le_u32(r + 1);
      else if (Object_Player_No[o] != sender)
        return;
      apply_full_record(r);
      return;
    }
    const i32 o = get_le_i16(r + 1);
    // The strategy byte is looked at for kind 32 alone, because a record of kind 31 ends after 9
    // bytes and byte 15 would belong to what follows it.
    if (!valid_object(o) || r[3] >= NOF_OBJECT_TYPES || r[4] >= NOF_PLAYERS || (kind == 32 && r[15] > LAST_STRATEGY))
      return refuse_peer_value();
    Object_Type_No[o] = r[3];
    if (kind == 30) {
      // Kind 30 hands the object to this machine whatever owner byte it carries, then clears its
      // state, so it starts out inactive.
      Object_Player_No[o] = static_cast<u8>(Local_Player);
      Object_Energy[o] = get_le_i32(r + 5);
      Object_Max_Speed[o] = get_le_i32(r + 9);
      Object_Acceleration[o] = get_le_i32(r + 13);
      clear_object_state(o);
    } else if (kind == 31) {
      // This kind has no activity byte, so the object stays active or inactive as it was.
      Object_Player_No[o] = r[4];
      Object_Energy[o] = get_le_i32(r + 5);
    } else {
      Object_Player_No[o] = r[4];
      Object_Max_Energy[o] = get_le_i32(r + 6);
      Object_Energy[o] = get_le_i32(r + 10);
      Object_Active[o] = r[14] ? 1 : 0;
      Object_Strategy[o] = r[15];
    }
    Object_Net_Received[o] = 1;
  });
}

void process_player_object(Net_Packet *p) {
  const i32 stage = MultiplayerStage;
  // Player ships are taken in these stages alone; in any other stage, or from a player not marked
  // valid, the packet is dropped without an answer.
  if (stage != 9 && stage != 10 && stage != 11 && stage != 13) return;
  const i32 sender = p->Sender();
  Player_Record &r = Player[sender];
  if (!r.Valid) return;
  walk_update_records(p, [&](const u8 *record, i32 kind) {
    if (kind != 33) return;
    const i32 o = get_le_i16(record + 5);
    // The sender flies a unit of its own fleet, nothing else.
    if (!full_record_is_sound(record)) return refuse_peer_value();
    // The sender must be ready and the object must be a root unit of the fleet it holds. When not,
    // it gets a not-reserved message instead of a confirmation, and nothing of the record is kept.
    const bool its_ship = r.Ready && is_root_unit(o) && Object_Fleet_No[o] == r.Fleet;
    if (!its_ship) {
      prepare_fleet_post_not_reserved(sender);
      return;
    }
    r.Ship = static_cast<u32>(o);
    const u32 id = get_le_u32(record + 1);
    Request_Id = id;
    note_player_ship_received(sender);
    // The record is applied in stages 9 and 10. In stages 11 and 13 a player already in the game
    // still gets its confirmation, with the id it sent, but its ship is not overwritten again.
    if (stage == 9 || stage == 10) {
      r.In_Game = 1;
      apply_full_record(record);
    }
    if (r.In_Game) PREPARE_PLAYER_OBJECT_CONFIRM(sender, id);
  });
}

// ---------------------------------------------------------------- game frame events

void prepare_game_frame_data(i32 event, i32 o, i32 value, i32 byte) {
  const i32 size = event_size(event);
  if (size == 0) return;
  u8 *e = append_record(Open_Frame, Open_Frame_Offset, MSG_GAME_FRAME, size);
  memset(e, 0, static_cast<size_t>(size));
  e[0] = static_cast<u8>(event);
  // Event 36 is its number alone and event 53 carries a value where the others have their object,
  // so both must leave before the object number is written.
  if (event == 36) return;
  if (event == 53) {
    put_le_u32(e + 1, static_cast<u32>(value));
    return;
  }
  put_le_i16(e + 1, static_cast<i16>(o));
  auto put_position = [&](u8 *at) {
    for (i32 k = 0; k < 3; k++) put_le_i32(at + 4 * k, Object_Position[o][k]);
  };
  switch (event) {
    case 37:
      // The bytes add up to the table's size: 3 for event and object, 12 position, 36 matrix, 4
      // speed, 4 energy and 2 target make 61.
      put_position(e + 3);
      for (i32 k = 0; k < 9; k++) put_le_i32(e + 15 + 4 * k, Object_Matrix[o][k]);
      put_le_i32(e + 51, Object_Speed[o]);
      put_le_i32(e + 55, Object_Energy[o]);
      put_le_i16(e + 59, static_cast<i16>(Object_Target[o]));
      break;
    case 38:
      put_position(e + 3);
      // Angles and target are cut to 16 bits, and the receiver extends the sign again.
      // queue_object_motion_event compares the same 16-bit values, so a difference that would not
      // survive the cut triggers no event.
      put_le_i16(e + 15, static_cast<i16>(Object_Desired_Pitch[o]));
      put_le_i16(e + 17, static_cast<i16>(Object_Desired_Yaw[o]));
      put_le_i32(e + 19, Object_Speed[o]);
      put_le_i32(e + 23, Object_Energy[o]);
      put_le_i16(e + 27, static_cast<i16>(Object_Target[o]));
      break;
    case 39:
      put_position(e + 3);
      put_le_i16(e + 15, static_cast<i16>(Object_Desired_Pitch[o]));
      put_le_i16(e + 17, static_cast<i16>(Object_Desired_Yaw[o]));
      break;
    case 40:
      put_le_i16(e + 3, static_cast<i16>(Object_Desired_Pitch[o]));
      put_le_i16(e + 5, static_cast<i16>(Object_Desired_Yaw[o]));
      put_le_i32(e + 7, Object_Energy[o]);
      break;
    case 41:
      put_le_i16(e + 3, static_cast<i16>(Object_Desired_Pitch[o]));
      put_le_i16(e + 5, static_cast<i16>(Object_Desired_Yaw[o]));
      break;
    case 42: put_le_i32(e + 3, Object_Energy[o]); break;
    case 43: put_le_i16(e + 3, static_cast<i16>(Object_Target[o])); break;
    case 45: e[3] = Object_Weapon_Slot[o]; break;
    case 46:
      put_le_i16(e + 3, static_cast<i16>(value));
      e[5] = static_cast<u8>(byte);
      break;
    case 47:
      put_le_i16(e + 3, static_cast<i16>(value));
      // The local player's own figure travels along, so the receiver can set it outright instead
      // of adding it up.
      put_le_u32(e + 5, Local_Player < 16 ? Player[Local_Player].Score_Block[2] : 0);
      break;
    case 48: put_le_i32(e + 3, value); break;
    case 49: put_le_i16(e + 3, Object_Shooter[o]); break;
    case 52:
      e[3] = Object_Lap[o];
      e[4] = Object_Race_Pole_No[o];
      put_le_i32(e + 5, Object_Race_Time[o]);
      put_le_i16(e + 9, static_cast<i16>(Object_Current_Waypoint[o]));
      break;
    default: break;
  }
}

void queue_player_ship_event(i32 o) {
  // The player's ship goes out in full with its matrix each frame, with no test for changes.
  if (frames_wanted() && valid_object(o)) prepare_game_frame_data(37, o, 0, 0);
}

void queue_object_motion_event(i32 o) {
  if (!frames_wanted() || !valid_object(o)) return;
  const u32 t = now();
  // Compares the object with what the peers were last told and picks the smallest event that
  // covers the difference. Only a turn gives 41 in 7 bytes, energy with or without a turn 40 in
  // 11, a move with or without a turn 39 in 19, and anything else 38 in 29.
  const bool moved = Object_Position[o][0] != Object_Net_Vector_2[o][0] ||
                     Object_Position[o][1] != Object_Net_Vector_2[o][1] ||
                     Object_Position[o][2] != Object_Net_Vector_2[o][2];
  const bool turned = static_cast<i16>(Object_Desired_Pitch[o]) != Object_Net_Pair[o][0] ||
                      static_cast<i16>(Object_Desired_Yaw[o]) != Object_Net_Pair[o][1];
  const bool speed = Object_Speed[o] != Object_Net_Value_2[o];
  const bool energy = Object_Energy[o] != Object_Net_Value_3[o];
  const bool target = static_cast<i16>(Object_Target[o]) != Object_Net_Value_4[o];
  // After 910 time units the full event 38 goes out even if nothing changed. The unsigned
  // difference stays right when the game time wraps.
  if (t - static_cast<u32>(Object_Net_Value_1[o]) >= 910) {
    prepare_game_frame_data(38, o, 0, 0);
    Object_Net_Value_1[o] = static_cast<i32>(t);
  } else if (moved || turned || speed || energy || target) {
    // This condition is true exactly when the choice below ends at event 38, so the 910 units run
    // from the last full event.
    if (speed || target || (moved && energy)) Object_Net_Value_1[o] = static_cast<i32>(t);
    i32 event = 38;
    if (!moved && !speed && !energy && !target)
      event = 41;
    else if (!moved && !speed && energy && !target)
      event = 40;
    else if (moved && !speed && !energy && !target)
      event = 39;
    prepare_game_frame_data(event, o, 0, 0);
  }
  // Whichever event was chosen, it carried every value that differed, so all of them can now be
  // noted as told.
  for (i32 k = 0; k < 3; k++) Object_Net_Vector_2[o][k] = Object_Position[o][k];
  Object_Net_Pair[o][0] = static_cast<i16>(Object_Desired_Pitch[o]);
  Object_Net_Pair[o][1] = static_cast<i16>(Object_Desired_Yaw[o]);
  Object_Net_Value_2[o] = Object_Speed[o];
  Object_Net_Value_3[o] = Object_Energy[o];
  Object_Net_Value_4[o] = static_cast<i16>(Object_Target[o]);
}

void queue_energy_event(i32 o) {
  report_service("queue_energy_event", {o});
  if (frames_wanted() && valid_object(o) && own(o)) prepare_game_frame_data(42, o, 0, 0);
}

void queue_target_event(i32 o) {
  report_service("queue_target_event", {o});
  // Only the master announces targets this way; the receiver then also puts the object on
  // STRATEGY_KEEP_STATION.
  if (frames_wanted() && valid_object(o) && i_am_master()) prepare_game_frame_data(43, o, 0, 0);
}

void queue_weapon_fire_event(i32 o) {
  report_service("queue_weapon_fire_event", {o});
  if (frames_wanted() && valid_object(o)) prepare_game_frame_data(45, o, 0, 0);
}

void queue_shot_hit_event(i32 target, i32 shooter, i32 shot) {
  report_service("queue_shot_hit_event", {target, shooter, shot});
  // A hit on one of this machine's own objects needs no event. For any other object all peers may
  // receive it, but only the one that owns the target passes it to weapon_hit.
  if (frames_wanted() && valid_object(target) && !own(target)) prepare_game_frame_data(46, target, shooter, shot);
}

void queue_object_value_event(i32 value, i32 o) {
  if (frames_wanted() && valid_object(o)) prepare_game_frame_data(47, o, value, 0);
}

void queue_collision_damage_event(i32 o, i32 damage) {
  report_service("queue_collision_damage_event", {o, damage});
  if (frames_wanted() && valid_object(o)) prepare_game_frame_data(48, o, damage, 0);
}

void queue_unit_removed_event(i32 o) {
  report_service("queue_unit_removed_event", {o});
  // The event takes the shooter from Object_Shooter, so that must be set before this call.
  if (frames_wanted() && valid_object(o) && own(o)) prepare_game_frame_data(49, o, 0, 0);
}

void queue_inactive_event(i32 o) {
  if (frames_wanted() && valid_object(o)) prepare_game_frame_data(50, o, 0, 0);
}

void queue_waypoint_event(i32 o) {
  report_service("queue_waypoint_event", {o});
  if (frames_wanted() && valid_object(o) && own(o)) prepare_game_frame_data(52, o, 0, 0);
}

void collect_game_frame_events() {
  // Event 36 goes first even when no object has news, since the receiver measures the sender's
  // frame interval by it.
  prepare_game_frame_data(36, 0, 0, 0);
  const u32 end = last_object();
  // Shots, debris and dust are every machine's own: nothing is told of them.
  for (u32 o = 2; o < end; o++) {
    if (!own(static_cast<i32>(o)) || Object_Active[o] != 1 || Object_Max_Turn_Angle[o] < 1) continue;
    if (is_transient_object(static_cast<i32>(o))) continue;
    // The player's ship is told in full. Of the other objects, those from First_System_Object on
    // and homing weapons get motion events; the rest are left out.
    if (o == Player_Object)
      queue_player_ship_event(static_cast<i32>(o));
    else if (o >= First_System_Object || Object_Strategy[o] == STRATEGY_HOMING_WEAPON)
      queue_object_motion_event(static_cast<i32>(o));
  }
  // Inactive objects are announced again at this interval, so that a peer which still has one
  // active takes it out too. Repeats do no harm, as the receiver counts a unit out only if it was
  // active.
  if (now() - Inactive_Event_Time >= 911) {
    Inactive_Event_Time = now();
    for (u32 o = 2; o < end; o++)
      if (own(static_cast<i32>(o)) && Object_Active[o] != 1 &&
          (o >= First_System_Object || Object_Strategy[o] == STRATEGY_HOMING_WEAPON) &&
          !is_transient_object(static_cast<i32>(o)))
        queue_inactive_event(static_cast<i32>(o));
  }
}

void send_game_frame_when_due() {
  const u32 t = now();
  if (t - Last_Frame_Time < Game_Frame_Interval) return;
  // With 250 bytes or more still waiting the frame is put off. Last_Frame_Time stays as it was, so
  // the next call tries again, and in stage 19 each such call lengthens the interval by 2, up to
  // 364.
  if (tx_pending_bytes() >= 250) {
    if (MultiplayerStage == 19 && Game_Frame_Interval < 364) Game_Frame_Interval = std::min<u32>(Game_Frame_Interval + 2, 364);
    return;
  }
  Last_Frame_Time = t;
  collect_game_frame_events();
}

// ---------------------------------------------------------------- applying a game frame

void correct_object_position(i32 o, const i32 *position) {
  // 64 bits, because the difference of two 32-bit positions can need 33.
  i64 c[3];
  i64 sum = 0;
  for (i32 k = 0; k < 3; k++) {
    c[k] = static_cast<i64>(position[k]) - Object_Position[o][k];
    sum += c[k] < 0 ? -c[k] : c[k];
  }
  // Too far to glide: differences of 400000, 400000 and 300000 add up to 1100000, so the object
  // jumps to the position and any running correction is dropped.
  if (sum > 1000000) {
    for (i32 k = 0; k < 3; k++) Write_Position[o][k] = position[k];
    memset(Object_Net_Velocity[o], 0, sizeof Object_Net_Velocity[o]);
    memset(Object_Net_Target_Velocity[o], 0, sizeof Object_Net_Target_Velocity[o]);
    Object_Net_Hold[o] = 0;
    return;
  }
  // The difference becomes a shift per step of 6 time units. With t = 60 a difference of 1000
  // gives 100 per step, held for 60 / 6 = 10 steps, which adds up to the 1000 again.
  const i32 t = frame_interval_steps(o);
  if (t > 6)
    for (i32 k = 0; k < 3; k++) c[k] = c[k] * 6 / t;
  Object_Net_Hold[o] = std::min(t / 6, 121);
  // No axis may be corrected faster than the object's maximum speed or half its desired speed,
  // whichever is larger.
  const i64 half = Object_Desired_Speed[o] / 2;
  const i64 limit = std::max<i64>(half < 0 ? -half : half, Object_Max_Speed[o]);
  i64 largest = 0;
  for (i32 k = 0; k < 3; k++) largest = std::max(largest, c[k] < 0 ? -c[k] : c[k]);
  if (largest > limit && limit >= 0) {
    // One ratio scales all axes, so the direction is kept: with a limit of 50, (100, 40, 0)
    // becomes (50, 20, 0). The casts lose nothing, as the jump above has already taken sums over
    // 1000000.
    const i32 r = ratio_2_30(static_cast<i32>(limit), static_cast<i32>(largest));
    for (i32 k = 0; k < 3; k++) c[k] = mul_2_30(static_cast<i32>(c[k]), r);
  }
  for (i32 k = 0; k < 3; k++) Object_Net_Target_Velocity[o][k] = static_cast<i32>(c[k]);
}

// For events 40 and 41, which carry no position: the sender did not move the object, so the
// correction target becomes zero for about one frame interval.
void hold_object_motion(i32 o) {
  memset(Object_Net_Target_Velocity[o], 0, sizeof Object_Net_Target_Velocity[o]);
  Object_Net_Hold[o] = std::min(frame_interval_steps(o) / 6, 121);
}

void extract_game_frame_data(Net_Packet *p) {
  const u8 *d = p->Payload();
  const i32 size = p->payload_size();
  const i32 sender = p->Sender();
  const bool from_master = is_master(sender);
  bool began_frame = false, resync = false;
  for (i32 at = 0; at < size;) {
    const i32 event = d[at];
    const i32 n = event_size(event);
    if (event == END_OF_RECORDS || n == 0 || at + n > size) break;
    const u8 *e = d + at;
    // Moved on before the event is handled, so that each continue below reaches the next event and
    // cannot loop on the same one.
    at += n;
    if (event == 36) {
      began_frame = true;
      continue;
    }
    if (event == 53) {
      // Only the master sets the pace, and its value is kept within 12..364 so that frames neither
      // flood the line nor stop.
      if (from_master) Game_Frame_Interval = std::clamp<u32>(get_le_u32(e + 1), 12, 364);
      continue;
    }
    const i32 o = get_le_i16(e + 1);
    if (!valid_object(o)) {
      refuse_peer_value();
      continue;
    }
    // Each machine has its own shots, debris and dust.
    if (is_transient_object(o)) continue;
    // A peer reporting the state of an object this machine owns shows that the two disagree about
    // the owner, so the event is dropped and a resynchronization noted. Events 43, 46, 47 and 48
    // may come from others than the owner and are checked in their own cases.
    const bool mine = own(o);
    switch (event) {
      case 37: case 38: case 39: case 40: case 41: case 42: case 45: case 49: case 50:
        if (mine) {
          resync = true;
          continue;
        }
        [[fallthrough]];
      case 52:
        // Only the machine that runs the object speaks for it.
        if (!mine && Object_Player_No[o] != sender) continue;
        break;
      default: break;
    }
    auto read_position = [&](const u8 *at_bytes, i32 *position) {
      for (i32 k = 0; k < 3; k++) position[k] = get_le_i32(at_bytes + 4 * k);
    };
    i32 position[3];
    switch (event) {
      case 37: {
        // The target is checked before the first write, so a refused event leaves the object as it
        // was.
        const i32 target = get_le_i16(e + 59);
        if (!valid_reference(target)) {
          refuse_peer_value();
          break;
        }
        read_position(e + 3, position);
        activate_replicated(o);
        for (i32 k = 0; k < 9; k++) Object_Matrix[o][k] = Object_Steer_Matrix[o][k] = get_le_i32(e + 15 + 4 * k);
        // The sender's actual speed becomes the desired speed here. It must be set before
        // correct_object_position, which derives its limit from it.
        Object_Desired_Speed[o] = get_le_i32(e + 51);
        Object_Energy[o] = get_le_i32(e + 55);
        set_target(o, target, 1);
        clear_transform_flags(o);
        correct_object_position(o, position);
        break;
      }
      case 38: {
        const i32 target = get_le_i16(e + 27);
        if (!valid_reference(target)) {
          refuse_peer_value();
          break;
        }
        read_position(e + 3, position);
        activate_replicated(o);
        Object_Desired_Pitch[o] = get_le_i16(e + 15);
        Object_Desired_Yaw[o] = get_le_i16(e + 17);
        Object_Desired_Speed[o] = get_le_i32(e + 19);
        Object_Energy[o] = get_le_i32(e + 23);
        set_target(o, target, 1);
        clear_transform_flags(o);
        correct_object_position(o, position);
        break;
      }
      case 39:
        read_position(e + 3, position);
        activate_replicated(o);
        Object_Desired_Pitch[o] = get_le_i16(e + 15);
        Object_Desired_Yaw[o] = get_le_i16(e + 17);
        clear_transform_flags(o);
        correct_object_position(o, position);
        break;
      case 40:
        activate_replicated(o);
        Object_Desired_Pitch[o] = get_le_i16(e + 3);
        Object_Desired_Yaw[o] = get_le_i16(e + 5);
        Object_Energy[o] = get_le_i32(e + 7);
        clear_transform_flags(o);
        hold_object_motion(o);
        break;
      case 41:
        activate_replicated(o);
        Object_Desired_Pitch[o] = get_le_i16(e + 3);
        Object_Desired_Yaw[o] = get_le_i16(e + 5);
        clear_transform_flags(o);
        hold_object_motion(o);
        break;
      case 42: Object_Energy[o] = get_le_i32(e + 3); break;
      case 43: {
        const i32 target = get_le_i16(e + 3);
        if (!valid_reference(target)) {
          refuse_peer_value();
          break;
        }
        // The master may set the target of any object. Another sender may do so only for an object
        // of type 64 that it owns, and a warning sounds when the new target is this machine's
        // player ship.
        if (from_master) {
          set_target(o, target, 1);
          set_strategy(o, STRATEGY_KEEP_STATION);
        } else if (Object_Type_No[o] == 64 && Object_Player_No[o] == sender) {
          set_target(o, target, 1);
          if (target != 0 && static_cast<u32>(target) == Player_Object) warn_incoming_missile();
        }
        break;
      }
      case 45: {
        // Only the slot number is sent. The weapon comes from this machine's own unit definitions,
        // and the shot is made here because shots are never sent as objects.
        const u32 slot = e[3], unit_type = Object_Unit_Type[o];
        if (slot > 3) {
          refuse_peer_value();
          break;
        }
        if (unit_type >= static_cast<u32>(NOF_UNIT_TYPES)) break;
        const i32 kind = Unit_Definition.Weapon_List[unit_type][slot];
        if (kind < 1 || kind >= NOF_WEAPON_KINDS) break;
        Object_Weapon_Slot[o] = static_cast<u8>(slot);
        Object_Weapon[o] = static_cast<u8>(kind);
        // The firing pose is passed as local copies, so writes to the object arrays during the
        // call cannot alter it.
        i32 base[3], matrix[9];
        memcpy(base, Object_Position[o], sizeof base);
        memcpy(matrix, Object_Matrix[o], sizeof matrix);
        fire_weapon(o, base, matrix);
        break;
      }
      case 46: {
        const i32 shooter = get_le_i16(e + 3);
        if (!valid_reference(shooter)) refuse_peer_value();
        else if (mine) weapon_hit(shooter, o, e[5]);
        break;
      }
      case 47: {
        const i32 value = get_le_i16(e + 3);
        if (!valid_reference(value)) {
          refuse_peer_value();
          break;
        }
        record_kill(value, o);
        // Set after record_kill, so that the sender's own figure is the one that stands.
        Player[sender].Score_Block[2] = get_le_u32(e + 5);
        break;
      }
      case 48:
        if (mine) {
          // The shooter is cleared so that collision damage is not put down to whoever last hit
          // the object. Damage of 300 becomes a change of -300; negating in 64 bits and clamping
          // keeps INT32_MIN from overflowing.
          Object_Shooter[o] = 0;
          change_energy(o, static_cast<i32>(std::clamp<i64>(-static_cast<i64>(get_le_i32(e + 3)), INT32_MIN, INT32_MAX)));
        }
        break;
      case 49: {
        const i32 shooter = get_le_i16(e + 3);
        if (!valid_reference(shooter)) {
          refuse_peer_value();
          break;
        }
        Object_Shooter[o] = static_cast<i16>(shooter);
        remove_unit(o);
        i32 at_point[3];
        memcpy(at_point, Object_Position[o], sizeof at_point);
        explode_object_at(o, at_point);
        break;
      }
      case 50: {
        // Read before the tree is deactivated: the sender repeats this event, and only the first
        // one that finds the object active may lower the counts.
        const bool was_active = Object_Active[o] == 1;
        deactivate_object_tree(o);
        if (was_active && Object_Active[o] != 1) count_replicated_unit(o, false);
        break;
      }
      case 52: {
        const i32 waypoint = get_le_i16(e + 9);
        if (mine) break;
        // The waypoint must lie below both the course's count and the size of the array, since it
        // is later used as an index.
        if (waypoint < 0 || waypoint >= static_cast<i32>(std::min<u32>(Nof_Waypoint, MAX_WAYPOINTS))) {
          refuse_peer_value();
          break;
        }
        Object_Lap[o] = e[3];
        Object_Race_Pole_No[o] = e[4];
        Object_Race_Time[o] = get_le_i32(e + 5);
        Object_Current_Waypoint[o] = waypoint;
        break;
      }
      default: break;
    }
  }
  if (began_frame || MultiplayerStage != 19) {
    Player_Record &r = Player[sender];
    // A running average in which the new gap weighs one eighth: an old value of 100 and a gap of
    // 180 give (700 + 180) / 8 = 110. frame_interval_steps reads it to spread corrections of this
    // player's objects.
    const i64 average = (7 * static_cast<i64>(r.Game_Frame_Interval) + (now() - r.Last_Game_Frame_Time)) / 8;
    r.Game_Frame_Interval = static_cast<u32>(std::min<i64>(average, 364));
    // A game time of 0 is stored as 1, so after a frame this field never holds 0.
    r.Last_Game_Frame_Time = now() == 0 ? 1 : now();
  }
  // Done once after the loop, however many events asked for it, so that the rest of the packet is
  // applied first.
  if (resync) resynchronize();
}
