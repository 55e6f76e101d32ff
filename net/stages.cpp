// The protocol's task, the master election, the network stage machine, the
// game-start handshake and the players leaving.
#include <atomic>
#include <cstring>

#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "net/multiplayer.h"
#include "net/protocol.h"
#include "ui/neighbours.h"
#include "platform/timer.h"
#include "ui/language.h"
#include "ui/menus.h"
#include "world/objects.h"
#include "world/slots.h"

// Runs a networked game between equal machines that elect one of themselves as master. Each
// multiplayer_frame call moves the election on, then takes in messages, then sends. Two state
// machines share the Player records: Master_Determination_State settles who is master, while
// MultiplayerStage, worked by run_stage_work, takes this machine from joining to stage 19, where
// game frames flow. Most timeouts and lost players lead to restart_election or resynchronize,
// which send the machines back through the vote or the start handshake. Offline, the local player
// is simply the master and the handshake is skipped.
i32 MultiplayerStage = 0;
// 0 starts the search, 1 asks for other players, 2 gathers votes after a disagreement, 3 picks a
// candidate, 4 compares the candidates, 5 is settled.
u32 Master_Determination_State = 0;
u32 Network_Mode = 0;
// All times are Game_Time ticks. A zero resend time, here and in Stage_Resend_Time, means "send at
// once" instead of waiting out the period.
u32 Election_Start_Time = 0, Election_Resend_Time = 0, Master_Accept_Time = 0;
u32 Stage_Time = 0, Stage_Resend_Time = 0, Master_Object_Time = 0, Last_Frame_Time = 0;
u32 Object_Send_Cursor = 2, Wait_For_All_Players = 0;
// -1 means nothing has been reported yet; the election then falls back on this machine's current
// values.
i32 Reported_Stage = -1, Reported_Time = -1;
u8 Object_Net_Received[MAX_OBJECTS];

namespace {
u32 now() { return Game_Time.load(std::memory_order_relaxed); }
// Zero is reserved for "has not run yet", so a frame at tick 0 is stored as 1.
u32 Last_Multiplayer_Frame = 0;
u32 Last_Send_Time = 0;
std::atomic<i32> In_Multiplayer_Frame{0};
i32 Logged_Stage = -1;
// The once-only work of stages 20 and 21 is done.
bool Stage_Work_Done = false;
bool Ship_Received[NOF_PLAYERS];

// The unsigned subtraction stays right when the tick counter wraps: since 0xFFFFFFF0 and now 0x10
// give 32 elapsed ticks.
bool due(u32 since, u32 period) { return now() - since >= period; }
// Falls back to slot 0 when Local_Player is out of range, so callers can use the reference without
// a check.
Player_Record &me() { return Player[Local_Player < 16 ? Local_Player : 0]; }

// The message text serves as the printf format, so it may hold one conversion only, a %s for the
// name. Longer results are cut at 127 characters.
void system_line_with_name(i32 message) {
  char text[128];
  snprintf(text, sizeof text, game_message_format(message), me().Name);
  prepare_system_message(text);
}
}  // namespace

i32 is_master(i32 player) { return player >= 0 && player < NOF_PLAYERS && static_cast<u32>(player) == Master_Player; }
// Both numbers can be 16 when nothing is settled; the range test keeps "no master" from matching
// "no local player".
i32 i_am_master() { return Master_Player < 16 && Master_Player == Local_Player; }

void note_stage() {
  if (MultiplayerStage == Logged_Stage) return;
  Logged_Stage = MultiplayerStage;
  if (Network_Mode != 0) log_message("net: stage %ld", (long)MultiplayerStage);
}

// Entering the stage already current restarts neither its clock nor its once-only work. Callers
// that need a fresh timeout in the same stage must set Stage_Time themselves, as resynchronize
// does.
void set_stage(i32 stage) {
  if (stage != MultiplayerStage) {
    Stage_Time = now();
    Stage_Work_Done = false;
  }
  MultiplayerStage = stage;
  note_stage();
}

