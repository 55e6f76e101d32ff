// Finding each other, the election's messages, registering players,
// agreeing on the mission, reserving fleet posts; the counts and the waits
// the menus call.
#include <cstdio>
#include <cstring>

#include "core/lefile.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "net/multiplayer.h"
#include "net/protocol.h"
#include "ui/neighbours.h"
#include "platform/keys.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "ui/fleetchoice.h"
#include "ui/dialog.h"
#include "ui/language.h"
#include "ui/pilot.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/worldload.h"
#include "graphics/images.h"
#include "graphics/library.h"

// Builds and decodes the messages by which machines find a master, register players, agree on a
// mission and reserve fleet posts. Builders write fields at fixed byte offsets into a send slot,
// and the matching decoders read the same offsets into the player table and Pilot, so both sides
// must change together. The master's player records are the authority on who is valid, ready and
// in the game. The menu waits send a request, repeat it at intervals and run process_windows until
// a decoder changes the state they watch. Request_Id and Answered_Request_Id tie an answer to its
// request.
u32 Request_Id = 0, Answered_Request_Id = 31;
u8 Mission_Info_Received[85];
u32 Mission_Info_Time = 0;
u32 Nof_Linked_Player = 1, Nof_Player_In_Game = 0;

namespace {
u32 now() { return Game_Time.load(std::memory_order_relaxed); }
// Falls back to record 0 while Local_Player is not a valid index.
Player_Record &me() { return Player[Local_Player < 16 ? Local_Player : 0]; }
// Zero means "not received" in Mission_Info_Time, so an arrival at time 0 is stamped 1.
u32 stamp() { return now() == 0 ? 1 : now(); }

// Both format numbers are compared by their bits, not as numbers, so a peer must send exactly the
// same value to match.
constexpr f32 SETTINGS_FORMAT = 1.03f;
constexpr f32 WORLD_FORMAT = 1.11f;

void put_f32(u8 *p, f32 v) {
  u32 bits;
  memcpy(&bits, &v, 4);
  put_le_u32(p, bits);
}
bool f32_is(const u8 *p, f32 v) {
  u32 bits;
  memcpy(&bits, &v, 4);
  return get_le_u32(p) == bits;
}

// Clearing the whole field first ends the name with a zero and keeps the slot's earlier bytes from
// travelling. A longer name is cut to PLAYER_NAME_SIZE - 1 bytes.
void put_name(u8 *p, const char *name) {
  memset(p, 0, PLAYER_NAME_SIZE);
  size_t n = strnlen(name, PLAYER_NAME_SIZE - 1);
  memcpy(p, name, n);
}

// Ranks from the network are limited to 0..13: 13 stays, 14 becomes 0.
u32 checked_rank(u32 rank) { return rank <= 13 ? rank : 0; }

// The master's name for the messages that name it ("" when none).
const char *master_name() { return Master_Player < 16 ? Player[Master_Player].Name : ""; }

void show_with_master_name(i32 message) { show_system_message(game_message_format(message), master_name()); }

// Takes keys from the queue until it is empty or Escape turns up, so other keys typed during a
// wait are lost.
i32 Escape_Pressed() {
  for (i32 key = get_key(); key != 0; key = get_key())
    if (key == 27) return 1;
  return 0;
}
}  // namespace

// The source needs no closing zero, because available bounds the reading; the result gets one in
// any case, so capacity must be at least 1. The bytes 'A', 9, 'B', 0 become "A B".
void copy_peer_text(char *to, i32 capacity, const u8 *from, i32 available) {
  i32 n = 0;
  while (n < capacity - 1 && n < available && from[n] != 0) {
    to[n] = static_cast<char>(from[n] < 32 ? ' ' : from[n]);
    n++;
  }
  to[n] = 0;
}

// ---------------------------------------------------------------- builders

void prepare_empty_message(i32 type) { alloc_tx_packet(type, 1); }

