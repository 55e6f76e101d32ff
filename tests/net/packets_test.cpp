// Packet slots, the checksum, both rings, the send budget and the link
// statistics.
#include <gtest/gtest.h>

#include <cstring>

#include "core/lefile.h"
#include "game/fleetrec.h"
#include "net/link.h"
#include "net/protocol.h"
#include "support/net_peer.h"

namespace {

// CRC-24 bit by bit, least significant bit first, polynomial 0x864CFB
// reversed: the table-free form of the same sum.
u32 bitwise_crc24(const u8 *bytes, size_t n) {
  u32 c = 0;
  for (size_t i = 0; i < n; i++) {
    // The byte goes into the low end of the sum, because the bits are taken least significant
    // first.
    c ^= bytes[i];
    for (i32 k = 0; k < 8; k++) c = (c & 1) ? (c >> 1) ^ 0xDF3261u : c >> 1;
  }
  return c & 0xFFFFFF;
}

// The tests run as player 0 of two. Some work on a loose packet from sealed, the others on the
// global rings and counters that net_env_start prepares.
struct Packets : ::testing::Test {
  void SetUp() override { net_env_start(0, 2); }
  void TearDown() override { net_env_finish(); }

  // Makes a packet that passes the checks when its header is in range. The length counts from byte
  // 0, so the payload starts at byte 7 and the last byte is length - 1.
  static Net_Packet sealed(i32 type, i32 length, i32 sender) {
    Net_Packet p;
    memset(&p, 0, sizeof p);
    p.Type() = static_cast<u8>(type);
    p.Length() = static_cast<u8>(length);
    p.Sender() = static_cast<u8>(sender);
    // Stops before byte 247, the Valid byte, even when a test asks for a length of 250. The values
    // wrap at 256.
    for (i32 k = 7; k < length && k < 247; k++) p.Bytes[k] = static_cast<u8>(k * 7);
    // Comes last because the sum covers the type, length, sender and payload written above.
    put_le_u32(p.Bytes, packet_crc(&p));
    return p;
  }
};

TEST_F(Packets, TheChecksumIsCrc24OfTheBytesAfterTheField) {
  const u8 abc[] = {'a', 'b', 'c'};
  // The known value is tried on both forms first, so that the bitwise one can serve as the
  // reference below.
  EXPECT_EQ(crc24(abc, 3), 0xEC027Du);
  EXPECT_EQ(bitwise_crc24(abc, 3), 0xEC027Du);
  Net_Packet p = sealed(35, 200, 3);
  // Length 200 less the 4 bytes of the checksum field leaves 196.
  EXPECT_EQ(packet_crc(&p), bitwise_crc24(p.Bytes + 4, 196));
  // The sum has 24 bits, so the top byte of its 4-byte field is zero.
  EXPECT_EQ(p.Bytes[3], 0);
}

TEST_F(Packets, ValidityTable) {
  // change_at is the byte altered after sealing, or -1 for none. Type 67 and sender 15 are the
  // last values accepted; 68 and 16 are the first refused.
  struct Case {
    const char *what;
    i32 type, length, sender, change_at;
    i32 valid;
  } cases[] = {
      {"a sealed packet", 67, 200, 15, -1, 1},
      {"type 68", 68, 200, 1, -1, 0},
      {"length 250", 20, 250, 1, -1, 0},
      {"sender 16", 20, 200, 16, -1, 0},
      {"a changed type byte", 20, 200, 1, 4, 0},
      {"a changed last byte", 20, 200, 1, 199, 0},
      {"a change beyond Length", 20, 200, 1, 200, 1},
      {"a change at the Valid byte", 20, 200, 1, 247, 1},
      {"a change after it", 20, 200, 1, 250, 1},
  };
  for (const Case &c : cases) {
    Net_Packet p = sealed(c.type, c.length, c.sender);
    // XOR with a value other than zero changes the byte whatever it held. Bytes from 200 on lie
    // outside a length of 200, so the sum does not notice them.
    if (c.change_at >= 0) p.Bytes[c.change_at] ^= 0x5A;
    EXPECT_EQ(packet_is_valid(&p), c.valid) << c.what;
  }
}

TEST_F(Packets, TwoHundredAllocationsLeave199AndDropTheFirst) {
  // Each payload carries its own number, which shows below which packet was dropped.
  for (i32 k = 0; k < 200; k++) alloc_tx_packet(20, 1)->Payload()[0] = static_cast<u8>(k);
  // The ring holds 199 packets, so only the last of the 200 allocations overruns. It pushes out
  // number 0, leaving 1 to 199.
  EXPECT_EQ(Tx_Overrun, 1u);
  EXPECT_EQ(Tx_Overrun_Time, clock_now());
  std::vector<Sent_Packet> q = queued_packets();
  ASSERT_EQ(q.size(), 199u);
  EXPECT_EQ(q.front().Payload[0], 1);
  EXPECT_EQ(q.back().Payload[0], 199);
  EXPECT_EQ(tx_free_slots(), 0);
  EXPECT_EQ(tx_used_slots(), 200);
}

TEST_F(Packets, FreeSlotsAndPendingBytesFollowTheRing) {
  EXPECT_EQ(tx_free_slots(), 199);
  for (i32 k = 0; k < 5; k++) alloc_tx_packet(4, 10);
  EXPECT_EQ(tx_free_slots(), 194);
  // Each packet counts 10 bytes of payload, 7 of header and 30 more for sending it: 47, and 235
  // for five.
  EXPECT_EQ(tx_pending_bytes(), 5 * (17 + 30));
  // An emptied slot is skipped and costs nothing.
  Tx_Ring.Slot[Tx_Ring.Get].Valid() = 0;
  EXPECT_EQ(tx_pending_bytes(), 4 * (17 + 30));
  // More than a question: it moves Get past the emptied slot, so the cost read below is that of
  // the packet in slot 1.
  EXPECT_EQ(tx_packet_ready(), 1);
  EXPECT_EQ(Tx_Ring.Get, 1);
  EXPECT_EQ(tx_packet_cost(), 47);
}

TEST_F(Packets, TheReceiveRingDropsItsOldestWhenFull) {
  for (i32 k = 0; k < 199; k++) alloc_rx_packet(8)->Valid() = 1;
  EXPECT_EQ(Link_Errors, 0u);
  alloc_rx_packet(8)->Valid() = 1;
  EXPECT_EQ(Rx_Overrun, 1u);
  // The first overrun is expected to add 1000 to the errors and the next one only 1.
  EXPECT_EQ(Link_Errors, 1000u);
  alloc_rx_packet(8)->Valid() = 1;
  EXPECT_EQ(Link_Errors, 1001u);
  i32 n = 0;
  while (rx_packet_ready()) {
    take_rx_packet();
    n++;
  }
  // 201 packets were put in and two were pushed out by the overruns.
  EXPECT_EQ(n, 199);
}

TEST_F(Packets, TheBudgetLimitsTheSendLoop) {
  MultiplayerStage = 3;
  Master_Determination_State = 5;
  Master_Player = 0;
  Player[0].Last_Seen = clock_now();   // no presence record now
  Last_Statistics_Time = clock_now();  // and no statistics step
  // Each of the two costs 85 + 7 + 30 = 122.
  alloc_tx_packet(16, 85);
  alloc_tx_packet(16, 85);
  // A budget of 0 stops even the first packet of a second.
  Send_Budget = 0;
  multiplayer_send();
  EXPECT_EQ(Packets_Sent, 0u);
  EXPECT_EQ(take_sent_packets().size(), 0u);
  // The first packet of a second goes whatever its cost; the second would
  // pass the budget.
  Send_Budget = 100;
  multiplayer_send();
  EXPECT_EQ(Packets_Sent, 1u);
  EXPECT_EQ(Bytes_Out_This_Second, 92u + 30u);
  EXPECT_EQ(take_sent_packets().size(), 1u);
  // The second packet would bring the total to 244, above the budget of 100, so it stays in the
  // ring.
  multiplayer_send();
  EXPECT_EQ(Packets_Sent, 1u);
}

TEST_F(Packets, TheBudgetBase) {
  // In play 1080 is shared out: alone a player gets all of it, one of three gets 360. In the menus
  // the base is 90 % of 1200 less the larger of the average and the last second coming in, and not
  // below 50.
  struct Case {
    const char *what;
    i32 stage;
    u32 in_game, linked;
    u32 in_history, in_now;   // the nine earlier seconds, this one
    i32 base;
  } cases[] = {
      {"three playing, all linked", 19, 3, 3, 0, 0, 360},
      {"three playing of four linked", 19, 3, 4, 0, 0, 320},
      {"alone in play", 19, 1, 1, 0, 0, 1080},
      // Average (9 x 100 + 200) / 10 = 110, last 200: 90 % of 1000.
      {"menus, 200 coming in now", 3, 1, 2, 100, 200, 900},
      // Average (9 x 300 + 100) / 10 = 280, last 100: 90 % of 920.
      {"menus, the average larger", 3, 1, 2, 300, 100, 828},
      // More coming in than the line holds: the floor.
      {"menus, 1500 coming in", 3, 1, 2, 0, 1500, 50},
  };
  for (const Case &c : cases) {
    MultiplayerStage = c.stage;
    Nof_Player_In_Game = c.in_game;
    Nof_Linked_Player = c.linked;
    for (u32 &h : Bytes_In_History) h = c.in_history;
    Bytes_In_This_Second = c.in_now;
    // So much going out that nothing is added to the base, which lets the budget be compared with
    // it directly.
    for (u32 &h : Bytes_Out_History) h = 100000;   // no catch-up allowance
    Bytes_Out_This_Second = 100000;
    // Old enough to be past the quiet start, during which the budget is 0.
    Link_Start_Time = clock_now() - 1000;
    update_link_statistics();
    EXPECT_EQ(Send_Budget_Base, c.base) << c.what;
    EXPECT_EQ(Send_Budget, c.base) << c.what;
  }
}

TEST_F(Packets, TheCatchUpAllowanceAndTheQuietStart) {
  MultiplayerStage = 19;
  Nof_Player_In_Game = Nof_Linked_Player = 3;
  Link_Start_Time = clock_now() - 1000;
  // Out average 340: 360 + 4 x 20 = 440.
  for (u32 &h : Bytes_Out_History) h = 340;
  Bytes_Out_This_Second = 340;
  update_link_statistics();
  EXPECT_EQ(Send_Budget, 440);
  // Out average 0: at most half the base more.
  for (u32 &h : Bytes_Out_History) h = 0;
  Bytes_Out_This_Second = 0;
  update_link_statistics();
  // Four times the unused 360 would be 1440, so the limit applies: 360 + 180 = 540.
  EXPECT_EQ(Send_Budget, 540);
  Link_Start_Time = clock_now() - 100;
  update_link_statistics();
  // A link only 100 ticks old gets nothing, although the averages would still allow 540.
  EXPECT_EQ(Send_Budget, 0);
}

TEST_F(Packets, StatisticsOfOneSecond) {
  // Puts the last step far back, so the update closes the second that is set up here.
  Last_Statistics_Time = 0;
  Bytes_In_This_Second = 500;
  Bytes_Out_This_Second = 600;
  Packets_Sent = 4;
  update_link_statistics();
  EXPECT_EQ(Bytes_In_Last, 500u);
  // The averages run over ten seconds and the other nine are empty: 500 / 10 = 50 in and 600 / 10
  // = 60 out. The packet size is 600 / 4 = 150.
  EXPECT_EQ(Bytes_In_Average, 50u);
  EXPECT_EQ(Bytes_In_Max, 500u);
  EXPECT_EQ(Bytes_Out_Average, 60u);
  EXPECT_EQ(Average_Packet_Size, 150u);
  EXPECT_EQ(Bytes_In_This_Second, 0u);
  EXPECT_EQ(History_Index, 1u);
}

TEST_F(Packets, TheFrameIntervalAdapts) {
  MultiplayerStage = 19;
  Nof_Player_In_Game = Nof_Linked_Player = 2;
  // The link's start and the last overrun are both put long past, so that only the waiting bytes
  // decide the interval.
  Link_Start_Time = clock_now() - 2000;
  Tx_Overrun_Time = clock_now() - 2000;
  Game_Frame_Interval = 100;
  update_link_statistics();
  EXPECT_EQ(Game_Frame_Interval, 98u);   // nothing waits: it shrinks
  set_clock(clock_now() + 91);
  update_link_statistics();
  EXPECT_EQ(Game_Frame_Interval, 98u);   // at most once every 92 ticks
  // 91 + 1 = 92 ticks since the last change, so the interval may move again, by 2 as before.
  set_clock(clock_now() + 1);
  alloc_tx_packet(20, 50);
  update_link_statistics();
  EXPECT_EQ(Game_Frame_Interval, 100u);  // 87 bytes wait: it grows
  set_clock(clock_now() + 92);
  Link_Start_Time = clock_now() - 100;
  update_link_statistics();
  EXPECT_EQ(Game_Frame_Interval, 364u);  // the link's first 455 ticks
}

}  // namespace