void reset_stage_machine() {
  Last_Multiplayer_Frame = 0;
  Last_Send_Time = 0;
  Logged_Stage = -1;
  Stage_Work_Done = false;
  memset(Ship_Received, 0, sizeof Ship_Received);
  MultiplayerStage = 0;
  Master_Determination_State = 0;
  // 16 stands for "no master": i_am_master fails on it.
  Master_Player = 16;
  Election_Start_Time = Election_Resend_Time = Master_Accept_Time = 0;
  Stage_Time = Stage_Resend_Time = Master_Object_Time = Last_Frame_Time = 0;
  Object_Send_Cursor = 2;
  Wait_For_All_Players = 0;
  Reported_Stage = Reported_Time = -1;
  memset(Object_Net_Received, 0, sizeof Object_Net_Received);
}

void multiplayer_frame() {
  // A call that arrives while another is still running returns at once, so receiving and sending
  // never nest. Every later path must reach the store at the end, or the protocol stops for good.
  if (In_Multiplayer_Frame.exchange(1) == 1) return;
  const u32 t = now();
  if (t - Last_Multiplayer_Frame >= 6 || Last_Multiplayer_Frame == 0) {
    Last_Multiplayer_Frame = t == 0 ? 1 : t;
    if (Network_Mode == 0) {
      Master_Determination_State = 5;
      Master_Player = Local_Player;
    } else {
      determine_master();
    }
    multiplayer_receive();
    // In stage 19 messages are still taken in every 6 ticks but sent only every 30: with frames at
    // 100, 106 and so on, sends fall at 100 and 130.
    if (MultiplayerStage != 19 || t - Last_Send_Time >= 30) {
      Last_Send_Time = t;
      multiplayer_send();
    }
    note_stage();
  }
  In_Multiplayer_Frame.store(0);
}

// ---------------------------------------------------------------- election

void restart_election() { Master_Determination_State = 3; }

// Refreshes this machine's own vote and marks the other players' votes as unanswered with -1, the
// value all_votes_received looks for.
void reset_master_votes() {
  Player_Record &m = me();
  m.Valid = 1;
  m.Mis_Stg = Net_Game_State;
  m.Time = static_cast<i32>(Seconds_Since_Start);
  // In state 4 Current holds the candidate just picked and must survive; in other states it
  // follows Master_Player.
  if (Master_Determination_State != 4) m.Current = static_cast<i32>(Master_Player);
  for (i32 p = 0; p < NOF_PLAYERS; p++) {
    if (static_cast<u32>(p) == Local_Player) continue;
    Player[p].Mis_Stg = Player[p].Time = Player[p].Current = -1;
  }
}

// Invalid slots are not waited for, so a machine that knows no other player gets 1 immediately.
i32 all_votes_received() {
  for (i32 p = 0; p < NOF_PLAYERS; p++) {
    const Player_Record &r = Player[p];
    if (static_cast<u32>(p) == Local_Player || !r.Valid) continue;
    if (r.Mis_Stg == -1 || r.Time == -1 || r.Current == -1) return 0;
  }
  return 1;
}

// Ends the election. Master_Player has to be set before resynchronize runs, since that chooses the
// host's or the joiner's path by i_am_master.
void accept_master(i32 player) {
  if (player < 0 || player >= NOF_PLAYERS) return;
  const u32 t = now();
  Master_Player = static_cast<u32>(player);
  me().Current = player;
  // Starts the new master's silence count from now, so send_presence does not drop it on an old
  // time.
  Player[player].Last_Seen = t;
  Master_Accept_Time = t;
  Stage_Time = t;
  Master_Determination_State = 5;
  if (Network_Mode != 0) log_message("net: master %ld", (long)player);
  if (MultiplayerStage >= 9 && MultiplayerStage <= 19) resynchronize();
  recompute();
}