void prepare_i_exist_info(i32 type) {
  u8 *d = alloc_tx_packet(type, 7)->Payload();
  d[0] = static_cast<u8>(Pilot.Mission_No);
  d[1] = static_cast<u8>(Net_Game_State);
  put_le_u32(d + 2, Seconds_Since_Start);
  d[6] = static_cast<u8>(me().Current);
  // Taken from the byte as sent, so it equals what the peers store in Mis_Stg.
  Reported_Stage = d[1];
  Reported_Time = static_cast<i32>(Seconds_Since_Start);
}

void prepare_i_am_the_master() { prepare_i_exist_info(MSG_I_AM_THE_MASTER); }
void prepare_i_am_a_player() { prepare_i_exist_info(MSG_I_AM_A_PLAYER); }
void prepare_is_there_any_player() { prepare_empty_message(MSG_IS_THERE_ANY_PLAYER); }

// Answers even before a master is settled here. The state goes along, and the receiver drops the
// answer unless that state is 5.
void prepare_yes_the_master_is() {
  u8 *d = alloc_tx_packet(MSG_YES_THE_MASTER_IS, 8)->Payload();
  put_le_u32(d, Master_Determination_State);
  put_le_u32(d + 4, Master_Player);
}

void prepare_request_master_info() { prepare_empty_message(MSG_REQUEST_MASTER_INFO); }
void prepare_request_new_master() { prepare_empty_message(MSG_REQUEST_NEW_MASTER); }

// The 18 bytes are the name (11), mission, state, the time (4) and the vote. Unlike a presence
// message, this one makes the sender Valid at the receiver.
void prepare_master_info() {
  u8 *d = alloc_tx_packet(MSG_MASTER_INFO, 18)->Payload();
  put_name(d, local_player_name());
  d[11] = static_cast<u8>(Pilot.Mission_No);
  d[12] = static_cast<u8>(Net_Game_State);
  put_le_u32(d + 13, Seconds_Since_Start);
  d[17] = static_cast<u8>(me().Current);
  Reported_Stage = d[12];
  Reported_Time = static_cast<i32>(Seconds_Since_Start);
}

// The player's number travels in the payload because a receiver has to compare it with its own
// before acting.
void prepare_you_are_not_valid(i32 player) {
  put_le_u32(alloc_tx_packet(MSG_YOU_ARE_NOT_VALID, 4)->Payload(), static_cast<u32>(player));
}

// The id comes back in the master's record of this player, which lets extract_player_info leave
// stage 2.
void prepare_new_player(u32 id) {
  me().Valid = 1;
  u8 *d = alloc_tx_packet(MSG_NEW_PLAYER, 23)->Payload();
  put_le_u32(d, id);
  put_name(d + 4, local_player_name());
  put_le_u32(d + 15, Pilot.Rank[0]);
  put_le_u32(d + 19, Pilot.Rank[1]);
}

void prepare_i_want_to_select_mission() { prepare_empty_message(MSG_I_WANT_TO_SELECT_MISSION); }

// Sends the current Master_Player, so accept_master has to run before this.
void prepare_ok_the_new_master_is() {
  put_le_u32(alloc_tx_packet(MSG_OK_THE_NEW_MASTER_IS, 4)->Payload(), Master_Player);
}

void prepare_no_wait_for_master_mission() { prepare_empty_message(MSG_NO_WAIT_FOR_MASTER_MISSION); }
void prepare_request_mission_info() { prepare_empty_message(MSG_REQUEST_MISSION_INFO); }

namespace {
// What a mission description tells of the world.
struct World_Description {
  // False until note_loaded_world has run; described_world then describes the world as it stands.
  bool Noted;
  // Waypoints and Images are sent, but check_mission_info does not compare them.
  u32 Type, Objects, First_System, Faces, Coordinates, Waypoints, Images, Checksum;
};
World_Description Loaded_World;

World_Description current_world() {
  // The values are matched to the members by position, so a change in the struct's order must be
  // repeated here.
  return {true, current_mission_type(), Nof_Universe_Object, First_System_Object, Nof_Universe_Face,
          Nof_Universe_Coordinate, Nof_Waypoint, static_cast<u32>(Nof_Img), world_checksum()};
}

// The world as its mission start loaded it, before the fleets' units came
// in (the master may describe it later, the others compare it at once).
World_Description described_world() { return Loaded_World.Noted ? Loaded_World : current_world(); }
}  // namespace

