/*
 * Drives the network protocol without sockets or real time. A test calls net_env_start, then
 * net_env_play if it needs a running game, and closes with net_env_finish. Between them,
 * peer_packet builds a datagram, peer_send puts it on the memory link and receive_now makes the
 * protocol read it. Replies are read back from the link with take_sent_packets, or from the send
 * ring with queued_packets.
 */
#include "support/net_peer.h"

#include <cstring>

#include "core/lefile.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "net/link.h"
#include "net/protocol.h"
#include "platform/timer.h"

std::string peer_config(i32 local, i32 players) {
  std::string s = std::to_string(local);
  for (i32 k = 0; k < players; k++) s += " 127.0.0.1:" + std::to_string(peer_port(k));
  return s;
}

void set_clock(u32 tick) { Game_Time.store(tick); }
u32 clock_now() { return Game_Time.load(); }

void net_env_start(i32 local, i32 players, u32 start) {
  set_clock(start);
  reset_protocol_state();
  for (i32 p = 0; p < NOF_PLAYERS; p++) init_player_record(p);
  use_memory_link(1);
  open_link_from(peer_config(local, players).c_str());
  // Past the link's quiet start, with a budget for whatever a test sends.
  Link_Start_Time = start - 1000;
  Send_Budget = 100000;
  Last_Statistics_Time = start;
}

namespace {
// -1 means no state is saved, so net_env_finish also works when net_env_play was never called.
i32 Saved_Loop_State = -1;
}

// Call it after net_env_start, which initialises every player record and would wipe the values set
// here.
void net_env_play(i32 master, std::initializer_list<i32> players) {
  Master_Determination_State = 5;
  Master_Player = static_cast<u32>(master);
  for (i32 p : players) {
    Player_Record &r = Player[p];
    r.Valid = r.Present = 1;
    r.Ready = r.In_Game = 1;
    r.Last_Seen = r.Last_Game_Frame_Time = clock_now();
    r.Game_Frame_Interval = 91;
  }
  recompute();
  MultiplayerStage = 19;
  Net_Game_State = 3;
  // Kept from the first call only, so playing twice does not save the 28 set below as the state to
  // restore.
  if (Saved_Loop_State < 0) Saved_Loop_State = Background_Loop_State.load();
  Background_Loop_State = 28;
}

void net_env_finish() {
  if (Saved_Loop_State >= 0) Background_Loop_State = Saved_Loop_State;
  Saved_Loop_State = -1;
  Net_Game_State = 0;
  use_memory_link(0);
  reset_protocol_state();
  Local_Player = 0;
  for (i32 p = 0; p < NOF_PLAYERS; p++) init_player_record(p);
  set_clock(0);
}

// The size goes in before the checksum, which covers everything from byte 4 on. A checksum of
// 0x123456 is stored as 56 34 12 in bytes 0 to 2. Datagrams under 7 bytes are padded to a full
// header, and the size byte holds at most 255.
void seal_packet(std::vector<u8> &d) {
  if (d.size() < 7) d.resize(7);
  d[5] = static_cast<u8>(d.size());
  const u32 crc = crc24(d.data() + 4, d.size() - 4);
  d[0] = static_cast<u8>(crc);
  d[1] = static_cast<u8>(crc >> 8);
  d[2] = static_cast<u8>(crc >> 16);
  d[3] = 0;
}

std::vector<u8> peer_packet(i32 sender, i32 type, const std::vector<u8> &payload) {
  // An empty payload still gets one zero byte, so the shortest datagram is 8 bytes; three payload
  // bytes make 10.
  std::vector<u8> d(7 + (payload.empty() ? 1 : payload.size()), 0);
  d[4] = static_cast<u8>(type);
  d[6] = static_cast<u8>(sender);
  for (size_t k = 0; k < payload.size(); k++) d[7 + k] = payload[k];
  seal_packet(d);
  return d;
}

void peer_send(i32 from_player, const std::vector<u8> &d) { raw_send(PEER_IP, peer_port(from_player), d); }
void raw_send(u32 ip, u16 port, const std::vector<u8> &d) { memory_link_deliver(ip, port, d.data(), d.size()); }

// Empties the link, but keeps only what went to the entry of the first packet taken. Packets
// addressed solely to another entry are therefore dropped from the result.
std::vector<Sent_Packet> take_sent_packets() {
  std::vector<Sent_Packet> out;
  u8 data[600];
  size_t size;
  i32 entry;
  i32 first_entry = -1;
  while (memory_link_take(&entry, data, &size)) {
    if (first_entry < 0) first_entry = entry;
    if (entry != first_entry || size < 7) continue;
    out.push_back({data[4], data[6], std::vector<u8>(data + 7, data + size)});
  }
  return out;
}

std::vector<Sent_Packet> queued_packets() {
  std::vector<Sent_Packet> out;
  // Get is read but not moved, and the index wraps at RING_SLOTS, so Put may lie below Get.
  for (i32 s = Tx_Ring.Get; s != Tx_Ring.Put; s = (s + 1) % RING_SLOTS) {
    Net_Packet &p = Tx_Ring.Slot[s];
    if (p.Valid() != 1) continue;
    out.push_back({p.Type(), p.Sender(), std::vector<u8>(p.Payload(), p.Payload() + p.payload_size())});
  }
  return out;
}

void receive_now() { multiplayer_receive(); }

void put32(std::vector<u8> &v, u32 value) {
  for (i32 k = 0; k < 4; k++) v.push_back(static_cast<u8>(value >> (8 * k)));
}
void put16(std::vector<u8> &v, u16 value) {
  v.push_back(static_cast<u8>(value));
  v.push_back(static_cast<u8>(value >> 8));
}
// The field is 11 bytes whatever the name: at most 10 characters, then zeros, so it is always
// terminated. "Ann" gives 3 letters and 8 zeros.
void put_name(std::vector<u8> &v, const char *name) {
  const size_t n = strnlen(name, 10);
  for (size_t k = 0; k < 11; k++) v.push_back(k < n ? static_cast<u8>(name[k]) : 0);
}

std::vector<u8> master_record_answering(u32 request_id, const char *name) {
  std::vector<u8> info = {1};
  put32(info, request_id);
  info.insert(info.end(), {1, 0, 0, 1, 0, 0, 0});
  put_name(info, name);
  info.insert(info.end(), {0, 0});
  return info;
}
