// System lines and chat, scores and high scores, pings, taunts, leaving,
// and the object-control requests nobody answers.
#include <cstring>

#include "core/lefile.h"
#include "core/report.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "net/multiplayer.h"
#include "net/protocol.h"
#include "ui/neighbours.h"
#include "platform/timer.h"
#include "ui/pilot.h"
#include "ui/scores.h"

// Stamp of the last score answer sent. Zero means none has been sent yet, so answer_score_request
// does not hold back the first one.
u32 Score_Answer_Time = 0;

namespace {
u32 now() { return Game_Time.load(std::memory_order_relaxed); }
// Times kept in the score, line and ping records use this rather than now(), because zero there
// means never: at clock 0 it gives 1.
u32 stamp() { return now() == 0 ? 1 : now(); }

constexpr i32 LINE_TEXT_SIZE = 60;   // the system and chat lines, 59 characters

// Scratch copy of the scores file, reloaded before each use here, so nothing in it has to survive
// between calls.
u8 Net_Scores[SCORES_FILE_SIZE];

// Cuts the text at 59 characters and sends it with its terminator: "hello" makes a payload of 6
// bytes, the longest line one of 60.
void queue_text(i32 type, const char *text) {
  size_t n = strnlen(text, LINE_TEXT_SIZE - 1);
  u8 *d = alloc_tx_packet(type, static_cast<i32>(n + 1))->Payload();
  memcpy(d, text, n);
  d[n] = 0;
}

}  // namespace

// Takes one 24-byte entry from a high score packet. A first byte other than 1 leaves the table as
// it was.
void merge_high_score_entry(u8 *scores, i32 table, const u8 *bytes) {
  if (bytes[0] != 1) return;
  Score_Entry received = unpack_score_entry(bytes);
  // The name is taken again from the packet through copy_peer_text, bounded by SCORE_NAME_SIZE,
  // before the entry reaches the table.
  copy_peer_text(received.Name, SCORE_NAME_SIZE, bytes + 1, SCORE_NAME_SIZE);
  replace_named_score(scores, table, received);
}

namespace {
// The pilot's first entry in the table, or an empty one: the tables carry
// the pilot's name.
void own_entry(u8 *scores, i32 table, u8 *out) {
  char name[SCORE_NAME_SIZE];
  copy_score_name(name, Pilot.Name);
  for (i32 k = 0; k < SCORE_TABLE_ENTRIES; k++) {
    const Score_Entry e = get_score_entry(scores, table, k);
    if (score_entry_has_name(e, name)) {
      pack_score_entry(e, out);
      return;
    }
  }
  // With no match the slot is still written, so the fixed offsets in the packet hold.
  pack_score_entry(Score_Entry{}, out);
}
}  // namespace

void prepare_system_message(const char *text) { queue_text(MSG_SYSTEM, text); }

void prepare_chat_message(const char *line, i32 to_all) {
  report_service("prepare_chat_message", {to_all}, line);
  // Only the exact value 1 addresses everybody; any other value sends to the fleet.
  queue_text(to_all == 1 ? MSG_CHAT : MSG_CHAT_TO_FLEET, line);
}

void prepare_request_player_score() { prepare_empty_message(MSG_REQUEST_PLAYER_SCORE); }

void prepare_player_score() {
  // A number of 16 or more is no player slot and must not index Player.
  if (Local_Player >= 16) return;
  write_score_block(Player[Local_Player].Score_Block, alloc_tx_packet(MSG_PLAYER_SCORE, SCORE_BLOCK_BYTES)->Payload());
}

void prepare_quitting_game_message() { prepare_empty_message(MSG_QUITTING_GAME); }
void prepare_quitting_program_message() { prepare_empty_message(MSG_QUITTING_PROGRAM); }

// Carries the starter's number and clock. The other side echoes both unchanged, so the trip is
// timed on one clock and the machines' clocks need not agree.
void prepare_ping() {
  u8 *d = alloc_tx_packet(MSG_PING, 8)->Payload();
  put_le_u32(d, Local_Player);
  put_le_u32(d + 4, now());
}

void prepare_insult_message(i32 number) { alloc_tx_packet(MSG_INSULT, 1)->Payload()[0] = static_cast<u8>(number); }

void prepare_end_of_race_message() {
  report_service("prepare_end_of_race_message");
  if (Network_Mode != 0) prepare_empty_message(MSG_END_OF_RACE);
}

void prepare_player_high_scores() {
  load_scores(Net_Scores);
  // Four bytes of mission number and four entries of 24 bytes: 4 + 4 * 24 = 100.
  // extract_player_high_scores reads the same offsets.
  u8 *d = alloc_tx_packet(MSG_PLAYER_HIGH_SCORES, 100)->Payload();
  const u32 mission = Pilot.Mission_No <= 250 ? Pilot.Mission_No : 0;
  put_le_u32(d, mission);
  own_entry(Net_Scores, static_cast<i32>(mission), d + 4);
  own_entry(Net_Scores, 251, d + 28);
  own_entry(Net_Scores, 252, d + 52);
  own_entry(Net_Scores, 253, d + 76);
}

void prepare_request_to_control_object(i32 unit, i32 object) {
  report_service("prepare_request_to_control_object", {unit, object});
  if (Network_Mode == 0) return;
  u8 *d = alloc_tx_packet(MSG_REQUEST_TO_CONTROL_OBJECT, 4)->Payload();
  put_le_i16(d, static_cast<i16>(unit));
  put_le_i16(d + 2, static_cast<i16>(object));
}