// Belongs after the world is loaded and before units are added; later, the object count and
// checksum would differ from what the peers compare.
void note_loaded_world() { Loaded_World = current_world(); }
void forget_loaded_world() { Loaded_World = World_Description{}; }

// Returns a static buffer that the next call overwrites. With an empty pilot name, player 3 is
// called "Player3".
const char *local_player_name() {
  static char name[24];
  const size_t n = strnlen(Pilot_Name, PLAYER_NAME_SIZE - 1);
  if (n > 0) {
    memcpy(name, Pilot_Name, n);
    name[n] = 0;
  } else {
    snprintf(name, sizeof name, "Player%ld", (long)Local_Player);
  }
  return name;
}

// Each type adds ten times its first object's number plus its count: first object 12 and count 3
// give 123, and an empty type gives 0. The sum may wrap, which does no harm since all machines
// compute it alike.
u32 world_checksum() {
  u32 sum = 0;
  for (i32 t = 0; t < NOF_OBJECT_TYPES; t++)
    sum += (Type_Object_List[t].Count > 0 ? Type_Object_List[t].Object[0] : 0) * 10 + Type_Object_List[t].Count;
  return sum;
}

void prepare_mission_info() {
  u8 *d = alloc_tx_packet(MSG_MISSION_INFO, 85)->Payload();
  put_f32(d + 4, SETTINGS_FORMAT);
  d[8] = static_cast<u8>(Pilot.Mission_No);
  put_le_u32(d + 9, Pilot.Credits);
  put_le_u32(d + 17, Pilot.Game_Style);
  put_le_u32(d + 21, Pilot.Game_Option_2);
  put_le_u32(d + 25, Pilot.Level);
  put_le_u32(d + 29, Pilot.Game_Option_3);
  put_le_u32(d + 33, Pilot.Game_Option_1);
  put_le_u32(d + 37, Pilot.Nof_Laps);
  const World_Description w = described_world();
  // wait_for_mission_info_ready keeps asking until this field is 1, that is, until the master has
  // its world.
  put_le_u32(d + 41, World_Loaded);
  put_f32(d + 45, WORLD_FORMAT);
  put_le_u32(d + 49, w.Type);
  put_le_u32(d + 53, w.Objects);
  put_le_u32(d + 57, w.First_System);
  put_le_u32(d + 61, 0);
  put_le_u32(d + 65, w.Faces);
  put_le_u32(d + 69, w.Coordinates);
  put_le_u32(d + 73, w.Waypoints);
  put_le_u32(d + 77, w.Images);
  put_le_u32(d + 81, w.Checksum);
}

void prepare_request_fleet_post_info(u32 id) {
  // Six payload bytes although the id takes four, because Min_Payload_Size demands 6 for this
  // type.
  u8 *d = alloc_tx_packet(MSG_REQUEST_FLEET_POST_INFO, 6)->Payload();
  put_le_u32(d, id);
}

void prepare_request_fleet_post_reservation(u32 id) {
  u8 *d = alloc_tx_packet(MSG_REQUEST_FLEET_POST_RESERVATION, 6)->Payload();
  put_le_u32(d, id);
  d[4] = static_cast<u8>(me().Fleet);
  d[5] = static_cast<u8>(me().Post);
}

void prepare_player_info(i32 player, u32 id) {
  // The number indexes Player below, so one out of range sends nothing.
  if (player < 0 || player >= NOF_PLAYERS) return;
  const Player_Record &r = Player[player];
  u8 *d = alloc_tx_packet(MSG_PLAYER_INFO, 25)->Payload();
  d[0] = r.Valid;
  put_le_u32(d + 1, id);
  d[5] = static_cast<u8>(player);
  d[6] = static_cast<u8>(r.In_Game);
  d[7] = static_cast<u8>(r.Ready);
  d[8] = static_cast<u8>(r.Fleet);
  d[9] = static_cast<u8>(r.Post);
  put_le_u16(d + 10, static_cast<u16>(r.Ship));
  put_name(d + 12, r.Name);
  d[23] = static_cast<u8>(r.Rank[0]);
  d[24] = static_cast<u8>(r.Rank[1]);
}

