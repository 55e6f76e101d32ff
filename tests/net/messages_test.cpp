// The messages' layouts, chat and system lines, scores, pings, taunts and
// the merging of received high scores.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/lefile.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "net/multiplayer.h"
#include "net/protocol.h"
#include "support/net_peer.h"
#include "support/recorder.h"
#include "ui/pilot.h"

namespace {

// Checks the messages in both directions. On the sending side a test runs a prepare_ function and
// reads back the packet it left in the send ring. On the receiving side it hands a peer's packet
// to peer_send, lets receive_now process it, then looks at the globals that changed. This machine
// is player 1 of three and player 0 is the master. The globals outlive a test, so TearDown and
// some tests set values back by hand. The two high score tests send nothing: they merge entries
// into a byte image of the scores.
struct Messages : ::testing::Test {
  // A member is built before SetUp and destroyed after TearDown, so the recorder is in place for
  // the whole test, the start and end of the net included.
  Service_Recorder rec;
  void SetUp() override {
    net_env_start(1, 3);
    // The yes_the_master_is row expects this 5 and the master's number 0, in that order.
    Master_Determination_State = 5;
    Master_Player = 0;
    for (i32 p = 0; p < 3; p++) {
      Player[p].Valid = Player[p].Present = 1;
      Player[p].Last_Seen = clock_now();
    }
  }
  void TearDown() override {
    Net_Game_State = 0;
    Seconds_Since_Start = 0;
    net_env_finish();
  }
  // Runs one builder on an emptied ring, so that the packet returned is that builder's own. Only
  // the first queued packet is returned. If nothing was queued, the result has Type -1, which
  // fails the caller's type check under the row's name instead of indexing an empty vector.
  static Sent_Packet built(std::function<void()> builder) {
    close_open_packets();
    reset_tx_ring();
    builder();
    // The packets are copied out before the second reset, which leaves the ring empty for the next
    // builder.
    std::vector<Sent_Packet> q = queued_packets();
    reset_tx_ring();
    return q.empty() ? Sent_Packet{-1, -1, {}} : q[0];
  }
};

// Each builder's type, payload size and fields at their offsets.
TEST_F(Messages, EveryLayout) {
  Net_Game_State = 3;
  // Four different bytes, so a swapped byte order or an offset wrong by one gives another number.
  Seconds_Since_Start = 0x01020304;
  Pilot.Mission_No = 7;
  Player[1].Current = 2;
  snprintf(Pilot.Name, sizeof Pilot.Name, "Pilotname");
  Pilot.Rank[0] = 5;
  Pilot.Rank[1] = 6;
  Player[1].Fleet = 9;
  Player[1].Post = 4;
  Player[2].Valid = 1;
  Player[2].In_Game = 1;
  Player[2].Ready = 1;
  Player[2].Fleet = 3;
  Player[2].Post = 2;
  Player[2].Ship = 0x1234;
  snprintf(Player[2].Name, sizeof Player[2].Name, "Two");
  Player[2].Rank[0] = 12;
  Player[2].Rank[1] = 13;
  // Words 0 and 44 are the two ends of the score block. The payload has 180 / 4 = 45 words, and
  // word 44 lies at 44 x 4 = 176, so a block cut short or shifted is noticed.
  Player[1].Score_Block[0] = 0xA1;
  Player[1].Score_Block[44] = 0xB2;
  // One expected number inside the payload, little-endian. The width is 1, 2 or 4 bytes; the
  // offset counts from the start of the payload, not of the packet.
  struct Field {
    i32 offset, width;
    u32 value;
  };
  // Builders without arguments are named directly; those with arguments are wrapped in a lambda
  // that fixes them. The size is that of the payload alone.
  struct Row {
    const char *name;
    std::function<void()> builder;
    i32 type, size;
    std::vector<Field> fields;
  } rows[] = {
      {"i_am_the_master", prepare_i_am_the_master, 3, 7, {{0, 1, 7}, {1, 1, 3}, {2, 4, 0x01020304}, {6, 1, 2}}},
      {"i_am_a_player", prepare_i_am_a_player, 4, 7, {{6, 1, 2}}},
      {"is_there_any_player", prepare_is_there_any_player, 5, 1, {}},
      {"yes_the_master_is", prepare_yes_the_master_is, 6, 8, {{0, 4, 5}, {4, 4, 0}}},
      {"request_master_info", prepare_request_master_info, 7, 1, {}},
      {"request_new_master", prepare_request_new_master, 8, 1, {}},
      {"master_info", prepare_master_info, 9, 18,
       {{0, 1, 'P'}, {7, 1, 'm'}, {8, 1, 'e'}, {9, 1, 0}, {10, 1, 0}, {11, 1, 7}, {12, 1, 3}, {13, 4, 0x01020304}, {17, 1, 2}}},
      {"you_are_not_valid", [] { prepare_you_are_not_valid(11); }, 10, 4, {{0, 4, 11}}},
      {"new_player", [] { prepare_new_player(0x40); }, 11, 23,
       {{0, 4, 0x40}, {4, 1, 'P'}, {14, 1, 0}, {15, 4, 5}, {19, 4, 6}}},
      {"i_want_to_select_mission", prepare_i_want_to_select_mission, 12, 1, {}},
      {"ok_the_new_master_is", prepare_ok_the_new_master_is, 13, 4, {{0, 4, 0}}},
      {"no_wait_for_master_mission", prepare_no_wait_for_master_mission, 14, 1, {}},
      {"request_mission_info", prepare_request_mission_info, 15, 1, {}},
      {"request_fleet_post_info", [] { prepare_request_fleet_post_info(0x60); }, 17, 6,
       {{0, 4, 0x60}, {4, 1, 0}, {5, 1, 0}}},
      {"request_fleet_post_reservation", [] { prepare_request_fleet_post_reservation(0x80); }, 19, 6,
       {{0, 4, 0x80}, {4, 1, 9}, {5, 1, 4}}},
      {"player_info", [] { prepare_player_info(2, 0xA0); }, 20, 25,
       {{0, 1, 1}, {1, 4, 0xA0}, {5, 1, 2}, {6, 1, 1}, {7, 1, 1}, {8, 1, 3}, {9, 1, 2}, {10, 2, 0x1234},
        {12, 1, 'T'}, {15, 1, 0}, {23, 1, 12}, {24, 1, 13}}},
      {"REQUEST_MASTER_TO_PLAY", PREPARE_REQUEST_MASTER_TO_PLAY, 21, 1, {}},
      {"REQUEST_PLAYER_OBJECT", PREPARE_REQUEST_PLAYER_OBJECT, 22, 1, {}},
      {"fleet_post_not_reserved", [] { prepare_fleet_post_not_reserved(5); }, 23, 1, {{0, 1, 5}}},
      {"still_waiting_for_all_players", prepare_still_waiting_for_all_players, 25, 1, {}},
      {"PLAYER_OBJECT_CONFIRM", [] { PREPARE_PLAYER_OBJECT_CONFIRM(2, 0xC0); }, 26, 5, {{0, 4, 0xC0}, {4, 1, 2}}},
      {"REQUEST_ALL_OBJECT_UPDATE", PREPARE_REQUEST_ALL_OBJECT_UPDATE, 27, 1, {}},
      {"REQUEST_ALL_PLAYER_UPDATE", PREPARE_REQUEST_ALL_PLAYER_UPDATE, 34, 1, {}},
      {"request_fleet_reservation", [] { prepare_request_fleet_reservation(0xE0); }, 66, 4, {{0, 4, 0xE0}}},
      {"system_message", [] { prepare_system_message("hello"); }, 1, 6, {{0, 1, 'h'}, {5, 1, 0}}},
      {"chat to all", [] { prepare_chat_message("hi", 1); }, 2, 3, {{0, 1, 'h'}, {2, 1, 0}}},
      {"chat to the fleet", [] { prepare_chat_message("hi", 0); }, 62, 3, {}},
      {"request_player_score", prepare_request_player_score, 54, 1, {}},
      {"player_score", prepare_player_score, 55, 180, {{0, 4, 0xA1}, {176, 4, 0xB2}}},
      {"quitting_game_message", prepare_quitting_game_message, 56, 1, {}},
      {"quitting_program_message", prepare_quitting_program_message, 57, 1, {}},
      {"ping", prepare_ping, 58, 8, {{0, 4, 1}, {4, 4, 1000}}},
      {"insult_message", [] { prepare_insult_message(3); }, 59, 1, {{0, 1, 3}}},
      {"end_of_race_message", prepare_end_of_race_message, 60, 1, {}},
      {"player_high_scores", prepare_player_high_scores, 61, 100, {{0, 4, 7}, {4, 1, 0}}},
      {"request_to_control_object", [] { prepare_request_to_control_object(300, 400); }, 63, 4,
       {{0, 2, 300}, {2, 2, 400}}},
      {"object_already_taken", [] { prepare_object_already_taken(301); }, 64, 2, {{0, 2, 301}}},
      {"YOU_MAY_CONTROL_IT", [] { prepare_YOU_MAY_CONTROL_IT(302, 303); }, 65, 4, {{0, 2, 302}, {2, 2, 303}}},
  };
  Player[1].Valid = 1;
  // Ten bytes: the nine letters and the zero that ends them.
  memcpy(Player[1].Name, "Pilotname", 10);
  for (const Row &r : rows) {
    Sent_Packet p = built(r.builder);
    // This ASSERT ends the whole test, so the rows after a wrong type are not checked.
    ASSERT_EQ(p.Type, r.type) << r.name;
    EXPECT_EQ(p.Sender, 1) << r.name;
    // Must come before the field loop, which reads at fixed offsets and would run past the end of
    // a shorter payload.
    ASSERT_EQ(static_cast<i32>(p.Payload.size()), r.size) << r.name;
    // A receiver counts a payload below this minimum as bad, so no builder may send less. It is
    // not an equality because text messages grow with their text: "hello" takes 6 bytes with its
    // zero, "hi" takes 3.
    EXPECT_GE(r.size, static_cast<i32>(Min_Payload_Size[r.type])) << r.name;
    for (const Field &f : r.fields) {
      const u8 *at = p.Payload.data() + f.offset;
      const u32 v = f.width == 1 ? at[0] : f.width == 2 ? get_le_u16(at) : get_le_u32(at);
      EXPECT_EQ(v, f.value) << r.name << " +" << f.offset;
    }
  }
}

// A round trip: the settings in Pilot are built into a mission description, checked offset by
// offset, then sent back to this machine as if the master had sent them. Two altered copies
// follow, one with a wrong format and one with a wrong world.
TEST_F(Messages, TheMissionDescriptionsLayout) {
  Pilot.Mission_No = 4;
  Pilot.Credits = 31000;
  Pilot.Game_Style = 2;
  Pilot.Game_Option_2 = 1;
  Pilot.Level = 7;
  Pilot.Game_Option_3 = 1;
  Pilot.Game_Option_1 = 0;
  Pilot.Nof_Laps = 3;
  Sent_Packet p = built(prepare_mission_info);
  ASSERT_EQ(p.Type, 16);
  ASSERT_EQ(p.Payload.size(), 85u);
  const u8 *d = p.Payload.data();
  f32 settings, world;
  // Copied rather than read through a pointer, because offset 45 is not aligned for an f32.
  memcpy(&settings, d + 4, 4);
  memcpy(&world, d + 45, 4);
  // An exact comparison holds here: the payload carries the bits of the same f32 constant, and
  // nothing is calculated with it.
  EXPECT_EQ(settings, 1.03f);
  EXPECT_EQ(world, 1.11f);
  EXPECT_EQ(d[8], 4);
  EXPECT_EQ(get_le_u32(d + 9), 31000u);
  EXPECT_EQ(get_le_u32(d + 17), 2u);
  EXPECT_EQ(get_le_u32(d + 21), 1u);
  EXPECT_EQ(get_le_u32(d + 25), 7u);
  EXPECT_EQ(get_le_u32(d + 29), 1u);
  EXPECT_EQ(get_le_u32(d + 33), 0u);
  EXPECT_EQ(get_le_u32(d + 37), 3u);
  EXPECT_EQ(get_le_u32(d + 61), 0u);
  // Taken back by a player: the same settings, and the description
  // matches its own world.
  Pilot.Credits = 10000;
  // Credits were just moved off 31000, so finding 31000 again below proves that the packet was
  // taken.
  peer_send(0, peer_packet(0, MSG_MISSION_INFO, p.Payload));
  receive_now();
  EXPECT_EQ(Pilot.Credits, 31000u);
  // A time other than 0 marks a description as taken. It is cleared before the next packet so that
  // a refusal can be seen.
  EXPECT_NE(Mission_Info_Time, 0u);
  EXPECT_EQ(check_mission_info(Mission_Info_Received), 1);
  // Another format: refused with its message, nothing taken.
  std::vector<u8> other = p.Payload;
  const f32 format = 1.02f;
  memcpy(&other[4], &format, 4);
  // 50000 lies within the accepted credits, so only the format can be the cause of the refusal,
  // and it would show in Pilot.Credits if it were taken.
  put_le_u32(&other[9], 50000);
  Mission_Info_Time = 0;
  peer_send(0, peer_packet(0, MSG_MISSION_INFO, other));
  receive_now();
  EXPECT_EQ(Pilot.Credits, 31000u);
  EXPECT_EQ(Mission_Info_Time, 0u);
  // A world with another object count does not match.
  std::vector<u8> elsewhere = p.Payload;
  // One more than the real count, whatever the test world holds. This copy is not sent but given
  // to check_mission_info directly, which answers 0 for a mismatch.
  put_le_u32(&elsewhere[53], get_le_u32(&elsewhere[53]) + 1);
  EXPECT_EQ(check_mission_info(elsewhere.data()), 0);
  // Pilot is shared with the tests that follow, so the settings changed here do not stay at their
  // odd values.
  Pilot.Credits = 25000;
  Pilot.Level = 3;
  Pilot.Game_Style = 0;
  Pilot.Nof_Laps = 1;
}

// This player is in fleet 1. In state 3 a fleet chat from fleet 2 is hidden and one from fleet 1
// is shown; in state 0 the fleets are not compared; a plain chat is shown across fleets.
TEST_F(Messages, AFleetChatIsShownInTheMenusOrToTheFleet) {
  Player[1].Fleet = 1;
  Player[2].Fleet = 2;
  struct Case {
    i32 game_state, sender_fleet, type;
    bool shown;
  } cases[] = {
      {3, 2, MSG_CHAT_TO_FLEET, false}, {0, 2, MSG_CHAT_TO_FLEET, true},
      {3, 1, MSG_CHAT_TO_FLEET, true},  {3, 2, MSG_CHAT, true},
  };
  for (const Case &c : cases) {
    Net_Game_State = c.game_state;
    Player[2].Fleet = static_cast<u32>(c.sender_fleet);
    // Cleared for each case, since a time left by the case before would pass for a shown line.
    Chat_Line_Time = 0;
    peer_send(2, peer_packet(2, c.type, {'y', 'o', 0}));
    receive_now();
    EXPECT_EQ(Chat_Line_Time != 0, c.shown) << c.game_state << " " << c.sender_fleet << " " << c.type;
  }
}

TEST_F(Messages, ScoresAreAnsweredOnceIn455Ticks) {
  // Player 0 is left out of the game, which the score part at the end depends on.
  Player[2].In_Game = 1;
  // Both requests wait in the ring together and are handled by one receive_now, so the limit has
  // to hold even when no time passes between them.
  for (i32 k = 0; k < 2; k++) peer_send(2, peer_packet(2, MSG_REQUEST_PLAYER_SCORE, {}));
  receive_now();
  set_clock(clock_now() + 454);
  peer_send(2, peer_packet(2, MSG_REQUEST_PLAYER_SCORE, {}));
  receive_now();
  // The ring was not reset after the first answer, so a count of 1 means that the request at 454
  // ticks added nothing.
  EXPECT_EQ(static_cast<i32>(queued_packets().size()), 1);
  reset_tx_ring();
  // Tick 454 + 1 = 455 after the answer is the first at which another one goes out. At 91 ticks a
  // second that is 5 seconds.
  set_clock(clock_now() + 1);
  peer_send(2, peer_packet(2, MSG_REQUEST_PLAYER_SCORE, {}));
  receive_now();
  EXPECT_EQ(static_cast<i32>(queued_packets().size()), 1);
  // Scores are taken from players in the game only.
  std::vector<u8> block(180, 0);
  // Byte 8 is the low byte of word 2, so the block arrives as Score_Block[2] = 42.
  block[8] = 42;
  clear_score_received_flags();
  // Player 2 is in the game and its flag was just cleared, so the scores are not complete yet.
  EXPECT_EQ(all_scores_received(), 0);
  peer_send(2, peer_packet(2, MSG_PLAYER_SCORE, block));
  peer_send(0, peer_packet(0, MSG_PLAYER_SCORE, block));
  receive_now();
  EXPECT_EQ(Player[2].Score_Block[2], 42u);
  EXPECT_EQ(Player[2].Score_Valid, 1);
  EXPECT_EQ(Player[0].Score_Valid, 0);
  // Player 0's refused score does not hold this back, as it is not in the game.
  EXPECT_EQ(all_scores_received(), 1);
}

TEST_F(Messages, PingsAreEchoedAndMeasured) {
  // Player 2's ping: echoed unchanged.
  std::vector<u8> ping;
  put32(ping, 2);
  put32(ping, 777);
  peer_send(2, peer_packet(2, MSG_PING, ping));
  receive_now();
  // The echo may still be queued or may have gone out already, so both places are gathered before
  // counting. Exactly one packet in total means it was neither lost nor sent twice.
  std::vector<Sent_Packet> q = queued_packets();
  std::vector<Sent_Packet> s = take_sent_packets();
  q.insert(q.end(), s.begin(), s.end());
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].Payload, ping);
  // This machine's, echoed back after 91 and after 10 ticks.
  for (auto [ticks, ms] : {std::pair{91u, 1000}, {10u, 100}}) {
    std::vector<u8> echo;
    put32(echo, 1);
    put32(echo, clock_now() - ticks);
    // The first word names the player who started the ping. Here it is this machine, so the packet
    // is measured and not echoed. The result is stored with the sender of the echo, player 0.
    peer_send(0, peer_packet(0, MSG_PING, echo));
    receive_now();
    // 91 ticks are one second. At that rate 10 ticks are about 109 ms, but the expected figure is
    // 100, so the ping is not exact to the millisecond.
    EXPECT_EQ(Player[0].Ping, ms) << ticks;
    EXPECT_EQ(Player[0].Ping_Time, clock_now());
  }
}

