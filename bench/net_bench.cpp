// One turn of the network task in play among 16 players sharing 2,000
// ships: a game frame and an in-game update from each of the 15 others
// taken in and applied, then this machine's frame collected and sent. On
// the in-memory link and over 127.0.0.1 sockets, as a ratio to a memset of
// one 640 x 480 16-bit frame measured in the run.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/memset_frame.h"
#include "tests/support/loopback_udp.h"
#include "core/lefile.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "net/link.h"
#include "net/multiplayer.h"
#include "net/protocol.h"
#include "platform/timer.h"
#include "world/objects.h"
#include "world/slots.h"

namespace {

constexpr i32 PLAYERS = 16, SHIPS = 2000, EVENTS_PER_FRAME = 8;
constexpr u32 IP = 0x7F000001;
std::vector<u16> Frame(640 * 480);

u32 now() { return Game_Time.load(); }

std::vector<u8> sealed(i32 sender, i32 type, const std::vector<u8> &payload) {
  std::vector<u8> d(7 + payload.size(), 0);
  d[4] = static_cast<u8>(type);
  d[6] = static_cast<u8>(sender);
  memcpy(d.data() + 7, payload.data(), payload.size());
  d[5] = static_cast<u8>(d.size());
  put_le_u32(d.data(), crc24(d.data() + 4, d.size() - 4));
  return d;
}

// The ships: object 2 + k belongs to player k % 16.
void build_world() {
  Nof_Universe_Object = 2 + SHIPS;
  First_System_Object = 2;
  for (i32 o = 2; o < 2 + SHIPS; o++) {
    Object_Active[o] = 1;
    Object_Parent[o] = ROOT_PARENT;
    Object_Class[o] = 6;
    Object_Type_No[o] = 151;
    Object_Max_Turn_Angle[o] = 100;
    Object_Max_Speed[o] = 3000;
    Object_Player_No[o] = static_cast<u8>((o - 2) % PLAYERS);
    for (i32 k = 0; k < 3; k++) Write_Position[o][k] = (o * 997 + k * 31) % 200000;
    for (i32 k = 0; k < 9; k++) Object_Matrix[o][k] = k % 4 == 0 ? 0x40000000 : 0;
  }
  Player_Object = 2;
}

void start_play(const std::string &config) {
  Game_Time = 100000;
  reset_protocol_state();
  for (i32 p = 0; p < PLAYERS; p++) init_player_record(p);
  open_link_from(config.c_str());
  build_world();
  Master_Determination_State = 5;
  Master_Player = 0;
  for (i32 p = 0; p < PLAYERS; p++) {
    Player[p].Valid = Player[p].Present = 1;
    Player[p].Ready = Player[p].In_Game = 1;
    Player[p].Game_Frame_Interval = 91;
  }
  recompute();
  MultiplayerStage = 19;
  Net_Game_State = 3;
  Link_Start_Time = 0;
}

// What each other player sends in one turn: its frame, motion events of
// eight of its ships, and one of them whole.
std::vector<std::vector<u8>> peer_traffic(u32 turn) {
  std::vector<std::vector<u8>> out;
  for (i32 p = 1; p < PLAYERS; p++) {
    std::vector<u8> frame = {36};
    for (i32 e = 0; e < EVENTS_PER_FRAME; e++) {
      const i32 o = 2 + p + PLAYERS * ((turn * EVENTS_PER_FRAME + e) % (SHIPS / PLAYERS));
      std::vector<u8> ev(29, 0);
      ev[0] = 38;
      put_le_i16(&ev[1], static_cast<i16>(o));
      for (i32 k = 0; k < 3; k++) put_le_i32(&ev[3 + 4 * k], Object_Position[o][k] + 40);
      put_le_i32(&ev[19], 2000);
      put_le_i32(&ev[23], 1000);
      frame.insert(frame.end(), ev.begin(), ev.end());
    }
    frame.push_back(67);
    out.push_back(sealed(p, 35, frame));
    const i32 o = 2 + p + PLAYERS * (turn % (SHIPS / PLAYERS));
    std::vector<u8> r(155, 0);
    r[0] = 33;
    put_le_i16(&r[5], static_cast<i16>(o));
    r[7] = 151;
    r[34] = static_cast<u8>(p);
    r[35] = 1;
    for (i32 k = 0; k < 3; k++) put_le_i32(&r[36 + 4 * k], Object_Position[o][k]);
    put_le_i32(&r[48], 0x40000000);
    put_le_i32(&r[64], 0x40000000);
    put_le_i32(&r[80], 0x40000000);
    r.push_back(67);
    out.push_back(sealed(p, 29, r));
  }
  return out;
}

// Outside the timing: play goes on (presence, the frame due, a budget for
// what is queued), and nothing moved since the last full refresh.
void prepare_turn() {
  Game_Time = now() + 30;
  for (i32 p = 0; p < PLAYERS; p++) Player[p].Last_Seen = now();
  Last_Frame_Time = now() - Game_Frame_Interval;
  Send_Budget = 1000000;
  Bytes_Out_This_Second = 0;
  Last_Statistics_Time = now();
  for (i32 o = 2; o < 2 + SHIPS; o++) Object_Net_Value_1[o] = static_cast<i32>(now());
}

// The turns: outside the timing, play goes on and deliver hands the
// others' datagrams of the turn to the link; timed, one run of the task.
template <class Deliver> void time_turns(benchmark::State &state, Deliver deliver) {
  Frame_Times times;
  u32 turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare_turn();
    for (const std::vector<u8> &d : peer_traffic(turn++)) deliver(d);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    multiplayer_frame();
    auto t1 = std::chrono::steady_clock::now();
    state.PauseTiming();
    times.add(std::chrono::duration<double, std::nano>(t1 - t0).count(), Frame);
    state.ResumeTiming();
  }
  times.report(state, Frame);
  state.counters["packets_sent"] = Packets_Sent / static_cast<double>(turn);
  state.counters["received"] = Packets_Received / static_cast<double>(turn);
}

void BM_NetTurnInMemory(benchmark::State &state) {
  std::string config = "0";
  for (i32 p = 0; p < PLAYERS; p++) config += " 127.0.0.1:" + std::to_string(41000 + p);
  use_memory_link(1);
  start_play(config);
  time_turns(state, [](const std::vector<u8> &d) {
    memory_link_deliver(IP, static_cast<u16>(41000 + d[6]), d.data(), d.size());
    memory_link_clear_sent();
  });
  use_memory_link(0);
  reset_protocol_state();
}
BENCHMARK(BM_NetTurnInMemory)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_NetTurnOverSockets(benchmark::State &state) {
  // The 15 others' sockets; this machine's port found free and let go.
  std::vector<int> peers(PLAYERS, -1);
  std::vector<u16> ports(PLAYERS);
  u16 mine;
  int probe = bind_loopback_udp(&mine);
  close(probe);
  ports[0] = mine;
  for (i32 p = 1; p < PLAYERS; p++) peers[p] = bind_loopback_udp(&ports[p]);
  std::string config = "0";
  for (i32 p = 0; p < PLAYERS; p++) config += " 127.0.0.1:" + std::to_string(ports[p]);
  use_memory_link(0);
  start_play(config);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(mine);
  u8 drain[512];
  time_turns(state, [&](const std::vector<u8> &d) {
    sendto(peers[d[6]], d.data(), d.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    while (recv(peers[d[6]], drain, sizeof drain, MSG_DONTWAIT) > 0) {
    }
  });
  close_link();
  for (int fd : peers)
    if (fd >= 0) close(fd);
  reset_protocol_state();
}
BENCHMARK(BM_NetTurnOverSockets)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
