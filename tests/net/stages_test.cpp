// The election, the stage machine and the game-start handshake, with
// scripted peers on the in-memory link and a clock the test moves.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/lefile.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "net/link.h"
#include "net/multiplayer.h"
#include "net/protocol.h"
#include "support/log_file.h"
#include "support/net_peer.h"
#include "support/recorder.h"
#include "support/scratch_dir.h"
#include "support/world_builder.h"
#include "world/menu3d.h"
#include "world/objects.h"
#include "world/slots.h"

namespace {

// True when at least one packet has the given type; its place, its payload and how often it occurs
// do not matter. An empty list gives false, so an expected packet that was never sent fails the
// check.
bool has_type(const std::vector<Sent_Packet> &v, i32 type) {
  return std::any_of(v.begin(), v.end(), [&](const Sent_Packet &p) { return p.Type == type; });
}
i32 count_type(const std::vector<Sent_Packet> &v, i32 type) {
  return static_cast<i32>(std::count_if(v.begin(), v.end(), [&](const Sent_Packet &p) { return p.Type == type; }));
}

// Fixture for code that keeps its state in globals: each test sets up players, world and stage
// itself, and the fixture puts the shared values back afterwards.
struct Stages : ::testing::Test {
  Service_Recorder rec;
  i32 saved_state = 0;
  void SetUp() override { saved_state = Background_Loop_State.load(); }
  // Runs after a failed ASSERT too, so a stage or clock left by one test does not reach the next.
  // Tests that loop over net_env_start have already called net_env_finish once by then, so it has
  // to bear a second call.
  void TearDown() override {
    Background_Loop_State = saved_state;
    Net_Game_State = 0;
    Seconds_Since_Start = 0;
    wb_reset_world();
    for (Type_Object_Row &row : Type_Object_List) row.Count = 0;
    net_env_finish();
  }
  // One turn of the task, six ticks on.
  static void turn() {
    // The clock moves before the frame runs, so the frame already sees the new time.
    set_clock(clock_now() + 6);
    multiplayer_frame();
  }
  // Stops at the last turn that does not pass the tick, leaving the clock on it or up to five
  // ticks short. The caller's next turn() is then the first one beyond it.
  static void turns_until(u32 tick) {
    while (clock_now() + 6 <= tick) turn();
  }
  // A ring emptied by hand: everything queued counts as sent.
  static std::vector<Sent_Packet> drain() {
    // Copied before the reset, which would otherwise lose the packets. This serves tests that call
    // the election code directly, without a turn that would send the queue.
    std::vector<Sent_Packet> q = queued_packets();
    reset_tx_ring();
    return q;
  }
  // Fills in a player as if just heard from: Last_Seen is the present tick, so the silence limit
  // counts from here. Stage, time and vote are zero; a test that needs other values must set them
  // after this call.
  static void make_player(i32 p, bool ready, bool in_game) {
    Player_Record &r = Player[p];
    r.Valid = r.Present = 1;
    r.Ready = ready;
    r.In_Game = in_game;
    r.Last_Seen = clock_now();
    r.Mis_Stg = r.Time = r.Current = 0;
    snprintf(r.Name, sizeof r.Name, "P%ld", (long)p);
  }
  // Two ships, one per fleet 0 and 1, and a rock.
  static void small_world() {
    // The order of additions matters: the ships become objects 2 and 3 and the rock object 4, and
    // the tests use these numbers directly. Object 2 belongs to fleet 0, object 3 to fleet 1.
    wb_reset_world();
    First_System_Object = 2;
    for (i32 f = 0; f < 2; f++) {
      i32 s = wb_add_object(1, 0, 151);
      Object_Class[s] = 6;
      // Only as a root unit of its fleet can a ship be taken as a player's ship in the start
      // tests.
      Object_Parent[s] = ROOT_PARENT;
      Object_Active[s] = 1;
      Object_Fleet_No[s] = static_cast<u8>(f);
      Object_Max_Turn_Angle[s] = 100;
    }
    i32 rock = wb_add_object(1, 0, 14);
    Object_Active[rock] = 1;
    // The lists below are filled by appending at Count, so a count left over from earlier would
    // leave stale objects in front of the new ones.
    for (Type_Object_Row &row : Type_Object_List) row.Count = 0;
    for (i32 o = 2; o < 5; o++) {
      Type_Object_Row &row = Type_Object_List[Object_Type_No[o]];
      row.Object[row.Count++] = static_cast<u32>(o);
    }
  }
  // Builds one 155-byte object record, zero except for the fields set here: the message number
  // little-endian in bytes 1 to 4, the object number, its type and the owning player. The object
  // number is cut to one byte, so this works only for objects below 256.
  static std::vector<u8> ship_record(i32 o, u32 id, u8 owner) {
    std::vector<u8> r(155, 0);
    r[0] = 33;
    put_le_u32(&r[1], id);
    r[5] = static_cast<u8>(o);
    r[7] = static_cast<u8>(Object_Type_No[o]);
    r[34] = owner;
    r[35] = 1;
    return r;
  }
};

TEST_F(Stages, AloneTheMachineHostsAfter2731Ticks) {
  net_env_start(0, 3);
  // A turn adds six ticks before it runs, so this is the time at which the first turn starts the
  // election, not the present time.
  const u32 start = clock_now() + 6;
  turn();   // state 0 to 1: the election begins
  EXPECT_EQ(Master_Determination_State, 1u);
  // 2730 is 455 turns of six ticks, so the clock lands exactly on start + 2730, the last tick
  // before the limit. The next turn comes at start + 2736.
  turns_until(start + 2730);
  EXPECT_EQ(Master_Determination_State, 1u);
  // Player numbers run from 0 to 15, so 16 stands for no master yet.
  EXPECT_EQ(Master_Player, 16u);
  turn();
  EXPECT_EQ(Master_Determination_State, 5u);
  EXPECT_EQ(Master_Player, 0u);
  // It asked every 274 ticks meanwhile, and logged its mastership.
  EXPECT_GE(count_type(take_sent_packets(), MSG_IS_THERE_ANY_PLAYER), 9);
}

TEST_F(Stages, AJoiningMachineTakesTheAnnouncedMaster) {
  // This machine is player 1 here, so the master announced below is another one.
  net_env_start(1, 2);
  turn();
  turn();
  EXPECT_EQ(MultiplayerStage, 1);
  std::vector<u8> yes;
  put32(yes, 5);
  put32(yes, 0);
  // Queued before the turn, since it is the turn that receives it. Player 0 is not set up with
  // make_player; the announcement has to leave it valid.
  peer_send(0, peer_packet(0, MSG_YES_THE_MASTER_IS, yes));
  turn();
  EXPECT_EQ(Master_Player, 0u);
  EXPECT_EQ(Player[0].Valid, 1);
  // Stage 2 announces the player; the master's record about it, answering
  // its request, moves it to the menus.
  turn();
  EXPECT_EQ(MultiplayerStage, 2);
  EXPECT_TRUE(has_type(take_sent_packets(), MSG_NEW_PLAYER));
  // Built only after the turn that sent the request, because the record must carry the number then
  // held in Request_Id.
  peer_send(0, peer_packet(0, MSG_PLAYER_INFO, master_record_answering(Request_Id, "Me")));
  turn();
  EXPECT_EQ(MultiplayerStage, 3);
  EXPECT_EQ(Answered_Request_Id, Request_Id);
}

// Each round starts in state 3, past the search for players, and checks the two halves of a vote:
// this machine's choice, then the agreement. In the first case both are in stage 3 and 300 beats
// 120, so player 2 is chosen.
TEST_F(Stages, TheLongestGameWinsThenTheLowestNumber) {
  struct Case {
    i32 my_stage, my_time, their_stage, their_time, chosen;
  } cases[] = {
      {3, 120, 3, 300, 2},
      {3, 300, 3, 120, 0},
      {3, 200, 3, 200, 0},   // a full tie: the lower number
      {0, 0, 3, 5, 2},
      {3, 5, -1, -1, 0},     // no values yet: never chosen
  };
  for (const Case &c : cases) {
    net_env_start(0, 3);
    make_player(2, false, false);
    // What the presence records said.
    Player[2].Mis_Stg = c.their_stage;
    Player[2].Time = c.their_time;
    // This machine's own side of the comparison comes from the running game's globals, not from
    // its player record.
    Net_Game_State = c.my_stage;
    Seconds_Since_Start = static_cast<u32>(c.my_time);
    Master_Determination_State = 3;
    determine_master();
    EXPECT_EQ(Master_Determination_State, 4u);
    // A machine's vote is kept in the Current field of its own player record.
    EXPECT_EQ(Player[0].Current, c.chosen) << c.my_time << " " << c.their_time;
    EXPECT_TRUE(has_type(drain(), MSG_REQUEST_MASTER_INFO));
    // The other's answer with the same vote settles it.
    std::vector<u8> info;
    put_name(info, "Two");
    info.push_back(0);
    info.push_back(3);
    put32(info, 7);
    // The last byte is the sender's vote, here equal to this machine's.
    info.push_back(static_cast<u8>(c.chosen));
    peer_send(2, peer_packet(2, MSG_MASTER_INFO, info));
    // The packet must be taken in before the next step of the election. The clock stands still
    // here, so it is the matching vote that settles it and not the end of the waiting time.
    receive_now();
    determine_master();
    EXPECT_EQ(Master_Determination_State, 5u);
    EXPECT_EQ(Master_Player, static_cast<u32>(c.chosen)) << c.my_time << " " << c.their_time;
    net_env_finish();
  }
}

TEST_F(Stages, AnUnansweredVoteIsWaitedFor4095Ticks) {
  net_env_start(0, 3);
  make_player(2, false, false);
  Master_Determination_State = 3;
  const u32 start = clock_now();
  determine_master();
  // Starting the vote overwrites the 0 from make_player with -1, no vote yet. A 0 left there would
  // read as a vote for player 0.
  EXPECT_EQ(Player[2].Current, -1);
  // Exactly 4095 ticks still count as waiting; 4096 is the first tick at which this machine goes
  // on with its own choice, player 0.
  set_clock(start + 4095);
  determine_master();
  EXPECT_EQ(Master_Determination_State, 4u);
  set_clock(start + 4096);
  determine_master();
  EXPECT_EQ(Master_Determination_State, 5u);
  EXPECT_EQ(Master_Player, 0u);
}

TEST_F(Stages, AVoteForAnotherMasterStartsOver) {
  net_env_start(0, 3);
  make_player(2, false, false);
  Master_Determination_State = 3;
  determine_master();
  // Empties the queue of the first vote's packets, so that the last check sees only what the
  // disagreement sends.
  drain();
  Player[2].Mis_Stg = 0;
  Player[2].Time = 0;
  Player[2].Current = 2;   // it wants itself, this machine chose 0
  // The other's vote is written after the first call because that call clears it. With 2 against
  // this machine's 0, neither is taken and the state goes back to 2.
  determine_master();
  EXPECT_EQ(Master_Determination_State, 2u);
  EXPECT_TRUE(has_type(drain(), MSG_REQUEST_NEW_MASTER));
}

TEST_F(Stages, WithoutANetworkTheGameStartsAtOnce) {
  net_env_start(0, 2);
  // The link is taken away again after the environment has been set up, which leaves the machine
  // alone with no election to wait for.
  use_memory_link(0);
  Network_Mode = 0;
  small_world();
  Background_Loop_State = 28;
  MultiplayerStage = 3;
  // A single call goes all the way from stage 3 to play, with no turns and no packets from others.
  // It also gives the ship, object 2, to player 0.
  resynchronize();
  EXPECT_EQ(Background_Loop_State.load(), 27);
  EXPECT_EQ(MultiplayerStage, 19);
  EXPECT_EQ(Net_Game_State, 3);
  EXPECT_EQ(Player[0].In_Game, 1u);
  EXPECT_EQ(Object_Player_No[2], 0);
  EXPECT_EQ(Object_Net_Flag[2], 1);
  // Outside play and its preparation nothing happens.
  Background_Loop_State = 5;
  // Put back to 3, since the first half left it at 19 and an unchanged value would prove nothing.
  MultiplayerStage = 3;
  resynchronize();
  EXPECT_EQ(MultiplayerStage, 3);
}

// Follows the master through the start: stage 10 collects the players' ships, 12 waits for their
// first frames and 19 is play. Player 1 begins ready but not in the game, and enters only with an
// accepted ship.
TEST_F(Stages, TheMastersGameStart) {
  net_env_start(0, 2);
  small_world();
  Master_Determination_State = 5;
  Master_Player = 0;
  make_player(1, true, false);
  Player[1].Fleet = 1;
  Player[0].Fleet = 0;
  Player[0].Ship = 2;
  Background_Loop_State = 28;
  resynchronize();
  EXPECT_EQ(MultiplayerStage, 10);
  turn();
  EXPECT_TRUE(has_type(take_sent_packets(), MSG_REQUEST_PLAYER_OBJECT));
  // A ship of another fleet: refused.
  peer_send(1, peer_packet(1, MSG_PLAYER_OBJECT_UPDATE, ship_record(2, 96, 1)));
  // Object 2 belongs to fleet 0 while player 1 holds fleet 1. The owner byte naming player 1 does
  // not help, and the player stays out of the game.
  turn();
  EXPECT_EQ(Player[1].In_Game, 0u);
  EXPECT_TRUE(has_type(take_sent_packets(), MSG_FLEET_POST_NOT_RESERVED));
  // The player's ship, a root unit of its fleet: taken, confirmed.
  peer_send(1, peer_packet(1, MSG_PLAYER_OBJECT_UPDATE, ship_record(3, 96, 1)));
  turn();
  EXPECT_EQ(Player[1].In_Game, 1u);
  EXPECT_EQ(Player[1].Ship, 3u);
  // Shared out (each its ship), then the world, then the players.
  for (i32 k = 0; k < 4 && MultiplayerStage != 12; k++) turn();
  // The loop above allows up to four turns and stops as soon as the stage is reached, so the exact
  // number of turns is left open.
  EXPECT_EQ(MultiplayerStage, 12);
  EXPECT_EQ(Object_Player_No[2], 0);
  EXPECT_EQ(Object_Player_No[3], 1);
  std::vector<Sent_Packet> sent = take_sent_packets();
  EXPECT_TRUE(has_type(sent, MSG_PLAYER_OBJECT_CONFIRM));
  EXPECT_TRUE(has_type(sent, MSG_ALL_OBJECT_UPDATE));
  // One record for every player number, including the fourteen that nobody uses; a joining player
  // waits for all sixteen.
  EXPECT_EQ(count_type(sent, MSG_PLAYER_INFO), 16);
  // The player's first frame: play.
  peer_send(1, peer_packet(1, MSG_GAME_FRAME, {36}));
  turn();
  turn();
  EXPECT_EQ(MultiplayerStage, 19);
  EXPECT_EQ(Net_Game_State, 3);
}

// The other side of the same handshake: a player that is not the master goes through stages 14 to
// 18, each left only when the master's matching packet arrives.
TEST_F(Stages, APlayersGameStart) {
  net_env_start(1, 2);
  small_world();
  Master_Determination_State = 5;
  Master_Player = 0;
  make_player(0, true, true);
  Player[1].Fleet = 1;
  Player[1].Ship = 3;
  Background_Loop_State = 28;
  resynchronize();
  EXPECT_EQ(MultiplayerStage, 14);
  turn();
  EXPECT_TRUE(has_type(take_sent_packets(), MSG_REQUEST_MASTER_TO_PLAY));
  peer_send(0, peer_packet(0, MSG_REQUEST_PLAYER_OBJECT, {}));
  turn();
  EXPECT_EQ(MultiplayerStage, 15);
  turn();
  std::vector<Sent_Packet> sent = take_sent_packets();
  ASSERT_TRUE(has_type(sent, MSG_PLAYER_OBJECT_UPDATE));
  // Read after the ship was sent, so that the confirmation below carries the number of that very
  // request.
  const u32 id = Request_Id;
  std::vector<u8> confirm;
  put32(confirm, id);
  confirm.push_back(1);
  peer_send(0, peer_packet(0, MSG_PLAYER_OBJECT_CONFIRM, confirm));
  turn();
  EXPECT_EQ(MultiplayerStage, 16);
  // The waiting screen's menu scene puts its objects after the world's:
  // this machine's own, not waited for.
  Menu3d_Active = 1;
  // Taken before the two additions, so it marks where the world's objects end and the menu's
  // begin.
  Menu3d_Saved_Nof_Object = static_cast<i32>(Nof_Universe_Object);
  wb_add_object(1, 0, 14);
  wb_add_object(1, 0, 14);
  // The world: every object once.
  std::vector<u8> world;
  for (i32 o = 2; o < 5; o++) {
    std::vector<u8> r = ship_record(o, 0, o == 3 ? 1 : 0);
    world.insert(world.end(), r.begin(), r.begin() + (o == 4 ? 155 : 155));
    // Sends the front record once a second one stands behind it. Object 2 alone makes 155 bytes
    // and waits; with object 3 there are 310, so 2 goes out and 3 stays; object 4 pushes out 3.
    // The last one is left for the send after the loop.
    if (world.size() > 155) {
      peer_send(0, peer_packet(0, MSG_ALL_OBJECT_UPDATE, std::vector<u8>(world.begin(), world.begin() + 155)));
      world.erase(world.begin(), world.begin() + 155);
    }
  }
  peer_send(0, peer_packet(0, MSG_ALL_OBJECT_UPDATE, world));
  turn();
  EXPECT_EQ(MultiplayerStage, 17);
  Menu3d_Active = 0;
  // Drops the two menu objects again, leaving the world's own count for the steps that follow.
  Nof_Universe_Object = static_cast<u32>(Menu3d_Saved_Nof_Object);
  // The players, all sixteen records.
  for (i32 p = 0; p < 16; p++) {
    // Only players 0 and 1 are valid, but the empty records count as well. Byte 5 holds the player
    // number, after the flag and the 32-bit request number, which is 0 because these answer no
    // request.
    std::vector<u8> info = {static_cast<u8>(p < 2)};
    put32(info, 0);
    info.insert(info.end(), {static_cast<u8>(p), static_cast<u8>(p < 2), static_cast<u8>(p < 2),
                             static_cast<u8>(p == 1 ? 1 : 0), 0});
    // The ships given here match the world: object 2 for the master, object 3 for this machine.
    put16(info, static_cast<u16>(p == 1 ? 3 : p == 0 ? 2 : 0));
    put_name(info, p < 2 ? "P" : "");
    info.insert(info.end(), {0, 0});
    peer_send(0, peer_packet(0, MSG_PLAYER_INFO, info));
  }
  turn();
  EXPECT_EQ(MultiplayerStage, 18);
  // Its own frames, then the master's first one.
  set_clock(clock_now() + 400);
  // The clock has moved on by 406 ticks in all, enough for this machine's own frame to be due
  // while it still waits for the master's.
  turn();
  EXPECT_TRUE(has_type(take_sent_packets(), MSG_GAME_FRAME));
  peer_send(0, peer_packet(0, MSG_GAME_FRAME, {36}));
  turn();
  EXPECT_EQ(MultiplayerStage, 19);
  EXPECT_EQ(Net_Game_State, 3);
}

// Two separate limits run for player 2: one on its game frames, which brings the start handshake
// back, and one on any sign of life, which removes it.
TEST_F(Stages, SilentPlayersAreResynchronisedThenDropped) {
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.enter("kvnetsilent"));
  net_env_start(0, 3);
  small_world();
  Master_Determination_State = 5;
  Master_Player = 0;
  make_player(2, true, true);
  recompute();
  Background_Loop_State = 28;
  MultiplayerStage = 19;
  Net_Game_State = 3;
  const u32 heard = clock_now();
  Player[2].Last_Game_Frame_Time = heard;
  // Presence keeps it known, frames stop.
  set_clock(heard + 4186);
  // Refreshed so that only the missing frames can be the cause of what follows.
  Player[2].Last_Seen = clock_now();
  multiplayer_send();
  EXPECT_EQ(MultiplayerStage, 19);
  // 4186 ticks without a frame are still accepted; at 4187 the master returns from play to stage
  // 10.
  set_clock(heard + 4187);
  multiplayer_send();
  EXPECT_EQ(MultiplayerStage, 10);
  // Silence for 5461 ticks drops it.
  Player[2].Last_Seen = heard;
  // Last_Seen was set back to the first tick, so 5460 is the last tick at which the player is kept
  // and 5461 drops it from both the list and the game.
  set_clock(heard + 5460);
  multiplayer_send();
  EXPECT_EQ(Player[2].Valid, 1);
  set_clock(heard + 5461);
  multiplayer_send();
  EXPECT_EQ(Player[2].Valid, 0);
  EXPECT_EQ(Player[2].In_Game, 0u);
  EXPECT_NE(read_log_file().find("net: player 2 silent\n"), std::string::npos);
  dir.leave();
}

