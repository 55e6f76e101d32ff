// The send loop with its byte budget and frame interval, the receive loop
// and its dispatch by type and role.
#include <algorithm>

#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "graphics/messages.h"
#include "net/link.h"
#include "net/protocol.h"
#include "platform/timer.h"

namespace {
// Moves packets between the two rings and the link, and turns each received packet into a state
// change. multiplayer_send lets the stage work queue its packets, then transmits while the byte
// budget lasts and closes the statistics interval. Those statistics feed the next budget and the
// game frame interval, so sending adapts to the measured traffic. multiplayer_receive empties the
// receive ring into dispatch_packet, which checks a packet's type, sender and size before any
// decoder reads it. It then tries the handlers open to all roles, next the game frames, and last
// the handlers for this machine's role. Time differences are unsigned, so they survive a wrap of
// the clock.
u32 now() { return Game_Time.load(std::memory_order_relaxed); }

// 28,800 bit/s, 12 bits a byte on the line, half of it for us.
constexpr i64 LINE_BYTES = 28800 / 12 * 50 / 100;

// The line's share is 28800 / 12 * 50 / 100 = 1200 bytes. At stage 19 with four players in game
// and four linked, each gets 300, and 90 % of that makes a base of 270; if the two counts differ,
// 80 % gives 240. At the other stages the base is 90 % of what the incoming traffic leaves of the
// 1200.
void compute_send_budget() {
  i64 base;
  if (MultiplayerStage == 19) {
    i64 share = LINE_BYTES / std::max<i64>(1, Nof_Player_In_Game);
    base = share * (Nof_Linked_Player == Nof_Player_In_Game ? 90 : 80) / 100;
  } else {
    // More coming in than the line holds leaves a negative room: the
    // floor below then holds, not a wrapped figure.
    base = (LINE_BYTES - std::max<i64>(Bytes_In_Last, Bytes_In_Average)) * 90 / 100;
  }
  if (base < 50) base = 50;
  i64 budget = base;
  // An average below the base earns a burst of four times the unused part, capped at one and a
  // half times the base. With base 270, an average of 250 gives 270 + 4 * 20 = 350, and an average
  // of 0 gives the cap, 405.
  if (static_cast<i64>(Bytes_Out_Average) < base) budget = std::min(base + 4 * (base - Bytes_Out_Average), base * 3 / 2);
  Send_Budget_Base = static_cast<i32>(base);
  Send_Budget = static_cast<i32>(budget);
  // A fresh link gets budget 0, which also switches off the first-packet exception in
  // multiplayer_send.
  if (now() - Link_Start_Time < 273) Send_Budget = 0;
}

// Slows the game frames while the send ring backs up and speeds them up again by small steps. It
// acts at stage 19 and at most once in 92 ticks. From 20, with 60 bytes pending and 30 slots free,
// the interval becomes 20 + 2 + 91 = 113.
void adapt_frame_interval() {
  if (MultiplayerStage != 19 || now() - Frame_Interval_Time < 92) return;
  Frame_Interval_Time = now();
  i64 interval = Game_Frame_Interval;
  if (tx_pending_bytes() > 50)
    interval += 2;
  else if (now() - Tx_Overrun_Time > 910)
    interval -= 2;
  if (tx_free_slots() < 40) interval += 91;
  // A young link overrides the steps above and starts at the slowest interval, from which the
  // steps of 2 work down.
  if (now() - Link_Start_Time < 455) interval = 364;
  Game_Frame_Interval = static_cast<u32>(std::clamp<i64>(interval, 12, 364));
}
}  // namespace