TEST_F(Messages, ATauntPlaysItsVoice) {
  peer_send(2, peer_packet(2, MSG_INSULT, {4}));
  receive_now();
  auto voices = rec.calls_of("play_voice_message");
  // An ASSERT, because the next line indexes the first call.
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].args, (std::vector<i32>{19, 128}));
}

TEST_F(Messages, TheEndOfARaceEndsTheMissionOnce) {
  Mission_Over = 0;
  peer_send(2, peer_packet(2, MSG_END_OF_RACE, {}));
  receive_now();
  EXPECT_EQ(Mission_Over, 1);
  const u32 first = Mission_Over_Time;
  // Without this step a second message that wrongly renewed the time would store the same value
  // and go unnoticed.
  set_clock(clock_now() + 100);
  peer_send(2, peer_packet(2, MSG_END_OF_RACE, {}));
  receive_now();
  EXPECT_EQ(Mission_Over_Time, first);
  Mission_Over = 0;
  Mission_Over_Time = 0;
}

// Score entries: Used, Name, Score, Minutes, Seconds.
std::vector<u8> score_entry(const char *name, i32 score, i32 minutes, i32 seconds) {
  // An entry is 24 bytes: the used flag at 0, the name in bytes 1 to 11, and three 32-bit numbers
  // at 12, 16 and 20.
  std::vector<u8> e(24, 0);
  e[0] = 1;
  // At most ten letters are copied into a zeroed entry, so byte 11 stays zero and ends even a name
  // of ten letters.
  strncpy(reinterpret_cast<char *>(&e[1]), name, 10);
  put_le_i32(&e[12], score);
  put_le_i32(&e[16], minutes);
  put_le_i32(&e[20], seconds);
  return e;
}

