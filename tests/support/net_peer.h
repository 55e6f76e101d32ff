// The protocol on the in-memory link with a clock the test moves, and
// scripted peers: other players' well-formed (or deliberately damaged)
// datagrams, and what this machine sent them.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>
#include "core/types.h"

// Player k's address: 127.0.0.1, port 40000 + k.
constexpr u32 PEER_IP = 0x7F000001;
inline u16 peer_port(i32 player) { return static_cast<u16>(40000 + player); }
// "N 127.0.0.1:40000 127.0.0.1:40001 ..." for the players.
std::string peer_config(i32 local, i32 players);

// Protocol reset, the in-memory link opened as player local among the
// players, the clock at start, the link's quiet first ticks over and a
// budget that lets everything out until the next statistics step. Ends
// with net_env_finish.
void net_env_start(i32 local, i32 players, u32 start = 1000);
void net_env_finish();
// In play: the master determined, the players valid, ready and in the
// game (heard from now), network stage 19, the application playing.
// net_env_finish puts the application's state back.
void net_env_play(i32 master, std::initializer_list<i32> players);
void set_clock(u32 tick);
u32 clock_now();

// A datagram of the type from the sender: Length, Sender and checksum right.
std::vector<u8> peer_packet(i32 sender, i32 type, const std::vector<u8> &payload);
// Fixes Length to the size and the checksum of bytes already there.
void seal_packet(std::vector<u8> &datagram);
// Delivers the bytes as from the player's address (or any ip and port).
void peer_send(i32 from_player, const std::vector<u8> &datagram);
void raw_send(u32 ip, u16 port, const std::vector<u8> &datagram);

// A packet this machine sent, once per packet (the copies to the other
// players are one).
struct Sent_Packet {
  i32 Type;
  i32 Sender;
  std::vector<u8> Payload;
};
std::vector<Sent_Packet> take_sent_packets();
// Every packet waiting in the send ring, in order (the ring stays).
std::vector<Sent_Packet> queued_packets();
// Runs the receive loop (the datagrams into the ring, then the dispatch).
void receive_now();
// Little-endian payload writers.
void put32(std::vector<u8> &v, u32 value);
void put16(std::vector<u8> &v, u16 value);
void put_name(std::vector<u8> &v, const char *name);
// The master's player record about the machine that asked with the
// request identifier: valid, ready, the name; what moves a joining
// machine on to the menus.
std::vector<u8> master_record_answering(u32 request_id, const char *name);