// Takes at most one state step per call. The usual vote runs 3, 4, 5; a disagreement goes from 4
// to 2 and back to 3, until the votes match or the dissenters fail to answer in time.
void determine_master() {
  const u32 t = now();
  switch (Master_Determination_State) {
    case 0:
      Master_Determination_State = 1;
      Election_Start_Time = t;
      Election_Resend_Time = 0;
      break;
    case 1:
      if (Election_Resend_Time == 0 || due(Election_Resend_Time, 274)) {
        Election_Resend_Time = t;
        prepare_is_there_any_player();
      }
      // Nobody answered: this machine hosts.
      if (t - Election_Start_Time > 2730) accept_master(static_cast<i32>(Local_Player));
      break;
    case 2:
      if (all_votes_received() || t - Election_Start_Time > 4095) Master_Determination_State = 3;
      break;
    case 3: {
      Master_Player = 16;
      // This machine weighs its own values as the others know them, the
      // ones it last sent: every machine compares the same figures, so
      // machines whose games began within seconds of each other agree.
      me().Valid = 1;
      me().Mis_Stg = Reported_Stage >= 0 ? Reported_Stage : Net_Game_State;
      me().Time = Reported_Stage >= 0 ? Reported_Time : static_cast<i32>(Seconds_Since_Start);
      // The highest stage wins, then the longest time: stage 3 at time 500 beats stage 2 at time
      // 900. The strict comparisons leave a full tie with the lowest slot, and a record still at
      // -1 cannot win.
      i32 chosen = -1, best_stage = -1, best_time = -1;
      for (i32 p = 0; p < NOF_PLAYERS; p++) {
        const Player_Record &r = Player[p];
        if (!r.Valid) continue;
        if (r.Mis_Stg > best_stage || (r.Mis_Stg == best_stage && r.Time > best_time)) {
          chosen = p;
          best_stage = r.Mis_Stg;
          best_time = r.Time;
        }
      }
      me().Current = chosen >= 0 ? chosen : static_cast<i32>(Local_Player);
      // Must come before reset_master_votes, which would otherwise overwrite the candidate in
      // Current with 16.
      Master_Determination_State = 4;
      Election_Start_Time = Election_Resend_Time = t;
      reset_master_votes();
      prepare_request_master_info();
      break;
    }
    case 4:
      if (all_votes_received() || t - Election_Start_Time > 4095) {
        bool differ = false;
        for (i32 p = 0; p < NOF_PLAYERS; p++) {
          const Player_Record &r = Player[p];
          // Votes still at -1 are passed over, so a player that stayed mute until the timeout
          // cannot block agreement. With candidate 2 here, votes 2 and -1 agree, while a valid
          // vote for another slot does not.
          if (r.Valid && r.Current >= 0 && r.Current < NOF_PLAYERS && r.Current != me().Current) differ = true;
        }
        if (differ) {
          Master_Determination_State = 2;
          Election_Start_Time = Election_Resend_Time = t;
          reset_master_votes();
          prepare_request_new_master();
          recompute();
        } else {
          accept_master(me().Current);
        }
      } else if (due(Election_Resend_Time, 274)) {
        Election_Resend_Time = t;
        prepare_request_master_info();
      }
      break;
    case 5:
      break;
    default:
      Master_Determination_State = 3;
      break;
  }
}

// ---------------------------------------------------------------- presence and stages