void prepare_object_already_taken(i32 object) {
  put_le_i16(alloc_tx_packet(MSG_OBJECT_ALREADY_TAKEN, 2)->Payload(), static_cast<i16>(object));
}

void prepare_YOU_MAY_CONTROL_IT(i32 object, i32 wanted) {
  u8 *d = alloc_tx_packet(MSG_YOU_MAY_CONTROL_IT, 4)->Payload();
  put_le_i16(d, static_cast<i16>(object));
  put_le_i16(d + 2, static_cast<i16>(wanted));
}

// ---------------------------------------------------------------- decoders

void extract_system_message(Net_Packet *p) {
  char text[LINE_TEXT_SIZE];
  copy_peer_text(text, LINE_TEXT_SIZE, p->Payload(), p->payload_size());
  memcpy(System_Line_Text, text, sizeof text);
  System_Line_Time = stamp();
  log_message("net: system %s", text);
}

void extract_chat_message(Net_Packet *p, i32 to_all) {
  const i32 sender = p->Sender();
  // In state 3 a fleet line is dropped unless sender and local player share a fleet, and also when
  // there is no local slot to compare. In other states it is shown to everyone.
  if (!to_all && Net_Game_State == 3 && (Local_Player >= 16 || Player[sender].Fleet != Player[Local_Player].Fleet))
    return;
  char text[LINE_TEXT_SIZE];
  copy_peer_text(text, LINE_TEXT_SIZE, p->Payload(), p->payload_size());
  memcpy(Chat_Line_Text, text, sizeof text);
  Chat_Line_Time = stamp();
  Chat_Line_Sender = static_cast<u32>(sender);
  log_message("net: chat %s: %s", Player[sender].Name, text);
}

void answer_score_request() {
  // At most one answer per 455 ticks: after an answer at 1000, requests before 1455 are ignored.
  // The unsigned difference stays right when the clock wraps.
  if (Score_Answer_Time != 0 && now() - Score_Answer_Time < 455) return;
  Score_Answer_Time = stamp();
  prepare_player_score();
}

void extract_player_score(Net_Packet *p) {
  Player_Record &r = Player[p->Sender()];
  if (!r.In_Game) return;
  read_score_block(p->Payload(), r.Score_Block);
  r.Score_Valid = 1;
}

// Starts a round of waiting: the others' flags drop until extract_player_score sets them again,
// while the local score counts as present.
void clear_score_received_flags() {
  for (i32 q = 0; q < NOF_PLAYERS; q++) {
    Player_Record &r = Player[q];
    if (static_cast<u32>(q) == Local_Player)
      r.Score_Valid = 1;
    else if (r.Valid && r.In_Game)
      r.Score_Valid = 0;
  }
}

i32 all_scores_received() {
  for (i32 q = 0; q < NOF_PLAYERS; q++) {
    const Player_Record &r = Player[q];
    // Players who have left the game are passed over, so they cannot hold up the wait.
    if (static_cast<u32>(q) != Local_Player && r.Valid && r.In_Game && !r.Score_Valid) return 0;
  }
  return 1;
}

void extract_ping(Net_Packet *p) {
  const u8 *d = p->Payload();
  const u32 starter = get_le_u32(d), start = get_le_u32(d + 4);
  const i32 sender = p->Sender();
  // The sender started this ping, so it gets its own 8 bytes back. Otherwise the packet is an
  // echo, of use only to the player who started it.
  if (starter == static_cast<u32>(sender)) {
    u8 *echo = alloc_tx_packet(MSG_PING, 8)->Payload();
    memcpy(echo, d, 8);
    return;
  }
  if (starter != Local_Player) return;
  // An echo of a ping from ahead of now or from long ago measures nothing.
  const i32 elapsed = static_cast<i32>(now() - start);
  if (elapsed < 0 || elapsed > 5460) return;
  // Multiplying first keeps the precision: 45 ticks give 4500 / 91 = 49, stored as 490. The limit
  // of 5460 keeps the product far inside 32 bits.
  Player[sender].Ping = (elapsed * 100 / 91) * 10;
  Player[sender].Ping_Time = stamp();
}

void extract_insult_message(Net_Packet *p) {
  const u32 taunt = p->Payload()[0];
  // Taunts 0 to 11 play voice messages 15 to 26.
  if (taunt <= 11)
    play_voice_message(static_cast<i32>(taunt) + 15, 128);
  else
    Bad_Packets++;
}

void extract_player_high_scores(Net_Packet *p) {
  const u8 *d = p->Payload();
  const u32 mission = get_le_u32(d);
  // Checked before the number is used as a table index; a bad packet leaves the scores file
  // untouched.
  if (mission > 29) {
    Bad_Packets++;
    return;
  }
  // Merging into a fresh load keeps entries saved since the last packet.
  load_scores(Net_Scores);
  merge_high_score_entry(Net_Scores, static_cast<i32>(mission), d + 4);
  merge_high_score_entry(Net_Scores, 251, d + 28);
  merge_high_score_entry(Net_Scores, 252, d + 52);
  merge_high_score_entry(Net_Scores, 253, d + 76);
  save_scores(Net_Scores);
}