void update_link_statistics() {
  Last_Statistics_Time = now();
  // The interval just ended goes into the ring before the sums, so the averages include it. Slots
  // not yet filled count as zero, which keeps the averages low until ten intervals have passed.
  Bytes_In_History[History_Index] = Bytes_In_This_Second;
  Bytes_Out_History[History_Index] = Bytes_Out_This_Second;
  History_Index = (History_Index + 1) % 10;
  u64 in = 0, out = 0;
  for (i32 k = 0; k < 10; k++) {
    in += Bytes_In_History[k];
    out += Bytes_Out_History[k];
  }
  Bytes_In_Average = static_cast<u32>(in / 10);
  Bytes_Out_Average = static_cast<u32>(out / 10);
  Bytes_In_Last = Bytes_In_This_Second;
  Bytes_Out_Last = Bytes_Out_This_Second;
  Bytes_In_Max = std::max(Bytes_In_Max, Bytes_In_Last);
  Bytes_Out_Max = std::max(Bytes_Out_Max, Bytes_Out_Last);
  Bytes_In_This_Second = Bytes_Out_This_Second = 0;
  // With no packet sent since the last call the old average size stays; this also keeps the
  // division away from zero.
  if (Packets_Sent != Packets_Sent_At_Statistics) {
    Average_Packet_Size = Bytes_Out_Last / (Packets_Sent - Packets_Sent_At_Statistics);
    Packets_Sent_At_Statistics = Packets_Sent;
  }
  // Must follow the averages and last values above, because the budget is computed from them.
  compute_send_budget();
  adapt_frame_interval();
}

void multiplayer_send() {
  if (Network_Mode != 0) send_presence();
  if (Master_Determination_State == 5) run_stage_work();
  // Tested again because the presence and stage work above may have left network mode.
  if (Network_Mode == 0) return;
  close_open_packets();
  const u32 start = now();
  while (Network_Mode != 0 && tx_packet_ready() && now() - start <= 44) {
    const i64 cost = tx_packet_cost();
    // The first packet of an interval may exceed the budget. Without this a packet costing 200
    // would block the ring for as long as the budget stays at 50.
    const bool first_of_second = Bytes_Out_This_Second == 0 && Send_Budget >= 1;
    if (Send_Budget < static_cast<i64>(Bytes_Out_This_Second) + cost && !first_of_second) break;
    if (!transmit_packet()) break;
  }
  if (now() - Last_Statistics_Time > 90) update_link_statistics();
}

void multiplayer_receive() {
  if (Network_Mode == 0) return;
  receive_link_datagrams();
  const u32 start = now();
  // Network_Mode is read on each pass so that a handler that ends the network also ends the loop.
  // The time limit hands control back when packets arrive faster than they are handled; the rest
  // wait in the ring.
  while (Network_Mode != 0 && now() - start < 91 && rx_packet_ready()) {
    Net_Packet *p = take_rx_packet();
    if (p->Sender() == Local_Player || p->Sender() > 15) continue;
    dispatch_packet(p);
  }
}