void send_presence() {
  const u32 t = now();
  if (MultiplayerStage == 0) set_stage(1);
  // For the local record, Last_Seen holds the time of its own last announcement.
  if (t - me().Last_Seen > 273) {
    me().Last_Seen = t;
    if (Master_Determination_State == 5 && i_am_master())
      prepare_i_am_the_master();
    else
      prepare_i_am_a_player();
  }
  if (Master_Determination_State != 5) return;
  for (i32 p = 0; p < NOF_PLAYERS; p++) {
    Player_Record &r = Player[p];
    // 5460 ticks are twenty announcement periods of 273, so a few lost messages do not cost a
    // player its place.
    if (static_cast<u32>(p) == Local_Player || !r.Valid || t - r.Last_Seen <= 5460) continue;
    log_message("net: player %ld silent", (long)p);
    // Role and In_Game are read before process_quitting_program clears the record.
    if (is_master(p))
      restart_election();
    else if (Net_Game_State == 3 && r.In_Game)
      resynchronize();
    process_quitting_program(p);
    recompute();
  }
}

// Does the current stage's share of work and is meant to be called repeatedly; a stage with
// nothing to do falls to the default. The master's handshake runs 9 (only when waiting for all),
// 10, 11, 13, 12, 19: stage 13 comes before 12.
void run_stage_work() {
  const u32 t = now();
  switch (MultiplayerStage) {
    case 1:
      new_message_id();
      Stage_Resend_Time = 0;
      set_stage(2);
      Stage_Time = t;
      break;
    case 2:
      if (Stage_Resend_Time == 0 || due(Stage_Resend_Time, 274)) {
        Stage_Resend_Time = t;
        prepare_new_player(Request_Id);
      }
      // resynchronize does nothing outside background states 27 and 28, in which case stage 2
      // stays and this is tried again on the next call.
      if (i_am_master()) {
        if (Net_Game_State == 3)
          resynchronize();
        else
          set_stage(3);
      } else if (t - Stage_Time > 4095) {
        restart_election();
      }
      break;
    case 9:
      if (all_players_ready_with_ship() || Wait_For_All_Players == 0) {
        set_stage(10);
      } else if (Stage_Resend_Time == 0 || due(Stage_Resend_Time, 274)) {
        Stage_Resend_Time = t;
        prepare_still_waiting_for_all_players();
        PREPARE_REQUEST_PLAYER_OBJECT();
      }
      break;
    case 10:
      // After 4095 ticks the start goes ahead with the ships that have come.
      if (all_player_ships_received() || t - Stage_Time > 4095) {
        recompute();
        share_objects_between_players();
        set_stage(11);
        Object_Send_Cursor = 2;
      } else if (Stage_Resend_Time == 0 || due(Stage_Resend_Time, 274)) {
        Stage_Resend_Time = t;
        PREPARE_REQUEST_PLAYER_OBJECT();
      }
      break;
    case 11:
      if (Nof_Player_In_Game < 2) {
        set_stage(13);
        break;
      }
      // Stops once 250 bytes are waiting, to keep the send queue short; the cursor keeps its place
      // and the next call goes on from there.
      while (Object_Send_Cursor < last_object() && tx_pending_bytes() < 250) {
        prepare_object_update(MSG_ALL_OBJECT_UPDATE, static_cast<i32>(Object_Send_Cursor), 0);
        Object_Send_Cursor++;
      }
      if (Object_Send_Cursor >= last_object()) set_stage(13);
      break;
    case 13:
      prepare_all_player_info(16, 0);
      prepare_player_score();
      prepare_request_player_score();
      // Clearing these makes stage 12 wait for a game frame from each other player that arrives
      // after this point.
      for (Player_Record &r : Player) r.Last_Game_Frame_Time = 0;
      set_stage(12);
      break;
    case 12: {
      bool all = true;
      for (i32 p = 0; p < NOF_PLAYERS; p++) {
        const Player_Record &r = Player[p];
        if (static_cast<u32>(p) != Local_Player && r.Valid && r.In_Game && r.Last_Game_Frame_Time == 0) all = false;
      }
      if (all) {
        set_stage(19);
        Net_Game_State = 3;
      } else if (t - Stage_Time > 4095) {
        resynchronize();
      }
      break;
    }
    case 14:
      if (Stage_Resend_Time == 0 || due(Stage_Resend_Time, 274)) {
        Stage_Resend_Time = t;
        PREPARE_REQUEST_MASTER_TO_PLAY();
      }
      if (t - Stage_Time > 5460) restart_election();
      break;
    case 15:
      if (Stage_Resend_Time == 0 || due(Stage_Resend_Time, 547)) {
        Stage_Resend_Time = t;
        prepare_player_info(static_cast<i32>(Local_Player), 0);
        prepare_object_update(MSG_PLAYER_OBJECT_UPDATE, static_cast<i32>(me().Ship), Request_Id);
      }
      if (t - Stage_Time > 4095) resynchronize();
      break;
    case 16:
      // Asks again only when the master's objects have stopped coming and the last request is
      // itself old enough, so a transfer under way is not requested twice.
      if (t - Master_Object_Time > 546 && t - Stage_Resend_Time > 273) {
        Stage_Resend_Time = t;
        log_missing_objects();
        PREPARE_REQUEST_ALL_OBJECT_UPDATE();
      }
      if (t - Stage_Time > 10920) resynchronize();
      break;
    case 17:
      if (Stage_Resend_Time == 0 || due(Stage_Resend_Time, 274)) {
        Stage_Resend_Time = t;
        PREPARE_REQUEST_ALL_PLAYER_UPDATE();
      }
      if (t - Stage_Time > 10920) resynchronize();
      break;
    case 18:
      send_game_frame_when_due();
      if (t - Stage_Time > 10920) resynchronize();
      break;
    case 19: {
      if (Nof_Player_In_Game >= 2) send_game_frame_when_due();
      for (i32 p = 0; p < NOF_PLAYERS; p++) {
        const Player_Record &r = Player[p];
        if (static_cast<u32>(p) == Local_Player || !r.Valid || !r.In_Game) continue;
        // One silent player is enough, and the loop ends there because resynchronize restarts the
        // handshake for the whole game.
        if (t - r.Last_Game_Frame_Time > 4186) {
          resynchronize();
          break;
        }
      }
      break;
    }
    case 20:
      // The stage can stay at 20 over many calls; the flag, cleared by set_stage on a change,
      // keeps the farewell messages from being repeated.
      if (Stage_Work_Done) break;
      Stage_Work_Done = true;
      prepare_player_score();
      prepare_request_player_score();
      prepare_quitting_game_message();
      if (Net_Game_State == 3) system_line_with_name(1192);
      if (i_am_master()) {
        restart_election();
        set_stage(3);
      }
      leave_mission();
      break;
    case 21:
      if (Stage_Work_Done) break;
      Stage_Work_Done = true;
      prepare_quitting_program_message();
      system_line_with_name(1193);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- the game-start handshake

void resynchronize() {
  // Starts or restarts the shared game, but only from background states 27 and 28; otherwise
  // nothing changes. The master goes to stage 9 or 10, other machines to 14 to ask the master, and
  // an offline game straight to 19.
  const i32 state = Background_Loop_State.load();
  if (state != 27 && state != 28) return;
  Background_Loop_State = 27;
  Net_Game_State = 3;
  me().Ready = 1;
  me().In_Game = 1;
  recompute();
  if (Network_Mode != 0) {
    set_normal_font();
    if (!is_game_screen_active()) status_line_message("%s", Game_Message(551));
    Wait_For_All_Players = current_mission_type() == 1 && Nof_Linked_Player >= 2 && i_am_master() ? 1 : 0;
    if (i_am_master()) {
      set_stage(Wait_For_All_Players ? 9 : 10);
      // Only ships that arrive from now on count for stages 9 and 10.
      reset_player_ship_flags();
    } else {
      set_stage(14);
    }
  } else {
    share_objects_between_players();
    set_stage(19);
  }
  Stage_Resend_Time = 0;
  // Needed when the stage was already the current one, for which set_stage leaves the old clock
  // running.
  Stage_Time = now();
  for (u32 o = 2; o < First_System_Object && o < last_object(); o++)
    if (is_transient_object(static_cast<i32>(o))) clear_object_state(static_cast<i32>(o));
}

// Adds to the player's count without looking at a former owner, so an object must be given out
// only once per sharing.
void give_object_to_player(i32 player, i32 object) {
  if (player < 0 || player >= NOF_PLAYERS || object < 0 || object >= MAX_OBJECTS) return;
  Object_Player_No[object] = static_cast<u8>(player);
  Object_Net_Flag[object] = 1;
  Player[player].Nof_Objects++;
}

// Builds the ownership from scratch in three passes: player ships, computer fleets, then an even
// share of each object type. An Object_Net_Flag of 0 marks an object not yet given out.
void share_objects_between_players() {
  // Also keeps the division in the quota below from dividing by zero.
  if (Nof_Player_In_Game < 1) Nof_Player_In_Game = 1;
  const u32 end = last_object();
  for (u32 o = 2; o < end; o++) {
    Object_Player_No[o] = static_cast<u8>(Local_Player);
    Object_Net_Flag[o] = 0;
    const i32 shooter = Object_Shooter[o];
    if (shooter > 0 && shooter < MAX_OBJECTS && Object_Team_Ordered[shooter]) Object_Shooter[o] = 0;
  }
  for (Player_Record &r : Player) r.Nof_Objects = 0;
  // Each player first gets its own ship, so that no other machine flies it.
  for (i32 p = 0; p < NOF_PLAYERS; p++) {
    const Player_Record &r = Player[p];
    if (r.Valid && r.In_Game && r.Ship >= 2 && r.Ship < end) give_object_to_player(p, static_cast<i32>(r.Ship));
  }
  // The computer fleets are run here, where their production makes their
  // units: their objects stay with this machine.
  if (Network_Mode != 0) {
    for (u32 o = 2; o < end; o++) {
      const u32 f = Object_Fleet_No[o];
      if (Object_Net_Flag[o] == 0 && f < static_cast<u32>(NOF_FLEETS) && Fleet[f].Active == 1 && Fleet[f].Contr == 1)
        give_object_to_player(static_cast<i32>(Local_Player), static_cast<i32>(o));
    }
  }
  for (i32 p = 0; p < NOF_PLAYERS; p++) {
    const Player_Record &r = Player[p];
    if (!r.Valid || !r.In_Game) continue;
    // Counts what the earlier passes gave this player, so its ship and fleet units use up part of
    // its quota.
    u32 held[NOF_OBJECT_TYPES] = {};
    for (u32 o = 2; o < end; o++)
      if (Object_Player_No[o] == p && Object_Net_Flag[o]) {
        const i32 type = Object_Type_No[o];
        if (type >= 0 && type < NOF_OBJECT_TYPES) held[type]++;
      }
    for (u32 o = 2; o < end; o++) {
      if (Object_Net_Flag[o] != 0) continue;
      const i32 type = Object_Type_No[o];
      if (type < 0 || type >= NOF_OBJECT_TYPES) continue;
      // The division rounds down: a Count of 10 among 3 players gives a quota of 3. An object left
      // over keeps the local player's number with its flag at 0.
      if (held[type] < Type_Object_List[type].Count / Nof_Player_In_Game) {
        give_object_to_player(p, static_cast<i32>(o));
        held[type]++;
      }
    }
  }
}

// ---------------------------------------------------------------- stage checks

void clear_object_received_flags() { memset(Object_Net_Received, 0, sizeof Object_Net_Received); }

// What of the master's world has not come yet, when it is asked again.
void log_missing_objects() {
  // The count is raised only for a missing object, so the test for 0 catches the first one's
  // number.
  u32 missing = 0, first = 0;
  for (u32 o = 2; o < last_object(); o++)
    if (!is_transient_object(static_cast<i32>(o)) && !Object_Net_Received[o] && missing++ == 0) first = o;
  if (missing) log_message("net: world incomplete: %lu objects missing from %lu", (unsigned long)missing, (unsigned long)first);
}

// Transient objects are not waited for; resynchronize clears those below First_System_Object
// itself.
i32 all_objects_received() {
  for (u32 o = 2; o < last_object(); o++)
    if (!is_transient_object(static_cast<i32>(o)) && !Object_Net_Received[o]) return 0;
  return 1;
}

void clear_player_info_times() {
  for (Player_Record &r : Player) r.Info_Time = 0;
}

// Unlike the ship checks, this covers every slot, the local and the empty ones included.
i32 all_player_info_received() {
  for (const Player_Record &r : Player)
    if (r.Info_Time == 0) return 0;
  return 1;
}

void reset_player_ship_flags() { memset(Ship_Received, 0, sizeof Ship_Received); }

void note_player_ship_received(i32 player) {
  if (player >= 0 && player < NOF_PLAYERS) Ship_Received[player] = true;
}

// Players that are not Ready are skipped here, so they do not hold up stage 10.
i32 all_player_ships_received() {
  for (i32 p = 0; p < NOF_PLAYERS; p++) {
    const Player_Record &r = Player[p];
    if (static_cast<u32>(p) != Local_Player && r.Valid && r.Ready && !Ship_Received[p]) return 0;
  }
  return 1;
}

// Stricter than all_player_ships_received: a valid player that is not Ready also holds up stage 9.
i32 all_players_ready_with_ship() {
  for (i32 p = 0; p < NOF_PLAYERS; p++) {
    const Player_Record &r = Player[p];
    if (static_cast<u32>(p) != Local_Player && r.Valid && (!r.Ready || !Ship_Received[p])) return 0;
  }
  return 1;
}

// ---------------------------------------------------------------- leaving

void remove_player_from_game(i32 player) {
  // The local player cannot be removed this way; its In_Game stays as it is.
  if (player < 0 || player >= NOF_PLAYERS || static_cast<u32>(player) == Local_Player) return;
  Player[player].In_Game = 0;
  recompute();
}

void process_quitting_program(i32 player) {
  if (player < 0 || player >= NOF_PLAYERS) return;
  Player[player].Valid = 0;
  Player[player].Ready = 0;
  remove_player_from_game(player);
}

// For another player, a repeated notice finds In_Game already 0 and does not restart the handshake
// again.
void process_quitting_game(i32 player) {
  if (player < 0 || player >= NOF_PLAYERS) return;
  Player[player].Ready = 0;
  if (Player[player].In_Game) {
    remove_player_from_game(player);
    if (MultiplayerStage >= 9 && MultiplayerStage <= 19) resynchronize();
  }
}

// Restarting the election leaves Master_Player in place until the next determine_master call, so
// the departed master's slot is still known here.
void process_master_quitting_game() {
  const u32 master = Master_Player;
  restart_election();
  if (master < 16) process_quitting_game(static_cast<i32>(master));
}

void leave_network_mode() {
  Player_Record &m = me();
  // The limit leaves room for the closing zero in Name.
  size_t n = strnlen(Pilot_Name, PLAYER_NAME_SIZE - 1);
  memcpy(m.Name, Pilot_Name, n);
  m.Name[n] = 0;
  m.Valid = m.Present = 1;
  // Must be cleared before accept_master, whose resynchronize would otherwise take the network
  // path and wait for other machines.
  Network_Mode = 0;
  accept_master(static_cast<i32>(Local_Player));
  for (i32 p = 0; p < NOF_PLAYERS; p++) {
    if (static_cast<u32>(p) == Local_Player) continue;
    Player[p].Valid = Player[p].Present = 0;
    Player[p].In_Game = 0;
  }
  // Shares the objects once more, now that no other player is left in the game.
  if (Net_Game_State == 3) resynchronize();
  recompute();
}