// An image of the scores file: tables of 360 bytes, each with 15 entries of 24. Entry 1 of table 4
// begins at 4 x 360 + 24 = 1464. The indexes are not checked, so callers must stay inside the
// file's size.
struct ScoreTable {
  std::vector<u8> scores = std::vector<u8>(SCORES_FILE_SIZE, 0);
  u8 *at(i32 table, i32 k) { return &scores[static_cast<size_t>(table * 360 + k * 24)]; }
  // Reads up to a zero byte, so a used entry must have one after its name. An unused entry gives
  // "-".
  std::string name(i32 table, i32 k) { return at(table, k)[0] ? reinterpret_cast<char *>(at(table, k) + 1) : "-"; }
  void set(i32 table, i32 k, const std::vector<u8> &e) { memcpy(at(table, k), e.data(), 24); }
};

// The tables are filled in ranking order by hand, higher scores first and shorter times first
// among equals, since the merge looks for the first entry that the new one beats.
TEST_F(Messages, AReceivedHighScoreReplacesItsNamesEntry) {
  ScoreTable t;
  t.set(4, 0, score_entry("Ann", 9, 10, 0));
  t.set(4, 1, score_entry("Bob", 5, 3, 0));
  t.set(4, 2, score_entry("Cid", 5, 4, 0));
  // Bob did better: his old entry goes, the new one goes before the first
  // it beats (Cid and Bob at 5, a shorter time wins).
  std::vector<u8> bob = score_entry("Bob", 7, 20, 0);
  merge_high_score_entry(t.scores.data(), 4, bob.data());
  EXPECT_EQ(t.name(4, 0), "Ann");
  EXPECT_EQ(t.name(4, 1), "Bob");
  EXPECT_EQ(t.name(4, 2), "Cid");
  EXPECT_EQ(t.name(4, 3), "-");
  // The name alone would not tell the new entry from the old one, so the score is checked too.
  EXPECT_EQ(get_le_i32(t.at(4, 1) + 12), 7);
  // Equal score, shorter time: before Cid.
  std::vector<u8> dan = score_entry("Dan", 5, 3, 59);
  merge_high_score_entry(t.scores.data(), 4, dan.data());
  EXPECT_EQ(t.name(4, 2), "Dan");
  EXPECT_EQ(t.name(4, 3), "Cid");
  // An unused entry changes nothing; an unterminated name is cut.
  std::vector<u8> unused = score_entry("Eve", 99, 0, 0);
  // With 99 points Eve would take first place if the flag were ignored, so Ann at the top shows
  // that it was not.
  unused[0] = 0;
  merge_high_score_entry(t.scores.data(), 4, unused.data());
  EXPECT_EQ(t.name(4, 0), "Ann");
  std::vector<u8> long_name = score_entry("Fredericka", 99, 0, 0);
  // Overwrites the last byte of the name field, so no zero is left before the score. The merge has
  // to cut the name back to ten letters.
  long_name[11] = 'X';
  merge_high_score_entry(t.scores.data(), 4, long_name.data());
  EXPECT_EQ(t.name(4, 0), "Fredericka");
}