namespace {

// Step 1: whatever the roles and the sender's state.
bool dispatch_any_role(Net_Packet *p) {
  const i32 sender = p->Sender();
  switch (p->Type()) {
    case MSG_NOTHING: return true;
    case MSG_SYSTEM: extract_system_message(p); return true;
    case MSG_CHAT: extract_chat_message(p, 1); return true;
    case MSG_CHAT_TO_FLEET: extract_chat_message(p, 0); return true;
    case MSG_I_AM_THE_MASTER:
      extract_i_exist_info(p);
      // A claim from someone other than the accepted master means two masters, so the
      // determination is reopened. For 455 ticks after an acceptance such claims are ignored,
      // since late ones from the previous round may still arrive.
      if (Master_Determination_State == 5 && now() - Master_Accept_Time > 455 &&
          (i_am_master() || !is_master(sender)))
        Master_Determination_State = 3;
      return true;
    case MSG_I_AM_A_PLAYER: extract_i_exist_info(p); return true;
    case MSG_IS_THERE_ANY_PLAYER: prepare_yes_the_master_is(); return true;
    case MSG_YES_THE_MASTER_IS: extract_yes_the_master_is(p); return true;
    case MSG_REQUEST_MASTER_INFO: prepare_master_info(); return true;
    case MSG_REQUEST_NEW_MASTER:
      if (Master_Determination_State == 5 && now() - Master_Accept_Time > 455) Master_Determination_State = 3;
      return true;
    case MSG_MASTER_INFO: extract_master_info(p); return true;
    case MSG_YOU_ARE_NOT_VALID: process_you_are_not_valid(p); return true;
    case MSG_NEW_PLAYER: process_new_player(p); return true;
    case MSG_REQUEST_PLAYER_SCORE: answer_score_request(); return true;
    case MSG_PLAYER_SCORE: extract_player_score(p); return true;
    case MSG_QUITTING_PROGRAM:
      log_message("net: player %ld quits", (long)sender);
      process_quitting_program(sender);
      Player[sender].Score_Valid = 0;
      // The master leaving the program leaves the game too.
      if (is_master(sender)) restart_election();
      recompute();
      return true;
    case MSG_PING: extract_ping(p); return true;
    case MSG_INSULT: extract_insult_message(p); return true;
    case MSG_END_OF_RACE:
      // The first message sets the time; repeats leave it alone.
      if (Mission_Over == 0) {
        Mission_Over = 1;
        Mission_Over_Time = now();
      }
      return true;
    case MSG_PLAYER_HIGH_SCORES:
      // The sender is checked here because this step runs before dispatch_packet's own test of
      // Valid.
      if (Player[sender].Valid) extract_player_high_scores(p);
      return true;
    default: return false;
  }
}

void dispatch_at_master(Net_Packet *p) {
  const i32 sender = p->Sender();
  switch (p->Type()) {
    case MSG_I_WANT_TO_SELECT_MISSION: process_i_want_to_select_mission(p); break;
    case MSG_REQUEST_MISSION_INFO:
      if (MultiplayerStage >= 7 && MultiplayerStage <= 19) prepare_mission_info();
      break;
    case MSG_REQUEST_FLEET_POST_INFO: process_request_fleet_post_info(p); break;
    case MSG_REQUEST_FLEET_POST_RESERVATION: process_request_fleet_post_reservation(p); break;
    case MSG_PLAYER_INFO: extract_player_info(p); break;
    case MSG_REQUEST_MASTER_TO_PLAY: {
      Player_Record &pl = Player[sender];
      // A player who is Ready here but asks to play again is out of step, so everyone
      // resynchronizes; one without a post is refused. At stage 11 a Ready player already in the
      // game needs no reply.
      if (MultiplayerStage >= 12 && MultiplayerStage <= 19) {
        if (pl.Ready) resynchronize();
        else prepare_fleet_post_not_reserved(sender);
      } else if (MultiplayerStage == 11) {
        if (!pl.Ready) prepare_fleet_post_not_reserved(sender);
        else if (!pl.In_Game) resynchronize();
      }
      break;
    }
    case MSG_PLAYER_OBJECT_UPDATE: process_player_object(p); break;
    case MSG_REQUEST_ALL_OBJECT_UPDATE:
      // Goes back from 12 to 11 with the cursor at its start, so that the objects can go out again
      // for the player who asked.
      if (MultiplayerStage == 12) {
        set_stage(11);
        Object_Send_Cursor = 2;
      }
      break;
    case MSG_REQUEST_ALL_PLAYER_UPDATE:
      if (MultiplayerStage == 12) set_stage(13);
      break;
    case MSG_QUITTING_GAME: process_quitting_game(sender); break;
    case MSG_REQUEST_FLEET_RESERVATION: process_request_fleet_reservation(p); break;
    default: break;
  }
}

void dispatch_from_master(Net_Packet *p) {
  switch (p->Type()) {
    case MSG_OK_THE_NEW_MASTER_IS: extract_ok_the_new_master_is(p); break;
    case MSG_NO_WAIT_FOR_MASTER_MISSION:
      // Stage 5 is what wait_for_master_confirmed waits for at a machine that did not become
      // master.
      if (MultiplayerStage == 4) set_stage(5);
      break;
    case MSG_MISSION_INFO: extract_mission_info(p); break;
    case MSG_PLAYER_INFO: extract_player_info(p); break;
    case MSG_REQUEST_PLAYER_OBJECT:
      if (MultiplayerStage == 14 && Player[Local_Player].In_Game) {
        set_stage(15);
        Stage_Resend_Time = 0;
        Stage_Time = now();
        // A new id makes a confirmation of an earlier request fail the comparison in
        // EXTRACT_PLAYER_OBJECT_CONFIRM.
        new_message_id();
        clear_object_received_flags();
      }
      break;
    case MSG_FLEET_POST_NOT_RESERVED: extract_fleet_post_not_reserved(p); break;
    case MSG_STILL_WAITING_FOR_ALL_PLAYERS:
      if (MultiplayerStage == 15) Stage_Time = now();
      break;
    case MSG_PLAYER_OBJECT_CONFIRM:
      // The extraction stands first in the condition, so the answered id is recorded at the other
      // stages too.
      if (EXTRACT_PLAYER_OBJECT_CONFIRM(p) && MultiplayerStage == 15) {
        set_stage(16);
        Stage_Time = Stage_Resend_Time = Master_Object_Time = now();
      }
      break;
    case MSG_ALL_OBJECT_UPDATE:
      if (MultiplayerStage == 16 || MultiplayerStage == 18) {
        extract_object_update(p, 0);
        Master_Object_Time = now();
        // The world coming in extends the stage: its time-out is for a
        // master gone silent, not for a world that takes long (the master
        // may start it again for a player that came late).
        if (MultiplayerStage == 16) Stage_Time = now();
        if (MultiplayerStage == 16 && all_objects_received()) {
          set_stage(17);
          // Clearing the times makes stage 17 wait for fresh player records; extract_player_info
          // moves on to 18 once all have come.
          clear_player_info_times();
        }
      }
      break;
    case MSG_QUITTING_GAME: process_master_quitting_game(); break;
    default: break;
  }
}

}  // namespace

