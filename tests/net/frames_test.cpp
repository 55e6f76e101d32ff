// Game frames and object updates: which event an object's change makes,
// how packets fill, what a receiver applies and how it corrects a remote
// object's position.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/lefile.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "net/protocol.h"
#include "support/net_peer.h"
#include "support/world_builder.h"
#include "world/objects.h"
#include "world/strategies.h"

namespace {

// This machine is player 1 of 3 in play under master 0; object 2 is its
// own ship, 3 player 2's, 4 the master's, 5 a planet, 6 a station, 7 a shot, 8 dust.
struct Frames : ::testing::Test {
  void SetUp() override {
    net_env_start(1, 3);
    wb_reset_world();
    First_System_Object = 2;
    for (i32 k = 0; k < 3; k++) {
      i32 o = wb_add_object(1, 0, 151);
      Object_Active[o] = 1;
      Object_Parent[o] = ROOT_PARENT;
      Object_Class[o] = 6;
      Object_Max_Turn_Angle[o] = 100;
      Object_Max_Speed[o] = 1000;
      Object_Player_No[o] = static_cast<u8>(k == 0 ? 1 : k == 1 ? 2 : 0);
    }
    wb_add_object(1, 0, 6);
    wb_add_object(1, 0, 32);
    i32 shot = wb_add_object(1, 0, 60);
    Object_Class[shot] = 9;
    wb_add_object(1, 0, 130);   // a generator's copy
    net_env_play(0, {0, 1, 2});
  }
  void TearDown() override {
    wb_reset_world();
    net_env_finish();
  }
  // The event codes of the queued frame packets, in order.
  static std::vector<i32> queued_events() {
    std::vector<i32> out;
    for (const Sent_Packet &p : queued_packets()) {
      if (p.Type != MSG_GAME_FRAME) continue;
      for (size_t at = 0; at < p.Payload.size() && p.Payload[at] != 67;) {
        const i32 e = p.Payload[at];
        out.push_back(e);
        static const i32 sizes[] = {1, 61, 29, 19, 11, 7, 7, 5, 0, 4, 6, 9, 7, 5, 3, 0, 11, 5};
        at += static_cast<size_t>(sizes[e - 36]);
      }
    }
    reset_tx_ring();
    close_open_packets();
    return out;
  }
};

TEST_F(Frames, AnObjectsChangeChoosesItsEvent) {
  const i32 o = 2;
  queue_object_motion_event(o);   // never sent in full: full motion
  const u32 stamped = clock_now();
  EXPECT_EQ(queued_events(), std::vector<i32>{38});
  EXPECT_EQ(static_cast<u32>(Object_Net_Value_1[o]), stamped);
  struct Step {
    const char *what;
    std::function<void()> change;
    i32 event;
    bool restamps;
  } steps[] = {
      {"nothing", [] {}, -1, false},
      {"the energy only", [] { Object_Energy[2] += 5; }, 40, false},
      {"the direction only", [] { Object_Desired_Yaw[2] += 100; }, 41, false},
      {"the energy and direction", [] { Object_Energy[2] += 5; Object_Desired_Pitch[2] += 3; }, 40, false},
      {"the position", [] { Write_Position[2][1] += 7; }, 39, false},
      {"position and energy", [] { Write_Position[2][1] += 7; Object_Energy[2]--; }, 38, true},
      {"the speed", [] { Object_Speed[2] = 40; }, 38, true},
      {"the target", [] { Object_Target[2] = 3; }, 38, true},
  };
  for (const Step &s : steps) {
    set_clock(clock_now() + 30);
    const i32 before = Object_Net_Value_1[o];
    s.change();
    queue_object_motion_event(o);
    std::vector<i32> events = queued_events();
    if (s.event < 0)
      EXPECT_TRUE(events.empty()) << s.what;
    else
      EXPECT_EQ(events, std::vector<i32>{s.event}) << s.what;
    EXPECT_EQ(Object_Net_Value_1[o] != before, s.restamps) << s.what;
  }
  // Nothing changes for 910 ticks: one full-motion event all the same.
  set_clock(static_cast<u32>(Object_Net_Value_1[o]) + 909);
  queue_object_motion_event(o);
  EXPECT_TRUE(queued_events().empty());
  set_clock(static_cast<u32>(Object_Net_Value_1[o]) + 910);
  queue_object_motion_event(o);
  EXPECT_EQ(queued_events(), std::vector<i32>{38});
}

TEST_F(Frames, PacketsFillTo239BytesAndEndWithC) {
  for (i32 k = 0; k < 9; k++) prepare_game_frame_data(38, 2, 0, 0);
  std::vector<Sent_Packet> q = queued_packets();
  ASSERT_EQ(q.size(), 2u);
  // Eight events of 29 bytes and the end mark; the ninth begins the next.
  EXPECT_EQ(q[0].Payload.size(), 8u * 29 + 1);
  EXPECT_EQ(q[0].Payload.back(), 67);
  EXPECT_EQ(q[1].Payload.size(), 29u + 1);
  EXPECT_EQ(Tx_Ring.Slot[Tx_Ring.Get].Length(), 7 + 8 * 29 + 1);
  // Object updates of another type start a packet of their own.
  close_open_packets();
  reset_tx_ring();
  prepare_object_update(MSG_ALL_OBJECT_UPDATE, 5, 0);
  prepare_object_update(MSG_IN_GAME_OBJECT_UPDATE, 3, 0);
  prepare_object_update(MSG_IN_GAME_OBJECT_UPDATE, 3, 0);
  q = queued_packets();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].Type, MSG_ALL_OBJECT_UPDATE);
  EXPECT_EQ(q[1].Payload.size(), 156u);
}

