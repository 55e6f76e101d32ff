// Every value a peer sends is checked before it is used: short payloads,
// numbers out of their ranges, texts, records that run past the packet.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/lefile.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "net/multiplayer.h"
#include "net/protocol.h"
#include "support/log_file.h"
#include "support/net_peer.h"
#include "support/recorder.h"
#include "support/scratch_dir.h"
#include "support/world_builder.h"
#include "ui/pilot.h"
#include "world/objects.h"

namespace {

// This machine is player 1 of 4, in play under master 0; player 2 plays
// too. Objects 2 (player 2's ship), 3 (this machine's) and 4 (the
// master's).
struct PeerChecks : ::testing::Test {
  Service_Recorder rec;
  i32 theirs = 0, mine = 0, masters = 0;
  void SetUp() override {
    net_env_start(1, 4);
    wb_reset_world();
    // The first object added gets this number, so theirs, mine and masters become 2, 3 and 4. The
    // payloads below use those numbers directly, so the order of the three calls matters.
    First_System_Object = 2;
    theirs = wb_add_object(1, 0, 151);
    mine = wb_add_object(1, 0, 151);
    masters = wb_add_object(1, 0, 151);
    for (i32 o : {theirs, mine, masters}) {
      Object_Active[o] = 1;
      Object_Parent[o] = ROOT_PARENT;
      Object_Max_Turn_Angle[o] = 100;
    }
    Object_Player_No[theirs] = 2;
    Object_Player_No[mine] = 1;
    Object_Player_No[masters] = 0;
    // Player 3 has a place but does not play, so a test can tell from Player[3].Valid whether a
    // player info was taken.
    net_env_play(0, {0, 1, 2});
  }
  void TearDown() override {
    wb_reset_world();
    net_env_finish();
  }
  // Delivers one packet and returns how many bad ones it added: 1 when it was refused, 0 when it
  // was not counted. The difference is used so that earlier refusals do not matter.
  u32 bad_after(i32 from, i32 type, const std::vector<u8> &payload) {
    const u32 before = Bad_Packets;
    peer_send(from, peer_packet(from, type, payload));
    receive_now();
    return Bad_Packets - before;
  }
  // One event of a game frame: the code, the object number in two bytes, then the event's own
  // fields. The caller must give these fields in full, as nothing is padded here.
  static std::vector<u8> event(i32 code, i32 object, std::initializer_list<u8> rest) {
    std::vector<u8> v = {static_cast<u8>(code)};
    put16(v, static_cast<u16>(object));
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
  }
  // A whole record (kind 33) of the object as it is, with changes.
  static std::vector<u8> full_record(i32 o, std::function<void(std::vector<u8> &)> change) {
    // The record is 155 bytes long with the object at 5, its type at 7 and its owner at 34. Object
    // and type are written as single bytes, so the number must be below 256.
    std::vector<u8> r(155, 0);
    r[0] = 33;
    r[5] = static_cast<u8>(o);
    r[7] = static_cast<u8>(Object_Type_No[o]);
    r[34] = Object_Player_No[o];
    r[35] = 1;
    // Runs last, so a test can overwrite the correct values filled in above.
    change(r);
    return r;
  }
};

// Each payload is one byte too short and comes from the master, so the sender is no reason to
// refuse it. The bytes are 0xFF, so a field read in spite of the length would leave a visible
// trace.
TEST_F(PeerChecks, APayloadShorterThanItsLayoutIsCountedAndNotRead) {
  // The smallest payload of each type, from the layouts.
  const std::pair<i32, i32> layouts[] = {
      {3, 7},  {4, 7},   {6, 8},  {9, 18},  {10, 4},   {11, 23}, {13, 4},  {16, 85}, {17, 6}, {19, 6},
      {20, 25}, {26, 5}, {55, 180}, {58, 8}, {61, 100}, {63, 4}, {64, 2}, {65, 4}, {66, 4},
  };
  for (auto [type, size] : layouts) {
    EXPECT_EQ(Min_Payload_Size[type], size) << "type " << type;
    EXPECT_EQ(bad_after(0, type, std::vector<u8>(static_cast<size_t>(size - 1), 0xFF)), 1u) << "type " << type;
  }
  // Nothing of them was used: the sender's record and the scores stand.
  EXPECT_EQ(Player[0].Name[0], 0);
  EXPECT_EQ(Player[0].Score_Valid, 0);
  EXPECT_EQ(Player[0].Ready, 1u);
  EXPECT_EQ(Master_Player, 0u);
}

// Sends one bad value at a time and checks after each that it was counted once and changed
// nothing. At the end two of the messages are sent with values in range, to show that it was the
// value and not the shape that was refused.
TEST_F(PeerChecks, ValuesOutOfTheirRangesAreDroppedAndCounted) {
  // Builds the 25 bytes of a player info. Only the values under test are parameters; the rest is
  // fixed and acceptable.
  auto player_info = [](u8 player, u8 fleet, u16 ship) {
    std::vector<u8> v = {1};
    put32(v, 0);
    v.push_back(player);
    v.push_back(1);
    v.push_back(1);
    v.push_back(fleet);
    v.push_back(0);
    put16(v, ship);
    put_name(v, "Spoof");
    v.push_back(0);
    v.push_back(0);
    return v;
  };
  // Starts from a description that is in range throughout: the right format, 25000 credits, level
  // 3 and one lap. Each row then changes a single field, so that field alone is the reason for the
  // refusal.
  auto mission_info = [](std::function<void(u8 *)> change) {
    std::vector<u8> v(85, 0);
    const f32 format = 1.03f;
    memcpy(&v[4], &format, 4);
    put_le_u32(&v[9], 25000);
    put_le_u32(&v[25], 3);
    put_le_u32(&v[37], 1);
    change(v.data());
    return v;
  };
  std::vector<u8> one_master = {};
  // Players are numbered 0 to 15, so 16 is the first number that does not exist.
  put32(one_master, 16);
  std::vector<u8> high_scores(100, 0);
  put_le_u32(&high_scores[0], 30);
  // The stage is set before the packet arrives, since these messages belong to different stages.
  // Numbers written as raw bytes are little-endian: 0xBC, 0x02 is 700, 0x70, 0x17 is 6000, and
  // 0xFB, 0xFF is -5.
  struct Row {
    const char *what;
    i32 from, type, stage;
    std::vector<u8> payload;
  } rows[] = {
      {"player info about player 16", 0, 20, 19, player_info(16, 3, 0)},
      {"player info with fleet 16", 0, 20, 19, player_info(3, 16, 0)},
      {"player info with ship 1", 0, 20, 19, player_info(3, 3, 1)},
      {"player info with ship 5000", 0, 20, 19, player_info(3, 3, 5000)},
      {"the new master 16", 0, 13, 19, one_master},
      {"mission 30", 0, 16, 6, mission_info([](u8 *d) { d[8] = 30; })},
      {"credits 9,999", 0, 16, 6, mission_info([](u8 *d) { put_le_u32(d + 9, 9999); })},
      {"credits 100,000", 0, 16, 6, mission_info([](u8 *d) { put_le_u32(d + 9, 100000); })},
      {"style 4", 0, 16, 6, mission_info([](u8 *d) { put_le_u32(d + 17, 4); })},
      {"option 2", 0, 16, 6, mission_info([](u8 *d) { put_le_u32(d + 21, 2); })},
      {"level 11", 0, 16, 6, mission_info([](u8 *d) { put_le_u32(d + 25, 11); })},
      {"option 2 at +29", 0, 16, 6, mission_info([](u8 *d) { put_le_u32(d + 29, 2); })},
      {"option 2 at +33", 0, 16, 6, mission_info([](u8 *d) { put_le_u32(d + 33, 2); })},
      {"no laps", 0, 16, 6, mission_info([](u8 *d) { put_le_u32(d + 37, 0); })},
      {"100 laps", 0, 16, 6, mission_info([](u8 *d) { put_le_u32(d + 37, 100); })},
      {"an event about object 1", 2, 35, 19, event(42, 1, {1, 0, 0, 0})},
      {"an event about the object after the last", 2, 35, 19, event(42, 5, {1, 0, 0, 0})},
      {"full motion at target 9999", 2, 35, 19, [] {
         // The head of the event is 3 bytes. It is padded to its full 29, so the target at 27 is
         // refused for its value and not for a record cut short.
         std::vector<u8> e = event(38, 2, {});
         e.resize(29, 0);
         put_le_i16(&e[27], 9999);
         return e;
       }()},
      {"a weapon in slot 4", 2, 35, 19, event(45, 2, {4})},
      {"waypoint 700", 2, 35, 19, event(52, 2, {1, 1, 0, 0, 0, 0, 0xBC, 0x02})},
      {"removed by shooter 6000", 2, 35, 19, event(49, 2, {0x70, 0x17})},
      {"a hit by shooter -5", 2, 35, 19, event(46, 3, {0xFB, 0xFF, 9})},
      {"a whole record of type 179", 2, 29, 19, full_record(2, [](std::vector<u8> &r) { r[7] = 179; })},
      {"a whole record of owner 16", 2, 29, 19, full_record(2, [](std::vector<u8> &r) { r[34] = 16; })},
      {"a whole record at target 7000", 2, 29, 19,
       full_record(2, [](std::vector<u8> &r) { put_le_i32(&r[94], 7000); })},
      {"a whole record of strategy 51", 2, 29, 19, full_record(2, [](std::vector<u8> &r) { r[84] = 51; })},
      {"a scenery record of type 200", 0, 28, 18, {31, 4, 0, 200, 0, 1, 0, 0, 0}},
      {"a fixed record of strategy 99", 0, 28, 18, {32, 4, 0, 23, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 99}},
      {"high scores of mission 30", 2, 61, 19, high_scores},
      {"taunt 12", 2, 59, 19, {12}},
  };
  // Marker values that no row sends, so a change made by a refused event can be seen.
  const i32 energy = Object_Energy[theirs] = 777;
  const i32 position = Write_Position[theirs][0] = 1234;
  const u32 credits = Pilot.Credits;
  for (const Row &r : rows) {
    // Set for each row, as the rows do not share one stage.
    MultiplayerStage = r.stage;
    EXPECT_EQ(bad_after(r.from, r.type, r.payload), 1u) << r.what;
    // The first four rows would make player 3 or another player valid or alter it if they were
    // taken; player 3 is the one checked.
    EXPECT_EQ(Player[3].Valid, 0) << r.what;
    EXPECT_EQ(Master_Player, 0u) << r.what;
    EXPECT_EQ(Mission_Info_Time, 0u) << r.what;
    EXPECT_EQ(Pilot.Credits, credits) << r.what;
    EXPECT_EQ(Object_Energy[theirs], energy) << r.what;
    EXPECT_EQ(Object_Position[theirs][0], position) << r.what;
    EXPECT_EQ(Object_Active[theirs], 1) << r.what;
    EXPECT_EQ(Object_Type_No[theirs], 151) << r.what;
    EXPECT_EQ(Object_Type_No[masters], 151) << r.what;
    EXPECT_EQ(Object_Player_No[theirs], 2) << r.what;
  }
  // The same records in range are taken.
  MultiplayerStage = 19;
  // The same event as in the refused rows, now about an existing object: the four bytes after the
  // number become its energy, 5.
  EXPECT_EQ(bad_after(2, 35, event(42, 2, {5, 0, 0, 0})), 0u);
  EXPECT_EQ(Object_Energy[theirs], 5);
  // Ship 0 is accepted while ship 1 was refused above, with the same player and fleet.
  EXPECT_EQ(bad_after(0, 20, player_info(3, 3, 0)), 0u);
  EXPECT_EQ(Player[3].Valid, 1);
}

TEST_F(PeerChecks, TextsAreCutCleanedAndKeptAsData) {
  ScratchDir dir;
  // The test reads the log back at the end, so it works in a directory of its own. The ASSERT
  // stops it if that directory cannot be entered.
  ASSERT_NO_FATAL_FAILURE(dir.enter("kvnettext"));
  // A name of eleven bytes, one of them a control byte.
  std::vector<u8> info = {'A', 'b', '\n', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 0, 0, 0, 0, 0, 0, 0};
  peer_send(2, peer_packet(2, MSG_MASTER_INFO, info));
  receive_now();
  // The line feed became a blank and the eleventh letter, j, was dropped, which leaves ten letters
  // and room for the ending zero.
  EXPECT_STREQ(Player[2].Name, "Ab cdefghi");
  // A chat line of 80 characters with a format in it.
  std::string text = "%n%s%x\x01";
  // Makes the line far longer than the 59 characters that are kept.
  text += std::string(76, 'z');
  std::vector<u8> chat(text.begin(), text.end());
  chat.push_back(0);
  peer_send(2, peer_packet(2, MSG_CHAT, chat));
  receive_now();
  EXPECT_EQ(strlen(Chat_Line_Text), 59u);
  // The percent signs stay as they came, and the byte 0x01 after them became a blank.
  EXPECT_EQ(std::string(Chat_Line_Text, 7), "%n%s%x ");
  EXPECT_EQ(Chat_Line_Sender, 2u);
  // A text without its end: up to the payload's end.
  peer_send(2, peer_packet(2, MSG_SYSTEM, {'h', 'e', 'y'}));
  receive_now();
  EXPECT_STREQ(System_Line_Text, "hey");
  const std::string log = read_log_file();
  // The log shows the signs literally. If the text were used as a format, %s and %x would have
  // been replaced, and %n would write to memory. The name is the cleaned one from above.
  EXPECT_NE(log.find("net: chat Ab cdefghi: %n%s%x zzz"), std::string::npos) << log;
  EXPECT_NE(log.find("net: system hey\n"), std::string::npos) << log;
  // Cutting and cleaning a text does not count the packet as bad.
  EXPECT_EQ(Bad_Packets, 0u);
  dir.leave();
}

TEST_F(PeerChecks, RanksVotesAndTheFrameIntervalAreHeldToTheirRanges) {
  std::vector<u8> newcomer;
  put32(newcomer, 0);
  put_name(newcomer, "Three");
  put32(newcomer, 14);
  put32(newcomer, 13);
  peer_send(3, peer_packet(3, MSG_NEW_PLAYER, newcomer));
  receive_now();
  // 14 is out of range and becomes 0, while 13 is kept, so 13 is the highest rank.
  EXPECT_EQ(Player[3].Rank[0], 0u);
  EXPECT_EQ(Player[3].Rank[1], 13u);
  peer_send(3, peer_packet(3, MSG_I_AM_A_PLAYER, {0, 3, 1, 0, 0, 0, 200}));
  receive_now();
  // 200 is held at 16, one past the last player, so the vote names no real player.
  EXPECT_EQ(Player[3].Current, 16);
  peer_send(3, peer_packet(3, MSG_I_AM_A_PLAYER, {0, 3, 1, 0, 0, 0, 2}));
  receive_now();
  EXPECT_EQ(Player[3].Current, 2);
  // The interval only from the master, within 12..364.
  for (auto [from, value, held] : {std::tuple{0, 5u, 12u}, {0, 1000u, 364u}, {0, 200u, 200u}, {2, 50u, 200u}}) {
    // Event 53 carries the interval as a 32-bit number. From the master, 5 is raised to 12, 1000
    // lowered to 364 and 200 kept. The last case needs the one before it: player 2's 50 is
    // ignored, so 200 must still stand.
    std::vector<u8> e = {53};
    put32(e, value);
    peer_send(from, peer_packet(from, MSG_GAME_FRAME, e));
    receive_now();
    EXPECT_EQ(Game_Frame_Interval, held) << value;
  }
}

TEST_F(PeerChecks, ARecordThatWouldRunPastTheLengthEndsTheWalk) {
  // A direction event, then a whole-motion event cut short by the end of
  // the packet: the first is applied, the second is not read.
  std::vector<u8> d = event(41, 2, {0x10, 0, 0x20, 0});
  // Only 3 + 8 = 11 of the 29 bytes that a whole-motion event takes.
  std::vector<u8> cut = event(38, 2, {1, 2, 3, 4, 5, 6, 7, 8});
  d.insert(d.end(), cut.begin(), cut.end());
  // A known value, so that any speed taken from the cut event would show.
  Object_Desired_Speed[theirs] = 50;
  // A cut record ends the walk without counting the packet as bad, unlike a value out of range.
  EXPECT_EQ(bad_after(2, MSG_GAME_FRAME, d), 0u);
  EXPECT_EQ(Object_Desired_Pitch[theirs], 0x10);
  EXPECT_EQ(Object_Desired_Yaw[theirs], 0x20);
  EXPECT_EQ(Object_Desired_Speed[theirs], 50);
  // A whole record that begins 100 bytes before the end.
  std::vector<u8> updates(100, 0);
  updates[0] = 33;
  updates[5] = static_cast<u8>(theirs);
  EXPECT_EQ(bad_after(2, MSG_IN_GAME_OBJECT_UPDATE, updates), 0u);
  EXPECT_EQ(Object_Active[theirs], 1);
}

TEST_F(PeerChecks, APingEchoFromAheadOrLongAgoMeasuresNothing) {
  // The limit is 5460 ticks, 60 seconds at 91 a second; one tick more is ignored. A start 10 ticks
  // ahead would give a negative time, or a huge one in unsigned arithmetic, so it is ignored as
  // well.
  for (auto [start, measured] : {std::pair{clock_now() + 10, false}, {clock_now() - 5461, false},
                                 {clock_now() - 5460, true}, {clock_now() - 91, true}}) {
    // A value that no measured ping has, so an echo that was ignored leaves it in place.
    Player[2].Ping = -1;
    std::vector<u8> echo;
    put32(echo, 1);
    put32(echo, start);
    peer_send(2, peer_packet(2, MSG_PING, echo));
    receive_now();
    EXPECT_EQ(Player[2].Ping != -1, measured) << start;
  }
  // Left by the last case, 91 ticks or one second.
  EXPECT_EQ(Player[2].Ping, 1000);
}

TEST_F(PeerChecks, NoMasterMeansNoMastersMessages) {
  // Determined but with no master: nothing may read Player[16].
  Master_Player = 16;
  // A full player info about player 1, so that the row of type 20 is not dropped for its length.
  std::vector<u8> info(25, 0);
  info[5] = 1;
  for (i32 type : {13, 14, 16, 20, 22, 23, 25, 26, 28, 56}) {
    // The payloads are long enough for their types: 85 bytes for 16, 25 for 20 and 8 for the
    // others. They therefore pass the length check and reach the test for a master.
    std::vector<u8> payload = type == 16 ? std::vector<u8>(85, 0) : type == 20 ? info : std::vector<u8>(8, 0);
    peer_send(0, peer_packet(0, type, payload));
    receive_now();
  }
  // The zeros sent as type 13 would name player 0 as the new master if they were taken.
  EXPECT_EQ(Master_Player, 16u);
  EXPECT_EQ(MultiplayerStage, 19);
  EXPECT_EQ(Mission_Info_Time, 0u);
}

}  // namespace