TEST_F(Stages, TheMasterLeavingStartsAnElection) {
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.enter("kvnetquit"));
  for (i32 type : {MSG_QUITTING_PROGRAM, MSG_QUITTING_GAME}) {
    net_env_start(1, 3);
    Master_Determination_State = 5;
    Master_Player = 0;
    make_player(0, true, true);
    make_player(2, true, true);
    peer_send(0, peer_packet(0, type, {}));
    receive_now();
    // State 3 goes straight to the vote among the known players, without searching for them again.
    EXPECT_EQ(Master_Determination_State, 3u) << type;
    EXPECT_EQ(Player[0].Ready, 0u) << type;
    EXPECT_EQ(Player[0].In_Game, 0u) << type;
    net_env_finish();
  }
  EXPECT_NE(read_log_file().find("net: player 0 quits\n"), std::string::npos);
  dir.leave();
}

TEST_F(Stages, PresenceFromASecondMasterRestartsTheElection) {
  net_env_start(1, 3);
  Master_Determination_State = 5;
  Master_Player = 0;
  // The acceptance time decides how a rival claim is treated, so it is set to the present tick.
  Master_Accept_Time = clock_now();
  make_player(0, true, true);
  make_player(2, true, true);
  const std::vector<u8> presence = {0, 3, 0, 0, 0, 0, 2};
  // From the master: as it should be.
  set_clock(clock_now() + 456);
  peer_send(0, peer_packet(0, MSG_I_AM_THE_MASTER, presence));
  receive_now();
  EXPECT_EQ(Master_Determination_State, 5u);
  // Another claims mastership: soon after the acceptance nothing, later a
  // new election.
  Master_Accept_Time = clock_now();
  // The claim arrives zero ticks after the acceptance and is passed over; the same claim 456 ticks
  // later is not. The first packet is used up by then, so it has to be sent again.
  peer_send(2, peer_packet(2, MSG_I_AM_THE_MASTER, presence));
  receive_now();
  EXPECT_EQ(Master_Determination_State, 5u);
  set_clock(clock_now() + 456);
  peer_send(2, peer_packet(2, MSG_I_AM_THE_MASTER, presence));
  receive_now();
  EXPECT_EQ(Master_Determination_State, 3u);
}