void prepare_all_player_info(i32 player, u32 id) {
  // The id goes with the asking player's own record and the others carry 0, which
  // extract_player_info does not take as an answer. Passing 16 as the player matches no record, so
  // that call answers nobody.
  for (i32 p = 0; p < NOF_PLAYERS; p++) prepare_player_info(p, p == player ? id : 0);
}

void PREPARE_REQUEST_MASTER_TO_PLAY() { prepare_empty_message(MSG_REQUEST_MASTER_TO_PLAY); }
void PREPARE_REQUEST_PLAYER_OBJECT() { prepare_empty_message(MSG_REQUEST_PLAYER_OBJECT); }

void prepare_fleet_post_not_reserved(i32 player) {
  alloc_tx_packet(MSG_FLEET_POST_NOT_RESERVED, 1)->Payload()[0] = static_cast<u8>(player);
}

void prepare_still_waiting_for_all_players() { prepare_empty_message(MSG_STILL_WAITING_FOR_ALL_PLAYERS); }

void PREPARE_PLAYER_OBJECT_CONFIRM(i32 player, u32 id) {
  u8 *d = alloc_tx_packet(MSG_PLAYER_OBJECT_CONFIRM, 5)->Payload();
  put_le_u32(d, id);
  d[4] = static_cast<u8>(player);
}

void PREPARE_REQUEST_ALL_OBJECT_UPDATE() { prepare_empty_message(MSG_REQUEST_ALL_OBJECT_UPDATE); }
void PREPARE_REQUEST_ALL_PLAYER_UPDATE() { prepare_empty_message(MSG_REQUEST_ALL_PLAYER_UPDATE); }

void prepare_request_fleet_reservation(u32 id) {
  put_le_u32(alloc_tx_packet(MSG_REQUEST_FLEET_RESERVATION, 4)->Payload(), id);
}

// ---------------------------------------------------------------- decoders

namespace {
// The vote a presence record or master information carries: a player
// 0..15, or 16 for none.
i32 checked_vote(u8 v) { return v <= 16 ? v : 16; }
}  // namespace

// Updates what the election needs but leaves Valid alone: being heard does not register a player.
void extract_i_exist_info(Net_Packet *p) {
  const u8 *d = p->Payload();
  Player_Record &r = Player[p->Sender()];
  r.Mission_No = d[0];
  r.Mis_Stg = d[1];
  r.Time = static_cast<i32>(get_le_u32(d + 2));
  r.Current = checked_vote(d[6]);
  r.Last_Seen = now();
}

void extract_master_info(Net_Packet *p) {
  const u8 *d = p->Payload();
  Player_Record &r = Player[p->Sender()];
  copy_peer_text(r.Name, PLAYER_NAME_SIZE, d, PLAYER_NAME_SIZE);
  r.Mission_No = d[11];
  r.Mis_Stg = d[12];
  r.Time = static_cast<i32>(get_le_u32(d + 13));
  r.Current = checked_vote(d[17]);
  r.Valid = 1;
  r.Last_Seen = now();
}

void extract_yes_the_master_is(Net_Packet *p) {
  const u8 *d = p->Payload();
  const u32 state = get_le_u32(d), master = get_le_u32(d + 4);
  // Once taken, further answers of the same round change nothing.
  if (MultiplayerStage != 1 || state != 5 || master > 15 || Master_Determination_State == 5) return;
  // The state is set before accept_master, and a second answer in the same round then fails the
  // test above.
  Master_Determination_State = 5;
  accept_master(static_cast<i32>(master));
  // Without Valid, dispatch_packet would drop the master's later messages that depend on the role.
  Player[master].Valid = 1;
  Player[master].Last_Seen = now();
}