TEST_F(Frames, EachObjectGoesInItsKindOfRecord) {
  struct Case {
    i32 object;
    i32 type;       // the message
    i32 kind;       // 0: none
  } cases[] = {
      {5, MSG_ALL_OBJECT_UPDATE, 31},   // a planet is scenery
      {6, MSG_ALL_OBJECT_UPDATE, 32},   // a station is fixed
      {3, MSG_ALL_OBJECT_UPDATE, 33},
      {7, MSG_ALL_OBJECT_UPDATE, 0},    // a shot is not sent
      {8, MSG_ALL_OBJECT_UPDATE, 0},    // nor a generator's copy
      {5, MSG_PLAYER_OBJECT_UPDATE, 33},
      {6, MSG_IN_GAME_OBJECT_UPDATE, 33},
  };
  for (const Case &c : cases) {
    close_open_packets();
    reset_tx_ring();
    prepare_object_update(c.type, c.object, 0);
    std::vector<Sent_Packet> q = queued_packets();
    if (c.kind == 0) {
      EXPECT_TRUE(q.empty()) << c.object;
      continue;
    }
    ASSERT_EQ(q.size(), 1u) << c.object;
    EXPECT_EQ(q[0].Payload[0], c.kind) << c.object;
  }
  EXPECT_EQ(is_transient_object(7), 1);
  EXPECT_EQ(is_transient_object(8), 1);
  EXPECT_EQ(is_surrounding_object(5), 1);
}

TEST_F(Frames, AFrameAboutAnOwnShipResynchronisesAndLeavesItAlone) {
  std::vector<u8> e = {39, 2, 0};
  put32(e, 5000);
  put32(e, 0);
  put32(e, 0);
  put16(e, 1);
  put16(e, 2);
  Write_Position[2][0] = 10;
  peer_send(2, peer_packet(2, MSG_GAME_FRAME, e));
  receive_now();
  EXPECT_EQ(Object_Position[2][0], 10);
  EXPECT_EQ(Object_Desired_Pitch[2], 0);
  EXPECT_EQ(MultiplayerStage, 14);
  EXPECT_EQ(Background_Loop_State.load(), 27);
}

TEST_F(Frames, OnlyTheMachineThatRunsAnObjectSpeaksForIt) {
  // Player 2 about the master's object: skipped, no resynchronisation.
  std::vector<u8> e = {42, 4, 0, 9, 0, 0, 0};
  Object_Energy[4] = 50;
  peer_send(2, peer_packet(2, MSG_GAME_FRAME, e));
  receive_now();
  EXPECT_EQ(Object_Energy[4], 50);
  EXPECT_EQ(MultiplayerStage, 19);
  // A whole record for a third machine's object, in play: ignored.
  std::vector<u8> r(155, 0);
  r[0] = 33;
  r[5] = 4;
  r[7] = 151;
  r[34] = 2;
  put_le_i32(&r[90], 1);
  peer_send(2, peer_packet(2, MSG_IN_GAME_OBJECT_UPDATE, r));
  receive_now();
  EXPECT_EQ(Object_Energy[4], 50);
  EXPECT_EQ(Object_Player_No[4], 0);
  // The master about its own: taken.
  e[1] = 4;
  peer_send(0, peer_packet(0, MSG_GAME_FRAME, e));
  receive_now();
  EXPECT_EQ(Object_Energy[4], 9);
  EXPECT_EQ(Bad_Packets, 0u);
}

