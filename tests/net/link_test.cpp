// The link: KORVANE_NET, the checks a datagram passes, sending to every
// other player, losing the socket, the close-down; and one run over real
// 127.0.0.1 sockets.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "game/fleetrec.h"
#include "host/host.h"
#include "net/link.h"
#include "net/protocol.h"
#include "support/log_file.h"
#include "support/loopback_udp.h"
#include "support/net_peer.h"
#include "support/recorder.h"
#include "support/scratch_dir.h"
#include "world/objects.h"

namespace {

// Each row is parsed on its own, and a refused row must also leave a message in the error buffer.
// The two longest lists mark the upper limit: 16 addresses with local entry 15 are taken, 17 are
// refused.
TEST(NetConfig, FormsThatAreTakenAndRefused) {
  struct Case {
    const char *text;
    // local and entries are compared only where ok is 1, so the zeros in refused rows are never
    // looked at.
    i32 ok, local, entries;
  } cases[] = {
      {"0 127.0.0.1:5000 127.0.0.1:5001", 1, 0, 2},
      {"  1\t10.0.0.2:1   10.0.0.3:65535  ", 1, 1, 2},
      {"15 1.1.1.1:1 1.1.1.1:2 1.1.1.1:3 1.1.1.1:4 1.1.1.1:5 1.1.1.1:6 1.1.1.1:7 1.1.1.1:8 1.1.1.1:9 "
       "1.1.1.1:10 1.1.1.1:11 1.1.1.1:12 1.1.1.1:13 1.1.1.1:14 1.1.1.1:15 1.1.1.1:16",
       1, 15, 16},
      {"", 0, 0, 0},
      {"0", 0, 0, 0},
      {"0 127.0.0.1:5000", 0, 0, 0},                        // one address
      {"2 127.0.0.1:5000 127.0.0.1:5001", 0, 0, 0},         // no entry 2
      {"16 127.0.0.1:5000 127.0.0.1:5001", 0, 0, 0},
      {"-1 127.0.0.1:5000 127.0.0.1:5001", 0, 0, 0},
      {"x 127.0.0.1:5000 127.0.0.1:5001", 0, 0, 0},
      {"0 127.0.0.1:5000 127.0.0.1:5000", 0, 0, 0},         // listed twice
      {"0 127.0.0.1:0 127.0.0.1:5001", 0, 0, 0},            // port 0
      {"0 127.0.0.1:65536 127.0.0.1:5001", 0, 0, 0},
      {"0 256.0.0.1:5000 127.0.0.1:5001", 0, 0, 0},
      {"0 127.0.0:5000 127.0.0.1:5001", 0, 0, 0},
      {"0 127.0.0.1 127.0.0.1:5001", 0, 0, 0},              // no port
      {"0 127.0.0.1:5000x 127.0.0.1:5001", 0, 0, 0},
      {"0 localhost:5000 127.0.0.1:5001", 0, 0, 0},
      {"0 1.1.1.1:1 1.1.1.1:2 1.1.1.1:3 1.1.1.1:4 1.1.1.1:5 1.1.1.1:6 1.1.1.1:7 1.1.1.1:8 1.1.1.1:9 "
       "1.1.1.1:10 1.1.1.1:11 1.1.1.1:12 1.1.1.1:13 1.1.1.1:14 1.1.1.1:15 1.1.1.1:16 1.1.1.1:17",
       0, 0, 0},                                              // 17 addresses
  };
  for (const Case &c : cases) {
    Link_Config config;
    // Emptied for each row, so that text found after a refusal comes from that very call and not
    // from the row before.
    char error[128] = "";
    EXPECT_EQ(parse_net_config(c.text, &config, error, sizeof error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(config.Local, c.local) << c.text;
      EXPECT_EQ(config.Nof_Entry, c.entries) << c.text;
    } else {
      EXPECT_NE(error[0], 0) << c.text;
    }
  }
  Link_Config config;
  char error[128];
  ASSERT_EQ(parse_net_config("1 192.168.1.20:4000 127.0.0.1:4001", &config, error, sizeof error), 1);
  EXPECT_EQ(config.Ip[0], 0xC0A80114u);
  EXPECT_EQ(config.Port[0], 4000);
  EXPECT_EQ(config.Ip[1], 0x7F000001u);
}

// Each test starts as player 1 in a list of three, so the others are entries 0 and 2. The recorder
// keeps the reports the link makes, for the tests to count.
struct LinkTest : ::testing::Test {
  Service_Recorder rec;
  void SetUp() override { net_env_start(1, 3); }
  void TearDown() override { net_env_finish(); }
};

TEST_F(LinkTest, OpeningMakesThisMachineItsEntry) {
  // Drops whatever was recorded during the set-up, so the counts below belong to this opening
  // alone.
  rec.clear();
  open_link_from(peer_config(1, 3).c_str());
  EXPECT_EQ(Network_Mode, 1u);
  EXPECT_EQ(Local_Player, 1u);
  EXPECT_EQ(Link_Start_Time, clock_now());
  EXPECT_EQ(rec.count("report_link_notice"), 1);
  // A malformed list: the message, and play alone.
  rec.clear();
  open_link_from("1 127.0.0.1:40000");
  EXPECT_EQ(Network_Mode, 0u);
  EXPECT_EQ(Link_Open, 0);
  ASSERT_EQ(rec.count("report_link_error"), 1);
  EXPECT_NE(rec.calls_of("report_link_error")[0].text.find("KORVANE_NET"), std::string::npos);
  // Unset: no network, and nothing said.
  rec.clear();
  // A null list is not an error, unlike the malformed one above: the recorder must stay wholly
  // empty.
  open_link_from(nullptr);
  EXPECT_EQ(Network_Mode, 0u);
  EXPECT_EQ(rec.calls().size(), 0u);
}

TEST_F(LinkTest, OnlyCheckedDatagramsEnterTheRing) {
  // The well-formed datagram that most cases are spoiled copies of: a head of 7 bytes and 7 bytes
  // of data, 14 in all. In the head, byte 4 is the type, byte 5 the Length and byte 6 the Sender.
  auto good = [] { return peer_packet(2, MSG_I_AM_A_PLAYER, std::vector<u8>(7, 0)); };
  struct Case {
    const char *what;
    std::vector<u8> bytes;
    u32 ip;
    u16 port;
  };
  std::vector<u8> short_one = good();
  short_one.resize(7);
  std::vector<u8> long_one(248, 0);
  long_one[4] = 4;
  long_one[6] = 2;
  std::vector<u8> cut = good();
  cut.pop_back();   // Length says one byte more
  std::vector<u8> bad_sum = good();
  // Byte 9 lies in the data, past the head. Flipping a bit there leaves type, Length and Sender
  // right, so only the checksum can give it away.
  bad_sum[9] ^= 1;
  // Sent below from entry 2's port while naming player 0: the Sender has to be the entry the
  // address belongs to.
  std::vector<u8> other_sender = peer_packet(0, MSG_I_AM_A_PLAYER, std::vector<u8>(7, 0));
  // Here address and Sender agree, both being entry 1, and it is still refused because that entry
  // is this machine.
  std::vector<u8> local_sender = peer_packet(1, MSG_I_AM_A_PLAYER, std::vector<u8>(7, 0));
  std::vector<u8> type_68 = peer_packet(2, 68, {1});
  const Case cases[] = {
      {"an unlisted address", good(), PEER_IP, 39999},
      {"an unlisted host", good(), 0x7F000002, peer_port(2)},
      {"this machine's own entry", local_sender, PEER_IP, peer_port(1)},
      {"seven bytes", short_one, PEER_IP, peer_port(2)},
      {"248 bytes", long_one, PEER_IP, peer_port(2)},
      {"shorter than its Length", cut, PEER_IP, peer_port(2)},
      {"a wrong checksum", bad_sum, PEER_IP, peer_port(2)},
      {"another player's Sender", other_sender, PEER_IP, peer_port(2)},
      {"type 68", type_68, PEER_IP, peer_port(2)},
  };
  // Runs on through the cases: each must add exactly one to Bad_Packets and put nothing in the
  // ring, so a case counted twice or let through fails under its own name.
  u32 bad = 0;
  for (const Case &c : cases) {
    raw_send(c.ip, c.port, c.bytes);
    receive_link_datagrams();
    EXPECT_EQ(Bad_Packets, ++bad) << c.what;
    EXPECT_EQ(rx_packet_ready(), 0) << c.what;
  }
  // Refused datagrams count neither as received nor towards the second's bytes.
  EXPECT_EQ(Packets_Received, 0u);
  EXPECT_EQ(Bytes_In_This_Second, 0u);
  peer_send(2, good());
  receive_link_datagrams();
  EXPECT_EQ(Bad_Packets, bad);
  EXPECT_EQ(Packets_Received, 1u);
  // The 14 bytes of the datagram and 30 more that are charged for each one received.
  EXPECT_EQ(Bytes_In_This_Second, 14u + 30u);
  ASSERT_EQ(rx_packet_ready(), 1);
  Net_Packet *p = take_rx_packet();
  EXPECT_EQ(p->Type(), MSG_I_AM_A_PLAYER);
  EXPECT_EQ(p->Valid(), 1);
}

TEST_F(LinkTest, AtMost200DatagramsAReceive) {
  // The limit holds for one call and loses nothing: the first call takes 200 and the 50 left over
  // wait for the second.
  for (i32 k = 0; k < 250; k++) peer_send(2, peer_packet(2, 0, {}));
  receive_link_datagrams();
  EXPECT_EQ(Packets_Received, 200u);
  receive_link_datagrams();
  EXPECT_EQ(Packets_Received, 250u);
}

TEST_F(LinkTest, EachPacketGoesToEveryOtherEntry) {
  alloc_tx_packet(MSG_SYSTEM, 3);
  ASSERT_EQ(transmit_packet(), 1);
  i32 entry;
  u8 data[300];
  size_t size;
  std::vector<i32> entries;
  // Takes out all that was sent, noting which entry each datagram went to. Both must be whole
  // packets that pass the receiver's own check and name player 1 as Sender.
  while (memory_link_take(&entry, data, &size)) {
    entries.push_back(entry);
    EXPECT_EQ(size, 10u);
    Net_Packet p;
    memcpy(p.Bytes, data, size);
    EXPECT_EQ(packet_is_valid(&p), 1);
    EXPECT_EQ(p.Sender(), 1);
  }
  EXPECT_EQ(entries, (std::vector<i32>{0, 2}));
  // Two datagrams left, but the counters go by packet: one sent, and 40 bytes, which is 7 of head,
  // 3 of data and the 30 extra, charged once.
  EXPECT_EQ(Packets_Sent, 1u);
  EXPECT_EQ(Bytes_Out_This_Second, 40u);
}

TEST_F(LinkTest, SendFailures) {
  alloc_tx_packet(MSG_SYSTEM, 3);
  // Both sends fail for now: the packet stays for the next turn.
  memory_link_fail_sends(HOST_NET_AGAIN, 2);
  // When no player could be reached the packet is neither sent nor an error. It keeps its place,
  // which is why the next transmit below needs no new alloc_tx_packet.
  EXPECT_EQ(transmit_packet(), 0);
  EXPECT_EQ(tx_packet_ready(), 1);
  EXPECT_EQ(Packets_Sent, 0u);
  EXPECT_EQ(Link_Errors, 0u);
  // One of two fails: sent, and counted.
  memory_link_fail_sends(HOST_NET_AGAIN, 1);
  EXPECT_EQ(transmit_packet(), 1);
  EXPECT_EQ(Link_Errors, 1u);
  // One player reached is enough to take the packet out of the queue; it is not kept for the one
  // whose send failed.
  EXPECT_EQ(tx_packet_ready(), 0);
  // The socket gone for good: reported, closed, alone.
  alloc_tx_packet(MSG_SYSTEM, 3);
  memory_link_fail_sends(HOST_NET_FAILED, 1);
  EXPECT_EQ(transmit_packet(), 0);
  EXPECT_EQ(rec.count("report_link_error_detail"), 1);
  EXPECT_EQ(Link_Open, 0);
  EXPECT_EQ(Network_Mode, 0u);
  // Alone again, this machine is its own master.
  EXPECT_EQ(Master_Player, 1u);
}

TEST_F(LinkTest, ALostSocketOnReceiveLeavesTheNetwork) {
  // Marked as playing by hand, to show that leaving the network also removes the other players.
  Player[2].Valid = 1;
  memory_link_lose_socket();
  receive_link_datagrams();
  EXPECT_EQ(rec.count("report_link_error_detail"), 1);
  EXPECT_EQ(Network_Mode, 0u);
  EXPECT_EQ(Player[2].Valid, 0);
}

TEST_F(LinkTest, TheCloseDownSaysGoodbyeAndCounts) {
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.enter("kvnetclose"));
  // Much waits and no budget: the goodbye goes first all the same.
  for (i32 k = 0; k < 20; k++) alloc_tx_packet(MSG_SYSTEM, 100);
  Send_Budget = 0;
  // Four different values, so that a counter printed in another's place shows in the log line.
  Packets_Sent = 12;
  Packets_Received = 34;
  Bad_Packets = 5;
  Link_Errors = 6;
  // Only player 0 gets a count. Player 2 stays without frames and must have no line in the log at
  // all.
  Frames_Received[0] = 17;
  // The fleets and the object count are globals that outlive this test, so they are saved here and
  // put back at its end.
  const u32 saved_objects = Nof_Universe_Object;
  u32 saved_active[NOF_FLEETS];
  for (i32 f = 0; f < NOF_FLEETS; f++) {
    saved_active[f] = Fleet[f].Active;
    // With fleet 4 the only active one and no objects in the world, its line must read 0 units: an
    // active fleet is logged even when it is empty.
    Fleet[f].Active = f == 4 ? 1 : 0;
  }
  Nof_Universe_Object = 0;
  close_link();
  std::vector<Sent_Packet> sent = take_sent_packets();
  // The goodbye alone went out; the 20 packets waiting were not sent before the close.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Type, MSG_QUITTING_PROGRAM);
  EXPECT_EQ(Link_Open, 0);
  const std::string log = read_log_file();
  EXPECT_NE(log.find("net: sent 12 received 34 bad 5 errors 6\n"), std::string::npos) << log;
  EXPECT_NE(log.find("net: player 0 frames 17\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("net: player 2 frames"), std::string::npos) << log;
  EXPECT_NE(log.find("net: fleet 4 units 0\n"), std::string::npos) << log;
  for (i32 f = 0; f < NOF_FLEETS; f++) Fleet[f].Active = saved_active[f];
  Nof_Universe_Object = saved_objects;
  dir.leave();
}

// Two sockets on 127.0.0.1: the game's and the test's, which plays player 0.
TEST(LinkSockets, ADatagramCrossesTheLoopback) {
  // There is no fixture here, so the test sets the clock and the protocol state itself and puts
  // them back at the end.
  u16 peer_port_number = 0;
  int peer = bind_loopback_udp(&peer_port_number);
  ASSERT_GE(peer, 0);
  ASSERT_NE(peer_port_number, 0) << "the peer's socket is bound";
  // A free port for the game: bind one, note it, let it go.
  u16 game_port = 0;
  close(bind_loopback_udp(&game_port));
  sockaddr_in b{};
  b.sin_family = AF_INET;
  b.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  set_clock(500);
  reset_protocol_state();
  Service_Recorder rec;
  const std::string config =
      "1 127.0.0.1:" + std::to_string(peer_port_number) + " 127.0.0.1:" + std::to_string(game_port);
  // The peer's port is taken: player 0 cannot open there.
  open_link_from(("0" + config.substr(1)).c_str());
  EXPECT_EQ(Network_Mode, 0u);
  EXPECT_EQ(rec.count("report_link_error_detail"), 1);
  open_link_from(config.c_str());
  ASSERT_EQ(Network_Mode, 1u);

  // Names player 0 and leaves from the port listed as entry 0, so Sender and address agree as the
  // link's checks demand.
  std::vector<u8> d = peer_packet(0, MSG_I_AM_A_PLAYER, std::vector<u8>(7, 3));
  b.sin_port = htons(game_port);
  ASSERT_EQ(sendto(peer, d.data(), d.size(), 0, reinterpret_cast<sockaddr *>(&b), sizeof b),
            static_cast<ssize_t>(d.size()));
  // Delivery may lag a little behind sendto, so the link is asked up to 200 times with a
  // millisecond between, stopping at the first datagram.
  for (i32 tries = 0; tries < 200 && Packets_Received == 0; tries++) {
    receive_link_datagrams();
    usleep(1000);
  }
  EXPECT_EQ(Packets_Received, 1u);
  EXPECT_EQ(Bad_Packets, 0u);

  alloc_tx_packet(MSG_SYSTEM, 5);
  ASSERT_EQ(transmit_packet(), 1);
  u8 in[300];
  ssize_t n = -1;
  for (i32 tries = 0; tries < 200 && n < 0; tries++) {
    // Without waiting, recv gives -1 until something has come; the limited number of tries keeps a
    // lost datagram from hanging the test.
    n = recv(peer, in, sizeof in, MSG_DONTWAIT);
    if (n < 0) usleep(1000);
  }
  // The head of 7 bytes and the 5 asked for.
  ASSERT_EQ(n, 12);
  EXPECT_EQ(in[4], MSG_SYSTEM);
  EXPECT_EQ(in[6], 1);
  close_link();
  close(peer);
  reset_protocol_state();
  Local_Player = 0;
  set_clock(0);
}

}  // namespace