TEST_F(Stages, TheMastersRecordOfThisMachineAnsweringItsRequestIsTaken) {
  net_env_start(1, 2);
  Master_Determination_State = 5;
  Master_Player = 0;
  make_player(0, true, true);
  // Gives Request_Id a number other than 0, so that a record answering the request differs from
  // one answering none.
  new_message_id();
  auto record = [](u32 id) {
    std::vector<u8> info = {1};
    put32(info, id);
    info.insert(info.end(), {1, 0, 1, 3, 0});
    put16(info, 0);
    put_name(info, "Me");
    info.insert(info.end(), {0, 0});
    return info;
  };
  // Stage 6 takes only the record that carries the request's number, stage 7 takes one with 0, and
  // stage 3 refuses even the matching number.
  for (auto [stage, id, taken] : {std::tuple{6, Request_Id, true}, {6, 0u, false}, {7, 0u, true}, {3, Request_Id, false}}) {
    Player[1].Ready = 0;
    // Fleet 9 and not ready differ from the record's fleet 3 and ready, so a refused record shows
    // as unchanged.
    Player[1].Fleet = 9;
    MultiplayerStage = stage;
    peer_send(0, peer_packet(0, MSG_PLAYER_INFO, record(id)));
    receive_now();
    EXPECT_EQ(Player[1].Fleet == 3, taken) << stage << " " << id;
    EXPECT_EQ(Player[1].Ready == 1, taken) << stage << " " << id;
  }
  // From another player, nothing but the time and the counts.
  make_player(0, true, true);
  Master_Player = 0;
  Player[1].Fleet = 9;
  MultiplayerStage = 7;
  peer_send(0, peer_packet(0, MSG_PLAYER_INFO, record(0)));
  receive_now();
  Master_Player = 1;   // now the sender is not the master
  Player[1].Fleet = 9;
  // Cleared so that a new value proves the record was handled, even though its fleet was not
  // taken.
  Player[1].Info_Time = 0;
  peer_send(0, peer_packet(0, MSG_PLAYER_INFO, record(Request_Id)));
  receive_now();
  EXPECT_EQ(Player[1].Fleet, 9u);
  EXPECT_NE(Player[1].Info_Time, 0u);
}