void dispatch_packet(Net_Packet *p) {
  const i32 type = p->Type();
  const i32 sender = p->Sender();
  // The type is tested first because it indexes the size table. Decoders rely on this line for
  // their fixed offsets and for using the sender as an index into Player.
  if (type >= NOF_PACKET_TYPES || sender > 15 || p->payload_size() < Min_Payload_Size[type]) {
    Bad_Packets++;
    return;
  }
  if (dispatch_any_role(p)) return;
  if (Master_Determination_State != 5) return;
  Player_Record &pl = Player[sender];
  if (!pl.Valid) {
    if (i_am_master()) prepare_you_are_not_valid(sender);
    return;
  }
  if (type == MSG_GAME_FRAME || type == MSG_IN_GAME_OBJECT_UPDATE) {
    // The stage is remembered from before the decoding, so the change to 19 below depends on the
    // stage at which the frame arrived.
    const i32 s = MultiplayerStage;
    const bool taken = type == MSG_GAME_FRAME ? (s == 12 || s == 18 || s == 19) : s == 19;
    if (!taken || !pl.Ready) return;
    if (!pl.In_Game) {
      resynchronize();
      return;
    }
    if (type == MSG_IN_GAME_OBJECT_UPDATE) {
      extract_object_update(p, 1);
      return;
    }
    extract_game_frame_data(p);
    if (MultiplayerStage == 19) Frames_Received[sender]++;
    if (s == 18 && is_master(sender)) {
      set_stage(19);
      Net_Game_State = 3;
    }
    return;
  }
  if (i_am_master())
    dispatch_at_master(p);
  else if (is_master(sender))
    dispatch_from_master(p);
}

// Indexed by message type. A size must match the highest offset its decoder reads: type 20 needs
// 25 because extract_player_info reads d[24]. Change a layout and its entry together.
const u8 Min_Payload_Size[NOF_PACKET_TYPES] = {
    1, 1, 1, 7, 7, 1, 8, 1, 1, 18,     // 0..9
    4, 23, 1, 4, 1, 1, 85, 6, 1, 6,    // 10..19
    25, 1, 1, 1, 1, 1, 5, 1, 1, 1,     // 20..29
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,      // 30..39
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,      // 40..49
    1, 1, 1, 1, 1, 180, 1, 1, 8, 1,    // 50..59
    1, 100, 1, 4, 2, 4, 4, 1,          // 60..67
};