void process_you_are_not_valid(Net_Packet *p) {
  const u32 player = get_le_u32(p->Payload());
  // Believed from the accepted master alone, and only when it names this machine; joining then
  // starts over at stage 1.
  if (Master_Determination_State == 5 && is_master(p->Sender()) && player == Local_Player) set_stage(1);
}

void process_new_player(Net_Packet *p) {
  const u8 *d = p->Payload();
  const i32 sender = p->Sender();
  Player_Record &r = Player[sender];
  r.Valid = 1;
  copy_peer_text(r.Name, PLAYER_NAME_SIZE, d + 4, PLAYER_NAME_SIZE);
  r.Rank[0] = checked_rank(get_le_u32(d + 15));
  r.Rank[1] = checked_rank(get_le_u32(d + 19));
  r.Last_Seen = now();
  // A player who registers again loses the old reservation. This must come before recompute, which
  // counts In_Game.
  r.Ready = 0;
  r.In_Game = 0;
  recompute();
  // One machine answers, the settled master, and it returns the sender's id so that the newcomer
  // recognizes its own record.
  if (i_am_master() && Master_Determination_State == 5) prepare_all_player_info(sender, get_le_u32(d));
}

void extract_ok_the_new_master_is(Net_Packet *p) {
  const u32 master = get_le_u32(p->Payload());
  if (master <= 15)
    accept_master(static_cast<i32>(master));
  else
    Bad_Packets++;
}

namespace {
// All values are read unsigned, so a negative number turns into a huge one and fails its upper
// bound. Credits of 9999 or 100000 are refused, as are 0 laps.
bool mission_settings_in_range(const u8 *d) {
  const u32 mission = d[8], credits = get_le_u32(d + 9), style = get_le_u32(d + 17);
  const u32 option_2 = get_le_u32(d + 21), level = get_le_u32(d + 25), option_3 = get_le_u32(d + 29);
  const u32 option_1 = get_le_u32(d + 33), laps = get_le_u32(d + 37);
  return mission <= 29 && credits >= 10000 && credits <= 99999 && style <= 3 && option_1 <= 1 && option_2 <= 1 &&
         option_3 <= 1 && level <= 10 && laps >= 1 && laps <= 99;
}
}  // namespace

void extract_mission_info(Net_Packet *p) {
  const u8 *d = p->Payload();
  // The raw bytes are kept because check_mission_info and wait_for_mission later read the world
  // part from this copy. The size table guarantees that all 85 bytes are there.
  memcpy(Mission_Info_Received, d, sizeof Mission_Info_Received);
  if (!f32_is(d + 4, SETTINGS_FORMAT) || !mission_settings_in_range(d)) {
    // A different settings format is a different program, not a damaged packet, so it is not
    // counted as bad.
    if (f32_is(d + 4, SETTINGS_FORMAT)) Bad_Packets++;
    message_and_wait_key(game_message_format(1185), master_name());
    return;
  }
  // Pilot is written after all checks have passed, so a refused description leaves no half-changed
  // settings.
  Pilot.Mission_No = d[8];
  Pilot.Credits = get_le_u32(d + 9);
  Pilot.Game_Style = get_le_u32(d + 17);
  Pilot.Game_Option_2 = get_le_u32(d + 21);
  Pilot.Level = get_le_u32(d + 25);
  Pilot.Game_Option_3 = get_le_u32(d + 29);
  Pilot.Game_Option_1 = get_le_u32(d + 33);
  Pilot.Nof_Laps = get_le_u32(d + 37);
  // Set last: a nonzero time tells wait_for_mission that the settings are in place.
  Mission_Info_Time = stamp();
}

// Compares with the world as loaded, not as it stands after the fleets' units came in. The mission
// must therefore be loaded here before the result means anything.
i32 check_mission_info(const u8 *d) {
  const World_Description w = described_world();
  return f32_is(d + 45, WORLD_FORMAT) && get_le_u32(d + 49) == w.Type && get_le_u32(d + 53) == w.Objects &&
                 get_le_u32(d + 57) == w.First_System && get_le_u32(d + 65) == w.Faces &&
                 get_le_u32(d + 69) == w.Coordinates && get_le_u32(d + 81) == w.Checksum
             ? 1
             : 0;
}