TEST_F(Frames, ARemotePositionIsCorrectedSmoothlyOrTakenAtOnce) {
  const i32 o = 3;
  for (i32 k = 0; k < 3; k++) Write_Position[o][k] = 100;
  // 2,000,000 away (sum of the axes): placed there.
  const i32 far[3] = {1000100, 600100, 400100};
  Object_Net_Velocity[o][0] = 5;
  correct_object_position(o, far);
  EXPECT_EQ(Object_Position[o][0], 1000100);
  EXPECT_EQ(Object_Position[o][2], 400100);
  EXPECT_EQ(Object_Net_Velocity[o][0], 0);
  EXPECT_EQ(Object_Net_Hold[o], 0);
  // 1,200 away with frames every 91 ticks: T = 113, spread over 113 / 6
  // steps of 6 ticks.
  const i32 near[3] = {1000100 + 1200, 600100, 400100};
  correct_object_position(o, near);
  EXPECT_EQ(Object_Position[o][0], 1000100);
  EXPECT_EQ(Object_Net_Target_Velocity[o][0], 1200 * 6 / 113);
  EXPECT_EQ(Object_Net_Target_Velocity[o][1], 0);
  EXPECT_EQ(Object_Net_Hold[o], 18);
  // A slow object's correction is held to its speed, the largest axis first.
  Object_Max_Speed[o] = 10;
  Object_Desired_Speed[o] = 0;
  const i32 sideways[3] = {1000100 + 1200, 600100 - 600, 400100};
  correct_object_position(o, sideways);
  // (63, -31) scaled by 10 / 63 in 2.30, products rounded down.
  const i64 r = (i64{10} << 30) / 63;
  EXPECT_EQ(Object_Net_Target_Velocity[o][0], (63 * r) >> 30);
  EXPECT_EQ(Object_Net_Target_Velocity[o][1], (-31 * r) >> 30);
  // A hold keeps the object still for as long.
  hold_object_motion(o);
  EXPECT_EQ(Object_Net_Target_Velocity[o][0], 0);
  EXPECT_EQ(Object_Net_Hold[o], 18);
}

TEST_F(Frames, TheFrameIntervalOfEachSenderIsSmoothed) {
  Player[2].Game_Frame_Interval = 91;
  Player[2].Last_Game_Frame_Time = clock_now() - 171;
  peer_send(2, peer_packet(2, MSG_GAME_FRAME, {36}));
  receive_now();
  EXPECT_EQ(Player[2].Game_Frame_Interval, (7u * 91 + 171) / 8);
  EXPECT_EQ(Player[2].Last_Game_Frame_Time, clock_now());
  // Long silence: at most 364.
  Player[2].Last_Game_Frame_Time = clock_now() - 100000;
  peer_send(2, peer_packet(2, MSG_GAME_FRAME, {36}));
  receive_now();
  EXPECT_EQ(Player[2].Game_Frame_Interval, 364u);
  // In play, events without a frame's start leave it.
  set_clock(clock_now() + 50);
  peer_send(2, peer_packet(2, MSG_GAME_FRAME, {42, 3, 0, 1, 0, 0, 0}));
  receive_now();
  EXPECT_EQ(Player[2].Last_Game_Frame_Time, clock_now() - 50);
}

TEST_F(Frames, TheCollectorSendsOwnMovingObjects) {
  Player_Object = 2;
  Object_Strategy[6] = STRATEGY_HOMING_WEAPON;
  Object_Active[6] = 1;
  Object_Player_No[6] = 1;
  Object_Max_Turn_Angle[6] = 10;
  collect_game_frame_events();
  // The frame's start, the own ship, the own station flying a route.
  EXPECT_EQ(queued_events(), (std::vector<i32>{36, 37, 38}));
  Player_Object = 0;
}

}  // namespace