TEST_F(Stages, IdentifiersCountsAndRecords) {
  net_env_start(0, 4);
  rec.clear();   // the link's own notice when it opened
  // Numbers go up in steps of 32 and pass over 0, which marks a record that answers no request,
  // and 31, which Answered_Request_Id holds before any answer.
  EXPECT_EQ(new_message_id(), 32u);
  EXPECT_EQ(Answered_Request_Id, 31u);
  Request_Id = 0xFFFFFFE0u;   // the next would be 0, then 31 is skipped too
  EXPECT_EQ(new_message_id(), 32u);
  Request_Id = 0xFFFFFFFFu;   // +32 gives 31: once more
  EXPECT_EQ(new_message_id(), 63u);
  // The records come in player order, and the 77 given here appears in none of them: their number
  // field stays 0.
  prepare_all_player_info(16, 77);
  std::vector<Sent_Packet> q = drain();
  ASSERT_EQ(q.size(), 16u);
  for (i32 p = 0; p < 16; p++) {
    EXPECT_EQ(q[p].Type, MSG_PLAYER_INFO);
    EXPECT_EQ(q[p].Payload[5], p);
    EXPECT_EQ(get_le_u32(&q[p].Payload[1]), 0u);
  }
  make_player(1, false, true);
  make_player(2, false, false);
  Player[0].In_Game = 0;
  Player[1].Present = 0;
  Player[3].Present = 1;
  snprintf(Player[3].Name, sizeof Player[3].Name, "Gone");
  // A message comes where Valid and Present differ: player 1 is valid but not yet present, player
  // 3 present but no longer valid. Player 2 has both and stays silent, which makes two lines.
  recompute();
  EXPECT_EQ(Nof_Linked_Player, 3u);
  EXPECT_EQ(Nof_Player_In_Game, 1u);
  auto lines = rec.calls_of("show_system_message");
  ASSERT_EQ(lines.size(), 2u);
}

}  // namespace