// The master's own description is the reference, so there is nothing to compare.
i32 is_mission_info_valid() { return i_am_master() ? 1 : check_mission_info(Mission_Info_Received); }

void process_request_fleet_post_info(Net_Packet *p) {
  prepare_all_player_info(p->Sender(), get_le_u32(p->Payload()));
}

void process_request_fleet_reservation(Net_Packet *p) {
  // The fleet is added before the records are built, so that the answer already shows it.
  add_network_player_fleet(p->Sender());
  prepare_all_player_info(p->Sender(), get_le_u32(p->Payload()));
}

void process_request_fleet_post_reservation(Net_Packet *p) {
  const u8 *d = p->Payload();
  if (d[4] < NOF_FLEETS)
    reserve_fleet_post(p->Sender(), d[4], d[5]);
  else
    Bad_Packets++;
  // Sent after a refusal too. The wait at the asking machine ends with the answer, and the
  // record's Ready and Fleet tell the outcome.
  prepare_all_player_info(p->Sender(), get_le_u32(d));
}

i32 reserve_fleet_post(i32 player, i32 fleet, i32 post) {
  if (player < 0 || player >= NOF_PLAYERS || fleet < 0 || fleet >= NOF_FLEETS) return 0;
  for (i32 q = 0; q < NOF_PLAYERS; q++) {
    const Player_Record &r = Player[q];
    // The player's own record is skipped, so repeating a request succeeds. If player 2 is Ready
    // with fleet 1 and post 0, player 5 asking for the same gets 0 and its record stays as it was.
    if (q != player && r.Valid && r.Ready && r.Fleet == static_cast<u32>(fleet) && r.Post == static_cast<u32>(post))
      return 0;
  }
  if (Pilot.Game_Style == 0 && current_mission_type() == 1 && RaceStart == 1) return 0;
  Player_Record &r = Player[player];
  r.Ready = 1;
  r.Fleet = static_cast<u32>(fleet);
  r.Post = 0;
  r.Ship = 0;
  return 1;
}

void extract_player_info(Net_Packet *p) {
  const u8 *d = p->Payload();
  const u32 player = d[5], fleet = d[8], ship = get_le_u16(d + 10), id = get_le_u32(d + 1);
  // Checked before player is used as an index. Ship 0 passes, since a fresh reservation has no
  // ship yet.
  if (player > 15 || fleet > 15 || ship == 1 || ship >= static_cast<u32>(MAX_OBJECTS)) {
    Bad_Packets++;
    return;
  }
  const bool from_master = is_master(p->Sender());
  Player_Record &r = Player[player];
  if (player == Local_Player) {
    if (from_master) {
      // Id 0 marks a record sent without a request, so it cannot count as an answer.
      const bool answer = id != 0 && id == Request_Id;
      // This machine takes its own reservation from the master: at stage 7 from any such record,
      // at stage 6 only from the answer to its current request.
      if (MultiplayerStage == 7 || (MultiplayerStage == 6 && answer)) {
        r.Ready = d[7];
        r.Fleet = fleet;
        r.Post = d[9];
        r.Ship = ship;
      } else if (MultiplayerStage == 17 &&
                 (r.Ready != d[7] || r.Fleet != fleet || r.Post != d[9] || r.Ship != ship)) {
        // At stage 17 both sides should already agree; a difference means the reservation no
        // longer stands, and joining begins again.
        show_with_master_name(1184);
        set_stage(1);
      } else if (MultiplayerStage == 2 && answer) {
        // The answer to prepare_new_player. With a game already running the newcomer has to be
        // brought in by a resynchronization.
        if (Net_Game_State == 3)
          resynchronize();
        else
          set_stage(3);
      }
    }
  } else {
    if (from_master) {
      // Status fields are taken from the master alone, while the name and ranks below are taken
      // from any sender.
      r.Valid = d[0] ? 1 : 0;
      r.In_Game = d[6] ? 1 : 0;
      r.Ready = d[7] ? 1 : 0;
      r.Fleet = fleet;
      r.Post = d[9];
      r.Ship = ship;
    }
    copy_peer_text(r.Name, PLAYER_NAME_SIZE, d + 12, PLAYER_NAME_SIZE);
    r.Rank[0] = checked_rank(d[23]);
    r.Rank[1] = checked_rank(d[24]);
  }
  r.Info_Time = stamp();
  recompute();
  // Set after the record is stored, because wait_for_answer returns as soon as the ids match and
  // its caller may read the record at once.
  if (from_master && id != 0) Answered_Request_Id = id;
  // Needs the Info_Time stamped above, or the last record to arrive would not count.
  if (MultiplayerStage == 17 && all_player_info_received()) set_stage(18);
}