// In tables 251 and 252 the three numbers of an entry are the A, B and C of the formulas and not a
// score and a time. score_entry fills them in that order.
TEST_F(Messages, TheAllTimeListsRankByTheirKeys) {
  ScoreTable t;
  // List A: units per minute = 60 x B / C.
  t.set(251, 0, score_entry("Ann", 0, 30, 60));   // 30 a minute
  t.set(251, 1, score_entry("Bob", 0, 10, 60));   // 10
  // 60 x 20 / 60 = 20 a minute, between Ann's 30 and Bob's 10.
  std::vector<u8> cid = score_entry("Cid", 0, 20, 60);
  merge_high_score_entry(t.scores.data(), 251, cid.data());
  EXPECT_EQ(t.name(251, 1), "Cid");
  // No time played: never listed.
  std::vector<u8> dan = score_entry("Dan", 0, 50, 0);
  merge_high_score_entry(t.scores.data(), 251, dan.data());
  // Looks at all 15 places, as a badly computed rate could land anywhere.
  for (i32 k = 0; k < 15; k++) EXPECT_NE(t.name(251, k), "Dan");
  // List B: hit percentage = 100 x B / A; an empty place is -1.
  t.set(252, 0, score_entry("Ann", 100, 50, 60));   // 50 %
  std::vector<u8> eve = score_entry("Eve", 100, 20, 60);   // 20 %
  merge_high_score_entry(t.scores.data(), 252, eve.data());
  EXPECT_EQ(t.name(252, 1), "Eve");
  // 0 is greater than the -1 of an empty place, so Zed follows Eve at place 2.
  std::vector<u8> zed = score_entry("Zed", 100, 0, 60);   // 0 %, above the empty places
  merge_high_score_entry(t.scores.data(), 252, zed.data());
  EXPECT_EQ(t.name(252, 2), "Zed");
}

}  // namespace