void extract_fleet_post_not_reserved(Net_Packet *p) {
  if (p->Payload()[0] != Local_Player || Background_Loop_State.load() != 27) return;
  show_system_message("%s", Game_Message(1186));
  set_stage(20);
}

i32 EXTRACT_PLAYER_OBJECT_CONFIRM(Net_Packet *p) {
  const u8 *d = p->Payload();
  if (d[4] != Local_Player) return 0;
  Answered_Request_Id = get_le_u32(d);
  // A late confirmation fails here: with Request_Id at 96, one that carries 64 returns 0.
  return Answered_Request_Id == Request_Id ? 1 : 0;
}

void process_i_want_to_select_mission(Net_Packet *p) {
  const i32 sender = p->Sender();
  if (Net_Game_State == 0) {
    // The order matters. The records go out while the others still regard this machine as master,
    // since they take status from no one else; then the master changes, and the message that
    // follows names the new one.
    prepare_all_player_info(16, 0);
    accept_master(sender);
    prepare_ok_the_new_master_is();
    return;
  }
  // Once a game is under way the role stays here; the sender gets stage 5 and, if a mission is
  // set, its description.
  prepare_no_wait_for_master_mission();
  if (MultiplayerStage >= 7 && MultiplayerStage <= 19) prepare_mission_info();
}

// ---------------------------------------------------------------- helpers

u32 new_message_id() {
  // 31 stands for "no answer yet". Ids go up in steps of 32 from 0, so none of them equals it.
  Answered_Request_Id = 31;
  // After 4294967264 the sum wraps to 0, which means "no request", so the loop goes on to 32.
  do Request_Id += 32;
  while (Request_Id == 0 || Request_Id == 31);
  return Request_Id;
}

void recompute() {
  Player_Record &m = me();
  m.Valid = 1;
  m.Present = 1;
  Nof_Linked_Player = 0;
  Nof_Player_In_Game = 0;
  for (i32 p = 0; p < NOF_PLAYERS; p++) {
    Player_Record &r = Player[p];
    if (r.Valid) {
      Nof_Linked_Player++;
      if (r.In_Game) Nof_Player_In_Game++;
    }
    // Present still holds Valid from the previous call, so a join or a departure is announced
    // once, when the two differ. Players without a name yet and this machine itself are passed
    // over.
    if (static_cast<u32>(p) != Local_Player && r.Name[0] != 0) {
      if (r.Valid && !r.Present) show_system_message(game_message_format(1182), r.Name);
      if (!r.Valid && r.Present) show_system_message(game_message_format(1183), r.Name);
    }
    r.Present = r.Valid;
  }
  if (Nof_Linked_Player < 1) Nof_Linked_Player = 1;
}

// ---------------------------------------------------------------- the menus' waits

void wait_for_master_determination() {
  const u32 start = now();
  while (Master_Determination_State != 5 && Quit_Flag != 1 && now() - start <= 2912) {
    status_line_message("%s", Game_Message(1187));
    process_windows();
  }
}

// The wait also ends on quitting or after 2912 ticks, so the result may be a master not yet
// settled.
u32 get_master_player() {
  wait_for_master_determination();
  return Master_Player;
}

// Waits first for a settled master, then for the right to choose the mission. Returns 1 when this
// machine is the master or may go on as a player, and 0 on Escape or quitting.
i32 wait_for_master_confirmed() {
  while (!(Master_Determination_State == 5 && MultiplayerStage == 3)) {
    if (Quit_Flag == 1) return 0;
    if (Escape_Pressed()) {
      show_system_message("%s", Game_Message(1188));
      return 0;
    }
    process_windows();
  }
  if (i_am_master()) return 1;
  set_stage(4);
  Stage_Resend_Time = 0;
  // Forgets an earlier description, so that wait_for_mission waits for a new one.
  Mission_Info_Time = 0;
  for (;;) {
    // Two answers end the wait: the master handed over its role, or it keeps the role and the
    // stage went to 5.
    if (Master_Determination_State == 5 && (i_am_master() || MultiplayerStage == 5)) return 1;
    if (Quit_Flag == 1) return 0;
    if (Escape_Pressed()) {
      show_system_message("%s", Game_Message(1189));
      return 0;
    }
    if (Stage_Resend_Time == 0 || now() - Stage_Resend_Time >= 274) {
      Stage_Resend_Time = now();
      prepare_i_want_to_select_mission();
    }
    process_windows();
  }
}

namespace {
i32 wait_for_mission(bool ready, bool show_line) {
  u32 sent = 0;
  bool first = true;
  for (;;) {
    // Quitting returns 1 as well, so a caller cannot take 1 as proof that a description arrived.
    if (i_am_master() || Quit_Flag == 1) return 1;
    if (Mission_Info_Time != 0 && (!ready || get_le_u32(Mission_Info_Received + 41) == 1)) return 1;
    if (Escape_Pressed()) return 0;
    if (first || now() - sent >= 274) {
      first = false;
      sent = now();
      if (show_line) {
        push_text_state();
        set_font(5);
        char line[128];
        if (Master_Determination_State == 5 && Master_Player < 16 && Player[Master_Player].Name[0])
          snprintf(line, sizeof line, game_message_format(478), Player[Master_Player].Name);
        else
          snprintf(line, sizeof line, "%s", Game_Message(479));
        i32 columns = static_cast<i32>(Max_Text_Column) + 1;
        // Centres the line: 30 characters in 80 columns start at column 25. A line wider than the
        // screen would give a negative column and starts at 0.
        i32 column = (columns - static_cast<i32>(strlen(line))) / 2;
        print_text_at_cell(21, column > 0 ? column : 0, line);
        pop_text_state();
        update_screen();
      }
      prepare_request_mission_info();
    }
    process_windows();
  }
}

i32 wait_for_answer(i32 type, i32 status, i32 cancel) {
  // One id serves all repeats of this request, so an answer to any of them ends the wait, while
  // answers to earlier requests do not match.
  new_message_id();
  u32 sent = 0;
  bool first = true;
  for (;;) {
    if (Quit_Flag == 1) return 1;
    if (Answered_Request_Id == Request_Id) return 1;
    // Becoming master ends the wait too, since the request is one that the master answers.
    if (i_am_master() || Escape_Pressed()) {
      show_system_message("%s", Game_Message(cancel));
      return 0;
    }
    if (first || now() - sent >= 274) {
      first = false;
      sent = now();
      if (status) status_line_message("%s", Game_Message(status));
      if (type == MSG_REQUEST_FLEET_RESERVATION) prepare_request_fleet_reservation(Request_Id);
      else if (type == MSG_REQUEST_FLEET_POST_INFO) prepare_request_fleet_post_info(Request_Id);
      else prepare_request_fleet_post_reservation(Request_Id);
    }
    process_windows();
  }
}
}  // namespace

i32 wait_for_mission_info() { return wait_for_mission(false, true); }
i32 wait_for_mission_info_ready() { return wait_for_mission(true, false); }
i32 wait_for_fleet_reservation() { return wait_for_answer(MSG_REQUEST_FLEET_RESERVATION, 501, 1191); }
i32 wait_for_fleet_post_info() { return wait_for_answer(MSG_REQUEST_FLEET_POST_INFO, 499, 1190); }
i32 wait_for_fleet_post_reservation() { return wait_for_answer(MSG_REQUEST_FLEET_POST_RESERVATION, 0, 1191); }
